// Who acts, and whether they may change an object.
#include "pom/identity.hxx"

#include "pom/store.hxx"
#include "pom/values.hxx"

namespace vl::platform::store {

// Everything is privileged while loading. Otherwise the session must be logged in with a group
// whose object exists and has "privilege" equal to 1.
bool privileged() {
    Store& s = S();
    if (s.loading) return true;
    if (!s.identity.loggedIn || !s.identity.group) return false;
    const Object* g = find(s.identity.group);
    return g && getInt(*g, "privilege") == 1;
}

// Both give 0 when logged out, whatever tags Identity still holds.
tag_t currentUser() { return S().identity.loggedIn ? S().identity.user : 0; }
tag_t currentGroup() { return S().identity.loggedIn ? S().identity.group : 0; }

namespace {

// The order of the tests matters. Loading allows everything, even read-only objects. Read-only
// refuses even a privileged session. isPrivileged runs only after both, and an unprivileged
// session must own the object: a class without owning_user is never writable by it.
template <class Privileged>
bool canWriteAs(const Object& o, Privileged&& isPrivileged) {
    if (S().loading) return true;
    if (o.readOnly) return false;
    if (!S().identity.loggedIn) return false;
    if (isPrivileged()) return true;
    int ou = o.cls->attr("owning_user");
    if (ou < 0) return false;
    return getTag(o, "owning_user") == currentUser();
}

}  // namespace

bool canWrite(const Object& o) {
    return canWriteAs(o, [] { return privileged(); });
}

bool canWrite(const Object& o, bool privileged) {
    return canWriteAs(o, [privileged] { return privileged; });
}

}  // namespace vl::platform::store
