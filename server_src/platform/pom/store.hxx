#pragma once
// The in-memory object store behind every platform call, and the current one.
#include "pom/extension.hxx"
#include "pom/fixture_reset.hxx"
#include "pom/identity.hxx"
#include "pom/journal.hxx"
#include "pom/markpoints.hxx"
#include "pom/object_table.hxx"
#include "pom/pom_types.hxx"
#include "pom/saves.hxx"
#include "pom/schema.hxx"
#include "pom/tag_counts.hxx"
#include "pom/tag_hash.hxx"
#include "pom/uids.hxx"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vl::platform::store {

// The store's core, which knows no domain. Platform code (and only platform
// code) works on it through the helpers of pom/; services use the platform
// calls. Each domain keeps its own state as a store extension and registers
// what the core must ask of it.
//
// A new member needs its line in restoreFrom (fixture_reset.cxx) and STORE_dump.
struct Store {
    std::shared_ptr<const Schema> schema;
    ObjectTable objects;
    GoneUids gone;  // deleted objects' tags and uids
    // Uids a client named that name no object, with their never-valid tags:
    // kept for the request that named them only (see beginRequest).
    std::unordered_map<std::string, tag_t> unknownUids;
    std::unordered_map<tag_t, std::string> unknownTags;
    std::unordered_set<std::string> givenUids;  // uids not made by newUid (fixture uid=)
    tag_t nextTag = 1;
    std::uint64_t uidCounter = 0;
    std::uint64_t uidSalt = 0;
    // target -> who refers to it
    std::vector<TagCounts> referencers;  // by target tag
    // Targets that are gone while something still refers to them (for a
    // moment while a set of objects is deleted or rolled back).
    std::unordered_set<tag_t> dangling;
    // The saved values of the objects with unsaved changes, by tag.
    std::unordered_map<tag_t, SavedValues> saved;
    // Entries of `saved` whose object was saved since, kept with their
    // list's room (up to kMost): an object's first change after a save takes
    // one instead of allocating twice. A copy of the store starts with none.
    struct SpareSaved {
        static constexpr std::size_t kMost = 64;
        SpareSaved() = default;
        SpareSaved(const SpareSaved&) {}
        SpareSaved& operator=(const SpareSaved&) { return *this; }
        std::vector<std::unordered_map<tag_t, SavedValues>::node_type> nodes;
    } spareSaved;
    // By target tag, the objects with unsaved changes whose current values
    // name it a number of times more (or, below 0, fewer) than their saved
    // values do: what a refresh would bring back that no referencer list
    // shows. Indexed like `referencers`, and an emptied entry keeps its room:
    // a hash node and a list per target edited made long requests allocate
    // (and fragment the heap) once per entry.
    std::vector<std::vector<std::pair<tag_t, int>>> unsavedReferences;
    // Objects by (declaring class, value) of their key attributes: an entry
    // per key value held, and one per saved key value of an object with
    // unsaved changes (a refresh gives it back, so it stays its holder's).
    TagHash keys;
    // Live objects per (exact) class.
    std::unordered_map<const ClassDef*, TagCounts> instances;

    Identity identity;

    bool loading = false;  // a fixture is being loaded: no privilege checks

    // Domain state, each domain at its detail::extensionIndex (see Extension).
    std::vector<ExtensionSlot> extensions;

    std::vector<JournalEntry> journal;
    // By (tag << 32 | attribute), the epoch in which the journal last took
    // the attribute's value: it takes it once per markpoint, so later edits
    // of a list work in place instead of copying the journal's share of it.
    std::unordered_map<std::uint64_t, std::uint32_t> journalled;
    std::vector<Markpoint> markpoints;
    std::uint32_t epoch = 1;
    std::uint32_t epochCounter = 1;
    int nextMarkpoint = 1;

    FixtureChanges sinceFixture;
};

// The current store (inline: nearly every platform call asks for it).
namespace detail {
extern Store* current;  // null until the first use
Store& makeFirst();
}  // namespace detail
inline Store& S() { return detail::current ? *detail::current : detail::makeFirst(); }
namespace detail {
// The first use of domain T in the store: its slot made, the state empty.
template <class T>
[[gnu::noinline]] T& makeExtension(Store& s, std::size_t i) {
    if (i >= s.extensions.size()) s.extensions.resize(i + 1);
    ExtensionSlot& slot = s.extensions[i];
    if (!slot.get()) slot = ExtensionSlot(std::make_unique<T>());
    return static_cast<T&>(*slot.use());
}
}  // namespace detail
// The current store's state of domain T (T::kName names it), made empty on
// first use. On every hot path once a domain's state lives there: the held
// case is a few loads.
template <class T>
[[gnu::always_inline]] inline T& extension() {
    Store& s = S();
    const std::size_t i = detail::extensionIndex<T>();
    if (i < s.extensions.size()) [[likely]]
        if (Extension* e = s.extensions[i].use()) [[likely]]
            return static_cast<T&>(*e);
    return detail::makeExtension<T>(s, i);
}
void installStore(std::unique_ptr<Store> store);  // replaces the current one (drops loaded objects)
std::unique_ptr<Store> swapStore(std::unique_ptr<Store> store);  // returns the previous one
std::unique_ptr<Store> copyStore(const Store& from);

}  // namespace vl::platform::store
