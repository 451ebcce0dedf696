// Store extensions: each domain's place, and the helpers of their dumps.
#include "pom/extension.hxx"

#include <algorithm>

namespace vl::platform::store {

std::string joinSorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out.append(l).push_back('\n');
    return out;
}

namespace {
std::vector<const char*>& extensionNames() {
    static std::vector<const char*> names;
    return names;
}
}  // namespace

std::size_t detail::newExtensionIndex(const char* name) {
    extensionNames().push_back(name);
    return extensionNames().size() - 1;
}

const char* extensionName(std::size_t index) { return extensionNames().at(index); }

std::string dumpStrings(const std::vector<std::string>& strings) {
    std::string out = "[";
    for (const std::string& e : strings) out += std::to_string(e.size()) + ":" + e + ",";
    return out + "]";
}

}  // namespace vl::platform::store
