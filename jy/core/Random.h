#pragma once

// The engine's pseudo-random generators, cheapest first:
// - FastRandom: one 32-bit linear congruential step per draw (physics,
//   particles, effects, menus);
// - GoodRandom: L'Ecuyer's four-component combined Tausworthe generator
//   LFSR113 (table scripts, weighted choices, data-buffer encryption bytes);
// - Random: the first two LFSR113 components (transaction tokens, guest names).
// Bounded integer draws are uniform and inclusive: the candidate is masked to
// the smallest all-ones mask covering the limit and rejected while above it,
// so fewer than two tries are needed on average. No generator locks.

#include <bit>
#include <cstdint>

namespace Jy {

class FastRandom {
 public:
  std::uint32_t state = 0;

  constexpr FastRandom() = default;
  constexpr explicit FastRandom(std::uint32_t seed) : state(seed) {}

  // One step: state = state * 1664525 + 1013904223 (mod 2^32).
  constexpr std::uint32_t step() { return state = state * 1664525u + 1013904223u; }

  // The float in [0, 1) carried by the top 23 bits of a state word.
  static float unitFromState(std::uint32_t s) { return std::bit_cast<float>(0x3F800000u | (s >> 9)) - 1.0f; }
  // One step, then that float.
  float getUnitFloat() { return unitFromState(step()); }

  // state = the uptime seed mix.
  void randomize();
  // [0, limit] from the top 16 bits of each step.
  std::uint16_t getU16(std::uint16_t limit);
  // [min, max] (max - min taken as unsigned 32 bits) from the whole state word.
  std::int32_t getS32(std::int32_t min, std::int32_t max);
  // [0, limit]; each try takes two steps, low word first.
  std::uint64_t getU64(std::uint64_t limit);
};

class GoodRandom {
 public:
  // The fixed legal state of an unseeded generator, also mixed into every
  // seed; each is at or above its component's lower bound (2, 8, 16, 128).
  static constexpr std::uint32_t kDefault1 = 987654321u;
  static constexpr std::uint32_t kDefault2 = 987654321u;
  static constexpr std::uint32_t kDefault3 = 987654321u;
  static constexpr std::uint32_t kDefault4 = 987654321u;

  std::uint32_t z1 = kDefault1;
  std::uint32_t z2 = kDefault2;
  std::uint32_t z3 = kDefault3;
  std::uint32_t z4 = kDefault4;

  // One step of all four components: z1 ^ z2 ^ z3 ^ z4.
  std::uint32_t getU32();
  std::uint32_t getU32(std::uint32_t limit);
  std::uint64_t getU64(std::uint64_t limit);
  // z1 = (seed << 16) | d1, z2 = seed | d2, z3 = d3, z4 = d4, then 32 steps.
  void setSeed(std::uint32_t seed);
  void randomize();
};

class Random {
 public:
  std::uint32_t z1 = GoodRandom::kDefault1;
  std::uint32_t z2 = GoodRandom::kDefault2;

  std::uint32_t getU32();
  std::uint32_t getU32(std::uint32_t limit);
  // Two steps, the first output the low word.
  std::uint64_t getU64();
  void randomize();
};

// The uptime seed mix: the low 32 bits of the uptime, stirred by rotations.
std::uint32_t uptimeSeedMix();
// The stir applied to t.
std::uint32_t seedMix(std::uint32_t t);

// The smallest all-ones mask covering limit.
constexpr std::uint32_t coveringMask(std::uint32_t limit) {
  limit |= limit >> 1;
  limit |= limit >> 2;
  limit |= limit >> 4;
  limit |= limit >> 8;
  limit |= limit >> 16;
  return limit;
}
constexpr std::uint64_t coveringMask(std::uint64_t limit) {
  limit |= limit >> 1;
  limit |= limit >> 2;
  limit |= limit >> 4;
  limit |= limit >> 8;
  limit |= limit >> 16;
  limit |= limit >> 32;
  return limit;
}

// Process-wide instances. fastRandom starts at state 0 and random and
// goodRandom in the default state; engine start-up randomises fastRandom and
// random, while goodRandom yields the same sequence on every run.
extern FastRandom fastRandom;
extern Random random;
extern GoodRandom goodRandom;

}  // namespace Jy
