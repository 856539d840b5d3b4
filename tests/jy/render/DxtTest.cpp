/*
 * Tests the Dxt block codec: DXT1 colour blocks decoded in both end-point orders, DXT3 and DXT5
 * alpha, the single-colour lookup tables, and the encoders' choice of mode, checked by decoding
 * what they produce. The fixture calls Jy::Dxt::initialize() before each test. Colour and alpha
 * blocks are 8 bytes and DXT3 and DXT5 blocks are 16. Pixels are passed as 16 RGB triples in 48
 * bytes with one alpha byte each.
 */
#include "jy/render/Dxt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, 8>;
using Rgb = std::array<std::uint8_t, 3>;

class DxtTest : public ::testing::Test {
 protected:
  void SetUp() override { Jy::Dxt::initialize(); }
};

std::uint32_t indexBits(const std::uint8_t* block) {
  // Reads bytes 4 to 7 low byte first. The last byte is cast because a uint8_t promotes to int,
  // and shifting 255 left by 24 would overflow a signed int.
  return block[4] | block[5] << 8 | block[6] << 16 | static_cast<std::uint32_t>(block[7]) << 24;
}

TEST_F(DxtTest, ColourBlocksDecodeInBothModesAlsoInsideDxt5) {
  struct Case {
    Block block;
    std::array<Rgb, 4> rows;  // the colour of each row (indices 0, 1, 2, 3 by row)
  };
  const Case cases[] = {
      // c0 > c1: thirds.
      {{0x00, 0xF8, 0x00, 0x08, 0xE4, 0xE4, 0xE4, 0xE4}, {{{255, 0, 0}, {8, 0, 0}, {172, 0, 0}, {90, 0, 0}}}},
      // c0 <= c1: half-way and black.
      {{0x00, 0x08, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4}, {{{8, 0, 0}, {255, 0, 0}, {131, 0, 0}, {0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    // 0xE4 gives the pixels of each row indices 0, 1, 2, 3.
    std::uint8_t rgb[48];
    Jy::Dxt::decompressDxt1(c.block.data(), rgb);
    // Alpha end points of 255 with zero index bytes give every pixel index 0 and alpha 255; the
    // colour block goes into bytes 8 to 15.
    std::uint8_t dxt5[16] = {255, 255};
    std::memcpy(dxt5 + 8, c.block.data(), 8);
    std::uint8_t rgb5[48];
    std::uint8_t alpha[16];
    Jy::Dxt::decompressDxt5(dxt5, rgb5, alpha);
    for (std::int32_t i = 0; i < 16; ++i) {
      const Rgb expected = c.rows[i % 4];
      EXPECT_EQ((Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), expected) << "pixel " << i;
      EXPECT_EQ((Rgb{rgb5[3 * i], rgb5[3 * i + 1], rgb5[3 * i + 2]}), expected) << "dxt5 pixel " << i;
      EXPECT_EQ(alpha[i], 255);
    }
  }
}

TEST_F(DxtTest, AlphaBlocksDecodeBothPalettesAndNibbles) {
  struct Case {
    std::uint8_t a0, a1;
    std::array<std::uint8_t, 8> palette;
  };
  // With a0 > a1 the palette is the two ends and six steps between them, for example (6 * 255 + 0)
  // / 7 = 218. Otherwise it holds four steps and then fixed 0 and 255, for example 255 / 5 = 51.
  const Case cases[] = {
      {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
      {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
  };
  for (const Case& c : cases) {
    // Pixel i takes index i % 8.
    std::uint8_t block[8] = {c.a0, c.a1};
    std::uint64_t bits = 0;
    // Three index bits per pixel make 48 bits for 16 pixels, packed from the low end: pixel 9 has
    // index 1 at bits 27 to 29.
    for (std::uint64_t i = 0; i < 16; ++i) bits |= (i % 8) << (3 * i);
    // The six bytes are written low byte first into block[2] to block[7].
    for (std::int32_t i = 0; i < 6; ++i) block[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    std::uint8_t alpha[16];
    Jy::Dxt::decompressDxt5Alpha(block, alpha);
    for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(alpha[i], c.palette[i % 8]) << "pixel " << i;
  }
  std::uint8_t dxt3[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  std::uint8_t rgb[48];
  std::uint8_t alpha[16];
  Jy::Dxt::decompressDxt3(dxt3, rgb, alpha);
  // Each byte holds two pixels, low nibble first, so these bytes give pixel n the nibble n, and a
  // nibble n widens to 17 * n, for example 15 to 255.
  for (std::int32_t n = 0; n < 16; ++n) EXPECT_EQ(alpha[n], 17 * n);
}

TEST_F(DxtTest, SingleColourTablesHitTheEnds) {
  EXPECT_EQ(Jy::Dxt::scTable31[0][0], 0);
  EXPECT_EQ(Jy::Dxt::scTable31[0][1], 0);
  EXPECT_EQ(Jy::Dxt::scTable31[255][0], 31);
  EXPECT_EQ(Jy::Dxt::scTable31[255][1], 31);
  EXPECT_EQ(Jy::Dxt::scTable63[0][0], 0);
  EXPECT_EQ(Jy::Dxt::scTable63[0][1], 0);
  EXPECT_EQ(Jy::Dxt::scTable63[255][0], 63);
  EXPECT_EQ(Jy::Dxt::scTable63[255][1], 63);
  // Every entry's interpolation is as near its value as 5 and 6 bits allow.
  const auto e5 = [](int n) { return (n << 3) | (n >> 2); };
  const auto e6 = [](int n) { return (n << 2) | (n >> 4); };
  for (int v = 0; v < 256; ++v) {
    // e5 and e6 widen 5 and 6 bits by repeating their top bits (31 becomes 255), and (2 * first +
    // second) / 3 is the colour one third of the way from the first end toward the second.
    const int shown31 = (2 * e5(Jy::Dxt::scTable31[v][0]) + e5(Jy::Dxt::scTable31[v][1])) / 3;
    const int shown63 = (2 * e6(Jy::Dxt::scTable63[v][0]) + e6(Jy::Dxt::scTable63[v][1])) / 3;
    EXPECT_LE(std::abs(shown31 - v), 1) << v;
    EXPECT_LE(std::abs(shown63 - v), 1) << v;
  }
}

TEST_F(DxtTest, AlphaEncoderPicksTheModeThatFits) {
  // Only 0 and 255: six-value mode, 0 -> index 0, 255 -> index 1.
  std::uint8_t alpha[16];
  for (std::int32_t i = 0; i < 16; ++i) alpha[i] = i % 3 == 0 ? 255 : 0;
  std::uint8_t block[8];
  // Both values are end points, so the returned error is 0.
  EXPECT_EQ(Jy::Dxt::compressDxt5Alpha(alpha, block), 0);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 255);
  std::uint64_t bits = 0;
  for (std::int32_t i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ((bits >> (3 * i)) & 7, i % 3 == 0 ? 1u : 0u) << i;

  std::memset(alpha, 128, sizeof alpha);
  Jy::Dxt::compressDxt5Alpha(alpha, block);
  EXPECT_EQ(block[0], 128);
  // A uniform block puts its value in both end points.
  EXPECT_EQ(block[1], 128);

  // A smooth ramp fits the eight-value palette better; it decodes close.
  for (std::int32_t i = 0; i < 16; ++i) alpha[i] = static_cast<std::uint8_t>(40 + 10 * i);
  std::uint8_t eight[8];
  std::uint8_t six[8];
  const std::int32_t e1 = Jy::Dxt::compressDxt5Alpha_m1(alpha, eight);
  const std::int32_t e2 = Jy::Dxt::compressDxt5Alpha_m2(alpha, six);
  ASSERT_LT(e1, e2);
  EXPECT_EQ(Jy::Dxt::compressDxt5Alpha(alpha, block), e2);
  EXPECT_EQ(std::memcmp(block, eight, 8), 0);
  std::uint8_t decoded[16];
  Jy::Dxt::decompressDxt5Alpha(block, decoded);
  std::int32_t error = 0;
  for (std::int32_t i = 0; i < 16; ++i) error += (decoded[i] - alpha[i]) * (decoded[i] - alpha[i]);
  // The decoded ramp's summed squared error equals what compressDxt5Alpha_m1 returned, so that
  // figure measures the encoded block.
  EXPECT_EQ(error, e1);
}

TEST_F(DxtTest, EqualPixelsGiveOneColour) {
  std::uint8_t rgb[48];
  for (std::int32_t i = 0; i < 16; ++i) {
    rgb[3 * i] = 200;
    rgb[3 * i + 1] = 100;
    rgb[3 * i + 2] = 50;
  }
  std::uint8_t four[8];
  std::uint8_t single[8];
  std::uint8_t block[8];
  const float e4 = Jy::Dxt::compress4Colors_YCbCr(rgb, Jy::Dxt::oneWeights, four, 0.5f);
  const float e1 = Jy::Dxt::compressSingleColor_YCbCr(rgb, Jy::Dxt::oneWeights, single, 0.5f);
  // The four-colour block has both end points equal and indices 0.
  EXPECT_EQ(four[0] | four[1] << 8, four[2] | four[3] << 8);
  EXPECT_EQ(indexBits(four), 0u);
  Jy::Dxt::compressDxt1_YCbCr(rgb, block, 0.5f);
  // The combined encoder must keep the four-colour block when its error is no larger than the
  // single-colour one, and the single-colour block otherwise.
  EXPECT_EQ(std::memcmp(block, e4 <= e1 ? four : single, 8), 0);
  // Whatever was chosen decodes to the colour within the 5:6:5 steps.
  std::uint8_t decoded[48];
  Jy::Dxt::decompressDxt1(block, decoded);
  for (std::int32_t i = 0; i < 16; ++i) {
    // Red and blue have 5 bits, so their steps are 8 apart; green has 6 bits and steps 4 apart.
    // Rounding to the nearest step stays within half of that.
    EXPECT_NEAR(decoded[3 * i], 200, 4);
    EXPECT_NEAR(decoded[3 * i + 1], 100, 2);
    EXPECT_NEAR(decoded[3 * i + 2], 50, 4);
  }
  // The single-colour encoder alone hits green exactly through its table.
  Jy::Dxt::decompressDxt1(single, decoded);
  EXPECT_EQ(decoded[1], 100);
}

// Blocks whose colours the modes can show exactly come back exactly (or
// within the decoder's rounding of the mid-point), each in the mode that fits.
TEST_F(DxtTest, EncodersChooseTheModeThatShowsTheBlock) {
  struct Case {
    const char* what;
    std::array<Rgb, 4> colours;  // pixel i has colour i % 4 (or i % 2 with two)
    std::int32_t distinct;
    bool fourColourMode;
    std::int32_t tolerance;
  };
  const Case cases[] = {
      {"grey thirds", {{{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}}, 4, true, 0},
      {"two 5:6:5 colours", {{{255, 0, 8}, {8, 255, 255}}}, 2, true, 0},
      {"halves", {{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}}, 3, false, 1},
  };
  for (const Case& c : cases) {
    std::uint8_t rgb[48];
    for (std::int32_t i = 0; i < 16; ++i)
      std::memcpy(rgb + 3 * i, c.colours[(i * 7 + i / 4) % c.distinct].data(), 3);
    std::uint8_t block[8];
    Jy::Dxt::compressDxt1_YCbCr(rgb, block, 0.5f);
    // The end points compare as 16-bit little-endian values, and a larger first one marks the
    // four-colour mode. A grey of 128 lies half-way, not at a third, so "halves" needs the other
    // mode.
    EXPECT_EQ((block[0] | block[1] << 8) > (block[2] | block[3] << 8), c.fourColourMode) << c.what;
    std::uint8_t decoded[48];
    Jy::Dxt::decompressDxt1(block, decoded);
    for (std::int32_t i = 0; i < 48; ++i) EXPECT_NEAR(decoded[i], rgb[i], c.tolerance) << c.what << " " << i;
    if (!c.fourColourMode) continue;
    // DXT5 uses the four-colour mode only; with opaque alpha it matches too.
    std::uint8_t alpha[16];
    std::memset(alpha, 255, sizeof alpha);
    std::uint8_t dxt5[16];
    Jy::Dxt::compressDxt5_YCbCr(rgb, alpha, dxt5, 0.5f);
    // Decoding overwrites alpha, which is then checked to have come back as 255.
    Jy::Dxt::decompressDxt5(dxt5, decoded, alpha);
    for (std::int32_t i = 0; i < 48; ++i) EXPECT_EQ(decoded[i], rgb[i]) << c.what << " dxt5 " << i;
    for (const std::uint8_t a : alpha) EXPECT_EQ(a, 255);
  }
}

TEST_F(DxtTest, PcaEndPointsAreTheExtremePixelsAndIgnoreZeroWeights) {
  Jy::Dxt::Ycc colors[16];
  float weights[16];
  for (std::int32_t i = 0; i < 16; ++i) {
    const auto v = static_cast<float>(10 * i);
    colors[i] = Jy::Dxt::toYcc(v, v, v, 0.5f);
    weights[i] = i == 15 ? 0.0f : 1.0f;
  }
  Jy::Dxt::Ycc a;
  Jy::Dxt::Ycc b;
  // Pixel 15 has zero weight, so it must not set an end point even though it has the highest luma.
  Jy::Dxt::calculatePcaEndPoints(colors, weights, a, b);
  // The axis runs along luma; pixel 15 has no weight, so 14 is the far end.
  const float lo = std::min(a.y, b.y);
  const float hi = std::max(a.y, b.y);
  EXPECT_EQ(lo, colors[0].y);
  EXPECT_EQ(hi, colors[14].y);
  std::fill(weights, weights + 16, 0.0f);
  Jy::Dxt::calculatePcaEndPoints(colors, weights, a, b);
  // With every weight zero, the checked end-point components come out as zero.
  EXPECT_EQ(a.y, 0.0f);
  EXPECT_EQ(b.cr, 0.0f);
}

}  // namespace
