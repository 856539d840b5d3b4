#pragma once

// Small real waves for the tests of everything that plays sound, and the
// game flow's load repository that addWave queues them with.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/GameFlow.h"
#include "tools/sfx/OggWriter.h"
#include "tools/sfx/WavWriter.h"

namespace SoundTest {

// A 16-bit PCM file of a sine: `frames` frames at `sampleRate`.
inline std::string wavBytes(std::int32_t frames = 4410, std::int32_t channels = 1,
                            std::int32_t sampleRate = 44100) {
  JyTool::SignalSpec spec;
  spec.frames = frames;
  spec.channels = channels;
  spec.sampleRate = sampleRate;
  const std::vector<std::uint8_t> bytes = JyTool::encodeWav(JyTool::makeSignal(spec));
  return std::string(bytes.begin(), bytes.end());
}

// An Ogg Vorbis file of a sine of `frames` frames.
inline std::string oggBytes(std::int32_t frames) {
  JyTool::SignalSpec spec;
  spec.frames = frames;
  std::vector<std::uint8_t> file;
  std::string error;
  EXPECT_TRUE(JyTool::encodeOgg(JyTool::makeSignal(spec), {}, file, error)) << error;
  return std::string(file.begin(), file.end());
}

// Reads every wave queued with the game flow's repository (the fixtures'
// files are good: a failure stops the test program).
inline void loadQueuedWaves() { gameFlow.flowManager().loadRepository().load_(nullptr, false); }

// Forgets what is queued, unread (the queue outlives a test's manager).
inline void dropQueuedWaves() { gameFlow.flowManager().loadRepository().removeAll(); }

}  // namespace SoundTest
