// Where a quad is opaque on the screen: the texel span every filtered sample
// of which reads opaque texels only, and the pixels safely inside a span.
#include "gui/graphics/GUICoverMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using GUICoverMath::PixelSpan;
using GUICoverMath::TexelArea;

TEST(GUICoverMathTest, TheSafeTexelsAreEachReadLevelsMiddleInsetByItsFilter) {
  struct Case {
    const char* name;
    std::vector<Jy::TexelRect> middles;
    int width, height;
    float texelsPerPixel;
    TexelArea expected;  // empty: none
  };
  const float eighth = 0.125f;
  const Case cases[] = {
      // Magnified: the first level only, a texel off each side, an eighth
      // (the pixel's footprint) more.
      {"magnified, one level", {{2, 2, 14, 14}}, 16, 16, eighth, {3 + eighth, 3 + eighth, 13 - eighth, 13 - eighth}},
      {"magnified, the chain is not read", {{2, 2, 14, 14}, {0, 0, 0, 0}}, 16, 16, 0.5f, {3.5f, 3.5f, 12.5f, 12.5f}},
      {"a wide texture", {{0, 1, 32, 7}}, 32, 8, 0.25f, {1.25f, 2.25f, 30.75f, 5.75f}},
      // Minified 1.5 times: levels 0 and 1 are read; level 1's texel is two
      // of the first level's.
      {"minified, two levels", {{2, 2, 14, 14}, {1, 1, 7, 7}, {0, 0, 4, 4}}, 16, 16, 1.5f, {4.0f + 1.5f, 4.0f + 1.5f, 12.0f - 1.5f, 12.0f - 1.5f}},
      {"minified, a level without opaque texels", {{2, 2, 14, 14}, {0, 0, 0, 0}}, 16, 16, 1.5f, {}},
      // Without a mip filter only the first level is read, however small.
      {"minified, one level", {{2, 2, 14, 14}}, 16, 16, 3.0f, {6.0f, 6.0f, 10.0f, 10.0f}},
      {"a middle thinner than its inset", {{2, 2, 4, 14}}, 16, 16, 0.5f, {}},
      {"an opaque texture of 2 x 2", {{0, 0, 2, 2}}, 2, 2, 0.1f, {}},
      {"no levels", {}, 16, 16, 0.5f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TexelArea area = GUICoverMath::SafeTexelArea(c.middles.empty() ? nullptr : c.middles.data(),
                                                       static_cast<std::int32_t>(c.middles.size()), c.width,
                                                       c.height, c.texelsPerPixel);
    if (c.expected.empty()) {
      EXPECT_TRUE(area.empty());
      continue;
    }
    ASSERT_FALSE(area.empty());
    EXPECT_FLOAT_EQ(area.x0, c.expected.x0);
    EXPECT_FLOAT_EQ(area.y0, c.expected.y0);
    EXPECT_FLOAT_EQ(area.x1, c.expected.x1);
    EXPECT_FLOAT_EQ(area.y1, c.expected.y1);
  }
}

TEST(GUICoverMathTest, PixelsInsideRoundInwardWithAMargin) {
  struct Case {
    float from, to;
    int first, last;  // last < first: none
  };
  const Case cases[] = {
      {0.0f, 4.0f, 0, 3},       // every centre well inside
      {0.5f, 3.5f, 1, 2},       // centres on the ends are not taken
      {0.45f, 3.55f, 1, 2},     // nor those within the margin
      {0.4f, 3.6f, 0, 3},       // just beyond it they are
      {-2.3f, 1.2f, -2, 0},     // left of the target too
      {1.2f, 1.4f, 0, -1},      // no centre inside
      {3.0f, 1.0f, 0, -1},      // reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    const PixelSpan span = GUICoverMath::PixelsInside(c.from, c.to);
    if (c.last < c.first) {
      EXPECT_TRUE(span.empty());
    } else {
      EXPECT_EQ(span.first, c.first);
      EXPECT_EQ(span.last, c.last);
    }
  }
}

TEST(GUICoverMathTest, TheWindowSpanOfATexelSpanFollowsTheQuadEitherWay) {
  struct Case {
    const char* name;
    float a, b, ta, tb, lo, hi;
    bool found;
    float from, to;
  };
  const Case cases[] = {
      {"texels along the screen", 10.0f, 58.0f, 0.0f, 16.0f, 3.0f, 13.0f, true, 19.0f, 49.0f},
      {"texels against the screen", 10.0f, 58.0f, 16.0f, 0.0f, 3.0f, 13.0f, true, 19.0f, 49.0f},
      {"the quad drawn mirrored", 58.0f, 10.0f, 0.0f, 16.0f, 4.0f, 16.0f, true, 10.0f, 46.0f},
      {"clipped to the quad", 10.0f, 58.0f, 2.0f, 14.0f, 0.0f, 16.0f, true, 10.0f, 58.0f},
      {"beside the quad's texels", 10.0f, 58.0f, 0.0f, 4.0f, 8.0f, 12.0f, false, 0.0f, 0.0f},
      {"a quad of no width", 10.0f, 10.0f, 0.0f, 16.0f, 3.0f, 13.0f, false, 0.0f, 0.0f},
      {"one texel stretched", 10.0f, 58.0f, 5.0f, 5.0f, 3.0f, 13.0f, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float from = -1.0f, to = -1.0f;
    EXPECT_EQ(GUICoverMath::WindowSpanOf(c.a, c.b, c.ta, c.tb, c.lo, c.hi, from, to), c.found);
    if (!c.found) continue;
    EXPECT_FLOAT_EQ(from, c.from);
    EXPECT_FLOAT_EQ(to, c.to);
  }
}

}  // namespace
