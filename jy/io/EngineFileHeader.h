#pragma once

#include <cstdint>

namespace Jy {

class InputStream;

// The eight bytes that open every engine binary file: the magic word (the
// bytes "JY", 0x1A, 0xCD read as one little-endian u32) and the file's kind.
struct EngineFileHeader {
  static constexpr std::uint32_t magicValue = 0xCD1A594Au;

  enum Kind : std::uint32_t {
    kindPackage = 5,
    kindPlaneTexture = 16,
    kindCubeTexture = 18,
    kindModel = 32,
    kindAnimation = 64,
  };

  std::uint32_t magic = 0;
  std::uint32_t kind = 0;

  // Both words; a short read takes the stream's error path.
  void fread(InputStream& stream);
  bool isValid(std::uint32_t expectedKind) const { return magic == magicValue && kind == expectedKind; }

  // Reads the header and stops the program unless it is one of expectedKind:
  // nothing after a foreign header can be interpreted.
  static void freadExpecting(InputStream& stream, std::uint32_t expectedKind);
};

}  // namespace Jy
