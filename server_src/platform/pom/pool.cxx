#include "pom/pool.hxx"

#include "foundation/sanitizers.hxx"
#include "foundation/size_pool.hxx"

#include <new>

namespace vl::platform::store {

namespace {
// Never destroyed: blocks are released by static destructors that may run
// after any of this file's.
SizePool& pool() {
    static SizePool* const p = new SizePool;
    return *p;
}
}  // namespace

void* poolAllocate(std::size_t bytes) {
    if constexpr (kAddressSanitizer) return ::operator new(bytes);
    return pool().allocate(bytes);
}

void poolRelease(void* p, std::size_t bytes) noexcept {
    if constexpr (kAddressSanitizer) return ::operator delete(p);
    pool().release(p, bytes);
}

}  // namespace vl::platform::store
