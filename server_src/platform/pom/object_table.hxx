#pragma once
// The objects of a store by tag and by uid.
#include "pom/objects.hxx"
#include "pom/pom_types.hxx"
#include "pom/tag_hash.hxx"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace vl::platform::store {

// Objects by tag. Tags are handed out in increasing order, so a vector
// indexed by tag finds an object without hashing, and tag order is creation
// order; objects live on the heap, so a reference to one stays valid while
// others come and go. Objects are found by uid too.
class ObjectTable {
public:
    ObjectTable() = default;
    ObjectTable(const ObjectTable& other);
    ObjectTable& operator=(const ObjectTable& other);
    ObjectTable(ObjectTable&&) = default;
    ObjectTable& operator=(ObjectTable&&) = default;

    Object* find(tag_t tag) const { return tag < m_slots.size() ? m_slots[tag].get() : nullptr; }
    Object* findUid(std::string_view uid) const;
    Object& insert(Object o);  // at o.tag, which must be free, under a uid no other has
    void erase(tag_t tag);
    void renameUid(Object& o, Uid uid);  // to a uid no other has
    std::size_t size() const { return m_count; }
    // Back to the length and room of `like`, the table it was copied from,
    // once the objects made since are gone.
    void trimTo(const ObjectTable& like);
    // Every live object, in tag (creation) order.
    template <class F>
    void forEach(F&& f) const {
        for (const auto& slot : m_slots)
            if (slot) f(*slot);
    }

private:
    void indexUid(const Object& o);
    void unindexUid(const Object& o);

    std::vector<std::unique_ptr<Object>> m_slots;
    TagHash m_uids;
    std::size_t m_count = 0;
};

}  // namespace vl::platform::store
