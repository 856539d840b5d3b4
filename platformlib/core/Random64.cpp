/*
 * Produces 64-bit values: Initialize spreads the seed over the state, Regenerate refreshes every
 * word once the index passes the end, and GetNext tempers one word per call.
 */
#include "platformlib/core/Random64.h"

#include <bit>

#include "jy/core/Time.h"

namespace PlatformLib {

namespace {
constexpr int kShift = 156;
constexpr std::uint64_t kMatrix = 0xB5026F5AA96619E9ull;
constexpr std::uint64_t kUpperMask = 0xFFFFFFFF80000000ull;
constexpr std::uint64_t kLowerMask = 0x7FFFFFFFull;
}  // namespace

Random64::Random64() { Initialize(static_cast<std::uint64_t>(Jy::BigTime::uptime().value)); }

void Random64::Initialize(std::uint64_t seed) {
  mState[0] = seed;
  for (int i = 1; i < kStateWords; ++i) {
    mState[i] =
        6364136223846793005ull * (mState[i - 1] ^ (mState[i - 1] >> 62)) + static_cast<std::uint64_t>(i);
  }
  // Marks the state as used up, so the first GetNext regenerates before drawing.
  mIndex = kStateWords;
}

void Random64::Regenerate() {
  const auto twist = [](std::uint64_t upper, std::uint64_t lower, std::uint64_t far) {
    const std::uint64_t x = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (x >> 1) ^ ((x & 1) != 0 ? kMatrix : 0);
  };
  // The loop is split so no index needs a modulo: first the word kShift ahead lies inside the
  // array, then it wraps to the front, and the last word pairs with word 0 and word kShift - 1.
  int i = 0;
  for (; i < kStateWords - kShift; ++i) mState[i] = twist(mState[i], mState[i + 1], mState[i + kShift]);
  for (; i < kStateWords - 1; ++i) {
    mState[i] = twist(mState[i], mState[i + 1], mState[i + kShift - kStateWords]);
  }
  mState[kStateWords - 1] = twist(mState[kStateWords - 1], mState[0], mState[kShift - 1]);
  mIndex = 0;
}

std::uint64_t Random64::GetNext() {
  if (mIndex >= kStateWords) Regenerate();
  std::uint64_t x = mState[mIndex++];
  x ^= (x >> 29) & 0x5555555555555555ull;
  x ^= (x << 17) & 0x71D67FFFEDA60000ull;
  x ^= (x << 37) & 0xFFF7EEE000000000ull;
  x ^= x >> 43;
  return x;
}

double Random64::GetFloat64(double min, double max) {
  // The exponent of 1.0 with random mantissa bits gives a double in [1, 2); minus 1 gives [0, 1),
  // so a zero mantissa yields min and max is never reached.
  const std::uint64_t bits = 0x3FF0000000000000ull | (GetNext() & 0x000FFFFFFFFFFFFFull);
  return min + (max - min) * (std::bit_cast<double>(bits) - 1.0);
}

float Random64::GetFloat32(float min, float max) {
  const std::uint32_t bits = 0x3F800000u | static_cast<std::uint32_t>(GetNext() & 0x7FFFFFu);
  return min + (max - min) * (std::bit_cast<float>(bits) - 1.0f);
}

}  // namespace PlatformLib
