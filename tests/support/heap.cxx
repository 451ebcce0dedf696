// The test binary's global operator new and delete: every library of the
// process (the platform, Xerces, the standard library) allocates through
// them. Blocks come from malloc and go back to free, each form alike, so that
// AddressSanitizer never sees a block freed by a form other than the one that
// made it.
//
// The blocks held are counted as libFuzzer counts them for its leak check:
// under AddressSanitizer by its allocator's hooks, as libFuzzer does, so that
// every malloc and free counts (the size pools' blocks are the heap's own
// there); otherwise by these functions, with the blocks the size pools hand
// out of their slabs.
#include "heap.hxx"

#include "foundation/sanitizers.hxx"
#include "foundation/size_pool.hxx"

#include <atomic>
#include <cstdlib>
#include <new>

// AddressSanitizer's; null in a build without it.
extern "C" [[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));

namespace {

std::atomic<long> g_held{0};
vl::test::AllocationFailure g_failure;

void mallocHook(const volatile void*, std::size_t) { g_held.fetch_add(1, std::memory_order_relaxed); }
void freeHook(const volatile void*) { g_held.fetch_sub(1, std::memory_order_relaxed); }
[[maybe_unused]] const bool kHooked = kAddressSanitizer && __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
constexpr bool kCountHere = !kAddressSanitizer;

void* take(std::size_t size, std::size_t align) noexcept {
    void* p = align ? std::aligned_alloc(align, (size ? size + align - 1 : align) / align * align)
                    : std::malloc(size ? size : 1);
    if (p && kCountHere) g_held.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void give(void* p) noexcept {
    if (!p) return;
    if (kCountHere) g_held.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

void* takeOrThrow(std::size_t size, std::size_t align) {
    if (g_failure.countdown > 0 && size == g_failure.size && --g_failure.countdown == 0) {
        g_failure.failed = true;
        if (g_failure.onFailure) g_failure.onFailure();
        throw std::bad_alloc();
    }
    if (void* p = take(size, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Out of line, so that no caller sees free() meet a pointer from new. The
// array forms call these in the standard library.
[[gnu::noinline]] void* operator new(std::size_t size) { return takeOrThrow(size, 0); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t al) {
    return takeOrThrow(size, static_cast<std::size_t>(al));
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(al));
}
[[gnu::noinline]] void operator delete(void* p) noexcept { give(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { give(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { give(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }

namespace vl::test {

long heapBlocksHeld() {
    return g_held.load(std::memory_order_relaxed) + static_cast<long>(vl::platform::SizePool::blocksHeld());
}

AllocationFailure& allocationFailure() { return g_failure; }

}  // namespace vl::test
