// The pooled block of an object's values.
#include "pom/slot_array.hxx"

#include "pom/pool.hxx"

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace vl::platform::store {

// The block is sized from the offset of its slots, so n slots take exactly n * sizeof(Slot) past
// the header even though Block declares one; the slots are left unconstructed for the caller to
// build.
SlotArray::Block* SlotArray::allocate(std::size_t n) {
    auto* b = static_cast<Block*>(poolAllocate(offsetof(Block, slots) + n * sizeof(Slot)));
    b->size = n;
    return b;
}

SlotArray::SlotArray(std::size_t n) {
    // An empty array keeps a null block: size() reads 0 and begin() null, and the destructor has
    // nothing to release.
    if (n == 0) return;
    m_block = allocate(n);
    std::uninitialized_default_construct_n(m_block->slots, n);
}

SlotArray::SlotArray(std::span<const Slot> values) {
    if (values.empty()) return;
    m_block = allocate(values.size());
    std::uninitialized_copy_n(values.data(), values.size(), m_block->slots);
}

SlotArray::SlotArray(const SlotArray& other) {
    if (!other.m_block) return;
    m_block = allocate(other.size());
    std::uninitialized_copy_n(other.m_block->slots, other.size(), m_block->slots);
}

SlotArray& SlotArray::operator=(const SlotArray& other) {
    // The copy is built before the move assignment destroys the old block, so a throwing
    // allocation or Slot copy leaves this array as it was.
    if (this != &other) *this = SlotArray(other);
    return *this;
}

SlotArray& SlotArray::operator=(SlotArray&& other) noexcept {
    if (this != &other) {
        this->~SlotArray();
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

SlotArray::~SlotArray() {
    if (!m_block) return;
    const std::size_t n = m_block->size;
    std::destroy_n(m_block->slots, n);
    // The release size is recomputed from the stored count so that it matches what allocate asked
    // the pool for.
    poolRelease(m_block, offsetof(Block, slots) + n * sizeof(Slot));
    m_block = nullptr;
}

Slot& SlotArray::at(std::size_t i) const {
    // Unlike operator[], the index is checked; an empty array throws for every i.
    if (i >= size()) throw std::out_of_range("no such attribute");
    return m_block->slots[i];
}

}  // namespace vl::platform::store
