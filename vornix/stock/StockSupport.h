#pragma once

#include <type_traits>

#include "vornix/VXEngine.h"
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

// The saved-property rule of objects with a skip-hotseat flag: during the
// per-player saves of a game on one device such an object keeps out of the
// state, so it holds one value for all players.
inline bool StockSavesProperty(VXTarget& object, const VXPropertyDesc& property, bool skipHotseat) {
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  return !skipHotseat || !object.GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
}
