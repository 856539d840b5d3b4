// Text layout by the GUI's text creator: wrapping, breaking, trimming,
// alignment, list texts, Japanese line breaking, upper case, and the text
// object's shrink-to-fit searches, on a font whose advances are easy to
// count (10-texel cells, "a" 6, space 3; at size 10 one texel is 0.01
// vertex units, the pixel grid).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "jy/scene/GuideShapes.h"
#include "tests/gui/font/FontTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using Creator = GUI::cGUITextCreator;
using FontTest::ucs2;

struct Line {
  std::u16string text;
  float x, y, width, height;
  bool forced;
};

class TextLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override { creator.SetJapanese(false); }

  std::vector<Line> lines() const {
    std::vector<Line> out;
    for (const Creator::sTextLine& l : creator.GetLines())
      out.push_back(
          Line{std::u16string(reinterpret_cast<const char16_t*>(l.start), static_cast<std::size_t>(l.count)),
               l.x, l.y, l.width, l.height, l.forced});
    return out;
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const Line& l : lines()) out.push_back(l.text);
    return out;
  }
  // At the font's own size, letter spacing none, aligned top left.
  // The lines point into the text: the fixture keeps it.
  void wrap(const std::u16string& text, float width, bool trim = true, float lineFactor = 0.0f) {
    current = text;
    creator.WrapText(ucs2(current), *font, 10, width, 1.0f, 1.0f, trim, lineFactor, true);
    creator.SetAlign(Creator::vTop, Creator::hLeft, width, 1.0f, Jy::PureUcs2(), 0.0f);
  }

  std::unique_ptr<GUI::cGUIJYFont> font = FontTest::loadFont(FontTest::layoutFont());
  Creator creator;
  std::u16string current;
};

TEST_F(TextLayoutTest, AnEmptyTextHasNoLinesAndAZeroInfo) {
  wrap(u"", 1.0f);
  EXPECT_TRUE(lines().empty());
  Creator::sTextInfo info;
  info.x = 5.0f;
  creator.GetTextInfo(info);
  EXPECT_EQ(info.lineCount, 0);
  EXPECT_EQ(info.x, 0.0f);
  EXPECT_EQ(info.width, 0.0f);
  EXPECT_EQ(info.height, 0.0f);
  Creator::cRenderable target;
  creator.CreateRenderable(target, *font);
  EXPECT_EQ(creator.GetBuiltVertexCount(), 0);
}

TEST_F(TextLayoutTest, LinesFollowNewlinesAndTheLastHasNoSpacingBelow) {
  // Extra spacing 5 texels: 0.05 units.
  wrap(u"ab\ncd\n", 1.0f, true, 5.0f);
  const std::vector<Line> got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, u"ab");
  EXPECT_EQ(got[1].text, u"cd");
  EXPECT_FLOAT_EQ(got[0].height, 0.15f);
  EXPECT_FLOAT_EQ(got[1].height, 0.10f);
  EXPECT_FLOAT_EQ(got[1].y, 0.15f);
  EXPECT_FLOAT_EQ(got[0].width, 0.12f);
  // An empty line between two stays.
  wrap(u"ab\n\ncd", 1.0f);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"ab", u"", u"cd"}));
  Creator::sTextInfo info;
  creator.GetTextInfo(info);
  EXPECT_EQ(info.lineCount, 3);
  EXPECT_FLOAT_EQ(info.height, 0.30f);
}

TEST_F(TextLayoutTest, WrappingTable) {
  struct Case {
    const char* what;
    std::u16string text;
    float width;
    bool trim;
    std::vector<std::u16string> lines;
    std::vector<float> widths;
    std::vector<bool> forced;
  };
  const Case cases[] = {
      {"a word wider than the box breaks at the overflowing character",
       u"aaaaaaaaaa",
       0.5f,
       true,
       {u"aaaaaaaa", u"aa"},
       {0.48f, 0.12f},
       {true, false}},
      {"words break at the space, which stays behind and is trimmed",
       u"aa aa aa",
       0.30f,
       true,
       {u"aa aa", u"aa"},
       {0.27f, 0.12f},
       {false, false}},
      {"without trim the space at the break counts",
       u"aa aa aa",
       0.30f,
       false,
       {u"aa aa ", u"aa"},
       {0.30f, 0.12f},
       {false, false}},
      {"the no-break space is no break",
       u"aa\u00A0aa aa",
       0.30f,
       true,
       {u"aa\u00A0aa", u"aa"},
       {0.27f, 0.12f},
       {false, false}},
      {"a no-break space alone forces a break inside",
       u"aa\u00A0aa\u00A0aa",
       0.30f,
       true,
       {u"aa\u00A0aa", u"aa"},
       {0.27f, 0.12f},
       {true, false}},
      {"a single character wider than the box stays on its line",
       u"MM",
       0.05f,
       true,
       {u"M", u"M"},
       {0.08f, 0.08f},
       {true, false}},
  };
  for (const Case& c : cases) {
    wrap(c.text, c.width, c.trim);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), c.lines.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.lines[i]) << c.what << " line " << i;
      EXPECT_NEAR(got[i].width, c.widths[i], 1e-5f) << c.what << " line " << i;
      EXPECT_EQ(got[i].forced, c.forced[i]) << c.what << " line " << i;
    }
    Creator::sTextInfo info;
    creator.GetTextInfo(info);
    EXPECT_EQ(info.forced, c.forced[0]) << c.what;
  }
}

TEST_F(TextLayoutTest, AlignmentTable) {
  // Lines of 0.24 and 0.12 in a 1.0 x 0.5 box; two lines are 0.2 tall.
  struct Case {
    std::int32_t vertical, horizontal;
    float x0, x1, y0, y1;
  };
  const Case cases[] = {
      {Creator::vTop, Creator::hLeft, 0.0f, 0.0f, 0.0f, 0.1f},
      {Creator::vCentre, Creator::hCentre, 0.38f, 0.44f, 0.15f, 0.25f},
      {Creator::vBottom, Creator::hRight, 0.76f, 0.88f, 0.3f, 0.4f},
      // The block is centred by its widest line, whatever the vertical code.
      {Creator::vNone, Creator::hBlock, 0.38f, 0.38f, 0.0f, 0.0f},
      {Creator::vBottom, Creator::hBlock, 0.38f, 0.38f, 0.3f, 0.4f},
  };
  for (const Case& c : cases) {
    current = u"aaaa\naa";
    creator.WrapText(ucs2(current), *font, 10, 1.0f, 0.5f, 1.0f, true, 0.0f, true);
    creator.SetAlign(c.vertical, c.horizontal, 1.0f, 0.5f, Jy::PureUcs2(), 0.0f);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].x, c.x0, 1e-5f) << c.vertical << "/" << c.horizontal;
    EXPECT_NEAR(got[1].x, c.x1, 1e-5f) << c.vertical << "/" << c.horizontal;
    EXPECT_NEAR(got[0].y, c.y0, 1e-5f) << c.vertical << "/" << c.horizontal;
    EXPECT_NEAR(got[1].y, c.y1, 1e-5f) << c.vertical << "/" << c.horizontal;
    Creator::sTextInfo info;
    creator.GetTextInfo(info);
    // The sum of the heights, also when the lines keep y 0.
    EXPECT_NEAR(info.height, 0.2f, 1e-5f);
    EXPECT_NEAR(info.x, std::min(c.x0, c.x1), 1e-5f);
    EXPECT_NEAR(info.width, std::max(c.x0 + 0.24f, c.x1 + 0.12f) - info.x, 1e-5f);
  }
}

TEST_F(TextLayoutTest, AnInvalidAlignmentCodeLeavesItsAxisAloneAndIsSaidOnce) {
  JyTest::LogCapture log(log_gui);
  wrap(u"aaaa\naa", 1.0f);
  creator.SetAlign(Creator::vBottom, 3, 1.0f, 0.5f, Jy::PureUcs2(), 0.0f);
  creator.SetAlign(8, Creator::hRight, 1.0f, 0.5f, Jy::PureUcs2(), 0.0f);
  const std::vector<Line> got = lines();
  // x from the right alignment, y from the bottom one before.
  EXPECT_NEAR(got[1].x, 0.88f, 1e-5f);
  EXPECT_NEAR(got[1].y, 0.4f, 1e-5f);
  EXPECT_EQ(log.take().size(), 1u);
}

TEST_F(TextLayoutTest, AListTextStartsItemsAtZeroAndIndentsContinuations) {
  // "- " is 4 + 3 texels, and one glyph scale more per character: 0.09.
  const std::u16string text = u"- aaaa aaaa aaaa\n- bb";
  const std::u16string prefix = u"- ";
  creator.LayoutListText(ucs2(text), ucs2(prefix), *font, 10, 8, 0.7f, 1.0f, Creator::vTop, Creator::hList,
                         true, 0.0f);
  const std::vector<Line> got = lines();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].text, u"- aaaa aaaa");
  EXPECT_EQ(got[1].text, u"aaaa");
  EXPECT_EQ(got[2].text, u"- bb");
  EXPECT_FLOAT_EQ(got[0].x, 0.0f);
  EXPECT_NEAR(got[1].x, 0.09f, 1e-5f);
  EXPECT_FLOAT_EQ(got[2].x, 0.0f);
  // Item lines point into the given text, prefix and all.
  EXPECT_EQ(reinterpret_cast<const char16_t*>(creator.GetLines()[2].start), text.data() + 17);
  EXPECT_EQ(creator.GetEffectiveSize(), 10);
}

TEST_F(TextLayoutTest, AListTextShrinksByTwoUntilItFits) {
  // Six lines of 0.1 do not fit 0.45; at size 8 the item fits in fewer.
  current = u"- aaaa aaaa aaaa aaaa aaaa aaaa";
  creator.LayoutListText(ucs2(current), ucs2(u"- "), *font, 10, 4, 0.5f, 0.45f, Creator::vTop, Creator::hList,
                         true, 0.0f);
  EXPECT_EQ(creator.GetEffectiveSize(), 8);
  Creator::sTextInfo info;
  creator.GetTextInfo(info);
  EXPECT_LT(info.height, 0.45f);
}

TEST_F(TextLayoutTest, AListTextIsCutAt2048CharactersAndItemsPast100ArePlainLines) {
  JyTest::LogCapture log(log_gui);
  current.clear();
  for (int i = 0; i < 120; ++i) current += u"- ab\n";
  creator.LayoutListText(ucs2(current), ucs2(u"- "), *font, 10, 1, 0.5f, 100.0f, Creator::vTop,
                         Creator::hList, true, 0.0f);
  ASSERT_EQ(creator.GetLines().count, 120);
  // The first 100 show their prefix from the given text, the others from
  // the copy, where it is whole: each line reads "- ab" either way.
  for (const Line& line : lines()) ASSERT_EQ(line.text, u"- ab");
  EXPECT_EQ(reinterpret_cast<const char16_t*>(creator.GetLines()[99].start), current.data() + 99 * 5);
  EXPECT_NE(reinterpret_cast<const char16_t*>(creator.GetLines()[100].start), current.data() + 100 * 5);
  EXPECT_EQ(log.take().size(), 1u);

  current = u"- " + std::u16string(3000, u'a');
  creator.LayoutListText(ucs2(current), ucs2(u"- "), *font, 10, 1, 200.0f, 100.0f, Creator::vTop,
                         Creator::hList, true, 0.0f);
  ASSERT_EQ(creator.GetLines().count, 1);
  int characters = 0;
  for (const Line& line : lines()) characters += static_cast<int>(line.text.size());
  // 2048 in the copy, the prefix's first character given back to its line.
  EXPECT_EQ(characters, 2049);
}

TEST_F(TextLayoutTest, KinsokuPairs) {
  struct Case {
    char16_t e, n;
    bool refused;
  };
  const Case cases[] = {
      {u'\u3042', u'\u3002', true},   // the full stop never starts a line
      {u'\u300C', u'\u3042', true},   // an opening bracket never ends one
      {u'\uFF08', u'\u3042', true},   // nor a full-width parenthesis
      {u'\u3042', u'\u3033', true},   // the repeat mark stays with its kana
      {u'\u3042', u'\u3044', false},  // two kana part freely
      {u'a', u'b', true},             // inside a Latin word
      {u'a', u' ', false},            // at a space
      {u'a', u'\u3042', false},       // from Latin to kana
      {u'a', u'.', true},             // a full stop never starts a line
      {u'(', u'a', true},             // nor does a parenthesis end one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Creator::IsKinsokuBreakRefused(c.e, c.n), c.refused)
        << std::hex << static_cast<int>(c.e) << " " << static_cast<int>(c.n);
  }
}

TEST_F(TextLayoutTest, JapaneseTextsBreakBetweenKanaButNeverBeforeAFullStop) {
  creator.SetJapanese(true);
  // Five kana of 0.1 in 0.45: the break falls after the fourth.
  wrap(u"\u3042\u3044\u3046\u3042\u3044", 0.45f);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"\u3042\u3044\u3046\u3042", u"\u3044"}));
  // The full stop may not start the line: the kana before it goes too.
  wrap(u"\u3042\u3044\u3046\u3042\u3002", 0.45f);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"\u3042\u3044\u3046", u"\u3042\u3002"}));
  EXPECT_FALSE(lines()[0].forced);
  EXPECT_NEAR(lines()[1].width, 0.2f, 1e-5f);
  // Without the Japanese rules there is no space to break at.
  creator.SetJapanese(false);
  wrap(u"\u3042\u3044\u3046\u3042\u3002", 0.45f);
  EXPECT_TRUE(lines()[0].forced);
}

TEST_F(TextLayoutTest, MakeUpperTable) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"menu", u"MENU"},
      {u"\u00E9t\u00E9", u"\u00C9T\u00C9"},
      {u"\u00E0\u00F6\u00F8\u00FD", u"\u00C0\u00D6\u00D8\u00DD"},
      // Not letters of the Latin-1 rule, nor above it: unchanged.
      {u"\u00F7\u00FE\u00FF\u00DF\u0101\u3042", u"\u00F7\u00FE\u00FF\u00DF\u0101\u3042"},
      {u"A1-z", u"A1-Z"},
  };
  for (const Case& c : cases) {
    std::uint16_t buffer[16];
    Jy::StaticUcs2 out(buffer, 16);
    Creator::MakeUpper(ucs2(c.in), out);
    EXPECT_EQ(
        std::u16string(reinterpret_cast<const char16_t*>(out.data), static_cast<std::size_t>(out.length)),
        c.out);
  }
  std::uint16_t small[3];
  Jy::StaticUcs2 cut(small, 3);
  Creator::MakeUpper(ucs2(u"abcdef"), cut);
  EXPECT_EQ(cut.length, 3);
  EXPECT_EQ(small[2], 'C');
}

TEST_F(TextLayoutTest, QuadsStartOnThePixelGridAndSpacesDrawNothing) {
  current = u"aM a";
  creator.WrapText(ucs2(current), *font, 10, 1.0f, 1.0f, 1.0f, true, 0.0f, true);
  creator.SetAlign(Creator::vCentre, Creator::hRight, 1.0f, 0.5f, Jy::PureUcs2(), 0.0f);
  Creator::cRenderable target;
  creator.CreateRenderable(target, *font);
  ASSERT_EQ(creator.GetBuiltVertexCount(), 12);
  ASSERT_EQ(creator.GetBuiltIndexCount(), 18);
  const Creator::sVertex* v = creator.GetBuiltVertices();
  // Width 0.6 + 0.8 + 0.3 + 0.6 = 0.23; x = 0.77, y = 0.2 (down is negative).
  EXPECT_NEAR(v[0].x, 0.77f, 1e-5f);
  EXPECT_NEAR(v[0].y, -0.2f, 1e-5f);
  EXPECT_NEAR(v[1].y, -0.3f, 1e-5f);
  EXPECT_NEAR(v[2].x, 0.83f, 1e-5f);
  EXPECT_NEAR(v[4].x, 0.83f, 1e-5f);
  // The space moves the pen by its width only.
  EXPECT_NEAR(v[8].x, 0.94f, 1e-5f);
  const GUI::sGlyph* m = font->GetGlyphInfo('M');
  EXPECT_EQ(v[4].u, m->u0);
  EXPECT_EQ(v[6].v, m->v1);
  const std::uint16_t* index = creator.GetBuiltIndices();
  EXPECT_EQ(std::vector<int>(index + 6, index + 12), (std::vector<int>{5, 6, 4, 6, 7, 4}));
}

TEST_F(TextLayoutTest, ATextOfMoreThan1600GlyphsIsCutThereAndSaidOnce) {
  JyTest::LogCapture log(log_gui);
  current = std::u16string(1700, u'a');
  for (int pass = 0; pass < 2; ++pass) {
    creator.WrapText(ucs2(current), *font, 10, 100.0f, 1.0f, 1.0f, true, 0.0f, true);
    creator.SetAlign(Creator::vTop, Creator::hLeft, 100.0f, 1.0f, Jy::PureUcs2(), 0.0f);
    Creator::cRenderable target;
    creator.CreateRenderable(target, *font);
    EXPECT_EQ(creator.GetBuiltVertexCount(), Creator::kMaxVertices);
    EXPECT_EQ(creator.GetBuiltIndexCount(), Creator::kMaxIndices);
  }
  EXPECT_EQ(log.take().size(), 1u);
}

TEST_F(TextLayoutTest, AFontWithoutGlyphsLaysEverythingOutEmpty) {
  GUI::cGUIJYFont broken;
  const std::uint8_t junk[4] = {9, 0, 1, 0};
  EXPECT_FALSE(broken.CreateFromBytes(junk, sizeof junk, Jy::PureString("junk.fnt")));
  creator.WrapText(ucs2(u"Menu"), broken, 10, 1.0f, 1.0f, 1.0f, true, 0.0f, true);
  EXPECT_TRUE(lines().empty());
}

// ---------------------------------------------------------------- the font's own strings

TEST_F(TextLayoutTest, TheFontMeasuresAOneLineStringAsTheCreatorLaysItOut) {
  struct Case {
    std::u16string text;
    int size;
    float width;
  };
  // "a" 6, "M" 8, space 3 texels; at size 20 each is twice as wide.
  const Case cases[] = {{u"", 10, 0.0f},         {u"a", 10, 0.06f},       {u"aM a", 10, 0.23f},
                        {u"aM a", 20, 0.46f},    {u"a\u00A0a", 10, 0.15f}, {u"\u3042", 10, 0.1f},
                        {u"aM\naaaa", 10, 0.14f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(font->GetTextWidth(ucs2(c.text), c.size), c.width, 1e-5f) << c.size;
    if (c.text.find(u'\n') != std::u16string::npos) continue;
    current = c.text;
    creator.WrapText(ucs2(current), *font, c.size, 100.0f, 1.0f, 1.0f, false, 0.0f, true);
    const float laidOut = creator.GetLines().count > 0 ? creator.GetLines()[0].width : 0.0f;
    EXPECT_NEAR(font->GetTextWidth(ucs2(c.text), c.size), laidOut, 1e-5f) << c.size;
  }
  GUI::cGUIJYFont broken;
  EXPECT_EQ(broken.GetTextWidth(ucs2(u"aM"), 10), 0.0f);
}

TEST_F(TextLayoutTest, TheFontDrawsAStringAsTheCreatorDrawsItsLine) {
  current = u"aM a";
  creator.WrapText(ucs2(current), *font, 10, 1.0f, 1.0f, 1.0f, true, 0.0f, true);
  creator.SetAlign(Creator::vTop, Creator::hLeft, 1.0f, 0.5f, Jy::PureUcs2(), 0.0f);
  Creator::cRenderable target;
  creator.CreateRenderable(target, *font);

  GUI::sTextVertex vertices[16];
  std::uint16_t indices[24];
  std::int32_t vertexCount = 0;
  std::int32_t indexCount = 0;
  ASSERT_TRUE(font->CreateRenderable(10, ucs2(current), Jy::Point2_float{0.0f, 0.0f}, indices, vertices,
                                     vertexCount, indexCount, 16, 24));
  ASSERT_EQ(vertexCount, creator.GetBuiltVertexCount());
  ASSERT_EQ(indexCount, creator.GetBuiltIndexCount());
  for (int i = 0; i < vertexCount; ++i) {
    const Creator::sVertex& expected = creator.GetBuiltVertices()[i];
    EXPECT_NEAR(vertices[i].x, expected.x, 1e-5f) << i;
    EXPECT_NEAR(vertices[i].y, expected.y, 1e-5f) << i;
    EXPECT_EQ(vertices[i].u, expected.u) << i;
    EXPECT_EQ(vertices[i].v, expected.v) << i;
  }
  for (int i = 0; i < indexCount; ++i) EXPECT_EQ(indices[i], creator.GetBuiltIndices()[i]) << i;

  // Appended after what the buffers hold, from the position given; a
  // string that does not fit keeps the quads that did.
  ASSERT_TRUE(font->CreateRenderable(10, ucs2(u"a"), Jy::Point2_float{0.5f, -0.25f}, indices, vertices,
                                     vertexCount, indexCount, 16, 24));
  EXPECT_EQ(vertexCount, 16);
  EXPECT_NEAR(vertices[12].x, 0.5f, 1e-6f);
  EXPECT_NEAR(vertices[13].y, -0.35f, 1e-6f);
  EXPECT_EQ(indices[18], 13);
  EXPECT_FALSE(font->CreateRenderable(10, ucs2(u"a"), Jy::Point2_float{0.0f, 0.0f}, indices, vertices,
                                      vertexCount, indexCount, 16, 24));
  EXPECT_EQ(vertexCount, 16);
  EXPECT_EQ(indexCount, 24);
}

// A font that draws whole strings itself: the creator hands it each line.
class WholeStringFont : public GUI::cGUIJYFont {
 public:
  WholeStringFont() { mWholeString = true; }
  bool CreateRenderable(std::int32_t size, const Jy::PureUcs2& text, Jy::Point2_float position,
                        std::uint16_t* indices, GUI::sTextVertex* vertices, std::int32_t& vertexCount,
                        std::int32_t& indexCount, std::int32_t maxVertices,
                        std::int32_t maxIndices) const override {
    lines.push_back(std::u16string(reinterpret_cast<const char16_t*>(text.data),
                                   static_cast<std::size_t>(text.length)));
    tops.push_back(position.y);
    sizes.push_back(size);
    return GUI::cGUIJYFont::CreateRenderable(size, text, position, indices, vertices, vertexCount, indexCount,
                                             maxVertices, maxIndices);
  }
  mutable std::vector<std::u16string> lines;
  mutable std::vector<float> tops;
  mutable std::vector<int> sizes;
};

TEST_F(TextLayoutTest, AWholeStringFontBuildsEachLineItself) {
  WholeStringFont whole;
  const GuiFont::Bytes bytes = GuiFont::writeFontFile(FontTest::layoutFont(), 2);
  ASSERT_TRUE(whole.CreateFromBytes(bytes.data(), bytes.size(), Jy::PureString("whole.fnt")));
  current = u"aa aa\nM";
  creator.WrapText(ucs2(current), whole, 10, 1.0f, 1.0f, 1.0f, true, 0.0f, true);
  creator.SetAlign(Creator::vTop, Creator::hLeft, 1.0f, 1.0f, Jy::PureUcs2(), 0.0f);
  Creator::cRenderable target;
  creator.CreateRenderable(target, whole);
  EXPECT_EQ(whole.lines, (std::vector<std::u16string>{u"aa aa", u"M"}));
  ASSERT_EQ(whole.tops.size(), 2u);
  EXPECT_NEAR(whole.tops[1], -0.1f, 1e-5f);
  EXPECT_EQ(whole.sizes, (std::vector<int>{10, 10}));
  EXPECT_EQ(creator.GetBuiltVertexCount(), 5 * 4);
}

// ---------------------------------------------------------------- text objects

class TextObjectLayoutTest : public TextLayoutTest {
 protected:
  // A 0.52 x 1.0 box; no GPU: the layouts alone.
  void SetUp() override {
    rectangle.width = 0.52f;
    rectangle.length = 1.0f;
    text.Init(font.get(), &rectangle, 24.0f, nullptr, true);
  }
  GUI::cGUITextCreator& shared() { return GUI::gGUI.GetTextCreator(); }

  Jy::Fp::Transformable_MaxRectangle rectangle;
  cRenderableTextObject text{0, false};
};

TEST_F(TextObjectLayoutTest, ShrinkToFitStepsByTwoFromTheStartSize) {
  // "aaaa" is 0.024 x size wide: 21 fits 0.52, 23 does not.
  text.SetScaleText(ucs2(u"aaaa"), 1, 4, 33.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 21);
  EXPECT_EQ(text.GetTextInfo().lineCount, 1);
  EXPECT_NEAR(text.GetTextInfo().width, 0.504f, 1e-4f);
  EXPECT_TRUE(text.IsTextSet());
  // Nothing fits: 33, 31, ... 13, and 13 stays.
  text.SetScaleText(ucs2(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 1, 4, 33.0f, 12.0f, 1.0f, true,
                    0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 13);
  EXPECT_TRUE(text.GetTextInfo().forced);
  // A start below the minimum is laid out at the minimum.
  text.SetScaleText(ucs2(u"aa"), 1, 4, 10.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 12);
  EXPECT_EQ(text.GetTextInfo().lineCount, 1);
}

TEST_F(TextObjectLayoutTest, ASizeOfZeroOrLessIsTheObjectsThenTheFontsOwn) {
  text.SetScaleText(ucs2(u"aa"), 1, 4, -1.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 24);
  text.Init(font.get(), &rectangle, -1.0f, nullptr, true);
  text.SetScaleText(ucs2(u"aa"), 1, 4, -1.0f, 8.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 10);
  text.SetText(ucs2(u"aa"), 1, 4, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 10);
}

TEST_F(TextObjectLayoutTest, APlayerNameMustFitOnOneLine) {
  rectangle.width = 0.6f;
  rectangle.length = 2.0f;
  text.Init(font.get(), &rectangle, 30.0f, nullptr, true);
  // At 30 the name wraps into two lines that both fit: a caption keeps
  // that, a name shrinks to 22, where "aa aa" is 0.594 wide.
  text.SetScaleText(ucs2(u"aa aa"), 1, 4, 30.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 30);
  EXPECT_EQ(text.GetTextInfo().lineCount, 2);
  text.SetPlayerName(ucs2(u"aa aa"), 1, 4, 30.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(shared().GetEffectiveSize(), 22);
  EXPECT_EQ(text.GetTextInfo().lineCount, 1);
  text.SetPlayerName(ucs2(u""), 1, 4, 30.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(text.GetTextInfo().lineCount, 0);
  // A name longer than 256 characters is cut there.
  text.SetPlayerName(ucs2(std::u16string(300, u'a')), 1, 4, 14.0f, 12.0f, 1.0f, true, 0.0f);
  int characters = 0;
  for (const GUI::cGUITextCreator::sTextLine& line : shared().GetLines()) characters += line.count;
  EXPECT_EQ(characters, 256);
}

TEST_F(TextObjectLayoutTest, AListTextOnAnObjectNotUploadedStillMeasures) {
  EXPECT_FALSE(text.IsUploaded());
  text.SetListText(ucs2(u"- aaaa aaaa aaaa aaaa\n- bb"), ucs2(u"- "), 1, 7, 8.0f, true, 0.0f);
  const GUI::cGUITextCreator::sTextInfo& info = text.GetTextInfo();
  EXPECT_EQ(info.lineCount, shared().GetLines().count);
  EXPECT_GE(info.lineCount, 3);
  EXPECT_GT(info.height, 0.0f);
  EXPECT_EQ(text.GetVertexCount(), 0);
}

TEST_F(TextObjectLayoutTest, ReleaseForgetsTheTextAndTheFont) {
  text.SetInUse(true);
  text.SetText(ucs2(u"aa"), 1, 4, 1.0f, true, 0.0f);
  EXPECT_TRUE(text.GetRenderable().renderEnabled);
  text.Release();
  EXPECT_FALSE(text.IsInUse());
  EXPECT_FALSE(text.IsTextSet());
  EXPECT_EQ(text.GetFont(), nullptr);
  EXPECT_FALSE(text.GetRenderable().renderEnabled);
  EXPECT_TRUE(text.IsInstanceOf(0, false));
  EXPECT_FALSE(text.IsInstanceOf(0, true));
}

}  // namespace
