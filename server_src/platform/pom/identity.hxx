#pragma once
// Who acts: the identity saves stamp, and what it may change.
#include "pom/objects.hxx"
#include "pom/pom_types.hxx"

namespace vl::platform::store {

// Who acts: what saves stamp and privilege checks ask (the rest of the
// session is the kernel's).
struct Identity {
    tag_t user = 0;
    tag_t group = 0;
    bool loggedIn = false;
};

tag_t currentUser();
tag_t currentGroup();
bool privileged();
bool canWrite(const Object& o);
// As canWrite, for many objects in turn: `privileged` is privileged() as
// asked once while the session stays as it is.
bool canWrite(const Object& o, bool privileged);

}  // namespace vl::platform::store
