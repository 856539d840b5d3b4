/*
 * Checks VXUtil's helpers against tables of inputs and expected results.
 */
#include "vornix/VXUtil.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

struct RoundCase {
  float value;
  std::int64_t expected;
};

// Round sends halves away from zero, saturates at the int64 limits (±1e30 give max and min) and
// maps NaN to 0.
TEST(VXUtil, RoundGoesHalfAwayFromZero) {
  const RoundCase cases[] = {
      {-2.5f, -3},
      {2.49f, 2},
      {2.5f, 3},
      {-2.49f, -2},
      {0.0f, 0},
      {-0.4f, 0},
      // The largest float below 0.5: adding 0.5 in single precision would
      // round the sum up to 1.
      {0.49999997f, 0},
      {16777217.0f, 16777216},  // not a float: stored as 2^24
      {1e30f, std::numeric_limits<std::int64_t>::max()},
      {-1e30f, std::numeric_limits<std::int64_t>::min()},
      {std::nanf(""), 0},
  };
  for (const RoundCase& c : cases) EXPECT_EQ(Round(c.value), c.expected) << c.value;
  // An integer argument comes back exactly, though -123456789012 has more significant bits than a
  // float holds.
  EXPECT_EQ(Round(-123456789012LL), -123456789012LL);
}

struct BitCase {
  std::int32_t value;
  std::int32_t firstBit;
  std::int32_t bitCount;
};

// GetFirstBit is the index of the lowest set bit, -1 for 0, and GetBitNum counts set bits: 0x50
// has bits 4 and 6, and 0x7FFF0000 has bits 16 to 30.
TEST(VXUtil, FirstBitAndBitCount) {
  const BitCase cases[] = {
      {0x50, 4, 2}, {0, -1, 0}, {1, 0, 1}, {-1, 0, 32}, {INT32_MIN, 31, 1}, {0x7FFF0000, 16, 15},
  };
  for (const BitCase& c : cases) {
    EXPECT_EQ(GetFirstBit(c.value), c.firstBit) << c.value;
    EXPECT_EQ(GetBitNum(c.value), c.bitCount) << c.value;
  }
}

TEST(VXUtil, DigitsAndLengths) {
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(IsNumeric(c));
  for (char c : {'/', ':', 'a', ' ', '\0', '\xB2'}) EXPECT_FALSE(IsNumeric(c)) << static_cast<int>(c);
  EXPECT_EQ(StrLen(""), 0u);
  EXPECT_EQ(StrLen("Timer"), 5u);
}

}  // namespace
