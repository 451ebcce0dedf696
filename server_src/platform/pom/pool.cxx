// The store's process pool of small blocks.
#include "pom/pool.hxx"

#include "foundation/size_pool.hxx"

namespace vl::platform::store {

namespace {
// Never destroyed: blocks are released by static destructors that may run
// after any of this file's.
SizePool& pool() {
    static SizePool* const p = new SizePool;
    return *p;
}
}  // namespace

void* poolAllocate(std::size_t bytes) { return allocateFrom(pool(), bytes); }

void poolRelease(void* p, std::size_t bytes) noexcept { releaseTo(pool(), p, bytes); }

}  // namespace vl::platform::store
