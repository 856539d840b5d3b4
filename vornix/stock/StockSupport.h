#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXTarget.h"

// What a port of value type T hands on for a value: the value itself, or
// the zeros every port without a value passes.
template <class T>
const void* StockPortValue(const T& value) {
  if constexpr (std::is_same_v<T, VXVoid>) {
    return VXTarget::ZeroValue();
  } else {
    return &value;
  }
}

// Removes the elements the predicate picks; the others keep their order.
template <class T, class Picks>
void RemoveIf(Jy::DynamicArray<T>& array, Picks picks) {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < array.count; ++i) {
    if (!picks(array[i])) array[kept++] = array[i];
  }
  array.resize(kept);
}
