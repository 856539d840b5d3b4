#pragma once

#include <cstdint>

#include "jy/render/PlaneTexture.h"

namespace Jy {

class InputStream;

// The engine's uncompressed texture file: a 12-byte header, then the pixels,
// rows top to bottom, nothing after them.
//
//   0  "JYRT"
//   4  u8  version (1)
//   5  u8  format code: 1 RGBA, 2 RGB, 3 L, 4 LA
//   6  u16 width, little-endian (1..PlaneTexture::kMaxEdge)
//   8  u16 height, little-endian (1..PlaneTexture::kMaxEdge)
//  10  u16 reserved, 0
struct RawTextureFile {
  static constexpr std::int32_t kHeaderSize = 12;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr char kMagic[4] = {'J', 'Y', 'R', 'T'};

  // Reads one texture file from the stream's position to its end into the
  // texture. False, with the texture unchanged, for anything that is not a
  // whole, well-formed file: a short or foreign header, an unknown version or
  // format, a size out of range, too few pixel bytes or bytes after them.
  static bool read(InputStream& stream, PlaneTexture& texture);
  static bool read(const std::uint8_t* data, std::int32_t size, PlaneTexture& texture);

  // The texture format of a file's format code; false for a code that is none.
  static bool formatOfCode(std::uint8_t code, PlaneTexture::Format& format);
};

}  // namespace Jy
