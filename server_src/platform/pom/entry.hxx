#pragma once
// Platform entry points: the call log and injected faults every one passes through.
#include "pom/pom_types.hxx"

#include <string>
#include <vector>

namespace vl::platform::store {

// Every platform entry point calls this first: it logs the call and uses up an
// injected fault (returning its code, already stored) or returns 0.
int enter(const char* function, tag_t tag = 0);
std::vector<std::string> callLogNames();
void callLogClear();
void faultInject(const std::string& function, int code, tag_t tag);
void faultClear();
int faultPending();

}  // namespace vl::platform::store

// Platform entry: `return` the injected code when a fault is due.
#define VL_ENTER(name, tag)                                                      \
    do {                                                                         \
        if (int vl_injected_ = ::vl::platform::store::enter(name, (tag)))        \
            return vl_injected_;                                                 \
    } while (0)
