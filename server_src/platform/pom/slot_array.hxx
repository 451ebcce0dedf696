#pragma once
// The values of one object: a slot per attribute of its class, in one pooled block.
#include "pom/slot.hxx"

#include <cstddef>
#include <span>
#include <utility>

namespace vl::platform::store {

// The values of one object, one slot per attribute of its class, in one
// block sized once: the count lives in the block, so the handle is a pointer.
class SlotArray {
public:
    SlotArray() = default;
    explicit SlotArray(std::size_t n);
    explicit SlotArray(std::span<const Slot> values);  // copies of them
    SlotArray(const SlotArray& other);
    SlotArray& operator=(const SlotArray& other);
    SlotArray(SlotArray&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    SlotArray& operator=(SlotArray&& other) noexcept;
    ~SlotArray();

    std::size_t size() const { return m_block ? m_block->size : 0; }
    Slot* begin() const { return m_block ? m_block->slots : nullptr; }
    Slot* end() const { return begin() + size(); }
    Slot& operator[](std::size_t i) const { return m_block->slots[i]; }
    Slot& at(std::size_t i) const;

private:
    struct Block {
        std::size_t size;
        Slot slots[1];
    };
    static Block* allocate(std::size_t n);  // its slots not yet made
    Block* m_block = nullptr;
};

}  // namespace vl::platform::store
