#pragma once
// Small blocks of the store (objects, value blocks, texts, slot arrays,
// referencer lists), by size class, each class in slabs of its own. A block
// is taken at the lowest free place of the slab in use, and a full slab is
// followed by the free one lowest in memory: what a request makes lies
// together in memory, however the blocks before it were freed. The heap
// would hand out what was freed last, so that after many objects came and
// went, objects made one after another lie all over a heap no cache holds.
// Slabs are kept for the process: the store's peak stays reserved, as the
// heap would keep it too.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vl::platform::store {

class SizePool {
public:
    static constexpr std::size_t kStep = 16;      // classes of 16, 32, ... bytes
    static constexpr std::size_t kLargest = 512;  // larger blocks: the heap's
    static constexpr std::size_t kSlab = 64 * 1024;

    SizePool() = default;
    SizePool(const SizePool&) = delete;
    SizePool& operator=(const SizePool&) = delete;
    ~SizePool();

    void* allocate(std::size_t bytes);
    // `bytes` as allocated.
    void release(void* p, std::size_t bytes) noexcept;

private:
    struct Slab;
    struct Class {
        Slab* current = nullptr;
        // Slabs with a free block besides the current one, as a heap with
        // the lowest address on top; `listed` marks a slab that is in it.
        std::vector<Slab*> partial;
        std::size_t slabs = 0;  // made for the class: the most `partial` holds
    };
    static constexpr std::size_t kClasses = kLargest / kStep;
    static std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }
    Slab* newSlab(std::size_t c);

    Class m_classes[kClasses];
    std::vector<Slab*> m_slabs;
};

// The process's pool, used by the one thread that works on the store at a
// time. Under AddressSanitizer every block is the heap's own, so that reads
// past a block or after its release are caught.
void* poolAllocate(std::size_t bytes);
void poolRelease(void* p, std::size_t bytes) noexcept;

}  // namespace vl::platform::store

// In a struct of the store: its objects are the pool's.
#define VL_POOLED                                                                                 \
    static void* operator new(std::size_t n) { return ::vl::platform::store::poolAllocate(n); } \
    static void operator delete(void* p, std::size_t n) noexcept { ::vl::platform::store::poolRelease(p, n); }
