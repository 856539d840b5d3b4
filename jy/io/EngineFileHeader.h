#pragma once

#include <cstdint>

namespace Jy {

// The first 8 bytes of every engine binary file: "JY", 0x1A, 0xCD, then a
// little-endian u32 kind.
struct EngineFileHeader {
  // The four bytes read as one little-endian word.
  static constexpr std::uint32_t magic = 0xCD1A594Au;
  static constexpr std::int32_t size = 8;

  enum Kind : std::uint32_t {
    packageArchive = 5,
    planeTexture = 16,
    cubeTexture = 18,
    model = 32,
    animation = 64,
  };

  std::uint32_t magicWord = 0;
  std::uint32_t kind = 0;

  bool isValid(std::uint32_t expectedKind) const { return magicWord == magic && kind == expectedKind; }
};

}  // namespace Jy
