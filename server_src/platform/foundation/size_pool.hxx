#pragma once
// Small blocks by size class, each class in slabs of its own. A block is
// taken at the lowest free place of the slab in use, and a full slab is
// followed by the free one lowest in memory: blocks made one after another
// lie together in memory, however the blocks before them were freed. The
// heap would hand out what was freed last, so that after many blocks came
// and went, blocks made one after another lie all over a heap no cache
// holds. Slabs are kept until the pool goes: its peak stays reserved, as the
// heap would keep it too. Not for concurrent use.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vl::platform {

class SizePool {
public:
    static constexpr std::size_t kStep = 16;      // classes of 16, 32, ... bytes
    static constexpr std::size_t kLargest = 512;  // larger blocks: the heap's
    static constexpr std::size_t kSlab = 64 * 1024;

    SizePool();
    SizePool(const SizePool&) = delete;
    SizePool& operator=(const SizePool&) = delete;
    ~SizePool();

    void* allocate(std::size_t bytes);
    // `bytes` as allocated.
    void release(void* p, std::size_t bytes) noexcept;

    // Blocks that every pool of the process handed out from its slabs and
    // that are not released: with the heap's own, what the process holds
    // (tests compare it with a baseline).
    static std::size_t blocksHeld();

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

// A block of `pool`, or under AddressSanitizer the heap's own, so that reads
// past a block or after its release are still caught.
void* allocateFrom(SizePool& pool, std::size_t bytes);
void releaseTo(SizePool& pool, void* p, std::size_t bytes) noexcept;

}  // namespace vl::platform
