/*
 * Generates the test signals. makeSignal fills interleaved 16-bit frames one channel at a time
 * from a SignalSpec, using a phase accumulator for sine, square and sweep, and an xorshift32
 * stream per channel for noise. signalOf wraps samples that are already made. clampSample rounds
 * and clips each generated value to the 16-bit range.
 */
#include "tools/sfx/Signals.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace JyTool {

namespace {

std::int16_t clampSample(double value) {
  // nearbyint uses the current rounding mode, which by default rounds to nearest even: 2.5 becomes
  // 2.
  const double rounded = std::nearbyint(value);
  return static_cast<std::int16_t>(rounded > 32767.0 ? 32767.0 : rounded < -32768.0 ? -32768.0 : rounded);
}

// A small deterministic generator (xorshift32), independent of the library.
std::uint32_t nextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

Signal makeSignal(const SignalSpec& spec) {
  Signal signal;
  signal.channels = spec.channels;
  signal.sampleRate = spec.sampleRate;
  signal.samples.resize(static_cast<std::size_t>(spec.frames) * static_cast<std::size_t>(spec.channels));
  // Zero is a fixed point of xorshift. So a seed of 0 becomes 1 and the second state is forced
  // odd, which keeps both states nonzero.
  std::uint32_t states[2] = {spec.seed != 0 ? spec.seed : 1u, (spec.seed ^ 0x9E3779B9u) | 1u};
  for (std::int32_t c = 0; c < spec.channels; ++c) {
    const double pitch = c == 0 ? 1.0 : 1.5;
    double phase = 0.0;
    for (std::int32_t i = 0; i < spec.frames; ++i) {
      // t runs from 0 at the first frame to 1 at the last, so a sweep ends exactly at
      // endFrequency.
      const double t = spec.frames > 1 ? static_cast<double>(i) / (spec.frames - 1) : 0.0;
      double frequency = spec.frequency * pitch;
      if (spec.waveform == Waveform::sweep)
        frequency = (spec.frequency + (spec.endFrequency - spec.frequency) * t) * pitch;
      double value = 0.0;
      switch (spec.waveform) {
        case Waveform::sine:
        case Waveform::sweep:
          value = std::sin(phase);
          break;
        case Waveform::square:
          // The square wave is the sign of the sine, so it flips where the sine crosses zero.
          value = std::sin(phase) >= 0.0 ? 1.0 : -1.0;
          break;
        case Waveform::noise:
          // The low 16 bits are mapped onto -1 to 1: 0 gives -1 and 65535 gives 65535/32767.5 - 1
          // = 1.
          value = static_cast<double>(nextRandom(states[c & 1]) & 0xFFFF) / 32767.5 - 1.0;
          break;
      }
      // The phase advances after each sample, so every channel's first sample is sin(0) = 0.
      // Accumulating phase keeps a sweep continuous while its frequency changes.
      phase += 2.0 * std::numbers::pi * frequency / spec.sampleRate;
      signal.samples[static_cast<std::size_t>(i) * spec.channels + c] = clampSample(value * spec.amplitude);
    }
  }
  return signal;
}

Signal signalOf(std::int32_t channels, std::int32_t sampleRate, std::vector<std::int16_t> samples) {
  Signal signal;
  signal.channels = channels;
  signal.sampleRate = sampleRate;
  signal.samples = std::move(samples);
  return signal;
}

}  // namespace JyTool
