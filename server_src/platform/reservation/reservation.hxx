#pragma once
// Reservations: a workspace object checked out for change by one user (with
// a comment and a change id), at most one at a time, and the object's audit
// history of check-outs, check-ins and cancellations. The state belongs to
// the store: a roll-back or a site reset undoes it, and it goes with the
// object. While an object is checked out only its holder changes it (locks,
// saves, writes, relates to it) and what goes with it (a held form's
// master-form relation, the files a held dataset lists or keeps), and
// nobody deletes it, an item of which it is a revision or a file record it
// keeps; its computed properties `checked_out` (logical) and
// `checked_out_user` (the holder, a User) show who holds it. A check-out
// keeps the object's values as they were (of a dataset also the names of its
// file records, its version, and the records a commit takes out of its list
// while held): a check-in drops them, a cancel puts them back.
#include "pom/pom_types.hxx"

#include <string>

// Reserves the object for the session user; needs WRITE on it and refuses an
// object checked out already. `unused` and `mode` are accepted as given.
int RES_checkout(tag_t object, const char* comment, const char* changeId, const char* unused, int mode);
// Gives the reservation back; refused for an object not checked out, or
// checked out by another user. Every change stays, so each file record the
// check-out kept (a commit took it out of the dataset's list while held) is
// deleted when nothing lists or names it, another check-out keeps it not,
// and the session may still delete it (one its holder gave away stays with
// its owner); any other failure refuses the check-in and changes nothing.
int RES_checkin(tag_t object);
// The same, also answering the uids of the file records it deleted (one SM
// block, also for none; null on failure).
int RES_checkin_reporting(tag_t object, int* count, char*** uids);
// Cancels the check-out, with the same refusals as check-in; `unused` is
// accepted as given. The object is asked first what a direct write of it
// asks (one the holder gave away is refused, 990008). What the holder wrote
// while holding it goes back to what the check-out kept: the object's values
// but its owner, dates, back pointers (an item's revisions) and a folder's
// contents; a dataset's file list (the records a commit took out while held
// were kept for this), version and the names of the file records it listed.
// A kept reference to an object deleted since is dropped (of a dataset's
// list, the record standing under the gone record's name takes its place).
// The object, and each file record renamed back, is saved and released; each
// record put back into the list or renamed back is asked what a rename of it
// asks, each deleted what its deletion asks; a file record the dataset lists
// now and not afterwards, that nothing else refers to, is deleted. A value
// that breaks a rule now (an id another item has taken: 990011; a limit, a
// required value), or any failure on the way, refuses the cancel and leaves
// the check-out and the changes as they were.
int RES_cancel_checkout(tag_t object, bool unused);
// The same, also answering the uids of the file records it deleted.
int RES_cancel_checkout_reporting(tag_t object, bool unused, int* count, char*** uids);
// The object's events, oldest first: date-times ("YYYY-MM-DD HH:MM:SS", UTC,
// the store's clock), user ids, activities ("Check-Out", "Check-In",
// "Cancel Check-Out"), change ids and comments, each array one SM block (also
// for no events). On failure the count is 0 and every array null.
int RES_ask_audit_history(tag_t object, int* count, char*** dateTimes, char*** users, char*** activities,
                          char*** changeIds, char*** comments);

namespace vl::platform {
// For platform code (the fixture): checks the object out for `user` as of
// now, with no privilege check.
int RES_checkout_as(tag_t object, tag_t user, const std::string& comment, const std::string& changeId);
}  // namespace vl::platform
