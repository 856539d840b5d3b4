/*
 * Tests VXFont together with the pooled VXDotMatrixText objects that DotMatrix::Text fills with a
 * font's glyphs. The fixture places a small hand-made font and the project's 5x7 font in a fake
 * file system; each test builds a table from a Skeleton, loads fonts through
 * dotMatrixLoadRepository, and then prepares texts. The cases cover the pool's last-in, first-out
 * reuse, VXDotMatrixTextRef counting that returns a text to the pool when its last holder goes,
 * font settings handed to the device, AllCaps, cutting long texts, unloaded fonts, allocation-free
 * preparation, saved properties, border parsing and a golden picture of drawn text. The pool is a
 * shared singleton, so tests shut it down to start with a known free count.
 */
#include "rvn/dotmatrix/VXFont.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixFont.h"
#include "dmd/GameServices.h"
#include "jy/load/LoadRepository.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/rvn/dotmatrix/DotMatrixTestTable.h"
#include "tests/support/AllocationCounter.h"

using DotMatrixTest::Skeleton;
using DotMatrixTest::Table;

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector rather than an
// error.
std::vector<std::uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

VXUcs2 Units(const std::u16string& text) {
  VXUcs2 units;
  // The cast relies on char16_t and std::uint16_t having the same size and representation.
  units.Set(reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
  return units;
}

// A font of one-column glyphs of different heights: a, A, B, é and É.
std::vector<std::uint8_t> SmallFont() {
  const auto glyph = [](std::uint16_t code, std::int32_t height) {
    // Each glyph is a single column of lit dots whose height is given, so every glyph's image
    // differs and Codes can tell them apart.
    std::vector<std::string> rows(static_cast<std::size_t>(height), "#");
    return JyTool::DotMatrixGlyphArt{code, 2, DmdTest::picture(rows)};
  };
  // Heights run A 1, B 2, a 3, É 4, é 5; there is no 'b', which the AllCaps test relies on.
  return JyTool::encodeFont({{glyph('A', 1), glyph('B', 2), glyph('a', 3), glyph(0xC9, 4), glyph(0xE9, 5)}});
}

// The table's dot-matrix folder holds the small font and the project's.
class ScriptFont : public DotMatrixTest::DotMatrixLayerTest {
 protected:
  void SetUp() override {
    DotMatrixLayerTest::SetUp();
    files.put("t/dotmatrix/small.dmf", SmallFont());
    files.put("t/dotmatrix/font5x7.dmf", FileBytes(DMD_CONTENT_DIR "/font5x7.dmf"));
  }
  void TearDown() override {
    // Shutting the pool down here empties its free list, so texts released in one test are not
    // handed to the next.
    VXDotMatrixTextPool::Get().Shutdown();
    DotMatrixLayerTest::TearDown();
  }

  JyTest::FakeFileSystem files;
};

// The codes of the glyphs a prepared text places, found by their images.
std::u16string Codes(const DotMatrixFont& font, const DotMatrixText& text) {
  std::u16string codes;
  for (const DotMatrixText::Entry& entry : text) {
    // Glyphs are matched by image identity, so a text entry whose image belongs to several glyphs
    // would add each of their codes.
    for (std::int32_t i = 0; i < font.glyphCount(); ++i) {
      if (font.glyph(i).image == entry.image) codes += static_cast<char16_t>(font.glyph(i).code);
    }
  }
  return codes;
}

TEST_F(ScriptFont, ThePoolHandsTheLastReleasedTextOutFirst) {
  VXDotMatrixTextPool& pool = VXDotMatrixTextPool::Get();
  // Shutdown first, so the free count starts at zero and only this test's texts are counted.
  pool.Shutdown();
  VXDotMatrixText* a = pool.Acquire();
  VXDotMatrixText* b = pool.Acquire();
  ASSERT_NE(a, b);
  {
    VXDotMatrixTextRef ra(a);
    VXDotMatrixTextRef rb(b);
    // Releasing a before b makes b the most recently freed, so the pool hands out b first and then
    // a.
    ra.Set(nullptr);  // a first, then b when rb goes
  }
  EXPECT_EQ(pool.GetFreeCount(), 2);
  EXPECT_EQ(pool.Acquire(), b);
  EXPECT_EQ(pool.Acquire(), a);
  EXPECT_EQ(pool.GetFreeCount(), 0);
  // The two texts are deleted by hand because the test reacquired them from the pool and holds
  // them outside any ref.
  delete a;
  delete b;
}

TEST_F(ScriptFont, HandlesCountTheirTextAndTheLastOneGivesItBack) {
  VXDotMatrixTextPool& pool = VXDotMatrixTextPool::Get();
  pool.Shutdown();
  VXDotMatrixText* text = pool.Acquire();
  VXDotMatrixTextRef first(text);
  EXPECT_EQ(text->GetRefCount(), 1);
  // Setting the pointer a ref already holds does not add a reference.
  first.Set(text);
  EXPECT_EQ(text->GetRefCount(), 1) << "setting the held text again changes nothing";
  {
    VXDotMatrixTextRef copy(first);
    VXDotMatrixTextRef assigned;
    assigned = copy;
    EXPECT_EQ(text->GetRefCount(), 3);
    const VXDotMatrixTextRef& same = assigned;
    // Assigning a ref to itself keeps the count at 3; it does not drop and re-add the reference.
    assigned = same;
    EXPECT_EQ(text->GetRefCount(), 3);
  }
  EXPECT_EQ(text->GetRefCount(), 1);
  EXPECT_EQ(pool.GetFreeCount(), 0);
  // Dropping the last reference returns the text to the pool, leaving the ref empty and false.
  first.Set(nullptr);
  EXPECT_EQ(text->GetRefCount(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 1);
  EXPECT_FALSE(first);
}

TEST_F(ScriptFont, APreparedTextHasOneHolderAndGoesBackWhenDropped) {
  Table t(Skeleton({{"f", "Font"}}, {"f.font_file = \"small.dmf\""}));
  // Fonts are only created on the device when the repository is loaded; before that GetFont has
  // nothing to return.
  ASSERT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
  VXFont* font = t.Find<VXFont>("f");
  VXDotMatrixTextPool& pool = VXDotMatrixTextPool::Get();
  pool.Shutdown();
  {
    VXDotMatrixTextRef text = DotMatrix::Text(font, Units(u"AB"));
    EXPECT_EQ(text->GetRefCount(), 1);
    EXPECT_EQ(text->count(), 2u);
    EXPECT_EQ(pool.GetFreeCount(), 0);
  }
  EXPECT_EQ(pool.GetFreeCount(), 1);
  // The returned ref is a temporary that dies at the end of the statement, so its text goes
  // straight back into the free list.
  DotMatrix::Text(font, Units(u"A"));
  EXPECT_EQ(pool.GetFreeCount(), 1) << "a dropped result goes straight back";
}

TEST_F(ScriptFont, AFontAsksTheDeviceForItsOwnFontWithItsSpacingsAndOutline) {
  // space1 and space2 go to the device as their low 32 bits.
  Table t(
      Skeleton({{"f", "Font"}, {"g", "Font"}, {"h", "Font"}},
               {"f.font_file = \"small.dmf\"", "f.space1 = 4294967298", "f.space2 = 5", "f.Border = \"Half\"",
                "g.font_file = \"small.dmf\"", "g.Border = \"Transparent\"", "h.font_file = \"small.dmf\""}));
  Jy::LoadRepository& repository = dotMatrixLoadRepository();
  // Three fonts give three repository entries even though they name the same file.
  ASSERT_EQ(repository.count(), 3);
  EXPECT_EQ(repository[0].name(), Jy::IString("t/dotmatrix/small.dmf"));
  ASSERT_TRUE(repository.load_(nullptr, true));
  const DotMatrixFont* f = t.Find<VXFont>("f")->GetFont();
  const DotMatrixFont* g = t.Find<VXFont>("g")->GetFont();
  const DotMatrixFont* h = t.Find<VXFont>("h")->GetFont();
  ASSERT_NE(f, nullptr);
  // f and g share a file but have different settings, so each gets its own device font.
  EXPECT_NE(f, g);
  EXPECT_EQ(f->glyphCount(), 5);
  EXPECT_EQ(f->spacing(), 2);
  // space1 reaches the device as spacing 2 (the low bits of 2^32 + 2) and space2 as spaceAdvance
  // 5; Half is border colour 1 and Transparent is 3.
  EXPECT_EQ(f->spaceAdvance(), 5);
  EXPECT_EQ(f->borderColour(), 1);
  EXPECT_EQ(g->borderColour(), 3);
  EXPECT_EQ(h->borderColour(), 0) << "Black is the default";
  EXPECT_EQ(h->spacing(), 0);
}

TEST_F(ScriptFont, AllCapsRaisesOnlyTheLettersAToZ) {
  Table t(
      Skeleton({{"caps", "Font"}, {"plain", "Font"}},
               {"caps.font_file = \"small.dmf\"", "caps.AllCaps = True", "plain.font_file = \"small.dmf\""}));
  ASSERT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
  VXFont* caps = t.Find<VXFont>("caps");
  VXFont* plain = t.Find<VXFont>("plain");
  struct Case {
    std::u16string text;
    std::u16string withCaps;
    std::u16string without;
  };
  const Case cases[] = {{u"ab", u"AB", u"aA"},  // the plain font lacks b: its lowest glyph stands in
                        {u"\u00e9A", u"\u00e9A", u"\u00e9A"},
                        {u"", u"", u""}};
  for (const Case& c : cases) {
    // With AllCaps, 'a' and 'b' become 'A' and 'B'; é is left alone because only a to z are
    // raised.
    EXPECT_EQ(Codes(*caps->GetFont(), *DotMatrix::Text(caps, Units(c.text))), c.withCaps);
    EXPECT_EQ(Codes(*plain->GetFont(), *DotMatrix::Text(plain, Units(c.text))), c.without);
  }
  EXPECT_EQ(caps->AllCaps, true);
  const VXUcs2 lower = Units(u"ab");
  DotMatrix::Text(caps, lower);
  EXPECT_EQ(lower.data[0], u'a') << "the caller's text is left as it was";
}

TEST_F(ScriptFont, TextsBeyondTheWorkingCopyAreCut) {
  Table t(Skeleton({{"f", "Font"}}, {"f.font_file = \"small.dmf\""}));
  ASSERT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
  VXFont* font = t.Find<VXFont>("f");
  // The lengths straddle VXFont::kMaxTextUnits, and the glyph count is capped at it.
  for (const std::int32_t length : {1023, 1024, 1025, 5000}) {
    const VXDotMatrixTextRef text =
        DotMatrix::Text(font, Units(std::u16string(static_cast<std::size_t>(length), u'A')));
    EXPECT_EQ(text->count(), static_cast<std::uint32_t>(std::min(length, VXFont::kMaxTextUnits))) << length;
  }
}

TEST_F(ScriptFont, AFontThatWasNeverLoadedPreparesAnEmptyText) {
  // No display layer bound a device: nothing is asked for.
  RegisterDotMatrixTypes();
  VXEngine engine(64, 10, 0);
  VXFont* font =
      static_cast<VXFont*>(engine.AddObject(Jy::PureString("Font"), VXStr::Ref("f"), VXStr::Ref("f"), false));
  ASSERT_NE(font, nullptr);
  font->AddToLoadRepository();
  EXPECT_EQ(font->GetFont(), nullptr);
  EXPECT_EQ(dotMatrixLoadRepository().count(), 0);
  // Both an unloaded font and a null font give a non-null, empty text of zero size, so callers
  // need not check for null.
  for (VXFont* f : {font, static_cast<VXFont*>(nullptr)}) {
    const VXDotMatrixTextRef text = DotMatrix::Text(f, Units(u"AB"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->count(), 0u);
    EXPECT_EQ(text->width(), 0);
    EXPECT_EQ(text->height(), 0);
  }
}

TEST_F(ScriptFont, PreparingWithAWarmPoolAllocatesNothing) {
  Table t(Skeleton({{"f", "Font"}}, {"f.font_file = \"small.dmf\""}));
  ASSERT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
  VXFont* font = t.Find<VXFont>("f");
  const VXUcs2 score = Units(u"AB AB AB");
  VXDotMatrixTextRef shown = DotMatrix::Text(font, score);
  // Preparing a second text while shown still holds the first leaves two texts in play, so each
  // later assignment can take the free one and release the old.
  shown.Set(DotMatrix::Text(font, score).Get());
  JyTest::ScopedAllocationCount allocations;
  // ScopedAllocationCount counts heap allocations made during its lifetime, so this loop must
  // reuse pooled texts and buffers only.
  for (int frame = 0; frame < 100; ++frame) shown = DotMatrix::Text(font, score);
  EXPECT_EQ(allocations.count(), 0);
  // "AB AB AB" gives 6 glyph entries, because spaces only move the pen.
  EXPECT_EQ(shown->count(), 6u);
}

TEST_F(ScriptFont, PortsOfFontsAndClipsWithTheirDefaultsAllSaved) {
  Table t(Skeleton({{"f", "Font"}, {"c", "DotmatrixMessageClip"}}, {}));
  struct Expected {
    const char* object;
    const char* text;
  };
  const Expected cases[] = {
      {"f",
       "[Font]Table.f = \n{\nAllCaps = False\nfont_file = None\nspace1 = 0\nspace2 = 0\nBorder = "
       "\"Black\"\n}\n"},
      {"c", "[DotmatrixMessageClip]Table.c = \n{\nOffset = 0\nWidth = 128\n}\n"},
  };
  for (const Expected& e : cases) {
    VXTarget* object = t.Find<VXTarget>(e.object);
    const VXStr text = object->ToString();
    EXPECT_EQ(std::string(text.data, static_cast<std::size_t>(text.length)), e.text);
    // Every property of both classes must carry the saved flag, not only the ones shown in the
    // text.
    for (const VXPropertyDesc& property : object->GetDesc()->properties)
      EXPECT_TRUE(property.flags & VXPropertyDesc::kSaved) << e.object;
  }
}

TEST_F(ScriptFont, BorderLabelsAreExactAndSavedAsTheirIndex) {
  VXBorderListPVP border;
  EXPECT_EQ(
      std::string(border.GetDefinition(0).data, static_cast<std::size_t>(border.GetDefinition(0).length)),
      "StringListProvider([\"Black\", \"Half\", \"Full\", \"Transparent\"])");
  struct Case {
    const char* label;
    std::int32_t value;
  };
  const Case cases[] = {
      {"Black", 0},        {"Half", 1},    {"Full", 2}, {"Transparent", 3}, {"transparent", INT32_MIN},
      {"None", INT32_MIN}, {"", INT32_MIN}};
  for (const Case& c : cases)
    EXPECT_EQ(border.ParseValue(nullptr, Jy::PureString(c.label)), c.value) << c.label;

  // A stored index past the list reads as no value; the font then draws a
  // black outline (the device takes the low byte).
  Table t(Skeleton({{"f", "Font"}}, {"f.Border = \"Full\""}));
  VXFont* font = t.Find<VXFont>("f");
  EXPECT_EQ(font->Border, 2);
  std::vector<std::uint8_t> state = t.Save();
  const std::vector<std::uint8_t> saved = state;
  // Save gives the table's state as bytes, and the test relies on the font's Border being the last
  // byte.
  ASSERT_EQ(state.back(), 2) << "the Border byte ends the record";
  font->Border = 0;
  ASSERT_TRUE(t.Load(saved));
  EXPECT_EQ(font->Border, 2);
  // Index 9 is past the four labels, so loading it leaves Border as INT32_MIN.
  state.back() = 9;
  t.Load(state);
  EXPECT_EQ(font->Border, INT32_MIN);
}

TEST_F(ScriptFont, AMessageInTheRightBandIsClippedToIt) {
  Table t(Skeleton({{"f", "Font"}, {"band", "DotmatrixMessageClip"}, {"g", "Font"}},
                   {"f.font_file = \"font5x7.dmf\"", "f.space1 = 1", "f.space2 = 3", "band.Offset = 100",
                    "band.Width = 28", "g.font_file = \"font5x7.dmf\"", "g.space1 = 1", "g.space2 = 3",
                    "g.AllCaps = True", "g.Border = \"Transparent\""}));
  ASSERT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
  DotmatrixMessageClip* band = t.Find<DotmatrixMessageClip>("band");
  const auto offset = static_cast<std::int32_t>(band->Offset);
  const auto width = static_cast<std::int32_t>(band->Width);
  t.device.clearPresentBuffer(0);
  const VXDotMatrixTextRef wide = DotMatrix::Text(t.Find<VXFont>("f"), Units(u"SCORE 1,250"));
  // The last four arguments are the clip rectangle; 0, 0, 128, 32 is the whole display.
  t.device.drawText(*wide, 2, 2, 0, 0, 128, 32);
  // The second line starts at the band's left edge, dot 100, and is clipped to the band's 28 dots,
  // which reach the display's right edge.
  t.device.drawText(*wide, offset, 12, offset, 0, width, 32);
  const VXDotMatrixTextRef caps = DotMatrix::Text(t.Find<VXFont>("g"), Units(u"ball 3"));
  t.device.drawText(*caps, 2, 22, 0, 0, 128, 32);
  std::ifstream golden(DOTMATRIX_TEST_SOURCE_DIR "/golden/font_band.txt");
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(golden, line)) {
    // Each picture row in the golden file is framed by '|' at both ends; the frames are stripped,
    // and lines without them are skipped.
    if (line.size() >= 2 && line.front() == '|') rows.push_back(line.substr(1, line.size() - 2));
  }
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(DmdTest::bufferRows(t.device.presentBuffer()), rows);
}

}  // namespace
