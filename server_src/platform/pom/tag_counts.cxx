// TagCounts: counts in place or in a block with holes.
#include "pom/tag_counts.hxx"

#include "pom/pool.hxx"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace vl::platform::store {

TagCounts::Block* TagCounts::allocate(std::uint32_t capacity) {
    auto* b = static_cast<Block*>(poolAllocate(bytesOf(capacity)));
    b->size = 0;
    b->capacity = capacity;
    b->live = 0;
    return b;
}

// Leaves the empty in-place form, with a zero word and zero counts, from either form.
void TagCounts::freeBlock() {
    if (m_inBlock) poolRelease(block(), bytesOf(block()->capacity));
    m_inBlock = false;
    m_word = 0;
    m_n[0] = m_n[1] = 0;
}

// Holes (count 0) are copied too, so size and live carry over; capacity must be at least
// from->size.
TagCounts::Block* TagCounts::copyOf(const Block* from, std::uint32_t capacity) {
    Block* b = allocate(capacity);
    b->size = from->size;
    b->live = from->live;
    std::memcpy(b->entries, from->entries, from->size * sizeof(Entry));
    return b;
}

TagCounts::TagCounts(const TagCounts& other)
    : m_word(other.m_word), m_n{other.m_n[0], other.m_n[1]}, m_inBlock(other.m_inBlock) {
    if (!m_inBlock) return;
    const Block* from = other.block();
    // The copy's capacity is the source's size, at least 1, not its capacity; holdsAsCopyOf
    // expects exactly that.
    m_word = reinterpret_cast<std::uint64_t>(copyOf(from, std::max<std::uint32_t>(from->size, 1)));
}

TagCounts& TagCounts::operator=(const TagCounts& other) {
    if (this != &other) *this = TagCounts(other);
    return *this;
}

TagCounts::TagCounts(TagCounts&& other) noexcept { take(other); }

TagCounts& TagCounts::operator=(TagCounts&& other) noexcept {
    if (this != &other) {
        freeBlock();
        take(other);
    }
    return *this;
}

void TagCounts::take(TagCounts& other) {
    m_word = std::exchange(other.m_word, 0);
    m_n[0] = std::exchange(other.m_n[0], 0);
    m_n[1] = std::exchange(other.m_n[1], 0);
    m_inBlock = std::exchange(other.m_inBlock, false);
}

// In place, the word and both counts must match; in a block, the entries must match and the
// capacity must be the one the copy constructor picks.
bool holdsAsCopyOf(const TagCounts& a, const TagCounts& b) {
    if (a.m_inBlock != b.m_inBlock) return false;
    if (!a.m_inBlock) return a.m_word == b.m_word && a.m_n[0] == b.m_n[0] && a.m_n[1] == b.m_n[1];
    const TagCounts::Block* x = a.block();
    const TagCounts::Block* y = b.block();
    return x->capacity == std::max<std::uint32_t>(y->size, 1) && x->size == y->size && x->live == y->live &&
           std::memcmp(x->entries, y->entries, y->size * sizeof(TagCounts::Entry)) == 0;
}

std::size_t TagCounts::size() const {
    if (m_inBlock) return block()->live;
    // In place, an entry is live only while its count is above 0; its tag means nothing otherwise.
    return (m_n[0] > 0) + (m_n[1] > 0);
}

void TagCounts::setSmall(int i, tag_t tag, int n) {
    const int shift = 32 * i;
    // Slot 0 takes the low 32 bits of the word and slot 1 the high; setSmall(1, 7, 3) clears bits
    // 32..63, puts 7 there and sets m_n[1] to 3.
    m_word = (m_word & ~(std::uint64_t{0xffffffff} << shift)) | (std::uint64_t{tag} << shift);
    m_n[i] = static_cast<std::uint16_t>(n);
}

// The entries in place move to a block (of room for four).
void TagCounts::toBlock() {
    // The in-place entries are already in tag order, so the block starts sorted.
    Block* b = allocate(4);
    for (int i = 0; i < 2; ++i)
        if (m_n[i] > 0) b->entries[b->size++] = {smallTag(i), m_n[i]};
    b->live = b->size;
    m_word = reinterpret_cast<std::uint64_t>(b);
    m_n[0] = m_n[1] = 0;
    m_inBlock = true;
}

bool TagCounts::insertAt(Entry* at, Entry e) {
    Block* b = block();
    // pos is taken before growing, since `at` points into the old block; a full block of 4 is
    // copied into one of 8 and the old one is released.
    const std::size_t pos = static_cast<std::size_t>(at - b->entries);
    const bool grow = b->size == b->capacity;
    if (grow) {
        Block* grown = copyOf(b, b->capacity * 2);
        poolRelease(b, bytesOf(b->capacity));
        m_word = reinterpret_cast<std::uint64_t>(grown);
        b = grown;
    }
    Entry* p = b->entries + pos;
    std::memmove(p + 1, p, (b->size - pos) * sizeof(Entry));
    *p = e;
    ++b->size;
    ++b->live;
    // True only when the block was reallocated, so that callers note the memory taken.
    return grow;
}

int TagCounts::smallIndex(tag_t from) const {
    for (int i = 0; i < 2; ++i)
        if (m_n[i] > 0 && smallTag(i) == from) return i;
    return -1;
}

// True when memory was taken, on moving to a block or growing it; a count of 0 or below changes
// nothing.
bool TagCounts::add(tag_t from, int n) {
    if (n <= 0) return false;
    if (!m_inBlock) {
        const int i = smallIndex(from);
        if (i >= 0 && m_n[i] + n <= kSmallCount) {
            m_n[i] = static_cast<std::uint16_t>(m_n[i] + n);
            return false;
        }
        // A new tag stays in place only while slot 1 is free, and the slots stay in ascending
        // order: holding 5, adding 3 moves 5 to slot 1 and puts 3 in slot 0.
        if (i < 0 && n <= kSmallCount && m_n[1] == 0) {
            // One or two, in tag order.
            if (m_n[0] == 0) {
                setSmall(0, from, n);
            } else if (from > smallTag(0)) {
                setSmall(1, from, n);
            } else {
                setSmall(1, smallTag(0), m_n[0]);
                setSmall(0, from, n);
            }
            return false;
        }
        // A third tag, or a count above kSmallCount, needs a block.
        toBlock();
        addToBlock(from, n);
        return true;
    }
    return addToBlock(from, n);
}

bool TagCounts::addToBlock(tag_t from, int n) {
    Block* b = block();
    Entry* first = b->entries;
    Entry* last = first + b->size;
    // A tag above the last one is appended without a search.
    Entry* it = first == last || last[-1].tag < from
                    ? last
                    : std::lower_bound(first, last, from, [](const Entry& e, tag_t t) { return e.tag < t; });
    if (it == last || it->tag != from) return insertAt(it, {from, n});
    // A hole with the same tag is reused and counted as live again, with no insert.
    if (it->n == 0) ++b->live;
    it->n += n;
    return false;
}

int TagCounts::count(tag_t from) const {
    if (!m_inBlock) {
        const int i = smallIndex(from);
        return i < 0 ? 0 : m_n[i];
    }
    const std::span<const Entry> all = entries();
    const auto it = std::lower_bound(all.begin(), all.end(), from, [](const Entry& e, tag_t t) { return e.tag < t; });
    return it == all.end() || it->tag != from ? 0 : it->n;
}

bool TagCounts::drop(tag_t from, int n) {
    if (!m_inBlock) {
        const int i = smallIndex(from);
        if (i < 0) return false;
        // Dropping n or more removes the entry, so counts never go negative; the in-place form
        // never returns true.
        if (m_n[i] > n) {
            m_n[i] = static_cast<std::uint16_t>(m_n[i] - n);
            return false;
        }
        // The second, if any, moves first.
        if (i == 0) setSmall(0, smallTag(1), m_n[1]);
        setSmall(1, 0, 0);
        return false;
    }
    Block* b = block();
    Entry* first = b->entries;
    Entry* last = first + b->size;
    Entry* it = std::lower_bound(first, last, from, [](const Entry& e, tag_t t) { return e.tag < t; });
    // A hole counts as not held.
    if (it == last || it->tag != from || it->n == 0) return false;
    it->n -= n;
    if (it->n > 0) return false;
    // An over-drop is clamped to 0; the entry stays as a hole that a later add of its tag can
    // reuse.
    it->n = 0;
    --b->live;
    // The block is compacted once holes are more than half of it: with size 4, live 2 keeps the
    // holes (2 * 2 <= 4), and live 1 compacts (3 * 2 > 4).
    if ((b->size - b->live) * 2 <= b->size) return false;
    // Holes are half the block: keep the live entries only, in place when
    // at most two are left with counts that fit.
    Entry* kept = std::remove_if(first, last, [](const Entry& e) { return e.n == 0; });
    b->size = static_cast<std::uint32_t>(kept - first);
    // The block is already compacted here; with more than two live entries, or a count above
    // kSmallCount, it stays, and no memory is returned.
    if (b->size > 2 || std::any_of(first, kept, [](const Entry& e) { return e.n > kSmallCount; })) return false;
    Entry left[2] = {};
    std::copy(first, kept, left);
    const std::uint32_t count = b->size;
    freeBlock();
    for (std::uint32_t i = 0; i < count; ++i) setSmall(static_cast<int>(i), left[i].tag, left[i].n);
    // True because the block went back to the pool.
    return true;
}

}  // namespace vl::platform::store
