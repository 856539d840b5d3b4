/*
 * Checks DotMatrixDevice::drawImage against a plain dot-by-dot statement of the drawing rule, and
 * checks how the present buffer is cleared. drawDotByDot is that reference: it writes into a copy
 * of the buffer taken before the device draws, and the random and extreme-range tests then compare
 * the whole buffers. checker makes opaque images whose value at each dot follows from its
 * coordinates. This lets the table-driven test tell from the display alone which image dot landed
 * where. Each case builds its own device and images through DmdTest::makePlainImage.
 */
#include <climits>
#include <cstring>
#include <random>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixImage.h"
#include "tests/dmd/DotMatrixTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using DmdTest::DotMatrixTest;
using DrawImage = DotMatrixTest;

// Display size in dots. The present buffer holds one byte per dot, row after row, so dot (c, r) is
// at r * kW + c.
constexpr std::int32_t kW = DotMatrixDevice::kWidth;
constexpr std::int32_t kH = DotMatrixDevice::kHeight;

// The drawing rule dot by dot: every display dot inside the clip rectangle
// and the image takes the image's dot there unless that is transparent.
void drawDotByDot(std::uint8_t* buffer, const DotMatrixImage& image, std::int64_t x, std::int64_t y,
                  std::int64_t clipX, std::int64_t clipY, std::int64_t clipWidth, std::int64_t clipHeight) {
  // The loops run in 64 bits so that sums like clipX + clipWidth or x + image.width() stay exact,
  // even for the INT_MIN and INT_MAX values the range test passes.
  for (std::int64_t r = 0; r < kH; ++r) {
    for (std::int64_t c = 0; c < kW; ++c) {
      // A clip width or height of zero or less admits no dot, so such a draw changes nothing.
      if (c < clipX || c >= clipX + clipWidth || r < clipY || r >= clipY + clipHeight) continue;
      if (c < x || c >= x + image.width() || r < y || r >= y + image.height()) continue;
      // Image coordinates are display minus position. The casts are exact because the check above
      // keeps them within the image.
      const std::uint8_t value =
          image.dot(static_cast<std::int32_t>(c - x), static_cast<std::int32_t>(r - y));
      if (value != DotMatrixImage::kTransparent) buffer[r * kW + c] = value;
    }
  }
}

// An opaque image whose dot (ix, iy) is 1 + (ix + iy) % 2.
JyTool::DotMatrixPicture checker(std::int32_t width, std::int32_t height) {
  JyTool::DotMatrixPicture p{width, height, {}};
  for (std::int32_t iy = 0; iy < height; ++iy) {
    for (std::int32_t ix = 0; ix < width; ++ix)
      p.dots.push_back(static_cast<std::uint8_t>(1 + (ix + iy) % 2));
  }
  return p;
}

TEST_F(DrawImage, PlacesAndClipsTheImageOnTheDisplay) {
  struct Case {
    const char* what;
    std::int32_t width, height, x, y;
    std::int32_t clip[4];
    // The drawn dots' bounds on the display (first > last: nothing drawn).
    std::int32_t firstColumn, lastColumn, firstRow, lastRow;
  };
  // Traces: a 10-wide image at x=-5 covers columns -5..4, so only 0..4 show. A clip from -10 of
  // width 20 ends at column 9. An 8-wide image at -7 leaves only column 0. A clip at 200 lies
  // wholly right of the display.
  const Case cases[] = {
      {"left of the display", 10, 2, -5, 0, {0, 0, kW, kH}, 0, 4, 0, 1},
      {"clip starting left of the display", 128, 4, 0, 0, {-10, 0, 20, kH}, 0, 9, 0, 3},
      {"clip wider than the rest of the display", 128, 4, 0, 0, {100, 0, 50, kH}, 100, 127, 0, 3},
      {"clip of width 0", 128, 4, 0, 0, {0, 0, 0, kH}, 1, 0, 1, 0},
      {"clip above the display", 4, 40, 0, -4, {0, -8, kW, 10}, 0, 3, 0, 1},
      {"clip below the display", 4, 40, 0, 0, {0, 30, kW, 50}, 0, 3, 30, 31},
      {"right and below the display", 8, 8, 126, 30, {0, 0, kW, kH}, 126, 127, 30, 31},
      {"one column of the image left", 8, 4, -7, 0, {0, 0, kW, kH}, 0, 0, 0, 3},
      {"one row of the image left", 8, 4, 3, 31, {0, 0, kW, kH}, 3, 10, 31, 31},
      {"a one-dot image", 4, 1, 10, 5, {10, 5, 1, 1}, 10, 10, 5, 5},
      {"clip beyond the display", 8, 4, 0, 0, {200, 0, 10, kH}, 1, 0, 1, 0},
      {"negative clip size", 8, 4, 0, 0, {0, 0, -5, kH}, 1, 0, 1, 0},
      {"image beyond the clip", 8, 4, 50, 0, {0, 0, 40, kH}, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DotMatrixDevice device;
    device.clearPresentBuffer(0);
    DotMatrixImage image;
    DmdTest::makePlainImage(image, checker(c.width, c.height));
    device.drawImage(image, c.x, c.y, c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    // The bounds start inverted. If nothing is drawn, lastColumn stays -1, which the empty cases
    // check.
    std::int32_t firstColumn = kW, lastColumn = -1, firstRow = kH, lastRow = -1;
    for (std::int32_t r = 0; r < kH; ++r) {
      for (std::int32_t col = 0; col < kW; ++col) {
        const std::uint8_t value = device.presentBuffer()[r * kW + col];
        if (value == 0) continue;
        // Each display dot shows the image dot under it.
        ASSERT_EQ(value, 1 + (col - c.x + r - c.y) % 2) << col << "," << r;
        firstColumn = std::min(firstColumn, col);
        lastColumn = std::max(lastColumn, col);
        firstRow = std::min(firstRow, r);
        lastRow = std::max(lastRow, r);
      }
    }
    if (c.firstColumn > c.lastColumn) {
      EXPECT_EQ(lastColumn, -1) << "drew something";
      continue;
    }
    EXPECT_EQ(firstColumn, c.firstColumn);
    EXPECT_EQ(lastColumn, c.lastColumn);
    EXPECT_EQ(firstRow, c.firstRow);
    EXPECT_EQ(lastRow, c.lastRow);
  }
}

TEST_F(DrawImage, TransparentDotsKeepTheBufferAndUnlitOnesDarkenIt) {
  DotMatrixDevice device;
  // With the buffer at 2, the first row " .+#" yields 2, 0, 1, 2: the blank keeps the buffer's 2
  // and the others replace it. The fifth dot lies past the 4-wide image and stays 2.
  device.clearPresentBuffer(2);
  DotMatrixImage image;
  DmdTest::makePlainImage(image, DmdTest::picture({" .+#", "#+. "}));
  device.drawImage(image, 0, 0, 0, 0, kW, kH);
  const std::uint8_t* b = device.presentBuffer();
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + 5), DmdTest::bytesOf({2, 0, 1, 2, 2}));
  EXPECT_EQ(std::vector<std::uint8_t>(b + kW, b + kW + 5), DmdTest::bytesOf({2, 1, 0, 2, 2}));
}

TEST_F(DrawImage, TheByteAtATimePathEqualsTheDotByDotRuleAtEveryAlignment) {
  // A fixed seed makes every round reproducible from the round number in the failure message.
  std::mt19937 random(71);
  // Dots weighted so that whole bytes of opaque, transparent and mixed dots all occur.
  const auto randomDot = [&random](std::uint32_t mode) -> std::uint8_t {
    // Mode 0 gives values 0 to 2, mode 1 only the transparent value, and mode 2 any value from 0
    // to 3.
    switch (mode) {
      case 0:
        return static_cast<std::uint8_t>(random() % 3);
      case 1:
        return DotMatrixImage::kTransparent;
      default:
        return static_cast<std::uint8_t>(random() % 4);
    }
  };
  for (std::int32_t round = 0; round < 1500; ++round) {
    const std::int32_t width = 1 + static_cast<std::int32_t>(random() % 60);
    std::int32_t height = 1 + static_cast<std::int32_t>(random() % 12);
    while ((width * height) % 4 != 0) ++height;
    JyTool::DotMatrixPicture p{width, height, {}};
    for (std::int32_t i = 0; i < width * height; i += 4) {
      const std::uint32_t mode = random() % 3;
      for (std::int32_t j = 0; j < 4; ++j) p.dots.push_back(randomDot(mode));
    }
    DotMatrixImage image;
    DmdTest::makePlainImage(image, p);
    // Every alignment of the first drawn dot within its image byte.
    const std::int32_t x = static_cast<std::int32_t>(random() % 160) - 40;
    const std::int32_t y = static_cast<std::int32_t>(random() % 44) - 8;
    const std::int32_t clipX = static_cast<std::int32_t>(random() % 150) - 10;
    const std::int32_t clipY = static_cast<std::int32_t>(random() % 40) - 4;
    const std::int32_t clipWidth = static_cast<std::int32_t>(random() % 140);
    const std::int32_t clipHeight = static_cast<std::int32_t>(random() % 36);

    DotMatrixDevice device;
    // Random background values make the check also catch dots that should have been left alone.
    for (std::int32_t i = 0; i < DotMatrixDevice::kBufferSize; ++i)
      device.presentBuffer()[i] = static_cast<std::uint8_t>(random() % 3);
    std::vector<std::uint8_t> expected(device.presentBuffer(),
                                       device.presentBuffer() + DotMatrixDevice::kBufferSize);
    drawDotByDot(expected.data(), image, x, y, clipX, clipY, clipWidth, clipHeight);
    device.drawImage(image, x, y, clipX, clipY, clipWidth, clipHeight);
    ASSERT_EQ(std::vector<std::uint8_t>(device.presentBuffer(),
                                        device.presentBuffer() + DotMatrixDevice::kBufferSize),
              expected)
        << "round " << round << ": " << width << "x" << height << " at " << x << "," << y << " clip " << clipX
        << "," << clipY << " " << clipWidth << "x" << clipHeight;
    // After rounds 99, 199 and so on, the fixture's arena is released; later rounds make new
    // images.
    if (round % 100 == 99) DotMatrixTest::releaseArena();
  }
}

TEST_F(DrawImage, PositionsAndClipsAtTheEndsOfTheirRangeDrawOnlyWhatTheyCover) {
  DotMatrixDevice device;
  DotMatrixImage image;
  DmdTest::makePlainImage(image, checker(8, 4));
  const std::int32_t ends[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
  for (const std::int32_t a : ends) {
    for (const std::int32_t b : ends) {
      device.clearPresentBuffer(0);
      std::vector<std::uint8_t> expected(DotMatrixDevice::kBufferSize, 0);
      // In the first draw, a serves as x and as clip width, and b as clip x. With a = INT_MAX and
      // b = INT_MIN the clip spans INT_MIN..-1, so nothing is drawn; in 32 bits that end would
      // overflow.
      drawDotByDot(expected.data(), image, a, 0, b, 0, a, kH);
      device.drawImage(image, a, 0, b, 0, a, kH);
      // The second draw moves the same roles onto the rows. Both draws land on one buffer without
      // clearing between them, so their combined result is compared.
      drawDotByDot(expected.data(), image, 0, b, 0, a, kW, b);
      device.drawImage(image, 0, b, 0, a, kW, b);
      ASSERT_EQ(std::vector<std::uint8_t>(device.presentBuffer(),
                                          device.presentBuffer() + DotMatrixDevice::kBufferSize),
                expected)
          << a << " " << b;
    }
  }
}

// A default-constructed image and one made from an empty picture both leave the buffer at 1.
TEST_F(DrawImage, AnEmptyImageDrawsNothing) {
  DotMatrixDevice device;
  device.clearPresentBuffer(1);
  DotMatrixImage unloaded;
  device.drawImage(unloaded, 0, 0, 0, 0, kW, kH);
  DotMatrixImage empty;
  DmdTest::makePlainImage(empty, JyTool::DotMatrixPicture{});
  device.drawImage(empty, 0, 0, 0, 0, kW, kH);
  EXPECT_EQ(std::vector<std::uint8_t>(device.presentBuffer(),
                                      device.presentBuffer() + DotMatrixDevice::kBufferSize),
            std::vector<std::uint8_t>(DotMatrixDevice::kBufferSize, 1));
}

TEST_F(DrawImage, TheBufferIsClearedWithDotValuesOnly) {
  DotMatrixDevice device;
  // Only 0, 1 and 2 are accepted; 3 ends in a fatal error.
  for (const std::uint8_t value : {0, 1, 2}) {
    device.clearPresentBuffer(value);
    EXPECT_EQ(std::vector<std::uint8_t>(device.presentBuffer(),
                                        device.presentBuffer() + DotMatrixDevice::kBufferSize),
              std::vector<std::uint8_t>(DotMatrixDevice::kBufferSize, value));
  }
  // A transparent buffer would read past the palette's colours when rendered.
  EXPECT_FATAL(device.clearPresentBuffer(3));
}

}  // namespace
