/*
 * Encodes a 16-bit signal as MS-ADPCM blocks. encodeAdpcm cuts the frames into blocks of
 * adpcmSamplesPerBlock frames. For each block and channel it tries all seven coefficient pairs:
 * startCoder gives the starting state and a trial ChannelCoder encodes the block. It keeps the
 * starting state of the pair with the least squared reconstruction error. That state is written as
 * the block header, and the same coder then encodes the block again, packing two 4-bit codes per
 * byte.
 */
#include "tools/sfx/AdpcmEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace JyTool {

const std::int16_t kAdpcmCoefficients[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};

namespace {

// Step scale factors in 1/256 units, indexed by the code's nibble. Code magnitudes 0 to 3 shrink
// the step by 230/256; larger magnitudes grow it, up to 768/256 for -8.
constexpr std::int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};

struct ChannelCoder {
  std::int32_t predictor = 0;
  // The current quantiser step. encode never lets it fall below 16.
  std::int32_t delta = 16;
  // sample1 is the newest decoded sample and sample2 the one before it. Both are decoded values,
  // not input values.
  std::int32_t sample1 = 0;
  std::int32_t sample2 = 0;

  // The code for `value`; the state moves on as the decoder's will.
  std::uint8_t encode(std::int32_t value) {
    const std::int32_t c1 = kAdpcmCoefficients[2 * predictor];
    const std::int32_t c2 = kAdpcmCoefficients[2 * predictor + 1];
    // Coefficients are in 1/256 units, hence the shift. For example, pair 1 (512, -256) predicts
    // 2*sample1 - sample2.
    const std::int32_t prediction = (sample1 * c1 + sample2 * c2) >> 8;
    const std::int32_t error = value - prediction;
    // Nearest step, halves away from zero.
    std::int32_t code = (std::abs(error) + delta / 2) / delta;
    if (error < 0) code = -code;
    code = std::clamp(code, -8, 7);
    // The state is built from the clamped code, so the next prediction follows what a decoder
    // reconstructs rather than the input.
    const std::int32_t decoded = std::clamp(prediction + code * delta, -32768, 32767);
    // The two's-complement low nibble: -1 becomes 15 and -8 becomes 8. kAdaptation is indexed by
    // this nibble.
    const std::uint8_t nibble = static_cast<std::uint8_t>(code & 0x0F);
    // Example: a delta of 100 with code 7 (factor 614) becomes 61400>>8 = 239.
    delta = std::max((kAdaptation[nibble] * delta) >> 8, 16);
    sample2 = sample1;
    sample1 = decoded;
    return nibble;
  }
};

// The coder a channel's block starts with for one predictor.
ChannelCoder startCoder(const Signal& signal, std::int32_t firstFrame, std::int32_t spb, std::int32_t channel,
                        std::int32_t predictor) {
  // Frames past the end of the signal read as its last frame, which pads the final block.
  const std::int32_t last = signal.frames() - 1;
  auto sampleAt = [&](std::int32_t i) {
    return static_cast<std::int32_t>(signal.at(std::min(firstFrame + i, last), channel));
  };
  ChannelCoder coder;
  coder.predictor = predictor;
  // The header stores the first two frames raw. Frame 1 becomes sample1 and frame 0 becomes
  // sample2, so coding starts at frame 2.
  coder.sample2 = sampleAt(0);
  coder.sample1 = sampleAt(1);
  if (spb > 2) {
    const std::int32_t prediction = (coder.sample1 * kAdpcmCoefficients[2 * predictor] +
                                     coder.sample2 * kAdpcmCoefficients[2 * predictor + 1]) >>
                                    8;
    // The initial delta is a quarter of frame 2's prediction error, kept within 16 to 0xFFFF; an
    // error of 400 gives 100. With two or fewer frames per block no code follows, and the default
    // of 16 stays.
    coder.delta = std::clamp(std::abs(sampleAt(2) - prediction) / 4, 16, 0xFFFF);
  }
  return coder;
}

}  // namespace

std::int32_t adpcmSamplesPerBlock(std::int32_t blockAlign, std::int32_t channels) {
  // Each channel's header takes 7 bytes: the predictor, then delta and two samples of 2 bytes
  // each. Each remaining byte holds two codes. Example: blockAlign 512 in stereo gives
  // (512-14)*2/2+2 = 500 frames.
  return (blockAlign - 7 * channels) * 2 / channels + 2;
}

std::vector<std::uint8_t> encodeAdpcm(const Signal& signal, std::int32_t blockAlign) {
  const std::int32_t channels = signal.channels;
  const std::int32_t spb = adpcmSamplesPerBlock(blockAlign, channels);
  const std::int32_t frames = signal.frames();
  // Rounds up to whole blocks. An empty signal gives no blocks and an empty result.
  const std::int32_t blocks = frames > 0 ? (frames + spb - 1) / spb : 0;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(blocks) * blockAlign, 0);
  for (std::int32_t block = 0; block < blocks; ++block) {
    const std::int32_t first = block * spb;
    auto sampleAt = [&](std::int32_t i, std::int32_t c) {
      return static_cast<std::int32_t>(signal.at(std::min(first + i, frames - 1), c));
    };
    // There is room for at most two channels' coders, so mono or stereo.
    ChannelCoder coders[2];
    for (std::int32_t c = 0; c < channels; ++c) {
      // The predictor whose trial encoding of the block errs least.
      std::int64_t bestError = std::numeric_limits<std::int64_t>::max();
      for (std::int32_t predictor = 0; predictor < 7; ++predictor) {
        ChannelCoder trial = startCoder(signal, first, spb, c, predictor);
        // The state from before the trial is kept, because the header records the starting state
        // and the real encoding below must start from it.
        const ChannelCoder start = trial;
        std::int64_t error = 0;
        for (std::int32_t i = 2; i < spb; ++i) {
          const std::int32_t value = sampleAt(i, c);
          trial.encode(value);
          // After encode, trial.sample1 is the decoded value, so this is the error a decoder would
          // hear.
          const std::int64_t difference = value - trial.sample1;
          error += difference * difference;
        }
        // The strict comparison keeps the lowest-numbered predictor on ties. When no codes follow,
        // every error is 0 and predictor 0 wins.
        if (error < bestError) {
          bestError = error;
          coders[c] = start;
        }
      }
    }
    std::uint8_t* bytes = out.data() + static_cast<std::size_t>(block) * blockAlign;
    for (std::int32_t c = 0; c < channels; ++c) {
      auto put16 = [&](std::int32_t offset, std::int32_t value) {
        bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
      };
      // Each header field is stored for all channels before the next field starts. In stereo the
      // predictors sit at 0-1, the deltas at 2-5, sample1 at 6-9 and sample2 at 10-13.
      bytes[c] = static_cast<std::uint8_t>(coders[c].predictor);
      put16(channels + 2 * c, coders[c].delta);
      put16(3 * channels + 2 * c, coders[c].sample1);
      put16(5 * channels + 2 * c, coders[c].sample2);
    }
    std::int32_t nibble = 0;
    for (std::int32_t i = 2; i < spb; ++i) {
      for (std::int32_t c = 0; c < channels; ++c, ++nibble) {
        const std::uint8_t code = coders[c].encode(sampleAt(i, c));
        // The codes start after the 7*channels header bytes, in frame order with the channels
        // interleaved.
        std::uint8_t& byte = bytes[7 * channels + nibble / 2];
        // An even nibble goes in the high half and overwrites the byte. The following odd nibble
        // is ORed into the low half.
        byte = static_cast<std::uint8_t>((nibble & 1) == 0 ? code << 4 : byte | code);
      }
    }
  }
  return out;
}

}  // namespace JyTool
