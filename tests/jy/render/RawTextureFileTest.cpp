/*
 * Reads raw texture files into PlaneTexture, building each file with the tool-side encoder so that
 * reader and writer are checked against each other. Format bytes 1 to 4 map to rgba8, rgb8,
 * luminance8 and luminanceAlpha8. The refusal cases trace the 12-byte header: four magic bytes, a
 * version, a format, then width and height as 16-bit little-endian values, with byte 11 reserved.
 * Any refused file must leave the target texture as it was. The tool's binary Netpbm reader is
 * checked too.
 */
#include "jy/render/RawTextureFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tools/rawtex/RawTextureWriter.h"

namespace {

TEST(RawTextureFile, ReadsEachFormatWithItsRowsInOrder) {
  struct Case {
    std::uint8_t format;
    std::int32_t bytesPerPixel;
    Jy::PlaneTexture::Format textureFormat;
  };
  for (const Case& c :
       {Case{1, 4, Jy::PlaneTexture::Format::rgba8}, Case{2, 3, Jy::PlaneTexture::Format::rgb8},
        Case{3, 1, Jy::PlaneTexture::Format::luminance8},
        Case{4, 2, Jy::PlaneTexture::Format::luminanceAlpha8}}) {
    SCOPED_TRACE(static_cast<int>(c.format));
    // Width 3, height 2, the format byte, and pixels filled below.
    JyTool::RawTextureImage image{3, 2, c.format, {}};
    // Every byte is i times 7, wrapping past 255, so any texel or row that is read out of order
    // shows up in the comparison.
    for (std::int32_t i = 0; i < 3 * 2 * c.bytesPerPixel; ++i)
      image.pixels.push_back(static_cast<std::uint8_t>(i * 7));
    const std::vector<std::uint8_t> file = JyTool::encodeRawTexture(image);
    Jy::PlaneTexture texture;
    ASSERT_TRUE(Jy::RawTextureFile::read(file.data(), static_cast<std::int32_t>(file.size()), texture));
    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_EQ(texture.format(), c.textureFormat);
    EXPECT_EQ(texture.sizeInMainMemory(), 6 * c.bytesPerPixel);
    EXPECT_EQ(std::vector<std::uint8_t>(texture.pixels(), texture.pixels() + texture.sizeInMainMemory()),
              image.pixels);
  }
}

TEST(RawTextureFile, TakesTheLargestEdgeAndReadsFromAStreamPosition) {
  // A kMaxEdge x 1 luminance image of 9s, the widest that can be read.
  const std::vector<std::uint8_t> file =
      JyTool::encodeRawTexture(JyTool::solidRawTexture(Jy::PlaneTexture::kMaxEdge, 1, 3, {9}));
  // Two filler bytes come first; seekSet(2) puts the stream at the file, so read must start at the
  // stream's current position and not at 0.
  std::vector<std::uint8_t> packed = {0xEE, 0xEE};
  packed.insert(packed.end(), file.begin(), file.end());
  Jy::MemoryInputStream stream(packed.data(), static_cast<std::int32_t>(packed.size()));
  stream.seekSet(2);
  Jy::PlaneTexture texture;
  ASSERT_TRUE(Jy::RawTextureFile::read(stream, texture));
  EXPECT_EQ(texture.width(), Jy::PlaneTexture::kMaxEdge);
  // The last texel of the single row proves the whole width was read.
  EXPECT_EQ(texture.pixels()[Jy::PlaneTexture::kMaxEdge - 1], 9);
}

TEST(RawTextureFile, RefusesAnythingButAWholeWellFormedFileAndKeepsTheTexture) {
  // A 2 x 2 rgb8 file in which every texel is 1, 2, 3; the cases below corrupt one or two of its
  // bytes.
  const std::vector<std::uint8_t> good =
      JyTool::encodeRawTexture(JyTool::solidRawTexture(2, 2, 2, {1, 2, 3}));
  const auto with = [&good](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // A file followed by one extra byte must be refused as well.
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  const Case cases[] = {
      {"empty", {}},
      {"header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 11)},
      {"magic", with(0, 'X')},
      {"magic last byte", with(3, 'S')},
      {"version 0", with(4, 0)},
      {"version 2", with(4, 2)},
      {"format 0", with(5, 0)},
      {"format 5", with(5, 5)},
      {"width 0",
       [&] {
         auto b = with(6, 0);
         b[7] = 0;
         return b;
       }()},
      {"height 0",
       [&] {
         auto b = with(8, 0);
         b[9] = 0;
         return b;
       }()},
      {"width 4097",
       [&] {
         // Bytes 0x01, 0x10 read little-endian give 0x1001 = 4097, one past the largest edge.
         auto b = with(6, 0x01);
         b[7] = 0x10;
         return b;
       }()},
      {"height 65535",
       [&] {
         auto b = with(8, 0xFF);
         b[9] = 0xFF;
         return b;
       }()},
      {"reserved", with(11, 1)},
      {"pixels cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"bytes after the pixels", trailing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jy::PlaneTexture texture;
    // The texture starts as 1 x 1 luminance, so each failed read must leave exactly that.
    ASSERT_TRUE(texture.setPixels(1, 1, Jy::PlaneTexture::Format::luminance8, good.data()));
    EXPECT_FALSE(
        Jy::RawTextureFile::read(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()), texture));
    EXPECT_EQ(texture.width(), 1);
    EXPECT_EQ(texture.sizeInMainMemory(), 1);
  }
  Jy::PlaneTexture texture;
  // A null buffer and a negative size are refused before anything is parsed.
  EXPECT_FALSE(Jy::RawTextureFile::read(nullptr, 5, texture));
  EXPECT_FALSE(Jy::RawTextureFile::read(good.data(), -1, texture));
}

TEST(RawTextureWriter, ConvertsBinaryNetpbmImages) {
  // A binary P6 file with a comment line, 2 x 1 texels and a maximum of 255 becomes format 2, rgb,
  // with its six bytes in order.
  const std::string ppm = "P6\n# comment\n2 1\n255\n\x01\x02\x03\x04\x05\x06";
  JyTool::RawTextureImage image;
  std::string error;
  ASSERT_TRUE(JyTool::readNetpbm(std::vector<std::uint8_t>(ppm.begin(), ppm.end()), image, error)) << error;
  EXPECT_EQ(image.format, 2);
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  // Refused: ASCII P3, a maximum over 255, too few pixel bytes for 2 x 2, and a zero width.
  for (const std::string& bad : {std::string("P3\n1 1\n255\n1 2 3"), std::string("P5\n1 1\n65535\n\x01\x01"),
                                 std::string("P5\n2 2\n255\n\x01"), std::string("P5\n0 2\n255\n")}) {
    EXPECT_FALSE(JyTool::readNetpbm(std::vector<std::uint8_t>(bad.begin(), bad.end()), image, error));
  }
}

}  // namespace
