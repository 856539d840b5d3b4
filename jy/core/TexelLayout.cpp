/*
 * Computes texel and block indexes in console texture layouts, using only unsigned arithmetic.
 * Both handheld layouts flip y so that rows count from the bottom.
 */
#include "jy/core/TexelLayout.h"

#include <algorithm>
#include <cstdint>

namespace Jy {

namespace {

// Spreads the low three bits of v to bits 0, 2 and 4.
constexpr std::uint32_t spread3(std::uint32_t v) { return (v & 1u) | ((v & 2u) << 1) | ((v & 4u) << 2); }

constexpr int asInt(std::uint32_t v) { return static_cast<int>(v); }

}  // namespace

int ctrUncompressedZig(int x, int y, int width, int height) {
  const std::uint32_t ux = static_cast<std::uint32_t>(x);
  const std::uint32_t uw = static_cast<std::uint32_t>(width);
  // Row-major case: x 3, y 2 and width 4 give 3 + 4*2 = 11.
  if (width < 8 || height < 8) return asInt(ux + uw * static_cast<std::uint32_t>(y));
  const std::uint32_t yy = static_cast<std::uint32_t>(height) - 1u - static_cast<std::uint32_t>(y);
  // x bits go to even positions and flipped-y bits to odd ones: x&7 = 5 (10001) and yy&7 = 3
  // (1010) give 27.
  const std::uint32_t inTile = spread3(ux & 7u) | (spread3(yy & 7u) << 1);
  // Each 8x8 tile holds 64 texels, and there are width/8 tiles per row: a 16x16 image with x 9 and
  // y 0 gives yy 15 and tile 3, so 192 + 43 = 235.
  return asInt(64u * ((yy >> 3) * (uw >> 3) + (ux >> 3)) + inTile);
}

int ctrCompressedZig(int x, int y, int width, int height) {
  const std::uint32_t ux = static_cast<std::uint32_t>(x);
  const std::uint32_t yy = static_cast<std::uint32_t>(height) - 1u - static_cast<std::uint32_t>(y);
  // For width 8, height 4, x 3 and y 0: yy is 3, so 2*8 + 4 + 2 + 1 = 23.
  return asInt((yy & ~1u) * static_cast<std::uint32_t>(width) + 4u * (ux >> 1) + 2u * (yy & 1u) + (ux & 1u));
}

int psp2MortonInterleave(int a, int aBits, int b, int bBits) {
  const int na = std::clamp(aBits, 0, 31);
  const int nb = std::clamp(bBits, 0, 31);
  const int n = std::min(na, nb);
  const std::uint32_t ua = static_cast<std::uint32_t>(a);
  const std::uint32_t ub = static_cast<std::uint32_t>(b);
  std::uint32_t result = 0;
  // The 2k+1 < 32 test keeps every shift below the word width.
  for (int k = 0; k < n && 2 * k + 1 < 32; ++k) {
    result |= ((ub >> k) & 1u) << (2 * k);
    result |= ((ua >> k) & 1u) << (2 * k + 1);
  }
  // For a 5 with 3 bits and b 1 with 1 bit: n is 1, the loop gives 3, and high is 5 >> 1 = 2,
  // placed at bit 2, so the result is 11.
  const std::uint32_t high = na < nb ? ub >> na : ua >> nb;
  // When n is 16 or more, a shift of 32 or more would be undefined, so the high bits are dropped.
  if (2 * n < 32) result |= high << (2 * n);
  return asInt(result);
}

}  // namespace Jy
