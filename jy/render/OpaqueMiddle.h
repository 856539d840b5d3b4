#pragma once

#include <cstdint>

#include "jy/render/PixelFormat.h"

namespace Jy {

// A rectangle of texels of one level: columns x0..x1 - 1, rows y0..y1 - 1,
// rows counted from the first row of the level's pixels. Empty when
// x1 <= x0 or y1 <= y0.
struct TexelRect {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  std::int64_t area() const { return empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
  bool operator==(const TexelRect&) const = default;
};

// The largest rectangle (by area; the first found of equal ones, rows top
// down) of texels whose alpha byte is 255, in a width x height level whose
// alpha bytes lie `step` bytes apart, starting at `alpha`, rows following
// each other without padding. Empty when no texel is opaque, or for a size
// or step below 1.
TexelRect largestOpaqueRect(const std::uint8_t* alpha, std::int32_t width, std::int32_t height, std::int32_t step);

// The largest opaque rectangle of one level of a pixel array of the format
// (R8G8B8A8 and L8A8 by their alpha; R8G8B8 is opaque everywhere). False
// for any other format: GL's alpha is not read from the bytes.
bool levelOpaqueRect(PixelFormat format, const std::uint8_t* level, std::int32_t width, std::int32_t height,
                     TexelRect& out);

}  // namespace Jy
