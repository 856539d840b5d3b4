/*
 * Decodes compressed key streams into QuantisedTrack keys and evaluates them for three channel
 * kinds: rotation only; translation and rotation; and translation, rotation and scale. Each key
 * carries an integer tick, 16-bit grid values scaled by a step and an offset, and an s16
 * quaternion with one component rebuilt from the other three. Evaluation finds the key for rate *
 * t, interpolates between neighbouring keys and builds a Sample. Each kind then turns that Sample
 * into an Animatable value, a blender entry or a state record, and reads records back in the order
 * it wrote them.
 */
#include "jy/scene/QuantisedChannels.h"

#include <algorithm>
#include <vector>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ChannelSupport.h"

namespace Jy {

using namespace ChannelSupport;

AnimationChannel* AnimationChannel_float_Lerp_Quaternion_float_A_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Lerp_Quaternion_float_A>(stream);
}
AnimationChannel* AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A_creator::create(
    InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A>(stream);
}
AnimationChannel*
AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A_creator::create(
    InputStream& stream) const {
  return createLoaded<
      AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A>(stream);
}

// ---------------------------------------------------------------- decoding

std::int32_t quantisedCalcOther(std::int32_t a, std::int32_t b, std::int32_t c) {
  // Returns the rounded integer square root of the constant minus the squared components, which is
  // the magnitude left for the fourth component; a non-positive remainder gives 0. The loop takes
  // the root two bits at a time starting from bit 30, since d never exceeds the constant.
  const std::int64_t d =
      std::int64_t{1073676289} - std::int64_t{a} * a - std::int64_t{b} * b - std::int64_t{c} * c;
  if (d <= 0) return 0;
  auto rest = static_cast<std::uint32_t>(d);
  std::uint32_t root = 0;
  std::uint32_t bit = 1u << 30;
  while (bit > rest) bit >>= 2;
  while (bit != 0) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  // Rounds to the nearest integer. With d = 10 the loop ends at root 3 with rest 1, so the root
  // stays 3. With d = 13, rest 4 exceeds 3, so the root becomes 4.
  if (rest > root) ++root;
  return static_cast<std::int32_t>(root);
}

namespace {

using ChannelSupport::readStored;

// Three 16-bit grid values coded by c = code AND 31: per value (c mod 3,
// (c / 3) mod 3, (c / 9) mod 3) 0 keeps the previous value, 1 adds an s8,
// 2 reads a u16. False when the stream holds less.
bool decodeGrid(InputStream& stream, unsigned code, std::uint16_t (&values)[3]) {
  // Example: code 5 gives the digits 2, 1, 0. The first value reads a u16, the second adds an s8
  // step, and the third is kept.
  unsigned c = code & 31u;
  for (std::uint16_t& v : values) {
    switch (c % 3) {
      case 1: {
        std::int8_t step = 0;
        if (!readStored(stream, step)) return false;
        // The s8 step wraps within 16 bits.
        v = static_cast<std::uint16_t>(v + step);
        break;
      }
      case 2:
        if (!readStored(stream, v)) return false;
        break;
      default:
        break;
    }
    c /= 3;
  }
  return true;
}

// The quaternion of code g: bits 0-1 the rebuilt component, bit 2 its sign,
// bits 3-5 whether each stored component is a step from the previous key
// (s8) or a new value (s16). False when the stream holds less.
bool decodeQuaternion(InputStream& stream, unsigned g, std::int16_t (&q)[4]) {
  // The three stored components follow the rebuilt one cyclically: with rebuilt 1 they are q[2],
  // q[3] and q[0].
  const unsigned rebuilt = g & 3u;
  std::int32_t stored[3];
  for (unsigned j = 0; j < 3; ++j) {
    std::int16_t& component = q[(rebuilt + 1 + j) & 3u];
    if ((g & (8u << j)) != 0) {
      std::int8_t step = 0;
      if (!readStored(stream, step)) return false;
      component = static_cast<std::int16_t>(component + step);
    } else if (!readStored(stream, component)) {
      return false;
    }
    stored[j] = component;
  }
  // The rebuilt magnitude comes from the stored components after their steps have been applied,
  // and bit 2 makes it negative.
  std::int32_t other = quantisedCalcOther(stored[0], stored[1], stored[2]);
  if ((g & 4u) != 0) other = -other;
  q[rebuilt] = static_cast<std::int16_t>(other);
  return true;
}

}  // namespace

// Resets the keys, the flags and the constant translation and scale first, so a record that omits
// them gets an empty track and identity values. Any failed read returns false.
bool QuantisedTrack::load(InputStream& stream, Kind kind) {
  keys.resizeTo(0);
  flags = 0;
  constantTranslation = {0.0f, 0.0f, 0.0f};
  constantScale = {1.0f, 1.0f, 1.0f};
  if (!readStored(stream, rate)) return false;
  // Ticks are time multiplied by rate, and inverseRate turns ticks back into time in sample.
  inverseRate = 1.0f / rate;
  if (kind != Kind::rotation &&
      !(readStored(stream, translationOffset) && readStored(stream, translationStep)))
    return false;
  if (kind == Kind::tqs && !(readStored(stream, scaleOffset) && readStored(stream, scaleStep))) return false;
  std::int32_t count = 0;
  if (!readStored(stream, count)) return false;
  // For the rotation and translation-rotation kinds, a set top bit in the count announces a flags
  // word, and the count is then the remaining 31 bits. Rotation flags: bit 0 means a constant
  // translation follows, bit 1 a constant scale. Translation-rotation flags: bit 0 means a
  // constant scale follows.
  if (kind != Kind::tqs && count < 0) {
    count &= 0x7FFFFFFF;
    if (!readStored(stream, flags)) return false;
    if (kind == Kind::rotation) {
      if ((flags & 1u) != 0 && !readStored(stream, constantTranslation)) return false;
      if ((flags & 2u) != 0 && !readStored(stream, constantScale)) return false;
    } else if ((flags & 1u) != 0 && !readStored(stream, constantScale)) {
      return false;
    }
  }
  if (!readStored(stream, e0) || !readStored(stream, e1)) return false;
  // A negative count for the TQS kind, which has no flags word, loads as no keys.
  return decodeKeys(stream, kind, count < 0 ? 0 : count);
}

bool QuantisedTrack::decodeKeys(InputStream& stream, Kind kind, std::int32_t count) {
  // Every key takes at least its key byte; the keys grow with what is really
  // read, so a count the data cannot back allocates nothing up front.
  if (!stream.mayHold_(count)) return false;
  std::vector<QuantisedKey> decoded;
  decoded.reserve(static_cast<std::size_t>(std::min<std::int32_t>(count, 4096)));
  QuantisedKey previous{};
  // Starting one e0 step before tick 0 makes a first key that takes the e0 step land on tick 0.
  // With e0 = 4, the start is 65531, and 65531 + 5 wraps to 0.
  previous.tick = static_cast<std::uint16_t>(~e0);
  for (std::int32_t n = 0; n < count; ++n) {
    // Each key starts as a copy of the previous one, so components that the code marks as kept or
    // stepped build on it.
    QuantisedKey key = previous;
    std::uint8_t f = 0;
    if (!readStored(stream, f)) return false;
    std::uint16_t step;
    // Key byte f: with bit 6 clear, the step is implied, e0 + 1 if bit 7 is clear or e1 + 1 if bit
    // 7 is set. With bit 6 set, the step is read as a u8 if bit 7 is clear or a u16 if bit 7 is
    // set.
    if ((f & 0x40u) == 0) {
      step = static_cast<std::uint16_t>((f & 0x80u) == 0 ? e0 + 1 : e1 + 1);
    } else if ((f & 0x80u) == 0) {
      std::uint8_t shortStep = 0;
      if (!readStored(stream, shortStep)) return false;
      step = shortStep;
    } else if (!readStored(stream, step)) {
      return false;
    }
    key.tick = static_cast<std::uint16_t>(previous.tick + step);
    // The rotation kind passes the whole key byte to decodeQuaternion. The other kinds use its low
    // five bits for translation and bit 5 to keep the previous quaternion, and they read separate
    // code bytes for the quaternion and the scale.
    if (kind == Kind::rotation) {
      if (!decodeQuaternion(stream, f, key.q)) return false;
    } else {
      if (!decodeGrid(stream, f, key.t)) return false;
      std::uint8_t code = 0;
      if ((f & 0x20u) == 0 && !(readStored(stream, code) && decodeQuaternion(stream, code, key.q)))
        return false;
      if (kind == Kind::tqs && !(readStored(stream, code) && decodeGrid(stream, code, key.s))) return false;
    }
    decoded.push_back(key);
    previous = key;
  }
  // Keys are stored only after every key has decoded, so a failed read leaves the track with the
  // empty keys from load's reset.
  keys.resizeTo(count);
  std::copy(decoded.begin(), decoded.end(), keys.keys);
  return true;
}

// ---------------------------------------------------------------- evaluation

namespace {

float tickOf(const QuantisedKey& key) { return static_cast<float>(key.tick); }

Tuple3_float gridValue(const float (&v)[3], const Tuple3_float& step, const Tuple3_float& offset) {
  return {v[0] * step.x + offset.x, v[1] * step.y + offset.y, v[2] * step.z + offset.z};
}

Tuple3_float gridKey(const std::uint16_t (&v)[3], const Tuple3_float& step, const Tuple3_float& offset) {
  const float f[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return gridValue(f, step, offset);
}

Tuple3_float gridMix(const std::uint16_t (&a)[3], const std::uint16_t (&b)[3], float u,
                     const Tuple3_float& step, const Tuple3_float& offset) {
  const float v = 1.0f - u;
  float f[3];
  for (int i = 0; i < 3; ++i) f[i] = v * static_cast<float>(a[i]) + u * static_cast<float>(b[i]);
  return gridValue(f, step, offset);
}

Quaternion_float rawQuaternion(const std::int16_t (&q)[4]) {
  return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
          static_cast<float>(q[3])};
}

Quaternion_float scaled(const Quaternion_float& q, float k) { return {q.x * k, q.y * k, q.z * k, q.w * k}; }

}  // namespace

// Ticks are compared with rate * t, so at rate 30 the time 1.5 searches for tick 45.
std::int32_t QuantisedTrack::search(float t) const {
  return fullKeySearch(keys.keys, keys.count, rate * t, tickOf);
}

std::int32_t QuantisedTrack::searchForward(float t, std::int32_t from) const {
  return forwardKeySearch(keys.keys, keys.count, rate * t, from, tickOf);
}

QuantisedTrack::Sample QuantisedTrack::sample(std::int32_t position, float t, bool normalise) const {
  const std::int32_t n = keys.count;
  // With no keys the result is the identity sample. Before the first key, or at or after the last,
  // the nearest end key is returned unblended, with its quaternion scaled by quaternionStep
  // whatever normalise says.
  if (n < 1) return {{0.0f, 0.0f, 0.0f}, identityQuaternion, {1.0f, 1.0f, 1.0f}};
  if (position < 0 || position >= n - 1) {
    const QuantisedKey& key = keys.keys[position < 0 ? 0 : n - 1];
    return {gridKey(key.t, translationStep, translationOffset), scaled(rawQuaternion(key.q), quaternionStep),
            gridKey(key.s, scaleStep, scaleOffset)};
  }
  const QuantisedKey& a = keys.keys[position];
  const QuantisedKey& b = keys.keys[position + 1];
  const float ta = static_cast<float>(a.tick);
  const float tb = static_cast<float>(b.tick);
  // u is the fraction of the time from key a to key b. With rate 30, ticks 30 and 60 and t = 1.5,
  // u = (1.5 - 1) / 1 = 0.5.
  const float u = (t - ta * inverseRate) / ((tb - ta) * inverseRate);
  const Quaternion_float q = mix(rawQuaternion(a.q), rawQuaternion(b.q), u);
  // With normalise set, the result is a unit quaternion from the blended raw components; otherwise
  // the blend is only scaled by quaternionStep.
  return {gridMix(a.t, b.t, u, translationStep, translationOffset),
          normalise ? normalized(q) : scaled(q, quaternionStep),
          gridMix(a.s, b.s, u, scaleStep, scaleOffset)};
}

QuantisedTrack::Sample QuantisedTrack::setTo(float t, Pointer& cache, bool normalise) const {
  const std::int32_t p = keys.count < 1 ? -1 : search(t);
  // Stores the found position in the cache for the next forwardTo call; the position is -1 when
  // there are no keys.
  cache.writeS32(p);
  return sample(p, t, normalise);
}

QuantisedTrack::Sample QuantisedTrack::forwardTo(float t, Pointer& cache, bool normalise) const {
  // Reads the position the previous call left before overwriting it with the new one, so the order
  // of peek and write matters.
  const std::int32_t p = keys.count < 1 ? -1 : searchForward(t, cache.peek<std::int32_t>());
  cache.writeS32(p);
  return sample(p, t, normalise);
}

// ---------------------------------------------------------------- rotation kind

using RotationA = AnimationChannel_float_Lerp_Quaternion_float_A;

void RotationA::put(const QuantisedTrack::Sample& sample, Animatable& animatable, int slot) const {
  // Without flags, only the rotation is set. With flags, a matrix combines the constant
  // translation, the rotation and, if bit 1 is set, the constant scale.
  if (track.flags == 0) {
    animatable.animatableSet(slot, sample.rotation);
    return;
  }
  animatable.animatableSet(slot, transformMatrix(track.constantTranslation, sample.rotation,
                                                 (track.flags & 2u) != 0 ? &track.constantScale : nullptr));
}

void RotationA::blend(const QuantisedTrack::Sample& sample, Fp::AnimationBlender& blender, int entry,
                      float weight) const {
  // Chooses the blender entry kind from the flags the same way put does: rotation only,
  // translation and rotation, or all three.
  if (track.flags == 0) {
    blender.blend_q(entry, weight, sample.rotation);
  } else if ((track.flags & 2u) != 0) {
    blender.blend_tqs(entry, weight, track.constantTranslation, sample.rotation, track.constantScale);
  } else {
    blender.blend_tq(entry, weight, track.constantTranslation, sample.rotation);
  }
}

void RotationA::getState(float t, Pointer& state) const { writeQuaternion(state, sampleAt(t).rotation); }

void RotationA::interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const {
  const Quaternion_float qa = readQuaternion(a);
  const Quaternion_float qb = readQuaternion(b);
  // Stored quaternions are blended along the shorter arc, directly from the two states and not
  // through the track's keys.
  writeQuaternion(out, nlerpShortest(qa, qb, weight));
}

void RotationA::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  // Only the rotation is stored, so the sample carries a zero translation and a unit scale, which
  // put ignores in favour of the track's constants.
  QuantisedTrack::Sample sample{{0.0f, 0.0f, 0.0f}, readQuaternion(state), {1.0f, 1.0f, 1.0f}};
  put(sample, animatable, slot);
}

// ---------------------------------------------------------------- translation-rotation kind

using TranslationRotationA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A;

// Bit 0 of the flags adds the track's constant scale to the matrix; otherwise the matrix has no
// scale.
void TranslationRotationA::put(const QuantisedTrack::Sample& sample, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, transformMatrix(sample.translation, sample.rotation,
                                                 (track.flags & 1u) != 0 ? &track.constantScale : nullptr));
}

void TranslationRotationA::blend(const QuantisedTrack::Sample& sample, Fp::AnimationBlender& blender,
                                 int entry, float weight) const {
  if ((track.flags & 1u) != 0) {
    blender.blend_tqs(entry, weight, sample.translation, sample.rotation, track.constantScale);
  } else {
    blender.blend_tq(entry, weight, sample.translation, sample.rotation);
  }
}

// The state record is the translation then the quaternion; interpolateState and applyState read it
// in that order.
void TranslationRotationA::getState(float t, Pointer& state) const {
  const QuantisedTrack::Sample s = sampleAt(t);
  writeTuple(state, s.translation);
  writeQuaternion(state, s.rotation);
}

void TranslationRotationA::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                            ConstPointer& b) const {
  // Each record is read whole, a then b, because the tuple and quaternion reads come one after the
  // other from the same pointer.
  const Tuple3_float ta = readTuple(a);
  const Quaternion_float qa = readQuaternion(a);
  const Tuple3_float tb = readTuple(b);
  const Quaternion_float qb = readQuaternion(b);
  writeTuple(out, mix(ta, tb, weight));
  writeQuaternion(out, nlerpShortest(qa, qb, weight));
}

void TranslationRotationA::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  const Tuple3_float t = readTuple(state);
  const Quaternion_float q = readQuaternion(state);
  // The state holds no scale; put takes the scale only from the track's flags.
  put({t, q, {1.0f, 1.0f, 1.0f}}, animatable, slot);
}

// ---------------------------------------------------------------- TQS kind

using TqsA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

// This kind uses the sampled scale, so its matrix always carries translation, rotation and scale.
void TqsA::put(const QuantisedTrack::Sample& sample, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, transformMatrix(sample.translation, sample.rotation, &sample.scale));
}

void TqsA::blend(const QuantisedTrack::Sample& sample, Fp::AnimationBlender& blender, int entry,
                 float weight) const {
  blender.blend_tqs(entry, weight, sample.translation, sample.rotation, sample.scale);
}

// The state record is translation, quaternion, scale, and both readers below follow that order.
void TqsA::getState(float t, Pointer& state) const {
  const QuantisedTrack::Sample s = sampleAt(t);
  writeTuple(state, s.translation);
  writeQuaternion(state, s.rotation);
  writeTuple(state, s.scale);
}

void TqsA::interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const {
  const Tuple3_float ta = readTuple(a);
  const Quaternion_float qa = readQuaternion(a);
  const Tuple3_float sa = readTuple(a);
  const Tuple3_float tb = readTuple(b);
  const Quaternion_float qb = readQuaternion(b);
  const Tuple3_float sb = readTuple(b);
  writeTuple(out, mix(ta, tb, weight));
  writeQuaternion(out, nlerpShortest(qa, qb, weight));
  writeTuple(out, mix(sa, sb, weight));
}

void TqsA::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  const Tuple3_float t = readTuple(state);
  const Quaternion_float q = readQuaternion(state);
  const Tuple3_float s = readTuple(state);
  put({t, q, s}, animatable, slot);
}

}  // namespace Jy
