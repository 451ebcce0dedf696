// TagHash: open addressing, linear probing, backward-shift removal.
#include "pom/tag_hash.hxx"

#include <algorithm>
#include <functional>

namespace vl::platform::store {

namespace {
// Mixes the upper 32 bits into the lower ones, so both halves of the 64-bit hash reach the bits
// that home() keeps.
std::uint32_t fold(std::size_t h) { return static_cast<std::uint32_t>(h ^ (h >> 32)); }
}  // namespace

std::uint32_t TagHash::hashOf(std::string_view text) { return fold(std::hash<std::string_view>{}(text)); }

// Only ha is shifted into the mix, so the pairs (a, b) and (b, a) mostly hash to different values.
std::uint32_t TagHash::hashOf(std::string_view a, std::string_view b) {
    const std::size_t ha = std::hash<std::string_view>{}(a), hb = std::hash<std::string_view>{}(b);
    return fold(ha ^ (hb + 0x9e3779b97f4a7c15ULL + (ha << 6) + (ha >> 2)));
}

void TagHash::place(Entry e) {
    // This loop ends because insert keeps a free slot: the table is never more than three quarters
    // full.
    std::size_t i = home(e.hash);
    while (m_entries[i].tag) i = next(i);
    m_entries[i] = e;
}

void TagHash::resize(std::size_t slots) {
    std::vector<Entry> old(slots);
    m_entries.swap(old);
    for (const Entry& e : old)
        if (e.tag) place(e);
}

void TagHash::insert(std::uint32_t hash, tag_t tag) {
    // With 16 slots and 12 entries, 13*4 = 52 > 48, so the table doubles to 32. An empty table
    // starts at 16.
    if ((m_count + 1) * 4 > m_entries.size() * 3) resize(std::max<std::size_t>(16, m_entries.size() * 2));
    place({hash, tag});
    ++m_count;
}

void TagHash::shrinkTo(const TagHash& like) {
    const std::size_t slots = like.m_entries.size();
    if (m_entries.size() <= slots || m_count * 4 > slots * 3) return;
    if (slots == 0)
        m_entries = std::vector<Entry>();
    else
        resize(slots);
}

void TagHash::erase(std::uint32_t hash, tag_t tag) {
    if (m_entries.empty()) return;
    std::size_t i = home(hash);
    for (;; i = next(i)) {
        if (!m_entries[i].tag) return;
        if (m_entries[i].tag == tag && m_entries[i].hash == hash) break;
    }
    // Pull later entries of the run into the gap when it lies between
    // their home and where they stand.
    for (std::size_t j = next(i); m_entries[j].tag; j = next(j)) {
        const std::size_t mask = m_entries.size() - 1;
        // Masked distances survive wrap-around. With 8 slots, a gap at 3 and an entry at 5 whose
        // home is 4, the test is 1 >= 2, which is false, so the entry stays rather than sit before
        // its home.
        if (((j - home(m_entries[j].hash)) & mask) >= ((j - i) & mask)) {
            m_entries[i] = m_entries[j];
            i = j;
        }
    }
    m_entries[i] = Entry{};
    --m_count;
}

}  // namespace vl::platform::store
