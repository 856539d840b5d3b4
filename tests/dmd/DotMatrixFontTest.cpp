/*
 * Checks DotMatrixFont in four ways: reading a font file made by JyTool::encodeFont, sorting its
 * glyphs, laying text out into a DotMatrixText, and drawing that text with
 * DotMatrixDevice::drawText. load and the bad-file test pass the encoded bytes through a
 * MemoryInputStream into font.read, so the font's own parser runs every time. Glyph images go into
 * the DmxSafeDump given to the constructor. As the tests show, the constructor's first number is
 * the spacing and its last is the glyph border colour. getText fills entries of image and offset,
 * plus a width and height, which drawText then places at a display position.
 */
#include "dmd/DotMatrixFont.h"

#include <cstring>
#include <vector>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixText.h"
#include "tests/dmd/DotMatrixTestSupport.h"

namespace {

using DmdTest::DotMatrixTest;
using DotMatrixFontTest = DotMatrixTest;

// Copies the bytes of a C string into a Ucs2 with set, taking the length from strlen, so text must
// hold no zero byte.
Jy::Ucs2 units(const char* text) {
  Jy::Ucs2 out;
  out.set(text, static_cast<std::int32_t>(std::strlen(text)));
  return out;
}

JyTool::DotMatrixGlyphArt glyph(std::uint16_t code, std::uint16_t advance,
                                const std::vector<std::string>& rows) {
  return JyTool::DotMatrixGlyphArt{code, advance, DmdTest::picture(rows)};
}

// Reads the font file into a font of the list; the font must accept it.
void load(DotMatrixFont& font, const JyTool::DotMatrixFontArt& art) {
  const std::vector<std::uint8_t> bytes = JyTool::encodeFont(art);
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  const char* why = nullptr;
  // A failed ASSERT here ends only load; the calling test goes on.
  ASSERT_TRUE(font.read(stream, why)) << why;
}

TEST_F(DotMatrixFontTest, GlyphsAreSortedByCodeAndTheLowestGivesTheHeight) {
  DmxSafeDump owned;
  DotMatrixFont font(owned, 1, 3, 0);
  // The glyphs are given out of code order, and reading sorts them to 65, 66, 90.
  load(font, {{glyph(66, 4, {"##", "##", "##"}), glyph(65, 5, {"#", "#"}), glyph(90, 6, {"#"})}});
  ASSERT_EQ(font.glyphCount(), 3);
  EXPECT_EQ(font.glyph(0).code, 65u);
  EXPECT_EQ(font.glyph(0).advance, 5);
  EXPECT_EQ(font.glyph(1).code, 66u);
  EXPECT_EQ(font.glyph(2).code, 90u);
  // 2 stored rows and the frame.
  EXPECT_EQ(font.height(), 4);
  ASSERT_NE(font.findGlyph(66), nullptr);
  // Width 4 is the two stored columns plus a frame dot on each side.
  EXPECT_EQ(font.findGlyph(66)->image->width(), 4);
  EXPECT_EQ(font.findGlyph(67), nullptr);
  // The glyph images went to the owner's list, with the font's border colour.
  std::int32_t owned_images = 0;
  // There is one node per glyph image in the list given to the constructor.
  for (DmxSafeDump::Node* node = owned.head(); node != nullptr; node = node->next()) ++owned_images;
  EXPECT_EQ(owned_images, 3);
  EXPECT_EQ(font.glyph(0).image->borderColour(), 0);
}

TEST_F(DotMatrixFontTest, TextsLayOutByAdvanceAndSpacingWithSpacesAndAFallbackGlyph) {
  DmxSafeDump owned;
  DotMatrixFont font(owned, 1, 3, 0);
  load(font, {{glyph('A', 5, {"#"}), glyph('B', 5, {"#"}), glyph('.', 2, {"#"})}});
  const DotMatrixImage* a = font.findGlyph('A')->image;
  const DotMatrixImage* b = font.findGlyph('B')->image;
  const DotMatrixImage* lowest = font.glyph(0).image;  // '.'
  struct Case {
    const char* text;
    std::vector<std::pair<const DotMatrixImage*, std::int32_t>> entries;
    std::int32_t width;
  };
  // Each step adds advance plus spacing 1, and the width drops the final spacing. For "A B", A
  // sits at 0 and its step is 6. The space adds the lowest glyph's 2 plus 1, giving 9, and B ends
  // at 9 + 5 = 14. "" gives 0 - 1 = -1, and " " gives 2 + 1 - 1 = 2.
  const Case cases[] = {
      {"A B", {{a, 0}, {b, 9}}, 14},
      {"", {}, -1},
      {" ", {}, 2},
      // A code the font lacks takes the lowest glyph and its advance.
      {"AzB", {{a, 0}, {lowest, 6}, {b, 9}}, 14},
      {"A\xC2\xA0"
       "B",
       {{a, 0}, {b, 9}},
       14},
  };
  DotMatrixText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    font.getText(text, units(c.text));
    ASSERT_EQ(text.count(), c.entries.size());
    for (std::uint32_t i = 0; i < text.count(); ++i) {
      EXPECT_EQ(text[i].image, c.entries[i].first);
      EXPECT_EQ(text[i].x, c.entries[i].second);
      EXPECT_EQ(text[i].y, 0);
    }
    EXPECT_EQ(text.width(), c.width);
    // Height 3 is one stored row plus a frame row above and below.
    EXPECT_EQ(text.height(), 3);
  }
  // The room only grows.
  font.getText(text, units("AAAAAAAA"));
  EXPECT_EQ(text.capacity(), 8u);
  font.getText(text, units("A"));
  EXPECT_EQ(text.capacity(), 8u);
  EXPECT_EQ(text.count(), 1u);
}

TEST_F(DotMatrixFontTest, AFontWithoutGlyphsLaysOutNothing) {
  DmxSafeDump owned;
  DotMatrixFont font(owned, 1, 3, 0);
  load(font, {});
  EXPECT_EQ(font.glyphCount(), 0);
  EXPECT_EQ(font.height(), 0);
  DotMatrixText text;
  font.getText(text, units("A B"));
  EXPECT_EQ(text.count(), 0u);
  // With no glyphs each character advances by 0, so three steps of spacing 1, less the last, give
  // 2.
  EXPECT_EQ(text.width(), 2);
}

TEST_F(DotMatrixFontTest, DrawnTextPutsTheGlyphsOwnDotsAtThePositionAndLaterGlyphsWin) {
  DotMatrixDevice device;
  DotMatrixText text;
  {
    // The frame lies one dot outside the glyph's own dots.
    DmxSafeDump owned;
    DotMatrixFont framed(owned, 1, 3, 0);
    load(framed, {{glyph('A', 2, {"##"})}});
    device.clearPresentBuffer(2);
    framed.getText(text, units("A"));
    // The glyph's own dots go to (10, 5), so the framed 4 x 3 image spans columns 9..12 and rows
    // 4..6. The 0s there are the frame. The frame's corners stay transparent and show the 2
    // beneath, and row 7 is untouched.
    device.drawText(text, 10, 5, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
    const std::vector<std::string> rows = DmdTest::bufferRows(device.presentBuffer());
    EXPECT_EQ(rows[4].substr(8, 6), "##..##");
    EXPECT_EQ(rows[5].substr(8, 6), "#.##.#");
    EXPECT_EQ(rows[6].substr(8, 6), "##..##");
    EXPECT_EQ(rows[7].substr(8, 6), "######");
  }
  // Spacing -1 and no visible frame: B's first dot lies on A's last.
  DmxSafeDump owned;
  DotMatrixFont font(owned, -1, 3, 3);
  load(font, {{glyph('A', 2, {"##"}), glyph('B', 2, {"++"})}});
  font.getText(text, units("AB"));
  device.clearPresentBuffer(0);
  device.drawText(text, 10, 5, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
  std::vector<std::string> rows = DmdTest::bufferRows(device.presentBuffer());
  EXPECT_EQ(rows[4].substr(8, 7), ".......");
  // With spacing -1, B starts at 2 - 1 = 1. Columns 10..11 get A and 11..12 get B, and column 11
  // shows B's value because B is drawn later.
  EXPECT_EQ(rows[5].substr(8, 7), "..#++..");
  // Clipped like any image.
  device.clearPresentBuffer(0);
  // Clip width 12 ends at column 11, cutting off B's dot at column 12.
  device.drawText(text, 10, 5, 0, 0, 12, DotMatrixDevice::kHeight);
  EXPECT_EQ(DmdTest::bufferRows(device.presentBuffer())[5].substr(8, 7), "..#+...");
  // An empty text draws nothing.
  font.getText(text, units(""));
  device.clearPresentBuffer(1);
  device.drawText(text, 0, 0, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
  EXPECT_EQ(std::vector<std::uint8_t>(device.presentBuffer(),
                                      device.presentBuffer() + DotMatrixDevice::kBufferSize),
            std::vector<std::uint8_t>(DotMatrixDevice::kBufferSize, 1));
}

TEST_F(DotMatrixFontTest, AFileClaimingMoreThanItHoldsFailsWithoutGlyphs) {
  const std::vector<std::uint8_t> good = JyTool::encodeFont({{glyph('A', 5, {"#+"}), glyph('B', 5, {"#"})}});
  // Each file is empty, cut short, or has bytes overwritten. Every read must fail with a reason,
  // keep no glyphs and lay out nothing.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {1},
      DmdTest::withBytes(good, 0, {3}),
      DmdTest::withBytes(good, 0, {0xFF, 0xFF}),
      DmdTest::withBytes(good, 8, {0xFF}),  // the first glyph's height
      std::vector<std::uint8_t>(good.begin(), good.end() - 1),
      std::vector<std::uint8_t>(good.begin(), good.begin() + 5)};
  for (const std::vector<std::uint8_t>& bytes : bad) {
    DmxSafeDump owned;
    DotMatrixFont font(owned, 1, 3, 0);
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const char* why = nullptr;
    EXPECT_FALSE(font.read(stream, why)) << bytes.size();
    EXPECT_NE(why, nullptr);
    EXPECT_EQ(font.glyphCount(), 0);
    DotMatrixText text;
    font.getText(text, units("AB"));
    EXPECT_EQ(text.count(), 0u);
  }
}

}  // namespace
