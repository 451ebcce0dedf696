// Referencers: who refers to an object, now and in saved values.
#include "pom/referencers.hxx"

#include "foundation/error_codes.hxx"
#include "pom/errors.hxx"
#include "pom/store_internal.hxx"

namespace vl::platform::store {

// A plain lookup in the store: null when no list is held for the target.
const TagCounts* referencerCounts(tag_t target) { return heldReferencers(S(), target); }

// held->size() counts every held entry, including any that forEachReferencer skips because find no
// longer resolves it, so the reserve is an upper bound.
std::vector<tag_t> referencersOf(tag_t target) {
    std::vector<tag_t> out;
    if (const TagCounts* held = referencerCounts(target)) out.reserve(held->size());
    // Tags are handed out in creation order: the list is in that order already.
    forEachReferencer(target, [&](tag_t from) { out.push_back(from); });
    return out;
}

// unsavedReferences is indexed by target tag; a negative count means the holder's saved values
// name the target more often than its current values. A tag past the end of the table gives an
// empty list. Holders that are no longer live are skipped.
std::vector<tag_t> savedReferencersOf(tag_t target) {
    Store& s = S();
    std::vector<tag_t> out;
    if (target < s.unsavedReferences.size())
        for (const auto& [holder, n] : s.unsavedReferences[target])
            if (n < 0 && s.objects.find(holder)) out.push_back(holder);
    return out;
}

// Returns the first such holder, in table order, that is not in going.
const Object* savedReferencer(const Object& target, const std::set<tag_t>& going) {
    for (tag_t holder : savedReferencersOf(target.tag))
        if (!going.count(holder)) return find(holder);
    return nullptr;
}

int refuseSavedReferences(const Object& target, const std::set<tag_t>& going) {
    if (const Object* h = savedReferencer(target, going))
        return fail(ERR_REFERENCED, labelOf(target) + " is still named by " + referencerText(*h, target.tag, true) +
                                        ", whose unsaved change took it out");
    return 0;
}

// Attributes are scanned in declaration order and the first match wins; with backRefs false,
// attributes marked backRef are passed over.
const AttrDef* referringAttribute(const Object& holder, tag_t target, bool backRefs) {
    for (std::size_t i = 0; i < holder.cls->attrs.size(); ++i) {
        const AttrDef& a = holder.cls->attrs[i];
        if ((backRefs || !a.backRef) && isReference(a.type) && holder.values[i].holds(target)) return &a;
    }
    return nullptr;
}

// Only an object with pending changes and a saved entry has saved values. A derived entry is
// rebuilt by savedSlot before it is searched.
const AttrDef* savedReferringAttribute(const Object& holder, tag_t target) {
    const auto it = S().saved.find(holder.tag);
    if (!holder.pending || it == S().saved.end()) return nullptr;
    for (const SavedValue& v : it->second) {
        const AttrDef& a = holder.cls->attrs[v.attr];
        if (isReference(a.type) && savedSlot(holder, v).holds(target)) return &a;
    }
    return nullptr;
}

// The callback cannot stop the walk, so every referencer is visited even after the first match.
bool isReferenced(const Object& target) {
    bool named = false;
    forEachReferencer(target.tag, [&](tag_t) { named = true; });
    return named || savedReferencer(target, {}) != nullptr;
}

// Counts the held entries without the liveness test that forEachReferencer applies.
std::size_t referencerCount(tag_t target) {
    const TagCounts* held = heldReferencers(S(), target);
    return held ? held->size() : 0;
}

bool noDanglingReferences() { return S().dangling.empty(); }

}  // namespace vl::platform::store
