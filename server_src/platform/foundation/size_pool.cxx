#include "foundation/size_pool.hxx"

#include "foundation/sanitizers.hxx"

#include <algorithm>
#include <bit>
#include <functional>
#include <new>

namespace vl::platform {

// A slab's head, at its start (slabs are aligned to their size, so a block
// finds its slab by its address); its blocks follow. A set bit is a free block.
struct SizePool::Slab {
    static constexpr std::size_t kWords = kSlab / kStep / 64;
    std::uint32_t blockSize;
    std::uint32_t capacity;
    std::uint32_t used = 0;
    std::uint32_t hint = 0;    // no free block in a word before this one
    std::uint32_t listed = 0;  // in its class's partial slabs
    std::uint64_t free[kWords] = {};

    // Where the blocks begin: past the head, on a class boundary.
    static constexpr std::size_t first() { return (sizeof(Slab) + kStep - 1) / kStep * kStep; }
    char* blocks() { return reinterpret_cast<char*>(this) + first(); }
    static Slab* of(void* p) {
        return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kSlab - 1));
    }
    bool full() const { return used == capacity; }
    void* take() {
        while (!free[hint]) ++hint;
        const unsigned bit = static_cast<unsigned>(std::countr_zero(free[hint]));
        free[hint] &= free[hint] - 1;
        ++used;
        return blocks() + (hint * 64 + bit) * blockSize;
    }
    void give(void* p) {
        const std::size_t i = static_cast<std::size_t>(static_cast<char*>(p) - blocks()) / blockSize;
        free[i / 64] |= std::uint64_t{1} << (i % 64);
        hint = std::min<std::uint32_t>(hint, static_cast<std::uint32_t>(i / 64));
        --used;
    }
};

namespace {
// Room for n entries, growing as push_back would: made before a slab is, so
// that a release never has to allocate.
template <class T>
void roomFor(std::vector<T>& v, std::size_t n) {
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
}
}  // namespace

namespace {
// Every pool of the process. Never destroyed: pools outlive the statics.
std::vector<SizePool*>& pools() {
    static auto* const all = new std::vector<SizePool*>;
    return *all;
}
}  // namespace

SizePool::SizePool() { pools().push_back(this); }

SizePool::~SizePool() {
    std::erase(pools(), this);
    for (Slab* s : m_slabs) ::operator delete(s, std::align_val_t(kSlab));
}

std::size_t SizePool::blocksHeld() {
    std::size_t held = 0;
    for (const SizePool* pool : pools())
        for (const Slab* s : pool->m_slabs) held += s->used;
    return held;
}

SizePool::Slab* SizePool::newSlab(std::size_t c) {
    roomFor(m_slabs, m_slabs.size() + 1);
    Class& k = m_classes[c];
    roomFor(k.partial, ++k.slabs);
    Slab* s = ::new (::operator new(kSlab, std::align_val_t(kSlab))) Slab;
    s->blockSize = static_cast<std::uint32_t>((c + 1) * kStep);
    s->capacity = static_cast<std::uint32_t>((kSlab - Slab::first()) / s->blockSize);
    for (std::uint32_t i = 0; i < s->capacity; ++i) s->free[i / 64] |= std::uint64_t{1} << (i % 64);
    m_slabs.push_back(s);
    return s;
}

void* SizePool::allocate(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes);
    Class& k = m_classes[classOf(bytes)];
    if (!k.current || k.current->full()) {
        if (k.partial.empty()) {
            k.current = newSlab(classOf(bytes));
        } else {
            std::pop_heap(k.partial.begin(), k.partial.end(), std::greater<>());
            k.current = k.partial.back();
            k.partial.pop_back();
            k.current->listed = 0;
        }
    }
    return k.current->take();
}

void SizePool::release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    Slab* s = Slab::of(p);
    s->give(p);
    Class& k = m_classes[classOf(bytes)];
    if (s == k.current || s->listed) return;
    // Its first free block: it joins the slabs to take from. The room was
    // made when the slab was: a class lists at most the slabs it has.
    s->listed = 1;
    k.partial.push_back(s);
    std::push_heap(k.partial.begin(), k.partial.end(), std::greater<>());
}

void* allocateFrom(SizePool& pool, std::size_t bytes) {
    if constexpr (kAddressSanitizer) return ::operator new(bytes);
    return pool.allocate(bytes);
}

void releaseTo(SizePool& pool, void* p, std::size_t bytes) noexcept {
    if constexpr (kAddressSanitizer) return ::operator delete(p);
    pool.release(p, bytes);
}

}  // namespace vl::platform
