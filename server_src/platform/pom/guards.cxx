// Guards: the domains' checks of changes, and guarding an object.
#include "pom/guards.hxx"

#include "foundation/error_store.hxx"
#include "pom/errors.hxx"
#include "pom/identity.hxx"
#include "pom/journal.hxx"
#include "pom/store.hxx"

#include <vector>

namespace vl::platform::store {

namespace {

// Function-local statics are built on first use, so a domain registering from a static initialiser
// in another library finds the vector ready whatever order those initialisers run in; the other
// registries below work the same way.
std::vector<ChangeCheck>& changeChecks() {
    static std::vector<ChangeCheck> checks;
    return checks;
}

std::vector<Keeper>& keepers() {
    static std::vector<Keeper> all;
    return all;
}

// A single slot: each registration replaces the one before.
DeletionQuestion& deletionQuestion() {
    static DeletionQuestion question = nullptr;
    return question;
}

std::vector<const char*>& guardedClasses() {
    static std::vector<const char*> names;
    return names;
}

}  // namespace

// Checks run in registration order. The true result lets a domain register by initialising a
// static with this call.
bool registerChangeCheck(ChangeCheck check) {
    changeChecks().push_back(check);
    return true;
}

bool registerKeeper(Keeper keeper) {
    keepers().push_back(keeper);
    return true;
}

// Keepers are asked in registration order, so an earlier one gets the first claim on each object.
// Once one has taken every tag, the rest are not called.
void askKeepers(const Object& from, std::vector<tag_t>& letGo) {
    for (const Keeper keeper : keepers()) {
        if (letGo.empty()) return;
        keeper(from, letGo);
    }
}

bool registerDeletionQuestion(DeletionQuestion question) {
    deletionQuestion() = question;
    return true;
}

// Registered at load by the core object library, which this library holds.
int askDeletion(const Object& o) { return deletionQuestion()(o); }

bool registerGuardedClass(const char* className) {
    guardedClasses().push_back(className);
    return true;
}

// The cost is one isA per registered name.
bool isGuardedClass(const ClassDef& cls) {
    for (const char* name : guardedClasses())
        if (cls.isA(name)) return true;
    return false;
}

// touch comes before the count changes, so under a markpoint the State entry holds the old guard
// count and a roll-back puts it back.
void guard(Object& o) {
    touch(o);
    ++o.guards;
}

void unguard(Object& o) {
    // At zero nothing changes and nothing is journalled.
    if (!o.guards) return;
    touch(o);
    --o.guards;
}

// checkChange has stored the refusal. Its text is the last stored one (texts[count - 1]), or empty
// if nothing is stored. Forgetting it afterwards leaves the error store as it was, so asking
// stores nothing.
bool mayChange(const Object& o, Change change, std::string* why, int* code) {
    const int rc = checkChange(o, change);
    if (!rc) return true;
    if (code) *code = rc;
    if (why) {
        int count = 0;
        const char* const* texts = nullptr;
        ERROR_store_ask(&count, nullptr, nullptr, &texts);
        *why = count ? texts[count - 1] : std::string();
    }
    ERROR_store_forget_last_error(rc);
    return false;
}

int checkWrite(const Object& o, std::string_view privilege) {
    // Write access is checked first, so a session that may not write gets ERR_NO_ACCESS even when
    // a domain would also refuse.
    if (!canWrite(o)) return failNoAccess(o, privilege);
    return checkChange(o, Change::Modify);
}

int checkReached(const Object& o, Change change, bool privileged) {
    // A class with no owning_user attribute skips the access check; only the domains are asked.
    if (o.cls->attr("owning_user") >= 0 && !canWrite(o, privileged))
        return failNoAccessOwned(o, change == Change::Delete ? "DELETE" : "WRITE");
    return checkChange(o, change);
}

int askChangeChecks(const Object& o, Change change) {
    // Nothing is asked while a fixture loads. Otherwise the first nonzero code is returned and
    // later checks are not run.
    if (S().loading) return 0;
    for (const ChangeCheck check : changeChecks())
        if (int rc = check(o, change)) return rc;
    return 0;
}

}  // namespace vl::platform::store
