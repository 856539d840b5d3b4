#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "jy/core/HalfFloat.h"

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct HalfCase {
  std::uint16_t half;
  std::uint32_t floatBits;
};

TEST(HalfFloat, SpecialValuesHaveExactBits) {
  const HalfCase cases[] = {
      {0x0000, 0x00000000},  // +0
      {0x8000, 0x80000000},  // -0
      {0x0001, 0x33800000},  // 2^-24, the smallest denormal
      {0x03FF, 0x387FC000},  // 1023 * 2^-24, the largest denormal
      {0x0400, 0x38800000},  // 2^-14, the smallest normal
      {0x3C00, 0x3F800000},  // 1.0
      {0xC000, 0xC0000000},  // -2.0
      {0x7BFF, 0x477FE000},  // 65504, the largest finite
      {0x7C00, 0x7F800000},  // +inf
      {0xFC00, 0xFF800000},  // -inf
      {0x7E00, 0x7FC00000},  // NaN with fraction 0x400000
      {0xFC01, 0xFF802000},  // signalling NaN keeps its fraction, shifted by 13
  };
  for (const HalfCase& c : cases) {
    EXPECT_EQ(bits(Jy::halfToFloat(c.half)), c.floatBits) << std::hex << c.half;
  }
}

TEST(HalfFloat, EveryFiniteValueConvertsExactly) {
  // Reference by the definition of the format: sign, 5-bit exponent biased by
  // 15, 10-bit fraction; exponent 0 holds denormals of 2^-14.
  for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
    const int exponent = (h >> 10) & 31;
    if (exponent == 31) continue;
    const int fraction = h & 1023;
    const double magnitude =
        exponent == 0 ? std::ldexp(fraction, -24) : std::ldexp(1024 + fraction, exponent - 25);
    const double expected = (h & 0x8000) ? -magnitude : magnitude;
    const float converted = Jy::halfToFloat(static_cast<std::uint16_t>(h));
    ASSERT_EQ(static_cast<double>(converted), expected) << std::hex << h;
    ASSERT_EQ(std::signbit(converted), (h & 0x8000) != 0) << std::hex << h;
  }
}

}  // namespace
