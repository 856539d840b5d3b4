#pragma once

// What the mixer made audible: the largest sample magnitude of the next
// frames a pulled capture device mixes.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/audio/CaptureAudioDevice.h"

namespace SoundTest {

inline std::int32_t loudness(Host::CaptureAudioDevice& capture, std::int32_t frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  capture.pull(out.data(), frames);
  std::int32_t peak = 0;
  for (const std::int16_t v : out) peak = std::max(peak, v < 0 ? -static_cast<std::int32_t>(v) : v);
  return peak;
}

}  // namespace SoundTest
