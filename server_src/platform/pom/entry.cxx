// Platform entry points: the call log and injected faults.
#include "pom/entry.hxx"

#include "foundation/error_store.hxx"

#include <cstddef>

namespace vl::platform::store {

namespace {

struct Fault {
    std::string function;
    int code;
    tag_t tag;
};

std::vector<Fault>& faults() {
    static std::vector<Fault> f;
    return f;
}

std::vector<const char*>& callLog() {
    static std::vector<const char*> log;
    return log;
}

// Past this many entries the log stops growing, but faults are still matched.
constexpr std::size_t kCallLogCap = 1000000;

}  // namespace

int enter(const char* function, tag_t tag) {
    auto& log = callLog();
    if (log.size() < kCallLogCap) log.push_back(function);
    auto& f = faults();
    if (f.empty()) return 0;
    // A fault with tag 0 matches any tag. The function name is compared by content, so a name
    // built at run time still matches.
    for (auto it = f.begin(); it != f.end(); ++it)
        if (it->function == function && (it->tag == 0 || it->tag == tag)) {
            int code = it->code;
            // The first match is used up, so each injection fails exactly one call. Two identical
            // injections fail the next two calls.
            f.erase(it);
            // The stored text names the failed function.
            return ERROR_store(3, code, (std::string("injected failure of ") + function).c_str());
        }
    return 0;
}

std::vector<std::string> callLogNames() {
    std::vector<std::string> out;
    out.reserve(callLog().size());
    // The logged pointers are copied into owned strings.
    for (const char* c : callLog()) out.emplace_back(c);
    return out;
}
void callLogClear() { callLog().clear(); }
void faultInject(const std::string& f, int code, tag_t tag) { faults().push_back({f, code, tag}); }
void faultClear() { faults().clear(); }
int faultPending() { return static_cast<int>(faults().size()); }

}  // namespace vl::platform::store
