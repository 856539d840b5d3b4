#pragma once

// The standard MS-ADPCM encoder (WAVE format tag 2): the seven standard
// coefficient pairs; per block and channel the predictor whose trial
// encoding errs least, an initial delta from the block's first prediction
// error, then each sample's 4-bit code rounded to the nearest step.

#include <cstdint>
#include <vector>

#include "tools/sfx/Signals.h"

namespace JyTool {

// The standard coefficient pairs (coefficient 1, coefficient 2).
extern const std::int16_t kAdpcmCoefficients[14];

// Frames per block of that block size: two from the header, one per nibble
// of the rest.
std::int32_t adpcmSamplesPerBlock(std::int32_t blockAlign, std::int32_t channels);

// The blocks of the signal; the last block is filled up with its last
// frame, so every frame of the signal lies in a whole block.
std::vector<std::uint8_t> encodeAdpcm(const Signal& signal, std::int32_t blockAlign);

}  // namespace JyTool
