// The objects of a store by tag and by uid.
#include "pom/object_table.hxx"

namespace vl::platform::store {

// A deep copy: each object is copied into its own heap slot, and empty slots stay empty so tags
// keep their positions.
ObjectTable::ObjectTable(const ObjectTable& other) : m_uids(other.m_uids), m_count(other.m_count) {
    m_slots.reserve(other.m_slots.size());
    for (const auto& slot : other.m_slots) m_slots.push_back(slot ? std::make_unique<Object>(*slot) : nullptr);
}

ObjectTable& ObjectTable::operator=(const ObjectTable& other) {
    // Builds a copy and move-assigns it.
    if (this != &other) *this = ObjectTable(other);
    return *this;
}

Object& ObjectTable::insert(Object o) {
    const tag_t t = o.tag;
    // Slots between the old end and t stay null.
    if (t >= m_slots.size()) m_slots.resize(t + 1);  // grows geometrically; touches only what it holds
    m_slots[t] = std::make_unique<Object>(std::move(o));
    ++m_count;
    indexUid(*m_slots[t]);
    return *m_slots[t];
}

void ObjectTable::erase(tag_t t) {
    // An unknown or empty tag is ignored. The slot stays, so the vector does not shrink here.
    if (t < m_slots.size() && m_slots[t]) {
        unindexUid(*m_slots[t]);
        m_slots[t].reset();
        --m_count;
    }
}

void ObjectTable::trimTo(const ObjectTable& like) {
    // Slots past `like`'s length hold only objects made since the copy, and they are gone by now.
    if (m_slots.size() > like.m_slots.size()) m_slots.resize(like.m_slots.size());
    if (m_slots.capacity() != m_slots.size()) m_slots.shrink_to_fit();
    m_uids.shrinkTo(like.m_uids);
}

void ObjectTable::renameUid(Object& o, Uid uid) {
    // The uid index is by hash of the uid, so the old entry must leave before the uid changes;
    // otherwise it would stay under the old hash.
    unindexUid(o);
    o.uid = uid;
    indexUid(o);
}

Object* ObjectTable::findUid(std::string_view uid) const {
    // Candidates under the hash are checked by full uid. A result of 0 counts as no match.
    const tag_t t = m_uids.find(TagHash::hashOf(uid), [&](tag_t t) { return m_slots[t]->uid == uid; });
    return t ? m_slots[t].get() : nullptr;
}

void ObjectTable::indexUid(const Object& o) { m_uids.insert(TagHash::hashOf(o.uid), o.tag); }

void ObjectTable::unindexUid(const Object& o) { m_uids.erase(TagHash::hashOf(o.uid), o.tag); }

}  // namespace vl::platform::store
