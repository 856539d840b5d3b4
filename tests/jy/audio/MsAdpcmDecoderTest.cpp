// MS-ADPCM decoding: the published algorithm on a block worked by hand,
// random access matching sequential decoding, and crafted blocks that stay
// inside the arithmetic.

#include "jy/audio/MsAdpcmDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "jy/audio/SimpleWav.h"
#include "jy/io/InputStream.h"
#include "tools/sfx/AdpcmEncoder.h"
#include "tools/sfx/WavWriter.h"

namespace {

// One mono block: align 9, 6 frames, predictor 0 (256, 0), delta 16,
// sample 1 = 100, sample 2 = 50, codes 1, 7, 8, 15.
Jy::MsAdpcmDecoder handBlockDecoder(const std::vector<std::uint8_t>& block) {
  // The fields are set directly instead of through initialize, so no WAV header is needed; the
  // coefficients copy the encoder's seven pairs.
  Jy::MsAdpcmDecoder decoder;
  decoder.data = block.data();
  decoder.dataSize = static_cast<std::int32_t>(block.size());
  decoder.blockAlign = 9;
  decoder.stereo = false;
  decoder.samplesPerBlock = 6;
  for (std::int32_t i = 0; i < 14; ++i) decoder.coefficients[i] = JyTool::kAdpcmCoefficients[i];
  return decoder;
}

// Codes are read high nibble first: 0x17 gives 1 then 7, and 0x8F gives 8 then 15.
const std::vector<std::uint8_t> kHandBlock = {0, 16, 0, 100, 0, 50, 0, 0x17, 0x8F};

TEST(MsAdpcmDecoder, ABlockWorkedByHand) {
  const Jy::MsAdpcmDecoder decoder = handBlockDecoder(kHandBlock);
  EXPECT_EQ(decoder.frames(), 6);
  std::int16_t out[6];
  decoder.decode(out, 0, 6);
  // The second header sample comes out first. Each later sample is (256 × previous) >> 8 plus the
  // signed code times delta: 100 + 1×16 = 116, 116 + 7×16 = 228, 228 - 8×38 = -76, -76 - 1×114 =
  // -190. The delta grows after codes 7 and 8.
  const std::int16_t expected[6] = {50, 100, 116, 228, -76, -190};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  std::int16_t tail[3];
  // Starting inside the block must give what the full decode gave for frames 3..5.
  decoder.decode(tail, 3, 3);
  EXPECT_EQ(tail[0], 228);
  EXPECT_EQ(tail[1], -76);
  EXPECT_EQ(tail[2], -190);
}

TEST(MsAdpcmDecoder, FramesOutsideTheDataAreSilence) {
  const Jy::MsAdpcmDecoder decoder = handBlockDecoder(kHandBlock);
  std::int16_t out[10];
  // The two frames before 0 and the two past the sixth are zero, and the six between are
  // unchanged.
  decoder.decode(out, -2, 10);
  const std::int16_t expected[10] = {0, 0, 50, 100, 116, 228, -76, -190, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(MsAdpcmDecoder, AnyRangeDecodesAsTheWholeDoes) {
  for (const std::int32_t channels : {1, 2}) {
    JyTool::SignalSpec spec;
    spec.channels = channels;
    spec.frames = 3000;
    spec.waveform = JyTool::Waveform::sweep;
    JyTool::WavOptions options;
    options.form = JyTool::WavForm::adpcm;
    // 64 bytes per channel per block, so 3,000 frames span many blocks.
    options.blockAlign = 64 * channels;
    const std::vector<std::uint8_t> file = JyTool::encodeWav(JyTool::makeSignal(spec), options);
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    Jy::SimpleWav wav;
    ASSERT_TRUE(wav.load(stream));
    Jy::MsAdpcmDecoder decoder;
    decoder.initialize(wav);
    const std::int32_t total = decoder.frames();
    ASSERT_EQ(total, wav.frames);
    std::vector<std::int16_t> whole(static_cast<std::size_t>(total * channels));
    decoder.decode(whole.data(), 0, total);
    struct Range {
      std::int32_t first, count;
    };
    const std::int32_t spb = wav.samplesPerBlock;
    // The ranges start at, just before and just after block boundaries, span several blocks, and
    // take the last frame alone.
    const Range ranges[] = {{3, 7},         {0, 1},    {spb - 1, 2}, {spb, spb}, {spb - 3, 2 * spb + 5},
                            {total - 1, 1}, {17, 1500}};
    for (const Range& r : ranges) {
      std::vector<std::int16_t> part(static_cast<std::size_t>(r.count * channels));
      decoder.decode(part.data(), r.first, r.count);
      for (std::int32_t i = 0; i < r.count * channels; ++i) {
        ASSERT_EQ(part[i], whole[r.first * channels + i])
            << channels << " ch, from " << r.first << ", value " << i;
      }
    }
  }
}

TEST(MsAdpcmDecoder, TheStandardEncoderFollowsTheSignal) {
  JyTool::SignalSpec spec;
  spec.frames = 4000;
  spec.frequency = 300.0;
  spec.sampleRate = 22050;
  const JyTool::Signal signal = JyTool::makeSignal(spec);
  JyTool::WavOptions options;
  options.form = JyTool::WavForm::adpcm;
  const std::vector<std::uint8_t> file = JyTool::encodeWav(signal, options);
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  Jy::SimpleWav wav;
  ASSERT_TRUE(wav.load(stream));
  Jy::MsAdpcmDecoder decoder;
  decoder.initialize(wav);
  std::vector<std::int16_t> decoded(static_cast<std::size_t>(spec.frames));
  decoder.decode(decoded.data(), 0, spec.frames);
  std::int64_t worst = 0;
  for (std::int32_t i = 0; i < spec.frames; ++i)
    worst = std::max<std::int64_t>(worst, std::abs(decoded[i] - signal.samples[i]));
  // A 4-bit code per sample keeps a slow sine of amplitude 12,000 close.
  EXPECT_LT(worst, 600);
}

TEST(MsAdpcmDecoder, CraftedBlocksStayInsideTheArithmetic) {
  // The largest coefficients with the largest samples, and codes that keep
  // growing the delta (8 is -8 x delta, step x 3 each time).
  std::vector<std::uint8_t> block = {0, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x80};
  // Delta 0xFFFF (65,535) and both samples 0x8000 (-32,768), followed by 64 bytes of code 8 in
  // both nibbles: 128 codes, so 130 frames.
  block.resize(7 + 64, 0x88);
  Jy::MsAdpcmDecoder decoder;
  decoder.data = block.data();
  decoder.dataSize = static_cast<std::int32_t>(block.size());
  decoder.blockAlign = static_cast<std::int32_t>(block.size());
  decoder.samplesPerBlock = 2 + 128;
  // Predictor 0 gets the most negative pair, so the first prediction sum is 2^31, one past the
  // int32 maximum.
  decoder.coefficients[0] = -32768;
  decoder.coefficients[1] = -32768;
  std::vector<std::int16_t> out(130);
  decoder.decode(out.data(), 0, 130);
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], -32768);
  // (-32768 x -32768 x 2) >> 8 = 8,388,608, less 8 x 65535: clamped.
  EXPECT_EQ(out[2], 32767);
  // Every later sample sits at one of the int16 limits, never at a wrapped middle value.
  for (std::int32_t i = 3; i < 130; ++i) EXPECT_TRUE(out[i] == 32767 || out[i] == -32768) << i;

  // A predictor outside the table: that block is silence.
  block[0] = 9;
  decoder.decode(out.data(), 0, 130);
  for (std::int32_t i = 0; i < 130; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(MsAdpcmDecoder, ADescriptionWhoseBlocksCannotHoldTheirFramesHasNone) {
  const std::vector<std::uint8_t> block(9, 0);
  Jy::MsAdpcmDecoder decoder = handBlockDecoder(block);
  decoder.samplesPerBlock = 7;  // 5 codes need 3 bytes; 2 are there
  // frames reports none rather than a count the blocks cannot fill.
  EXPECT_EQ(decoder.frames(), 0);
  std::int16_t out[4] = {1, 1, 1, 1};
  // Every output value is overwritten with zero.
  decoder.decode(out, 0, 4);
  for (const std::int16_t v : out) EXPECT_EQ(v, 0);
}

}  // namespace
