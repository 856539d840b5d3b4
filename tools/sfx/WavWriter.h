#pragma once

// Writes RIFF WAVE files in every form the engine reads: 16-bit and 8-bit
// PCM, the extensible format, MS-ADPCM, with or without a sampler loop; and,
// for tests of the reader, files put together chunk by chunk.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sfx/Signals.h"

namespace JyTool {

enum class WavForm { pcm16, pcm8, extensible16, extensible8, adpcm };

struct WavOptions {
  WavForm form = WavForm::pcm16;
  // Sampler loop (first frame, last frame); none while loopStart is -1.
  std::int32_t loopStart = -1;
  std::int32_t loopEnd = -1;
  // MS-ADPCM bytes per block; 0 picks 256 per channel.
  std::int32_t blockAlign = 0;
};

struct RiffChunk {
  std::string id;  // four characters
  std::vector<std::uint8_t> body;
};

// Little-endian appenders for building chunk bodies.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value);
void put32(std::vector<std::uint8_t>& out, std::uint32_t value);

// "RIFF", the size (the chunks' total + 4 unless `riffSize` is given),
// "WAVE", then each chunk: id, size, body and a pad byte after an odd body.
std::vector<std::uint8_t> riffWave(const std::vector<RiffChunk>& chunks, std::int64_t riffSize = -1);

// The chunks of a wave in the given form: "fmt ", then "smpl" when looping,
// then "data".
std::vector<RiffChunk> wavChunks(const Signal& signal, const WavOptions& options);

// The whole file.
std::vector<std::uint8_t> encodeWav(const Signal& signal, const WavOptions& options = {});

// A sampler chunk with one loop.
RiffChunk samplerChunk(std::uint32_t loopStart, std::uint32_t loopEnd);

}  // namespace JyTool
