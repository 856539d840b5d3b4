#pragma once

#include <type_traits>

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
