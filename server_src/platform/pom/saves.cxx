// Saves and locks: an object's saved values, and committing or discarding its changes.
#include "pom/saves.hxx"

#include "foundation/error_codes.hxx"
#include "pom/clock.hxx"
#include "pom/errors.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/store_internal.hxx"

#include <algorithm>
#include <utility>
#include <vector>

namespace vl::platform::store {

// Makes a derived saved value a full one. savedSlot must run while derived is still set, because
// it rebuilds from the current list. Swapping with an empty vector frees the capacity of removed,
// which clear would keep.
void ownSaved(SavedValue& v, const Object& o) {
    v.value = savedSlot(o, v);
    v.derived = false;
    std::vector<std::pair<std::uint32_t, tag_t>>().swap(v.removed);
}

// The saved value v goes into the indexes (add) or out: its key stays
// reserved, and what it names beyond the current value is counted. The
// references compared are those between the common head and tail; a derived
// value names the removed entries more, and nothing else.
void indexSavedValue(Store& s, const Object& o, const SavedValue& v, bool add) {
    // Example, adding: saved [A,B,C,D] and now [A,X,D] share head 1 and tail 1, so X is counted +1
    // and B and C are counted -1. Negative counts are what savedReferencersOf reads as "saved
    // names it more". Removing the value reverses each sign.
    const int i = v.attr;
    const AttrDef& a = o.cls->attrs[i];
    const int sign = add ? 1 : -1;
    if (v.derived) {
        for (const auto& [at, t] : v.removed) countUnsaved(s, o.tag, t, -sign);
        return;
    }
    if (a.key) indexKeyValue(s, o, a, v.value, add);
    if (!isReference(a.type)) return;
    const std::span<const tag_t> now = o.values[i].tags(), saved = v.value.tags();
    const SharedEnds e = sharedEnds(saved, now);
    countUnsaved(s, o.tag, now.subspan(e.head, now.size() - e.head - e.tail), sign);
    countUnsaved(s, o.tag, saved.subspan(e.head, saved.size() - e.head - e.tail), -sign);
}

// A no-op for an object with no saved entry.
void indexSaved(Store& s, const Object& o, bool add) {
    const auto it = s.saved.find(o.tag);
    if (it == s.saved.end()) return;
    for (const SavedValue& v : it->second) indexSavedValue(s, o, v, add);
}

// pending is cleared even when no entry exists. The entry is taken out of the indexes before it is
// extracted, since indexSavedValue reads it. The emptied node goes back to a bounded spare list
// for reuse.
void takeSaved(Store& s, Object& o, SavedValues* out) {
    o.pending = false;
    const auto it = s.saved.find(o.tag);
    if (it == s.saved.end()) return;
    indexSaved(s, o, false);
    auto node = s.saved.extract(it);
    if (out) *out = std::move(node.mapped());
    node.mapped().clear();
    if (s.spareSaved.nodes.size() < Store::SpareSaved::kMost) s.spareSaved.nodes.push_back(std::move(node));
}

// Whatever is saved now is dropped first. When pending, the given set replaces it and is indexed
// again; saved is left moved-from.
void restoreSaved(Store& s, Object& o, bool pending, SavedValues& saved) {
    takeSaved(s, o);
    o.pending = pending;
    if (pending) {
        s.saved[o.tag] = std::move(saved);
        indexSaved(s, o, true);
    }
}

// Example: from saved [A,B,C], A went at 0 (leaving [B,C]), then C went at 1 (leaving [B]). The
// earlier removal at 0 <= 1 moves C's place to 2, so the places are A at 0 and C at 2. Merging
// with now [B] gives [A,B,C].
Slot savedSlot(const Object& o, const SavedValue& v) {
    if (!v.derived) return v.value;
    const std::span<const tag_t> now = o.values[v.attr].tags();
    const std::size_t k = v.removed.size();
    // Where each removed entry stands in the saved list: its place when it
    // went, moved on by each earlier removal at or before it.
    std::vector<std::pair<std::size_t, tag_t>> back(k);
    for (std::size_t j = 0; j < k; ++j) {
        std::size_t at = v.removed[j].first;
        for (std::size_t e = j; e-- > 0;)
            if (v.removed[e].first <= at) ++at;
        back[j] = {at, v.removed[j].second};
    }
    std::sort(back.begin(), back.end());
    std::vector<tag_t> list;
    list.reserve(now.size() + k);
    std::size_t from = 0, r = 0;
    while (list.size() < now.size() + k)
        list.push_back(r < k && back[r].first == list.size() ? back[r++].second : now[from++]);
    return Slot(Value(std::move(list)));
}

int lock(Object& o) { return lock(o, canWrite(o)); }

// Checks run read-only first, then access, then the domains. An already locked object is not
// touched again.
int lock(Object& o, bool writable) {
    if (o.readOnly) return failReadOnly(o);
    if (!writable) return failNoAccess(o);
    if (int rc = checkChange(o, Change::Modify)) return rc;
    if (!o.locked) {
        touch(o);
        o.locked = true;
    }
    return 0;
}

void unlock(Object& o) {
    if (!o.locked) return;
    touch(o);
    o.locked = false;
}

// Stamps dates and user only for application objects, and only when there are pending changes or
// no creation date yet. The stamps go through changeValue before takeSaved, so they are committed
// along with the rest. Saving an unchanged, dated object changes nothing and returns 0. The lock
// is kept.
int save(Object& o) {
    if (o.readOnly) return failReadOnly(o);
    if (int rc = checkChange(o, Change::Modify)) return rc;
    if (const auto check = typeKnowledge().checkRequired)
        if (int rc = check(o)) return rc;
    Store& s = S();
    const KnownAttrs& k = o.cls->known;
    // A class without creation_date (index -1) never counts as undated.
    auto undated = [&] {
        if (k.creationDate < 0) return false;
        const date_s* d = o.values[k.creationDate].first<date_s>();
        return !d || d->year == 0;
    };
    bool stamp = o.pending || undated();
    if (stamp && k.applicationObject) {
        touch(o);
        date_s t = now();
        if (undated()) changeValue(s, o, k.creationDate, Slot::one<date_s>(t));
        if (k.lastModDate >= 0) changeValue(s, o, k.lastModDate, Slot::one<date_s>(t));
        if (k.lastModUser >= 0 && currentUser()) changeValue(s, o, k.lastModUser, Slot::one<tag_t>(currentUser()));
    }
    if (o.pending) {
        touch(o);
        takeSaved(s, o);
    }
    return 0;
}

// The saved set is taken out before any value changes, and each saved slot is computed from the
// current list before that attribute is rewritten. Attributes already equal to their saved value
// are left alone.
void revert(Object& o) {
    if (!o.pending) return;
    Store& s = S();
    touch(o);
    SavedValues saved;
    takeSaved(s, o, &saved);
    for (const SavedValue& v : saved) {
        Slot value = savedSlot(o, v);
        if (!(o.values[v.attr] == value)) changeValue(s, o, v.attr, std::move(value));
    }
}

}  // namespace vl::platform::store
