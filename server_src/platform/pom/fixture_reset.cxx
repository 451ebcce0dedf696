// Fixture resets: a store brought back to its fixture at the cost of what changed.
#include "pom/fixture_reset.hxx"

#include "pom/store_internal.hxx"

#include <optional>

namespace vl::platform::store {

namespace {

// A list by tag back to the fixture's length and room: the entries past it
// belong to objects made since, all empty once those are gone.
template <class T>
void trimTo(std::vector<T>& list, const std::vector<T>& fixture) {
    if (list.size() > fixture.size()) list.resize(fixture.size());
    if (list.capacity() != list.size()) list.shrink_to_fit();
}

// Back to the fixture's buckets, the nodes kept: rehash() would not give
// back the last bucket array of a table emptied.
template <class Map>
void rehashTo(Map& map, const Map& fixture) {
    if (map.bucket_count() == fixture.bucket_count()) return;
    Map fresh(fixture.bucket_count() > 1 ? fixture.bucket_count() : 0);
    while (!map.empty()) fresh.insert(map.extract(map.begin()));
    map.swap(fresh);
}

// The index lists that took or gave back memory hold the fixture's entries
// again once its objects are back, but not as they held them (a list grown
// to a block, or left with holes): each becomes a copy of the fixture's, so
// the reset gives back every block the input took.
void restoreIndexes(Store& s, const Store& f) {
    for (tag_t t : s.sinceFixture.lists()) {
        if (t < s.referencers.size()) {
            static const TagCounts kNone;
            const TagCounts& want = t < f.referencers.size() ? f.referencers[t] : kNone;
            if (!holdsAsCopyOf(s.referencers[t], want)) s.referencers[t] = TagCounts(want);
        }
        if (t < s.unsavedReferences.size()) {
            static const std::vector<std::pair<tag_t, int>> kNone;
            restoreMember(s.unsavedReferences[t], t < f.unsavedReferences.size() ? f.unsavedReferences[t] : kNone);
        }
    }
    trimTo(s.referencers, f.referencers);
    trimTo(s.unsavedReferences, f.unsavedReferences);
    for (const ClassDef* cls : s.sinceFixture.classes()) {
        const auto want = f.instances.find(cls);
        if (want == f.instances.end())
            s.instances.erase(cls);
        else if (TagCounts& now = s.instances[cls]; !holdsAsCopyOf(now, want->second))
            now = TagCounts(want->second);
    }
    rehashTo(s.instances, f.instances);
    rehashTo(s.saved, f.saved);
    s.keys.shrinkTo(f.keys);
    s.objects.trimTo(f.objects);
}

}  // namespace

void watchFixture() {
    Store& s = S();
    s.sinceFixture.watch(s.nextTag);
}

void restoreFrom(const Store& f) {
    Store& s = S();
    // The objects that changed and those made since: all out first, so that
    // none is indexed against another's state of the input.
    std::vector<tag_t> tags = s.sinceFixture.tags();
    for (tag_t t = f.nextTag; t < s.nextTag; ++t) tags.push_back(t);
    for (tag_t t : tags) {
        if (const Object* o = s.objects.find(t)) unplaceObject(s, *o);
        s.saved.erase(t);
    }
    for (tag_t t : tags) {
        const Object* o = f.objects.find(t);
        if (!o) continue;
        const auto it = f.saved.find(t);
        placeObject(s, *o, it != f.saved.end() ? std::optional<SavedValues>(it->second) : std::nullopt);
    }
    restoreIndexes(s, f);
    s.sinceFixture.clear();
    s.spareSaved.nodes = decltype(s.spareSaved.nodes)();
    restoreMember(s.dangling, f.dangling);
    restoreMember(s.gone, f.gone);
    restoreMember(s.unknownUids, f.unknownUids);
    restoreMember(s.unknownTags, f.unknownTags);
    restoreMember(s.givenUids, f.givenUids);
    s.nextTag = f.nextTag;
    s.uidCounter = f.uidCounter;
    s.uidSalt = f.uidSalt;
    s.schema = f.schema;
    s.identity = f.identity;
    s.loading = f.loading;
    // Only the domains an input used can differ.
    if (s.extensions.size() < f.extensions.size()) s.extensions.resize(f.extensions.size());
    for (std::size_t i = 0; i < s.extensions.size(); ++i) {
        ExtensionSlot& slot = s.extensions[i];
        const ExtensionSlot* from = i < f.extensions.size() && f.extensions[i].get() ? &f.extensions[i] : nullptr;
        if (!from)
            slot = ExtensionSlot();
        else if (!slot.get())
            slot = *from;
        else if (slot.used())
            slot.restoreFrom(*from);
    }
    trimTo(s.extensions, f.extensions);
    // Fresh copies, not assignment, which would keep the room an input grew.
    s.journal = decltype(s.journal)(f.journal);
    // Epochs start over with the fixture's: an epoch the input's journal
    // recorded would pass for one the next markpoint takes.
    restoreMember(s.journalled, f.journalled);
    s.markpoints = decltype(s.markpoints)(f.markpoints);
    s.epoch = f.epoch;
    s.epochCounter = f.epochCounter;
    s.nextMarkpoint = f.nextMarkpoint;
}

}  // namespace vl::platform::store
