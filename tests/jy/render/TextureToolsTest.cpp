/*
 * Checks the main-memory tools of plane and cube textures: dropping and generating mip levels,
 * tinting, format changes, alpha queries, DXT, ATI2 and ETC1 decoding, and the per-platform
 * conversions, ending with jyt writer output loaded back. plane builds each input with a known
 * byte pattern and the name "tex", which appears in the message texts compared below. array copies
 * a texture's whole pixel array across all levels. Misuse, such as an unsupported format, must end
 * in a fatal error that EXPECT_FATAL catches, while a conversion that can fail writes text to
 * ExporterMessages and returns false.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Dxt.h"
#include "jy/render/Texture.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jyt/JytWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Jy::PixelFormat;
using Jy::Texture;

// A plane texture of the given levels whose array is `pixels` (or numbered
// bytes when empty).
std::unique_ptr<Jy::PlaneTexture> plane(std::int32_t w, std::int32_t h, PixelFormat format,
                                        std::int32_t levels, const Bytes& pixels = {}) {
  // Returns null when createPixels refuses the shape.
  auto texture = std::make_unique<Jy::PlaneTexture>();
  if (texture->createPixels(w, h, format, levels) == nullptr) return nullptr;
  const auto bytes = static_cast<std::size_t>(texture->pixelsSizeInBytes());
  // A short pattern repeats over the whole array, every level included, so {255} fills every byte,
  // and a 4-byte pattern gives every RGBA texel the same value.
  for (std::size_t i = 0; i < bytes; ++i)
    texture->pixels[i] = pixels.empty() ? static_cast<std::uint8_t>(i * 13 + 5) : pixels[i % pixels.size()];
  texture->name = "tex";
  return texture;
}

std::string text(const Jy::ExporterMessages& messages) {
  return std::string(messages.text.data, static_cast<std::size_t>(messages.text.length));
}

Bytes array(const Jy::PlaneTexture& t) { return Bytes(t.pixels, t.pixels + t.pixelsSizeInBytes()); }

TEST(TextureTools, DroppingLevelsKeepsTheSmallerOnes) {
  // 16 x 8 with 5 levels: 16x8, 8x4, 4x2, 2x1 and 1x1.
  auto t = plane(16, 8, PixelFormat::R8G8B8A8, 5);
  const Bytes before = array(*t);
  t->dropTopMipmapIfPossible(5);  // 4 of 5 can go
  EXPECT_EQ(t->width, 1);
  EXPECT_EQ(t->height, 1);
  EXPECT_EQ(t->nMipmaps, 1);
  // Only the 1 x 1 level remains: the last 4 bytes of the old array.
  EXPECT_EQ(array(*t), Bytes(before.end() - 4, before.end()));

  // 8 x 8 DXT1 with 3 levels takes 32, 8 and 8 bytes. Two levels go, and the 2 x 2 level's single
  // block is what stays.
  t = plane(8, 8, PixelFormat::Dxt1, 3);
  const Bytes dxt = array(*t);
  t->dropTopMipmapIfPossible(5);
  EXPECT_EQ(t->nMipmaps, 1);
  EXPECT_EQ(t->width, 2);
  EXPECT_EQ(array(*t), Bytes(dxt.end() - 8, dxt.end()));

  t = plane(8, 8, PixelFormat::R8G8B8, 1);
  const Bytes one = array(*t);
  // A single level has nothing to drop, so width and bytes are unchanged.
  t->dropTopMipmapIfPossible(5);
  EXPECT_EQ(t->width, 8);
  EXPECT_EQ(array(*t), one);

  t = plane(8, 4, PixelFormat::R8G8B8, 4);
  const Bytes full = array(*t);
  Jy::ExporterMessages messages;
  EXPECT_TRUE(t->dropBottomMipmaps(messages));
  EXPECT_EQ(t->nMipmaps, 1);
  // Keeping level 0 of 8 x 4 RGB leaves its 8 * 4 * 3 = 96 bytes, the front of the old array.
  EXPECT_EQ(array(*t), Bytes(full.begin(), full.begin() + 96));

  // dropTopMipmap is fatal for L8A8, and fatal for an argument of 3 on a three-level texture.
  EXPECT_FATAL(plane(8, 8, PixelFormat::L8A8, 3)->dropTopMipmap(1));
  EXPECT_FATAL(plane(8, 8, PixelFormat::R8G8B8, 3)->dropTopMipmap(3));
}

TEST(TextureTools, GeneratedLevelsAreBoxAverages) {
  // 256 x 64 RGBA, one level: 9 levels, the last the mean of level 0.
  auto t = plane(256, 64, PixelFormat::R8G8B8A8, 1);
  const Bytes level0 = array(*t);
  Jy::ExporterMessages messages;
  // 256 x 64 halves to 1 x 1 in 8 steps, 9 levels in all, and level 0 is kept byte for byte.
  EXPECT_TRUE(t->generateMissingMipmaps(messages));
  EXPECT_EQ(t->nMipmaps, 9);
  ASSERT_EQ(t->pixelsSizeInBytes(),
            4 * (256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 + 2 + 1));
  EXPECT_EQ(Bytes(t->pixels, t->pixels + level0.size()), level0);
  for (std::int32_t k = 0; k < 4; ++k) {
    std::int64_t sum = 0;
    for (std::size_t i = k; i < level0.size(); i += 4) sum += level0[i];
    // Level 0 has 256 * 64 = 16384 = 2^14 texels, so adding 8192 and shifting right by 14 gives
    // each channel's rounded mean. The last level's texel must equal it.
    EXPECT_EQ(t->pixels[t->pixelsSizeInBytes() - 4 + k], (sum + 8192) >> 14) << k;
  }
  // Level 1 pixel (1, 0) of an RGB texture: the rounded mean of its 2 x 2 box.
  t = plane(4, 2, PixelFormat::R8G8B8, 1,
            {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 14, 24, 34, 15, 25, 35, 16, 26, 36, 18, 28, 38});
  EXPECT_TRUE(t->generateMissingMipmaps(messages));
  EXPECT_EQ(t->nMipmaps, 3);
  // Level 0 of 4 x 2 RGB takes 24 bytes, so level 1 starts there.
  const std::uint8_t* level1 = t->pixels + 24;
  EXPECT_EQ(Bytes(level1, level1 + 6),
            (Bytes{13, 23, 33, 15, 25, 35}));  // (10+11+14+15+2)/4, (12+13+16+18+2)/4
  // The 1 x 1 level's red is 14, whether taken from level 1, (13 + 15 + 1) / 2, or from all eight
  // level-0 texels, (109 + 4) / 8.
  EXPECT_EQ(Bytes(level1 + 6, level1 + 9), (Bytes{14, 24, 34}));
  // Sides that are not powers of two stay inside their rows.
  t = plane(5, 3, PixelFormat::R8G8B8, 1);
  EXPECT_TRUE(t->generateMissingMipmaps(messages));
  // 5 x 3 gives 2 x 1 and then 1 x 1, three levels: each side is halved and rounded down.
  EXPECT_EQ(t->nMipmaps, 3);
  // Generating levels from DXT1 blocks is fatal.
  EXPECT_FATAL(plane(4, 4, PixelFormat::Dxt1, 1)->generateMissingMipmaps(messages));
}

TEST(TextureTools, TintMarksLevelsRedGreenBlue) {
  auto t = plane(4, 4, PixelFormat::R8G8B8, 3, {255});
  // With 3 levels of 4 x 4 RGB, level 0 takes 48 bytes and level 1 takes 12, so the levels start
  // at bytes 0, 48 and 60 and are tinted red, green and blue. The marked channel keeps 255 and the
  // other two become 127.
  t->tintMipmaps();
  EXPECT_EQ(Bytes(t->pixels, t->pixels + 3), (Bytes{255, 127, 127}));
  EXPECT_EQ(Bytes(t->pixels + 48, t->pixels + 51), (Bytes{127, 255, 127}));
  EXPECT_EQ(Bytes(t->pixels + 60, t->pixels + 63), (Bytes{127, 127, 255}));
  // X8R8G8B8 tints bytes 1 to 3 and keeps byte 0.
  t = plane(1, 1, PixelFormat::X8R8G8B8, 1, {9, 255, 255, 255});
  t->tintMipmaps();
  EXPECT_EQ(array(*t), (Bytes{9, 255, 127, 127}));
  // A white four-colour DXT1 block stays four-colour and decodes tinted.
  Jy::Dxt::initialize();
  // Dxt::initialize runs before any DXT decoding. The block sets c0 to 0xFFFF (white) and c1 to
  // 0x0000 with all indices 0, so it decodes as c0.
  t = plane(4, 4, PixelFormat::Dxt1, 1, {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0});
  t->tintMipmaps();
  std::uint8_t rgb[48];
  Jy::Dxt::decompressDxt1(t->pixels, rgb);
  EXPECT_NEAR(rgb[0], 255, 4);
  EXPECT_NEAR(rgb[1], 127, 4);
  EXPECT_NEAR(rgb[2], 127, 4);
  // After tinting, c0 must still exceed c1 as a 16-bit value, which keeps DXT1 in four-colour
  // mode; otherwise index 3 would mean transparent black.
  EXPECT_GT(t->pixels[0] | t->pixels[1] << 8, t->pixels[2] | t->pixels[3] << 8);
}

TEST(TextureTools, FormatChangesAndAlpha) {
  // Pure red with alpha 77 becomes luminance 76, with the alpha kept.
  auto t = plane(1, 1, PixelFormat::R8G8B8A8, 1, {255, 0, 0, 77});
  t->convertTo(PixelFormat::L8A8);
  EXPECT_EQ(t->format, PixelFormat::L8A8);
  EXPECT_EQ(array(*t), (Bytes{76, 77}));
  // RGB has no alpha to carry into L8A8, and the conversion is fatal.
  EXPECT_FATAL(plane(1, 1, PixelFormat::R8G8B8, 1)->convertTo(PixelFormat::L8A8));

  EXPECT_TRUE(plane(2, 2, PixelFormat::R8G8B8A8, 1, {1, 2, 3, 255})->isAlphaChannelFullyOpaque());
  EXPECT_FALSE(
      plane(2, 2, PixelFormat::R8G8B8A8, 1, {1, 2, 3, 255, 1, 2, 3, 254})->isAlphaChannelFullyOpaque());
  // A8R8G8B8 holds alpha in byte 0, which is 255 here.
  EXPECT_TRUE(plane(2, 2, PixelFormat::A8R8G8B8, 1, {255, 2, 3, 4})->isAlphaChannelFullyOpaque());
  // DXT5 alpha 255/255 is opaque; DXT3 nibbles of 14 are not.
  EXPECT_TRUE(plane(4, 4, PixelFormat::Dxt5, 1, {255, 255, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})
                  ->isAlphaChannelFullyOpaque());
  EXPECT_FALSE(plane(4, 4, PixelFormat::Dxt3, 1,
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8})
                   ->isAlphaChannelFullyOpaque());
  // PVRTC alpha is not inspected, and such a texture counts as not opaque.
  EXPECT_FALSE(plane(8, 8, PixelFormat::Pvrtc4Rgba, 1)->isAlphaChannelFullyOpaque());
  // Asking for alpha on a format with no alpha channel is fatal.
  EXPECT_FATAL(plane(1, 1, PixelFormat::R8G8B8, 1)->isAlphaChannelFullyOpaque());

  t = plane(4, 4, PixelFormat::Dxt5, 1, {9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8});
  // Dropping DXT5's 8-byte alpha half leaves its colour half as a DXT1 block.
  t->removeAlphaChannel();
  EXPECT_EQ(t->format, PixelFormat::Dxt1);
  EXPECT_EQ(array(*t), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  t = plane(2, 1, PixelFormat::A8R8G8B8, 1, {9, 1, 2, 3, 8, 4, 5, 6});
  // Byte 0 of each A8R8G8B8 texel is dropped.
  t->removeAlphaChannel();
  EXPECT_EQ(t->format, PixelFormat::R8G8B8);
  EXPECT_EQ(array(*t), (Bytes{1, 2, 3, 4, 5, 6}));
}

// What GL samples from the pixels decides: RGB is always opaque, RGBA only
// with every alpha 255 on every level (one translucent texel anywhere, the
// smallest level's included, is enough), and formats not looked into are
// never called opaque.
TEST(TextureTools, SamplesOpaqueOnlyWhenEveryTexelsAlphaIsWhole) {
  struct Case {
    const char* name;
    std::int32_t w, h;
    PixelFormat format;
    std::int32_t levels;
    Bytes pixels;
    std::size_t translucentAt;  // byte set to 254 after filling; SIZE_MAX: none
    bool opaque;
  };
  constexpr std::size_t none = SIZE_MAX;
  // 4 * 9 + 3 is the alpha byte of texel 9 and 4 * 9 + 2 its blue byte. Three levels of 4 x 4 hold
  // 16 + 4 + 1 texels, so 4 * 20 + 3 is the alpha of the 1 x 1 level's only texel.
  const Case cases[] = {
      {"whole RGBA", 4, 4, PixelFormat::R8G8B8A8, 1, {10, 20, 30, 255}, none, true},
      {"one translucent texel", 4, 4, PixelFormat::R8G8B8A8, 1, {10, 20, 30, 255}, 4 * 9 + 3, false},
      {"a colour byte of 254 is no alpha",
       4,
       4,
       PixelFormat::R8G8B8A8,
       1,
       {10, 20, 30, 255},
       4 * 9 + 2,
       true},
      {"translucent in the last level", 4, 4, PixelFormat::R8G8B8A8, 3, {10, 20, 30, 255}, 4 * 20 + 3, false},
      {"all levels whole", 4, 4, PixelFormat::R8G8B8A8, 3, {10, 20, 30, 255}, none, true},
      {"RGB", 2, 2, PixelFormat::R8G8B8, 1, {1, 2, 3}, none, true},
      {"RGBX (GL takes X as alpha)", 2, 2, PixelFormat::R8G8B8X8, 1, {1, 2, 3, 255}, none, false},
      {"DXT5 (not looked into)",
       4,
       4,
       PixelFormat::Dxt5,
       1,
       {255, 255, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       none,
       false},
      {"L8A8", 2, 2, PixelFormat::L8A8, 1, {9, 255}, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = plane(c.w, c.h, c.format, c.levels, c.pixels);
    ASSERT_NE(t, nullptr);
    if (c.translucentAt != none) {
      ASSERT_LT(static_cast<std::int64_t>(c.translucentAt), t->pixelsSizeInBytes());
      // Only this one byte changes; the pattern keeps every other alpha at 255.
      t->pixels[c.translucentAt] = 254;
    }
    EXPECT_EQ(t->samplesOpaque(), c.opaque);
  }
  // Once the pixels are freed nothing is known.
  auto t = plane(2, 2, PixelFormat::R8G8B8A8, 1, {1, 2, 3, 255});
  t->freeFromMainMemory();
  EXPECT_FALSE(t->samplesOpaque());
}

TEST(TextureTools, CompressAndDecompressRoundTrip) {
  // A 2 x 2 level repeats its pixels over the block.
  auto t = plane(2, 2, PixelFormat::R8G8B8, 1, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0});
  // A 2 x 2 black-and-white checkerboard, compressed to one 8-byte block.
  t->compressToDxt();
  EXPECT_EQ(t->format, PixelFormat::Dxt1);
  ASSERT_EQ(t->pixelsSizeInBytes(), 8);
  std::uint8_t rgb[48];
  Jy::Dxt::decompressDxt1(t->pixels, rgb);
  for (std::int32_t i = 0; i < 16; ++i) {
    // Texel i of the block maps to source texel (i % 2, i / 4 % 2), so the checkerboard repeats,
    // white wherever the two parities differ.
    const bool white = (i % 2) != (i / 4 % 2);
    EXPECT_EQ(rgb[3 * i], white ? 255 : 0) << i;
  }
  t->decompress();
  EXPECT_EQ(t->format, PixelFormat::R8G8B8);
  // Decompressing gives back the 2 x 2 level exactly, not the 4 x 4 block.
  EXPECT_EQ(array(*t), (Bytes{0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}));

  // RGBA with levels: DXT5 and back, every level, alpha kept.
  t = plane(8, 8, PixelFormat::R8G8B8A8, 4, {0, 0, 0, 0, 255, 255, 255, 255});
  t->compressToDxt();
  EXPECT_EQ(t->format, PixelFormat::Dxt5);
  // Four 16-byte blocks for 8 x 8, then one block each for 4 x 4, 2 x 2 and 1 x 1.
  EXPECT_EQ(t->pixelsSizeInBytes(), 4 * 16 + 16 + 16 + 16);
  t->decompress();
  EXPECT_EQ(t->format, PixelFormat::R8G8B8A8);
  EXPECT_EQ(t->nMipmaps, 4);
  // Texels alternate between transparent black and opaque white, and every level must come back
  // exactly as a fresh texture with the same pattern.
  EXPECT_EQ(array(*t), array(*plane(8, 8, PixelFormat::R8G8B8A8, 4, {0, 0, 0, 0, 255, 255, 255, 255})));

  // Xbox 360 DXT1 decodes after its words are swapped back.
  t = plane(4, 4, PixelFormat::Dxt1_Xbox360, 1, {0xF8, 0x00, 0x08, 0x00, 0xE4, 0xE4, 0xE4, 0xE4});
  // Byte pairs are swapped back: F8 00 becomes c0 = 0xF800 and 08 00 becomes c1 = 0x0800, red 255
  // and 8. Each index byte 0xE4 reads 0, 1, 2, 3 from its low bits up, so the first row's reds are
  // 255, 8, 172, 90.
  t->decompress();
  EXPECT_EQ(Bytes(t->pixels, t->pixels + 12), (Bytes{255, 0, 0, 8, 0, 0, 172, 0, 0, 90, 0, 0}));
  // L8A8 to Ati2 and back.
  t = plane(4, 4, PixelFormat::L8A8, 1, {10, 200});
  t->compressToDxt();
  EXPECT_EQ(t->format, PixelFormat::Ati2);
  t->decompress();
  // A constant L8A8 texture survives the trip through Ati2 unchanged.
  EXPECT_EQ(array(*t), array(*plane(4, 4, PixelFormat::L8A8, 1, {10, 200})));

  // Decompressing PVRTC or DXT2 is fatal.
  EXPECT_FATAL(plane(8, 8, PixelFormat::Pvrtc4Rgb, 1)->decompress());
  EXPECT_FATAL(plane(4, 4, PixelFormat::Dxt2, 1)->decompress());
}

TEST(TextureTools, Etc1DecodesPerTheStandard) {
  // Differential mode, base (16, 8, 0) in 5 bits, table 0, no flip: pixels
  // of modifier index 0 get +2, index 3 (msb and lsb set) -8.
  auto t = plane(4, 4, PixelFormat::Etc1, 1, {0x80, 0x40, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01});
  t->decompress();
  EXPECT_EQ(t->format, PixelFormat::R8G8B8X8);
  // 5-bit red 16 and green 8 widen to 132 and 66 as (v << 3) | (v >> 2). Index 3 subtracts 8: 124,
  // 58, and blue clamps from -8 to 0. Index 0 adds 2: 134, 68, 2. The fourth byte is 255.
  EXPECT_EQ(Bytes(t->pixels, t->pixels + 4), (Bytes{124, 58, 0, 255}));      // pixel 0: index 3
  EXPECT_EQ(Bytes(t->pixels + 4, t->pixels + 8), (Bytes{134, 68, 2, 255}));  // pixel (1, 0): index 0
  // A 2 x 2 handheld level holds 2 bytes, less than its block: black.
  t = plane(2, 2, PixelFormat::Etc1_Ctr, 1, {0x12});
  t->decompress();
  EXPECT_EQ(t->format, PixelFormat::R8G8B8X8);
  // All 16 bytes of the 2 x 2 RGBX result are 0, the fourth byte of each texel included.
  EXPECT_EQ(array(*t), Bytes(16, 0));
}

TEST(TextureTools, PlatformConversions) {
  Jy::ExporterMessages messages;
  Texture::ConvertParameters p;

  p.platform = Texture::Cafe;
  messages.text = "earlier";
  // The Cafe platform fails at once, and its message replaces the earlier text instead of being
  // appended.
  EXPECT_FALSE(plane(4, 4, PixelFormat::R8G8B8, 1)->convertTo(p, messages));
  EXPECT_EQ(text(messages), "cafe sdk is not available");

  // Xbox 360 and back.
  p.platform = Texture::Xbox360;
  auto t = plane(1, 1, PixelFormat::R8G8B8A8, 1, {1, 2, 3, 4});
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(t->format, PixelFormat::A8R8G8B8);
  // For Xbox 360, RGBA moves alpha to byte 0, so 1, 2, 3, 4 becomes 4, 1, 2, 3.
  EXPECT_EQ(array(*t), (Bytes{4, 1, 2, 3}));
  t = plane(4, 4, PixelFormat::Dxt1, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(t->format, PixelFormat::Dxt1_Xbox360);
  // Xbox 360 DXT1 swaps each byte pair; converting to the generic platform swaps them back.
  EXPECT_EQ(array(*t), (Bytes{2, 1, 4, 3, 6, 5, 8, 7}));
  p.platform = Texture::Generic;
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(t->format, PixelFormat::Dxt1);
  EXPECT_EQ(array(*t), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  // PSP2 Morton order of 2 x 2 blocks, and back.
  p.platform = Texture::Psp2;
  Bytes blocks;
  for (std::uint8_t b = 0; b < 4; ++b) blocks.insert(blocks.end(), 8, b);
  // 8 x 8 DXT1 is 2 x 2 blocks, with block k in row order filled with byte k.
  t = plane(8, 8, PixelFormat::Dxt1, 1, blocks);
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(t->format, PixelFormat::Dxt1_Psp2);
  const Bytes morton = array(*t);
  EXPECT_EQ(morton[8], 2);  // block (0, 1) comes second
  // Row-order blocks 1 and 2 trade places.
  EXPECT_EQ(morton[16], 1);
  p.platform = Texture::Generic;
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(array(*t), blocks);

  p.platform = Texture::Psp2;
  messages.text = "";
  EXPECT_FALSE(plane(8192, 8192, PixelFormat::Dxt1, 1)->convertTo(p, messages));
  // Messages end with a newline, and the buffer is cleared before each failing call so the whole
  // text can be compared.
  EXPECT_EQ(text(messages), "texture 'tex' is too big (8192x8192), max. 4096\n");
  messages.text = "";
  t = plane(100, 64, PixelFormat::Dxt1, 1);
  const Bytes npot = array(*t);
  EXPECT_FALSE(t->convertTo(p, messages));
  EXPECT_EQ(text(messages), "texture 'tex' is not power-of-2 size\n");
  // The failed conversion leaves the array untouched.
  EXPECT_EQ(array(*t), npot);

  // CTR: 2048 drops to 1024 first, then tiles.
  p.platform = Texture::Ctr;
  messages.text = "";
  // 2048 x 2048 RGBA with all 12 levels: the top level is dropped to reach 1024, which leaves 11.
  t = plane(2048, 2048, PixelFormat::R8G8B8A8, 12);
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(t->width, 1024);
  EXPECT_EQ(t->nMipmaps, 11);
  EXPECT_EQ(t->format, PixelFormat::R8G8B8A8_Ctr);
  // 4 x 4 is below the 8 x 8 minimum, so the conversion fails and is reported.
  EXPECT_FALSE(plane(4, 4, PixelFormat::R8G8B8, 1)->convertTo(p, messages));
  EXPECT_EQ(text(messages), "texture 'tex' is smaller than 8x8\n");
  // A 2048 texture without smaller levels cannot shrink: reported, unchanged.
  messages.text = "";
  t = plane(2048, 8, PixelFormat::R8G8B8, 1);
  EXPECT_FALSE(t->convertTo(p, messages));
  EXPECT_EQ(t->width, 2048);
  // Some message is written, but its text is not checked.
  EXPECT_NE(messages.text.length, 0);
  // The CTR tiling of an RGBA pixel reverses its bytes; decompress undoes it.
  t = plane(8, 8, PixelFormat::R8G8B8A8, 1);
  const Bytes linear = array(*t);
  EXPECT_TRUE(t->convertTo(p, messages));
  // The tiled array differs from the linear one, and decompress restores both the format and the
  // exact bytes.
  EXPECT_NE(array(*t), linear);
  t->decompress();
  EXPECT_EQ(t->format, PixelFormat::R8G8B8A8);
  EXPECT_EQ(array(*t), linear);

  // Compressing first, then decoding for the tiles, ends with the tiles.
  p.dxtFirst = true;
  t = plane(8, 8, PixelFormat::R8G8B8, 1);
  EXPECT_TRUE(t->convertTo(p, messages));
  EXPECT_EQ(t->format, PixelFormat::R8G8B8_Ctr);
  p.dxtFirst = false;

  // A cube above 1024 cannot drop its top levels: reported, false.
  Jy::CubeTexture cube;
  cube.name = "cube";
  ASSERT_NE(cube.createPixels(2048, PixelFormat::Dxt1, 1), nullptr);
  messages.text = "";
  // A 2048 cube with one level has nothing to drop: its size stays 2048 and the message gives the
  // cube limit of 1024.
  EXPECT_FALSE(cube.convertTo(p, messages));
  EXPECT_EQ(cube.size, 2048);
  EXPECT_EQ(text(messages), "cube texture 'cube' is too big (2048x2048), max. 1024\n");

  // Nothing compresses to PVRTC or ETC1 here: the export reports failure.
  p = {};
  // All parameters, platform included, were reset to their defaults before asking for PVRTC first.
  p.pvrtcFirst = true;
  messages.text = "";
  EXPECT_FALSE(plane(8, 8, PixelFormat::R8G8B8, 1)->convertTo(p, messages));
  EXPECT_NE(messages.text.length, 0);
}

TEST(TextureTools, CubesDecompressFaceByFace) {
  Jy::CubeTexture cube;
  // Six faces of one 8-byte block each, laid out face after face.
  ASSERT_NE(cube.createPixels(4, PixelFormat::Dxt1_Xbox360, 1), nullptr);
  const Bytes block = {0xF8, 0x00, 0x08, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  for (std::int32_t k = 0; k < 6; ++k) std::memcpy(cube.pixels + 8 * k, block.data(), 8);
  cube.decompress();
  EXPECT_EQ(cube.format, PixelFormat::R8G8B8);
  ASSERT_EQ(cube.pixelsSizeInBytes_face(), 48);
  // Byte 3 of each face is texel 1's red: index 1 of the swapped block, so c1, which is 8.
  for (std::int32_t k = 0; k < 6; ++k) EXPECT_EQ(cube.pixels[48 * k + 3], 8) << k;
  Jy::ExporterMessages messages;
  // For a cube, both calls return false.
  EXPECT_FALSE(cube.generateMissingMipmaps(messages));
  EXPECT_FALSE(cube.dropBottomMipmaps(messages));
  // Converting a cube to L8A8 is fatal.
  EXPECT_FATAL(cube.convertTo(PixelFormat::L8A8));
}

}  // namespace

namespace {

// What jyt writes for --mipmaps and --dxt1/--dxt5 loads through the loader
// list with every level compressed.
TEST(TextureTools, JytWritesMipMappedDxtTheEngineLoads) {
  JyTool::NetpbmImage image;
  image.width = 8;
  image.height = 4;
  // 8 x 4 texels of one RGB colour: 200, 100, 50.
  for (std::int32_t i = 0; i < 32; ++i) image.pixels.insert(image.pixels.end(), {200, 100, 50});
  struct Case {
    JyTool::JytOptions::Compression compression;
    PixelFormat format;
  };
  for (const Case c :
       {Case{JyTool::JytOptions::dxt1, PixelFormat::Dxt1}, Case{JyTool::JytOptions::dxt5, PixelFormat::Dxt5},
        Case{JyTool::JytOptions::none, PixelFormat::R8G8B8}}) {
    JyTool::JytOptions options;
    options.mipmaps = true;
    options.compression = c.compression;
    const Bytes file = JyTool::netpbmToJyt(image, options);
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    std::unique_ptr<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
    auto* t = dynamic_cast<Jy::PlaneTexture*>(loaded.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format, c.format);
    // 8 x 4 halves to 4 x 2, then 2 x 1 and 1 x 1: four levels.
    EXPECT_EQ(t->nMipmaps, 4);
    t->decompress();
    // DXT1 and uncompressed data decode to 3-byte RGB and DXT5 to 4-byte RGBA, so the stride
    // follows the format after decompress.
    const std::int32_t size = t->format == PixelFormat::R8G8B8 ? 3 : 4;
    for (std::int64_t i = 0; i < t->pixelsSizeInBytes(); i += size) {
      // Red and blue may drift by 4 and green by 2, because DXT colours keep 5 bits for red and
      // blue and 6 for green.
      EXPECT_NEAR(t->pixels[i], 200, 4);
      EXPECT_NEAR(t->pixels[i + 1], 100, 2);
      EXPECT_NEAR(t->pixels[i + 2], 50, 4);
    }
  }
}

}  // namespace
