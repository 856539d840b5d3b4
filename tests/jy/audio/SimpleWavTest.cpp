// The WAV reader: every form it takes, where each chunk ends, and the files
// it refuses (a bad file fails its load; it never reads outside the data).

#include "jy/audio/SimpleWav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "tools/sfx/AdpcmEncoder.h"
#include "tools/sfx/WavWriter.h"

namespace {

using JyTool::RiffChunk;
using JyTool::WavForm;

using Bytes = std::vector<std::uint8_t>;

// Loads with no caller buffer (nullptr, 0) and passes the refusal reason back when one is asked
// for.
bool load(const Bytes& file, Jy::SimpleWav& wav, const char** reason = nullptr) {
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  return wav.load(stream, nullptr, 0, reason);
}

RiffChunk chunk(const char* id, const Bytes& body) { return RiffChunk{id, body}; }

// A format chunk body: tag, channels, rate, bytes per second, align, bits.
Bytes formatBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t align,
                 std::uint32_t bits) {
  Bytes body;
  JyTool::put16(body, tag);
  JyTool::put16(body, channels);
  JyTool::put32(body, rate);
  // Bytes per second is derived as rate × align, as a consistent header would carry it.
  JyTool::put32(body, rate * align);
  JyTool::put16(body, align);
  JyTool::put16(body, bits);
  return body;
}

// An MS-ADPCM format body with the given extra fields.
Bytes adpcmFormatBody(std::uint32_t channels, std::uint32_t align, std::uint32_t samplesPerBlock,
                      std::uint32_t extraSize = 32, std::uint32_t pairs = 7) {
  // Tag 2 at 22,050 Hz with 4 bits per sample. The extra fields follow: their size, samples per
  // block, the pair count, and then all seven encoder pairs, whatever pairs says.
  Bytes body = formatBody(2, channels, 22050, align, 4);
  JyTool::put16(body, extraSize);
  JyTool::put16(body, samplesPerBlock);
  JyTool::put16(body, pairs);
  for (const std::int16_t c : JyTool::kAdpcmCoefficients) JyTool::put16(body, static_cast<std::uint16_t>(c));
  return body;
}

// Little-endian 16-bit samples.
Bytes samples16(std::initializer_list<std::int16_t> values) {
  Bytes body;
  for (const std::int16_t v : values) JyTool::put16(body, static_cast<std::uint16_t>(v));
  return body;
}

std::int16_t sampleAt(const Jy::SimpleWav& wav, std::int32_t index) {
  std::int16_t v;
  // Reads through memcpy, so no alignment of data is assumed.
  std::memcpy(&v, wav.data + 2 * index, 2);
  return v;
}

TEST(SimpleWav, FrameCountsFollowTheFormat) {
  struct Case {
    const char* what;
    Bytes format;
    std::size_t dataBytes;
    std::int32_t frames;
  };
  // PCM frames are data bytes over block align: 4,000 / 4 = 1,000. ADPCM counts whole blocks times
  // samples per block: 1,500 bytes hold two 512-byte blocks, giving 2 × 1,012 = 2,024, and 1,024
  // bytes are exactly two stereo blocks of 500.
  const Case cases[] = {
      {"16-bit stereo", formatBody(1, 2, 44100, 4, 16), 4000, 1000},
      {"16-bit mono", formatBody(1, 1, 44100, 2, 16), 4000, 2000},
      {"8-bit mono", formatBody(1, 1, 22050, 1, 8), 4000, 4000},
      {"8-bit stereo", formatBody(1, 2, 22050, 2, 8), 4000, 2000},
      // Whole blocks only: the partial third block is not counted.
      {"ADPCM 512/1012", adpcmFormatBody(1, 512, 1012), 1500, 2 * 1012},
      {"ADPCM stereo 512/500", adpcmFormatBody(2, 512, 500), 1024, 2 * 500},
  };
  for (const Case& c : cases) {
    const Bytes file = JyTool::riffWave({chunk("fmt ", c.format), chunk("data", Bytes(c.dataBytes, 0))});
    Jy::SimpleWav wav;
    ASSERT_TRUE(load(file, wav)) << c.what;
    EXPECT_EQ(wav.frames, c.frames) << c.what;
    EXPECT_EQ(wav.loopStart, -1) << c.what;
    // Loaded without a caller's buffer, the wave owns its data.
    EXPECT_TRUE(wav.ownsData);
  }
}

TEST(SimpleWav, EveryWrittenFormReadsBack) {
  const JyTool::Signal signal = JyTool::signalOf(2, 22050, {100, -100, 32767, -32768, 0, 256, -257, 7});
  struct Case {
    WavForm form;
    std::vector<std::int16_t> expected;
  };
  const Case cases[] = {
      {WavForm::pcm16, signal.samples},
      {WavForm::extensible16, signal.samples},
      // 8 bits keep the high byte: (s >> 8) << 8.
      {WavForm::pcm8, {0, -256, 32512, -32768, 0, 256, -512, 0}},
      {WavForm::extensible8, {0, -256, 32512, -32768, 0, 256, -512, 0}},
  };
  for (const Case& c : cases) {
    JyTool::WavOptions options;
    options.form = c.form;
    Jy::SimpleWav wav;
    ASSERT_TRUE(load(JyTool::encodeWav(signal, options), wav)) << static_cast<int>(c.form);
    // 8-bit forms are widened, so the wave reports 16 bits and its 4 stereo frames take 16 bytes.
    EXPECT_TRUE(wav.stereo);
    EXPECT_EQ(wav.sampleRate, 22050u);
    EXPECT_EQ(wav.bitsPerSample, 16u);
    EXPECT_EQ(wav.frames, 4);
    EXPECT_EQ(wav.dataSize, 16);
    EXPECT_FALSE(wav.isAdpcm());
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(sampleAt(wav, i), c.expected[i]) << i;
  }

  JyTool::WavOptions adpcm;
  adpcm.form = WavForm::adpcm;
  adpcm.blockAlign = 36;  // 7 x 2 + 22 bytes of codes: 24 frames per block
  Jy::SimpleWav wav;
  ASSERT_TRUE(load(JyTool::encodeWav(signal, adpcm), wav));
  EXPECT_TRUE(wav.isAdpcm());
  EXPECT_EQ(wav.samplesPerBlock, 24);
  EXPECT_EQ(wav.blockAlign, 36u);
  // The four-frame signal fits in one block, and frames counts the whole block: 24.
  EXPECT_EQ(wav.frames, 24);
  // The second coefficient pair as the encoder wrote it.
  EXPECT_EQ(wav.adpcmCoefficients[2], 512);
  EXPECT_EQ(wav.adpcmCoefficients[3], -256);
}

TEST(SimpleWav, SamplerLoopStartAndItsLimits) {
  const JyTool::Signal signal = JyTool::signalOf(1, 44100, std::vector<std::int16_t>(200, 5));
  struct Case {
    std::int32_t loopStart;
    std::int32_t expected;
  };
  // A start at or past the end would read past the data: it plays from 0.
  const Case cases[] = {{100, 100}, {0, 0}, {199, 199}, {200, 0}, {5000, 0}, {-1, -1}};
  for (const Case& c : cases) {
    JyTool::WavOptions options;
    options.loopStart = c.loopStart;
    Jy::SimpleWav wav;
    ASSERT_TRUE(load(JyTool::encodeWav(signal, options), wav)) << c.loopStart;
    EXPECT_EQ(wav.loopStart, c.expected) << c.loopStart;
  }
  // u32 starts beyond the s32 range too.
  Jy::SimpleWav wav;
  ASSERT_TRUE(load(
      JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 44100, 2, 16)),
                        JyTool::samplerChunk(0xFFFFFFF0u, 0xFFFFFFFFu), chunk("data", samples16({1, 2, 3}))}),
      wav));
  // 0xFFFFFFF0 is past both the data and the int32 range, and falls back to 0 like any start past
  // the end.
  EXPECT_EQ(wav.loopStart, 0);
}

TEST(SimpleWav, EachChunkEndsAtItsDeclaredSizeAndPad) {
  // A format chunk with 2 extra bytes, a sampler chunk with 4 bytes of
  // sampler data, an odd-sized unknown chunk and an odd data chunk before a
  // second unknown chunk: each next chunk is found.
  Bytes format = formatBody(1, 1, 44100, 2, 16);
  format.insert(format.end(), {0, 0});
  RiffChunk sampler = JyTool::samplerChunk(1, 2);
  // Offset 32 of the sampler body holds the sampler data size. The four bytes appended are that
  // data; a reader that did not skip them would meet a false "data" id.
  sampler.body[32] = 4;  // sampler data size
  sampler.body.insert(sampler.body.end(), {'d', 'a', 't', 'a'});
  Bytes oddData = samples16({11, 22, 33});
  // A seventh byte makes the data chunk odd-sized, so its pad must be skipped to reach LIST.
  oddData.push_back(0x7F);
  const Bytes file = JyTool::riffWave({chunk("fmt ", format), chunk("junk", Bytes(5, 0xEE)), sampler,
                                       chunk("data", oddData), chunk("LIST", Bytes(3, 1))});
  Jy::SimpleWav wav;
  ASSERT_TRUE(load(file, wav));
  // Three whole 16-bit samples: the odd byte counts in dataSize but makes no frame.
  EXPECT_EQ(wav.frames, 3);
  EXPECT_EQ(wav.dataSize, 7);
  EXPECT_EQ(sampleAt(wav, 2), 33);
  EXPECT_EQ(wav.loopStart, 1);
  EXPECT_EQ(wav.loopEnd, 2);
}

TEST(SimpleWav, ADataSizeBeyondTheFileIsCutToIt) {
  Bytes file =
      JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 44100, 2, 16)), chunk("data", samples16({1, 2, 3}))});
  // Declare 1,000,000 bytes of data, and a RIFF size to match.
  JyTool::WavOptions unused;
  (void)unused;
  // The data chunk comes last: its 4-byte size field followed by 6 bytes of samples.
  const std::size_t dataSizeAt = file.size() - 6 - 4;
  // 0x0F4240 is 1,000,000.
  file[dataSizeAt] = 0x40;
  file[dataSizeAt + 1] = 0x42;
  file[dataSizeAt + 2] = 0x0F;
  // The RIFF size at offset 4 is also raised past the file.
  file[4] = 0xFF;
  file[5] = 0xFF;
  file[6] = 0x0F;
  Jy::SimpleWav wav;
  ASSERT_TRUE(load(file, wav));
  // The data is cut to the 6 bytes present, giving 3 frames.
  EXPECT_EQ(wav.dataSize, 6);
  EXPECT_EQ(wav.frames, 3);
  EXPECT_EQ(sampleAt(wav, 2), 3);
}

TEST(SimpleWav, FilesThatAreNotUsableWavesAreRefused) {
  const Bytes pcm = formatBody(1, 1, 44100, 2, 16);
  const Bytes data = samples16({1, 2});
  // Data whose first byte, the block's predictor index, is 7.
  Bytes predictor7(14, 0);
  predictor7[0] = 7;
  Bytes shortFormat = pcm;
  // 14 bytes: the format ends before the bits-per-sample field.
  shortFormat.resize(14);
  struct Case {
    const char* what;
    Bytes file;
  };
  // Format must come before data and each may appear only once; every field outside what the
  // reader takes is refused.
  const std::vector<Case> cases = {
      {"no RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"no WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"empty", Bytes{}},
      {"no chunks", JyTool::riffWave({})},
      {"no data", JyTool::riffWave({chunk("fmt ", pcm)})},
      {"no format", JyTool::riffWave({chunk("data", data)})},
      {"data before format", JyTool::riffWave({chunk("data", data), chunk("fmt ", pcm)})},
      {"second format", JyTool::riffWave({chunk("fmt ", pcm), chunk("fmt ", pcm), chunk("data", data)})},
      {"second data", JyTool::riffWave({chunk("fmt ", pcm), chunk("data", data), chunk("data", data)})},
      {"short format", JyTool::riffWave({chunk("fmt ", shortFormat), chunk("data", data)})},
      {"format tag 3", JyTool::riffWave({chunk("fmt ", formatBody(3, 1, 44100, 4, 32)), chunk("data", data)})},
      {"3 channels", JyTool::riffWave({chunk("fmt ", formatBody(1, 3, 44100, 6, 16)), chunk("data", data)})},
      {"0 channels", JyTool::riffWave({chunk("fmt ", formatBody(1, 0, 44100, 2, 16)), chunk("data", data)})},
      {"24 bits", JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 44100, 3, 24)), chunk("data", data)})},
      {"block align 0", JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 44100, 0, 16)), chunk("data", data)})},
      {"rate 0", JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 0, 2, 16)), chunk("data", data)})},
      {"rate 176401", JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 176401, 2, 16)), chunk("data", data)})},
      {"extensible extra 20",
       [] {
         Bytes body = formatBody(0xFFFE, 1, 44100, 2, 16);
         // Extensible tag with an extra size of 20, the body padded to 40 bytes.
         JyTool::put16(body, 20);
         body.resize(40, 0);
         return JyTool::riffWave({chunk("fmt ", body), chunk("data", samples16({1}))});
       }()},
      {"ADPCM extra 30", JyTool::riffWave({chunk("fmt ", adpcmFormatBody(1, 14, 16, 30)), chunk("data", predictor7)})},
      {"ADPCM 6 pairs", JyTool::riffWave({chunk("fmt ", adpcmFormatBody(1, 14, 16, 32, 6)), chunk("data", predictor7)})},
      // 7 header bytes and 7 bytes of codes hold 16 frames, not 17.
      {"ADPCM block too small", JyTool::riffWave({chunk("fmt ", adpcmFormatBody(1, 14, 17)), chunk("data", Bytes(14, 0))})},
      {"ADPCM 1 per block", JyTool::riffWave({chunk("fmt ", adpcmFormatBody(1, 14, 1)), chunk("data", Bytes(14, 0))})},
      {"ADPCM predictor 7", JyTool::riffWave({chunk("fmt ", adpcmFormatBody(1, 14, 16)), chunk("data", predictor7)})},
      {"ADPCM of 8 bits",
       [] {
         Bytes body = adpcmFormatBody(1, 14, 16);
         // Offset 14 is bits per sample: 8 instead of ADPCM's 4.
         body[14] = 8;
         return JyTool::riffWave({chunk("fmt ", body), chunk("data", Bytes(14, 0))});
       }()},
      {"sampler too short", JyTool::riffWave({chunk("fmt ", pcm), chunk("smpl", Bytes(20, 0)), chunk("data", data)})},
      {"sampler loop missing",
       [] {
         Bytes body(36, 0);
         body[28] = 1;  // one loop, but no room for it
         return JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 44100, 2, 16)), chunk("smpl", body),
                                  chunk("data", samples16({1}))});
       }()},
  };
  for (const Case& c : cases) {
    // A refused file leaves the wave as it was.
    Jy::SimpleWav wav;
    // A fresh, loaded wave for each case, so the check that the sample is untouched covers that
    // case alone.
    ASSERT_TRUE(load(JyTool::riffWave({chunk("fmt ", pcm), chunk("data", samples16({9}))}), wav));
    const char* reason = nullptr;
    EXPECT_FALSE(load(c.file, wav, &reason)) << c.what;
    // Every refusal gives a reason.
    EXPECT_NE(reason, nullptr) << c.what;
    EXPECT_EQ(wav.frames, 1) << c.what;
    EXPECT_EQ(sampleAt(wav, 0), 9) << c.what;
  }
  // The highest rate the mixer takes is fine.
  Jy::SimpleWav wav;
  // 176,400 Hz is accepted while 176,401 is refused, so the limit is inclusive.
  EXPECT_TRUE(
      load(JyTool::riffWave({chunk("fmt ", formatBody(1, 1, 176400, 2, 16)), chunk("data", data)}), wav));
}

TEST(SimpleWav, ACallersBufferHoldsTheDataWhenLargeEnough) {
  // 8-bit PCM at 8,000 Hz.
  const Bytes file = JyTool::encodeWav(JyTool::signalOf(1, 8000, {10, 20, 30}), {WavForm::pcm8});
  std::vector<std::uint8_t> small(5), large(6);
  Jy::MemoryInputStream first(file.data(), static_cast<std::int32_t>(file.size()));
  Jy::SimpleWav wav;
  // Three 8-bit samples widen to six bytes.
  EXPECT_FALSE(wav.load(first, small.data(), static_cast<std::int32_t>(small.size())));
  Jy::MemoryInputStream second(file.data(), static_cast<std::int32_t>(file.size()));
  ASSERT_TRUE(wav.load(second, large.data(), static_cast<std::int32_t>(large.size())));
  // With a large enough buffer the samples go there and the wave does not own them; destroy still
  // clears its pointer.
  EXPECT_EQ(wav.data, large.data());
  EXPECT_FALSE(wav.ownsData);
  wav.destroy();
  EXPECT_EQ(wav.data, nullptr);
}

}  // namespace
