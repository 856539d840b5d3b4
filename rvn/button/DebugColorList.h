#pragma once

#include <cstdint>

#include "jy/core/Tuple.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXStr.h"

// Colours are equal when all three components are.
template <>
inline bool VXValueEquals(const Jy::ColorRgb3f& a, const Jy::ColorRgb3f& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The collider's debug colours, components from 0 to 255; "NONE" and "BLACK"
// share one value, so black prints and saves as "NONE".
struct DebugColorList {
  static constexpr std::uint32_t kCount = 9;
  static constexpr const char* kSignature = "ColorRgb3f";

  static VXStr GetLabel(std::uint32_t index);
  static Jy::ColorRgb3f GetValue(std::uint32_t index);
  static Jy::ColorRgb3f Invalid() { return Jy::ColorRgb3f{-1.0f, -1.0f, -1.0f}; }
};

using VXDebugColorPVP = VXEnumPVP<DebugColorList, Jy::ColorRgb3f>;
