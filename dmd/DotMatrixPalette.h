#pragma once

#include <array>
#include <cstdint>

#include "dmd/DmxDump.h"

// A colour as stored: bytes red, green, blue, alpha.
struct DotMatrixColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  bool operator==(const DotMatrixColour&) const = default;
};

// Twelve colours: colour 4k + s is shade s of brightness level k (k = 0
// unlit, 1 half lit, 2 fully lit). Shade 0 is the level's own colour, shades
// 1 and 3 the level below it and shade 2 the level two below (black below
// level 0), at the alphas of kShadeAlpha. The rendered displays pick shades
// per texel to draw a dot.
using DotMatrixColourSet = std::array<DotMatrixColour, 12>;

inline constexpr std::int32_t kDotMatrixLevels = 3;
inline constexpr std::int32_t kDotMatrixShades = 4;
inline constexpr std::uint8_t kShadeAlpha[kDotMatrixShades] = {0xFF, 0xD0, 0xC8, 0xC8};
inline constexpr std::int32_t kShadeLevelsDown[kDotMatrixShades] = {0, 1, 2, 1};

// The colour set that follows from the three level colours (alpha ignored).
constexpr DotMatrixColourSet makeDotMatrixColourSet(DotMatrixColour level0, DotMatrixColour level1,
                                                    DotMatrixColour level2) {
  const DotMatrixColour levels[kDotMatrixLevels] = {level0, level1, level2};
  DotMatrixColourSet set{};
  for (std::int32_t k = 0; k < kDotMatrixLevels; ++k) {
    for (std::int32_t s = 0; s < kDotMatrixShades; ++s) {
      const std::int32_t from = k - kShadeLevelsDown[s];
      const DotMatrixColour base = from >= 0 ? levels[from] : DotMatrixColour{};
      set[static_cast<std::size_t>(4 * k + s)] = DotMatrixColour{base.r, base.g, base.b, kShadeAlpha[s]};
    }
  }
  return set;
}

// The eight standard palettes: yellow, magenta, cyan, green, blue, orange,
// lime and red.
inline constexpr std::int32_t kDotMatrixStandardPalettes = 8;
extern const std::array<DotMatrixColourSet, kDotMatrixStandardPalettes> DotMatrixColors;

// The palette the rendered displays draw with; owned by the device.
class DotMatrixPalette : public DmxSafeDump::Node {
 public:
  // All colours transparent black until one is chosen.
  DotMatrixPalette() = default;

  // Copies standard palette n, n clamped to 0..7.
  void selectStandard(std::int32_t n);

  DotMatrixColourSet colours{};
};
