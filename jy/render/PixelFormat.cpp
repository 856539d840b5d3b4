/*
 * Sizes of pixel data by format: bits per pixel and alpha come from tables indexed by the format
 * value, block-counted formats have a byte size per 4 x 4 block, and from these follow the bytes
 * of one mip level and the length of a full mip chain. The level size tries the block size first
 * and falls back to the bit table only for valid format values, so None and out-of-range values
 * give 0.
 */
#include "jy/render/PixelFormat.h"

#include <algorithm>

namespace Jy {

const std::uint16_t pixelSizeInBitsTable[kPixelFormatCount] = {
    8,  16, 16, 16, 16, 16, 16, 16, 16, 16,  // 0-9
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // 10-19
    16, 16, 16, 16, 24, 24, 32, 32, 32, 32,  // 20-29
    32, 32, 32, 32, 4,  8,  8,  8,  8,  8,   // 30-39
    2,  2,  4,  4,  2,  2,  4,  4,  4,  32,  // 40-49
    32, 32, 32, 32, 32, 4,  8,  8,  8,  8,   // 50-59
    8,  4,  8,  8,  8,  8,  8,  32, 32, 4,   // 60-69
    8,  8,  8,  8,  24, 32, 4,  8,  24, 24,  // 70-79
    4,  8,  32, 32, 4,  0,  8,  0,  8,  32,  // 80-89
};

const std::uint8_t hasAlphaChannelTable[kPixelFormatCount] = {
    0, 1, 1, 1, 1, 1, 0, 0, 0, 0,  // 0-9
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1,  // 10-19
    1, 1, 0, 0, 0, 0, 0, 0, 0, 0,  // 20-29
    1, 1, 1, 1, 0, 1, 1, 1, 1, 0,  // 30-39
    0, 1, 0, 1, 0, 1, 0, 1, 0, 0,  // 40-49
    0, 1, 0, 0, 1, 0, 1, 1, 1, 1,  // 50-59
    0, 0, 1, 1, 1, 1, 0, 0, 1, 0,  // 60-69
    1, 1, 1, 1, 0, 1, 0, 1, 0, 1,  // 70-79
    0, 1, 0, 1, 0, 0, 1, 0, 1, 0,  // 80-89
};

std::int32_t pixelFormatBlockBytes(PixelFormat format) {
  const auto v = static_cast<std::int32_t>(format);
  // 8-byte blocks: Dxt1, Etc1, Dxt1_Xbox360 and Dxt1_Psp2; the ranges below, such as Dxt2 to Ati2,
  // give 16.
  if (v == 34 || v == 48 || v == 55 || v == 69) return 8;
  if ((v >= 35 && v <= 39) || (v >= 56 && v <= 60) || (v >= 70 && v <= 73)) return 16;
  return 0;
}

std::int64_t pixelLevelSizeInBytes(PixelFormat format, std::int32_t w, std::int32_t h) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (const std::int32_t block = pixelFormatBlockBytes(format); block != 0) {
    // Rounding up: a 6 x 5 Dxt1 level is 2 x 2 blocks of 8 bytes, 32 bytes.
    return std::int64_t{(w + 3) / 4} * ((h + 3) / 4) * block;
  }
  if (!isValidPixelFormat(format)) return 0;
  const std::int64_t bits = std::int64_t{pixelSizeInBitsTable[static_cast<std::int32_t>(format)]} * w * h;
  // A PVRTC 4-bit level of at most 255 bits is given 32 bytes instead of bits / 8.
  if ((format == PixelFormat::Pvrtc4Rgb || format == PixelFormat::Pvrtc4Rgba) && bits <= 255) return 32;
  return bits / 8;
}

std::int32_t fullMipChainLength(std::int32_t width, std::int32_t height) {
  std::int32_t levels = 1;
  // An 8 x 2 image goes 4 x 1, 2 x 1, 1 x 1: four levels; a size of 1 x 1 or below gives one.
  while (width > 1 || height > 1) {
    width = std::max(1, width >> 1);
    height = std::max(1, height >> 1);
    ++levels;
  }
  return levels;
}

}  // namespace Jy
