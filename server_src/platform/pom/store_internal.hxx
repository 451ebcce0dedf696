#pragma once
// Internal to pom/: helpers the store core's own files share; clients of the store never include it.
#include "pom/journal.hxx"
#include "pom/objects.hxx"
#include "pom/saves.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/store.hxx"
#include "pom/tag_counts.hxx"
#include "pom/type_knowledge.hxx"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Hidden: the library's own files call them directly, not through the
// dynamic linker's table, and the compiler may inline them where they are
// defined, as it may a file's own helpers.
#pragma GCC visibility push(hidden)

namespace vl::platform::store {

// Those a change of one value calls are defined here, inline: the write
// path pays no call for them.

// --- keys (keys.cxx) ---

// The text of a key value, inlined on the write path (keyText is its export).
inline std::string_view keyTextOf(const Slot& v, char (&buffer)[16]) {
    if (v.index() == kValueIndex<std::string>) return v.firstString();
    if (const int* i = v.first<int>()) return {buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 16, *i).ptr - buffer)};
    return {};
}
// The object other than `self` holding the key (declaring class, text) in a
// current value or, with `kept`, in the saved value of an unsaved change; 0
// when none.
tag_t keyHolder(const Store& s, std::string_view declaringClass, std::string_view text, bool kept = false,
                tag_t self = 0);
// One entry per key value held, even two of one object for one text (its
// string and int keys): each leaves with its own value. Two holders of one
// key can meet only for a moment of a roll-back, which ends with one.
void indexKeyValue(Store& s, const Object& o, const AttrDef& a, const Slot& v, bool add);
void indexKey(Store& s, const Object& o, const AttrDef& a);
void unindexKey(Store& s, const Object& o, const AttrDef& a);

// --- references (referencers.cxx) ---

// The referencers of a target, made empty on first use.
inline TagCounts& referencerList(Store& s, tag_t target) {
    if (target >= s.referencers.size()) s.referencers.resize(target + 1);
    return s.referencers[target];
}

inline const TagCounts* heldReferencers(const Store& s, tag_t target) {
    return target < s.referencers.size() && !s.referencers[target].empty() ? &s.referencers[target] : nullptr;
}

// A list that takes or gives back memory is noted for the reset (see
// FixtureChanges), as are those of countUnsaved and listInstance.
inline void addRef(Store& s, tag_t from, tag_t target, int n = 1) {
    if (!target) return;
    if (referencerList(s, target).add(from, n)) s.sinceFixture.noteList(target);
    if (!s.objects.find(target)) s.dangling.insert(target);
}

inline void dropRef(Store& s, tag_t from, tag_t target, int n = 1) {
    if (!target || target >= s.referencers.size()) return;
    TagCounts& r = s.referencers[target];
    if (r.empty()) return;
    if (r.drop(from, n)) s.sinceFixture.noteList(target);
    if (r.empty() && !s.dangling.empty()) s.dangling.erase(target);
}

inline void addRefs(Store& s, tag_t from, std::span<const tag_t> targets) {
    for (tag_t t : targets) addRef(s, from, t);
}

inline void dropRefs(Store& s, tag_t from, std::span<const tag_t> targets) {
    for (tag_t t : targets) dropRef(s, from, t);
}

// n more references of the holder's current values to the target, against
// its saved values.
inline void countUnsaved(Store& s, tag_t holder, tag_t target, int n) {
    if (!target || !n) return;
    if (target >= s.unsavedReferences.size()) s.unsavedReferences.resize(target + 1);
    auto& held = s.unsavedReferences[target];
    auto it = std::find_if(held.begin(), held.end(), [&](const auto& e) { return e.first == holder; });
    if (it == held.end()) {
        if (held.size() == held.capacity()) s.sinceFixture.noteList(target);
        held.emplace_back(holder, n);
    } else if ((it->second += n) == 0) {
        held.erase(it);
    }
}

inline void countUnsaved(Store& s, tag_t holder, std::span<const tag_t> targets, int n) {
    for (tag_t t : targets) countUnsaved(s, holder, t, n);
}

// The object in or out of its class's list of instances.
inline void listInstance(Store& s, const Object& o, bool add) {
    const auto [at, made] = s.instances.try_emplace(o.cls);
    if ((add ? at->second.add(o.tag, 1) : at->second.drop(o.tag, 1)) || made) s.sinceFixture.noteClass(o.cls);
}

// --- saved values (saves.cxx) ---

// The saved value the object keeps of attribute i apart from the current
// one, or null.
inline SavedValue* savedOf(Store& s, const Object& o, int i) {
    if (!o.pending) return nullptr;
    const auto it = s.saved.find(o.tag);
    if (it == s.saved.end()) return nullptr;
    for (SavedValue& v : it->second)
        if (v.attr == i) return &v;
    return nullptr;
}

// The object's entry of saved values, made empty when it has none.
inline SavedValues& savedOf(Store& s, tag_t t) {
    if (const auto it = s.saved.find(t); it != s.saved.end()) return it->second;
    if (s.spareSaved.nodes.empty()) return s.saved[t];
    auto node = std::move(s.spareSaved.nodes.back());
    s.spareSaved.nodes.pop_back();
    node.key() = t;
    return s.saved.insert(std::move(node)).position->second;
}

// A derived saved value becomes one of its own, before the current list
// changes other than by a removal.
void ownSaved(SavedValue& v, const Object& o);
// The saved value v goes into the indexes (add) or out: its key stays
// reserved, and what it names beyond the current value is counted.
void indexSavedValue(Store& s, const Object& o, const SavedValue& v, bool add);
void indexSaved(Store& s, const Object& o, bool add);
// The object's saved values, out of the store and its indexes; into `out`
// when given, else dropped.
void takeSaved(Store& s, Object& o, SavedValues* out = nullptr);
// The object's saved values go back to what a journal entry kept.
void restoreSaved(Store& s, Object& o, bool pending, SavedValues& saved);

// --- values (values.cxx) ---

// Replaces one value keeping the indexes right; no journal, no saved state.
void applyValue(Store& s, Object& o, int i, Slot v, const SharedEnds* known = nullptr);
// Puts entry t back into list i at the given places (ascending), keeping the
// indexes right; no journal, no saved state.
void reinsertTag(Store& s, Object& o, int i, tag_t t, const std::vector<int>& positions);

// --- journal (journal.cxx) ---

// The journal's key of attribute i of the object.
inline std::uint64_t journalKey(const Object& o, int i) {
    return std::uint64_t{o.tag} << 32 | static_cast<std::uint32_t>(i);
}

// Journals the value of attribute i before its first change since the last
// markpoint, unless the object was made since (rolling back removes it
// whole). A value journalled since is what a roll-back must give back.
inline void journalValue(Store& s, const Object& o, int i) {
    if (s.markpoints.empty() || o.born == s.epoch) return;
    const auto [at, first] = s.journalled.try_emplace(journalKey(o, i), s.epoch);
    if (!first) {
        if (at->second == s.epoch) return;
        at->second = s.epoch;
    }
    JournalEntry e;
    e.kind = JournalEntry::Attribute;
    e.tag = o.tag;
    e.attr = i;
    e.value = o.values[i].keep();
    s.journal.push_back(std::move(e));
}

// Whether a change of attribute i now is its first since the last markpoint
// that a roll-back must undo (journalValue would journal it).
inline bool journalsValue(const Store& s, const Object& o, int i) {
    if (s.markpoints.empty() || o.born == s.epoch) return false;
    const auto at = s.journalled.find(journalKey(o, i));
    return at == s.journalled.end() || at->second != s.epoch;
}

// Journals a removal in place from list i as what went and where, not the
// list before: kept whole, the list would share its block with the journal,
// and the removal would copy it. Only for a list journalsValue says is not
// journalled whole since the markpoint (a roll-back gives that value back).
inline void journalRemoval(Store& s, const Object& o, int i, tag_t t, std::vector<int> positions) {
    JournalEntry e;
    e.kind = JournalEntry::Removal;
    e.tag = o.tag;
    e.attr = i;
    e.removed = t;
    e.positions = std::move(positions);
    s.journal.push_back(std::move(e));
}

// A journaled change of one value.
inline void changeValue(Store& s, Object& o, int i, Slot v, const SharedEnds* known = nullptr) {
    journalValue(s, o, i);
    applyValue(s, o, i, std::move(v), known);
}

// Undoes one journal entry.
void restoreEntry(Store& s, JournalEntry& e);

// --- objects (objects.cxx) ---

// Takes an object and the saved values of its unsaved changes out of the
// objects, the per-class lists and the indexes.
void unplaceObject(Store& s, const Object& o);
// Puts an object, with the saved values of its unsaved changes when given,
// into the objects, the per-class lists and the indexes.
Object& placeObject(Store& s, Object o, std::optional<SavedValues> saved);
// Takes an object out of the store and its indexes (no journal).
void removeObject(Store& s, const Object& o);

// --- type knowledge (type_knowledge.cxx) ---

// What the library that keeps business types registered (empty until then).
TypeKnowledge& typeKnowledge();

}  // namespace vl::platform::store

#pragma GCC visibility pop
