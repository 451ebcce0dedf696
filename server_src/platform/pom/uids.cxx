// Uids: an object's, the new ones, and those of deleted objects.
#include "pom/uids.hxx"

#include "pom/store.hxx"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vl::platform::store {

namespace {

// The alphabet has 62 characters, so a base-62 digit d is written as kUidAlphabet[d].
const char kUidAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

Uid::Uid(std::string_view text) {
    // Past the limit nothing is copied. Bytes after the text stay zero from the member
    // initialiser.
    if (text.size() > sizeof m_text) throw std::length_error("a uid has at most 15 characters");
    std::memcpy(m_text, text.data(), text.size());
    m_size = static_cast<std::uint8_t>(text.size());
}

std::size_t GoneUids::at(tag_t tag) const {
    // Hash entries hold the position plus one because 0 marks a free TagHash slot, and the lambda
    // tells the tag apart from a hash clash.
    const tag_t i = m_byTag.find(TagHash::hashOfTag(tag), [&](tag_t i) { return m_entries[i - 1].tag == tag; });
    return i ? i - 1 : SIZE_MAX;
}

void GoneUids::index(std::size_t i) {
    const Entry& e = m_entries[i];
    const tag_t place = static_cast<tag_t>(i + 1);
    m_byTag.insert(TagHash::hashOfTag(e.tag), place);
    // Only the entry found by its uid is in m_byUid; older entries with that uid are reached by
    // tag alone.
    if (e.byUid) m_byUid.insert(TagHash::hashOf(e.uid), place);
}

void GoneUids::unindex(std::size_t i) {
    const Entry& e = m_entries[i];
    const tag_t place = static_cast<tag_t>(i + 1);
    m_byTag.erase(TagHash::hashOfTag(e.tag), place);
    if (e.byUid) m_byUid.erase(TagHash::hashOf(e.uid), place);
}

void GoneUids::add(tag_t tag, const Uid& uid) {
    // Erasing first leaves each tag with one entry. An older entry with the same uid then loses
    // byUid and its m_byUid slot, so tagOf finds the newest tag.
    erase(tag);
    const tag_t was = m_byUid.find(TagHash::hashOf(uid), [&](tag_t i) { return m_entries[i - 1].uid.view() == uid; });
    if (was) {
        m_byUid.erase(TagHash::hashOf(uid), was);
        m_entries[was - 1].byUid = false;
    }
    m_entries.push_back({tag, uid, true});
    index(m_entries.size() - 1);
}

void GoneUids::erase(tag_t tag) {
    const std::size_t i = at(tag);
    if (i == SIZE_MAX) return;
    // The last entry moves into its place.
    unindex(i);
    const std::size_t last = m_entries.size() - 1;
    if (i != last) {
        // Both entries are unindexed while their hashes can still be computed from the entries at
        // those positions, then the moved one is indexed at i.
        unindex(last);
        m_entries[i] = m_entries[last];
        index(i);
    }
    m_entries.pop_back();
}

const Uid* GoneUids::uidOf(tag_t tag) const {
    const std::size_t i = at(tag);
    return i == SIZE_MAX ? nullptr : &m_entries[i].uid;
}

tag_t GoneUids::tagOf(std::string_view uid) const {
    const tag_t i = m_byUid.find(TagHash::hashOf(uid), [&](tag_t i) { return m_entries[i - 1].uid == uid; });
    return i ? m_entries[i - 1].tag : 0;
}

bool operator==(const GoneUids& a, const GoneUids& b) {
    // Entries are compared in array order, byUid included. The hashes follow from the entries and
    // are not compared.
    return std::equal(a.m_entries.begin(), a.m_entries.end(), b.m_entries.begin(), b.m_entries.end(),
                      [](const GoneUids::Entry& x, const GoneUids::Entry& y) {
                          return x.tag == y.tag && x.uid.view() == y.uid.view() && x.byUid == y.byUid;
                      });
}

std::string newUid() {
    Store& s = S();
    // A bijective scramble of a counter modulo 62^14: unique, fixed width,
    // and not guessable from neighbours.
    constexpr unsigned __int128 kMod = [] {
        unsigned __int128 m = 1;
        // 62^14 needs more than 64 bits, hence the 128-bit type.
        for (int i = 0; i < 14; ++i) m *= 62;
        return m;
    }();
    constexpr unsigned __int128 kMul = 0x9E3779B97F4A7C15ull;  // odd, not a multiple of 31
    constexpr std::uint64_t kHalf = 3521614606208ull;  // 62^7
    for (;;) {
        // The counter moves on every pass, so a retry after a clash tries the next value.
        unsigned __int128 n = (static_cast<unsigned __int128>(++s.uidCounter) + s.uidSalt) * kMul % kMod;
        // Two 64-bit halves of seven digits each: one 128-bit division only.
        std::uint64_t halves[2] = {static_cast<std::uint64_t>(n / kHalf), static_cast<std::uint64_t>(n % kHalf)};
        // The most significant digit comes first: n = 62 gives halves {0, 62}, which write 1 at
        // position 12 and 0 at 13, so the uid is 00000000000010.
        std::string uid(14, '0');
        for (int h = 1; h >= 0; --h)
            for (int i = 7 * h + 6; i >= 7 * h; --i) {
                uid[i] = kUidAlphabet[halves[h] % 62];
                halves[h] /= 62;
            }
        // Made uids never repeat; only given ones and client texts can clash.
        if ((s.givenUids.empty() || !s.givenUids.count(uid)) && (!s.gone.size() || !s.gone.tagOf(uid)) &&
            (s.unknownUids.empty() || !s.unknownUids.count(uid)))
            return uid;
    }
}

}  // namespace vl::platform::store
