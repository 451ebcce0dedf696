#pragma once
// Uids: an object's, the new ones the store makes, and those of deleted objects.
#include "pom/pom_types.hxx"
#include "pom/tag_hash.hxx"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl::platform::store {

// An object's uid: at most POM_uid_size_c characters, held in place.
class Uid {
public:
    Uid() = default;
    Uid(std::string_view text);  // throws std::length_error past the limit
    Uid(const std::string& text) : Uid(std::string_view(text)) {}
    Uid(const char* text) : Uid(std::string_view(text)) {}
    std::string_view view() const { return {m_text, m_size}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    friend bool operator==(const Uid& a, std::string_view b) { return a.view() == b; }
    // For messages and names built around it.
    friend std::string operator+(std::string a, const Uid& b) { return a.append(b.view()); }
    friend std::string operator+(const char* a, const Uid& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const Uid& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const Uid& a, const char* b) { return a.str().append(b); }

private:
    char m_text[POM_uid_size_c] = {};
    std::uint8_t m_size = 0;
};
static_assert(sizeof(Uid) == 16, "a uid is two words");

// The uids of deleted objects with the tags they had, found by either: one
// array and two hashes into it, so deleting many objects in one request
// allocates nothing per object. A uid deleted twice (a given one made again)
// is found by its latest tag, each tag by its own uid.
class GoneUids {
public:
    void add(tag_t tag, const Uid& uid);  // replaces what the tag had
    void erase(tag_t tag);                // it names an object again
    const Uid* uidOf(tag_t tag) const;    // null when none
    tag_t tagOf(std::string_view uid) const;  // 0 when none
    std::size_t size() const { return m_entries.size(); }
    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : m_entries) f(e.tag, e.uid.view());
    }
    friend bool operator==(const GoneUids& a, const GoneUids& b);
    // Whether it holds the memory a copy of `other` would.
    friend bool holdsAsCopyOf(const GoneUids& a, const GoneUids& b) {
        return a.m_entries.capacity() == b.m_entries.size() && holdsAsCopyOf(a.m_byTag, b.m_byTag) &&
               holdsAsCopyOf(a.m_byUid, b.m_byUid);
    }

private:
    struct Entry {
        tag_t tag;
        Uid uid;
        bool byUid;  // found by its uid: no later entry has the uid
    };
    std::size_t at(tag_t tag) const;  // SIZE_MAX when none
    void index(std::size_t i);
    void unindex(std::size_t i);

    std::vector<Entry> m_entries;
    TagHash m_byTag, m_byUid;  // each to its entry's position plus one
};

// A uid that no object has or had and no client named: fixed width, and
// not guessable from its neighbours.
std::string newUid();

}  // namespace vl::platform::store
