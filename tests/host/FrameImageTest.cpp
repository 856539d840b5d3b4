/*
 * The tests store rows bottom row first, at four bytes per pixel. pixel(x, y) starts at (y × width
 * + x) × 4; in a 3×2 image, (2,1) starts at byte 20. An index outside the image, or a store that
 * no longer matches the size, stops the program. resizeTo rejects edges that are not positive or
 * exceed 16384, leaving the image empty.
 */
#include "host/FrameImage.h"

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

namespace {

TEST(FrameImage, PixelsAreAddressedFromTheBottomRow) {
  Host::FrameImage image;
  ASSERT_TRUE(image.resizeTo(3, 2));
  // Each byte holds its own index, so every pixel shows its offset.
  for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(image.pixel(0, 0), (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(image.pixel(2, 0), (std::array<std::uint8_t, 4>{8, 9, 10, 11}));
  EXPECT_EQ(image.pixel(0, 1), (std::array<std::uint8_t, 4>{12, 13, 14, 15}));
  EXPECT_EQ(image.pixel(2, 1), (std::array<std::uint8_t, 4>{20, 21, 22, 23}));
}

TEST(FrameImage, PixelOutsideTheImageIsAFatalStop) {
  Host::FrameImage image;
  ASSERT_TRUE(image.resizeTo(3, 2));
  EXPECT_FATAL(image.pixel(3, 0));
  EXPECT_FATAL(image.pixel(0, 2));
  EXPECT_FATAL(image.pixel(-1, 0));
  image.rgba.pop_back();  // store no longer matches the size
  EXPECT_FATAL(image.pixel(0, 0));
  EXPECT_FATAL(Host::FrameImage{}.pixel(0, 0));
}

TEST(FrameImage, ResizeRefusesSizesThatCannotBeHeld) {
  Host::FrameImage image;
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-4, 4}, {16385, 1}, {1, 16385}}) {
    EXPECT_FALSE(image.resizeTo(w, h)) << w << "x" << h;
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(image.rgba.empty());
  }
  // At the 16384 limit, the byte count still fits in size_t.
  EXPECT_EQ(Host::rgbaByteCount(16384, 16384), std::size_t{16384} * 16384 * 4);
}

}  // namespace
