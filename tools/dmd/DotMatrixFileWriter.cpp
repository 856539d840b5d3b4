/*
 * Builds the byte images of font and movie files from parsed art. Both start with a u16 count and
 * then repeat one record per glyph or frame, and encodeImageRecord packs each picture's dots for
 * both. Every u16 is little-endian and keeps only the low 16 bits of its value.
 */
#include "tools/dmd/DotMatrixFileWriter.h"

namespace JyTool {

namespace {

// Low byte first; bits above 16 are dropped, e.g. 65536 writes 00 00.
void putU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::uint8_t> encodeImageRecord(const DotMatrixPicture& picture, bool glyph) {
  std::vector<std::uint8_t> out;
  putU16(out, static_cast<std::uint32_t>(picture.width));
  putU16(out, static_cast<std::uint32_t>(picture.height));
  const std::size_t dots = picture.dots.size();
  // Glyphs round up and frames round down: 10 dots give 3 bytes for a glyph but 2 for a frame,
  // which drops the last 2 dots.
  const std::size_t bytes = glyph ? (dots + 3) / 4 : dots / 4;
  for (std::size_t i = 0; i < bytes; ++i) {
    // Starting from 0xFF leaves the unused slots of a glyph's last byte at 3, the transparent
    // value.
    std::uint8_t packed = 0xFF;
    for (std::size_t j = 0; j < 4 && 4 * i + j < dots; ++j) {
      const auto shift = static_cast<std::uint32_t>(2 * j);
      // Dot 4i + j goes to bits 2j and 2j + 1; the mask clears that slot first, and only the dot's
      // low two bits are kept.
      packed = static_cast<std::uint8_t>((packed & ~(3u << shift)) | (picture.dots[4 * i + j] & 3u) << shift);
    }
    out.push_back(packed);
  }
  return out;
}

std::vector<std::uint8_t> encodeFont(const DotMatrixFontArt& font) {
  std::vector<std::uint8_t> out;
  putU16(out, static_cast<std::uint32_t>(font.glyphs.size()));
  for (const DotMatrixGlyphArt& glyph : font.glyphs) {
    putU16(out, glyph.code);
    putU16(out, glyph.advance);
    append(out, encodeImageRecord(glyph.picture, true));
  }
  return out;
}

std::vector<std::uint8_t> encodeMovie(const DotMatrixMovieArt& movie) {
  std::vector<std::uint8_t> out;
  putU16(out, static_cast<std::uint32_t>(movie.frames.size()));
  for (const DotMatrixPicture& frame : movie.frames) append(out, encodeImageRecord(frame, false));
  return out;
}

}  // namespace JyTool
