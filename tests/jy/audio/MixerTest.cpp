// The software mixer, bit for bit through the capture device: resampling,
// gains, loops, saturation and voice ends, for PCM, MS-ADPCM and Ogg Vorbis
// voices; and the fetch plans, checked against a mixer that reads the whole
// decoded source directly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/audio/CaptureAudioDevice.h"
#include "jy/audio/MsAdpcmDecoder.h"
#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/audio/XAudio.h"
#include "jy/io/InputStream.h"
#include "tools/sfx/OggWriter.h"
#include "tools/sfx/WavWriter.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;
using Bytes = std::vector<std::uint8_t>;

// A wave with its file bytes (the wave points into its own allocation).
struct Wave {
  // The stream wraps the caller's bytes without copying the vector, and the load reads from it
  // before the constructor returns.
  Jy::SimpleWav wav;
  explicit Wave(const Bytes& file) {
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    // EXPECT rather than ASSERT, because a constructor cannot return early. If the load fails, the
    // object is still built and the test's later checks fail instead.
    EXPECT_TRUE(wav.load(stream));
  }
};

// The Ogg counterpart of Wave: the file is loaded into an OggVorbis, and a failed load is reported
// without stopping the test.
struct Ogg {
  Jy::OggVorbis ogg;
  explicit Ogg(const Bytes& file) {
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    EXPECT_TRUE(ogg.load(stream));
  }
};

// Writes 16-bit PCM with the samples interleaved when channels is 2. A loopStart of -1 writes no
// loop, which the reader reports back as -1.
Bytes pcmFile(std::int32_t channels, std::int32_t rate, std::vector<std::int16_t> samples,
              std::int32_t loopStart = -1) {
  JyTool::WavOptions options;
  options.loopStart = loopStart;
  return JyTool::encodeWav(JyTool::signalOf(channels, rate, std::move(samples)), options);
}

// Encodes with default Ogg options. On failure the encoder's error text is printed and the file is
// still returned, so the Ogg constructor's load check fails next.
Bytes oggFile(const JyTool::Signal& signal) {
  Bytes file;
  std::string error;
  EXPECT_TRUE(JyTool::encodeOgg(signal, {}, file, error)) << error;
  return file;
}

// The frames the capture device mixes next, as interleaved samples.
std::vector<std::int16_t> pull(Host::CaptureAudioDevice& capture, std::int32_t frames) {
  // Two samples per frame, because the device writes interleaved stereo; each pull mixes the
  // frames that follow those of the previous pull.
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  capture.pull(out.data(), frames);
  return out;
}

class MixerTest : public ::testing::Test {
 protected:
  // With the pulled pace nothing is mixed until a test calls pull, so each test decides exactly
  // which output frames it sees.
  Host::CaptureAudioDevice capture{Host::CaptureAudioDevice::Pace::pulled};
};

// The order matters: initialize sets the voice's kind, submit needs that kind (see
// SubmitNeedsTheKindItWasInitialisedFor), and start comes last. An ASSERT in a void helper only
// returns from the helper, so the calling test goes on after a failed submit.
void startWav(XAudio::SourceVoice& voice, const Jy::SimpleWav& wav, bool loop, float volume = 1.0f) {
  voice.initialize(wav);
  ASSERT_TRUE(voice.submit(wav, loop));
  voice.setVolume(volume);
  voice.start();
}

TEST_F(MixerTest, HalfRateMonoInterpolatesBetweenNeighbours) {
  Wave wave(pcmFile(1, 22050, {100, 201, -3, -4}));
  XAudio::SourceVoice voice;
  startWav(voice, wave.wav, false);
  const std::vector<std::int16_t> out = pull(capture, 10);
  // At 22,050 Hz the step is half a source frame, so odd output frames are midpoints rounded half
  // up: (100 + 201) / 2 = 150.5 gives 151, (201 - 3) / 2 gives 99, and (-3 - 4) / 2 = -3.5 gives
  // -3. The last frame repeats -4 because a voice that does not loop interpolates its last frame
  // with itself; the voice then ends and gives silence.
  const std::int16_t expected[10] = {100, 151, 201, 99, -3, -3, -4, -4, 0, 0};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(out[2 * k], expected[k]) << k;
    EXPECT_EQ(out[2 * k + 1], expected[k]) << k;
  }
  EXPECT_FALSE(voice.isPlaying());
}

TEST_F(MixerTest, GainsRoundAndLoudVoicesSaturate) {
  Wave wave(pcmFile(1, 44100, {3, -3, 1, -1, 32767}));
  XAudio::SourceVoice voice;
  startWav(voice, wave.wav, false, 0.5f);
  // Gain is fixed point with 1,024 as unity.
  EXPECT_EQ(voice.volume, 512);
  const std::vector<std::int16_t> out = pull(capture, 5);
  // Each sample becomes (s × 512 + 512) >> 10, rounding half up: 3 → 2, -3 → -1, 1 → 1, -1 → 0,
  // 32767 → 16384.
  const std::int16_t expected[5] = {2, -1, 1, 0, 16384};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[2 * k], expected[k]) << k;

  Wave loud(pcmFile(2, 44100, {30000, -30000, -20000, 20000}));
  XAudio::SourceVoice a, b;
  startWav(a, loud.wav, false);
  startWav(b, loud.wav, false);
  // The same stereo frames play twice at unity, so the sums of ±60,000 and ±40,000 saturate to the
  // int16 limits instead of wrapping.
  const std::vector<std::int16_t> sum = pull(capture, 2);
  EXPECT_EQ(sum[0], 32767);
  EXPECT_EQ(sum[1], -32768);
  EXPECT_EQ(sum[2], -32768);
  EXPECT_EQ(sum[3], 32767);
}

TEST_F(MixerTest, SetVolumeTakesNearestGainWithinLimits) {
  struct Case {
    float volume;
    std::int32_t gain;
  };
  // The gain is volume × 1024 rounded to nearest and held within 0..16384, that is up to 16 times
  // unity. Negatives and NaN give 0, and infinity gives the top.
  const Case cases[] = {{0.5f, 512},
                        {1.0f, 1024},
                        {0.0f, 0},
                        {0.00048828125f, 0},  // half a step: ties to even
                        {0.00146484375f, 2},  // one and a half steps
                        {16.0f, 16384},
                        {20.0f, 16384},
                        {-1.0f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 16384}};
  XAudio::SourceVoice voice;
  // One voice serves every case, so each setVolume must overwrite whatever gain the previous case
  // left.
  for (const Case& c : cases) {
    voice.setVolume(c.volume);
    EXPECT_EQ(voice.volume, c.gain) << c.volume;
  }
}

TEST_F(MixerTest, ASamplerLoopWrapsAndInterpolatesTowardsItsStart) {
  std::vector<std::int16_t> samples(200);
  // Samples 37 apart, so any wrong source frame shows in the output.
  for (int i = 0; i < 200; ++i) samples[i] = static_cast<std::int16_t>(i * 37 - 3000);
  // The loop runs from frame 100 to the end at half rate, so in the first pass source frame i
  // lands on output frame 2i.
  Wave wave(pcmFile(1, 22050, samples, 100));
  XAudio::SourceVoice voice;
  startWav(voice, wave.wav, true);
  const std::vector<std::int16_t> out = pull(capture, 800);
  // Output 398 is source frame 199, the last one. Output 399 lies halfway between frame 199 and
  // the loop start, rounded half up, not towards a frame past the end. Output 400 is frame 100.
  EXPECT_EQ(out[2 * 398], samples[199]);
  EXPECT_EQ(out[2 * 399], (samples[199] + samples[100] + 1) >> 1);
  EXPECT_EQ(out[2 * 400], samples[100]);
  // Two hundred output frames later it is at 200 again.
  EXPECT_EQ(out[2 * 600], samples[100]);
  // A looping voice never ends.
  EXPECT_TRUE(voice.isPlaying());
}

TEST_F(MixerTest, AShortVoiceGivesItsFramesAndIsThenReusable) {
  Wave wave(pcmFile(2, 44100, {1, 2, 3, 4, 5, 6}));
  XAudio::SourceVoice voice;
  startWav(voice, wave.wav, false);
  // Starting lists the voice in a mixer slot; reaching its end takes it out again, leaving -1.
  EXPECT_GE(voice.listSlot, 0);
  // 512 frames is far more than the three stereo frames of the wave, so the rest must be silence.
  const std::vector<std::int16_t> out = pull(capture, 512);
  const std::int16_t expected[8] = {1, 2, 3, 4, 5, 6, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  // An ended voice drops its data and its slot, so submitting again is enough to replay it.
  EXPECT_TRUE(voice.isReusable());
  EXPECT_EQ(voice.data, nullptr);
  EXPECT_EQ(voice.listSlot, -1);
  // Submitted again, it plays again.
  startWav(voice, wave.wav, false);
  EXPECT_EQ(pull(capture, 1)[0], 1);
}

TEST_F(MixerTest, PauseKeepsThePositionAndStopKeepsTheVoiceListed) {
  std::vector<std::int16_t> ramp(1000);
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::int16_t>(i);
  Wave wave(pcmFile(1, 44100, ramp));
  XAudio::SourceVoice voice;
  startWav(voice, wave.wav, false);
  // Ten frames have played, so the next source frame is 10.
  pull(capture, 10);
  voice.pause();
  EXPECT_FALSE(voice.isReusable());
  // A paused voice stays in use and mixes nothing, and its position does not move while these five
  // silent frames pass.
  EXPECT_EQ(pull(capture, 5)[0], 0);
  voice.resume();
  EXPECT_EQ(pull(capture, 1)[0], 10);
  // stop makes the voice reusable but, unlike reaching the end, keeps its mixer slot.
  voice.stop();
  EXPECT_TRUE(voice.isReusable());
  EXPECT_GE(voice.listSlot, 0);
  EXPECT_EQ(pull(capture, 1)[0], 0);
  // Without data nothing starts.
  voice.destroy();
  voice.start();
  voice.resume();
  EXPECT_FALSE(voice.isPlaying());
}

TEST_F(MixerTest, StepsFollowTheSourceRate) {
  struct Case {
    std::uint32_t rate;
    std::int32_t step;
  };
  // A step counts source frames per output frame in 1/4096ths, about rate × 4096 / 44100: 48,000
  // gives 4,458.2 and 8,000 gives 743.05. At 176,400 Hz each output frame covers four source
  // frames.
  const Case cases[] = {{44100, 4096},   {22050, 2048}, {11025, 1024},
                        {176400, 16384}, {48000, 4458}, {8000, 743}};
  for (const Case& c : cases) EXPECT_EQ(XAudio::stepFor(1.0f, c.rate), c.step) << c.rate;
}

TEST_F(MixerTest, ALoopingStereoOggIsTheStreamOverAndOver) {
  struct Case {
    const char* what;
    std::int32_t frames;
    JyTool::Waveform waveform;
    std::vector<std::int32_t> pulls;
  };
  const Case cases[] = {
      // Pulls of uneven sizes, over two wraps.
      {"wraps inside passes", 3000, JyTool::Waveform::sweep, {700, 1, 513, 2048, 3000, 99}},
      // Every pass holds the whole stream more than once.
      {"loop shorter than a pass", 300, JyTool::Waveform::noise, {4 * 512 + 77}},
  };
  for (const Case& c : cases) {
    JyTool::SignalSpec spec;
    spec.channels = 2;
    spec.frames = c.frames;
    spec.waveform = c.waveform;
    const Bytes file = oggFile(JyTool::makeSignal(spec));
    Ogg ogg(file);
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    // The whole stream is decoded by stb_vorbis; this is the reference the mixer must match frame
    // for frame.
    const int frames =
        stb_vorbis_decode_memory(file.data(), static_cast<int>(file.size()), &channels, &rate, &decoded);
    ASSERT_EQ(frames, c.frames) << c.what;
    // The frame count Ogg reads must agree with the full decode, or the wrap point would differ.
    ASSERT_EQ(frames, ogg.ogg.frames) << c.what;
    ASSERT_EQ(channels, 2) << c.what;
    XAudio::SourceVoice voice;
    voice.initialize(ogg.ogg);
    ASSERT_TRUE(voice.submit(ogg.ogg, true)) << c.what;
    voice.start();
    std::vector<std::int16_t> out;
    // The pulls total 6,361 frames in the first case and 2,125 in the second, so wraps fall inside
    // pulls.
    for (const std::int32_t n : c.pulls) {
      const std::vector<std::int16_t> piece = pull(capture, n);
      out.insert(out.end(), piece.begin(), piece.end());
    }
    for (std::size_t k = 0; k < out.size() / 2; ++k) {
      // Output frame k must equal decoded frame k mod frames. The check assumes one source frame
      // per output frame, and that the loop restarts at 0 with no gap.
      const std::size_t source = k % static_cast<std::size_t>(frames);
      ASSERT_EQ(out[2 * k], decoded[2 * source]) << c.what << ", frame " << k;
      ASSERT_EQ(out[2 * k + 1], decoded[2 * source + 1]) << c.what << ", frame " << k;
    }
    // stb_vorbis_decode_memory returns a malloc'd buffer, so free releases it.
    std::free(decoded);
  }
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected.
std::uint32_t oggCrc(const std::uint8_t* bytes, std::size_t size) {
  // Starts at 0 and feeds each byte into the top 8 bits, shifting out the high bit with the
  // polynomial; there is no final inversion.
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint32_t>(bytes[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST_F(MixerTest, AnOggStreamShorterThanItsDeclaredLengthPlaysSilenceToTheEnd) {
  const JyTool::Signal signal = JyTool::makeSignal({JyTool::Waveform::sine, 2, 44100, 2000});
  Bytes file = oggFile(signal);
  // The last page claims 5,000 samples.
  std::size_t last = file.size() - 4;
  while (last > 0 && std::memcmp(file.data() + last, "OggS", 4) != 0) --last;
  // After searching backwards for the last page's capture pattern, bytes 6..13 of that page header
  // take 5,000 as the little-endian granule position.
  for (int i = 0; i < 8; ++i) file[last + 6 + i] = static_cast<std::uint8_t>(std::uint64_t{5000} >> (8 * i));
  // The checksum field is zeroed while the page's CRC is computed over header and body, and the
  // result is then stored little-endian in its place.
  std::memset(file.data() + last + 22, 0, 4);
  const std::uint32_t crc = oggCrc(file.data() + last, file.size() - last);
  for (int i = 0; i < 4; ++i) file[last + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  Ogg ogg(file);
  ASSERT_EQ(ogg.ogg.frames, 5000);
  // What the stream really holds: its last block whole, short of 5,000.
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  const int real =
      stb_vorbis_decode_memory(file.data(), static_cast<int>(file.size()), &channels, &rate, &decoded);
  // The decode gives whole blocks: at least the 2,000 frames encoded and fewer than the 5,000
  // claimed.
  ASSERT_GE(real, 2000);
  ASSERT_LT(real, 5000);

  XAudio::SourceVoice voice;
  voice.initialize(ogg.ogg);
  ASSERT_TRUE(voice.submit(ogg.ogg, false));
  voice.start();
  // In 4,999 frames, every frame past the real decode up to the declared length is silence, and
  // the voice still plays.
  const std::vector<std::int16_t> out = pull(capture, 4999);
  for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(real); ++i) ASSERT_EQ(out[i], decoded[i]) << i;
  for (std::size_t i = 2 * static_cast<std::size_t>(real); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_TRUE(voice.isPlaying());
  // The 5,000th frame ends the voice, so it runs to the declared length rather than to the last
  // decoded frame.
  pull(capture, 1);
  EXPECT_FALSE(voice.isPlaying());
  std::free(decoded);
}

TEST_F(MixerTest, AVoiceGoneWhilePlayingIsNoLongerMixed) {
  Wave wave(pcmFile(1, 44100, std::vector<std::int16_t>(5000, 1000)));
  {
    // This voice is destroyed at the end of the block while it is still looping.
    XAudio::SourceVoice voice;
    startWav(voice, wave.wav, true);
    EXPECT_EQ(pull(capture, 1)[0], 1000);
  }
  // Its destruction cleared its entry in the mixer's list, so the next pull mixes nothing.
  for (const XAudio::SourceVoice* listed : XAudio::sourceVoices) EXPECT_EQ(listed, nullptr);
  EXPECT_EQ(pull(capture, 1)[0], 0);
}

TEST_F(MixerTest, AnOggVoiceEndsAndClosesItsDecoder) {
  // Mono at 22,050 Hz, 1,000 frames.
  const Bytes file = oggFile(JyTool::makeSignal({JyTool::Waveform::sine, 1, 22050, 1000}));
  Ogg ogg(file);
  XAudio::SourceVoice voice;
  voice.initialize(ogg.ogg);
  // A mono stream gives a mono voice.
  EXPECT_FALSE(voice.stereo);
  ASSERT_TRUE(voice.submit(ogg.ogg, false));
  // Submitting an Ogg source opens a decoder; ending the voice closes it and leaves the slot.
  EXPECT_NE(voice.ogg, nullptr);
  voice.start();
  // 1,000 frames at half rate take 2,000 output frames.
  pull(capture, 1999);
  EXPECT_TRUE(voice.isPlaying());
  pull(capture, 1);
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_EQ(voice.ogg, nullptr);
  EXPECT_EQ(voice.listSlot, -1);
}

TEST_F(MixerTest, SubmitNeedsTheKindItWasInitialisedFor) {
  Wave wave(pcmFile(1, 44100, {1, 2, 3}));
  Ogg ogg(oggFile(JyTool::makeSignal({JyTool::Waveform::sine, 1, 22050, 500})));
  XAudio::SourceVoice voice;
  // A voice never initialised refuses any source.
  EXPECT_FALSE(voice.submit(wave.wav, false));
  voice.initialize(ogg.ogg);
  EXPECT_FALSE(voice.submit(wave.wav, false));
  voice.initialize(wave.wav);
  EXPECT_FALSE(voice.submit(ogg.ogg, false));
  // A wave not read yet: listed, never playing.
  Jy::OggVorbis empty;
  voice.initialize(empty);
  // The submit of a source not yet loaded succeeds, but start does not make it play.
  EXPECT_TRUE(voice.submit(empty, true));
  voice.start();
  EXPECT_FALSE(voice.isPlaying());
}

// A mixer without fetch plans: every source frame comes from the whole
// decoded source.
struct Reference {
  // The source widened to stereo, so mono and stereo voices share one path.
  std::vector<std::int16_t> frames;  // interleaved stereo
  // Source frame count; positions run 0..end-1.
  std::int32_t end = 0;
  // -1 means no loop; otherwise this is the frame a looping voice goes to after end-1.
  std::int32_t loopStart = -1;
  // Source frames per output frame in 1/4096ths, as stepFor gives.
  std::int32_t step = 0;
  // Fixed point with 1,024 as unity, as in the mixer.
  std::int32_t gain = 1024;
  std::int32_t position = 0;
  // Position within the current source frame, 0..4095.
  std::int32_t fraction = 0;
  bool ended = false;

  // Adds up to n output frames into sums and stops once the voice has ended. Frames after the end
  // add nothing, matching the silence the mixer gives.
  void mixInto(std::vector<std::int32_t>& sums, std::int32_t n) {
    for (std::int32_t k = 0; k < n && !ended; ++k) {
      // The frame to interpolate towards: the next one, or at the last frame the loop start when
      // looping, else the last frame itself.
      const std::int32_t next = position + 1 < end ? position + 1 : loopStart >= 0 ? loopStart : position;
      for (std::int32_t c = 0; c < 2; ++c) {
        // Linear interpolation with 12-bit weights, rounded by adding half before the shift; the
        // gain is then applied and rounded the same way at 10 bits.
        const std::int32_t value =
            (frames[2 * position + c] * (4096 - fraction) + frames[2 * next + c] * fraction + 2048) >> 12;
        sums[2 * k + c] += (value * gain + 512) >> 10;
      }
      fraction += step;
      // Steps above 4,096 (rates above 44,100) advance several source frames per output frame.
      // Stopping at the end keeps position from running past end.
      while (fraction >= 4096 && !ended) {
        fraction -= 4096;
        if (loopStart < 0) {
          // Without a loop, reaching end marks the voice ended, which is what isPlaying must then
          // report.
          ended = ++position >= end;
        } else {
          position = position + 1 >= end ? loopStart : position + 1;
        }
      }
    }
  }
};

// Mono samples are doubled into left and right; stereo is returned as it is.
std::vector<std::int16_t> widen(const std::vector<std::int16_t>& samples, std::int32_t channels) {
  if (channels == 2) return samples;
  std::vector<std::int16_t> out;
  for (const std::int16_t s : samples) {
    out.push_back(s);
    out.push_back(s);
  }
  return out;
}

TEST_F(MixerTest, FetchPlansGiveWhatTheWholeSourceGives) {
  // A fixed seed makes every run test the same cases.
  std::mt19937 random(20240611);
  for (int round = 0; round < 60; ++round) {
    // One to four voices are mixed together in each round.
    const int voices = 1 + static_cast<int>(random() % 4);
    std::vector<std::unique_ptr<Wave>> waves;
    std::vector<std::unique_ptr<XAudio::SourceVoice>> mixerVoices;
    std::vector<Reference> references;
    for (int v = 0; v < voices; ++v) {
      const std::int32_t channels = 1 + static_cast<std::int32_t>(random() % 2);
      const std::uint32_t rates[] = {8000, 11025, 22050, 44100, 48000, 96000, 176400};
      JyTool::SignalSpec spec;
      spec.channels = channels;
      spec.sampleRate = static_cast<std::int32_t>(rates[random() % 7]);
      spec.frames = 1 + static_cast<std::int32_t>(random() % 3000);
      spec.waveform = JyTool::Waveform::noise;
      spec.seed = static_cast<std::uint32_t>(random());
      spec.amplitude = 8000;
      const JyTool::Signal signal = JyTool::makeSignal(spec);
      const bool adpcm = random() % 3 == 0;
      const bool loop = random() % 2 == 0;
      JyTool::WavOptions options;
      options.form = adpcm ? JyTool::WavForm::adpcm : JyTool::WavForm::pcm16;
      // ADPCM blocks hold 7 header bytes per channel plus 8 to 160 bytes of codes, giving many
      // block sizes.
      options.blockAlign = adpcm ? 7 * channels + 8 * (1 + static_cast<std::int32_t>(random() % 20)) : 0;
      // Half of the looping voices get a loop start inside the wave; the rest loop from 0.
      if (loop && random() % 2 == 0) options.loopStart = static_cast<std::int32_t>(random() % spec.frames);
      waves.push_back(std::make_unique<Wave>(JyTool::encodeWav(signal, options)));
      const Jy::SimpleWav& wav = waves.back()->wav;

      Reference reference;
      reference.end = wav.frames;
      if (adpcm) {
        Jy::MsAdpcmDecoder decoder;
        decoder.initialize(wav);
        std::vector<std::int16_t> decoded(static_cast<std::size_t>(wav.frames * channels));
        // ADPCM is lossy, so the reference uses the decoder's full decode rather than the signal.
        decoder.decode(decoded.data(), 0, wav.frames);
        reference.frames = widen(decoded, channels);
      } else {
        reference.frames = widen(signal.samples, channels);
      }
      // The test expects a looping wave with no loop start to loop from frame 0.
      reference.loopStart = loop ? (wav.loopStart >= 0 ? wav.loopStart : 0) : -1;
      reference.step = XAudio::stepFor(1.0f, wav.sampleRate);
      // Gains run 256..1279. Dividing by 1024 is exact in float, so setVolume rounds back to the
      // same gain.
      reference.gain = 256 + static_cast<std::int32_t>(random() % 1024);
      references.push_back(reference);

      mixerVoices.push_back(std::make_unique<XAudio::SourceVoice>());
      // Each voice sits in a unique_ptr so its address stays fixed while the vector grows, since
      // the mixer's list holds voice pointers.
      startWav(*mixerVoices.back(), wav, loop, static_cast<float>(reference.gain) / 1024.0f);
    }
    for (int piece = 0; piece < 8; ++piece) {
      // Eight pulls of 1 to 1,500 frames each; all references mix the same frames into one sum
      // buffer.
      const std::int32_t n = 1 + static_cast<std::int32_t>(random() % 1500);
      std::vector<std::int32_t> sums(2 * static_cast<std::size_t>(n), 0);
      for (Reference& reference : references) reference.mixInto(sums, n);
      const std::vector<std::int16_t> out = pull(capture, n);
      for (std::int32_t i = 0; i < 2 * n; ++i) {
        // The mixer saturates the total of all voices, so the reference clamps only the sum.
        ASSERT_EQ(out[i], std::clamp(sums[i], -32768, 32767))
            << "round " << round << " piece " << piece << " value " << i;
      }
      for (std::size_t v = 0; v < references.size(); ++v) {
        // After each piece, a voice must be playing exactly when its reference has not ended.
        ASSERT_EQ(mixerVoices[v]->isPlaying(), !references[v].ended) << round << " voice " << v;
      }
    }
  }
}

}  // namespace
