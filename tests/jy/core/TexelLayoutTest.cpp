#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "jy/core/TexelLayout.h"

namespace {

struct ZigCase {
  int x, y, width, height, expected;
};

TEST(TexelLayout, CtrUncompressedZig) {
  const ZigCase cases[] = {
      {1, 0, 4, 4, 1},      // below 8: row-major, no flip
      {2, 3, 4, 4, 14},     // x + width * y
      {0, 7, 8, 8, 0},      // rows counted from the bottom
      {1, 7, 8, 8, 1},      // tile Morton code (1,0)
      {0, 6, 8, 8, 2},      // (0,1)
      {7, 0, 8, 8, 63},     // (7,7)
      {8, 15, 16, 16, 64},  // second tile of the bottom tile row
      {0, 7, 16, 16, 128},  // first tile of the second tile row
  };
  for (const ZigCase& c : cases) {
    EXPECT_EQ(Jy::ctrUncompressedZig(c.x, c.y, c.width, c.height), c.expected)
        << c.x << "," << c.y << " in " << c.width << "x" << c.height;
  }
  // A 32x16 image maps its texels one to one onto 0..511.
  std::set<int> seen;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) seen.insert(Jy::ctrUncompressedZig(x, y, 32, 16));
  EXPECT_EQ(seen.size(), 512u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 511);
}

TEST(TexelLayout, CtrCompressedZig) {
  const ZigCase cases[] = {
      {0, 3, 4, 4, 0}, {1, 3, 4, 4, 1}, {0, 2, 4, 4, 2}, {1, 2, 4, 4, 3}, {2, 3, 4, 4, 4}, {0, 1, 4, 4, 8},
  };
  for (const ZigCase& c : cases) EXPECT_EQ(Jy::ctrCompressedZig(c.x, c.y, c.width, c.height), c.expected);
  std::set<int> seen;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) seen.insert(Jy::ctrCompressedZig(x, y, 8, 8));
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(*seen.rbegin(), 63);
}

TEST(TexelLayout, Psp2MortonInterleave) {
  struct Case {
    int a, aBits, b, bBits, expected;
  };
  const Case cases[] = {
      {1, 2, 0, 2, 2},  // bit 0 of a -> bit 1
      {0, 2, 1, 2, 1},  // bit 0 of b -> bit 0
      {3, 2, 3, 2, 15},
      {0b101, 3, 0b010, 1, 0b1010},       // low bit pair (b0=0, a0=1), then a >> 1 = 0b10 from bit 2
      {0b1, 1, 0b110, 3, 0b1100 | 0b10},  // b longer: b >> 1 = 0b11 appended at bit 2
      {5, 0, 9, 0, 5},                    // no pairs, equal counts: a >> 0
  };
  for (const Case& c : cases) EXPECT_EQ(Jy::psp2MortonInterleave(c.a, c.aBits, c.b, c.bBits), c.expected);
}

TEST(TexelLayout, HostileSizesAreDefined) {
  // Nothing here may overflow or shift out of range; the values are merely odd.
  (void)Jy::ctrUncompressedZig(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
  (void)Jy::ctrUncompressedZig(-1, -1, 8, INT_MIN);
  (void)Jy::ctrCompressedZig(INT_MIN, INT_MAX, INT_MAX, INT_MIN);
  (void)Jy::psp2MortonInterleave(-1, 40, -1, -5);
  EXPECT_EQ(Jy::psp2MortonInterleave(1, 100, 0, 100), 2);
}

}  // namespace
