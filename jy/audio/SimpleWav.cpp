/*
 * Parses a RIFF WAVE file from an InputStream into a SimpleWav. load fills a fresh local wave
 * inside a lambda and walks the chunks in file order. Reader holds that wave, the channel count
 * and the first failure reason, and it parses the format and sampler chunk bodies. After the walk,
 * load derives the frame count, checks every ADPCM block's predictors, widens 8-bit PCM in place
 * and settles the loop start. Only a successful parse is swapped into the wave, so any failure
 * leaves the wave untouched and frees what the parse allocated.
 */
#include "jy/audio/SimpleWav.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "jy/io/InputStream.h"

namespace Jy {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagAdpcm = 2;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// A block's predictor byte indexes these seven coefficient pairs, so it must be below this count.
constexpr std::int32_t kAdpcmPredictors = 7;

// Little-endian reads; the caller makes sure the bytes are there.
std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
bool idIs(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Channels are kept here rather than in the wave, because the wave records only whether it is
// stereo.
struct Reader {
  SimpleWav& wav;
  const char* reason = nullptr;
  std::int32_t channels = 0;

  // Records why and returns false, so each check can end with return fail(...).
  bool fail(const char* why) {
    reason = why;
    return false;
  }

  // The format chunk's body (at least its first `size` bytes are there to read).
  bool readFormat(InputStream& stream, std::uint32_t size) {
    // 50 bytes hold the largest part read: 16 base bytes, then for MS-ADPCM the extra size,
    // samples per block, coefficient count and 28 coefficient bytes. Anything longer is skipped by
    // the caller's seek.
    std::uint8_t body[50];
    if (size < 16) return fail("format chunk too short");
    // For a 16-byte PCM chunk only 16 bytes are read; the ADPCM and extensible paths check the
    // size before touching bytes past 16.
    const std::int32_t wanted = static_cast<std::int32_t>(std::min<std::uint32_t>(size, sizeof body));
    if (stream.read_(body, wanted) != wanted) return fail("format chunk cut short");
    const std::uint16_t tag = u16At(body);
    channels = u16At(body + 2);
    wav.sampleRate = u32At(body + 4);
    wav.averageBytesPerSecond = u32At(body + 8);
    wav.blockAlign = u16At(body + 12);
    wav.bitsPerSample = u16At(body + 14);
    wav.stereo = channels == 2;
    if (channels != 1 && channels != 2) return fail("channel count other than 1 or 2");
    if (wav.sampleRate == 0 || wav.sampleRate > SimpleWav::kMaxSampleRate)
      return fail("sample rate out of range");
    if (wav.blockAlign == 0) return fail("block align 0");
    switch (tag) {
      case kTagPcm:
        break;
      // Extensible waves are checked for size and extra size only, then face the same 8/16-bit
      // rule as PCM.
      case kTagExtensible:
        if (size < 40 || u16At(body + 16) != 22) return fail("extensible format of the wrong size");
        break;
      case kTagAdpcm:
        // ADPCM returns here, skipping the PCM bit check below.
        return readAdpcmFormat(body, size);
      default:
        return fail("format tag other than PCM, MS-ADPCM or extensible");
    }
    if (wav.bitsPerSample != 8 && wav.bitsPerSample != 16) return fail("PCM of other than 8 or 16 bits");
    return true;
  }

  bool readAdpcmFormat(const std::uint8_t* body, std::uint32_t size) {
    // An extra size of 32 covers samples per block (2), coefficient count (2) and seven s16 pairs
    // (28).
    if (size < 50 || u16At(body + 16) != 32) return fail("MS-ADPCM format of the wrong size");
    if (wav.bitsPerSample != 4) return fail("MS-ADPCM of other than 4 bits");
    if (u16At(body + 20) != kAdpcmPredictors) return fail("MS-ADPCM coefficient count other than 7");
    wav.samplesPerBlock = u16At(body + 18);
    for (std::int32_t i = 0; i < 14; ++i)
      wav.adpcmCoefficients[i] = static_cast<std::int16_t>(u16At(body + 22 + 2 * i));
    // A block holds a 7-byte header per channel (two frames), then one
    // nibble per sample of the other frames.
    const std::int64_t codes = (static_cast<std::int64_t>(wav.samplesPerBlock) - 2) * channels;
    // Example: mono, blockAlign 256 and 500 samples per block give 498 codes, 249 bytes, plus 7 =
    // 256, which fits; 501 samples would need 257. Below 2 the code count would be negative.
    if (wav.samplesPerBlock < 2 || 7 * channels + (codes + 1) / 2 > wav.blockAlign) {
      return fail("MS-ADPCM samples per block do not fit the block");
    }
    return true;
  }

  // The sampler chunk's first loop, when it has one.
  bool readSampler(InputStream& stream, std::uint32_t size, std::int64_t& start, std::int64_t& end) {
    std::uint8_t body[60];
    if (size < 36) return fail("sampler chunk too short");
    // These are the nine u32 fields; the one at offset 28 counts the loops, and with none the
    // start and end stay -1.
    if (stream.read_(body, 36) != 36) return fail("sampler chunk cut short");
    if (u32At(body + 28) == 0) return true;
    if (size < 60) return fail("sampler chunk too short for its loop");
    if (stream.read_(body + 36, 24) != 24) return fail("sampler chunk cut short");
    // The first loop record starts at offset 36; its start and end sit at offsets 44 and 48.
    start = u32At(body + 44);
    end = u32At(body + 48);
    return true;
  }
};

}  // namespace

bool SimpleWav::load(InputStream& stream, void* buffer, std::int32_t bufferSize, const char** reason) {
  SimpleWav parsed;
  Reader reader{parsed};
  const bool ok = [&] {
    // All chunk positions are absolute, counted from where the file starts in the stream.
    const std::int64_t base = stream.getPosition();
    std::int64_t streamSize = -1;
    // An unknown size leaves -1, and then the data chunk's declared length is not cut to the file.
    if (!stream.getSize(streamSize)) streamSize = -1;
    std::uint8_t header[12];
    if (stream.read_(header, 12) != 12 || !idIs(header, "RIFF") || !idIs(header + 8, "WAVE")) {
      return reader.fail("not a RIFF WAVE file");
    }
    // The RIFF size counts from after its own 8 bytes.
    const std::int64_t riffEnd = base + 8 + static_cast<std::int64_t>(u32At(header + 4));
    bool haveFormat = false;
    bool haveData = false;
    bool haveSampler = false;
    std::int64_t samplerStart = -1;
    std::int64_t samplerEnd = -1;
    std::int64_t position = base + 12;
    std::uint8_t* dataBytes = nullptr;
    std::int32_t dataBytesRead = 0;
    // The allocation while parsing; handed over on success.
    struct Owned {
      std::uint8_t* bytes = nullptr;
      ~Owned() { delete[] bytes; }
    } owned;

    // Another chunk needs room for its 8-byte header inside the RIFF size.
    while (riffEnd - position >= 8) {
      std::uint8_t chunk[8];
      // A file shorter than its RIFF size simply ends here.
      if (stream.read_(chunk, 8) != 8) break;
      const std::uint32_t size = u32At(chunk + 4);
      const std::int64_t bodyStart = position + 8;
      if (idIs(chunk, "fmt ")) {
        if (haveFormat) return reader.fail("second format chunk");
        if (!reader.readFormat(stream, size)) return false;
        haveFormat = true;
      } else if (idIs(chunk, "data")) {
        if (!haveFormat) return reader.fail("data chunk before the format chunk");
        if (haveData) return reader.fail("second data chunk");
        haveData = true;
        std::int64_t length = size;
        // Example: a declared 1,000,000 bytes with 400 left after the body's start reads 400.
        if (streamSize >= 0) length = std::min(length, std::max<std::int64_t>(streamSize - bodyStart, 0));
        // Room for widening 8-bit samples to 16 bits must fit an s32 too.
        length = std::min<std::int64_t>(length, std::numeric_limits<std::int32_t>::max() / 2);
        if (!stream.mayHold_(length)) return reader.fail("data chunk larger than the file");
        const bool widen = parsed.bitsPerSample == 8;
        // 8-bit data is widened in the same buffer, so the buffer must hold twice the bytes read.
        const std::int64_t needed = widen ? 2 * length : length;
        if (buffer != nullptr) {
          if (bufferSize < needed) return reader.fail("data does not fit the buffer given");
          dataBytes = static_cast<std::uint8_t*>(buffer);
        } else {
          owned.bytes = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(needed) + 1];
          if (owned.bytes == nullptr) return reader.fail("no memory for the data");
          dataBytes = owned.bytes;
        }
        // A short read keeps what arrived; dataBytesRead, not length, sizes everything after.
        dataBytesRead = stream.read_(dataBytes, static_cast<std::int32_t>(length));
        if (dataBytesRead < 0) dataBytesRead = 0;
      } else if (idIs(chunk, "smpl") && !haveSampler) {
        if (!reader.readSampler(stream, size, samplerStart, samplerEnd)) return false;
        haveSampler = true;
      }
      // An odd-sized body is followed by one pad byte, so a 3-byte chunk's successor starts 4
      // bytes after its body. The seek is needed because the readers may leave the stream
      // mid-body.
      position = bodyStart + static_cast<std::int64_t>(size) + (size & 1u);
      // A chunk ending past the RIFF size or a failed seek ends the walk, keeping what was parsed.
      if (position > riffEnd || !stream.seekSet(position)) break;
    }
    if (!haveFormat) return reader.fail("no format chunk");
    if (!haveData) return reader.fail("no data chunk");

    const std::int32_t channels = reader.channels;
    std::int64_t frameCount = 0;
    if (parsed.isAdpcm()) {
      // Only whole blocks count: 1,000 bytes in 256-byte blocks of 500 frames give 3 blocks and
      // 1,500 frames.
      const std::int64_t blocks = dataBytesRead / static_cast<std::int64_t>(parsed.blockAlign);
      frameCount = blocks * parsed.samplesPerBlock;
      // Every block's predictors index the coefficient table.
      for (std::int64_t b = 0; b < blocks; ++b) {
        for (std::int32_t c = 0; c < channels; ++c) {
          // A block's first bytes are its channels' predictor indices, one per channel.
          if (dataBytes[b * parsed.blockAlign + c] >= kAdpcmPredictors) {
            return reader.fail("MS-ADPCM block predictor outside the coefficient table");
          }
        }
      }
    } else {
      // Trailing bytes short of a frame are dropped; 16-bit stereo takes 4 bytes per frame.
      frameCount = dataBytesRead / (channels * static_cast<std::int64_t>(parsed.bitsPerSample / 8));
    }
    // ADPCM can pass this, at up to 65,535 frames per block times the block count.
    if (frameCount > std::numeric_limits<std::int32_t>::max()) return reader.fail("too many frames");
    parsed.frames = static_cast<std::int32_t>(frameCount);
    parsed.dataSize = dataBytesRead;
    if (parsed.bitsPerSample == 8) {
      // Backwards, so each byte is read before its place is written.
      const std::int64_t samples = frameCount * channels;
      for (std::int64_t i = samples - 1; i >= 0; --i) {
        // Unsigned 8-bit becomes signed 16-bit: 128 becomes 0, 0 becomes -32768 and 255 becomes
        // 32512.
        const std::int16_t wide = static_cast<std::int16_t>((dataBytes[i] - 128) * 256);
        std::memcpy(dataBytes + 2 * i, &wide, 2);
      }
      parsed.bitsPerSample = 16;
      // The format fields now describe the widened data; 22,050 Hz mono becomes 2-byte frames at
      // 44,100 bytes per second.
      parsed.blockAlign = static_cast<std::uint32_t>(2 * channels);
      parsed.averageBytesPerSecond = parsed.sampleRate * parsed.blockAlign;
      parsed.dataSize = static_cast<std::int32_t>(2 * samples);
    }
    if (haveSampler) {
      // A loop starting at or past the end would read past the data.
      parsed.loopStart = samplerStart < frameCount ? static_cast<std::int32_t>(samplerStart) : 0;
      parsed.loopEnd = static_cast<std::int32_t>(
          std::min<std::int64_t>(samplerEnd, std::numeric_limits<std::int32_t>::max()));
    }
    parsed.data = dataBytes;
    // A caller's buffer is never owned. An allocation passes to the wave, and Owned is emptied so
    // its destructor leaves it alone.
    parsed.ownsData = owned.bytes != nullptr;
    owned.bytes = nullptr;
    return true;
  }();
  // The reason is stored on success too, where it is null.
  if (reason != nullptr) *reason = reader.reason;
  if (!ok) return false;
  // The wave's old contents go to parsed, whose destructor frees any data they owned.
  swap(parsed);
  return true;
}

void SimpleWav::destroy() {
  // A caller's buffer is left alone; the format fields keep their values.
  if (ownsData) delete[] data;
  data = nullptr;
  ownsData = false;
}

// ownsData moves with data, so the side holding the pointer is the one that frees it.
void SimpleWav::swap(SimpleWav& other) {
  std::swap(stereo, other.stereo);
  std::swap(sampleRate, other.sampleRate);
  std::swap(bitsPerSample, other.bitsPerSample);
  std::swap(dataSize, other.dataSize);
  std::swap(averageBytesPerSecond, other.averageBytesPerSecond);
  std::swap(blockAlign, other.blockAlign);
  std::swap(frames, other.frames);
  std::swap(data, other.data);
  std::swap(loopStart, other.loopStart);
  std::swap(loopEnd, other.loopEnd);
  std::swap(samplesPerBlock, other.samplesPerBlock);
  std::swap(adpcmCoefficients, other.adpcmCoefficients);
  std::swap(ownsData, other.ownsData);
}

}  // namespace Jy
