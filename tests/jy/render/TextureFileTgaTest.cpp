/*
 * Checks the TGA path of the bitmap loader. Each case builds a file, either with the tool-side TGA
 * writer or byte by byte, then reads it back through the generic loader entry point and compares
 * the result. load turns whatever the loader returns into an owned plane texture or null. level0
 * copies only the largest level, so generated mip levels never enter a comparison of image bytes.
 * The cases cover raw and run-length true-colour images, header fields the loader must skip, mip
 * generation, the three-byte probe, and the types and shapes the loader must refuse.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tools/tga/TgaWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Jy::PixelFormat;

// A result that is not a plane texture is deleted here and reported as null, so it counts as a
// failed load.
std::unique_ptr<Jy::PlaneTexture> load(const Bytes& file) {
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  Jy::Texture* texture = Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr);
  auto* plane = dynamic_cast<Jy::PlaneTexture*>(texture);
  if (texture != nullptr && plane == nullptr) delete texture;
  return std::unique_ptr<Jy::PlaneTexture>(plane);
}

// Only level 0 is copied: its size comes from the format and the top width and height, so a 4 x 4
// RGBA texture yields 64 bytes whatever levels follow.
Bytes level0(const Jy::PlaneTexture& texture) {
  return Bytes(texture.pixels,
               texture.pixels + Jy::pixelLevelSizeInBytes(texture.format, texture.width, texture.height));
}

// Pixel i of w x h: distinct bytes in every channel.
Bytes numbered(std::int32_t count, std::int32_t size) {
  Bytes out;
  // Byte i is 7i + 3 modulo 256, and 7 is odd, so any 256 consecutive bytes differ. The largest
  // case here, 3 x 7 x 4 = 84 bytes, therefore has no repeated byte, and a swapped channel or a
  // misplaced row always shows.
  for (std::int32_t i = 0; i < count * size; ++i) out.push_back(static_cast<std::uint8_t>(7 * i + 3));
  return out;
}

TEST(TextureFileTga, EveryEncodingLoadsTopRowFirstInRgbOrder) {
  struct Case {
    const char* what;
    std::int32_t w, h, depth, origin;
    bool runLength;
    std::int32_t idBytes, mapEntries, mapBits;
  };
  const Case cases[] = {
      {"2x2 raw bottom-left", 2, 2, 24, 0, false, 0, 0, 24},
      {"2x2 raw top-left", 2, 2, 24, 2, false, 0, 0, 24},
      {"32-bit raw with id field", 3, 5, 32, 0, false, 17, 0, 24},
      {"raw with a 768-byte colour map", 5, 3, 24, 2, false, 0, 256, 24},
      {"run-length 24-bit", 7, 3, 24, 0, true, 0, 0, 24},
      {"run-length 32-bit, 16-bit map", 3, 7, 32, 2, true, 4, 10, 16},
  };
  for (const Case& c : cases) {
    JyTool::TgaImage image;
    image.width = c.w;
    image.height = c.h;
    image.depth = c.depth;
    image.origin = c.origin;
    image.runLength = c.runLength;
    image.id.assign(static_cast<std::size_t>(c.idBytes), 0xAB);
    image.colourMapEntries = c.mapEntries;
    image.colourMapBits = c.mapBits;
    // image.pixels is also the expected result: whatever row and channel order encodeTga writes
    // for the given origin, the loader must give these bytes back.
    image.pixels = numbered(c.w * c.h, c.depth / 8);
    // Runs for the encoder to find: the second row repeats one pixel.
    if (c.runLength) {
      // Copying pixel 0 over the whole second row gives a run as long as the row, for example 7
      // repeats in the 7 x 3 case.
      for (std::int32_t x = 0; x < c.w; ++x)
        std::memcpy(&image.pixels[(c.w + x) * (c.depth / 8)], &image.pixels[0], c.depth / 8);
    }
    auto texture = load(JyTool::encodeTga(image));
    ASSERT_NE(texture, nullptr) << c.what;
    EXPECT_EQ(texture->width, c.w) << c.what;
    EXPECT_EQ(texture->height, c.h) << c.what;
    // Depth 24 loads as three-byte RGB and depth 32 as four-byte RGBA; no other depth is among the
    // accepted cases.
    EXPECT_EQ(texture->format, c.depth == 24 ? PixelFormat::R8G8B8 : PixelFormat::R8G8B8A8) << c.what;
    EXPECT_EQ(level0(*texture), image.pixels) << c.what;
  }
}

TEST(TextureFileTga, RunPacketsRepeatAndCrossRowsAndAreClippedAtTheEnd) {
  // 3 x 2, 24-bit, top-left: a run of 4 (header 0x83) crossing the row end,
  // then a raw packet of 2 (header 0x01).
  const Bytes header = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
  // The header follows the TGA layout: image type 10 (run-length true colour) at offset 2, width 3
  // and height 2 at offsets 12 and 14, depth 24 at 16, and descriptor 0x20 for a top-left origin,
  // so no rows are flipped.
  Bytes file = header;
  file.insert(file.end(), {0x83, 1, 2, 3, 0x01, 10, 20, 30, 40, 50, 60});
  auto texture = load(file);
  ASSERT_NE(texture, nullptr);
  // File pixels are BGR. The run's 1, 2, 3 becomes 3, 2, 1 four times, filling row 0 and the first
  // pixel of row 1. The raw 10, 20, 30 and 40, 50, 60 then become 30, 20, 10 and 60, 50, 40.
  EXPECT_EQ(level0(*texture), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 30, 20, 10, 60, 50, 40}));
  // A run of 128 over the 6 pixels fills them and stops there.
  file = header;
  // Header 0xFF asks for 128 repeats, but only the image's 6 pixels are written, and the load
  // succeeds.
  file.insert(file.end(), {0xFF, 9, 8, 7});
  texture = load(file);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(level0(*texture), (Bytes{7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9}));
  // Packets that end before the image is covered fail the load.
  file = header;
  // 0x82 is a run of 3, covering half of the 6 pixels, and no more data follows it.
  file.insert(file.end(), {0x82, 1, 2, 3});
  EXPECT_EQ(load(file), nullptr);
}

TEST(TextureFileTga, PowerOfTwoImagesGetTheirMipLevels) {
  struct Case {
    std::int32_t w, h, levels;
  };
  // When both sides are powers of two, levels go down to 1 x 1, and a side stays at 1 once it gets
  // there. So 8 x 2 gives 8x2, 4x1, 2x1 and 1x1, four levels, while 3 x 4 keeps only its own
  // level.
  for (const Case c : {Case{4, 4, 3}, Case{3, 4, 1}, Case{8, 2, 4}, Case{1, 1, 1}}) {
    JyTool::TgaImage image;
    image.width = c.w;
    image.height = c.h;
    image.depth = 32;
    // Every byte is 200, so averaging must give 200 again on every generated level;
    // pixelsSizeInBytes below spans all levels.
    image.pixels.assign(static_cast<std::size_t>(c.w * c.h * 4), 200);
    auto texture = load(JyTool::encodeTga(image));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->nMipmaps, c.levels) << c.w << "x" << c.h;
    // A flat image stays flat at every level.
    for (std::int64_t i = 0; i < texture->pixelsSizeInBytes(); ++i) ASSERT_EQ(texture->pixels[i], 200);
  }
}

TEST(TextureFileTga, ProbeAndRefusals) {
  JyTool::TgaImage good;
  good.width = 2;
  good.height = 2;
  good.pixels.assign(12, 1);
  // The probe leaves the stream where it was and answers on 3 bytes only.
  for (const Bytes& probe : {Bytes{}, Bytes{0}, Bytes{0, 0}}) {
    Jy::MemoryInputStream stream(probe.data(), static_cast<std::int32_t>(probe.size()));
    EXPECT_FALSE(Jy::bitmapLoader_tga.canLoad(stream)) << probe.size();
  }
  const Bytes file = JyTool::encodeTga(good);
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  EXPECT_TRUE(Jy::bitmapLoader_tga.canLoad(stream));
  EXPECT_EQ(stream.getPosition(), 0);
  // In a TGA header, byte 1 is the colour-map type and byte 2 the image type; both of these starts
  // are refused on their 3 bytes alone.
  for (const Bytes& start : {Bytes{0, 2, 2}, Bytes{0, 0, 0}}) {
    Jy::MemoryInputStream refused(start.data(), 3);
    EXPECT_FALSE(Jy::bitmapLoader_tga.canLoad(refused));
  }

  struct Case {
    const char* what;
    void (*image)(JyTool::TgaImage&);
    void (*bytes)(Bytes&);
  };
  // Each case spoils an otherwise loadable 2 x 2 24-bit image, either through the writer's fields
  // before encoding or by editing bytes after it. Offsets 12-13 and 14-15 are the little-endian
  // width and height, and dropping the last byte leaves the final pixel incomplete. Every case
  // must make the load return null.
  const Case cases[] = {
      {"grey type 3", [](JyTool::TgaImage& i) { i.typeOverride = 3; }, nullptr},
      {"colour-mapped type 1", [](JyTool::TgaImage& i) { i.typeOverride = 1; }, nullptr},
      {"run-length grey type 11", [](JyTool::TgaImage& i) { i.typeOverride = 11; }, nullptr},
      {"depth 16", [](JyTool::TgaImage& i) { i.depth = 16; }, nullptr},
      {"right-hand origin", [](JyTool::TgaImage& i) { i.origin = 3; }, nullptr},
      {"colour map of 15-bit entries",
       [](JyTool::TgaImage& i) {
         i.colourMapEntries = 8;
         i.colourMapBits = 15;
       },
       nullptr},
      {"width 0", nullptr, [](Bytes& f) { f[12] = f[13] = 0; }},
      {"65535 x 65535", nullptr, [](Bytes& f) { f[12] = f[13] = f[14] = f[15] = 0xFF; }},
      {"pixels cut short", nullptr, [](Bytes& f) { f.pop_back(); }},
  };
  for (const Case& c : cases) {
    JyTool::TgaImage image = good;
    if (c.image != nullptr) c.image(image);
    Bytes bytes = JyTool::encodeTga(image);
    if (c.bytes != nullptr) c.bytes(bytes);
    EXPECT_EQ(load(bytes), nullptr) << c.what;
  }
  // Even for a stream its probe accepted, the TGA loader does not reload into an existing texture.
  EXPECT_FALSE(Jy::bitmapLoader_tga.reloadTexture(stream, *load(file)));
}

}  // namespace
