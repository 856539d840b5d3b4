// The capture device: what it mixes, when the clock says so, and the WAV
// file it writes.

#include "host/audio/CaptureAudioDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jy/audio/SimpleWav.h"
#include "jy/core/EngineClock.h"
#include "jy/io/InputStream.h"
#include "tests/jy/io/TempFolder.h"
#include "tools/sfx/WavWriter.h"

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;

// Parses a WAV file image into wav through a memory stream sized to a 32-bit count; a failed load
// is only an expectation, so the test goes on with whatever wav holds.
struct LoadedWave {
  Jy::SimpleWav wav;
  explicit LoadedWave(const std::vector<std::uint8_t>& file) {
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    EXPECT_TRUE(wav.load(stream));
  }
};

// Sample i is i % 20000, so for up to 20,000 frames each sample equals its frame number; the WAV
// test uses that to check that frame 2999 holds 2999.
std::vector<std::int16_t> ramp(std::int32_t frames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  for (std::int32_t i = 0; i < frames; ++i) samples[i] = static_cast<std::int16_t>(i % 20000);
  return samples;
}

// Expected totals are the elapsed time times 44100, rounded: 16667 µs gives 735.01, so 735; after
// 43334 µs it is 1911.03, so 1911; after 93334 µs it is 4116.03, and one more microsecond leaves
// 4116. A pump before any advance mixes nothing.
TEST(CaptureAudioDevice, FollowsTheEngineClockWithoutDrift) {
  Jy::ScopedVirtualClock clock;
  Host::CaptureAudioDevice capture(Host::CaptureAudioDevice::Pace::clock);
  capture.pump();
  EXPECT_EQ(capture.framesMixed(), 0);
  struct Step {
    std::int64_t microseconds;
    std::int64_t total;
  };
  // A sixtieth of a second is 735 frames; uneven frames round their total.
  const Step steps[] = {{16667, 735}, {16667, 1470}, {10000, 1911}, {50000, 4116}, {1, 4116}};
  for (const Step& s : steps) {
    clock.advanceMicroseconds(s.microseconds);
    capture.pump();
    EXPECT_EQ(capture.framesMixed(), s.total) << s.microseconds;
  }
  // A minute of frames at 60 per second has mixed what the clock's minute
  // holds, however the frames rounded.
  Jy::ScopedVirtualClock minute;
  Host::CaptureAudioDevice steady(Host::CaptureAudioDevice::Pace::clock);
  for (int frame = 0; frame < 3600; ++frame) {
    minute.advance(Jy::BigTime::fromSeconds(1.0 / 60.0));
    steady.pump();
  }
  // The first check ties the count to the clock's own uptime, so any error from summing 1/60 s
  // steps in BigTime is not counted as drift; the second keeps it within 5 frames of 2,646,000.
  EXPECT_EQ(steady.framesMixed(), std::llround(minute.uptime().toSeconds() * 44100.0));
  EXPECT_NEAR(static_cast<double>(steady.framesMixed()), 60.0 * 44100.0, 5.0);
}

// With the pulled pace, clock time and pump() mix nothing; only pull(n) adds n frames to the
// count.
TEST(CaptureAudioDevice, APulledDeviceMixesOnlyWhenPulled) {
  Jy::ScopedVirtualClock clock;
  Host::CaptureAudioDevice capture(Host::CaptureAudioDevice::Pace::pulled);
  clock.advanceSeconds(1.0);
  capture.pump();
  EXPECT_EQ(capture.framesMixed(), 0);
  capture.pull(100);
  EXPECT_EQ(capture.framesMixed(), 100);
}

// A 3000-frame mono ramp is played and captured as stereo. The two buffered pulls fill mixed, 1000
// stereo frames each, the second starting at sample 2000. pull(1500) mixes into the file only, for
// 3500 frames in all. The inner block ends the device before the file is read back.
TEST(CaptureAudioDevice, WritesWhatItMixedAsAWav) {
  JyTest::TempFolder temp;
  LoadedWave wave(JyTool::encodeWav(JyTool::signalOf(1, 44100, ramp(3000))));
  XAudio::SourceVoice voice;
  voice.initialize(wave.wav);
  ASSERT_TRUE(voice.submit(wave.wav, false));
  voice.start();
  std::vector<std::int16_t> mixed(2 * 2000);
  {
    Host::CaptureAudioDevice capture(Host::CaptureAudioDevice::Pace::pulled, temp / "out.wav");
    ASSERT_TRUE(capture.isWriting());
    capture.pull(mixed.data(), 1000);
    capture.pull(mixed.data() + 2000, 1000);
    capture.pull(1500);  // 1,000 more frames of the ramp, then silence
    std::string error;
    EXPECT_TRUE(capture.finish(error)) << error;
  }
  const std::string bytes = temp.read("out.wav");
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  Jy::SimpleWav written;
  ASSERT_TRUE(written.load(stream));
  EXPECT_TRUE(written.stereo);
  EXPECT_EQ(written.sampleRate, 44100u);
  ASSERT_EQ(written.frames, 3500);
  const auto* samples = reinterpret_cast<const std::int16_t*>(written.data);
  for (std::int32_t i = 0; i < 4000; ++i) ASSERT_EQ(samples[i], mixed[i]) << i;
  // Index 2 * frame is the first channel of an interleaved stereo frame: frame 2999 is the ramp's
  // last value, and frame 3000 is the silence after the voice ends.
  EXPECT_EQ(samples[2 * 2999], 2999);
  EXPECT_EQ(samples[2 * 3000], 0);
}

// A path in a folder that does not exist: isWriting() is false from the start, pull() is still
// accepted, and finish() fails with an error that names the path.
TEST(CaptureAudioDevice, AFileThatCannotBeMadeIsReported) {
  Host::CaptureAudioDevice capture(Host::CaptureAudioDevice::Pace::pulled, "/nonexistent/folder/out.wav");
  EXPECT_FALSE(capture.isWriting());
  capture.pull(10);
  std::string error;
  EXPECT_FALSE(capture.finish(error));
  EXPECT_NE(error.find("/nonexistent/folder/out.wav"), std::string::npos);
}

}  // namespace
