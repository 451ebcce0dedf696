#pragma once
// Saves and locks: the saved values an object's unsaved changes replaced, and committing or discarding them.
#include "pom/objects.hxx"
#include "pom/slot.hxx"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vl::platform::store {

// The saved value of one attribute changed since an object's last save. A
// list of tags that has only lost entries since keeps just those (derived):
// the saved list is the current one with them put back, so a removal that is
// saved at once copies and compares no list.
struct SavedValue {
    SavedValue(int a, Slot v) : attr(a), value(std::move(v)) {}
    int attr;
    Slot value;  // unless derived
    bool derived = false;
    // While derived: each entry taken out since the save, where it stood
    // when it went, in the order they went (at most kMostRemoved).
    std::vector<std::pair<std::uint32_t, tag_t>> removed;
    static constexpr std::size_t kMostRemoved = 32;
};
// One per attribute changed, not a copy of all.
using SavedValues = std::vector<SavedValue>;

// The saved value itself: a derived one rebuilt from the object's current list.
Slot savedSlot(const Object& o, const SavedValue& v);

int lock(Object& o);    // privilege, read-only and domain checks
// The same for an object whose right to change a domain asks by a rule of
// its own (a relation: who may take it off its primary); `writable` is the
// rule's answer, and the read-only and domain checks still hold.
int lock(Object& o, bool writable);
void unlock(Object& o);
int save(Object& o);    // commits, keeps the lock (read-only, required and domain checks)
void revert(Object& o); // back to the saved values

}  // namespace vl::platform::store
