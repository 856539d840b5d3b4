/*
 * Renders a TrueType font with FreeType into glyph cells of 8-bit coverage, packs the cells into
 * one power-of-two coverage plane, and writes a GUI font file from it. renderFont sizes the face
 * so that ascender to descender fills the cell height, renders U+FFFD first and then each code of
 * the ranges, and hands the cells to pack; makeFont builds cells from '#' art instead.
 * writeFontFile then emits a header, the coverage converted to the chosen texture format, and a
 * table of each glyph's code, position and advance. The table keeps the order in which the cells
 * were made.
 */
#include "tools/guifont/GuiFontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>

#include "jy/core/TexelLayout.h"
#include "jy/render/Texture.h"

namespace GuiFont {

namespace {

// One glyph cell before packing: its code, width and coverage rows.
struct Cell {
  std::uint16_t code = 0;
  std::int32_t width = 0;
  // Row-major, width × fontSize bytes, each 0 to 255.
  std::vector<std::uint8_t> coverage;  // width x fontSize
};

// The smallest power of two not below v; 0 or 1 gives 1, and 300 gives 512.
std::int32_t nextPowerOfTwo(std::int32_t v) {
  std::int32_t p = 1;
  while (p < v) p *= 2;
  return p;
}

// Cells in rows of a texture 512 texels wide (wider for a wider cell), one
// texel apart so that filtering never reaches a neighbour; the height is a
// power of two.
Font pack(std::int32_t fontSize, const std::vector<Cell>& cells) {
  constexpr std::int32_t gap = 1;
  std::int32_t width = 512;
  // The texture is 512 wide unless a cell plus its two gaps needs more, e.g. a cell 600 wide gives
  // 1024.
  for (const Cell& cell : cells) width = std::max(width, nextPowerOfTwo(cell.width + 2 * gap));
  Font font;
  font.fontSize = fontSize;
  font.width = width;
  std::int32_t x = gap;
  std::int32_t y = gap;
  for (const Cell& cell : cells) {
    // Cells go left to right and wrap to a new row, fontSize tall plus a gap, when this cell and
    // its trailing gap would cross the right edge.
    if (x + cell.width + gap > width) {
      x = gap;
      y += fontSize + gap;
    }
    // The stored advance is the cell width.
    font.glyphs.push_back(Glyph{cell.code, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                                static_cast<std::uint16_t>(cell.width)});
    x += cell.width + gap;
  }
  // The height covers the last row and the bottom gap, rounded up; e.g. fontSize 16 with rows at y
  // = 1 and 18 needs 18 + 16 + 1 = 35, giving 64.
  font.height = nextPowerOfTwo(y + fontSize + gap);
  // Texels outside the cells, including the gaps, stay 0.
  font.coverage.assign(static_cast<std::size_t>(font.width) * static_cast<std::size_t>(font.height), 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Glyph& g = font.glyphs[i];
    for (std::int32_t row = 0; row < fontSize; ++row) {
      for (std::int32_t col = 0; col < cells[i].width; ++col) {
        font.coverage[static_cast<std::size_t>(g.y + row) * static_cast<std::size_t>(font.width) + g.x +
                      col] = cells[i].coverage[static_cast<std::size_t>(row * cells[i].width + col)];
      }
    }
  }
  return font;
}

// Little-endian, keeping only the low 16 bits.
void put16(Bytes& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// White texels with the coverage as alpha, in an engine texture.
std::unique_ptr<Jy::PlaneTexture> whiteTexture(const Font& font, Jy::PixelFormat format) {
  auto texture = std::make_unique<Jy::PlaneTexture>();
  // L8A8 takes two bytes per texel, and anything else is filled as four; pixelBytes only passes
  // L8A8 and R8G8B8A8.
  const bool luminance = format == Jy::PixelFormat::L8A8;
  std::uint8_t* pixels = texture->createPixels(font.width, font.height, format, 1);
  const std::size_t n = font.coverage.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (luminance) {
      pixels[2 * i] = 255;
      pixels[2 * i + 1] = font.coverage[i];
    } else {
      pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = 255;
      pixels[4 * i + 3] = font.coverage[i];
    }
  }
  return texture;
}

// ETC1 blocks of plain white (every texel +2 over 255) with the coverage
// in 4-bit alpha, in the handheld's block order, bytes reversed and block
// rows bottom to top.
Bytes etc1A4(const Font& font) {
  // Block counts round up, so an edge block is still written, its texels beyond the texture left
  // at zero alpha.
  const std::int32_t bw = (font.width + 3) / 4;
  const std::int32_t bh = (font.height + 3) / 4;
  Bytes out(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 16, 0);
  for (std::int32_t by = 0; by < bh; ++by) {
    for (std::int32_t bx = 0; bx < bw; ++bx) {
      std::int64_t at = std::int64_t{by} * bw + bx;
      // The block goes where ctrCompressedZig puts it; any result not below the block count falls
      // back to row-major order.
      const std::int64_t zig = static_cast<std::uint32_t>(Jy::ctrCompressedZig(bx, by, bw, bh));
      if (zig < std::int64_t{bw} * bh) at = zig;
      std::uint8_t* block = out.data() + at * 16;
      // The alpha nibbles fill bytes 0 to 7, and bytes 8 to 12 stay 0.
      block[15] = block[14] = block[13] = 0xFF;
      for (std::int32_t p = 0; p < 16; ++p) {
        // Texels run down each block column, starting at the bottom row: p = 0 is x 0, y 3, and p
        // = 5 is x 1, y 2.
        const std::int32_t x = 4 * bx + p / 4;
        const std::int32_t y = 4 * by + 3 - p % 4;
        if (x >= font.width || y >= font.height) continue;
        const std::uint8_t c =
            font.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(font.width) + x];
        // Rounds 0 to 255 to 0 to 15: 255 gives 263 / 17 = 15, 8 gives 0 and 9 gives 1.
        const auto nibble = static_cast<std::uint8_t>((c + 8) / 17);
        // Even p goes in the low nibble of its byte, odd p in the high one.
        block[p / 2] = static_cast<std::uint8_t>(block[p / 2] | (nibble << (4 * (p % 2))));
      }
    }
  }
  return out;
}

// Converts the coverage per format code: 0 is DXT from L8A8 with byte pairs swapped, 1 is ETC1
// with 4-bit alpha, 2 is plain RGBA, 3 is DXT from RGBA, and 5 is the coverage plane itself; any
// other code gives no bytes.
Bytes pixelBytes(const Font& font, std::int32_t code) {
  switch (code) {
    case 0: {
      auto texture = whiteTexture(font, Jy::PixelFormat::L8A8);
      texture->compressToDxt();
      // The pixels are copied out before the texture is freed at the end of the scope.
      Bytes out(texture->pixels, texture->pixels + texture->pixelsSizeInBytes());
      // The big-endian word order of the format.
      for (std::size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
      return out;
    }
    case 1:
      return etc1A4(font);
    case 2:
    case 3: {
      auto texture = whiteTexture(font, Jy::PixelFormat::R8G8B8A8);
      if (code == 3) texture->compressToDxt();
      return Bytes(texture->pixels, texture->pixels + texture->pixelsSizeInBytes());
    }
    case 5:
      return font.coverage;
    default:
      return {};
  }
}

}  // namespace

// Inclusive ranges; renderFont skips 0x20, 0xA0 and 0xFFFD within them.
std::vector<CodeRange> defaultRanges() {
  return {{0x0020, 0x007E}, {0x00A0, 0x00FF}, {0x0100, 0x017F}, {0x2010, 0x2027},
          {0x3000, 0x303F}, {0x3041, 0x3096}, {0x30A0, 0x30FF}, {0xFF01, 0xFF5F}};
}

bool renderFont(const std::string& ttfPath, std::int32_t pixelSize, const std::vector<CodeRange>& ranges,
                Font& font, std::string& error) {
  // Checked before FreeType starts, so there is nothing to free on this return.
  if (pixelSize < 4 || pixelSize > 256) {
    error = "the size must be from 4 to 256 texels";
    return false;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType cannot start";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, ttfPath.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    error = "cannot read the font " + ttfPath;
    return false;
  }
  // The cell holds the ascender to the descender at this size.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  const double units = face->units_per_EM;
  // Sets the nominal size so that ascender minus descender equals pixelSize; e.g. ascender 900 and
  // descender −300 on 1000 units with pixelSize 16 give 16 / 1.2, rounded to 13.
  const double scale = pixelSize / (static_cast<double>(face->ascender - face->descender) / units);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(scale + 0.5));
  // The size's ascender in whole pixels, rounded up from 26.6 fixed point.
  const std::int32_t ascender = static_cast<std::int32_t>((face->size->metrics.ascender + 63) / 64);

  std::vector<Cell> cells;
  // A code with no glyph is skipped, except the replacement, which falls back to glyph index 0,
  // the face's missing glyph, when U+FFFD is absent.
  auto renderCode = [&](std::uint16_t code, bool replacement) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 && !replacement) return;
    // A glyph that fails to load or render is dropped without an error.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    Cell cell;
    cell.code = code;
    // The cell width is the rounded advance, at least 1, so ink beyond the advance or left of the
    // origin is clipped.
    cell.width = std::max<std::int32_t>(1, static_cast<std::int32_t>((slot->advance.x + 32) / 64));
    cell.coverage.assign(static_cast<std::size_t>(cell.width * pixelSize), 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(bitmap.rows); ++row) {
      // The baseline sits `ascender` rows below the cell top; bitmap rows above or below the cell
      // are cut.
      const std::int32_t y = ascender - slot->bitmap_top + row;
      if (y < 0 || y >= pixelSize) continue;
      for (std::int32_t col = 0; col < static_cast<std::int32_t>(bitmap.width); ++col) {
        const std::int32_t x = slot->bitmap_left + col;
        if (x < 0 || x >= cell.width) continue;
        std::uint8_t& texel = cell.coverage[static_cast<std::size_t>(y * cell.width + x)];
        texel = std::max(texel, bitmap.buffer[row * bitmap.pitch + col]);
      }
    }
    cells.push_back(std::move(cell));
  };
  // Rendered first, so it becomes glyph 0.
  renderCode(0xFFFD, true);
  for (const CodeRange& range : ranges) {
    for (std::int32_t code = range.first; code <= range.last; ++code) {
      // The space and the no-break space are the loader's own.
      if (code == 0x20 || code == 0xA0 || code == 0xFFFD) continue;
      renderCode(static_cast<std::uint16_t>(code), false);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  // This fails only if not even the replacement could be rendered.
  if (cells.empty()) {
    error = "no glyph could be rendered";
    return false;
  }
  font = pack(pixelSize, cells);
  // The texture sides must fit the file's u16 fields.
  if (font.width > 0xFFFF || font.height > 0xFFFF) {
    error = "the glyphs do not fit a texture";
    return false;
  }
  return true;
}

bool isFormatCode(std::int32_t code) { return code == 0 || code == 1 || code == 2 || code == 3 || code == 5; }

// An unknown format gives an empty file; otherwise the format, width and height come first, then
// the pixel bytes, the font size, the glyph count and one code, x, y, advance group per glyph.
Bytes writeFontFile(const Font& font, std::int32_t formatCode) {
  if (!isFormatCode(formatCode)) return {};
  Bytes out;
  put16(out, formatCode);
  put16(out, font.width);
  put16(out, font.height);
  const Bytes pixels = pixelBytes(font, formatCode);
  out.insert(out.end(), pixels.begin(), pixels.end());
  put16(out, font.fontSize);
  // The glyph count is written as its low 16 bits.
  put16(out, static_cast<std::int32_t>(font.glyphs.size()));
  for (const Glyph& g : font.glyphs) {
    put16(out, g.code);
    put16(out, g.x);
    put16(out, g.y);
    put16(out, g.advance);
  }
  return out;
}

Font makeFont(std::int32_t fontSize,
              const std::vector<std::pair<std::uint16_t, std::vector<std::string>>>& glyphs) {
  std::vector<Cell> cells;
  // '#' is full coverage and any other character none; rows beyond fontSize and characters past
  // the first row's width are ignored, and short rows leave the rest empty.
  for (const auto& [code, rows] : glyphs) {
    Cell cell;
    cell.code = code;
    // A glyph with no rows still gets a blank cell one texel wide.
    cell.width = rows.empty() ? 1 : static_cast<std::int32_t>(rows[0].size());
    cell.coverage.assign(static_cast<std::size_t>(cell.width * fontSize), 0);
    for (std::int32_t row = 0; row < fontSize && row < static_cast<std::int32_t>(rows.size()); ++row) {
      for (std::int32_t col = 0; col < cell.width && col < static_cast<std::int32_t>(rows[row].size());
           ++col) {
        if (rows[row][col] == '#') cell.coverage[static_cast<std::size_t>(row * cell.width + col)] = 255;
      }
    }
    cells.push_back(std::move(cell));
  }
  return pack(fontSize, cells);
}

}  // namespace GuiFont
