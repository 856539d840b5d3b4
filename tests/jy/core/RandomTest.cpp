/*
 * Pins the engine's three random generators to exact outputs and checks their bounded draws.
 * FastRandom holds one 32-bit state that each step replaces with the value it returns, so tests
 * read state to count how many steps a draw used; GoodRandom keeps four components z1 to z4 and
 * Random keeps z1 and z2. Bounded draws mask candidates to the smallest all-ones value covering
 * the limit and retry any candidate above the limit, and coveringMask exposes that mask. Seeding
 * from uptime is made repeatable by a ScopedVirtualClock, and the random-vector helpers are traced
 * step by step from a known state.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "jy/core/EngineClock.h"
#include "jy/core/Random.h"
#include "jy/core/Tuple.h"

namespace {

using Jy::FastRandom;
using Jy::GoodRandom;

// Expected sequences come from an independent implementation of the same
// recurrences.
TEST(FastRandom, SequenceFromStateZero) {
  // A default FastRandom starts from state zero, and each step returns the new state.
  FastRandom r;
  const std::uint32_t expected[] = {0x3C6EF35F, 0x47502932, 0xD1CCF6E9, 0xAAF95334, 0x6252E503, 0x9F2EC686};
  for (std::uint32_t e : expected) EXPECT_EQ(r.step(), e);
  // The constructor argument becomes the starting state, as the replay loop further down also
  // relies on.
  FastRandom seeded(12345);
  for (std::uint32_t e : {0x05391C44u, 0x043C7AD3u, 0x8B0C4216u, 0xA289127Du}) EXPECT_EQ(seeded.step(), e);
}

TEST(FastRandom, KnownDrawsFromStateZero) {
  FastRandom r;
  EXPECT_EQ(r.getU16(65535), 15470);  // 0x3C6E, the top half of the first step
  EXPECT_EQ(r.state, 0x3C6EF35Fu);

  FastRandom u;
  // getUnitFloat spends one step, the same first state that the unit-vector test turns into a
  // fraction of a turn.
  EXPECT_NEAR(u.getUnitFloat(), 0.23606789, 1e-7);

  FastRandom wide;
  // A 64-bit draw takes two steps: the first step fills the low word and the second the high word.
  EXPECT_EQ(wide.getU64(~std::uint64_t{0}), (std::uint64_t{0x47502932} << 32) | 0x3C6EF35F);
  EXPECT_EQ(wide.state, 0x47502932u);
}

TEST(FastRandom, LimitZeroAndSingleValueRangesTakeOneStep) {
  FastRandom r;
  // Even a draw with only one possible result spends one step, so the state ends where any
  // single-try draw leaves it.
  EXPECT_EQ(r.getU16(0), 0);
  EXPECT_EQ(r.state, 0x3C6EF35Fu);
  FastRandom s;
  EXPECT_EQ(s.getS32(5, 5), 5);
  EXPECT_EQ(s.state, 0x3C6EF35Fu);
  FastRandom w;
  EXPECT_EQ(w.getU64(0), 0u);
  EXPECT_EQ(w.state, 0x47502932u);  // one try is two steps
}

TEST(FastRandom, SmallRangesEndQuicklyAndCoverEveryValue) {
  // Masking before rejection: a range of 6 needs under two tries on average.
  struct Range {
    std::int32_t min, max;
  };
  // The ranges are a small one, one straddling zero, a two-value range, the two lowest int32
  // values, and a 1001-value range that fills the whole counts array.
  const Range ranges[] = {{0, 5}, {-3, 3}, {100, 101}, {-2147483647 - 1, -2147483647}, {0, 1000}};
  for (const Range& range : ranges) {
    FastRandom r(99);
    const int draws = 6000;
    std::array<int, 1001> counts{};
    for (int i = 0; i < draws; ++i) {
      const std::int32_t v = r.getS32(range.min, range.max);
      ASSERT_GE(v, range.min);
      ASSERT_LE(v, range.max);
      // Only spans of at most 1001 values are counted, matching the array size; v - min is the
      // zero-based slot.
      if (range.max - range.min <= 1000) ++counts[static_cast<size_t>(v - range.min)];
    }
    const int span = range.max - range.min + 1;
    // For spans of up to eight, each value must appear more than half its fair share, e.g. for
    // 0..5 more than 6000 / 6 / 2 = 500 times.
    if (span <= 8) {
      for (int k = 0; k < span; ++k)
        EXPECT_GT(counts[static_cast<size_t>(k)], draws / span / 2) << range.min + k;
    }
  }
  // The whole int range takes the first candidate.
  FastRandom all;
  // A span of 2^32 accepts every candidate, so the result is INT32_MIN plus the first step's
  // value.
  EXPECT_EQ(all.getS32(INT32_MIN, INT32_MAX), static_cast<std::int32_t>(INT32_MIN + 0x3C6EF35Fu));
  EXPECT_EQ(all.state, 0x3C6EF35Fu);

  FastRandom counter;
  int steps = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t before = counter.state;
    counter.getU16(5);
    // Replays steps from the saved state until it reaches the new state, counting how many steps
    // the draw used.
    for (FastRandom probe(before); probe.state != counter.state; probe.step()) ++steps;
  }
  // At 8/6 steps per draw, 1000 draws average about 1333 steps, which leaves room under the bound
  // of 2000.
  EXPECT_LT(steps, 2000);  // 5 -> mask 7: acceptance 6/8
}

TEST(FastRandom, Wide64BitLimitsUseEveryBit) {
  // The 64-bit mask must spread below the top bit across all 64 bits;
  // otherwise draws under 2^40 + 5 would all be multiples of 512.
  EXPECT_EQ(Jy::coveringMask(std::uint64_t{1} << 40), (std::uint64_t{1} << 41) - 1);
  // With the top bit set the mask is all ones; in the 32-bit form, zero gives a zero mask.
  EXPECT_EQ(Jy::coveringMask(std::uint64_t{1} << 63), ~std::uint64_t{0});
  EXPECT_EQ(Jy::coveringMask(std::uint32_t{0x80000000}), 0xFFFFFFFFu);
  EXPECT_EQ(Jy::coveringMask(std::uint32_t{0}), 0u);

  FastRandom r(7);
  const std::uint64_t limit = (std::uint64_t{1} << 40) + 5;
  bool sawLowBits = false;
  bool sawHighBits = false;
  for (int i = 0; i < 200; ++i) {
    const std::uint64_t v = r.getU64(limit);
    ASSERT_LE(v, limit);
    // A multiple of 512 has its low nine bits clear, so a nonzero v & 511 shows the low bits vary;
    // a nonzero v >> 32 shows the high word is used.
    sawLowBits = sawLowBits || (v & 511) != 0;
    sawHighBits = sawHighBits || (v >> 32) != 0;
  }
  EXPECT_TRUE(sawLowBits);
  EXPECT_TRUE(sawHighBits);
}

TEST(GoodRandom, KnownSequences) {
  // With no seed, GoodRandom starts from fixed default components, so its sequence is fixed.
  GoodRandom unseeded;
  for (std::uint32_t e : {0xEB975594u, 0x471B9434u, 0x9078435Eu, 0x49540227u})
    EXPECT_EQ(unseeded.getU32(), e);

  GoodRandom seeded;
  seeded.setSeed(12345);
  for (std::uint32_t e : {0x793B12DCu, 0xF4DAC5DFu, 0x31B2DC4Cu, 0x6801F480u}) EXPECT_EQ(seeded.getU32(), e);

  GoodRandom a, b;
  a.setSeed(0xDEADBEEF);
  b.setSeed(0xDEADBEEF);
  // Equal seeds must give equal streams across 100 draws.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.getU32(), b.getU32());

  // Seeding keeps every component above its lower bound.
  for (std::uint32_t seed : {0u, 1u, 0xFFFFFFFFu}) {
    GoodRandom g;
    g.setSeed(seed);
    // The bounds are 2, 8, 16 and 128 for z1 to z4, and two draws in a row must differ for each
    // seed, including 0 and all ones.
    EXPECT_GE(g.z1, 2u);
    EXPECT_GE(g.z2, 8u);
    EXPECT_GE(g.z3, 16u);
    EXPECT_GE(g.z4, 128u);
    EXPECT_NE(g.getU32(), g.getU32());
  }
}

TEST(GoodRandom, BoundedDraws) {
  GoodRandom zero;
  // A zero limit returns 0 but still advances the generator exactly as one unbounded getU32 does,
  // checked against a reference that made one plain draw.
  EXPECT_EQ(zero.getU32(0u), 0u);
  GoodRandom reference;
  reference.getU32();
  EXPECT_EQ(zero.z1, reference.z1);  // advanced exactly once
  EXPECT_EQ(zero.z4, reference.z4);

  GoodRandom full;
  // The full 32-bit limit accepts the first candidate, which equals the first unbounded output.
  EXPECT_EQ(full.getU32(0xFFFFFFFFu), 0xEB975594u);

  GoodRandom wide;
  // As with FastRandom, the first output fills the low word and the second the high word.
  EXPECT_EQ(wide.getU64(~std::uint64_t{0}), (std::uint64_t{0x471B9434} << 32) | 0xEB975594u);

  GoodRandom dice;
  std::array<int, 6> counts{};
  // getU32(5) yields 0..5, one of six slots; each slot must exceed 800 of an expected 1000.
  for (int i = 0; i < 6000; ++i) ++counts[dice.getU32(5u)];
  for (int c : counts) EXPECT_GT(c, 800);
}

TEST(Random, TwoComponentSequence) {
  Jy::Random r;
  EXPECT_EQ(r.getU32(), 0x49BDC8F8u);
  EXPECT_EQ(r.getU32(), 0x056E159Fu);
  EXPECT_EQ(r.getU64(), (std::uint64_t{0x8B8CD0C5} << 32) | 0xCC4678DAu);

  Jy::Random zero;
  EXPECT_EQ(zero.getU32(0u), 0u);
  Jy::Random one;
  one.getU32();
  // A zero-limit draw advances z1 exactly as one unbounded draw does.
  EXPECT_EQ(zero.z1, one.z1);
  Jy::Random bounded;
  for (int i = 0; i < 200; ++i) ASSERT_LE(bounded.getU32(1000u), 1000u);
}

TEST(Seeding, UptimeSeedMixUnderTheVirtualClock) {
  EXPECT_EQ(Jy::seedMix(0), 0u);
  EXPECT_EQ(Jy::seedMix(0x12345678), 0x89DA0F74u);

  // The virtual clock fixes uptime at five seconds, so the uptime-derived seed is the constant
  // used below.
  Jy::ScopedVirtualClock clock(Jy::BigTime::fromSeconds(5.0));
  EXPECT_EQ(Jy::uptimeSeedMix(), 0x8FA2DFC7u);
  FastRandom fast;
  // randomize stores the mixed seed as the state and takes no step.
  fast.randomize();
  EXPECT_EQ(fast.state, 0x8FA2DFC7u);

  GoodRandom good, expected;
  good.randomize();
  expected.setSeed(0x8FA2DFC7u);
  // GoodRandom::randomize gives the same stream as setSeed with that mixed seed.
  EXPECT_EQ(good.getU32(), expected.getU32());

  Jy::Random r;
  r.randomize();
  Jy::Random manual;
  // Random::randomize is rebuilt by hand: the seed shifted into the top half of z1 and placed in
  // z2, each ORed with a GoodRandom default, followed by 32 discarded draws.
  manual.z1 = (0x8FA2DFC7u << 16) | GoodRandom::kDefault1;
  manual.z2 = 0x8FA2DFC7u | GoodRandom::kDefault2;
  for (int i = 0; i < 32; ++i) manual.getU32();
  EXPECT_EQ(r.getU32(), manual.getU32());
}

TEST(RandomVectors, UnitVectorFromKnownSteps) {
  FastRandom r;
  Jy::Vector3_float v;
  v.setToRandom_unit(r);
  EXPECT_EQ(r.state, 0x47502932u);  // two steps
  // θ from the first step (0.23606789 of a turn), z from the second.
  const double theta = 0.23606789112091064 * 2 * std::numbers::pi;
  // z maps the second step's unit value u to 2u - 1, and radius is the circle's radius at that
  // height, so x and y complete a unit vector.
  const double z = 2.0 * FastRandom::unitFromState(0x47502932u) - 1.0;
  const double radius = std::sqrt(1 - z * z);
  // x takes the sine and y the cosine of θ; the looser tolerance allows for float rounding in the
  // trigonometry.
  EXPECT_NEAR(v.x, radius * std::sin(theta), 2e-6);
  EXPECT_NEAR(v.y, radius * std::cos(theta), 2e-6);
  EXPECT_NEAR(v.z, z, 1e-7);
  EXPECT_NEAR(v.length(), 1.0f, 1e-6f);
}

TEST(RandomVectors, UniformOverTheSphereAndTheZone) {
  FastRandom r(2024);
  double sum[3] = {0, 0, 0};
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    Jy::Vector3_float v;
    v.setToRandom_unit(r);
    ASSERT_NEAR(v.length(), 1.0f, 1e-5f);
    sum[0] += v.x, sum[1] += v.y, sum[2] += v.z;
  }
  // For directions spread evenly over the sphere, each coordinate's mean tends to zero; 20000
  // samples must keep it within 0.02.
  for (double s : sum) EXPECT_NEAR(s / n, 0.0, 0.02);

  const float angleA = 0.2f, angleB = 0.5f;
  for (int i = 0; i < 2000; ++i) {
    Jy::Vector3_float v;
    v.setToRandom_unit_z(r, angleA, angleB);
    // The polar angle from +z is acos(z); fmin clamps a z rounded just above 1 so that acos stays
    // defined.
    const float polar = std::acos(std::fmin(1.0f, v.z));
    ASSERT_GE(polar, angleA - 1e-4f);
    ASSERT_LE(polar, angleB + 1e-4f);
    ASSERT_NEAR(v.length(), 1.0f, 1e-5f);
  }

  Jy::Vector3_float pole;
  // Angles of 0 and 0 shrink the zone to the +z pole, where x and y must be exactly zero.
  pole.setToRandom_unit_z(r, 0, 0);
  EXPECT_EQ(pole.x, 0.0f);
  EXPECT_EQ(pole.y, 0.0f);
  EXPECT_EQ(pole.z, 1.0f);
}

}  // namespace
