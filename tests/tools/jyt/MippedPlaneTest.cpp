// The painted art's textures with their mip chains, read back through the
// engine's own texture loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

namespace {

Jy::SharedPointer<Jy::Texture> load(const std::vector<std::uint8_t>& file) {
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  return Jy::SharedPointer<Jy::Texture>(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
}

// A 4x2 picture: its left half clear black, its right half red at full and
// at half alpha, rows alike.
std::vector<std::uint8_t> halfPainted() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 2; ++y) {
    for (const std::uint8_t alpha : {0, 0, 255, 128}) {
      const std::uint8_t red = alpha > 0 ? 200 : 0;
      rgba.insert(rgba.end(), {red, 0, 0, alpha});
    }
  }
  return rgba;
}

TEST(MippedPlane, EveryLevelDownToOnePixelKeepsThePaintedColourAndAveragesItsCover) {
  const Jy::SharedPointer<Jy::Texture> loaded = load(JyTool::mippedPlaneJyt(4, 2, halfPainted()));
  const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->format, Jy::PixelFormat::R8G8B8A8);
  ASSERT_EQ(texture->nMipmaps, 3);  // 4x2, 2x1, 1x1
  ASSERT_EQ(texture->pixelsSizeInBytes(), (8 + 2 + 1) * 4);
  const std::uint8_t* level1 = texture->pixels + 8 * 4;
  const std::uint8_t* level2 = level1 + 2 * 4;
  // The clear half stays clear; the painted half keeps its red rather than
  // darkening towards the clear black beside it.
  const std::vector<std::uint8_t> expected1 = {0, 0, 0, 0, 200, 0, 0, 192};
  EXPECT_EQ(std::vector<std::uint8_t>(level1, level1 + 8), expected1);
  const std::vector<std::uint8_t> expected2 = {200, 0, 0, 96};
  EXPECT_EQ(std::vector<std::uint8_t>(level2, level2 + 4), expected2);
}

TEST(MippedPlane, ASizeThatIsNoPowerOfTwoKeepsOneLevel) {
  std::vector<std::uint8_t> rgba(3 * 2 * 4, 255);
  const Jy::SharedPointer<Jy::Texture> loaded = load(JyTool::mippedPlaneJyt(3, 2, rgba));
  const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->nMipmaps, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(texture->pixels, texture->pixels + rgba.size()), rgba);
}

}  // namespace
