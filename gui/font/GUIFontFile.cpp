/*
 * Maps file format codes to engine pixel formats and parses a bitmap font file. A bounds-checked
 * little-endian cursor reads the header, and the pixel bytes the format needs are checked against
 * what remains. The pixels are copied into a new plane texture, then the glyph entries are read
 * and each cell is checked against the texture. The texture is handed to the output only once
 * every check has passed.
 */
#include "gui/font/GUIFontFile.h"

#include <cstring>

#include "jy/render/Texture.h"

namespace GUI {

Jy::PixelFormat fontFormatOf(std::int32_t code) {
  switch (code) {
    case 0:
      return Jy::PixelFormat::Ati2_Xbox360;
    case 1:
      return Jy::PixelFormat::Etc1A4_Ctr;
    case 2:
      return Jy::PixelFormat::R8G8B8A8;
    case 3:
      return Jy::PixelFormat::Dxt5;
    case 5:
      return static_cast<Jy::PixelFormat>(88);
    default:
      return Jy::PixelFormat::None;
  }
}

namespace {

struct Cursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool u16(std::uint16_t& value) {
    // A short read leaves both the value and the position untouched.
    if (size - at < 2) return false;
    value = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    return true;
  }
};

bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

bool ParseFontFile(const std::uint8_t* data, std::size_t size, sFontFile& font, std::string& error) {
  // A null buffer counts as empty, so the header read fails.
  Cursor in{data, data != nullptr ? size : 0};
  // Cleared first so a failed parse keeps no texture or glyphs from an earlier call.
  font = sFontFile{};
  if (!in.u16(font.formatCode) || !in.u16(font.width) || !in.u16(font.height))
    return fail(error, "the file is shorter than its header");
  const Jy::PixelFormat format = fontFormatOf(font.formatCode);
  if (format == Jy::PixelFormat::None)
    return fail(error, "texture format code " + std::to_string(font.formatCode) + " is not 0, 1, 2, 3 or 5");
  if (font.width == 0 || font.height == 0) return fail(error, "the texture has no texels");
  // Measured before anything is allocated: the file must hold the bytes.
  const std::int64_t bytes = Jy::pixelLevelSizeInBytes(format, font.width, font.height);
  // Also refuses a size the format yields as zero or negative.
  if (bytes <= 0 || static_cast<std::uint64_t>(bytes) > in.size - in.at)
    return fail(error, "the file holds fewer pixel bytes than its texture needs");
  auto texture = std::make_unique<Jy::PlaneTexture>();
  std::uint8_t* pixels = texture->createPixels(font.width, font.height, format, 1);
  // The copy below uses the computed size, so a buffer of any other size is refused.
  if (pixels == nullptr || texture->pixelsSizeInBytes() != bytes)
    return fail(error, "the texture size is not one the engine takes");
  std::memcpy(pixels, in.data + in.at, static_cast<std::size_t>(bytes));
  in.at += static_cast<std::size_t>(bytes);
  std::uint16_t count = 0;
  if (!in.u16(font.fontSize) || !in.u16(count)) return fail(error, "the file ends before its glyph count");
  if (font.fontSize == 0) return fail(error, "the font size is 0");
  if (count == 0) return fail(error, "the font has no glyph");
  // One check covers all entries at 8 bytes each, so the unchecked reads below cannot run short.
  if (in.size - in.at < std::size_t{count} * 8) return fail(error, "the file ends inside its glyph entries");
  font.glyphs.resize(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    sFontFileGlyph& g = font.glyphs[i];
    in.u16(g.code);
    in.u16(g.x);
    in.u16(g.y);
    in.u16(g.advance);
    // The sums are done in 32 bits: x 120 plus advance 10 is 130, past a 128-wide texture, so that
    // glyph is refused.
    if (std::int32_t{g.x} + g.advance > font.width || std::int32_t{g.y} + font.fontSize > font.height)
      return fail(error, "glyph " + std::to_string(i) + " (code " + std::to_string(g.code) +
                             ") lies outside the texture");
  }
  font.texture = std::move(texture);
  return true;
}

}  // namespace GUI
