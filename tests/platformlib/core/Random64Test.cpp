/*
 * Checks a 64-bit Mersenne Twister against std::mt19937_64, its clock-based default seed, and how
 * it maps raw draws onto floating-point ranges.
 */
#include "platformlib/core/Random64.h"

#include <random>

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"

namespace {

TEST(Random64, StandardSeedGivesTheReferenceFirstOutput) {
  PlatformLib::Random64 random(5489);
  EXPECT_EQ(random.GetNext(), 14514284786278117030ull);
  random.Initialize(5489);
  // Initialize restarts the sequence, so the same seed gives the same first output again.
  EXPECT_EQ(random.GetNext(), 14514284786278117030ull);
}

TEST(Random64, MatchesTheStandardLibrarysSequence) {
  for (std::uint64_t seed : {0ull, 1ull, 5489ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABCDEFull}) {
    PlatformLib::Random64 ours(seed);
    std::mt19937_64 reference(seed);
    // Several regenerations of the 312-word state.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.GetNext(), reference()) << "seed " << seed << " draw " << i;
  }
}

TEST(Random64, DefaultSeedIsTheUptime) {
  Jy::ScopedVirtualClock clock(Jy::BigTime(0x1234567));
  // The virtual clock fixes the uptime, so the default seed equals 0x1234567.
  PlatformLib::Random64 fromClock;
  PlatformLib::Random64 explicitSeed(0x1234567);
  EXPECT_EQ(fromClock.GetNext(), explicitSeed.GetNext());
}

TEST(Random64, FloatsUseTheLowMantissaBits) {
  PlatformLib::Random64 a(99);
  PlatformLib::Random64 b(99);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t bits = b.GetNext();
    const double u = static_cast<double>(bits & 0xFFFFFFFFFFFFFull) / 4503599627370496.0;  // / 2^52
    const double d = a.GetFloat64(-2.0, 6.0);
    // Only the low 52 bits count: u lies in [0, 1), so d = -2 + 8u stays below 6.
    ASSERT_DOUBLE_EQ(d, -2.0 + 8.0 * u);
    ASSERT_GE(d, -2.0);
    ASSERT_LT(d, 6.0);
  }
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t bits = b.GetNext();
    const float u = static_cast<float>(bits & 0x7FFFFF) / 8388608.0f;  // / 2^23
    // The 32-bit version divides the low 23 bits by 2^23 and scales them the same way, here as 1 +
    // 2u.
    ASSERT_FLOAT_EQ(a.GetFloat32(1.0f, 3.0f), 1.0f + 2.0f * u);
  }
}

}  // namespace
