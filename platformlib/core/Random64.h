#pragma once

#include <cstdint>

#include "platformlib/core/Singleton.h"

namespace PlatformLib {

// The 64-bit Mersenne Twister MT19937-64 (Matsumoto and Nishimura): a given
// seed yields the standard sequence. No lock; each owner draws from one thread.
class Random64 {
 public:
  static constexpr int kStateWords = 312;

  // Seeded from the engine's uptime at construction.
  Random64();
  explicit Random64(std::uint64_t seed) { Initialize(seed); }

  void Initialize(std::uint64_t seed);
  std::uint64_t GetNext();
  // min + (max - min) * u, u in [0, 1) from the low 52 (23) bits of one draw.
  double GetFloat64(double min, double max);
  float GetFloat32(float min, float max);

 private:
  void Regenerate();

  std::uint64_t mState[kStateWords];
  std::uint32_t mIndex = kStateWords;
};

// The process-wide generator (reconnect timing, transaction tokens).
class DefaultRandom : public Random64, public Singleton<DefaultRandom> {};

}  // namespace PlatformLib
