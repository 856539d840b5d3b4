/*
 * Provides three process-wide generators: FastRandom keeps one state word, Random combines two and
 * GoodRandom four LFSR113 component recurrences by exclusive or. Bounded draws mask a candidate
 * and draw again while it exceeds the limit, so results lie in [0, limit] without modulo bias.
 * Each 64-bit draw joins two 32-bit values, the first as the low half. Uptime seeds pass through
 * seedMix.
 */
#include "jy/core/Random.h"

#include <cmath>
#include <numbers>

#include "jy/core/Time.h"
#include "jy/core/Tuple.h"

namespace Jy {

FastRandom fastRandom;
Random random;
GoodRandom goodRandom;

namespace {

constexpr std::uint32_t ror(std::uint32_t v, int n) { return std::rotr(v, n); }

// One LFSR113 step of each component.
inline std::uint32_t step1(std::uint32_t z) { return ((z & 0xFFFFFFFEu) << 18) ^ (((z << 6) ^ z) >> 13); }
inline std::uint32_t step2(std::uint32_t z) { return ((z & 0xFFFFFFF8u) << 2) ^ (((z << 2) ^ z) >> 27); }
inline std::uint32_t step3(std::uint32_t z) { return ((z & 0xFFFFFFF0u) << 7) ^ (((z << 13) ^ z) >> 21); }
inline std::uint32_t step4(std::uint32_t z) { return ((z & 0xFFFFFF80u) << 13) ^ (((z << 3) ^ z) >> 12); }

}  // namespace

// Six rounds, each combining the value with a rotated copy of itself by subtraction, exclusive or
// or addition.
std::uint32_t seedMix(std::uint32_t t) {
  t = t - ror(t, 9);
  t = t ^ ror(t, 17);
  t = t + ror(t, 12);
  t = t ^ ror(t, 28);
  t = t - ror(t, 14);
  t = t ^ ror(t, 25);
  return t;
}

// The uptime is cut to its low 32 bits before mixing.
std::uint32_t uptimeSeedMix() { return seedMix(static_cast<std::uint32_t>(BigTime::uptime().value)); }

// ---- FastRandom ----

void FastRandom::randomize() { state = uptimeSeedMix(); }

std::uint16_t FastRandom::getU16(std::uint16_t limit) {
  const std::uint32_t mask = coveringMask(static_cast<std::uint32_t>(limit));
  std::uint32_t candidate;
  do {
    // A 16-bit draw uses the high sixteen bits of each step.
    candidate = (step() >> 16) & mask;
  } while (candidate > limit);
  return static_cast<std::uint16_t>(candidate);
}

std::int32_t FastRandom::getS32(std::int32_t min, std::int32_t max) {
  // The span is taken in unsigned arithmetic so that even the full int32 range fits: min -3 and
  // max 4 give range 7, and results from -3 to 4 after the wrap back.
  const std::uint32_t range = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min);
  const std::uint32_t mask = coveringMask(range);
  std::uint32_t candidate;
  do {
    candidate = step() & mask;
  } while (candidate > range);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(min) + candidate);
}

std::uint64_t FastRandom::getU64(std::uint64_t limit) {
  const std::uint64_t mask = coveringMask(limit);
  std::uint64_t candidate;
  do {
    const std::uint64_t low = step();
    const std::uint64_t high = step();
    candidate = ((high << 32) | low) & mask;
  } while (candidate > limit);
  return candidate;
}

// ---- GoodRandom ----

std::uint32_t GoodRandom::getU32() {
  z1 = step1(z1);
  z2 = step2(z2);
  z3 = step3(z3);
  z4 = step4(z4);
  return z1 ^ z2 ^ z3 ^ z4;
}

std::uint32_t GoodRandom::getU32(std::uint32_t limit) {
  const std::uint32_t mask = coveringMask(limit);
  std::uint32_t candidate;
  do {
    candidate = getU32() & mask;
  } while (candidate > limit);
  return candidate;
}

std::uint64_t GoodRandom::getU64(std::uint64_t limit) {
  const std::uint64_t mask = coveringMask(limit);
  std::uint64_t candidate;
  do {
    const std::uint64_t low = getU32();
    const std::uint64_t high = getU32();
    candidate = ((high << 32) | low) & mask;
  } while (candidate > limit);
  return candidate;
}

void GoodRandom::setSeed(std::uint32_t seed) {
  // The seed's low half goes into the high bits of z1 and the whole seed into z2, each ORed with
  // its default; z3 and z4 always start from their defaults.
  z1 = (seed << 16) | kDefault1;
  z2 = seed | kDefault2;
  z3 = kDefault3;
  z4 = kDefault4;
  // Thirty-two discarded outputs carry the seed bits through the state before the first value is
  // returned.
  for (int i = 0; i < 32; ++i) getU32();
}

void GoodRandom::randomize() { setSeed(uptimeSeedMix()); }

// ---- Random ----

std::uint32_t Random::getU32() {
  z1 = step1(z1);
  z2 = step2(z2);
  return z1 ^ z2;
}

std::uint32_t Random::getU32(std::uint32_t limit) {
  const std::uint32_t mask = coveringMask(limit);
  std::uint32_t candidate;
  do {
    candidate = getU32() & mask;
  } while (candidate > limit);
  return candidate;
}

std::uint64_t Random::getU64() {
  const std::uint64_t low = getU32();
  const std::uint64_t high = getU32();
  return (high << 32) | low;
}

void Random::randomize() {
  const std::uint32_t t = uptimeSeedMix();
  // Seeds its two components as setSeed seeds GoodRandom's first two, then discards 32 outputs the
  // same way.
  z1 = (t << 16) | GoodRandom::kDefault1;
  z2 = t | GoodRandom::kDefault2;
  for (int i = 0; i < 32; ++i) getU32();
}

// ---- Random unit vectors ----

namespace {

// θ in [0, 2π) from one step: the float f1 in [1, 2) carried by the state,
// then f1·2π − 2π in a single fused multiply-add.
float randomAngle(FastRandom& generator) {
  const float f1 = std::bit_cast<float>(0x3F800000u | (generator.step() >> 9));
  constexpr float kTwoPi = static_cast<float>(2.0 * std::numbers::pi);
  return std::fma(f1, kTwoPi, -kTwoPi);
}

void setOnSphere(Vector3_float& v, float theta, float z) {
  // r = sqrt(1 − z²) with a single rounding inside the fused multiply-add; a z uniform on [-1, 1]
  // with an independent uniform angle gives a point uniform on the sphere.
  const float r = std::sqrt(std::fma(-z, z, 1.0f));
  v.x = r * std::sin(theta);
  v.y = r * std::cos(theta);
  v.z = z;
}

}  // namespace

Vector3_float& Vector3_float::setToRandom_unit(FastRandom& generator) {
  const float theta = randomAngle(generator);
  const float u2 = generator.getUnitFloat();
  setOnSphere(*this, theta, 2.0f * u2 - 1.0f);
  return *this;
}

Vector3_float& Vector3_float::setToRandom_unit_z(FastRandom& generator, float angleA, float angleB) {
  const float theta = randomAngle(generator);
  const float u2 = generator.getUnitFloat();
  const float cosB = std::cos(angleB);
  // z = cosB + u2·(cosA − cosB) starts at cosB for u2 = 0 and moves towards cosA, so the angle
  // from +Z lies between angleA and angleB: angleA 0 with angleB π/2 gives the upper hemisphere.
  setOnSphere(*this, theta, std::fma(u2, std::cos(angleA) - cosB, cosB));
  return *this;
}

}  // namespace Jy
