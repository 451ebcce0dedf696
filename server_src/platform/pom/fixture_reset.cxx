// Fixture resets: a store brought back to its fixture at the cost of what changed.
#include "pom/fixture_reset.hxx"

#include "pom/store_internal.hxx"

#include <optional>

namespace vl::platform::store {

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
    s.sinceFixture.clear();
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
    s.journal = f.journal;
    // Epochs start over with the fixture's: an epoch the input's journal
    // recorded would pass for one the next markpoint takes.
    restoreMember(s.journalled, f.journalled);
    s.markpoints = f.markpoints;
    s.epoch = f.epoch;
    s.epochCounter = f.epochCounter;
    s.nextMarkpoint = f.nextMarkpoint;
}

}  // namespace vl::platform::store
