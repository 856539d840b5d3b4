/*
 * Loads, clones, evaluates and edits the scalar and flag channels: a constant, linear keys,
 * stepped value lists, Bezier segments and stepped flags. Every creator here builds its channel
 * through createLoaded. The keyed kinds locate t with fullKeySearch and then clamp, pick or mix
 * keys. The Bezier kind also keeps its segment position in a cache: setToAndValue writes it from a
 * full search, and forwardToAndValue reads it back as the start of a forward search. Evaluating a
 * channel without keys gives zero, or false for flags.
 */
#include "jy/scene/ScalarChannels.h"

#include <memory>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ChannelSupport.h"

namespace Jy {

using ChannelSupport::createLoaded;

namespace {

// Only the keys are copied into the new channel; the linear and list kinds use this for clone.
template <class Kind>
AnimationChannel_float* cloneOf(const Kind& source) {
  auto* copy = new Kind;
  copy->keys = source.keys;
  return copy;
}

float timeOfKey(const TimeValueKey_float& key) { return key.time; }
float timeOfFlag(const TimeFlagKey& key) { return key.time; }
float startOfSegment(const BezierSegmentChannel_float& segment) { return segment.start; }

// The key in force at t for the stepped kinds: the first before the keys.
template <class Key, class TimeOf>
const Key& steppedKey(const KeyArray<Key>& keys, float t, TimeOf timeOf) {
  // A negative position means t lies before every key, so the first key is taken; callers check
  // that there is at least one key.
  const std::int32_t p = fullKeySearch(keys.keys, keys.count, t, timeOf);
  return keys.keys[p < 0 ? 0 : p];
}

}  // namespace

AnimationChannel* AnimationChannel_float_Constant_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Constant_float>(stream);
}
AnimationChannel* AnimationChannel_float_Linear_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Linear_float>(stream);
}
AnimationChannel* AnimationChannel_float_List_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_List_float>(stream);
}
AnimationChannel* AnimationChannel_float_Bezier_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Bezier_float>(stream);
}
AnimationChannel* AnimationChannel_float_List_bool_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_List_bool>(stream);
}

// ---------------------------------------------------------------- constant

bool AnimationChannel_float_Constant_float::load(InputStream& stream) {
  return ChannelSupport::readStored(stream, constant);
}

AnimationChannel_float* AnimationChannel_float_Constant_float::clone() const {
  return new AnimationChannel_float_Constant_float(constant);
}

// ---------------------------------------------------------------- linear

bool AnimationChannel_float_Linear_float::load(InputStream& stream) { return keys.read(stream, 8); }

AnimationChannel_float* AnimationChannel_float_Linear_float::clone() const { return cloneOf(*this); }

float AnimationChannel_float_Linear_float::value(float t) const {
  const std::int32_t n = keys.count;
  if (n < 1) return 0.0f;
  const TimeValueKey_float* k = keys.keys;
  const std::int32_t p = fullKeySearch(k, n, t, timeOfKey);
  // Outside the keys the value is held at the first or last key instead of extrapolated.
  if (p < 0) return k[0].value;
  if (p >= n - 1) return k[n - 1].value;
  // With keys (1, 10) and (3, 20) and t = 2, u = 0.5 and the result is 15.
  const float u = (t - k[p].time) / (k[p + 1].time - k[p].time);
  return (1.0f - u) * k[p].value + u * k[p + 1].value;
}

void AnimationChannel_float_Linear_float::addToValues(float d) {
  for (std::int32_t i = 0; i < keys.count; ++i) keys.keys[i].value += d;
}

void AnimationChannel_float_Linear_float::multiplyValues(float f) {
  for (std::int32_t i = 0; i < keys.count; ++i) keys.keys[i].value *= f;
}

// ---------------------------------------------------------------- list

bool AnimationChannel_float_List_float::load(InputStream& stream) { return keys.read(stream, 8); }

AnimationChannel_float* AnimationChannel_float_List_float::clone() const { return cloneOf(*this); }

float AnimationChannel_float_List_float::value(float t) const {
  if (keys.count < 1) return 0.0f;
  return steppedKey(keys, t, timeOfKey).value;
}

// List states carry no value that can be read back, so reaching this is fatal.
float AnimationChannel_float_List_float::valueState(ConstPointer&) const {
  JY_FATAL("list channel states hold no readable value");
}

void AnimationChannel_float_List_float::addToValues(float d) {
  for (std::int32_t i = 0; i < keys.count; ++i) keys.keys[i].value += d;
}

void AnimationChannel_float_List_float::multiplyValues(float f) {
  for (std::int32_t i = 0; i < keys.count; ++i) keys.keys[i].value *= f;
}

// ---------------------------------------------------------------- Bezier

bool AnimationChannel_float_Bezier_float::load(InputStream& stream) { return segments.read(stream, 32); }

AnimationChannel_float* AnimationChannel_float_Bezier_float::clone() const {
  auto* copy = new AnimationChannel_float_Bezier_float;
  copy->segments = segments;
  return copy;
}

std::int32_t AnimationChannel_float_Bezier_float::search(float t) const {
  const std::int32_t n = segments.count;
  const SegmentChannel* s = segments.keys;
  // There must be at least one segment; value and setToAndValue check the count before calling.
  // The result runs from -1 (before the curve) to n (past its end).
  if (t < s[0].start) return -1;
  // The end of the last segment, not its start, bounds the curve.
  if (t >= s[n - 1].end()) return n;
  return fullKeySearch(s, n, t, startOfSegment);
}

std::int32_t AnimationChannel_float_Bezier_float::searchForward(float t, std::int32_t from) const {
  const std::int32_t n = segments.count;
  std::int32_t p = forwardKeySearch(segments.keys, n, t, from, startOfSegment);
  // A time equal to the end stays inside the last segment here.
  if (p >= n - 1) p = t > segments.keys[n - 1].end() ? n : n - 1;
  return p;
}

float AnimationChannel_float_Bezier_float::valueAt(std::int32_t position, float t) const {
  const std::int32_t n = segments.count;
  // Before the curve the first segment's d0 is held; past the end the last segment's end value is
  // held.
  if (position < 0) return segments.keys[0].d0;
  if (position >= n) return segments.keys[n - 1].endValue();
  return segments.keys[position].solve(t);
}

float AnimationChannel_float_Bezier_float::value(float t) const {
  if (segments.count < 1) return 0.0f;
  return valueAt(search(t), t);
}

float AnimationChannel_float_Bezier_float::setToAndValue(float t, Pointer& cache) const {
  if (segments.count < 1) {
    // Writing -1 leaves a position in the cache even for an empty channel, so a later forward call
    // still has somewhere to start.
    cache.writeS32(-1);
    return 0.0f;
  }
  const std::int32_t p = search(t);
  cache.writeS32(p);
  return valueAt(p, t);
}

float AnimationChannel_float_Bezier_float::forwardToAndValue(float t, Pointer& cache) const {
  if (segments.count < 1) {
    cache.writeS32(-1);
    return 0.0f;
  }
  const std::int32_t p = searchForward(t, cache.peek<std::int32_t>());
  cache.writeS32(p);
  return valueAt(p, t);
}

void AnimationChannel_float_Bezier_float::addToValues(float d) {
  for (std::int32_t i = 0; i < segments.count; ++i) segments.keys[i].d0 += d;
}

void AnimationChannel_float_Bezier_float::multiplyValues(float f) {
  for (std::int32_t i = 0; i < segments.count; ++i) {
    SegmentChannel& s = segments.keys[i];
    s.d0 *= f;
    s.d1 *= f;
    s.d2 *= f;
    s.d3 *= f;
  }
}

// ---------------------------------------------------------------- flag list

bool AnimationChannel_float_List_bool::load(InputStream& stream) {
  // Each stored record is five bytes, a four-byte time and a one-byte flag.
  if (!keys.readCount(stream, 5)) return false;
  for (std::int32_t i = 0; i < keys.count; ++i) {
    float time = 0.0f;
    std::uint8_t value = 0;
    if (!ChannelSupport::readStored(stream, time) || !ChannelSupport::readStored(stream, value)) {
      // Emptying the keys on a short read means no partly filled keys are left behind.
      keys.resizeTo(0);
      return false;
    }
    keys.keys[i].time = time;
    // Any nonzero byte reads as true.
    keys.keys[i].value = value != 0;
  }
  return true;
}

bool AnimationChannel_float_List_bool::value(float t) const {
  if (keys.count < 1) return false;
  return steppedKey(keys, t, timeOfFlag).value;
}

// Keeps the keys from `from` up to `to` plus cutEpsilon. A key at `from` is added when the first
// kept key comes later than from plus cutEpsilon and changes the state. Example: keys (0, false),
// (2, true), (5, false) cut to [1, 4] give (1, false), (2, true).
void AnimationChannel_float_List_bool::cut(float from, float to) {
  const std::int32_t n = keys.count;
  const TimeFlagKey* k = keys.keys;
  // The first key's value is in force until a key before `from` replaces it.
  bool inForce = n > 0 ? k[0].value : false;
  // At most one key more than there are.
  KeyArray<TimeFlagKey> kept;
  kept.resizeTo(n + 1);
  std::int32_t count = 0;
  const float upper = to + cutEpsilon;
  const float lower = from + cutEpsilon;
  for (std::int32_t j = 0; j < n; ++j) {
    // The added key is skipped when the very first key is kept (j = 0), because nothing comes
    // before it.
    if (from <= k[j].time && k[j].time <= upper) {
      if (count == 0 && j >= 1 && k[j].time > lower && inForce != k[j].value)
        kept.keys[count++] = {from, inForce};
      kept.keys[count++] = k[j];
    }
    // Only keys before `from` set the state that an added key at `from` carries.
    if (k[j].time < from) inForce = k[j].value;
  }
  // If no key falls inside the range, a single key at `from` holds the state in force there, so
  // the cut channel still has a value.
  if (count == 0) kept.keys[count++] = {from, inForce};
  keys.resizeTo(count);
  for (std::int32_t i = 0; i < count; ++i) keys.keys[i] = kept.keys[i];
}

}  // namespace Jy
