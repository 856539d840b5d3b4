// The texture tools: mip levels, tinting, format changes, block
// (de)compression, alpha and the conversions to and from other platforms'
// texture forms. All work on the pixel array in main memory.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/core/TexelLayout.h"
#include "jy/render/Dxt.h"
#include "jy/render/Texture.h"

namespace Jy {

namespace {

std::int32_t value(PixelFormat format) { return static_cast<std::int32_t>(format); }
PixelFormat formatOf(std::int32_t v) { return static_cast<PixelFormat>(v); }
bool isPowerOfTwo(std::int32_t v) { return v > 0 && (v & (v - 1)) == 0; }
// Finds the top set bit, e.g. 12 gives 31 - 28 = 3. Zero and negatives return 0, so __builtin_clz
// never sees 0.
std::int32_t floorLog2(std::int32_t v) {
  return v > 0 ? 31 - __builtin_clz(static_cast<std::uint32_t>(v)) : 0;
}
// The three families are the same formats under fixed offsets. Xbox values are the plain DXT
// values plus 21, and PSP2 values are the plain values plus 35. The conversions below move between
// them by those offsets.
bool isDxt(std::int32_t v) { return v >= 34 && v <= 38; }
bool isXboxDxt(std::int32_t v) { return v >= 55 && v <= 59; }
bool isPsp2Dxt(std::int32_t v) { return v >= 69 && v <= 73; }

// Bytes of the first `levels` levels of one face or plane.
std::int64_t chainBytes(PixelFormat format, std::int32_t w, std::int32_t h, std::int32_t levels) {
  // Sums the level sizes, halving both sides once per level.
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < levels; ++i) total += pixelLevelSizeInBytes(format, w >> i, h >> i);
  return total;
}

// Exchanges the two bytes of every 16-bit word.
void swapWords(std::uint8_t* data, std::int64_t bytes) {
  // If the byte count is odd, the last byte is left as it is.
  for (std::int64_t i = 0; i + 1 < bytes; i += 2) std::swap(data[i], data[i + 1]);
}

// One face (or the whole plane) of a pixel array: its size and levels.
struct Chain {
  // A view into an array. Neither it nor forEachLevel owns or frees the memory.
  std::uint8_t* pixels;
  PixelFormat format;
  std::int32_t width;
  std::int32_t height;
  std::int32_t levels;
};

// Calls f(level, w, h, level pointer) for every level.
template <class F>
void forEachLevel(const Chain& chain, F&& f) {
  std::uint8_t* at = chain.pixels;
  for (std::int32_t i = 0; i < chain.levels; ++i) {
    // Each side is clamped to 1. For example, 8 x 2 with four levels gives 8 x 2, 4 x 1, 2 x 1 and
    // 1 x 1.
    const std::int32_t w = std::max(1, chain.width >> i);
    const std::int32_t h = std::max(1, chain.height >> i);
    f(i, w, h, at);
    // Levels lie back to back, largest first, and each one advances the pointer by its own size.
    at += pixelLevelSizeInBytes(chain.format, w, h);
  }
}

// ------------------------------------------------------------ tinting

std::uint8_t tintChannel(std::int32_t s) { return static_cast<std::uint8_t>((s >> 17) | 128); }

// Tints one colour towards channel `tint` (0 red, 1 green, 2 blue).
void tintRgb(std::uint8_t* rgb, std::int32_t tint) {
  // The weights sum to 65536, so s >> 16 is the rounded luma from 0 to 255. tintChannel keeps half
  // of it and sets bit 7, so the tinted channel runs from 128 (black) to 255 (white). Each other
  // channel becomes a quarter of its value plus the luma; for white that is (255 + 255) >> 2 =
  // 127.
  const std::int32_t s = 19595 * rgb[0] + 38470 * rgb[1] + 7471 * rgb[2] + 32768;
  const std::int32_t luma = s >> 16;
  for (std::int32_t k = 0; k < 3; ++k) {
    rgb[k] = k == tint ? tintChannel(s) : static_cast<std::uint8_t>((rgb[k] + luma) >> 2);
  }
}

// Each 5- or 6-bit channel is widened to 8 bits by repeating its top bits, so 31 becomes 255.
// After tinting, the channels are narrowed by factors of 31/255 and 63/255 and rounded; for
// example, 255 goes back to 31.
std::uint16_t tint565(std::uint16_t c, std::int32_t tint) {
  const std::int32_t r5 = c >> 11;
  const std::int32_t g6 = (c >> 5) & 63;
  const std::int32_t b5 = c & 31;
  std::uint8_t rgb[3] = {static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2)),
                         static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4)),
                         static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2))};
  tintRgb(rgb, tint);
  const auto r = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(rgb[0]) * 0.121568635f));
  const auto g = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(rgb[1]) * 0.24705884f));
  const auto b = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(rgb[2]) * 0.121568635f));
  return static_cast<std::uint16_t>(std::min(r, 31) << 11 | std::min(g, 63) << 5 | std::min(b, 31));
}

// Tints a colour block's end points, keeping its mode.
void tintColorBlock(std::uint8_t* block, std::int32_t tint) {
  // A colour block holds two little-endian 565 end points in bytes 0-3 and 2-bit indices in bytes
  // 4-7. c0 > c1 selects four-colour mode; otherwise the block is in three-colour mode.
  const std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
  const std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
  std::uint16_t n0 = tint565(c0, tint);
  std::uint16_t n1 = tint565(c1, tint);
  if (c0 > c1) {
    // If tinting swapped the end points' order, they are swapped back. XOR 0x55 flips each index's
    // low bit (0 and 1, 2 and 3 trade places), which keeps every pixel's colour in four-colour
    // mode.
    if (n0 < n1) {
      std::swap(n0, n1);
      for (std::int32_t i = 4; i < 8; ++i) block[i] ^= 0x55;
    } else if (n0 == n1) {
      std::memset(block + 4, 0, 4);
    }
  } else if (n1 < n0) {
    std::swap(n0, n1);
    for (std::int32_t i = 4; i < 8; ++i) {
      const std::uint8_t b = block[i];
      block[i] = static_cast<std::uint8_t>(b ^ ((b >> 1) & 0x55) ^ 0x55);
    }
  }
  block[0] = static_cast<std::uint8_t>(n0);
  block[1] = static_cast<std::uint8_t>(n0 >> 8);
  block[2] = static_cast<std::uint8_t>(n1);
  block[3] = static_cast<std::uint8_t>(n1 >> 8);
}

// ------------------------------------------------------------ decoding

// Decodes one DXT level into `out` of `outBytes` bytes a pixel (3 or 4; the
// alpha byte is written only with 4). Pixels outside the level are left out.
void decodeDxtLevel(std::int32_t format, const std::uint8_t* blocks, std::int32_t w, std::int32_t h,
                    std::uint8_t* out, std::int32_t outBytes) {
  // Only format 34 uses 8-byte blocks. The decoders fill 16 pixels in row order, 3 colour bytes
  // each.
  const std::int32_t blockBytes = format == 34 ? 8 : 16;
  for (std::int32_t by = 0; by < (h + 3) / 4; ++by) {
    for (std::int32_t bx = 0; bx < (w + 3) / 4; ++bx, blocks += blockBytes) {
      std::uint8_t rgb[48];
      std::uint8_t alpha[16];
      if (format == 34) {
        Dxt::decompressDxt1(blocks, rgb);
      } else if (format == 36) {
        Dxt::decompressDxt3(blocks, rgb, alpha);
      } else {
        Dxt::decompressDxt5(blocks, rgb, alpha);
      }
      for (std::int32_t i = 0; i < 16; ++i) {
        const std::int32_t x = 4 * bx + i % 4;
        const std::int32_t y = 4 * by + i / 4;
        // Blocks on the edge are clipped. For example, with w = 6 the second block column writes
        // only x = 4 and x = 5.
        if (x >= w || y >= h) continue;
        std::uint8_t* pixel = out + (std::int64_t{y} * w + x) * outBytes;
        std::memcpy(pixel, rgb + 3 * i, 3);
        if (outBytes == 4) pixel[3] = alpha[i];
      }
    }
  }
}

// These are the ETC1 intensity tables. Each row holds a table's two magnitudes, and the index bit
// decides the sign.
constexpr std::int32_t kEtc1Modifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                               {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// One ETC1 block (8 bytes, big-endian word) to 16 RGB pixels indexed
// column by column (pixel x * 4 + y).
void decodeEtc1Block(const std::uint8_t* block, std::uint8_t rgb[16][3]) {
  // The eight bytes form one big-endian 64-bit word. field(high, count) extracts count bits whose
  // top bit is high; for example, field(39, 3) is bits 37 to 39.
  std::uint64_t bits = 0;
  for (std::int32_t i = 0; i < 8; ++i) bits = bits << 8 | block[i];
  const auto field = [bits](std::int32_t high, std::int32_t count) {
    return static_cast<std::int32_t>((bits >> (high - count + 1)) & ((1u << count) - 1));
  };
  std::int32_t base[2][3];
  // Bit 33 set means differential mode: a 5-bit base plus a signed 3-bit delta for the second
  // subblock. Otherwise there are two separate 4-bit bases, and multiplying by 17 widens 15 to
  // 255.
  if ((bits >> 33) & 1) {
    for (std::int32_t k = 0; k < 3; ++k) {
      const std::int32_t c = field(63 - 8 * k, 5);
      std::int32_t d = field(58 - 8 * k, 3);
      // The delta is a 3-bit two's-complement value, so 4 to 7 mean -4 to -1.
      if (d >= 4) d -= 8;
      // The sum wraps into 5 bits. For example, c = 30 and d = 3 give 33 & 31 = 1.
      const std::int32_t c2 = (c + d) & 31;
      base[0][k] = (c << 3) | (c >> 2);
      base[1][k] = (c2 << 3) | (c2 >> 2);
    }
  } else {
    for (std::int32_t k = 0; k < 3; ++k) {
      base[0][k] = field(63 - 8 * k, 4) * 17;
      base[1][k] = field(59 - 8 * k, 4) * 17;
    }
  }
  const std::int32_t table[2] = {field(39, 3), field(36, 3)};
  // Bit 32 set splits the block into top and bottom halves; clear splits it into left and right
  // halves.
  const bool flip = (bits >> 32) & 1;
  for (std::int32_t p = 0; p < 16; ++p) {
    const std::int32_t x = p / 4;
    const std::int32_t y = p % 4;
    const std::int32_t sub = flip ? (y >= 2) : (x >= 2);
    // The index's high bit is at 16 + p and its low bit at p. p runs down each column, so p = x *
    // 4 + y.
    const std::int32_t index = static_cast<std::int32_t>(((bits >> (16 + p)) & 1) << 1 | ((bits >> p) & 1));
    const std::int32_t magnitude = kEtc1Modifiers[table[sub]][index & 1];
    // The low bit picks the larger magnitude and the high bit negates. For example, table 0 with
    // index 3 gives -8.
    const std::int32_t modifier = index & 2 ? -magnitude : magnitude;
    for (std::int32_t k = 0; k < 3; ++k)
      rgb[p][k] = static_cast<std::uint8_t>(std::clamp(base[sub][k] + modifier, 0, 255));
  }
}

// An ETC1 level (plain or in the handheld's block order) to 4-byte pixels.
void decodeEtc1Level(std::int32_t format, const std::uint8_t* blocks, std::int64_t bytes, std::int32_t w,
                     std::int32_t h, std::uint8_t* out) {
  // Every format except 48 uses the handheld's block order. Format 77 has 16-byte units with alpha
  // nibbles in bytes 0-7.
  const bool ctr = format != 48;
  const bool withAlpha = format == 77;
  const std::int32_t bw = (w + 3) / 4;
  const std::int32_t bh = (h + 3) / 4;
  const std::int32_t unit = withAlpha ? 16 : 8;
  for (std::int32_t by = 0; by < bh; ++by) {
    for (std::int32_t bx = 0; bx < bw; ++bx) {
      std::int64_t at = std::int64_t{by} * bw + bx;
      if (ctr) {
        // Block positions come from ctrCompressedZig; a position beyond the level's block count
        // falls back to row order.
        const std::int64_t zig = static_cast<std::uint32_t>(ctrCompressedZig(bx, by, bw, bh));
        if (zig < std::int64_t{bw} * bh) at = zig;
      }
      // The handheld forms count a level by its pixels: levels below 4 x 4
      // hold less than a block, and what they lack stays black.
      if ((at + 1) * unit > bytes) continue;
      const std::uint8_t* source = blocks + at * unit;
      std::uint8_t color[8];
      // The handheld stores the colour word with its bytes reversed. With alpha, the colour bytes
      // are read from byte 15 down to byte 8.
      for (std::int32_t i = 0; i < 8; ++i) color[i] = ctr ? source[unit - 1 - i] : source[i];
      std::uint8_t rgb[16][3];
      decodeEtc1Block(color, rgb);
      for (std::int32_t p = 0; p < 16; ++p) {
        const std::int32_t x = 4 * bx + p / 4;
        // The handheld stores each block's rows bottom to top.
        const std::int32_t y = 4 * by + (ctr ? 3 - p % 4 : p % 4);
        if (x >= w || y >= h) continue;
        std::uint8_t* pixel = out + (std::int64_t{y} * w + x) * 4;
        std::memcpy(pixel, rgb[p], 3);
        // Pixel p's alpha is a nibble of byte p / 2, the low nibble for even p. Multiplying by 17
        // widens it, so 15 becomes 255. Formats without alpha write 255.
        pixel[3] = withAlpha ? static_cast<std::uint8_t>(17 * ((source[p / 2] >> (4 * (p % 2))) & 15)) : 255;
      }
    }
  }
}

// ------------------------------------------------------------ console orders

// Puts every level's elements in Morton order (or back to linear order).
// Elements are pixels of 4 bytes for R8G8B8A8_Psp2, else blocks. An index
// beyond a level's elements (sides that are not powers of two) keeps the
// element where it is.
void mortonChain(const Chain& chain, std::uint8_t* out, bool toMorton) {
  // Blocks use their own byte size and a grid of 4 x 4 pixel cells. Uncompressed pixels are 4-byte
  // units on the plain pixel grid.
  const std::int32_t block = pixelFormatBlockBytes(chain.format);
  std::int64_t offset = 0;
  forEachLevel(chain, [&](std::int32_t, std::int32_t w, std::int32_t h, std::uint8_t* level) {
    const std::int32_t unit = block != 0 ? block : 4;
    const std::int32_t gw = block != 0 ? (w + 3) / 4 : w;
    const std::int32_t gh = block != 0 ? (h + 3) / 4 : h;
    const std::int64_t count = std::int64_t{gw} * gh;
    std::uint8_t* target = out + offset;
    for (std::int32_t y = 0; y < gh; ++y) {
      for (std::int32_t x = 0; x < gw; ++x) {
        const std::int64_t linear = std::int64_t{y} * gw + x;
        std::int64_t morton =
            static_cast<std::uint32_t>(psp2MortonInterleave(x, floorLog2(gw), y, floorLog2(gh)));
        if (morton >= count) morton = linear;
        // One loop serves both directions: toMorton only decides which of the two indices is read
        // and which is written.
        const std::int64_t from = toMorton ? linear : morton;
        const std::int64_t to = toMorton ? morton : linear;
        std::memcpy(target + to * unit, level + from * unit, static_cast<std::size_t>(unit));
      }
    }
    // Output levels are placed at the running sum of count * unit.
    offset += count * unit;
  });
}

// ------------------------------------------------------------ array swaps

// Gives a plane texture a new array of `bytes`, filled by `fill`.
template <class F>
void replacePlane(PlaneTexture& texture, PixelFormat format, std::int64_t bytes, F&& fill) {
  // The new array is filled while the old one is still readable, because fill reads
  // texture.pixels. Only then is the old array freed and replaced. Callers set width, height and
  // nMipmaps themselves afterwards.
  std::uint8_t* array = texture.allocate(bytes);
  fill(array);
  texture.freeFromMainMemory();
  texture.pixels = array;
  texture.format = format;
}

// Same order as replacePlane, with room for six faces of faceBytes each.
template <class F>
void replaceCube(CubeTexture& texture, PixelFormat format, std::int64_t faceBytes, F&& fill) {
  std::uint8_t* array = texture.allocate(6 * faceBytes);
  fill(array);
  texture.freeFromMainMemory();
  texture.pixels = array;
  texture.format = format;
}

// Declared here so that PlaneTexture::decompress can call it before its definition below.
bool undoConsoleForms(PlaneTexture& texture);

// The parameters of the second pass after a CTR conversion decompressed:
// compressing first again would undo the decompression for ever.
Texture::ConvertParameters decompressed(Texture::ConvertParameters parameters) {
  parameters.dxtFirst = false;
  parameters.pvrtcFirst = false;
  return parameters;
}

// No PVRTC or ETC1 compressor is built in: true when the texture needs
// none (it has the format, or its alpha form), else a message and false.
bool alreadyCompressed(const Texture& texture, PixelFormat format, PixelFormat wanted,
                       ExporterMessages& messages) {
  // A texture in the RGBA form of a PVRTC format counts as already having the RGB form.
  if (wanted == format || (wanted == PixelFormat::Pvrtc2Rgb && format == PixelFormat::Pvrtc2Rgba) ||
      (wanted == PixelFormat::Pvrtc4Rgb && format == PixelFormat::Pvrtc4Rgba)) {
    return true;
  }
  // The message names the texture and the numeric format asked for. The false return ends the
  // conversion.
  messages.append(PureString("texture '%n': no compressor for pixel format %n\n"), texture.name,
                  value(wanted));
  return false;
}

}  // namespace

// ------------------------------------------------------------ box filters

namespace {

// Each destination pixel is the rounded mean of a 2^log2x by 2^log2y box of source pixels. For
// example, log2x = log2y = 1 gives shift 2 and round 2, so the result is (sum + 2) >> 2.
template <std::int32_t Bytes>
void scaleDown(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::int32_t sourcePitch,
               std::uint8_t* destination, std::int32_t destinationPitch, std::int32_t log2x,
               std::int32_t log2y) {
  log2x = std::clamp(log2x, 0, 14);
  log2y = std::clamp(log2y, 0, 14);
  const std::int32_t shift = log2x + log2y;
  const std::int32_t round = shift > 0 ? 1 << (shift - 1) : 0;
  // For example, width 5 with log2x 1 gives dw 2. Those two boxes cover columns 0 to 3, and column
  // 4 is not read.
  const std::int32_t dw = std::max(1, width >> log2x);
  const std::int32_t dh = std::max(1, height >> log2y);
  for (std::int32_t dy = 0; dy < dh; ++dy) {
    std::uint8_t* out = destination + std::int64_t{dy} * destinationPitch;
    for (std::int32_t dx = 0; dx < dw; ++dx) {
      std::int32_t sum[Bytes] = {};
      for (std::int32_t j = 0; j < 1 << log2y; ++j) {
        // A box larger than the source repeats its last row and column.
        const std::int32_t sy = std::min((dy << log2y) + j, height - 1);
        const std::uint8_t* row = source + std::int64_t{sy} * sourcePitch;
        for (std::int32_t i = 0; i < 1 << log2x; ++i) {
          // Columns past the edge repeat the last one, just as rows do.
          const std::uint8_t* pixel = row + std::int64_t{std::min((dx << log2x) + i, width - 1)} * Bytes;
          for (std::int32_t k = 0; k < Bytes; ++k) sum[k] += pixel[k];
        }
      }
      for (std::int32_t k = 0; k < Bytes; ++k)
        out[dx * Bytes + k] = static_cast<std::uint8_t>((sum[k] + round) >> shift);
    }
  }
}

}  // namespace

// Instantiates the filter for 3-byte pixels. Pitches are in bytes.
void scaleDown_log_rgb888(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                          std::int32_t sourcePitch, std::uint8_t* destination, std::int32_t destinationPitch,
                          std::int32_t log2x, std::int32_t log2y) {
  scaleDown<3>(source, width, height, sourcePitch, destination, destinationPitch, log2x, log2y);
}

// Instantiates the filter for 4-byte pixels.
void scaleDown_log_rgba8888(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                            std::int32_t sourcePitch, std::uint8_t* destination,
                            std::int32_t destinationPitch, std::int32_t log2x, std::int32_t log2y) {
  scaleDown<4>(source, width, height, sourcePitch, destination, destinationPitch, log2x, log2y);
}

// ------------------------------------------------------------ plane: mip levels

bool PlaneTexture::dropBottomMipmaps(ExporterMessages&) {
  // Copies level 0 alone into an array of exactly its size.
  if (nMipmaps <= 1) return true;
  const std::int64_t bytes = pixelLevelSizeInBytes(format, width, height);
  replacePlane(*this, format, bytes, [&](std::uint8_t* array) { std::memcpy(array, pixels, bytes); });
  nMipmaps = 1;
  return true;
}

// Only the listed format values pass; any other format is fatal.
void PlaneTexture::dropTopMipmap(std::int32_t n) {
  const std::int32_t v = value(format);
  if (!(v == 24 || v == 26 || v == 28 || v == 30 || v == 32 || isDxt(v) || isXboxDxt(v) ||
        (v >= 69 && v <= 81))) {
    JY_FATAL("dropTopMipmap: pixel format without mip levels to drop");
  }
  // n must leave at least one level. Zero changes nothing.
  if (n < 0 || n >= nMipmaps) JY_FATAL("dropTopMipmap: as many levels dropped as the texture has");
  if (n == 0) return;
  const std::int64_t before = pixelsSizeInBytes();
  const std::int32_t newWidth = std::max(1, width >> n);
  const std::int32_t newHeight = std::max(1, height >> n);
  // Levels are stored largest first, so the kept levels are the last `after` bytes. For example,
  // levels of 256, 64, 16 and 4 bytes with n = 1 keep the 84 bytes that start at offset 256.
  const std::int64_t after = chainBytes(format, newWidth, newHeight, nMipmaps - n);
  replacePlane(*this, format, after,
               [&](std::uint8_t* array) { std::memcpy(array, pixels + (before - after), after); });
  width = newWidth;
  height = newHeight;
  nMipmaps -= n;
}

void PlaneTexture::dropTopMipmapIfPossible(std::int32_t n) {
  // The count is clamped so one level always remains; an n of zero or less does nothing.
  const std::int32_t drop = std::min(n, nMipmaps - 1);
  if (drop > 0) dropTopMipmap(drop);
}

bool PlaneTexture::generateMissingMipmaps(ExporterMessages&) {
  const std::int32_t bytesPerPixel = format == PixelFormat::R8G8B8 ? 3 : 4;
  if (format != PixelFormat::R8G8B8 && format != PixelFormat::A8R8G8B8 && format != PixelFormat::R8G8B8A8) {
    JY_FATAL("generateMissingMipmaps: pixel format not filtered");
  }
  if (nMipmaps < 1 || pixels == nullptr) JY_FATAL("generateMissingMipmaps: no level 0 in main memory");
  const std::int32_t chain = fullMipChainLength(width, height);
  // A full chain needs no work.
  if (nMipmaps >= chain) return true;
  const std::int64_t kept = pixelsSizeInBytes();
  replacePlane(*this, format, chainBytes(format, width, height, chain), [&](std::uint8_t* array) {
    std::memcpy(array, pixels, kept);
    std::uint8_t* level = array + kept;
    // Each new level is filtered straight from level 0, not from the level above it. The box size
    // comes from width / w. For example, width 16 at level 3 gives w = 2 and fx = 3, an
    // 8-pixel-wide box. Width 12 at level 3 gives w = 1 and fx = 3, so columns 0 to 7 are
    // averaged.
    for (std::int32_t i = nMipmaps; i < chain; ++i) {
      const std::int32_t w = std::max(1, width >> i);
      const std::int32_t h = std::max(1, height >> i);
      const std::int32_t fx = floorLog2(width / w);
      const std::int32_t fy = floorLog2(height / h);
      (bytesPerPixel == 3 ? scaleDown_log_rgb888 : scaleDown_log_rgba8888)(
          pixels, width, height, width * bytesPerPixel, level, w * bytesPerPixel, fx, fy);
      level += std::int64_t{w} * h * bytesPerPixel;
    }
  });
  // nMipmaps is changed only after the new array is in place.
  nMipmaps = chain;
  return true;
}

// Tints level i red, green or blue in turn by i % 3, so level 3 is red again.
void PlaneTexture::tintMipmaps() {
  const std::int32_t v = value(format);
  const Chain chain{pixels, format, width, height, nMipmaps};
  forEachLevel(chain, [&](std::int32_t i, std::int32_t w, std::int32_t h, std::uint8_t* level) {
    const std::int32_t tint = i % 3;
    const std::int64_t bytes = pixelLevelSizeInBytes(format, w, h);
    if (v == 24 || v == 32 || v == 26 || v == 30) {
      const std::int32_t size = v == 24 ? 3 : 4;
      // Formats 26 and 30 keep their colour at bytes 1-3; the other formats keep it at bytes 0-2.
      const std::int32_t first = v == 26 || v == 30 ? 1 : 0;
      for (std::int64_t at = 0; at < bytes; at += size) tintRgb(level + at + first, tint);
    } else if (v == 34) {
      // Format 34 blocks hold colour only. Formats 35 to 38 keep the colour block in the second 8
      // bytes.
      for (std::int64_t at = 0; at < bytes; at += 8) tintColorBlock(level + at, tint);
    } else if (v >= 35 && v <= 38) {
      for (std::int64_t at = 0; at < bytes; at += 16) tintColorBlock(level + at + 8, tint);
    } else if (isXboxDxt(v)) {
      // Xbox blocks have each 16-bit word byte-swapped. The colour half is swapped into plain
      // order, tinted, then swapped back.
      const std::int32_t block = v == 55 ? 8 : 16;
      for (std::int64_t at = 0; at < bytes; at += block) {
        std::uint8_t* color = level + at + (block - 8);
        swapWords(color, 8);
        tintColorBlock(color, tint);
        swapWords(color, 8);
      }
    } else {
      JY_FATAL("tintMipmaps: pixel format not tinted");
    }
  });
}

// ------------------------------------------------------------ plane: formats

void PlaneTexture::convertTo(PixelFormat newFormat) {
  // Only R8G8B8A8 to L8A8 is supported; any other pair is fatal.
  if (format != PixelFormat::R8G8B8A8 || newFormat != PixelFormat::L8A8) {
    JY_FATAL("convertTo: only R8G8B8A8 becomes L8A8");
  }
  const std::int64_t pixelCount = pixelsSizeInBytes() / 4;
  replacePlane(*this, newFormat, pixelCount * 2, [&](std::uint8_t* array) {
    for (std::int64_t i = 0; i < pixelCount; ++i) {
      const std::uint8_t* p = pixels + 4 * i;
      // Luma uses the same rounded weights as tintRgb; alpha is copied unchanged.
      array[2 * i] = static_cast<std::uint8_t>((19595 * p[0] + 38470 * p[1] + 7471 * p[2] + 32768) >> 16);
      array[2 * i + 1] = p[3];
    }
  });
}

void PlaneTexture::decompress() {
  Dxt::initialize();
  std::int32_t v = value(format);
  // Xbox forms are swapped back in place and move down 21 values to their plain form, so they are
  // decoded below like plain blocks.
  if (v >= 55 && v <= 60) {
    swapWords(pixels, pixelsSizeInBytes());
    format = formatOf(v - 21);
  }
  // PSP2 forms are put back into linear order first.
  if (isPsp2Dxt(value(format))) undoConsoleForms(*this);
  v = value(format);
  // These formats are returned unchanged.
  switch (v) {
    case 24:
    case 26:
    case 28:
    case 30:
    case 32:
    case 68:
    case 74:
      return;
    default:
      break;
  }
  // With no decoder available, these are fatal whenever the texture has levels.
  if (v == 40 || v == 41 || v == 42 || v == 43) {
    if (nMipmaps > 0) JY_FATAL("decompress: no PVRTC decoder");
    return;
  }
  PixelFormat decoded;
  std::int32_t outBytes;
  if (v == 34) {
    decoded = PixelFormat::R8G8B8;
    outBytes = 3;
  } else if (v == 36 || v == 38) {
    decoded = PixelFormat::R8G8B8A8;
    outBytes = 4;
  } else if (v == 39) {
    decoded = PixelFormat::L8A8;
    outBytes = 2;
  } else if (v == 48 || v == 76) {
    decoded = PixelFormat::R8G8B8X8;
    outBytes = 4;
  } else if (v == 77 || v == 75) {
    decoded = PixelFormat::R8G8B8A8;
    outBytes = 4;
  } else {
    JY_FATAL("decompress: pixel format not decoded");
  }
  const Chain chain{pixels, format, width, height, nMipmaps};
  std::int64_t total = 0;
  // The output size sums w * h * outBytes per level. For example, 8 x 8 with three levels and
  // outBytes 3 gives 192 + 48 + 12 = 252.
  forEachLevel(chain, [&](std::int32_t, std::int32_t w, std::int32_t h, std::uint8_t*) {
    total += std::int64_t{w} * h * outBytes;
  });
  replacePlane(*this, decoded, total, [&](std::uint8_t* array) {
    // Zeroing keeps black any pixels the ETC1 decoder skips.
    std::memset(array, 0, static_cast<std::size_t>(total));
    std::uint8_t* out = array;
    forEachLevel(chain, [&](std::int32_t, std::int32_t w, std::int32_t h, std::uint8_t* level) {
      if (v == 34 || v == 36 || v == 38) {
        decodeDxtLevel(v, level, w, h, out, outBytes);
      } else if (v == 39) {
        // Each 16-byte block holds two alpha-style blocks: luminance in the first 8 bytes and
        // alpha in the second.
        const std::uint8_t* block = level;
        for (std::int32_t by = 0; by < (h + 3) / 4; ++by) {
          for (std::int32_t bx = 0; bx < (w + 3) / 4; ++bx, block += 16) {
            std::uint8_t l[16];
            std::uint8_t a[16];
            Dxt::decompressDxt5Alpha(block, l);
            Dxt::decompressDxt5Alpha(block + 8, a);
            for (std::int32_t i = 0; i < 16; ++i) {
              const std::int32_t x = 4 * bx + i % 4;
              const std::int32_t y = 4 * by + i / 4;
              if (x >= w || y >= h) continue;
              out[(std::int64_t{y} * w + x) * 2] = l[i];
              out[(std::int64_t{y} * w + x) * 2 + 1] = a[i];
            }
          }
        }
      } else if (v == 75) {
        // Pixels sit in ctrUncompressedZig order with their four bytes reversed. They are read
        // back into row order; a position past the level falls back to row order.
        for (std::int32_t y = 0; y < h; ++y) {
          for (std::int32_t x = 0; x < w; ++x) {
            std::int64_t from = static_cast<std::uint32_t>(ctrUncompressedZig(x, y, w, h));
            if (from >= std::int64_t{w} * h) from = std::int64_t{y} * w + x;
            const std::uint8_t* p = level + 4 * from;
            std::uint8_t* q = out + 4 * (std::int64_t{y} * w + x);
            q[0] = p[3];
            q[1] = p[2];
            q[2] = p[1];
            q[3] = p[0];
          }
        }
      } else {
        // The level's stored byte size is passed so decodeEtc1Level can skip blocks that small
        // levels do not hold.
        decodeEtc1Level(v, level, pixelLevelSizeInBytes(formatOf(v), w, h), w, h, out);
      }
      out += std::int64_t{w} * h * outBytes;
    });
  });
}

void PlaneTexture::compressToDxt() {
  Dxt::initialize();
  const std::int32_t v = value(format);
  // Formats that are already block-compressed are returned unchanged.
  if (isDxt(v) || v == 39 || isXboxDxt(v) || v == 60 || isPsp2Dxt(v) || v == 84 || v == 86 || v == 88) return;
  PixelFormat compressed;
  std::int32_t size;
  std::int32_t color;  // offset of red in a pixel
  std::int32_t alpha = -1;
  // Format 1 has 2-byte pixels. Each channel is packed as its own alpha-style block, giving 16
  // bytes per block.
  if (v == 1) {
    compressed = PixelFormat::Ati2;
    size = 2;
    color = 0;
  } else if (v == 24 || v == 26 || v == 28) {
    compressed = PixelFormat::Dxt1;
    size = v == 24 ? 3 : 4;
    color = v == 26 ? 1 : 0;
  } else if (v == 30 || v == 32) {
    compressed = PixelFormat::Dxt5;
    size = 4;
    color = v == 30 ? 1 : 0;
    // Alpha is at byte 0 for format 30, whose colour is at bytes 1-3, and at byte 3 for format 32.
    alpha = v == 30 ? 0 : 3;
  } else {
    JY_FATAL("compressToDxt: pixel format not compressed");
  }
  const Chain chain{pixels, format, width, height, nMipmaps};
  const std::int64_t bytes = chainBytes(compressed, width, height, nMipmaps);
  replacePlane(*this, compressed, bytes, [&](std::uint8_t* array) {
    std::uint8_t* out = array;
    forEachLevel(chain, [&](std::int32_t, std::int32_t w, std::int32_t h, std::uint8_t* level) {
      for (std::int32_t by = 0; by < (h + 3) / 4; ++by) {
        for (std::int32_t bx = 0; bx < (w + 3) / 4; ++bx) {
          // Levels smaller than a block repeat their pixels.
          std::uint8_t rgb[48];
          std::uint8_t a[16];
          for (std::int32_t i = 0; i < 16; ++i) {
            const std::int32_t x = (4 * bx + i % 4) % w;
            const std::int32_t y = (4 * by + i / 4) % h;
            const std::uint8_t* p = level + (std::int64_t{y} * w + x) * size;
            // For format 1, rgb holds only the first channel: 16 bytes, one per pixel.
            if (v == 1) {
              rgb[i] = p[0];
              a[i] = p[1];
            } else {
              std::memcpy(rgb + 3 * i, p + color, 3);
              if (alpha >= 0) a[i] = p[alpha];
            }
          }
          // Each block takes 16 bytes for Ati2 and Dxt5 and 8 bytes for Dxt1, matching the bytes
          // computed by chainBytes.
          if (v == 1) {
            Dxt::compressDxt5Alpha(rgb, out);
            Dxt::compressDxt5Alpha(a, out + 8);
            out += 16;
          } else if (alpha >= 0) {
            Dxt::compressDxt5_YCbCr(rgb, a, out, 0.5f);
            out += 16;
          } else {
            Dxt::compressDxt1_YCbCr(rgb, out, 0.5f);
            out += 8;
          }
        }
      }
    });
  });
}

bool PlaneTexture::compressWithPvrtexLib(PixelFormat newFormat, ExporterMessages& messages) {
  // Nothing is compressed. This succeeds only when the texture already has the wanted format.
  return alreadyCompressed(*this, format, newFormat, messages);
}

// ------------------------------------------------------------ plane: alpha

namespace {

// Whether every block's decoded alpha is 255; `swapped` for the Xbox 360
// word order.
bool blocksOpaque(const std::uint8_t* pixels, std::int64_t bytes, bool dxt3, bool swapped) {
  // Alpha is the first 8 bytes of each 16-byte block. It is copied out so the Xbox swap never
  // changes the texture itself.
  for (std::int64_t at = 0; at + 16 <= bytes; at += 16) {
    std::uint8_t block[8];
    std::memcpy(block, pixels + at, 8);
    if (swapped) swapWords(block, 8);
    std::uint8_t alpha[16];
    if (dxt3) {
      Dxt::decompressDxt3Alpha(block, alpha);
    } else {
      Dxt::decompressDxt5Alpha(block, alpha);
    }
    for (const std::uint8_t a : alpha) {
      if (a != 255) return false;
    }
  }
  return true;
}

// Checks one byte of every 4-byte pixel; offset selects which byte.
bool bytesOpaque(const std::uint8_t* pixels, std::int64_t bytes, std::int32_t offset) {
  for (std::int64_t at = offset; at < bytes; at += 4) {
    if (pixels[at] != 255) return false;
  }
  return true;
}

}  // namespace

bool PlaneTexture::isAlphaChannelFullyOpaque() const {
  const std::int32_t v = value(format);
  const std::int64_t bytes = pixelsSizeInBytes();
  // Formats 30 and 75 keep alpha at byte 0, and format 32 at byte 3. Formats 35, 36, 70 and 71 use
  // DXT3-style alpha, and 37, 38, 72 and 73 use DXT5-style alpha; the Xbox pairs are checked with
  // their words swapped. The formats in the false list are reported as not opaque without looking
  // at their pixels.
  switch (v) {
    case 30:
    case 75:
      return bytesOpaque(pixels, bytes, 0);
    case 32:
      return bytesOpaque(pixels, bytes, 3);
    case 35:
    case 36:
    case 70:
    case 71:
      return blocksOpaque(pixels, bytes, true, false);
    case 37:
    case 38:
    case 72:
    case 73:
      return blocksOpaque(pixels, bytes, false, false);
    case 56:
    case 57:
      return blocksOpaque(pixels, bytes, true, true);
    case 58:
    case 59:
      return blocksOpaque(pixels, bytes, false, true);
    case 41:
    case 43:
    case 45:
    case 47:
    case 77:
    case 79:
    case 81:
    case 83:
    case 86:
    case 88:
      return false;
    default:
      JY_FATAL("isAlphaChannelFullyOpaque: pixel format without alpha");
  }
}

bool PlaneTexture::samplesOpaque() const {
  // Only R8G8B8, which is always opaque, and R8G8B8A8, whose pixels are checked, can return true.
  if (pixels == nullptr || nMipmaps <= 0) return false;
  if (format == PixelFormat::R8G8B8) return true;
  if (format == PixelFormat::R8G8B8A8) return bytesOpaque(pixels, pixelsSizeInBytes(), 3);
  return false;
}

void PlaneTexture::removeAlphaChannel() {
  const std::int32_t v = value(format);
  const std::int64_t bytes = pixelsSizeInBytes();
  // The colour half of each 16-byte block is kept as a Dxt1 block, which halves the size.
  if (v >= 35 && v <= 38) {
    replacePlane(*this, PixelFormat::Dxt1, bytes / 2, [&](std::uint8_t* array) {
      for (std::int64_t i = 0; i < bytes / 16; ++i) std::memcpy(array + 8 * i, pixels + 16 * i + 8, 8);
    });
  } else if (v == 30 || v == 32) {
    // Each 4-byte pixel drops one byte: the first for format 30, the last for format 32.
    const std::int32_t first = v == 30 ? 1 : 0;
    replacePlane(*this, PixelFormat::R8G8B8, bytes / 4 * 3, [&](std::uint8_t* array) {
      for (std::int64_t i = 0; i < bytes / 4; ++i) std::memcpy(array + 3 * i, pixels + 4 * i + first, 3);
    });
  } else {
    JY_FATAL("removeAlphaChannel: pixel format without a removable alpha");
  }
}

// ------------------------------------------------------------ plane: platforms

namespace {

// R8G8B8 -> X8R8G8B8 (255, R, G, B) or R8G8B8A8 -> A8R8G8B8.
void widenToXrgb(PlaneTexture& texture) {
  // In both cases the extra byte goes first; a pixel from R8G8B8 gets 255 there.
  const bool fromRgb = texture.format == PixelFormat::R8G8B8;
  const std::int64_t pixelCount = texture.pixelsSizeInBytes() / (fromRgb ? 3 : 4);
  replacePlane(texture, fromRgb ? PixelFormat::X8R8G8B8 : PixelFormat::A8R8G8B8, pixelCount * 4,
               [&](std::uint8_t* array) {
                 for (std::int64_t i = 0; i < pixelCount; ++i) {
                   const std::uint8_t* p = texture.pixels + i * (fromRgb ? 3 : 4);
                   std::uint8_t* q = array + 4 * i;
                   q[0] = fromRgb ? 255 : p[3];
                   std::memcpy(q + 1, p, 3);
                 }
               });
}

void mortonPlane(PlaneTexture& texture, PixelFormat target, bool toMorton) {
  // The chain is taken before replacePlane because fill reads the old array.
  const Chain chain{texture.pixels, texture.format, texture.width, texture.height, texture.nMipmaps};
  replacePlane(texture, target, texture.pixelsSizeInBytes(),
               [&](std::uint8_t* array) { mortonChain(chain, array, toMorton); });
}

// The PSP2 forms back to linear ones; true when something changed.
bool undoConsoleForms(PlaneTexture& texture) {
  const std::int32_t v = value(texture.format);
  // Format 68 returns to R8G8B8A8. The PSP2 block formats move down 35 values to their plain form.
  if (v == 68) {
    mortonPlane(texture, PixelFormat::R8G8B8A8, false);
  } else if (isPsp2Dxt(v)) {
    mortonPlane(texture, formatOf(v - 35), false);
  } else {
    return false;
  }
  return true;
}

bool powerOfTwoSides(const PlaneTexture& texture) {
  return isPowerOfTwo(texture.width) && isPowerOfTwo(texture.height);
}

// The handheld's tiled forms: pixel (x, y) to ctrUncompressedZig(x, y) with
// its bytes reversed (red inverted on request).
void tileForCtr(PlaneTexture& texture, bool invertRed) {
  // Called only for formats 24 and 32. Three-byte pixels get one of two targets depending on
  // invertRed.
  const bool rgb = texture.format == PixelFormat::R8G8B8;
  const std::int32_t size = rgb ? 3 : 4;
  const PixelFormat target =
      rgb ? (invertRed ? PixelFormat::R8G8B8_CtrAlt : PixelFormat::R8G8B8_Ctr) : PixelFormat::R8G8B8A8_Ctr;
  const Chain chain{texture.pixels, texture.format, texture.width, texture.height, texture.nMipmaps};
  replacePlane(texture, target, texture.pixelsSizeInBytes(), [&](std::uint8_t* array) {
    std::uint8_t* out = array;
    forEachLevel(chain, [&](std::int32_t, std::int32_t w, std::int32_t h, std::uint8_t* level) {
      for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          std::int64_t to = static_cast<std::uint32_t>(ctrUncompressedZig(x, y, w, h));
          // A position beyond the level falls back to row order.
          if (to >= std::int64_t{w} * h) to = std::int64_t{y} * w + x;
          const std::uint8_t* p = level + (std::int64_t{y} * w + x) * size;
          std::uint8_t* q = out + to * size;
          // Reversing puts R, G, B at B, G, R, so q[2] is the red byte that gets inverted.
          for (std::int32_t k = 0; k < size; ++k) q[k] = p[size - 1 - k];
          if (rgb && invertRed) q[2] = static_cast<std::uint8_t>(255 - q[2]);
        }
      }
      out += std::int64_t{w} * h * size;
    });
  });
}

}  // namespace

bool PlaneTexture::convertTo(const ConvertParameters& parameters, ExporterMessages& messages) {
  // The steps run in order: optional DXT compression, the PVRTC check, the ETC1 device step, then
  // the platform switch.
  if (parameters.dxtFirst) compressToDxt();
  if (parameters.pvrtcFirst && !compressWithPvrtexLib(PixelFormat::Pvrtc4Rgb, messages)) return false;
  if (parameters.nativeCompression && parameters.platform == Etc1Device) {
    if (format == PixelFormat::Etc1) return true;
    decompress();
    if (format == PixelFormat::R8G8B8 && !compressWithPvrtexLib(PixelFormat::Etc1, messages)) return false;
  }
  const std::int32_t v = value(format);
  switch (parameters.platform) {
    case Xbox360:
      // Formats 24 and 32 are widened to 4-byte pixels with the extra byte first. Formats 34 to 39
      // are word-swapped in place and move up 21 values. Xbox forms are left as they are.
      if (v == 24 || v == 32) {
        widenToXrgb(*this);
      } else if (v >= 34 && v <= 39) {
        swapWords(pixels, pixelsSizeInBytes());
        format = formatOf(v + 21);
      } else if (!isXboxDxt(v)) {
        JY_FATAL("convertTo: pixel format without an Xbox 360 form");
      }
      return true;
    case Generic:
      if (v == 24) {
        widenToXrgb(*this);
      } else if (isXboxDxt(v)) {
        // Other formats go through undoConsoleForms, which leaves non-PSP2 formats unchanged.
        swapWords(pixels, pixelsSizeInBytes());
        format = formatOf(v - 21);
      } else {
        undoConsoleForms(*this);
      }
      return true;
    case Psp2:
      if (v == 24) {
        widenToXrgb(*this);
      } else if (v == 32) {
        // Format 32 is reordered only when both sides are powers of two; otherwise it stays
        // linear.
        if (powerOfTwoSides(*this)) mortonPlane(*this, PixelFormat::R8G8B8A8_Psp2, true);
      } else if (isDxt(v)) {
        if (width > 4096 || height > 4096) {
          messages.append(PureString("texture '%n' is too big (%nx%n), max. 4096\n"), name, width, height);
          return false;
        }
        if (!powerOfTwoSides(*this)) {
          messages.append(PureString("texture '%n' is not power-of-2 size\n"), name);
          return false;
        }
        mortonPlane(*this, formatOf(v + 35), true);
      } else if (isXboxDxt(v)) {
        // The texture first goes to the generic form, then the conversion reruns with the original
        // parameters.
        ConvertParameters generic;
        generic.platform = Generic;
        convertTo(generic, messages);
        return convertTo(parameters, messages);
      }
      return true;
    case Ctr: {
      if (!powerOfTwoSides(*this)) {
        messages.append(PureString("texture '%n' is not power-of-2 size\n"), name);
        return false;
      }
      if (width < 8 || height < 8) {
        messages.append(PureString("texture '%n' is smaller than 8x8\n"), name);
        return false;
      }
      // excess is the number of halvings needed to bring the longer side down to 1024. For
      // example, 4096 x 1024 gives 12 - 10 = 2, and dropping two levels leaves 1024 x 256.
      const std::int32_t excess = std::max(floorLog2(width), floorLog2(height)) - 10;
      if (excess > 0) {
        // Without the smaller levels there is nothing to drop to.
        if (excess >= nMipmaps) {
          messages.append(PureString("texture '%n' is too big (%nx%n), max. 1024\n"), name, width, height);
          return false;
        }
        dropTopMipmap(excess);
      }
      const std::int32_t now = value(format);
      // Returns true with only a message; the pixels are not tiled.
      if (parameters.nativeCompression && (now == 24 || now == 30 || now == 32) && width >= 16 &&
          height >= 16) {
        if (now == 30) format = PixelFormat::R8G8B8A8;
        messages.append(PureString("compressToCtrEtc1 works on windows/linux only\n"));
        return true;
      }
      // Block forms are decompressed, then the conversion reruns without the compress-first steps.
      if (isDxt(now) || isXboxDxt(now) || isPsp2Dxt(now)) {
        decompress();
        return convertTo(decompressed(parameters), messages);
      }
      // Only formats 24 and 32 are tiled; others come back as they are.
      if (now == 24 || now == 32) tileForCtr(*this, parameters.invertRed);
      return true;
    }
    case Cafe:
      // Replaces the message text rather than appending to it.
      messages.text = PureString("cafe sdk is not available");
      return false;
    default:
      return true;
  }
}

// ------------------------------------------------------------ cube textures

bool CubeTexture::dropBottomMipmaps(ExporterMessages&) { return false; }
void CubeTexture::dropTopMipmap(std::int32_t) {}
// dropTopMipmap does nothing for cubes, so this changes no levels.
void CubeTexture::dropTopMipmapIfPossible(std::int32_t n) {
  const std::int32_t drop = std::min(n, nMipmaps - 1);
  if (drop > 0) dropTopMipmap(drop);
}
bool CubeTexture::generateMissingMipmaps(ExporterMessages&) { return false; }
void CubeTexture::tintMipmaps() {}
void CubeTexture::convertTo(PixelFormat) { JY_FATAL("convertTo: a cube texture keeps its pixel format"); }
// Only prepares the DXT code; the cube's pixels are untouched.
void CubeTexture::compressToDxt() { Dxt::initialize(); }
void CubeTexture::removeAlphaChannel() {}
bool CubeTexture::isAlphaChannelFullyOpaque() const { return false; }

bool CubeTexture::compressWithPvrtexLib(PixelFormat newFormat, ExporterMessages& messages) {
  return alreadyCompressed(*this, format, newFormat, messages);
}

namespace {

void mortonCube(CubeTexture& cube, PixelFormat target, bool toMorton) {
  // Each face keeps its byte size and is reordered through its own Chain at k * face in both
  // arrays.
  const std::int64_t face = cube.pixelsSizeInBytes_face();
  replaceCube(cube, target, face, [&](std::uint8_t* array) {
    for (std::int32_t k = 0; k < 6; ++k) {
      mortonChain({cube.pixels + k * face, cube.format, cube.size, cube.size, cube.nMipmaps},
                  array + k * face, toMorton);
    }
  });
}

}  // namespace

void CubeTexture::decompress() {
  Dxt::initialize();
  std::int32_t v = value(format);
  // Xbox forms are swapped back and PSP2 forms made linear, as the plane version does.
  if (v >= 55 && v <= 60) {
    swapWords(pixels, 6 * pixelsSizeInBytes_face());
    format = formatOf(v - 21);
  } else if (isPsp2Dxt(v)) {
    mortonCube(*this, formatOf(v - 35), false);
  }
  v = value(format);
  // Only formats 34, 36 and 38 are decoded; any other format ends here.
  if (v != 34 && v != 36 && v != 38) return;
  const std::int32_t outBytes = v == 34 ? 3 : 4;
  const std::int64_t face = pixelsSizeInBytes_face();
  std::int64_t outFace = 0;
  // Computes the decoded bytes of one face. For example, edge 4 with three levels and outBytes 4
  // gives 64 + 16 + 4 = 84.
  for (std::int32_t i = 0; i < nMipmaps; ++i)
    outFace += std::int64_t{std::max(1, size >> i)} * std::max(1, size >> i) * outBytes;
  replaceCube(*this, v == 34 ? PixelFormat::R8G8B8 : PixelFormat::R8G8B8A8, outFace,
              [&](std::uint8_t* array) {
                for (std::int32_t k = 0; k < 6; ++k) {
                  std::uint8_t* out = array + k * outFace;
                  forEachLevel({pixels + k * face, format, size, size, nMipmaps},
                               [&](std::int32_t, std::int32_t w, std::int32_t h, std::uint8_t* level) {
                                 decodeDxtLevel(v, level, w, h, out, outBytes);
                                 out += std::int64_t{w} * h * outBytes;
                               });
                }
              });
}

bool CubeTexture::convertTo(const ConvertParameters& parameters, ExporterMessages& messages) {
  if (parameters.dxtFirst) compressToDxt();
  if (parameters.pvrtcFirst && !compressWithPvrtexLib(PixelFormat::Pvrtc4Rgb, messages)) return false;
  if (parameters.nativeCompression && parameters.platform == Etc1Device) {
    if (format == PixelFormat::Etc1) return true;
    // Only formats other than R8G8B8 and R8G8B8A8 are decompressed.
    if (format != PixelFormat::R8G8B8 && format != PixelFormat::R8G8B8A8) decompress();
    if (format == PixelFormat::R8G8B8 && !compressWithPvrtexLib(PixelFormat::Etc1, messages)) return false;
  }
  const std::int32_t v = value(format);
  const std::int64_t bytes = 6 * pixelsSizeInBytes_face();
  switch (parameters.platform) {
    case Xbox360:
      // Plain DXT cubes are word-swapped and move up 21 values; cubes already in Xbox form are
      // left alone.
      if (isDxt(v)) {
        swapWords(pixels, bytes);
        format = formatOf(v + 21);
      } else if (!isXboxDxt(v)) {
        JY_FATAL("convertTo: cube pixel format without an Xbox 360 form");
      }
      return true;
    case Generic:
      if (isXboxDxt(v)) {
        swapWords(pixels, bytes);
        format = formatOf(v - 21);
      } else if (isPsp2Dxt(v)) {
        // PSP2 cubes are put back into linear order with their plain format.
        mortonCube(*this, formatOf(v - 35), false);
      } else if (!isDxt(v)) {
        JY_FATAL("convertTo: cube pixel format without a generic form");
      }
      return true;
    case Psp2:
      if (isDxt(v)) {
        // Plain DXT cubes are reordered face by face into the PSP2 form 35 values up.
        mortonCube(*this, formatOf(v + 35), true);
      } else if (isXboxDxt(v)) {
        ConvertParameters generic;
        generic.platform = Generic;
        convertTo(generic, messages);
        return convertTo(parameters, messages);
      } else if (!isPsp2Dxt(v)) {
        JY_FATAL("convertTo: cube pixel format without a PSP2 form");
      }
      return true;
    case Ctr:
      if (!isPowerOfTwo(size)) {
        messages.append(PureString("texture '%n' is not power-of-2 size\n"), name);
        return false;
      }
      if (size < 8) {
        messages.append(PureString("texture '%n' is smaller than 8x8\n"), name);
        return false;
      }
      // A cube cannot drop its top levels as a plane does.
      if (size > 1024) {
        messages.append(PureString("cube texture '%n' is too big (%nx%n), max. 1024\n"), name, size, size);
        return false;
      }
      // Unlike the plane path, this ends with false.
      if (parameters.nativeCompression && (v == 24 || v == 32) && size > 15) {
        messages.append(PureString("compressToCtrEtc1 works on windows/linux only\n"));
        return false;
      }
      // Block forms are decompressed, then the conversion reruns without the compress-first steps.
      if (isDxt(v) || isXboxDxt(v) || isPsp2Dxt(v)) {
        decompress();
        return convertTo(decompressed(parameters), messages);
      }
      return true;
    case Cafe:
      messages.text = PureString("cafe sdk is not available");
      return false;
    default:
      return true;
  }
}

}  // namespace Jy
