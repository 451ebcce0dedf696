// Store extensions: each domain's place, and the helpers of their dumps.
#include "pom/extension.hxx"

#include "foundation/date.hxx"
#include "foundation/number_text.hxx"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace vl::platform::store {

// Takes the lines by value and sorts that copy. For example, {"b","a"} gives "a\nb\n".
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

// Places are handed out in the order domains first ask for one, and each name's place is its
// position in this list.
std::size_t detail::newExtensionIndex(const char* name) {
    extensionNames().push_back(name);
    return extensionNames().size() - 1;
}

// at() throws std::out_of_range for a place never handed out.
const char* extensionName(std::size_t index) { return extensionNames().at(index); }

std::string dumpStrings(const std::vector<std::string>& strings) {
    std::string out = "[";
    // Each string is written as length:text. For example, {"ab",""} gives "[2:ab,0:,]".
    for (const std::string& e : strings) out += std::to_string(e.size()) + ":" + e + ",";
    return out + "]";
}

std::string dumpValue(const Value& v) {
    // The alternative's index comes first, so empty lists of different kinds still dump
    // differently.
    std::string out = std::to_string(v.index()) + "{";
    std::visit(
        [&](const auto& elements) {
            using V = std::decay_t<decltype(elements)>;
            // monostate holds no elements and dumps as just its index and "{}".
            if constexpr (!std::is_same_v<V, std::monostate>) {
                for (const auto& e : elements) {
                    using E = std::decay_t<decltype(e)>;
                    if constexpr (std::is_same_v<E, std::string>) {
                        // A string is written by its length as well, the same as in dumpStrings.
                        out += std::to_string(e.size()) + ":" + e;
                    } else if constexpr (std::is_same_v<E, date_s>) {
                        out += formatDate(e);
                    } else if constexpr (std::is_same_v<E, double>) {
                        out += decimalText(e);
                    } else {
                        // The remaining element kinds, such as tags and integers, go through
                        // std::to_string. Each element is then followed by ",".
                        out += std::to_string(e);
                    }
                    out += ",";
                }
            }
        },
        v);
    return out + "}";
}

}  // namespace vl::platform::store
