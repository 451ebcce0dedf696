// Guards: the domains' checks of changes, and guarding an object.
#include "pom/guards.hxx"

#include "pom/journal.hxx"
#include "pom/store.hxx"

#include <vector>

namespace vl::platform::store {

namespace {

std::vector<ChangeCheck>& changeChecks() {
    static std::vector<ChangeCheck> checks;
    return checks;
}

}  // namespace

bool registerChangeCheck(ChangeCheck check) {
    changeChecks().push_back(check);
    return true;
}

void guard(Object& o) {
    touch(o);
    ++o.guards;
}

void unguard(Object& o) {
    if (!o.guards) return;
    touch(o);
    --o.guards;
}

int askChangeChecks(const Object& o, Change change) {
    if (S().loading) return 0;
    for (const ChangeCheck check : changeChecks())
        if (int rc = check(o, change)) return rc;
    return 0;
}

}  // namespace vl::platform::store
