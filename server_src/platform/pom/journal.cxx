// The undo journal: entries made before changes, and undoing one.
#include "pom/journal.hxx"

#include "pom/store_internal.hxx"

#include <utility>

namespace vl::platform::store {

// rollToMarkpoint pops entries newest first, so each entry finds the state it recorded.
void restoreEntry(Store& s, JournalEntry& e) {
    switch (e.kind) {
    case JournalEntry::Other:
        e.undo();
        return;
    case JournalEntry::Created:
        // A Created object already gone needs nothing.
        if (const Object* o = s.objects.find(e.tag)) removeObject(s, *o);
        return;
    case JournalEntry::Destroyed: {
        const bool pending = e.before->pending;
        // Saved values go back only for a pending object. The tag leaves gone and dangling because
        // it lives again.
        const Object& o = placeObject(s, std::move(*e.before),
                                      pending ? std::optional<SavedValues>(std::move(e.saved)) : std::nullopt);
        s.gone.erase(o.tag);
        if (!s.dangling.empty()) s.dangling.erase(o.tag);
        return;
    }
    case JournalEntry::State:
        if (Object* o = s.objects.find(e.tag)) {
            o->locked = e.before->locked;
            o->readOnly = e.before->readOnly;
            o->guards = e.before->guards;
            o->dm = e.before->dm;
            restoreSaved(s, *o, e.before->pending, e.saved);
            // The old epoch comes back too, so touch compares against the value it had before this
            // markpoint.
            o->epoch = e.before->epoch;
        }
        return;
    case JournalEntry::Attribute:
        if (Object* o = s.objects.find(e.tag)) applyValue(s, *o, e.attr, std::move(e.value));
        return;
    case JournalEntry::Removal:
        if (Object* o = s.objects.find(e.tag)) reinsertTag(s, *o, e.attr, e.removed, e.positions);
        return;
    }
}

// The tag is noted for fixture resets even with no markpoint. Only one State entry is made per
// epoch: after placeMarkpoint, touching the same object twice records it once, since the first
// touch sets its epoch to the current one.
void touch(Object& o) {
    Store& s = S();
    s.sinceFixture.note(o.tag);
    if (s.markpoints.empty() || o.epoch == s.epoch) return;
    JournalEntry e;
    e.kind = JournalEntry::State;
    e.tag = o.tag;
    e.before.emplace();
    e.before->locked = o.locked;
    e.before->readOnly = o.readOnly;
    e.before->guards = o.guards;
    e.before->dm = o.dm;
    e.before->pending = o.pending;
    // The pending saved values are copied so a roll-back can put them back with the state.
    if (o.pending) e.saved = s.saved[o.tag];
    e.before->epoch = o.epoch;
    s.journal.push_back(std::move(e));
    o.epoch = s.epoch;
}

void journalUndo(std::function<void()> undo) {
    Store& s = S();
    // With no markpoint nothing can roll back, so the undo is dropped.
    if (s.markpoints.empty()) return;
    JournalEntry e;
    e.kind = JournalEntry::Other;
    e.undo = std::move(undo);
    s.journal.push_back(std::move(e));
}

}  // namespace vl::platform::store
