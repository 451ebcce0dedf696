#pragma once
// Guards: the say a domain has on changes of the objects it guards.
#include "pom/objects.hxx"

#include <string>
#include <string_view>
#include <vector>

namespace vl::platform::store {

// A domain may refuse changes of objects it guards (a reservation: only its
// holder changes the object, nobody deletes it). lock and save ask it;
// platform calls that change an object without a lock (writes, relations,
// ownership) and deletions ask it through checkChange. The core names no
// domain: each registers its check at load time, from a static initialiser.
enum class Change { Modify, Delete };
using ChangeCheck = int (*)(const Object& o, Change change);  // 0, or a stored code
bool registerChangeCheck(ChangeCheck check);
// A domain may have a say on every object of a class (and its subclasses),
// guarded or not: one whose changes depend on other objects (a file goes
// with the datasets that list it). Registered before any class is made.
bool registerGuardedClass(const char* className);
// Whether the class is, or derives from, a class registered so.
bool isGuardedClass(const ClassDef& cls);
// A domain starts or stops guarding the object (journalled, like a lock).
void guard(Object& o);
void unguard(Object& o);
int askChangeChecks(const Object& o, Change change);
// A domain may keep objects another one lets go of (a file record a commit
// takes out of a held dataset's list, which the check-out keeps for its
// cancel): the keeper takes out of `letGo` the objects it keeps, which the
// caller then leaves alone. `from` is the object that let them go.
using Keeper = void (*)(const Object& from, std::vector<tag_t>& letGo);
bool registerKeeper(Keeper keeper);
// Asks every registered keeper in turn; what is left in `letGo` nobody keeps.
void askKeepers(const Object& from, std::vector<tag_t>& letGo);
// What deleting an object asks of the session, whatever refers to it: the
// core object library's rule (the class rule, read-only, the right to delete
// it, a folder's entries, the domains' say), which it registers. A call that
// deletes an object it reaches beside the one it names (a file record a
// commit replaces) asks it, as a deletion asks a part it takes along (one of
// another owner names him), so the two never answer apart. 0, or the stored
// refusal.
using DeletionQuestion = int (*)(const Object& o);
bool registerDeletionQuestion(DeletionQuestion question);
int askDeletion(const Object& o);
// 0, or the stored code of the first domain check that refuses the change;
// none while a fixture loads.
[[gnu::always_inline]] inline int checkChange(const Object& o, Change change) {
    return o.guards || o.cls->guarded ? askChangeChecks(o, change) : 0;
}
// The same as a question, storing nothing: whether the domains let the
// session make the change, and, when not, in `why` the refusal's text and in
// `code` its code (for privilege checks and their refusals).
bool mayChange(const Object& o, Change change, std::string* why = nullptr, int* code = nullptr);
// Whether the session may change the object: it may write it (its owner, an
// administrator) and no domain refuses the change. 0, or the stored refusal:
// ERR_NO_ACCESS naming the privilege ("WRITE", "CHANGE_OWNER"), or the
// domain's code.
int checkWrite(const Object& o, std::string_view privilege = "WRITE");
// What a call asks of an object it reaches beside the one it names, as a
// direct call on it would: to delete one that goes with it (Change::Delete:
// a deletion's parts, a file record a commit replaces) or to change one it
// changes without deleting it (Change::Modify: a structure line's parent, an
// item that loses a revision), the session owns it or is an administrator
// (`privileged`, asked once by the caller), and no domain refuses. An object
// with no owner of its own (a dataset's anchor) is its holders': only the
// domains are asked of it. 0, or the stored refusal: ERR_NO_ACCESS naming the
// object and its owner (failNoAccessOwned), or the domain's code.
int checkReached(const Object& o, Change change, bool privileged);

}  // namespace vl::platform::store
