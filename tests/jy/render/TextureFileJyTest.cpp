/*
 * Tests the engine's own texture file format and the loader list that chooses between file
 * formats. Files are built by hand from little-endian words and byte runs. Each is compared with
 * what the tool writer produces, then loaded back to check formats, pixel layout and rejected
 * inputs. Further tests cover the probe that leaves the stream in place, and reloading into an
 * existing texture with counting allocators. The last test covers how loaders registered at run
 * time are ordered by priority and asked in turn by sloadTexture.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/MemoryAllocator.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jyt/JytWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Jy::PixelFormat;

// Each word goes out low byte first, so 16 becomes {16, 0, 0, 0}.
Bytes words(std::initializer_list<std::uint32_t> values) {
  Bytes out;
  for (const std::uint32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return out;
}

// a is taken by value, so chains like header + pixels build a new vector without changing either
// operand.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// n bytes first, first + 1, ...
Bytes run(std::uint8_t first, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(first + i));
  return out;
}

constexpr std::uint32_t kMagic = 0xCD1A594Au;

// The caller owns the result; the tests wrap it in SharedPointer or compare it with nullptr.
Jy::Texture* load(const Bytes& file) {
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  return Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr);
}

TEST(TextureFileJy, EveryLayoutIsWrittenAsSpecifiedAndReadsBack) {
  const Bytes a8 = run(0xA0, 8);
  const Bytes b8 = run(0xB0, 8);
  const Bytes a16 = run(0xA0, 16);
  const Bytes b16 = run(0xC0, 16);
  // Copies n bytes of a block starting at from, to build the interleaved layouts below.
  auto part = [](const Bytes& block, int from, int n) {
    return Bytes(block.begin() + from, block.begin() + from + n);
  };
  // Each case gives the bytes the writer must emit for the given pixels, and what the loader gives
  // back; these differ only for the 24-bit layouts. There the unused byte is dropped on writing
  // (the fourth of RGBX, the first of XRGB) and comes back as 255 in R8G8B8X8.
  struct Case {
    const char* what;
    std::int32_t w, h;
    PixelFormat format;
    Bytes pixels;
    Bytes file;
    PixelFormat readFormat;
    Bytes readPixels;
  };
  // A plane header is six words: the magic, 16, a format code, width, height and level count. The
  // codes used here are 22 for RGBA, 20 for RGB, 24 for 24-bit, 64 for DXT1 and 68 for DXT5. The
  // split layouts store the same slice of both blocks together: halves for DXT1, and bytes 0-7,
  // 8-11 and 12-15 for DXT5.
  const Case cases[] = {
      {"plain RGBA",
       1,
       1,
       PixelFormat::R8G8B8A8,
       {1, 2, 3, 4},
       words({kMagic, 16, 22, 1, 1, 1}) + Bytes{1, 2, 3, 4},
       PixelFormat::R8G8B8A8,
       {1, 2, 3, 4}},
      {"plain RGB",
       1,
       1,
       PixelFormat::R8G8B8,
       {1, 2, 3},
       words({kMagic, 16, 20, 1, 1, 1}) + Bytes{1, 2, 3},
       PixelFormat::R8G8B8,
       {1, 2, 3}},
      {"24-bit from RGBX",
       2,
       1,
       PixelFormat::R8G8B8X8,
       {1, 2, 3, 9, 4, 5, 6, 9},
       words({kMagic, 16, 24, 2, 1, 1}) + Bytes{1, 2, 3, 4, 5, 6},
       PixelFormat::R8G8B8X8,
       {1, 2, 3, 255, 4, 5, 6, 255}},
      {"24-bit from XRGB",
       1,
       1,
       PixelFormat::X8R8G8B8,
       {9, 1, 2, 3},
       words({kMagic, 16, 24, 1, 1, 1}) + Bytes{1, 2, 3},
       PixelFormat::R8G8B8X8,
       {1, 2, 3, 255}},
      {"DXT1 split", 8, 4, PixelFormat::Dxt1, a8 + b8,
       words({kMagic, 16, 64, 8, 4, 1}) + part(a8, 0, 4) + part(b8, 0, 4) + part(a8, 4, 4) + part(b8, 4, 4),
       PixelFormat::Dxt1, a8 + b8},
      {"DXT5 split", 8, 4, PixelFormat::Dxt5, a16 + b16,
       words({kMagic, 16, 68, 8, 4, 1}) + part(a16, 0, 8) + part(b16, 0, 8) + part(a16, 8, 4) +
           part(b16, 8, 4) + part(a16, 12, 4) + part(b16, 12, 4),
       PixelFormat::Dxt5, a16 + b16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The writer's output must equal the hand-built file exactly, and the loader must put the
    // split layouts back into plain block order.
    EXPECT_EQ(JyTool::encodePlaneJyt(c.w, c.h, c.format, 1, c.pixels), c.file);
    Jy::SharedPointer<Jy::Texture> loaded(load(c.file));
    auto* plane = dynamic_cast<Jy::PlaneTexture*>(loaded.get());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->width, c.w);
    EXPECT_EQ(plane->height, c.h);
    EXPECT_EQ(plane->nMipmaps, 1);
    EXPECT_EQ(plane->format, c.readFormat);
    EXPECT_EQ(Bytes(plane->pixels, plane->pixels + plane->pixelsSizeInBytes()), c.readPixels);
    // A texture loaded from a stream has a null name; only the path form sets one.
    EXPECT_TRUE(plane->name.isNull());
  }

  // A cube is plain, six faces one after the other.
  Jy::SharedPointer<Jy::CubeTexture> cube(new Jy::CubeTexture());
  ASSERT_NE(cube->createPixels(4, PixelFormat::Dxt1, 1), nullptr);
  const Bytes faces = run(0x10, 48);
  std::memcpy(cube->pixels, faces.data(), faces.size());
  // A cube header has five words: the magic, 18, the format code, the edge and the level count.
  // The six 8-byte 4 x 4 DXT1 faces follow unsplit, 48 bytes.
  const Bytes file = words({kMagic, 18, 64, 4, 1}) + faces;
  EXPECT_EQ(JyTool::encodeJyt(*cube), file);
  Jy::SharedPointer<Jy::Texture> loaded(load(file));
  auto* back = dynamic_cast<Jy::CubeTexture*>(loaded.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->size, 4);
  EXPECT_EQ(back->format, PixelFormat::Dxt1);
  EXPECT_EQ(Bytes(back->pixels, back->pixels + 48), faces);
}

TEST(TextureFileJy, FilesThatCannotBeTexturesLoadAsNull) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // Covers streams too short for the magic, a wrong magic, a second word other than 16 or 18, and
  // unknown format codes. It also covers zero or oversize dimensions, level counts past the chain
  // (4 x 4 has only three levels), a header stopping before the level count, a header alone
  // claiming a huge chain, and pixel data one byte short for each layout.
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x4A}},
      {"three bytes", {0x4A, 0x59, 0x1A}},
      {"magic only", words({kMagic})},
      {"header only", words({kMagic, 16})},
      {"wrong magic", words({kMagic + 1, 16, 22, 1, 1, 1}) + Bytes{1, 2, 3, 4}},
      {"a model", words({kMagic, 32, 22, 1, 1, 1}) + Bytes{1, 2, 3, 4}},
      {"code 21", words({kMagic, 16, 21, 1, 1, 1}) + Bytes(4)},
      {"code 132", words({kMagic, 16, 132, 4, 4, 1}) + Bytes(4)},
      {"code 224", words({kMagic, 16, 224, 1, 1, 1}) + Bytes(4)},
      {"width 0", words({kMagic, 16, 22, 0, 1, 1})},
      {"height 0", words({kMagic, 16, 22, 1, 0, 1})},
      {"width 16385", words({kMagic, 16, 22, 16385, 1, 1}) + Bytes(16385 * 4)},
      {"more levels than the chain", words({kMagic, 16, 22, 4, 4, 4}) + Bytes(4 * (16 + 4 + 1 + 1))},
      {"huge claimed size", words({kMagic, 16, 22, 16384, 16384, 15})},
      {"no level count", words({kMagic, 16, 22, 1, 1})},
      {"pixels cut short", words({kMagic, 16, 22, 1, 1, 1}) + Bytes{1, 2, 3}},
      {"split pixels cut short", words({kMagic, 16, 64, 8, 4, 1}) + Bytes(15)},
      {"24-bit pixels cut short", words({kMagic, 16, 24, 2, 1, 1}) + Bytes(5)},
      {"cube code 160", words({kMagic, 18, 160, 4, 1}) + Bytes(6 * 16)},
      {"cube code 22", words({kMagic, 18, 22, 4, 1}) + Bytes(6 * 64)},
      {"cube cut short", words({kMagic, 18, 64, 4, 1}) + Bytes(47)},
      {"cube edge 0", words({kMagic, 18, 64, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jy::SharedPointer<Jy::Texture> loaded(load(c.file));
    EXPECT_FALSE(loaded);
  }
  // A level count of 0 is an empty texture of the size and format.
  Jy::SharedPointer<Jy::Texture> empty(load(words({kMagic, 16, 22, 4, 2, 0})));
  auto* plane = dynamic_cast<Jy::PlaneTexture*>(empty.get());
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->width, 4);
  EXPECT_EQ(plane->format, PixelFormat::R8G8B8A8);
  EXPECT_EQ(plane->pixelsSizeInBytes(), 0);
  // The writer refuses formats the file has no code for.
  Jy::PlaneTexture l8;
  ASSERT_NE(l8.createPixels(1, 1, PixelFormat::L8, 1), nullptr);
  // L8 has no format code in this file, so encodeJyt stops fatally.
  EXPECT_FATAL(JyTool::encodeJyt(l8));
}

TEST(TextureFileJy, CanLoadLooksWithoutMovingTheStream) {
  const Bytes file = words({kMagic, 16, 22, 1, 1, 1}) + Bytes{1, 2, 3, 4};
  struct Case {
    Bytes bytes;
    std::int64_t start;
    bool expected;
  };
  // Each case seeks to start first and the probe reads from there; {kMagic, 16} at offset 4 fails
  // because only one word remains.
  const Case cases[] = {{file, 0, true},
                        {words({kMagic, 18}), 0, true},
                        {words({0, kMagic, 16}), 4, true},
                        {words({kMagic, 16}), 4, false},
                        {words({kMagic, 17}), 0, false},
                        {Bytes{0x4A, 0x59}, 0, false}};
  for (const Case& c : cases) {
    Jy::MemoryInputStream stream(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    ASSERT_TRUE(stream.seekSet(c.start));
    EXPECT_EQ(Jy::bitmapLoader_jy.canLoad(stream), c.expected);
    // The stream must be back at its start position whether the probe says yes or no.
    EXPECT_EQ(stream.getPosition(), c.start);
  }
}

TEST(TextureFileJy, ReloadReplacesThePixelsAndFreesTheOldOnes) {
  // Counting allocators let the test see where the texture object and its pixel memory are taken
  // from and given back to.
  JyTest::CountingAllocator objects;
  JyTest::CountingAllocator pixels;
  const Bytes first = JyTool::solidPlaneJyt(2, 2, PixelFormat::R8G8B8A8, {1, 2, 3, 4});
  const Bytes second = JyTool::solidPlaneJyt(1, 1, PixelFormat::R8G8B8, {7, 8, 9});
  {
    Jy::MemoryInputStream stream(first.data(), static_cast<std::int32_t>(first.size()));
    Jy::SharedPointer<Jy::Texture> texture(Jy::bitmapLoader_jy.loadTexture(stream, &objects, &pixels));
    ASSERT_TRUE(texture);
    // The object comes from the first allocator and the pixels from the second, and the texture
    // keeps the pixel allocator for freeing them.
    EXPECT_EQ(texture->allocator, &pixels);
    EXPECT_EQ(objects.allocated, 1);
    Jy::MemoryInputStream again(second.data(), static_cast<std::int32_t>(second.size()));
    // Reload puts a 1 x 1 RGB image into the same 2 x 2 RGBA object: a second pixel block is taken
    // and the old one is freed.
    ASSERT_TRUE(Jy::bitmapLoader_jy.reloadTexture(again, *texture));
    auto& plane = static_cast<Jy::PlaneTexture&>(*texture);
    EXPECT_EQ(plane.width, 1);
    EXPECT_EQ(plane.format, PixelFormat::R8G8B8);
    EXPECT_EQ(Bytes(plane.pixels, plane.pixels + 3), (Bytes{7, 8, 9}));
    EXPECT_EQ(pixels.allocated, 2);
    EXPECT_EQ(pixels.freed, 1);
    const Bytes cube = words({kMagic, 18, 64, 4, 1}) + Bytes(48);
    Jy::MemoryInputStream notPlane(cube.data(), static_cast<std::int32_t>(cube.size()));
    // A cube file cannot be reloaded into a plane texture, so reload returns false.
    EXPECT_FALSE(Jy::bitmapLoader_jy.reloadTexture(notPlane, *texture));
  }
  // The object and its pixels went back where they came from.
  EXPECT_EQ(objects.freed, 1);
  EXPECT_EQ(pixels.freed, 2);
  // A failed load gives both back at once.
  const Bytes cut(first.begin(), first.end() - 1);
  Jy::MemoryInputStream stream(cut.data(), static_cast<std::int32_t>(cut.size()));
  EXPECT_EQ(Jy::bitmapLoader_jy.loadTexture(stream, &objects, &pixels), nullptr);
  EXPECT_EQ(objects.allocated, objects.freed);
  EXPECT_EQ(pixels.allocated, pixels.freed);
}

// Accepts streams that start with "TEST" and loads nothing from them.
class TestLoader : public Jy::BitmapLoader {
 public:
  // Constructing a loader adds it to the global loader list and destroying it removes it, which
  // the ordering test relies on by scoping four of these.
  TestLoader(const char* loaderName, std::int32_t loaderPriority)
      : BitmapLoader(Jy::PureString(loaderName), loaderPriority) {}
  bool canLoad(Jy::InputStream& stream) override {
    ++asked;
    char magic[4] = {};
    const std::int64_t start = stream.getPosition();
    // Reading fewer than 4 bytes counts as no match, and the position is restored either way, as a
    // probe must.
    const bool read = stream.read_(magic, 4) == 4;
    stream.seekSet(start);
    return read && std::memcmp(magic, "TEST", 4) == 0;
  }
  Jy::Texture* loadTexture(Jy::InputStream&, Jy::VMemoryAllocator_Raw*, Jy::VMemoryAllocator_Raw*) override {
    ++loads;
    return nullptr;
  }
  bool reloadTexture(Jy::InputStream&, Jy::Texture&) override { return false; }
  int asked = 0;
  int loads = 0;
};

std::vector<std::string> loaderNames() {
  std::vector<std::string> names;
  // Walks the global list from first() through nextLoader(); this is the order in which the
  // ordering test sees the loaders asked.
  for (Jy::BitmapLoader* loader = Jy::BitmapLoader::first(); loader != nullptr;
       loader = loader->nextLoader()) {
    names.emplace_back(loader->name.data, static_cast<std::size_t>(loader->name.length));
  }
  return names;
}

TEST(BitmapLoaders, TheListRunsByPriorityAndTheFirstTakerDecides) {
  // The engine file first; DDS and TGA share priority 0, in the order their
  // units were initialised.
  const std::vector<std::string> engine = loaderNames();
  ASSERT_EQ(engine.size(), 3u);
  EXPECT_EQ(engine[0], "Jy");
  // The two priority-0 engine loaders are compared as a set, since their order is not fixed.
  EXPECT_EQ(std::set<std::string>(engine.begin() + 1, engine.end()), (std::set<std::string>{"Dds", "Tga"}));
  {
    TestLoader middle("Middle", 50);
    TestLoader low("Low", 0);
    TestLoader top("Top", 100);
    TestLoader middle2("Middle2", 50);
    // Higher priority comes first; among equal priorities the later-registered loader goes ahead.
    // So Middle2 precedes Middle, and Low precedes the two engine loaders at 0, with Jy falling
    // between Top at 100 and the loaders at 50.
    EXPECT_EQ(loaderNames(),
              (std::vector<std::string>{"Top", "Jy", "Middle2", "Middle", "Low", engine[1], engine[2]}));

    // "TEST" goes to the first loader that takes it; its failure is final.
    const Bytes test = {'T', 'E', 'S', 'T', 0};
    EXPECT_EQ(load(test), nullptr);
    EXPECT_EQ(top.loads, 1);
    // Top accepts "TEST" and its null result is returned as it is; no lower loader is asked.
    EXPECT_EQ(middle2.asked + middle.asked + low.asked, 0);
    // A texture file passes the top loader, which leaves the stream as it was.
    Jy::SharedPointer<Jy::Texture> texture(load(JyTool::solidPlaneJyt(1, 1, PixelFormat::R8G8B8, {1, 2, 3})));
    EXPECT_TRUE(texture);
    // Top is asked again for the engine file and declines, and the stream is still at its start
    // for the engine loader.
    EXPECT_EQ(top.asked, 2);

    // The path form names the texture; a file that cannot be opened asks no loader.
    JyTest::FakeFileSystem files;
    files.put("t/a.jyt", JyTool::solidPlaneJyt(1, 1, PixelFormat::R8G8B8, {1, 2, 3}));
    // The path form opens the file through the file system, here the fake one, and names the
    // texture after the path.
    Jy::SharedPointer<Jy::Texture> named(Jy::BitmapLoader::sloadTexture("t/a.jyt", nullptr, nullptr));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, Jy::PureString("t/a.jyt"));
    EXPECT_EQ(Jy::BitmapLoader::sloadTexture("t/b.jyt", nullptr, nullptr), nullptr);
    // The missing file fails before any probe, so Top's count went from 2 to 3 only for a.jyt.
    EXPECT_EQ(top.asked, 3);
    // The fake file system's open count reads 0 once both path loads have returned.
    EXPECT_EQ(files.openCount(), 0u);
  }
  // Leaving the scope destroyed the four test loaders, which took them out of the list.
  EXPECT_EQ(loaderNames(), engine);
}

}  // namespace
