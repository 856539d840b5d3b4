#pragma once

#include <cstdint>

namespace Jy {

// The engine's pixel formats. The numbers are fixed: the texture file maps
// its codes onto them arithmetically and the two tables below are indexed by
// them. Values without a name here are known only to the tables.
enum class PixelFormat : std::int32_t {
  None = -1,
  L8 = 0,
  L8A8 = 1,
  R4G4B4A4 = 2,
  R8G8B8 = 24,
  X8R8G8B8 = 26,
  R8G8B8X8 = 28,
  A8R8G8B8 = 30,
  Format31 = 31,
  R8G8B8A8 = 32,
  Dxt1 = 34,
  Dxt2 = 35,
  Dxt3 = 36,
  Dxt4 = 37,
  Dxt5 = 38,
  Ati2 = 39,
  Pvrtc2Rgb = 40,
  Pvrtc2Rgba = 41,
  Pvrtc4Rgb = 42,
  Pvrtc4Rgba = 43,
  Etc1 = 48,
  Dxt1_Xbox360 = 55,
  Dxt5_Xbox360 = 59,
  Ati2_Xbox360 = 60,
  R8G8B8A8_Psp2 = 68,
  Dxt1_Psp2 = 69,
  Dxt5_Psp2 = 73,
  R8G8B8_Ctr = 74,
  R8G8B8A8_Ctr = 75,
  Etc1_Ctr = 76,
  Etc1A4_Ctr = 77,
  R8G8B8_CtrAlt = 78,
};

inline constexpr std::int32_t kPixelFormatCount = 90;

// Bits per pixel and whether the format carries alpha, by format value.
extern const std::uint16_t pixelSizeInBitsTable[kPixelFormatCount];
extern const std::uint8_t hasAlphaChannelTable[kPixelFormatCount];

inline bool isValidPixelFormat(PixelFormat format) {
  return static_cast<std::int32_t>(format) >= 0 && static_cast<std::int32_t>(format) < kPixelFormatCount;
}

// Bytes of one 4 x 4 block for the formats counted in blocks, else 0.
std::int32_t pixelFormatBlockBytes(PixelFormat format);

// Bytes of one mip level of w x h pixels (each at least 1). Blocks are
// counted rounding up, so a level 6 pixels wide holds two block columns: GL
// wants every texel covered. PVRTC 4-bit levels take at least 32 bytes.
std::int64_t pixelLevelSizeInBytes(PixelFormat format, std::int32_t w, std::int32_t h);

// Levels of a complete mip chain down to 1 x 1.
std::int32_t fullMipChainLength(std::int32_t width, std::int32_t height);

}  // namespace Jy
