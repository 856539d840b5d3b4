/*
 * Evaluates three animation channel kinds loaded from model records: TCB splines for a float and
 * for a 3-D point, plus seeded 1-D gradient noise. For the TCB kinds, tcbPosition locates the
 * segment around t and eases its local parameter with tcbEase; tcbSegment then builds Hermite
 * tangents from neighbouring keys and interpolates. The point kind repeats that per axis with one
 * shared segment and parameter. The noise kind derives its octave weights at load and afterwards
 * only hashes lattice points through two fixed tables. None of these kinds take part in blending;
 * those entry points end in a fatal stop.
 */
#include "jy/scene/TcbNoiseChannels.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ChannelSupport.h"

namespace Jy {

// Noise indexes this table with the low 8 bits of a lattice coordinate, and with the seed's low 8
// bits to offset x.
const std::uint8_t maxNoisePermutation[256] = {
    0,   158, 82,  22,  127, 183, 105, 71,  170, 62,  203, 150, 171, 152, 37,  195, 236, 77,  123, 78,
    138, 148, 86,  29,  6,   214, 2,   125, 132, 221, 166, 181, 237, 252, 116, 139, 25,  79,  39,  115,
    164, 227, 97,  89,  43,  19,  242, 95,  76,  27,  240, 247, 4,   83,  20,  133, 135, 231, 38,  128,
    96,  255, 57,  198, 53,  130, 140, 119, 45,  163, 176, 98,  61,  201, 81,  94,  8,   144, 210, 122,
    211, 42,  230, 74,  141, 161, 64,  246, 126, 16,  251, 15,  178, 180, 28,  41,  250, 84,  153, 124,
    216, 194, 145, 92,  106, 205, 35,  248, 224, 110, 14,  65,  40,  244, 186, 55,  34,  175, 60,  118,
    108, 156, 218, 32,  172, 206, 17,  239, 245, 131, 200, 47,  234, 182, 63,  155, 107, 1,   215, 73,
    52,  121, 111, 209, 167, 196, 213, 185, 142, 192, 134, 149, 30,  54,  72,  102, 18,  157, 193, 212,
    253, 159, 24,  217, 197, 11,  117, 112, 56,  31,  228, 13,  188, 223, 113, 162, 174, 101, 136, 99,
    129, 44,  91,  189, 88,  59,  179, 12,  177, 114, 184, 104, 154, 7,   199, 168, 120, 70,  69,  103,
    207, 21,  75,  58,  190, 147, 100, 67,  49,  204, 191, 5,   232, 36,  90,  222, 143, 87,  151, 226,
    48,  46,  243, 9,   93,  202, 173, 169, 146, 208, 51,  235, 233, 225, 238, 160, 50,  85,  66,  26,
    68,  10,  249, 229, 33,  23,  137, 80,  241, 3,   187, 109, 219, 220, 165, 254,
};

// The gradient at each lattice point, selected through the permutation entry for that point.
const float maxNoise1d[256] = {
    -0.851563f, -0.324219f, -0.539063f, 0.707031f,  -0.902344f, 0.554688f,  -0.769531f, -0.753906f,
    0.601563f,  0.265625f,  -0.617188f, 0.066406f,  -0.707031f, -0.222656f, -0.066406f, -0.792969f,
    -0.562500f, -0.933594f, -0.710938f, -0.535156f, -0.546875f, 0.632813f,  -0.257813f, -0.093750f,
    -0.601563f, 0.980469f,  0.980469f,  -0.632813f, 0.460938f,  0.140625f,  -0.414063f, -0.062500f,
    0.480469f,  -0.839844f, 0.523438f,  0.484375f,  -0.566406f, -0.410156f, 0.652344f,  0.132813f,
    0.933594f,  -0.996094f, 0.218750f,  -0.218750f, -0.257813f, 0.496094f,  0.371094f,  -0.410156f,
    -0.750000f, 0.167969f,  0.632813f,  0.480469f,  -0.996094f, 0.640625f,  0.429688f,  -0.359375f,
    0.179688f,  0.554688f,  0.570313f,  0.035156f,  -0.906250f, 0.054688f,  0.761719f,  -0.117188f,
    0.714844f,  0.316406f,  -0.910156f, 0.167969f,  0.136719f,  -0.988281f, -0.453125f, 0.148438f,
    0.101563f,  -0.148438f, -0.496094f, 0.843750f,  0.496094f,  0.042969f,  -0.777344f, 0.535156f,
    -0.160156f, -0.183594f, -0.636719f, 0.273438f,  0.796875f,  -0.082031f, 0.472656f,  -0.625000f,
    -0.328125f, -0.886719f, 0.484375f,  0.925781f,  -0.089844f, -0.328125f, 0.226563f,  -0.734375f,
    -0.406250f, 0.894531f,  0.917969f,  -0.488281f, 0.957031f,  0.582031f,  -0.328125f, -0.957031f,
    -0.144531f, 0.558594f,  0.980469f,  -1.000000f, -0.695313f, 0.167969f,  0.238281f,  -0.207031f,
    0.953125f,  -0.238281f, -0.773438f, 0.601563f,  0.582031f,  0.214844f,  -0.382813f, 0.863281f,
    -0.375000f, 0.406250f,  0.464844f,  -0.214844f, 0.652344f,  0.746094f,  -0.269531f, -0.164063f,
    0.875000f,  0.644531f,  -0.242188f, 0.261719f,  -0.355469f, 0.039063f,  0.773438f,  0.558594f,
    -0.050781f, 0.875000f,  0.406250f,  0.000000f,  -0.078125f, 0.621094f,  -0.828125f, -0.882813f,
    0.339844f,  -0.242188f, -0.023438f, -0.789063f, 0.109375f,  -0.726563f, -0.386719f, -0.152344f,
    -0.207031f, 0.187500f,  0.269531f,  0.363281f,  -0.921875f, -0.980469f, -0.972656f, -0.652344f,
    0.304688f,  -0.679688f, -0.648438f, 0.167969f,  -0.050781f, -0.859375f, 0.601563f,  0.453125f,
    0.125000f,  0.554688f,  -0.472656f, -0.406250f, 0.093750f,  -0.843750f, -0.230469f, 0.253906f,
    -0.250000f, -0.453125f, -0.644531f, -0.148438f, -0.867188f, 0.851563f,  0.210938f,  0.085938f,
    -0.078125f, 0.199219f,  -0.355469f, 0.410156f,  0.933594f,  0.250000f,  -0.136719f, -0.453125f,
    -0.363281f, 0.664063f,  -0.542969f, 0.984375f,  -0.375000f, -0.371094f, 0.910156f,  0.472656f,
    0.140625f,  -0.656250f, 0.093750f,  -0.464844f, -0.429688f, -0.480469f, -0.218750f, 0.953125f,
    0.933594f,  0.886719f,  -0.878906f, 0.277344f,  -0.601563f, 0.695313f,  -0.835938f, -0.675781f,
    -0.238281f, 0.203125f,  0.343750f,  -0.320313f, -0.027344f, 0.183594f,  -0.011719f, 0.183594f,
    0.617188f,  0.433594f,  -0.179688f, 0.453125f,  0.417969f,  -0.738281f, -0.558594f, 0.367188f,
    -0.253906f, 0.992188f,  -0.140625f, -0.433594f, 0.105469f,  -0.539063f, 0.957031f,  0.964844f,
    -0.355469f, -0.472656f, -0.980469f, 0.234375f,  0.656250f,  0.554688f,  0.214844f,  -0.683594f,
    -0.937500f, -0.062500f, 0.109375f,  -0.082031f, -0.062500f, 0.570313f,  -0.847656f, -0.988281f,
};

using ChannelSupport::createLoaded;

// Each creator builds a default object and loads its body from the stream through createLoaded.
AnimationChannel* AnimationChannel_float_MaxTcb_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_MaxTcb_float>(stream);
}
AnimationChannel* AnimationChannel_float_MaxTcb_Point3_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_MaxTcb_Point3_float>(stream);
}
AnimationChannel* AnimationChannel_float_MaxNoise_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_MaxNoise_float>(stream);
}

namespace {

// The Hermite form of one TCB segment between keys i and i + 1 of n >= 2
// keys, for the component that `at` reads from a key. K has time, tension,
// continuity and bias.
template <class Key, class At>
float tcbSegment(const Key* k, std::int32_t n, std::int32_t i, float u, At at) {
  // p(j) is the spline component of key j, chosen by `at`, so the same code serves any scalar
  // field.
  auto p = [&](std::int32_t j) { return at(k[j]); };
  // Tangents of the inner keys (0 < j < n - 1).
  auto outgoing = [&](std::int32_t j) {
    const Key& key = k[j];
    // Continuity-weighted spacing correction. For keys at times 0, 1 and 3 with continuity 0, j =
    // 1 gets f = 0.5 + (2/3 − 0.5) = 2/3 here; incoming uses the earlier gap and gets 1/3.
    const float f = 0.5f + (1.0f - std::fabs(key.continuity)) *
                               ((k[j + 1].time - key.time) / (k[j + 1].time - k[j - 1].time) - 0.5f);
    // With tension, continuity and bias all 0, this reduces to (p(j+1) − p(j−1)) · f, the chord
    // across both neighbours.
    return (1.0f - key.tension) *
           ((1.0f + key.continuity) * (1.0f + key.bias) * (p(j) - p(j - 1)) +
            (1.0f - key.continuity) * (1.0f - key.bias) * (p(j + 1) - p(j))) *
           f;
  };
  auto incoming = [&](std::int32_t j) {
    const Key& key = k[j];
    // The same correction, except that the key's own gap to j − 1 sets the ratio.
    const float f = 0.5f + (1.0f - std::fabs(key.continuity)) *
                               ((key.time - k[j - 1].time) / (k[j + 1].time - k[j - 1].time) - 0.5f);
    // The continuity signs are swapped relative to outgoing, which lets the incoming and outgoing
    // tangents differ at a key.
    return (1.0f - key.tension) *
           ((1.0f - key.continuity) * (1.0f + key.bias) * (p(j) - p(j - 1)) +
            (1.0f + key.continuity) * (1.0f - key.bias) * (p(j + 1) - p(j))) *
           f;
  };
  float to;
  float ti;
  if (n == 2) {
    // With only two keys, both tangents are the single chord, scaled by each key's own tension.
    to = (1.0f - k[0].tension) * (p(1) - p(0));
    ti = (1.0f - k[1].tension) * (p(1) - p(0));
  } else {
    // An end key has no neighbour on one side. Its tangent is 1.5 × the chord minus half the inner
    // neighbour's tangent, which needs n ≥ 3.
    to = i > 0 ? outgoing(i) : (1.0f - k[0].tension) * (1.5f * (p(1) - p(0)) - 0.5f * incoming(1));
    ti = i + 1 < n - 1 ? incoming(i + 1)
                       : (1.0f - k[n - 1].tension) * (1.5f * (p(n - 1) - p(n - 2)) - 0.5f * outgoing(n - 2));
  }
  const float u2 = u * u;
  const float u3 = u2 * u;
  // This is the Hermite basis: u = 0 gives p(i), u = 1 gives p(i+1), and the tangents shape the
  // curve between.
  return p(i) * (2.0f * u3 - 3.0f * u2 + 1.0f) + p(i + 1) * u2 * (3.0f - 2.0f * u) +
         to * (u3 - 2.0f * u2 + u) + ti * (u3 - u2);
}

// The segment of t and its eased parameter; false when t lies before the
// keys (position -1) or at or after the last (n - 1).
template <class Key>
bool tcbPosition(const Key* k, std::int32_t n, float t, std::int32_t& i, float& u) {
  // Returns -1 when t lies before the first key; otherwise the index of the last key at or before
  // t.
  i = fullKeySearch(k, n, t, [](const Key& key) { return key.time; });
  if (i < 0 || i >= n - 1) return false;
  // Normalise t into the segment, then ease. For keys at 2 and 6 with t = 3, the raw u is 0.25
  // before easing.
  u = tcbEase((t - k[i].time) / (k[i + 1].time - k[i].time), k[i].easeOut, k[i + 1].easeIn);
  return true;
}

}  // namespace

// Piecewise ease: quadratic speed-up over [0, a), linear through the middle, quadratic slow-down
// over [1 − b, 1]. With a = 0.2 and b = 0.3, k = 1/1.5: u = 0.1 gives 0.0333, u = 0.5 gives
// 0.5333, and u = 1 gives 1.
float tcbEase(float u, float easeOut, float easeIn) {
  float a = easeOut;
  float b = easeIn;
  const float s = a + b;
  // No easing leaves u unchanged; the early return also skips the k / a and k / b divisions.
  if (s == 0.0f) return u;
  // When the eases overlap, they are scaled to sum to 1. For example, 0.8 and 0.6 become about
  // 0.571 and 0.429, so the linear middle vanishes.
  if (s > 1.0f) {
    a /= s;
    b /= s;
  }
  // k makes the three pieces meet: at u = a both sides give k·a, and at u = 1 − b both give 1 −
  // k·b.
  const float k = 1.0f / (2.0f - a - b);
  if (u < a) return (k / a) * u * u;
  if (u < 1.0f - b) return k * (2.0f * u - a);
  const float r = 1.0f - u;
  return 1.0f - (k / b) * r * r;
}

// ---------------------------------------------------------------- TCB float

bool AnimationChannel_float_MaxTcb_float::load(InputStream& stream) {
  // Keys are read as raw 28-byte records, so the struct layout must match the file exactly.
  static_assert(sizeof(Key) == 28);
  return keys.read(stream, 28);
}

AnimationChannel_float* AnimationChannel_float_MaxTcb_float::clone() const {
  auto* copy = new AnimationChannel_float_MaxTcb_float;
  copy->keys = keys;
  return copy;
}

float AnimationChannel_float_MaxTcb_float::value(float t) const {
  const std::int32_t n = keys.count;
  // This follows the header rule that a channel with no keys evaluates to 0.
  if (n < 1) return 0.0f;
  const Key* k = keys.keys;
  if (n == 1) return k[0].value;
  std::int32_t i = 0;
  float u = 0.0f;
  // Outside the keyed range the value holds: times before the first key give the first key's
  // value, times at or after the last give the last key's value.
  if (!tcbPosition(k, n, t, i, u)) return i < 0 ? k[0].value : k[n - 1].value;
  return tcbSegment(k, n, i, u, [](const Key& key) { return key.value; });
}

void AnimationChannel_float_MaxTcb_float::addToValues(float d) {
  // Shifting every key shifts the whole curve, because tangents depend only on value differences.
  for (std::int32_t i = 0; i < keys.count; ++i) keys.keys[i].value += d;
}

void AnimationChannel_float_MaxTcb_float::multiplyValues(float f) {
  // Scaling every key scales the tangents with it, so the curve scales uniformly.
  for (std::int32_t i = 0; i < keys.count; ++i) keys.keys[i].value *= f;
}

// This kind reports stateSize 0, so every state entry point ends in a fatal stop.
void AnimationChannel_float_MaxTcb_float::getState(float, Pointer&) const {
  JY_FATAL("animation channel kind keeps no states");
}
void AnimationChannel_float_MaxTcb_float::interpolateState(Pointer&, float, ConstPointer&,
                                                           ConstPointer&) const {
  JY_FATAL("animation channel kind keeps no states");
}
void AnimationChannel_float_MaxTcb_float::applyState(ConstPointer&, Animatable&, int) const {
  JY_FATAL("animation channel kind keeps no states");
}
float AnimationChannel_float_MaxTcb_float::valueState(ConstPointer&) const {
  JY_FATAL("animation channel kind keeps no states");
}
// Blending entry points are not supported for TCB channels and stop fatally.
int AnimationChannel_float_MaxTcb_float::regTo(Fp::AnimationBlender&, Animatable&, int) const {
  JY_FATAL("animation channel kind cannot be blended");
}
void AnimationChannel_float_MaxTcb_float::setToAndBlend(float, Fp::AnimationBlender&, int, float,
                                                        Pointer&) const {
  JY_FATAL("animation channel kind cannot be blended");
}
void AnimationChannel_float_MaxTcb_float::forwardToAndBlend(float, Fp::AnimationBlender&, int, float,
                                                            Pointer&) const {
  JY_FATAL("animation channel kind cannot be blended");
}

// ---------------------------------------------------------------- TCB point

bool AnimationChannel_float_MaxTcb_Point3_float::load(InputStream& stream) {
  // Keys are raw 36-byte records: nine f32 fields in file order.
  static_assert(sizeof(Key) == 36);
  return keys.read(stream, 36);
}

Point3_float AnimationChannel_float_MaxTcb_Point3_float::value(float t) const {
  const std::int32_t n = keys.count;
  if (n < 1) return {0.0f, 0.0f, 0.0f};
  const Key* k = keys.keys;
  if (n == 1) return {k[0].x, k[0].y, k[0].z};
  std::int32_t i = 0;
  float u = 0.0f;
  // The same clamping as the float kind, applied to all three coordinates together.
  if (!tcbPosition(k, n, t, i, u)) {
    const Key& end = i < 0 ? k[0] : k[n - 1];
    return {end.x, end.y, end.z};
  }
  // All three axes share i and u, so their timing and easing stay in step.
  return {tcbSegment(k, n, i, u, [](const Key& key) { return key.x; }),
          tcbSegment(k, n, i, u, [](const Key& key) { return key.y; }),
          tcbSegment(k, n, i, u, [](const Key& key) { return key.z; })};
}

// ---------------------------------------------------------------- noise

bool AnimationChannel_float_MaxNoise_float::load(InputStream& stream) {
  // The nine parameter words report no short read; what is missing reads 0.
  unsigned char words[36] = {};
  (void)stream.read_(words, 36);
  // Fields are copied out of the byte buffer in file order; memcpy sidesteps alignment.
  std::memcpy(&seed, words, 4);
  std::memcpy(&frequency, words + 4, 4);
  std::memcpy(&strength, words + 8, 4);
  std::memcpy(&offset, words + 12, 4);
  std::memcpy(&roughness, words + 16, 4);
  std::memcpy(unused, words + 20, 16);
  std::uint8_t fractalByte = 0;
  // The fractal flag follows the nine words; only a failed read of it makes load fail.
  if (!ChannelSupport::readStored(stream, fractalByte)) return false;
  fractal = fractalByte != 0;
  // Weights depend on roughness, so they must be recomputed whenever roughness changes.
  computeWeights();
  return true;
}

void AnimationChannel_float_MaxNoise_float::computeWeights() {
  weights[0] = 1.0f;
  // Roughness 0 gives weights 1, 0.5, 0.25, 0.125, 0.0625 and 0.03125; roughness 1 makes them all
  // 1.
  weights[1] = std::exp2(roughness - 1.0f);
  weights[2] = std::pow(4.0f, roughness - 1.0f);
  weights[3] = std::pow(8.0f, roughness - 1.0f);
  weights[4] = std::pow(16.0f, roughness - 1.0f);
  weights[5] = std::pow(32.0f, roughness - 1.0f);
}

AnimationChannel_float* AnimationChannel_float_MaxNoise_float::clone() const {
  auto* copy = new AnimationChannel_float_MaxNoise_float;
  copy->seed = seed;
  copy->frequency = frequency;
  copy->strength = strength;
  copy->offset = offset;
  copy->roughness = roughness;
  std::memcpy(copy->unused, unused, sizeof(unused));
  copy->fractal = fractal;
  // Weights are copied rather than recomputed, so the copy matches even if roughness was edited
  // without calling computeWeights.
  std::memcpy(copy->weights, weights, sizeof(weights));
  return copy;
}

float AnimationChannel_float_MaxNoise_float::noise(float y) {
  // Truncation toward zero; a value no 32-bit integer holds (or NaN) takes
  // the processor's "integer indefinite" answer instead of undefined
  // behaviour.
  std::int32_t i = std::numeric_limits<std::int32_t>::min();
  // The cast only runs for values inside the s32 range.
  if (y > -2147483648.0f && y < 2147483648.0f) i = static_cast<std::int32_t>(y);
  // Truncation is toward zero, so y = −0.25 gives i = 0 and f = −0.25, while y = 2.75 gives i = 2
  // and f = 0.75.
  const float f = y - static_cast<float>(i);
  // Taking the unsigned form makes & 255 wrap negatives: i = −1 selects entry 255.
  const auto low = static_cast<std::uint32_t>(i);
  const float g0 = maxNoise1d[maxNoisePermutation[low & 255u]];
  const float g1 = maxNoise1d[maxNoisePermutation[(low + 1u) & 255u]];
  // Smoothstep of f: 0 at f = 0, 1 at f = 1, with zero slope at both ends.
  const float s = f * f * (3.0f - 2.0f * f);
  // The result is 0 at every integer y. At f = 0.5, s = 0.5 and the value is 0.25·(g0 − g1).
  return g0 * f + s * (g1 * (f - 1.0f) - g0 * f);
}

float AnimationChannel_float_MaxNoise_float::value(float t) const {
  // The seed's low byte picks a permutation entry, which is added as an offset along x, so
  // different seeds sample different stretches of the same lattice.
  const float x = (t * 24.0f) * frequency + static_cast<float>(maxNoisePermutation[seed & 255u]);
  float n;
  if (fractal) {
    // Each octave doubles the sample rate and is scaled by its precomputed weight.
    n = weights[0] * noise(x) + weights[1] * noise(2.0f * x) + weights[2] * noise(4.0f * x) +
        weights[3] * noise(8.0f * x) + weights[4] * noise(16.0f * x) + weights[5] * noise(32.0f * x);
  } else {
    n = noise(x);
  }
  // Strength and offset apply after the octave sum, which is why addToValues and multiplyValues
  // only touch these two fields.
  return strength * n + offset;
}

float AnimationChannel_float_MaxNoise_float::valueState(ConstPointer&) const {
  // Reading a noise state back as a value is not supported and stops fatally.
  JY_FATAL("noise channel states are not read as values");
}
// Blending entry points are not supported for the noise kind either and stop fatally.
int AnimationChannel_float_MaxNoise_float::regTo(Fp::AnimationBlender&, Animatable&, int) const {
  JY_FATAL("animation channel kind cannot be blended");
}
void AnimationChannel_float_MaxNoise_float::setToAndBlend(float, Fp::AnimationBlender&, int, float,
                                                          Pointer&) const {
  JY_FATAL("animation channel kind cannot be blended");
}
void AnimationChannel_float_MaxNoise_float::forwardToAndBlend(float, Fp::AnimationBlender&, int, float,
                                                              Pointer&) const {
  JY_FATAL("animation channel kind cannot be blended");
}

}  // namespace Jy
