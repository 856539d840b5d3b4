/*
 * Builds RIFF WAVE images in memory. wavChunks chooses the "fmt " body and the "data" samples for
 * the requested form, and adds a "smpl" loop chunk when one is asked for. riffWave then wraps any
 * chunk list in the RIFF header, with sizes and pad bytes. encodeWav runs those two steps in
 * order, and callers that want a hand-made file can build or edit the chunk list themselves before
 * wrapping it. Every integer goes out little-endian through put16 and put32.
 */
#include "tools/sfx/WavWriter.h"

#include "tools/sfx/AdpcmEncoder.h"

namespace JyTool {

namespace {

// The PCM sub-format of the extensible format.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Writes the 16 bytes every "fmt " body starts with (2+2+4+4+2+2): tag, channel count, sample
// rate, bytes per second, block alignment and bits per sample. Callers compute the last three
// because they differ between PCM and MS-ADPCM.
void putCommonFormat(std::vector<std::uint8_t>& body, std::uint32_t tag, const Signal& signal,
                     std::uint32_t blockAlign, std::uint32_t bits, std::uint32_t bytesPerSecond) {
  put16(body, tag);
  put16(body, static_cast<std::uint32_t>(signal.channels));
  put32(body, static_cast<std::uint32_t>(signal.sampleRate));
  put32(body, bytesPerSecond);
  put16(body, blockAlign);
  put16(body, bits);
}

}  // namespace

// Only the low 16 bits of value are kept, low byte first.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Low half first gives little-endian order: 0x12345678 becomes 78 56 34 12.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The RIFF size counts everything after itself: "WAVE", then each chunk's 8-byte header, body and
// pad byte. A non-negative riffSize replaces that count as given, so the written size need not
// match the bytes.
std::vector<std::uint8_t> riffWave(const std::vector<RiffChunk>& chunks, std::int64_t riffSize) {
  std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const RiffChunk& chunk : chunks) {
    // The id is copied as is, so it must be exactly four characters or every later offset shifts.
    body.insert(body.end(), chunk.id.begin(), chunk.id.end());
    put32(body, static_cast<std::uint32_t>(chunk.body.size()));
    body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    // The size field keeps the odd length and only the layout is padded, so a 3-byte body takes 8
    // + 3 + 1 = 12 bytes in the file.
    if (chunk.body.size() % 2 == 1) body.push_back(0);
  }
  std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
  put32(file, static_cast<std::uint32_t>(riffSize >= 0 ? riffSize : static_cast<std::int64_t>(body.size())));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Always 15 words (60 bytes): nine header words, then one loop record of six words holding the
// loop frames as given.
RiffChunk samplerChunk(std::uint32_t loopStart, std::uint32_t loopEnd) {
  RiffChunk chunk{"smpl", {}};
  for (int i = 0; i < 7; ++i) put32(chunk.body, 0);  // manufacturer .. SMPTE offset
  put32(chunk.body, 1);                              // loops
  put32(chunk.body, 0);                              // sampler data
  put32(chunk.body, 0);                              // identifier
  put32(chunk.body, 0);                              // type: forward
  put32(chunk.body, loopStart);
  put32(chunk.body, loopEnd);
  put32(chunk.body, 0);  // fraction
  put32(chunk.body, 0);  // play count: for ever
  return chunk;
}

std::vector<RiffChunk> wavChunks(const Signal& signal, const WavOptions& options) {
  const auto channels = static_cast<std::uint32_t>(signal.channels);
  const auto rate = static_cast<std::uint32_t>(signal.sampleRate);
  RiffChunk format{"fmt ", {}};
  RiffChunk data{"data", {}};
  const bool eightBit = options.form == WavForm::pcm8 || options.form == WavForm::extensible8;
  switch (options.form) {
    case WavForm::pcm16:
    case WavForm::pcm8:
    case WavForm::extensible16:
    case WavForm::extensible8: {
      const std::uint32_t bits = eightBit ? 8 : 16;
      // Block alignment is bytes per frame, so stereo 16-bit gives 2 * 16 / 8 = 4 and bytes per
      // second is rate * align.
      const std::uint32_t align = channels * bits / 8;
      const bool extensible = options.form == WavForm::extensible16 || options.form == WavForm::extensible8;
      // Tag 1 is plain PCM; 0xFFFE is the extensible form, whose extension follows.
      putCommonFormat(format.body, extensible ? 0xFFFE : 1, signal, align, bits, rate * align);
      if (extensible) {
        // Extension length: 2 bytes of valid bits, 4 of channel mask and the 16-byte sub-format
        // make 22.
        put16(format.body, 22);
        put16(format.body, bits);                   // valid bits
        put32(format.body, channels == 2 ? 3 : 4);  // front left and right, or front centre
        format.body.insert(format.body.end(), std::begin(kPcmSubFormat), std::end(kPcmSubFormat));
      }
      for (const std::int16_t sample : signal.samples) {
        if (eightBit) {
          // 8-bit WAVE data is unsigned, so the top byte is shifted by 128: -32768 gives 0, 0
          // gives 128 and 32767 gives 255.
          data.body.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
        } else {
          put16(data.body, static_cast<std::uint16_t>(sample));
        }
      }
      break;
    }
    case WavForm::adpcm: {
      // The default block is 256 bytes per channel, e.g. 512 for stereo; the samples per block
      // follow from it and the channel count.
      const std::int32_t align = options.blockAlign > 0 ? options.blockAlign : 256 * signal.channels;
      const std::int32_t spb = adpcmSamplesPerBlock(align, signal.channels);
      // Tag 2 with 4 bits per sample. The rate is widened to 64 bits so that rate * align cannot
      // overflow before the division by samples per block.
      putCommonFormat(format.body, 2, signal, static_cast<std::uint32_t>(align), 4,
                      static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * align / spb));
      put16(format.body, 32);
      put16(format.body, static_cast<std::uint32_t>(spb));
      put16(format.body, 7);
      for (const std::int16_t coefficient : kAdpcmCoefficients)
        put16(format.body, static_cast<std::uint16_t>(coefficient));
      // The encoder gets the same block alignment, so the data matches what the format chunk
      // declares.
      data.body = encodeAdpcm(signal, align);
      break;
    }
  }
  std::vector<RiffChunk> chunks = {format};
  // A loop with no end given runs to the last frame, frames() - 1.
  if (options.loopStart >= 0) {
    chunks.push_back(samplerChunk(
        static_cast<std::uint32_t>(options.loopStart),
        static_cast<std::uint32_t>(options.loopEnd >= 0 ? options.loopEnd : signal.frames() - 1)));
  }
  // "data" goes last, after the optional "smpl".
  chunks.push_back(data);
  return chunks;
}

// riffSize stays at its default, so the header size is computed from the chunks.
std::vector<std::uint8_t> encodeWav(const Signal& signal, const WavOptions& options) {
  return riffWave(wavChunks(signal, options));
}

}  // namespace JyTool
