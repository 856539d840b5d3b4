#pragma once

// The project's GUI font generator: FreeType renders a TrueType font at a
// chosen pixel size into one texture of glyph cells (white, the coverage in
// alpha), and the writer stores it as a GUI bitmap font file in any of the
// texture format codes the loader reads:
//   0  block-compressed luminance and alpha in the big-endian word order
//      (the loader decompresses it to luminance and alpha)
//   1  ETC1 colour with 4-bit alpha in the handheld block order
//   2  8-bit red, green, blue and alpha
//   3  DXT5
//   5  8 bits per texel, the coverage (the loader widens it to luminance
//      and alpha)

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/font/GUIFontFile.h"

namespace GuiFont {

using Bytes = std::vector<std::uint8_t>;

// A glyph entry of the file: code, cell x and y, advance.
using Glyph = GUI::sFontFileGlyph;

// A font before encoding: the coverage of every texel (row by row, top
// first), the cell height and the glyphs, the replacement glyph first.
struct Font {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t fontSize = 0;
  std::vector<std::uint8_t> coverage;
  std::vector<Glyph> glyphs;
};

struct CodeRange {
  std::uint16_t first;
  std::uint16_t last;
};

// Latin-1, Latin Extended-A, CJK punctuation, hiragana and katakana; codes
// the font file lacks are left out (they draw the replacement glyph).
std::vector<CodeRange> defaultRanges();

// Renders the TrueType file at a cell height of pixelSize texels; the
// first glyph is U+FFFD (the font's missing-glyph box when it has none).
// False with a message when the file cannot be rendered.
bool renderFont(const std::string& ttfPath, std::int32_t pixelSize, const std::vector<CodeRange>& ranges,
                Font& font, std::string& error);

// Whether the format code is one the writer (and the loader) knows.
bool isFormatCode(std::int32_t code);
// The whole font file. An unknown format code gives no bytes.
Bytes writeFontFile(const Font& font, std::int32_t formatCode);

// A font of hand-made cells for tests: each glyph `advance` texels wide,
// lit (coverage 255) where `lit` says, laid out left to right.
Font makeFont(std::int32_t fontSize,
              const std::vector<std::pair<std::uint16_t, std::vector<std::string>>>& glyphs);

}  // namespace GuiFont
