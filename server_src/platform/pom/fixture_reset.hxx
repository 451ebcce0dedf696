#pragma once
// Fixture resets: a store brought back to the fixture it was loaded from, at the cost of what changed.
#include "pom/pom_types.hxx"

#include <vector>

namespace vl::platform::store {

struct Store;

// The objects of a loaded fixture that changed since a store was made from
// it, each tag once; objects made since have the tags past the fixture's, so
// they need no entry. Empty and unused in a store not watched.
class FixtureChanges {
public:
    void watch(tag_t fixtureTags) {
        m_seen.assign(fixtureTags, false);
        m_tags.clear();
    }
    void note(tag_t t) {
        if (t < m_seen.size() && !m_seen[t]) {
            m_seen[t] = true;
            m_tags.push_back(t);
        }
    }
    const std::vector<tag_t>& tags() const { return m_tags; }
    void clear() {
        for (tag_t t : m_tags) m_seen[t] = false;
        m_tags.clear();
    }
    bool watching() const { return !m_seen.empty(); }

private:
    std::vector<bool> m_seen;  // by tag
    std::vector<tag_t> m_tags;
};

// Fixture resets at the cost of what changed. watchFixture makes the current
// store note which of its objects change; restoreFrom then brings it back to
// `fixture`, the copy made of it when watchFixture was called: the objects
// that changed or were made since, the rest of the state where it differs,
// and each domain an input used, by its own restore.
void watchFixture();
void restoreFrom(const Store& fixture);

}  // namespace vl::platform::store
