#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jy/render/PixelFormat.h"

namespace Jy {
class PlaneTexture;
}

namespace GUI {

// The GUI bitmap font file, every number an unsigned little-endian 16-bit
// value: texture format code, texture width and height, the pixel bytes
// (as many as a texture of that format and size holds), the font size (the
// height of every cell), the glyph count N and N entries of code, cell x,
// cell y and advance (the cell's width). The first glyph stands in for
// every code the file lacks.
struct sFontFileGlyph {
  std::uint16_t code = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t advance = 0;
};

struct sFontFile {
  std::uint16_t formatCode = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t fontSize = 0;
  // The texture as read: its pixels in the file's format (the format code's
  // engine format), not yet decompressed.
  std::unique_ptr<Jy::PlaneTexture> texture;
  std::vector<sFontFileGlyph> glyphs;
};

inline constexpr std::int32_t kFontFormatCodeCount = 6;
// The engine pixel format of a format code; None for an invalid code (4
// and above 5).
Jy::PixelFormat fontFormatOf(std::int32_t code);

// Reads a whole font file. False with `error` saying what is wrong when a
// value does not fit: an invalid format code, a texture edge of 0, pixel
// bytes or glyph entries that the file does not hold, a font size of 0, no
// glyph or a cell outside the texture. Bytes after the last entry are
// not read.
bool ParseFontFile(const std::uint8_t* data, std::size_t size, sFontFile& font, std::string& error);

}  // namespace GUI
