// The GUI bitmap font file: the writer's every format code read back as the
// game reads it, the glyph table with its replacement and space records,
// the checks that turn a bad file into a font that draws nothing, and the
// font storage fed by the init configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/font/GUIEmbeddedFont.h"
#include "gui/font/GUIFontFile.h"
#include "gui/font/GUIFontStorage.h"
#include "jy/render/Texture.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/font/FontTestSupport.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/LogCapture.h"

namespace {

using GuiFont::Bytes;

// A small font with a diagonal of coverage steps, so that every format's
// encoding has something to keep.
GuiFont::Font rampFont() {
  // The replacement glyph comes first, so the tests find 'A' at index 1. Its cell is 5 texels wide
  // and 8 tall with a lit first column, and 'B' is fully lit.
  GuiFont::Font font = GuiFont::makeFont(
      8, {{0xFFFD, std::vector<std::string>(8, "#....")},
          {'A',
           {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
          {'B', std::vector<std::string>(8, "########")}});
  return font;
}

// Writes a 16-bit value little-endian, low byte first, over two existing bytes; the caller keeps
// at + 1 inside the buffer.
void put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Format codes 0, 1, 2, 3 and 5 are written, parsed back, and checked for the parsed pixel format,
// font size, glyph table and cell positions; code 4 appears only as a bad code in the next test.
TEST(GuiFontFileTest, EveryFormatCodeReadsBackTheCoverageAndTheCells) {
  const GuiFont::Font font = rampFont();
  struct Case {
    int code;
    Jy::PixelFormat read;
    int tolerance;
  };
  // Block forms keep alpha within what their levels can say; the 4-bit form
  // within one step of 17.
  const Case cases[] = {{0, Jy::PixelFormat::Ati2_Xbox360, 10},
                        {1, Jy::PixelFormat::Etc1A4_Ctr, 9},
                        {2, Jy::PixelFormat::R8G8B8A8, 0},
                        {3, Jy::PixelFormat::Dxt5, 10},
                        {5, static_cast<Jy::PixelFormat>(88), 0}};
  for (const Case& c : cases) {
    const Bytes bytes = GuiFont::writeFontFile(font, c.code);
    GUI::sFontFile file;
    std::string error;
    ASSERT_TRUE(GUI::ParseFontFile(bytes.data(), bytes.size(), file, error)) << c.code << ": " << error;
    EXPECT_EQ(file.formatCode, c.code);
    EXPECT_EQ(file.texture->format, c.read);
    EXPECT_EQ(file.fontSize, 8);
    ASSERT_EQ(file.glyphs.size(), 3u);
    EXPECT_EQ(file.glyphs[1].code, 'A');
    EXPECT_EQ(file.glyphs[1].advance, 8);
    EXPECT_EQ(file.glyphs[1].x, font.glyphs[1].x);
    // Code 5 is compared one byte per texel with the coverage directly, before any decompression.
    if (c.code == 5) {
      for (int i = 0; i < font.width * font.height; ++i)
        ASSERT_EQ(file.texture->pixels[i], font.coverage[i]) << i;
      continue;
    }
    // The other codes are decompressed to L8A8 (2 bytes per texel) or R8G8B8A8 (4); the last byte
    // of each texel holds the alpha.
    file.texture->decompress();
    const bool luminance = file.texture->format == Jy::PixelFormat::L8A8;
    ASSERT_TRUE(luminance || file.texture->format == Jy::PixelFormat::R8G8B8A8) << c.code;
    const int bytesPerTexel = luminance ? 2 : 4;
    for (int i = 0; i < font.width * font.height; ++i) {
      const std::uint8_t* texel = file.texture->pixels + i * bytesPerTexel;
      ASSERT_NEAR(texel[bytesPerTexel - 1], font.coverage[i], c.tolerance)
          << "format " << c.code << " texel " << i;
      // White wherever there is coverage.
      if (font.coverage[i] == 255) {
        // On full coverage the colour must be near white, 247 or more, whatever the encoding.
        ASSERT_GE(texel[0], 247) << "format " << c.code << " texel " << i;
      }
    }
  }
}

TEST(GuiFontFileTest, ABadFileFailsNamingWhatIsWrong) {
  const Bytes good = GuiFont::writeFontFile(rampFont(), 2);
  GUI::sFontFile parsed;
  std::string error;
  ASSERT_TRUE(GUI::ParseFontFile(good.data(), good.size(), parsed, error));
  // Format code 2 stores 4 bytes per texel. The header holds the code at 0, the width at 2 and the
  // height at 4, so the pixels run from 6 to afterPixels; the font size and glyph count follow,
  // and the entries start 4 bytes later.
  const std::size_t pixels = static_cast<std::size_t>(parsed.width) * parsed.height * 4;
  const std::size_t afterPixels = 6 + pixels;
  const std::size_t firstEntry = afterPixels + 4;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
  };
  // The first entry is the replacement glyph, 5 wide and 8 tall. Moving its cell to width − 4 or
  // height − 7 puts its last column or row one texel outside. A count of 4 asks for more entries
  // than the 3 written.
  const Case cases[] = {
      {"format 4", [](Bytes& b) { put16(b, 0, 4); }, "format code 4"},
      {"format 6", [](Bytes& b) { put16(b, 0, 6); }, "format code 6"},
      {"no width", [](Bytes& b) { put16(b, 2, 0); }, "no texels"},
      {"taller texture", [](Bytes& b) { put16(b, 4, 4096); }, "fewer pixel bytes"},
      {"cut in the pixels", [&](Bytes& b) { b.resize(afterPixels - 1); }, "fewer pixel bytes"},
      {"cut before the count", [&](Bytes& b) { b.resize(afterPixels + 2); }, "glyph count"},
      {"font size 0", [&](Bytes& b) { put16(b, afterPixels, 0); }, "font size is 0"},
      {"no glyph", [&](Bytes& b) { put16(b, afterPixels + 2, 0); }, "no glyph"},
      {"more glyphs than entries", [&](Bytes& b) { put16(b, afterPixels + 2, 4); },
       "inside its glyph entries"},
      {"cell past the right edge", [&](Bytes& b) { put16(b, firstEntry + 8 + 2, parsed.width - 4); },
       "outside the texture"},
      {"cell past the bottom", [&](Bytes& b) { put16(b, firstEntry + 8 + 4, parsed.height - 7); },
       "outside the texture"},
      {"empty", [](Bytes& b) { b.clear(); }, "shorter than its header"},
  };
  // Each case damages its own copy of the good file. A failed parse must name the fault in error
  // and leave no texture behind.
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    GUI::sFontFile file;
    EXPECT_FALSE(GUI::ParseFontFile(bytes.data(), bytes.size(), file, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(file.texture, nullptr) << c.what;
  }
}

TEST(GuiFontFileTest, TheTableSendsMissingCodesToTheFirstGlyphAndBothSpacesToTheSpace) {
  // Code 0 and 0x4E00 have no glyph, so they get the first one, the replacement. The space's
  // advance is 10 / 3 cut to 3, and 0xA0 shares the space's record.
  auto font = FontTest::loadFont(FontTest::layoutFont());
  ASSERT_TRUE(font->HasGlyphs());
  EXPECT_EQ(font->GetFontSize(), 10.0f);
  const GUI::sGlyph* replacement = font->GetGlyphInfo(0xFFFD);
  EXPECT_EQ(font->GetGlyphInfo(0x4E00), replacement);
  EXPECT_EQ(font->GetGlyphInfo(0), replacement);
  EXPECT_FALSE(font->HasGlyph(0x4E00));
  // The first glyph's own code counts as missing too.
  EXPECT_FALSE(font->HasGlyph(0xFFFD));
  EXPECT_TRUE(font->HasGlyph('a'));
  EXPECT_EQ(font->GetGlyphInfo('a')->advance, 6.0f);
  const GUI::sGlyph* space = font->GetGlyphInfo(0x20);
  EXPECT_EQ(font->GetGlyphInfo(0xA0), space);
  EXPECT_EQ(space->advance, 3.0f);
  // Cell coordinates over the texture size.
  const GUI::sGlyph* m = font->GetGlyphInfo('M');
  const float w = font->GetTextureWidth();
  const float h = font->GetTextureHeight();
  // 'M' has an 8 × 10 texel cell, so its UV extent is 8 and 10 over the texture size.
  EXPECT_FLOAT_EQ(m->u1 - m->u0, 8.0f / w);
  EXPECT_FLOAT_EQ(m->v1 - m->v0, 10.0f / h);
  EXPECT_EQ(font->GetTexture(), font->GetPlaneTexture());
}

TEST(GuiFontFileTest, EveryFormatCodeLoadsIntoATextureTheContextDraws) {
  const GuiFont::Font font = rampFont();
  struct Case {
    int code;
    Jy::PixelFormat drawn;
    int tolerance;
  };
  // What the draw texture holds: codes 0 and 5 become L8A8, 1 and 2 R8G8B8A8, and 3 stays DXT5, so
  // its texels are not compared.
  const Case cases[] = {{0, Jy::PixelFormat::L8A8, 10},
                        {1, Jy::PixelFormat::R8G8B8A8, 9},
                        {2, Jy::PixelFormat::R8G8B8A8, 0},
                        {3, Jy::PixelFormat::Dxt5, 0},
                        {5, Jy::PixelFormat::L8A8, 0}};
  for (const Case& c : cases) {
    const Bytes bytes = GuiFont::writeFontFile(font, c.code);
    GUI::cGUIJYFont loaded;
    ASSERT_TRUE(loaded.CreateFromBytes(bytes.data(), bytes.size(), Jy::PureString("ramp.fnt"))) << c.code;
    const Jy::PlaneTexture* plane = loaded.GetPlaneTexture();
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->format, c.drawn) << "format code " << c.code;
    EXPECT_EQ(plane->width, font.width);
    EXPECT_EQ(plane->height, font.height);
    if (c.drawn == Jy::PixelFormat::Dxt5) continue;
    const int bytesPerTexel = c.drawn == Jy::PixelFormat::L8A8 ? 2 : 4;
    for (int i = 0; i < font.width * font.height; ++i) {
      const std::uint8_t* texel = plane->pixels + i * bytesPerTexel;
      ASSERT_NEAR(texel[bytesPerTexel - 1], font.coverage[i], c.tolerance) << "format " << c.code << " texel " << i;
      if (font.coverage[i] == 255) {
        ASSERT_GE(texel[0], 247) << "format " << c.code << " texel " << i;
      }
    }
  }
}

TEST(GuiFontFileTest, ADamagedFileGivesAFontWithoutGlyphsAndALogNamingIt) {
  Bytes bytes = GuiFont::writeFontFile(rampFont(), 2);
  // Writing 4, a format code the parser refuses, yields a font object that exists but has no
  // glyphs or texture, and a log line with the file's path.
  put16(bytes, 0, 4);
  JyTest::LogCapture log(log_gui);
  GUI::cGUIJYFont font;
  EXPECT_FALSE(font.CreateFromBytes(bytes.data(), bytes.size(), Jy::PureString("fonts/broken.fnt")));
  EXPECT_FALSE(font.HasGlyphs());
  EXPECT_EQ(font.GetGlyphInfo('A'), nullptr);
  EXPECT_EQ(font.GetTexture(), nullptr);
  EXPECT_TRUE(log.Saw("fonts/broken.fnt"));
}

class FontStorageTest : public ::testing::Test {
 protected:
  // Destroying the global GUI after each test gives the next one a fresh font storage.
  void TearDown() override { GUI::gGUI.Destroy(); }
  JyTest::FakeFileSystem files;
};

TEST_F(FontStorageTest, TheInitConfigurationLoadsBitmapAndEmbeddedFonts) {
  files.put("fonts/menu.fnt", GuiFont::writeFontFile(FontTest::layoutFont(), 2));
  files.put("fonts/bad.fnt", std::string("not a font"));
  files.put("cfg/preinit.cfg",
            std::string("Fonts = [ { Type = JY  File = menu.fnt }  { Type = JY  File = bad.fnt }\n"
                        "          { Type = JY  File = gone.fnt }  { Type = JY  File = menu.fnt }\n"
                        "          { Type = Embedded  Name = Title  Default = menu.fnt }\n"
                        "          { Type = Embedded  Name = Plain  Default = gone.fnt } ]\n"));
  auto* params = new GUITest::TestParams;
  params->initConfig = "cfg/preinit.cfg";
  JyTest::LogCapture log(log_gui);
  GUI::gGUI.Initialize(params);
  GUI::cGUIFontStorage& fonts = GUI::gGUI.GetGraphicsLib().GetFontStorage();
  // The second menu.fnt is the first one's key.
  ASSERT_EQ(fonts.GetCount(), 5);
  GUI::cGUIBasicFont* menu = fonts.ClaimFont(fonts.ClaimFontIndex("fonts/", "menu.fnt"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->HasGlyphs());
  EXPECT_TRUE(menu->HasGlyph('a'));
  for (const char* broken : {"bad.fnt", "gone.fnt"}) {
    GUI::cGUIBasicFont* font = fonts.ClaimFont(fonts.ClaimFontIndex("fonts/", broken));
    ASSERT_NE(font, nullptr) << broken;
    EXPECT_FALSE(font->HasGlyphs()) << broken;
    EXPECT_TRUE(log.Saw(std::string("fonts/") + broken)) << broken;
  }
  auto* title = static_cast<GUI::cGUIEmbeddedFont*>(fonts.ClaimFont(fonts.ClaimFontIndex("fonts/", "Title")));
  ASSERT_NE(title->GetDefault(), nullptr);
  // Title takes its glyphs from the menu.fnt default: size 10, 'M' advancing 8 texels.
  EXPECT_EQ(title->GetFontSize(), 10.0f);
  EXPECT_TRUE(title->HasGlyph('M'));
  EXPECT_EQ(title->GetGlyphInfo('M')->advance, 8.0f);
  // A default file that is not there leaves the entry without glyphs.
  auto* plain = static_cast<GUI::cGUIEmbeddedFont*>(fonts.ClaimFont(fonts.ClaimFontIndex("fonts/", "Plain")));
  EXPECT_EQ(plain->GetDefault(), nullptr);
  EXPECT_FALSE(plain->HasGlyph('M'));
  EXPECT_FALSE(plain->IsUploaded());
  // An unknown name has index −1, and claiming −1 gives no font.
  EXPECT_EQ(fonts.ClaimFontIndex("fonts/", "Other"), -1);
  EXPECT_EQ(fonts.ClaimFont(-1), nullptr);
}

TEST_F(FontStorageTest, TheJapaneseFlagOutlivesTheGuiRoot) {
  // The creator is fetched before Initialize, and its Japanese flag must survive a Destroy and a
  // second Initialize; it is reset at the end so later tests start without it.
  GUI::cGUITextCreator& creator = GUI::gGUI.GetTextCreator();
  creator.SetJapanese(true);
  GUI::gGUI.Initialize(new GUITest::TestParams);
  GUI::gGUI.Destroy();
  GUI::gGUI.Initialize(new GUITest::TestParams);
  EXPECT_TRUE(creator.IsJapanese());
  creator.SetJapanese(false);
}

}  // namespace
