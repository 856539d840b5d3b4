/*
 * Tests reading DDS files through the shared bitmap loader and writing them with the tool's
 * writer. Files are built with ddsHeader, patched word by word with set at byte offsets, filled
 * with a byte pattern and encoded. load then runs them through sloadTexture, which picks a loader
 * from the stream. The checks cover each accepted compressed format, 32-bit BGRA to RGBA, mipmap
 * counts, cube faces, rejected headers, the probe that leaves the stream where it was, and the
 * writer's header words, including byte-swapped Dxt1_Xbox360 data.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tests/support/FatalCatcher.h"
#include "tools/dds/DdsWriter.h"
#include "tools/jyt/JytWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Jy::PixelFormat;

// Takes ownership of whatever the loader returns; a failed load stays null, so tests can compare
// the result with nullptr.
std::unique_ptr<Jy::Texture> load(const Bytes& file) {
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  return std::unique_ptr<Jy::Texture>(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
}

Bytes numbered(std::int64_t count) {
  Bytes out;
  // Bytes run 1, 6, 11, ...; neighbouring bytes always differ, so a copy shifted by one byte never
  // compares equal.
  for (std::int64_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(5 * i + 1));
  return out;
}

// Reads four file bytes starting at offset into a word, in host byte order.
std::uint32_t wordAt(const Bytes& file, std::size_t offset) {
  std::uint32_t v;
  std::memcpy(&v, file.data() + offset, 4);
  return v;
}

TEST(TextureFileDds, PlanesLoadInEveryAcceptedFormat) {
  struct Case {
    std::int32_t fourCc;
    PixelFormat format;
    std::uint32_t w, h, levels;
  };
  const Case cases[] = {
      {1, PixelFormat::Dxt1, 8, 8, 4}, {2, PixelFormat::Dxt2, 4, 4, 1}, {3, PixelFormat::Dxt3, 16, 4, 3},
      {4, PixelFormat::Dxt4, 4, 8, 2}, {5, PixelFormat::Dxt5, 6, 6, 3},
  };
  for (const Case& c : cases) {
    JyTool::DdsFile file = JyTool::ddsHeader(c.w, c.h, c.levels, c.fourCc);
    // A probe texture with the case's size, format and level count gives the byte count the file
    // must carry, so the data size follows the texture's own sizing rules.
    Jy::PlaneTexture probe;
    probe.width = static_cast<std::int32_t>(c.w);
    probe.height = static_cast<std::int32_t>(c.h);
    probe.format = c.format;
    probe.nMipmaps = static_cast<std::int32_t>(c.levels);
    file.data = numbered(probe.pixelsSizeInBytes());
    auto texture = load(JyTool::encodeDds(file));
    auto* plane = dynamic_cast<Jy::PlaneTexture*>(texture.get());
    ASSERT_NE(plane, nullptr) << c.fourCc;
    EXPECT_EQ(plane->format, c.format);
    EXPECT_EQ(plane->nMipmaps, static_cast<std::int32_t>(c.levels));
    // The whole mip chain must come back byte for byte, not only the top level.
    EXPECT_EQ(Bytes(plane->pixels, plane->pixels + plane->pixelsSizeInBytes()), file.data);
  }
  // 32-bit BGRA becomes RGBA.
  JyTool::DdsFile file = JyTool::ddsHeader(1, 1, 1, 0);
  file.data = {10, 20, 30, 40};
  auto texture = load(JyTool::encodeDds(file));
  auto* plane = dynamic_cast<Jy::PlaneTexture*>(texture.get());
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->format, PixelFormat::R8G8B8A8);
  // Bytes 0 and 2 trade places, so the file bytes {10, 20, 30, 40} load as {30, 20, 10, 40}.
  EXPECT_EQ(Bytes(plane->pixels, plane->pixels + 4), (Bytes{30, 20, 10, 40}));
}

TEST(TextureFileDds, LevelCountNeedsItsFlag) {
  JyTool::DdsFile file = JyTool::ddsHeader(8, 8, 4, 1);
  file.set(8, 0x1007);  // the count says 4, the flag is missing
  // An 8 x 8 DXT1 top level is 2 x 2 blocks of 8 bytes, 32 bytes, which is exactly one level's
  // worth of data.
  file.data = numbered(32);
  auto texture = load(JyTool::encodeDds(file));
  auto* plane = dynamic_cast<Jy::PlaneTexture*>(texture.get());
  ASSERT_NE(plane, nullptr);
  // Without the flag the count word is ignored and only the top level is read.
  EXPECT_EQ(plane->nMipmaps, 1);
}

TEST(TextureFileDds, CubeMapsReadTheFacesTheyList) {
  JyTool::DdsFile file = JyTool::ddsHeader(4, 4, 1, 5);
  JyTool::makeCube(file, 1 | 32);  // +X and -Z
  // A 4 x 4 DXT5 face is one 16-byte block, so 32 bytes hold exactly the two listed faces.
  file.data = numbered(32);
  auto texture = load(JyTool::encodeDds(file));
  auto* cube = dynamic_cast<Jy::CubeTexture*>(texture.get());
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->format, PixelFormat::Dxt5);
  EXPECT_EQ(cube->pixelsSizeInBytes_face(), 16);
  EXPECT_EQ(Bytes(cube->pixels, cube->pixels + 16), Bytes(file.data.begin(), file.data.begin() + 16));
  // Faces sit at face index times 16: +X at 0 and -Z at 5 * 16, with the four unlisted faces
  // between them left as zeros.
  EXPECT_EQ(Bytes(cube->pixels + 5 * 16, cube->pixels + 6 * 16),
            Bytes(file.data.begin() + 16, file.data.end()));
  EXPECT_EQ(Bytes(cube->pixels + 16, cube->pixels + 5 * 16), Bytes(64, 0));

  // 32-bit cube faces become RGBA like planes.
  file = JyTool::ddsHeader(1, 1, 1, 0);
  JyTool::makeCube(file, 63);
  // Face k carries k in its third byte, so after the swap face 5 at offset 20 reads {5, 20, 10,
  // 40}.
  for (std::uint8_t k = 0; k < 6; ++k) file.data.insert(file.data.end(), {10, 20, k, 40});
  texture = load(JyTool::encodeDds(file));
  cube = dynamic_cast<Jy::CubeTexture*>(texture.get());
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->format, PixelFormat::R8G8B8A8);
  EXPECT_EQ(Bytes(cube->pixels + 20, cube->pixels + 24), (Bytes{5, 20, 10, 40}));
}

TEST(TextureFileDds, BrokenFilesFailTheLoad) {
  struct Case {
    const char* what;
    void (*change)(JyTool::DdsFile&);
  };
  const Case cases[] = {
      {"header size 100", [](JyTool::DdsFile& f) { f.set(4, 100); }},
      {"no pixel-format flag", [](JyTool::DdsFile& f) { f.set(8, 0x0007); }},
      {"pixel-format size 24", [](JyTool::DdsFile& f) { f.set(76, 24); }},
      {"four-character code DXT6", [](JyTool::DdsFile& f) { f.set(84, 0x36545844); }},
      {"16-bit RGB",
       [](JyTool::DdsFile& f) {
         f.set(80, 0x41);
         f.set(88, 16);
       }},
      {"other masks",
       [](JyTool::DdsFile& f) {
         f.set(80, 0x41);
         f.set(88, 32);
         f.set(92, 0xFF);
       }},
      {"volume", [](JyTool::DdsFile& f) { f.set(112, 0x200000); }},
      {"cube 8 x 4",
       [](JyTool::DdsFile& f) {
         f.set(16, 8);
         JyTool::makeCube(f, 63);
       }},
      {"65535 x 65535",
       [](JyTool::DdsFile& f) {
         f.set(12, 65535);
         f.set(16, 65535);
       }},
      {"width 0", [](JyTool::DdsFile& f) { f.set(16, 0); }},
      {"levels beyond the chain", [](JyTool::DdsFile& f) { f.set(28, 5); }},
      {"pixels cut short", [](JyTool::DdsFile& f) { f.data.pop_back(); }},
      {"cube faces cut short", [](JyTool::DdsFile& f) { JyTool::makeCube(f, 63); }},
  };
  for (const Case& c : cases) {
    JyTool::DdsFile file = JyTool::ddsHeader(8, 8, 4, 1);
    // 56 bytes cover the four-level 8 x 8 DXT1 chain: 32 for 8 x 8, then 8 each for 4 x 4, 2 x 2
    // and 1 x 1. A five-level count therefore runs past the chain.
    file.data = numbered(32 + 8 + 8 + 8);
    // The unchanged file must load first, so each null below comes from that case's single change.
    ASSERT_NE(load(JyTool::encodeDds(file)), nullptr);
    c.change(file);
    EXPECT_EQ(load(JyTool::encodeDds(file)), nullptr) << c.what;
  }
}

TEST(TextureFileDds, ProbeKeepsThePositionAndTakesShortStreams) {
  // Streams shorter than the 4-byte magic answer false instead of failing.
  for (const Bytes& probe : {Bytes{}, Bytes{'D'}, Bytes{'D', 'D', 'S'}}) {
    Jy::MemoryInputStream stream(probe.data(), static_cast<std::int32_t>(probe.size()));
    EXPECT_FALSE(Jy::bitmapLoader_dds.canLoad(stream));
  }
  const Bytes file = JyTool::encodeDds(JyTool::ddsHeader(4, 4, 1, 1));
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  EXPECT_TRUE(Jy::bitmapLoader_dds.canLoad(stream));
  // A positive probe reads the header and then seeks back to where it started.
  EXPECT_EQ(stream.getPosition(), 0);
}

TEST(TextureFileDds, WriterHeaderAndXboxWordsSwappedBack) {
  Jy::PlaneTexture texture;
  ASSERT_NE(texture.createPixels(64, 64, PixelFormat::Dxt5, 7), nullptr);
  const Bytes pixels = numbered(texture.pixelsSizeInBytes());
  std::memcpy(texture.pixels, pixels.data(), pixels.size());
  Bytes file = JyTool::encodeDds(texture);
  // The writer emits a 128-byte header followed by the pixels unchanged.
  ASSERT_EQ(file.size(), 128 + pixels.size());
  EXPECT_EQ(wordAt(file, 8), 0xA1007u);
  // Offset 20 holds the top level's size: 64 x 64 DXT5 is 16 x 16 blocks of 16 bytes, 4096.
  EXPECT_EQ(wordAt(file, 20), 4096u);
  // Seven levels run 64, 32, 16, 8, 4, 2, 1.
  EXPECT_EQ(wordAt(file, 28), 7u);
  EXPECT_EQ(wordAt(file, 84), 0x35545844u);
  EXPECT_EQ(wordAt(file, 108), 0x401008u);
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), pixels);
  // It reads back as it was.
  auto loaded = load(file);
  auto* plane = dynamic_cast<Jy::PlaneTexture*>(loaded.get());
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->nMipmaps, 7);
  EXPECT_EQ(Bytes(plane->pixels, plane->pixels + plane->pixelsSizeInBytes()), pixels);

  Jy::PlaneTexture xbox;
  ASSERT_NE(xbox.createPixels(4, 4, PixelFormat::Dxt1_Xbox360, 1), nullptr);
  const Bytes block = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(xbox.pixels, block.data(), 8);
  file = JyTool::encodeDds(xbox);
  EXPECT_EQ(wordAt(file, 20), 8u);
  EXPECT_EQ(wordAt(file, 84), 0x31545844u);
  // Dxt1_Xbox360 pixels are written with each pair of bytes swapped, so {1, 2} becomes {2, 1}.
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), (Bytes{2, 1, 4, 3, 6, 5, 8, 7}));

  Jy::PlaneTexture rgb;
  ASSERT_NE(rgb.createPixels(4, 4, PixelFormat::R8G8B8, 1), nullptr);
  // R8G8B8 has no encoding in this writer, so encoding it is fatal.
  EXPECT_FATAL(JyTool::encodeDds(rgb));
}

}  // namespace
