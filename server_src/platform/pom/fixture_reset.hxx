#pragma once
// Fixture resets: a store brought back to the fixture it was loaded from, at the cost of what changed.
#include "pom/pom_types.hxx"

#include <algorithm>
#include <vector>

namespace vl::platform::store {

struct Store;
struct ClassDef;

// The objects of a loaded fixture that changed since a store was made from
// it, each tag once; objects made since have the tags past the fixture's, so
// they need no entry. Beside them, the index lists that took or gave back
// memory (a target's referencers or unsaved references, a class's
// instances): a reset makes each a copy of the fixture's again, since
// putting the objects back brings back their entries but not their room.
// Empty and unused in a store not watched.
class FixtureChanges {
public:
    void watch(tag_t fixtureTags) {
        m_seen.assign(fixtureTags, false);
        m_listSeen.assign(fixtureTags, false);
        m_tags.clear();
        m_lists.clear();
        m_classes.clear();
    }
    void note(tag_t t) {
        if (t < m_seen.size() && !m_seen[t]) {
            m_seen[t] = true;
            m_tags.push_back(t);
        }
    }
    // The lists of a target made since need none: they go with it.
    void noteList(tag_t target) {
        if (target < m_listSeen.size() && !m_listSeen[target]) {
            m_listSeen[target] = true;
            m_lists.push_back(target);
        }
    }
    void noteClass(const ClassDef* cls) {
        if (watching() && std::find(m_classes.begin(), m_classes.end(), cls) == m_classes.end())
            m_classes.push_back(cls);
    }
    const std::vector<tag_t>& tags() const { return m_tags; }
    const std::vector<tag_t>& lists() const { return m_lists; }
    const std::vector<const ClassDef*>& classes() const { return m_classes; }
    // Forgets them all, with the room they took: a reset gives back what the
    // input grew.
    void clear() {
        for (tag_t t : m_tags) m_seen[t] = false;
        for (tag_t t : m_lists) m_listSeen[t] = false;
        m_tags = std::vector<tag_t>();
        m_lists = std::vector<tag_t>();
        m_classes = std::vector<const ClassDef*>();
    }
    bool watching() const { return !m_seen.empty(); }

private:
    std::vector<bool> m_seen, m_listSeen;  // by tag
    std::vector<tag_t> m_tags, m_lists;
    std::vector<const ClassDef*> m_classes;
};

// Fixture resets at the cost of what changed. watchFixture makes the current
// store note which of its objects change; restoreFrom then brings it back to
// `fixture`, the copy made of it when watchFixture was called: the objects
// that changed or were made since, the rest of the state where it differs,
// and each domain an input used, by its own restore.
void watchFixture();
void restoreFrom(const Store& fixture);

}  // namespace vl::platform::store
