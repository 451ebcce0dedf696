#pragma once
// The store's small blocks (objects, value blocks, texts, slot arrays,
// referencer lists) come from one pool, so that what a request makes lies
// together in memory (foundation/size_pool.hxx).
#include <cstddef>

namespace vl::platform::store {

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
