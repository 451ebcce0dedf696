#pragma once
// Referencers: who refers to an object, in current values and in the saved values of unsaved changes.
#include "pom/objects.hxx"
#include "pom/tag_counts.hxx"

#include <cstddef>
#include <set>
#include <vector>

namespace vl::platform::store {

// Live objects that refer to the target, in creation order.
std::vector<tag_t> referencersOf(tag_t target);
// Who refers to the target and how often, null when nobody does.
const TagCounts* referencerCounts(tag_t target);
// f(tag) for each of them, no list made; f must leave reference lists be.
template <class F>
void forEachReferencer(tag_t target, F&& f) {
    if (const TagCounts* held = referencerCounts(target))
        held->forEach([&](tag_t from) {
            if (find(from)) f(from);
        });
}
std::size_t referencerCount(tag_t target);
// Live objects whose saved values of unsaved changes name the target more
// often than their current values do: what refreshing them would bring back
// and no referencer list shows.
std::vector<tag_t> savedReferencersOf(tag_t target);
// ERR_REFERENCED (stored) when an object outside `going` still names the
// target in the saved value of an unsaved change, which deleting the target
// would leave nothing to go back to; else 0.
int refuseSavedReferences(const Object& target, const std::set<tag_t>& going);
// The object outside `going` that names the target only in the saved value
// of an unsaved change, or null.
const Object* savedReferencer(const Object& target, const std::set<tag_t>& going);
// Whether a live object names the target, in a value or in the saved value
// of an unsaved change: what a deletion of it would leave dangling.
bool isReferenced(const Object& target);
// The reference attribute whose current value names the target, or null;
// a structural back pointer (an occurrence's parent_rev) only with `backRefs`.
const AttrDef* referringAttribute(const Object& holder, tag_t target, bool backRefs = true);
// The one whose saved value of an unsaved change names the target, or null.
const AttrDef* savedReferringAttribute(const Object& holder, tag_t target);
// True when no stored reference names an object that is gone: a reference
// the store holds then needs no new check.
bool noDanglingReferences();

}  // namespace vl::platform::store
