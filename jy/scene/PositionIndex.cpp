/*
 * Stores key addresses and their positions in an open-addressing table with linear probing. The
 * table grows so that it stays at most half full, and lookup stops at the first empty slot.
 */
#include "jy/scene/PositionIndex.h"

namespace Jy {

void PositionIndex::clear() {
  for (Slot& slot : slots_) slot = Slot{nullptr, -1};
  used_ = 0;
  covered_ = 0;
}

std::uint32_t PositionIndex::slotOf(const void* key) const {
  // Fibonacci hashing of the address; its low bits are alignment.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 3;
  // Masking with count - 1 works only because the slot count is kept a power of two.
  return static_cast<std::uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) &
         static_cast<std::uint32_t>(slots_.count - 1);
}

void PositionIndex::insert(const void* key, std::int32_t position) {
  if (key == nullptr) return;  // no entry is looked up by null
  // Growth happens before the table would pass half full. With 64 slots, the 32nd entry still
  // fits, and the 33rd doubles the table to 128 slots.
  if (2 * (used_ + 1) > slots_.count) {
    // Grow to twice the size and put the entries back.
    const DynamicArray<Slot> old = slots_;
    slots_.destroy();
    slots_.resize_tight(old.count == 0 ? 64 : 2 * old.count);
    for (Slot& slot : slots_) slot = Slot{nullptr, -1};
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.key != nullptr) insert(slot.key, slot.position);
    }
  }
  for (std::uint32_t i = slotOf(key);; i = (i + 1) & static_cast<std::uint32_t>(slots_.count - 1)) {
    Slot& slot = slots_.items[i];
    if (slot.key == key) return;
    if (slot.key == nullptr) {
      slot = Slot{key, position};
      ++used_;
      return;
    }
  }
}

std::int32_t PositionIndex::lookup(const void* key) const {
  if (slots_.count == 0 || key == nullptr) return -1;
  for (std::uint32_t i = slotOf(key);; i = (i + 1) & static_cast<std::uint32_t>(slots_.count - 1)) {
    const Slot& slot = slots_.items[i];
    if (slot.key == key) return slot.position;
    // Because at least half the slots stay free, a probe always reaches an empty slot and ends.
    if (slot.key == nullptr) return -1;
  }
}

}  // namespace Jy
