// Texts drawn headless: the build's DejaVu Sans font, loaded through the
// GUI init configuration, shows "Menu 123" in a pooled text object on a
// rectangle, drawn with a clone of the GUI effect's text material. The
// picture is put together from 8 x 8 tiles, one pixel a texel at the
// font's own size (100 pixels a vertex unit).
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "gui/GUI.h"
#include "gui/font/GUIFontStorage.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "tests/gui/GuiGlFixture.h"
#include "tests/gui/font/FontTestSupport.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The box: 1.6 x 0.4 units, 160 x 40 pixels.
constexpr int kWidth = 160;
constexpr int kHeight = 40;

class TextObjectGlTest : public GUITest::GuiGlFixture {
 protected:
  // Runs the fixture's SetUp first and stops if it failed fatally, since the rest needs its
  // context. It then stores the font's bytes under "fonts/" in the fixture's files so the Fonts
  // entry of the startGui configuration can find them. The rectangle is sized last.
  void SetUp() override {
    GUITest::GuiGlFixture::SetUp();
    if (HasFatalFailure()) return;
    std::ifstream font(GUI_FONT_DIR "/dejavu_sans.fnt", std::ios::binary);
    ASSERT_TRUE(font) << "the build makes " GUI_FONT_DIR "/dejavu_sans.fnt";
    // The extra parentheses around the first istreambuf_iterator keep this from parsing as a
    // function declaration. The two iterators read the whole file as raw bytes.
    files.put("fonts/dejavu_sans.fnt", std::vector<std::uint8_t>((std::istreambuf_iterator<char>(font)),
                                                                 std::istreambuf_iterator<char>()));
    // The RenderP value given here comes back as the material's renderPriority, which the first
    // test checks.
    startGui(
        "Models = [ { File = panel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0 } ]\n"
        "MaterialLib = [ { File = panel.jym  TextMaterial = panel  RenderP = 7 } ]\n"
        "Fonts = [ { Type = JY  File = dejavu_sans.fnt } ]\n");
    // Sizes are in vertex units: 1.6 x 100 = 160 = kWidth and 0.4 x 100 = 40 = kHeight, so the
    // picture maps one pixel to 0.01 unit.
    rectangle.width = 1.6f;
    rectangle.length = 0.4f;
  }

  cGraphicsLib& lib() { return GUI::gGUI.GetGraphicsLib(); }
  GUI::cGUIBasicFont* font() {
    GUI::cGUIFontStorage& fonts = lib().GetFontStorage();
    // ClaimFontIndex looks the font up by the same directory and file name that SetUp stored, and
    // ClaimFont turns that index into the font pointer.
    return fonts.ClaimFont(fonts.ClaimFontIndex("fonts/", "dejavu_sans.fnt"));
  }
  // The object's GetMaterial later returns a pointer different from this one, so each text object
  // draws with its own copy of slot 0's material.
  Jy::EffectMaterial* textMaterial() { return lib().GetTextMaterial(0).material; }

  // The box drawn over black, tile by tile: picture[row][column], row 0
  // at the box's top.
  std::vector<std::vector<Rgb>> picture(cRenderableTextObject& text) {
    // The inner vectors value-initialise every Rgb to zero, so any pixel no tile writes stays
    // black.
    std::vector<std::vector<Rgb>> out(kHeight, std::vector<Rgb>(kWidth));
    // The text is in the scene only while the tiles are shot and is removed before returning, so
    // each call leaves the scene as it found it.
    text.AddRenderableTo(&scene);
    for (int ty = 0; ty < kHeight / 8; ++ty) {
      for (int tx = 0; tx < kWidth / 8; ++tx) {
        // Tile tx spans 0.08 units, which is 8 pixels, starting from the box's left edge at -0.8.
        // For example, tx = 19 gives left 0.72 and right 0.8. Rows start at the top edge, 0.2, and
        // go down.
        const float left = -0.8f + 0.08f * static_cast<float>(tx);
        const float top = 0.2f - 0.08f * static_cast<float>(ty);
        // Passes this tile's left, right, bottom and top edges, so the 8 x 8 read below is exactly
        // this tile.
        look(left, left + 0.08f, top - 0.08f, top);
        drawScene();
        unsigned char rgba[8 * 8 * 4] = {};
        // glReadPixels starts at the bottom-left, so py = 0 is the tile's bottom row.
        glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        for (int py = 0; py < 8; ++py) {
          for (int px = 0; px < 8; ++px) {
            const unsigned char* p = rgba + 4 * (py * 8 + px);
            // The 7 - py flip puts GL's bottom row at the tile's last row, keeping row 0 at the
            // top. For example, ty = 1 and py = 0 land in out row 15.
            out[ty * 8 + 7 - py][tx * 8 + px] = Rgb{p[0], p[1], p[2]};
          }
        }
      }
    }
    text.RemoveRenderableFrom(&scene);
    return out;
  }

  // This is the box every text object in these tests is Init'ed on. SetUp sets its size before
  // each test.
  Jy::Fp::Transformable_MaxRectangle rectangle;
};

TEST_F(TextObjectGlTest, MenuTextLightsTheColumnsItsLayoutPredictsInItsColourAndAlpha) {
  ASSERT_NE(font(), nullptr);
  ASSERT_TRUE(font()->HasGlyphs());
  ASSERT_TRUE(font()->IsUploaded());
  // Latin-1 and Latin Extended-A are there; DejaVu Sans has no kana, which
  // fall to the replacement glyph.
  EXPECT_TRUE(font()->HasGlyph(0x00E9));
  EXPECT_TRUE(font()->HasGlyph(0x0152));
  EXPECT_FALSE(font()->HasGlyph(0x3042));
  // The font size of 24 matches the size passed to Init and the 24 rows expected below.
  EXPECT_EQ(font()->GetFontSize(), 24.0f);
  ASSERT_NE(textMaterial(), nullptr);
  cRenderableTextObject* text = lib().GetTextObject(0, false);
  text->Init(font(), &rectangle, 24.0f, textMaterial(), true);
  EXPECT_TRUE(text->IsUploaded());
  EXPECT_EQ(text->GetMaterial()->renderPriority, 7);
  const std::u16string caption = u"Menu 123";
  text->SetText(FontTest::ucs2(caption), 1, 4, 1.0f, true, 0.0f);
  text->SetColor(Jy::ColorRgb3f{1.0f, 0.5f, 0.0f});
  text->SetAlpha(1.0f);
  const cRenderableTextObject::sTextInfo info = text->GetTextInfo();
  ASSERT_EQ(info.lineCount, 1);
  // "Menu 123" has 8 characters but only 7 quads, because the space gets none. Each glyph has 4
  // vertices and 6 indices for its two triangles.
  EXPECT_EQ(text->GetVertexCount(), 7 * 4);
  EXPECT_EQ(text->GetIndexCount(), 7 * 6);
  // Converts units to pixels, rounding to the nearest with +0.5 and truncation. For example, 0.834
  // becomes 83.9, which gives 83.
  const int columns = static_cast<int>(info.width * 100.0f + 0.5f);
  const int rows = static_cast<int>(info.height * 100.0f + 0.5f);
  EXPECT_EQ(rows, 24);
  ASSERT_GT(columns, 60);
  ASSERT_LT(columns, kWidth);

  // The space: between the end of "u" and the start of "1".
  const GUI::cGUITextCreator::sVertex* quads = GUI::gGUI.GetTextCreator().GetBuiltVertices();
  const int spaceFrom = static_cast<int>((quads[3 * 4 + 2].x) * 100.0f + 0.5f);
  const int spaceTo = static_cast<int>((quads[4 * 4].x) * 100.0f + 0.5f);
  EXPECT_EQ(spaceTo - spaceFrom, 8);

  const std::vector<std::vector<Rgb>> full = picture(*text);
  int firstLit = kWidth;
  int lastLit = -1;
  Rgb brightest{0, 0, 0};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& p = full[y][x];
      // A red value of 8 or less counts as background, which tolerates near-black noise.
      if (p.r <= 8) continue;
      // Lit pixels are checked against the layout's columns and rows measured from the box's
      // top-left, where this text starts.
      EXPECT_LT(x, columns) << "lit outside the text at " << x << "," << y;
      EXPECT_LT(y, rows) << "lit below the text at " << x << "," << y;
      EXPECT_FALSE(x >= spaceFrom && x < spaceTo) << "lit in the space at " << x << "," << y;
      firstLit = std::min(firstLit, x);
      lastLit = std::max(lastLit, x);
      if (p.r > brightest.r) brightest = p;
    }
  }
  // The 4 and 5 pixel slack on each side allows for the first and last glyphs not reaching their
  // layout edges.
  EXPECT_LE(firstLit, 4);
  EXPECT_GE(lastLit, columns - 5);
  // Orange at full coverage: red, half green, no blue.
  EXPECT_GE(brightest.r, 250);
  EXPECT_NEAR(brightest.g, brightest.r / 2, 3);
  EXPECT_EQ(brightest.b, 0);

  // Half alpha over black should halve full-coverage red: 255 x 0.5 is about 128.
  text->SetAlpha(0.5f);
  const std::vector<std::vector<Rgb>> half = picture(*text);
  int halfBrightest = 0;
  for (const std::vector<Rgb>& row : half)
    for (const Rgb& p : row) halfBrightest = std::max(halfBrightest, p.r);
  EXPECT_NEAR(halfBrightest, 128, 3);
  // A single error check at the end covers every GL call in the test.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextObjectGlTest, CentredTextsAndLongTextsGrowTheBuffers) {
  cRenderableTextObject* text = lib().GetTextObject(0, false);
  text->Init(font(), &rectangle, 24.0f, textMaterial(), true);
  text->SetAlpha(1.0f);
  // Twenty glyphs need more than the first 80 vertices.
  text->SetScaleText(FontTest::ucs2(u"ABCDEFGHIJ KLMNOPQRST"), 2, 2, 24.0f, 12.0f, 1.0f, true, 0.0f);
  EXPECT_EQ(text->GetVertexCount(), 20 * 4);
  const cRenderableTextObject::sTextInfo info = text->GetTextInfo();
  EXPECT_FALSE(info.forced);
  // info.x is measured from the box's left edge, so a centred line's midpoint sits at 0.8, half
  // the box. The 0.011 tolerance is about one pixel.
  EXPECT_NEAR(info.x + info.width / 2.0f, 0.8f, 0.011f);
  const std::vector<std::vector<Rgb>> shot = picture(*text);
  // Lit only within the centred columns and rows.
  const int left = static_cast<int>(info.x * 100.0f);
  const int right = static_cast<int>((info.x + info.width) * 100.0f + 0.999f);
  const int top = static_cast<int>(info.y * 100.0f);
  const int bottom = static_cast<int>((info.y + info.height) * 100.0f + 0.999f);
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (shot[y][x].r <= 8) continue;
      ++lit;
      EXPECT_TRUE(x >= left && x < right && y >= top && y < bottom) << x << "," << y;
    }
  }
  // Requiring more than 100 lit pixels keeps an empty picture from passing the bounds check
  // vacuously.
  EXPECT_GT(lit, 100);
}

TEST_F(TextObjectGlTest, TheDefaultBorderFadesFivePercentBeyondEachEdge) {
  cRenderableTextObject* text = lib().GetTextObject(0, false);
  text->Init(font(), &rectangle, 24.0f, textMaterial(), true);
  Jy::EffectMaterial* m = text->GetMaterial();
  ASSERT_NE(m, nullptr);
  // A different pointer means the object owns a copy, so its fade parameters can differ from the
  // shared material's.
  EXPECT_NE(m, textMaterial());
  auto read = [&](const char* name) {
    float v[4];
    // Copies the first four floats of the named parameter's value.
    std::memcpy(v, m->parameters[m->getParameterIndexByName(Jy::PureString(name))].value, sizeof v);
    return std::vector<float>(v, v + 4);
  };
  const std::vector<float> horizontal = read("fadeHorizontal");
  const std::vector<float> vertical = read("fadeVertical");
  const float w = 1.6f;
  const float h = 0.4f;
  // With w = 1.6 this is {0, 12.5, -12.5, -20}. With h = 0.4 the vertical values are {-20, 50,
  // -50, 0}.
  const float expectedH[4] = {0.0f, 20.0f / w, -20.0f / w, -20.0f};
  const float expectedV[4] = {-20.0f, 20.0f / h, -20.0f / h, 0.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(horizontal[i], expectedH[i], 1e-3f) << i;
    EXPECT_NEAR(vertical[i], expectedV[i], 1e-3f) << i;
  }
  // A box placed by origin and factor: its top-left corner at the
  // rectangle's centre, half its size.
  text->Init(font(), &rectangle, Jy::Point2_float(0.5f, 0.5f), Jy::Point2_float(0.5f, 0.5f), 24.0f,
             textMaterial(), true);
  // The box is 1.6 x 0.5 by 0.4 x 0.5, and both offsets read 0.
  EXPECT_FLOAT_EQ(text->GetBoxWidth(), 0.8f);
  EXPECT_FLOAT_EQ(text->GetBoxHeight(), 0.2f);
  EXPECT_FLOAT_EQ(text->GetBoxOffsetX(), 0.0f);
  EXPECT_FLOAT_EQ(text->GetBoxOffsetY(), 0.0f);
}

TEST_F(TextObjectGlTest, ATextSetWhileOffTheContextIsBuiltAtTheUpload) {
  cRenderableTextObject* text = lib().GetTextObject(0, false);
  text->Init(font(), &rectangle, 24.0f, textMaterial(), true);
  text->SetAlpha(1.0f);
  // After this, the list text is still laid out (two lines) but gets no vertices until Upload.
  text->RemoveFrom(*context);
  ASSERT_FALSE(text->IsUploaded());
  const std::u16string list = u"- Play\n- Options";
  text->SetListText(FontTest::ucs2(list), FontTest::ucs2(u"- "), 1, 7, 12.0f, true, 0.0f);
  EXPECT_EQ(text->GetTextInfo().lineCount, 2);
  EXPECT_EQ(text->GetVertexCount(), 0);
  // "- Play" and "- Options": 13 glyphs once uploaded.
  text->Upload(*context);
  // The 13 glyphs are 5 from "- Play" plus 8 from "- Options", since the spaces and the line break
  // draw nothing.
  EXPECT_EQ(text->GetVertexCount(), 13 * 4);
  EXPECT_EQ(text->GetTextInfo().lineCount, 2);
  int lit = 0;
  for (const std::vector<Rgb>& row : picture(*text))
    for (const Rgb& p : row) lit += p.r > 8 ? 1 : 0;
  EXPECT_GT(lit, 100);
  // Off and on again: the buffers went with the context and come back.
  text->RemoveFrom(*context);
  text->Upload(*context);
  EXPECT_EQ(text->GetVertexCount(), 13 * 4);
}

TEST_F(TextObjectGlTest, ThePoolHandsOutFreeObjectsOfTheSameKind) {
  cRenderableTextObject* a = lib().GetTextObject(0, false);
  cRenderableTextObject* b = lib().GetTextObject(0, false);
  EXPECT_NE(a, b);
  cRenderableTextObject* large = lib().GetTextObject(0, true);
  EXPECT_NE(large, a);
  EXPECT_NE(large, b);
  a->Init(font(), &rectangle, 24.0f, textMaterial(), true);
  a->SetText(FontTest::ucs2(u"Menu"), 1, 4, 1.0f, true, 0.0f);
  // Release returns a to the pool. The next request of the same kind gets it back, and the count
  // stays 3, so no new object was made.
  a->Release();
  EXPECT_EQ(lib().GetTextObject(0, false), a);
  EXPECT_EQ(lib().GetTextObjectCount(), 3);
  // A released object is still held by the resource handler.
  EXPECT_TRUE(lib().GetResourceHandler().Contains(*a));
}

}  // namespace

namespace {

// "a" and "M" of the layout font light only their first column (the
// sampler softens a single texel column to about 60%): a texture
// the context cannot sample would show the missing texture's pattern all
// over the cells instead.
TEST_F(TextObjectGlTest, EveryFontFormatDrawsItsGlyphs) {
  for (const int code : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(code);
    // Each pass builds the layout font with one of the listed codes.
    std::unique_ptr<GUI::cGUIJYFont> glyphs = FontTest::loadFont(FontTest::layoutFont(), code);
    ASSERT_TRUE(glyphs->HasGlyphs());
    // This font is loaded outside the GUI, so it is uploaded to the fixture's context by hand. It
    // is removed at the end of each pass so the next code starts fresh.
    glyphs->Upload(*context, false);
    cRenderableTextObject* text = lib().GetTextObject(0, false);
    text->Init(glyphs.get(), &rectangle, 10.0f, textMaterial(), true);
    text->SetText(FontTest::ucs2(u"aMa"), 1, 4, 1.0f, true, 0.0f);
    text->SetColor(Jy::ColorRgb3f{1.0f, 1.0f, 1.0f});
    text->SetAlpha(1.0f);
    ASSERT_EQ(text->GetVertexCount(), 3 * 4);
    const std::vector<std::vector<Rgb>> shot = picture(*text);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // At size 10 the glyphs fill rows 0 to 9, and their first columns sit at 0, 6 and 14. That
        // is 3 columns x 10 rows = 30 pixels above 100, matching the count checked after the loop.
        const bool glyphColumn = (x == 0 || x == 6 || x == 14) && y < 10;
        if (glyphColumn) {
          EXPECT_GT(shot[y][x].r, 100) << x << "," << y;
        } else {
          // Every other pixel must stay below 64; a texture the context can't sample would light
          // these with its pattern.
          EXPECT_LT(shot[y][x].r, 64) << x << "," << y;
        }
        lit += shot[y][x].r > 100 ? 1 : 0;
      }
    }
    EXPECT_EQ(lit, 30);
    // The object goes back to the pool each pass, so every format gets the same free object.
    text->Release();
    glyphs->RemoveFrom(*context);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
