#pragma once

// The positions of a table's entries by identity, kept beside the table so
// that "the position of this object, if the table holds it" stays constant
// time however long the table grows (a model file registers thousands of
// nodes, each of them asked for twice). The tables it serves change only by
// appending, by removing entries and by emptying: the index takes in the
// entries appended since it last looked, starts over when the table shrank,
// and checks every position it answers against the table. Short tables are
// searched directly.

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace Jy {

class PositionIndex {
 public:
  // The position of the first entry whose key (keyOf(item)) is key, or -1.
  template <class Item, class KeyOf>
  std::int32_t find(const Item* items, std::int32_t count, const void* key, KeyOf keyOf) {
    if (count < kDirectSearchBelow) {
      for (std::int32_t i = 0; i < count; ++i) {
        if (keyOf(items[i]) == key) return i;
      }
      return -1;
    }
    if (covered_ > count) clear();
    for (; covered_ < count; ++covered_) insert(keyOf(items[covered_]), covered_);
    const std::int32_t at = lookup(key);
    if (at < 0 || keyOf(items[at]) == key) return at;
    // Entries were removed and as many appended since the last look: index
    // the table afresh.
    clear();
    return find(items, count, key, keyOf);
  }

 private:
  static constexpr std::int32_t kDirectSearchBelow = 16;

  struct Slot {
    const void* key;
    std::int32_t position;
  };

  void clear();
  // Keeps the first position of a key.
  void insert(const void* key, std::int32_t position);
  std::int32_t lookup(const void* key) const;
  std::uint32_t slotOf(const void* key) const;

  DynamicArray<Slot> slots_;  // a power of two of them; a null key is free
  std::int32_t used_ = 0;
  std::int32_t covered_ = 0;  // the table's leading entries that are indexed
};

}  // namespace Jy
