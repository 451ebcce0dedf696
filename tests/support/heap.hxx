#pragma once
// The test binary's own global operator new and delete (tests/support/heap.cxx):
// they count the blocks the process holds, as libFuzzer counts them for its
// leak check, and fail an allocation on demand.
#include <cstddef>

namespace vl::test {

// Heap blocks allocated and not freed, with the blocks the size pools hand
// out of their slabs; tests compare it with a baseline.
long heapBlocksHeld();

// While `countdown` is above 0, the countdown-th allocation of exactly `size`
// bytes throws std::bad_alloc, after calling `onFailure` (when set) and
// setting `failed`. Disarmed (the countdown at 0) nothing fails.
struct AllocationFailure {
    std::size_t size = 0;
    int countdown = 0;
    void (*onFailure)() = nullptr;
    bool failed = false;
};
AllocationFailure& allocationFailure();

}  // namespace vl::test
