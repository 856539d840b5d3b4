#pragma once

#include <cstdint>

namespace Jy {

class InputStream;

// One RIFF WAVE file read whole: its format, its sample data as stored
// (16-bit PCM, or MS-ADPCM blocks kept compressed) and the first loop of an
// optional sampler chunk.
//
// Read (little-endian): "RIFF", u32 size, "WAVE", then chunks of a 4-byte id,
// a u32 size and a body padded to an even length. Chunks come in any order;
// the reader continues at each chunk's declared end plus its pad byte, so
// bytes it does not read ("fmt " extensions, sampler-specific data, unknown
// chunks) are skipped.
//   "fmt "  tag 1 (PCM, >= 16 bytes), 2 (MS-ADPCM, >= 50 bytes, extra size 32,
//           7 coefficient pairs) or 0xFFFE (extensible, >= 40 bytes, extra
//           size 22); 1 or 2 channels; 8 or 16 bits for PCM, 4 for ADPCM.
//   "data"  the samples; after "fmt "; a size beyond the file is cut to it.
//   "smpl"  nine u32 fields, then six u32 per loop: the first loop's start
//           and end become loopStart and loopEnd.
//
// 8-bit PCM is widened to 16 bits as it is read ((u8 - 128) << 8): the mixer
// has one PCM path, and the fields then describe the widened data.
struct SimpleWav {
  // The mixer's channel buffer bounds a voice's source rate: 4 x 44,100.
  static constexpr std::uint32_t kMaxSampleRate = 176400;

  bool stereo = false;
  std::uint32_t sampleRate = 0;
  // 16 for PCM (after widening), 4 for MS-ADPCM.
  std::uint32_t bitsPerSample = 0;
  std::int32_t dataSize = 0;
  std::uint32_t averageBytesPerSecond = 0;
  // Bytes per frame (PCM) or per block (MS-ADPCM).
  std::uint32_t blockAlign = 0;
  std::int32_t frames = 0;
  std::uint8_t* data = nullptr;
  // First frame of the first sampler loop, or -1. A start at or past the
  // last frame reads as 0.
  std::int32_t loopStart = -1;
  // Last frame of that loop, or -1; kept, not used for playback.
  std::int32_t loopEnd = -1;
  // MS-ADPCM frames per block; 0 for PCM (non-zero marks an ADPCM wave).
  std::int32_t samplesPerBlock = 0;
  // The seven coefficient pairs of an MS-ADPCM format.
  std::int16_t adpcmCoefficients[14] = {};
  bool ownsData = false;

  SimpleWav() = default;
  ~SimpleWav() { destroy(); }
  SimpleWav(const SimpleWav&) = delete;
  SimpleWav& operator=(const SimpleWav&) = delete;

  // Reads a WAV file from the stream's position. The data goes into the
  // caller's buffer when one is given (not owned; too small a buffer fails
  // the read), else into a new allocation (owned). False, with the wave left
  // as it was, for anything that is not a usable wave; `reason` (when given)
  // then names what was wrong.
  bool load(InputStream& stream, void* buffer = nullptr, std::int32_t bufferSize = 0,
            const char** reason = nullptr);
  // Frees owned data; the wave is empty again.
  void destroy();
  // Exchanges everything, ownership included.
  void swap(SimpleWav& other);

  bool isAdpcm() const { return samplesPerBlock != 0; }
};

}  // namespace Jy
