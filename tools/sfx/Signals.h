#pragma once

// Generated test signals: the only sound the sfx tools and the tests use.

#include <cstdint>
#include <vector>

namespace JyTool {

// Interleaved 16-bit samples with their layout.
struct Signal {
  std::int32_t channels = 1;
  std::int32_t sampleRate = 44100;
  std::vector<std::int16_t> samples;

  std::int32_t frames() const {
    return channels > 0 ? static_cast<std::int32_t>(samples.size()) / channels : 0;
  }
  std::int16_t at(std::int32_t frame, std::int32_t channel) const {
    return samples[static_cast<std::size_t>(frame) * channels + channel];
  }
};

enum class Waveform { sine, square, sweep, noise };

struct SignalSpec {
  Waveform waveform = Waveform::sine;
  std::int32_t channels = 1;
  std::int32_t sampleRate = 44100;
  std::int32_t frames = 44100;
  // Sine and square: the pitch; a sweep rises from it to `endFrequency`.
  double frequency = 440.0;
  double endFrequency = 4400.0;
  // Peak value, 0 to 32767.
  double amplitude = 12000.0;
  // Noise: the generator's seed.
  std::uint32_t seed = 1;
};

// The right channel of a stereo signal runs a fifth above the left (noise:
// another stream of the same generator), so the channels differ.
Signal makeSignal(const SignalSpec& spec);

// The samples as given.
Signal signalOf(std::int32_t channels, std::int32_t sampleRate, std::vector<std::int16_t> samples);

}  // namespace JyTool
