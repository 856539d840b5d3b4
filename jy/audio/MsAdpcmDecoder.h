#pragma once

#include <cstdint>

namespace Jy {

struct SimpleWav;

// Decodes any frame range of MS-ADPCM blocks (WAVE format tag 2) on demand,
// so ADPCM waves stay compressed in memory. Keeps nothing between calls
// beyond the wave's description: each call may start anywhere.
//
// A block holds, per channel (left before right in each pair), a predictor
// index (u8), a delta (u16), sample 1 and sample 2 (s16); frame 0 is sample 2,
// frame 1 sample 1, and each further frame comes from a 4-bit code, high
// nibble first (in stereo the high nibble is left).
class MsAdpcmDecoder {
 public:
  // The per-channel state while a block is decoded.
  struct AdpcmDecodeState {
    std::int32_t coefficient1 = 0;
    std::int32_t coefficient2 = 0;
    std::int64_t delta = 0;
    std::int32_t sample1 = 0;
    std::int32_t sample2 = 0;

    // Decodes one 4-bit code.
    std::int16_t next(std::uint32_t code);
  };

  const std::uint8_t* data = nullptr;
  std::int32_t dataSize = 0;
  std::int32_t blockAlign = 0;
  bool stereo = false;
  std::int32_t samplesPerBlock = 0;
  std::int16_t coefficients[14] = {};

  // Copies the wave's description (the data stays the wave's).
  void initialize(const SimpleWav& wav);
  // Frames in the whole blocks of the data.
  std::int32_t frames() const;
  // Writes `count` frames from `first` on: one value per frame for mono, two
  // (left, right) for stereo. Frames outside the data, and the frames of a
  // block whose predictor is outside the table, come out as silence.
  void decode(std::int16_t* output, std::int32_t first, std::int32_t count) const;

 private:
  // Writes frames [skip, skip + count) of one block.
  void decodeBlock(std::int32_t block, std::int32_t skip, std::int32_t count, std::int16_t* output) const;
};

}  // namespace Jy
