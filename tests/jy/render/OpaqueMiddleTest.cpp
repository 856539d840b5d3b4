// The largest opaque rectangle of a texture level: the texels GL samples
// alpha 1 from, by the alpha bytes of the formats that carry them.
#include "jy/render/OpaqueMiddle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A level drawn as text, one row a line from the top: '#' opaque (255),
// 'o' nearly (254), '.' see-through (0); as R8G8B8A8 bytes.
std::vector<std::uint8_t> level(const std::vector<std::string>& rows) {
  // Four bytes per texel, a fixed colour followed by the alpha, with rows in the order given. For
  // example, {"#."} gives 10, 20, 30, 255, 10, 20, 30, 0.
  std::vector<std::uint8_t> rgba;
  for (const std::string& row : rows) {
    for (const char c : row) {
      rgba.insert(rgba.end(), {10, 20, 30});
      rgba.push_back(c == '#' ? 255 : c == 'o' ? 254 : 0);
    }
  }
  return rgba;
}

// A rectangle is {x0, y0, x1, y1}, ends excluded, with y counted from the first text row. A 4 x 3
// all-opaque level gives {0, 0, 4, 3}, and the single texel at (1, 1) gives {1, 1, 2, 2}.
TEST(OpaqueMiddleTest, FindsTheLargestOpaqueRectangle) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    Jy::TexelRect expected;
  };
  // "one hole": rows 2 to 4 hold 5 x 3 = 15 texels, more than the 2 x 5 = 10 of the columns beside
  // the hole. "tall strip": column 0 holds 5 texels, the bottom row only 2. "equal ones": both are
  // 2 x 1, and the top row's comes first.
  const Case cases[] = {
      {"all opaque", {"####", "####", "####"}, {0, 0, 4, 3}},
      {"nothing opaque", {"....", "....", "...."}, {0, 0, 0, 0}},
      {"254 is not opaque", {"oooo", "oooo"}, {0, 0, 0, 0}},
      {"a see-through rim", {"......", ".####.", ".####.", ".####.", "......"}, {1, 1, 5, 4}},
      {"rounded corners: the tall middle", {".####.", "######", "######", ".####."}, {1, 0, 5, 4}},
      {"rounded corners: the wide middle", {"..##..", "######", "######", "..##.."}, {0, 1, 6, 3}},
      {"one hole: the larger side", {"#####", "##.##", "#####", "#####", "#####"}, {0, 2, 5, 5}},
      {"a tall strip beats a short wide one", {"#....", "#....", "#....", "#....", "##..."}, {0, 0, 1, 5}},
      {"one texel", {"...", ".#.", "..."}, {1, 1, 2, 2}},
      {"equal ones: the first found", {"##..", "....", "..##"}, {0, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = level(c.rows);
    // The width is taken from the first row, so every row must be that long.
    const auto width = static_cast<std::int32_t>(c.rows[0].size());
    const auto height = static_cast<std::int32_t>(c.rows.size());
    // The pointer starts at the first alpha byte, and a stride of 4 steps from one texel's alpha
    // to the next.
    const Jy::TexelRect found = Jy::largestOpaqueRect(bytes.data() + 3, width, height, 4);
    // Empty results are compared only through empty(), so their coordinates do not matter.
    if (c.expected.empty()) {
      EXPECT_TRUE(found.empty());
    } else {
      EXPECT_EQ(found, c.expected);
    }
  }
}

TEST(OpaqueMiddleTest, ReadsEachFormatsAlpha) {
  // 3 x 2, the right column see-through.
  const std::vector<std::uint8_t> rgba = level({"##.", "##."});
  // Luminance and alpha in pairs, the alpha second, in the same pattern as the rgba level.
  const std::vector<std::uint8_t> la = {9, 255, 9, 255, 9, 0, 9, 255, 9, 255, 9, 0};
  const std::vector<std::uint8_t> rgb(3 * 2 * 3, 0);
  Jy::TexelRect r;
  ASSERT_TRUE(Jy::levelOpaqueRect(Jy::PixelFormat::R8G8B8A8, rgba.data(), 3, 2, r));
  EXPECT_EQ(r, (Jy::TexelRect{0, 0, 2, 2}));
  ASSERT_TRUE(Jy::levelOpaqueRect(Jy::PixelFormat::L8A8, la.data(), 3, 2, r));
  EXPECT_EQ(r, (Jy::TexelRect{0, 0, 2, 2}));
  // All the bytes are zero, yet the whole level is opaque, because R8G8B8 has no alpha to read.
  ASSERT_TRUE(Jy::levelOpaqueRect(Jy::PixelFormat::R8G8B8, rgb.data(), 3, 2, r));
  EXPECT_EQ(r, (Jy::TexelRect{0, 0, 3, 2})) << "no alpha: opaque everywhere";
  // GL's alpha is not read from the bytes of a block format.
  EXPECT_FALSE(Jy::levelOpaqueRect(Jy::PixelFormat::Dxt5, rgba.data(), 3, 2, r));
  // r still held {0, 0, 3, 2} from the call before, so a refusal must reset it to empty.
  EXPECT_TRUE(r.empty());
}

TEST(OpaqueMiddleTest, RefusesNonsense) {
  const std::uint8_t alpha[4] = {255, 255, 255, 255};
  // A null pointer, zero width, negative height and zero stride each give an empty rectangle.
  EXPECT_TRUE(Jy::largestOpaqueRect(nullptr, 2, 2, 1).empty());
  EXPECT_TRUE(Jy::largestOpaqueRect(alpha, 0, 2, 1).empty());
  EXPECT_TRUE(Jy::largestOpaqueRect(alpha, 2, -1, 1).empty());
  EXPECT_TRUE(Jy::largestOpaqueRect(alpha, 2, 2, 0).empty());
  // A stride of 1 reads the alpha bytes back to back.
  EXPECT_EQ(Jy::largestOpaqueRect(alpha, 2, 2, 1), (Jy::TexelRect{0, 0, 2, 2}));
}

}  // namespace
