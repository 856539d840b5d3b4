/*
 * Decodes Microsoft ADPCM blocks from a SimpleWav into 16-bit samples, with stereo frames
 * interleaved left then right. initialize copies the wave's pointers and block layout. frames
 * checks that a block's header and codes fit blockAlign and counts whole blocks. decode splits a
 * frame range into per-block pieces and pads frames outside the data with silence. decodeBlock
 * rebuilds each channel's state from the block header and steps through every code up to the last
 * frame wanted.
 */
#include "jy/audio/MsAdpcmDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "jy/audio/SimpleWav.h"

namespace Jy {

namespace {

// After each code, delta becomes the code's entry times delta divided by 256.
constexpr std::int32_t adoptionTable[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                            768, 614, 512, 409, 307, 230, 230, 230};
constexpr std::int32_t kPredictors = 7;

std::int16_t s16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

}  // namespace

std::int16_t MsAdpcmDecoder::AdpcmDecodeState::next(std::uint32_t code) {
  // The 4-bit code is two's complement: 3 stays 3, and 9 becomes -7.
  const std::int64_t signedCode = code >= 8 ? static_cast<std::int64_t>(code) - 16 : code;
  // Wide arithmetic: a crafted block grows the delta without bound, and the
  // coefficients are any 16-bit values.
  const std::int64_t prediction = (static_cast<std::int64_t>(sample1) * coefficient1 +
                                   static_cast<std::int64_t>(sample2) * coefficient2) >>
                                  8;
  // The prediction is the two previous samples weighted by the coefficients, divided by 256. For
  // example, code 9 with a delta of 20 adds -140 before clamping.
  const std::int64_t value = std::clamp<std::int64_t>(prediction + signedCode * delta, -32768, 32767);
  // Delta never drops below 16 and is capped at the int32 maximum, so repeated growth cannot
  // overflow the int32 field.
  delta = std::clamp<std::int64_t>((adoptionTable[code] * delta) >> 8, 16,
                                   std::numeric_limits<std::int32_t>::max());
  sample2 = sample1;
  sample1 = static_cast<std::int32_t>(value);
  return static_cast<std::int16_t>(value);
}

// Only pointers and layout are copied, so the wave's data must outlive any decoding.
void MsAdpcmDecoder::initialize(const SimpleWav& wav) {
  data = wav.data;
  dataSize = wav.dataSize;
  blockAlign = static_cast<std::int32_t>(wav.blockAlign);
  stereo = wav.stereo;
  samplesPerBlock = wav.samplesPerBlock;
  std::memcpy(coefficients, wav.adpcmCoefficients, sizeof coefficients);
}

std::int32_t MsAdpcmDecoder::frames() const {
  if (data == nullptr || blockAlign <= 0 || samplesPerBlock < 2) return 0;
  // The header and the codes of a block must fit it.
  const std::int64_t channels = stereo ? 2 : 1;
  // Mono example: blockAlign 1024 with samplesPerBlock 2036 needs 7 header bytes plus (2034+1)/2 =
  // 1017 code bytes, exactly 1024. One more sample per block would make this return 0.
  if (7 * channels + ((samplesPerBlock - 2) * channels + 1) / 2 > blockAlign) return 0;
  // Only whole blocks count: a dataSize of 4096 gives 4 blocks and 8144 frames, and a trailing
  // partial block is ignored.
  const std::int64_t total = static_cast<std::int64_t>(dataSize / blockAlign) * samplesPerBlock;
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

void MsAdpcmDecoder::decodeBlock(std::int32_t block, std::int32_t skip, std::int32_t count,
                                 std::int16_t* output) const {
  const std::int32_t channels = stereo ? 2 : 1;
  const std::uint8_t* bytes = data + static_cast<std::int64_t>(block) * blockAlign;
  AdpcmDecodeState state[2];
  for (std::int32_t c = 0; c < channels; ++c) {
    const std::int32_t predictor = bytes[c];
    // A predictor index of 7 or more would read past the coefficient pairs, so the whole requested
    // piece of this block is zeroed instead.
    if (predictor >= kPredictors) {
      std::memset(output, 0, sizeof(std::int16_t) * static_cast<std::size_t>(count * channels));
      return;
    }
    state[c].coefficient1 = coefficients[2 * predictor];
    state[c].coefficient2 = coefficients[2 * predictor + 1];
    // The header's delta is taken as unsigned, so values from 0x8000 upward stay positive.
    state[c].delta = static_cast<std::uint16_t>(s16At(bytes + channels + 2 * c));
    state[c].sample1 = s16At(bytes + 3 * channels + 2 * c);
    state[c].sample2 = s16At(bytes + 5 * channels + 2 * c);
  }
  const std::int32_t end = skip + count;
  std::int32_t frame = 0;
  // Frames 0 and 1 are the header's samples 2 and 1.
  for (; frame < 2 && frame < end; ++frame) {
    if (frame < skip) continue;
    for (std::int32_t c = 0; c < channels; ++c) {
      *output++ = static_cast<std::int16_t>(frame == 0 ? state[c].sample2 : state[c].sample1);
    }
  }
  const std::uint8_t* codes = bytes + 7 * channels;
  // The n-th nibble after the header, high nibble first.
  std::int32_t nibble = 0;
  for (; frame < end; ++frame) {
    // In stereo the nibbles alternate between channels, with the left channel in each byte's high
    // nibble.
    for (std::int32_t c = 0; c < channels; ++c, ++nibble) {
      const std::uint8_t byte = codes[nibble >> 1];
      const std::uint32_t code = (nibble & 1) == 0 ? byte >> 4 : byte & 0x0F;
      const std::int16_t value = state[c].next(code);
      // Frames before skip are still decoded, because each code depends on the state left by the
      // code before it.
      if (frame >= skip) *output++ = value;
    }
  }
}

void MsAdpcmDecoder::decode(std::int16_t* output, std::int32_t first, std::int32_t count) const {
  if (count <= 0) return;
  const std::int32_t channels = stereo ? 2 : 1;
  const std::int32_t available = frames();
  std::int64_t frame = first;
  std::int64_t remaining = count;
  // Frames before the data: silence.
  if (frame < 0) {
    // For example, first = -3 and count = 10 give three frames of zeros, then frames 0 through 6
    // from block 0.
    const std::int64_t before = std::min<std::int64_t>(-frame, remaining);
    std::memset(output, 0, sizeof(std::int16_t) * static_cast<std::size_t>(before * channels));
    output += before * channels;
    frame += before;
    remaining -= before;
  }
  while (remaining > 0 && frame < available) {
    const std::int32_t block = static_cast<std::int32_t>(frame / samplesPerBlock);
    // skip is the frame's position within its block, and take stops at the block's end or at the
    // frames remaining.
    const std::int32_t skip = static_cast<std::int32_t>(frame % samplesPerBlock);
    const std::int32_t take =
        static_cast<std::int32_t>(std::min<std::int64_t>(samplesPerBlock - skip, remaining));
    decodeBlock(block, skip, take, output);
    output += static_cast<std::int64_t>(take) * channels;
    frame += take;
    remaining -= take;
  }
  // Frames after the data: silence.
  if (remaining > 0)
    std::memset(output, 0, sizeof(std::int16_t) * static_cast<std::size_t>(remaining * channels));
}

}  // namespace Jy
