#pragma once
// The undo journal: each change a roll-back to a markpoint undoes.
#include "pom/objects.hxx"
#include "pom/saves.hxx"
#include "pom/slot.hxx"

#include <functional>
#include <optional>
#include <vector>

namespace vl::platform::store {

// One change, undone by a roll-back: an object made or destroyed, the state
// of an object before its first change under a markpoint (lock, saved state:
// not its values), one attribute's value before a change, the entries a
// removal in place took out of a list, or other state.
struct JournalEntry {
    enum Kind { Created, Destroyed, State, Attribute, Removal, Other };
    Kind kind = Other;
    tag_t tag = 0;
    int attr = -1;
    Slot value;                     // Attribute: the value before
    tag_t removed = 0;              // Removal: the entry taken out,
    std::vector<int> positions;     // from these places in the list before (ascending)
    std::optional<Object> before;   // Destroyed: the object; State: its state
    SavedValues saved;              // Destroyed, State: its saved values, if pending
    std::function<void()> undo;     // Other
};

// Snapshot for the journal before any change of the object.
void touch(Object& o);
// Undo entry for state outside objects.
void journalUndo(std::function<void()> undo);

}  // namespace vl::platform::store
