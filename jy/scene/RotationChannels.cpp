/*
 * Loads and evaluates the full-precision keyed transform channels (slerp and lerp rotation,
 * translation-rotation, TQS, a 3 x 4 matrix), a constant TQS channel and a transform built from
 * sub-channels. Each keyed kind reads fixed-size key records, finds a key position for a time by a
 * full search or by a forward search from a position held in the cache, then mixes the key pair
 * around that position, holding the end key outside the range. Values go straight to an Animatable
 * slot, into a state buffer that getState writes and interpolateState and applyState read back in
 * the same order, or to a blender.
 */
#include "jy/scene/RotationChannels.h"

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ChannelSupport.h"
#include "jy/scene/SubChannel.h"

namespace Jy {

using namespace ChannelSupport;

// Each creator builds one channel class from the stream through createLoaded.
AnimationChannel* AnimationChannel_float_Slerp_Quaternion_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Slerp_Quaternion_float>(stream);
}
AnimationChannel* AnimationChannel_float_Lerp_Quaternion_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Lerp_Quaternion_float>(stream);
}
AnimationChannel* AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator::create(
    InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float>(stream);
}
AnimationChannel*
AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator::create(
    InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float>(
      stream);
}
AnimationChannel*
AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float_creator::create(
    InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float>(stream);
}
AnimationChannel* AnimationChannel_float_Transform_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Transform>(stream);
}
AnimationChannel* AnimationChannel_float_Matrix3x4_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Matrix3x4>(stream);
}

namespace {

// The values an empty keyed channel evaluates to.
constexpr Tuple3_float zeroTranslation{0.0f, 0.0f, 0.0f};
constexpr Tuple3_float unitScale{1.0f, 1.0f, 1.0f};

// Key time accessor handed to the shared searches; every keyed record here has a float member
// named time.
template <class Key>
float timeOf(const Key& key) {
  return key.time;
}

// The position of the full search, or of the forward one from the cache,
// recorded in the cache either way.
template <class Key>
std::int32_t searchFull(const KeyArray<Key>& keys, float t) {
  // The searches need at least one key; every caller checks keys.count < 1 first and uses -1
  // instead.
  return fullKeySearch(keys.keys, keys.count, t, timeOf<Key>);
}
template <class Key>
std::int32_t searchFrom(const KeyArray<Key>& keys, float t, std::int32_t from) {
  return forwardKeySearch(keys.keys, keys.count, t, from, timeOf<Key>);
}
template <class Key>
std::int32_t setToPosition(const KeyArray<Key>& keys, float t, Pointer& cache) {
  // An empty channel still writes its slot so that the cache moves by the same amount every call;
  // the transform channel passes one cache through all its parts in turn and relies on this.
  const std::int32_t p = keys.count < 1 ? -1 : searchFull(keys, t);
  cache.writeS32(p);
  return p;
}
template <class Key>
std::int32_t forwardPosition(const KeyArray<Key>& keys, float t, Pointer& cache) {
  // peek reads the position that the last call stored without moving, and writeS32 then overwrites
  // that same slot, so each forward search starts where the previous one ended.
  const std::int32_t p = keys.count < 1 ? -1 : searchFrom(keys, t, cache.peek<std::int32_t>());
  cache.writeS32(p);
  return p;
}

// The pair of keys around a position and the mix weight between them; the
// same key twice with weight 0 before the keys and at or after the last.
template <class Key>
float pairAt(const KeyArray<Key>& keys, std::int32_t p, float t, const Key*& a, const Key*& b) {
  const std::int32_t n = keys.count;
  // Requires keys.count >= 1, because keys[0] is read; -1 means t lies before the first key, which
  // then holds.
  if (p < 0) {
    a = b = &keys.keys[0];
    return 0.0f;
  }
  // At or past the last key there is no next key to mix with, so the last value holds.
  if (p >= n - 1) {
    a = b = &keys.keys[n - 1];
    return 0.0f;
  }
  a = &keys.keys[p];
  b = &keys.keys[p + 1];
  // Fraction of the way from a to b: keys at times 1.0 and 3.0 with t 1.5 give (1.5 - 1.0) / 2.0 =
  // 0.25.
  return (t - a->time) / (b->time - a->time);
}

// Reads one quaternion from each state and writes their nlerpShortest mix; a and b advance, so the
// calls must follow the order in which getState wrote.
void interpolateQuaternionState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) {
  const Quaternion_float qa = readQuaternion(a);
  const Quaternion_float qb = readQuaternion(b);
  writeQuaternion(out, nlerpShortest(qa, qb, weight));
}

// Component-wise linear mix of one stored 3-tuple from each state, used for both translation and
// scale.
void interpolateTupleState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) {
  const Tuple3_float va = readTuple(a);
  const Tuple3_float vb = readTuple(b);
  writeTuple(out, mix(va, vb, weight));
}

}  // namespace

// ---------------------------------------------------------------- slerp quaternion

bool AnimationChannel_float_Slerp_Quaternion_float::load(InputStream& stream) {
  // Ties the struct size to the 20-byte record size passed to keys.read, so a change to the key
  // layout stops the build instead of misreading streams.
  static_assert(sizeof(TimeQuaternionKey_float) == 20);
  return keys.read(stream, 20);
}

Quaternion_float AnimationChannel_float_Slerp_Quaternion_float::value(float t) const {
  if (keys.count < 1) return identityQuaternion;
  const TimeQuaternionKey_float* a = nullptr;
  const TimeQuaternionKey_float* b = nullptr;
  const float u = pairAt(keys, searchFull(keys, t), t, a, b);
  // At either end pairAt returns the same key twice, and its quaternion is returned without
  // calling slerp on a key with itself.
  if (a == b) return a->q;
  return a->q.getSlerp_acute(b->q, u);
}

void AnimationChannel_float_Slerp_Quaternion_float::getState(float t, Pointer& state) const {
  writeQuaternion(state, value(t));
}

void AnimationChannel_float_Slerp_Quaternion_float::interpolateState(Pointer& out, float weight,
                                                                     ConstPointer& a, ConstPointer& b) const {
  const Quaternion_float qa = readQuaternion(a);
  const Quaternion_float qb = readQuaternion(b);
  // States of this kind are blended with the same slerp used in evaluation, not with the shared
  // nlerp helper.
  writeQuaternion(out, qa.getSlerp_acute(qb, weight));
}

void AnimationChannel_float_Slerp_Quaternion_float::applyState(ConstPointer& state, Animatable& animatable,
                                                               int slot) const {
  animatable.animatableSet(slot, readQuaternion(state));
}

void AnimationChannel_float_Slerp_Quaternion_float::apply(float t, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, value(t));
}

// ---------------------------------------------------------------- lerp quaternion

bool AnimationChannel_float_Lerp_Quaternion_float::load(InputStream& stream) { return keys.read(stream, 20); }

// Takes a position that has already been found, so the plain, setTo and forwardTo paths share the
// mixing; the empty check is repeated because setToPosition hands over -1 for an empty channel.
Quaternion_float AnimationChannel_float_Lerp_Quaternion_float::valueAt(std::int32_t position, float t) const {
  if (keys.count < 1) return identityQuaternion;
  const TimeQuaternionKey_float* a = nullptr;
  const TimeQuaternionKey_float* b = nullptr;
  const float u = pairAt(keys, position, t, a, b);
  if (a == b) return a->q;
  // Normalised linear mix of the two key quaternions, as the Lerp kind evaluates rotation, instead
  // of slerp.
  return nlerp(a->q, b->q, u);
}

Quaternion_float AnimationChannel_float_Lerp_Quaternion_float::value(float t) const {
  if (keys.count < 1) return identityQuaternion;
  return valueAt(searchFull(keys, t), t);
}

void AnimationChannel_float_Lerp_Quaternion_float::getState(float t, Pointer& state) const {
  writeQuaternion(state, value(t));
}

void AnimationChannel_float_Lerp_Quaternion_float::interpolateState(Pointer& out, float weight,
                                                                    ConstPointer& a, ConstPointer& b) const {
  interpolateQuaternionState(out, weight, a, b);
}

void AnimationChannel_float_Lerp_Quaternion_float::applyState(ConstPointer& state, Animatable& animatable,
                                                              int slot) const {
  animatable.animatableSet(slot, readQuaternion(state));
}

void AnimationChannel_float_Lerp_Quaternion_float::apply(float t, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, value(t));
}

void AnimationChannel_float_Lerp_Quaternion_float::setToAndApply(float t, Animatable& animatable, int slot,
                                                                 Pointer& cache) const {
  // Records the full search position in the cache; forwardToAndApply then searches onward from it,
  // so a cache should be set before it is forwarded.
  animatable.animatableSet(slot, valueAt(setToPosition(keys, t, cache), t));
}

void AnimationChannel_float_Lerp_Quaternion_float::forwardToAndApply(float t, Animatable& animatable,
                                                                     int slot, Pointer& cache) const {
  animatable.animatableSet(slot, valueAt(forwardPosition(keys, t, cache), t));
}

// ---------------------------------------------------------------- translation and rotation

using TranslationRotation = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float;

bool TranslationRotation::load(InputStream& stream) {
  static_assert(sizeof(TimeTranslationQuaternionKey_float) == 32);
  // 32 bytes per record: the time, three translation floats and four quaternion floats.
  return keys.read(stream, 32);
}

void TranslationRotation::valueAt(std::int32_t position, float t, Tuple3_float& translation,
                                  Quaternion_float& q, bool normalise) const {
  if (keys.count < 1) {
    translation = zeroTranslation;
    q = identityQuaternion;
    return;
  }
  const TimeTranslationQuaternionKey_float* a = nullptr;
  const TimeTranslationQuaternionKey_float* b = nullptr;
  const float u = pairAt(keys, position, t, a, b);
  if (a == b) {
    translation = a->t;
    q = a->q;
    return;
  }
  translation = mix(a->t, b->t, u);
  // normalise false is the blend path: the raw component mix goes to the blender unnormalised; the
  // translation is a plain linear mix either way.
  q = normalise ? nlerp(a->q, b->q, u) : mix(a->q, b->q, u);
}

void TranslationRotation::getState(float t, Pointer& state) const {
  Tuple3_float tr;
  Quaternion_float q;
  // Writes translation, then quaternion, the order in which interpolateState and applyState read
  // them back.
  valueAt(keys.count < 1 ? -1 : searchFull(keys, t), t, tr, q);
  writeTuple(state, tr);
  writeQuaternion(state, q);
}

void TranslationRotation::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                           ConstPointer& b) const {
  // Each helper advances a, b and out past its own part, so the tuple is mixed first and the
  // quaternion second, matching getState.
  interpolateTupleState(out, weight, a, b);
  interpolateQuaternionState(out, weight, a, b);
}

void TranslationRotation::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  const Tuple3_float tr = readTuple(state);
  const Quaternion_float q = readQuaternion(state);
  // Builds the slot's matrix from translation and rotation only; this kind carries no scale.
  animatable.animatableSet(slot, transformMatrix(tr, q));
}

void TranslationRotation::apply(float t, Animatable& animatable, int slot) const {
  Tuple3_float tr;
  Quaternion_float q;
  valueAt(keys.count < 1 ? -1 : searchFull(keys, t), t, tr, q);
  animatable.animatableSet(slot, transformMatrix(tr, q));
}

void TranslationRotation::setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const {
  Tuple3_float tr;
  Quaternion_float q;
  valueAt(setToPosition(keys, t, cache), t, tr, q);
  animatable.animatableSet(slot, transformMatrix(tr, q));
}

void TranslationRotation::forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const {
  Tuple3_float tr;
  Quaternion_float q;
  valueAt(forwardPosition(keys, t, cache), t, tr, q);
  animatable.animatableSet(slot, transformMatrix(tr, q));
}

int TranslationRotation::regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const {
  // Registers a TQS entry for the slot; the blend paths below then feed it through blend_tq.
  return blender.add_tqs(&animatable, slot);
}

void TranslationRotation::setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                                        Pointer& cache) const {
  Tuple3_float tr;
  Quaternion_float q;
  // The false argument hands the blender the unnormalised quaternion mix.
  valueAt(setToPosition(keys, t, cache), t, tr, q, false);
  blender.blend_tq(entry, weight, tr, q);
}

void TranslationRotation::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                                            Pointer& cache) const {
  Tuple3_float tr;
  Quaternion_float q;
  valueAt(forwardPosition(keys, t, cache), t, tr, q, false);
  blender.blend_tq(entry, weight, tr, q);
}

// ---------------------------------------------------------------- TQS

using Tqs = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float;

bool Tqs::load(InputStream& stream) {
  // 44 bytes per record: the time, translation (3), quaternion (4) and scale (3) floats.
  static_assert(sizeof(TimeTqsKey_float) == 44);
  return keys.read(stream, 44);
}

void Tqs::valueAt(std::int32_t position, float t, Tuple3_float& translation, Quaternion_float& q,
                  Tuple3_float& scale) const {
  if (keys.count < 1) {
    translation = zeroTranslation;
    q = identityQuaternion;
    scale = unitScale;
    return;
  }
  const TimeTqsKey_float* a = nullptr;
  const TimeTqsKey_float* b = nullptr;
  const float u = pairAt(keys, position, t, a, b);
  if (a == b) {
    translation = a->t;
    q = a->q;
    scale = a->s;
    return;
  }
  translation = mix(a->t, b->t, u);
  q = nlerp(a->q, b->q, u);
  scale = mix(a->s, b->s, u);
}

// Shared by apply and both cached paths; scale is passed by pointer so that transformMatrix
// includes it.
Matrix_float Tqs::matrixAt(std::int32_t position, float t) const {
  Tuple3_float tr;
  Quaternion_float q;
  Tuple3_float s;
  valueAt(position, t, tr, q, s);
  return transformMatrix(tr, q, &s);
}

void Tqs::getState(float t, Pointer& state) const {
  Tuple3_float tr;
  Quaternion_float q;
  Tuple3_float s;
  valueAt(keys.count < 1 ? -1 : searchFull(keys, t), t, tr, q, s);
  writeTuple(state, tr);
  writeQuaternion(state, q);
  writeTuple(state, s);
}

// Tuple, quaternion, tuple: the same order in which getState writes translation, rotation and
// scale.
void Tqs::interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const {
  interpolateTupleState(out, weight, a, b);
  interpolateQuaternionState(out, weight, a, b);
  interpolateTupleState(out, weight, a, b);
}

void Tqs::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  const Tuple3_float tr = readTuple(state);
  const Quaternion_float q = readQuaternion(state);
  const Tuple3_float s = readTuple(state);
  animatable.animatableSet(slot, transformMatrix(tr, q, &s));
}

void Tqs::apply(float t, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, matrixAt(keys.count < 1 ? -1 : searchFull(keys, t), t));
}

void Tqs::setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const {
  animatable.animatableSet(slot, matrixAt(setToPosition(keys, t, cache), t));
}

void Tqs::forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const {
  animatable.animatableSet(slot, matrixAt(forwardPosition(keys, t, cache), t));
}

// ---------------------------------------------------------------- constant TQS

using ConstTqs = AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float;

bool ConstTqs::load(InputStream& stream) {
  // Defaults come first, so parts the flags leave out keep identity values; with only hasRotation
  // set, translation stays 0 and scale 1.
  translation = zeroTranslation;
  rotation = identityQuaternion;
  scale = unitScale;
  // Parts follow the flags word in the order translation, rotation, scale, each read only when its
  // bit is set; any short read fails the load.
  if (!readStored(stream, flags)) return false;
  if ((flags & hasTranslation) != 0 && !readStored(stream, translation)) return false;
  if ((flags & hasRotation) != 0) {
    float q[4];
    if (!readStored(stream, q)) return false;
    rotation = {q[0], q[1], q[2], q[3]};
  }
  return (flags & hasScale) == 0 || readStored(stream, scale);
}

void ConstTqs::getState(float, Pointer& state) const {
  writeTuple(state, translation);
  writeQuaternion(state, rotation);
  writeTuple(state, scale);
}

void ConstTqs::interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const {
  interpolateTupleState(out, weight, a, b);
  interpolateQuaternionState(out, weight, a, b);
  interpolateTupleState(out, weight, a, b);
}

void ConstTqs::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  const Tuple3_float tr = readTuple(state);
  const Quaternion_float q = readQuaternion(state);
  const Tuple3_float s = readTuple(state);
  animatable.animatableSet(slot, transformMatrix(tr, q, &s));
}

void ConstTqs::apply(float, Animatable& animatable, int slot) const {
  // Without a stored rotation nothing is applied, even when translation or scale were read;
  // rotation alone sets the quaternion, and the scale flag counts only together with a
  // translation.
  if ((flags & hasRotation) == 0) return;
  if ((flags & hasTranslation) == 0) {
    animatable.animatableSet(slot, rotation);
    return;
  }
  animatable.animatableSet(
      slot, transformMatrix(translation, rotation, (flags & hasScale) != 0 ? &scale : nullptr));
}

int ConstTqs::regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const {
  return blender.add_tqs(&animatable, slot);
}

void ConstTqs::setToAndBlend(float, Fp::AnimationBlender& blender, int entry, float weight, Pointer&) const {
  // Follows apply's rules: no rotation blends nothing, rotation alone uses blend_q, and with a
  // translation the scale flag chooses between blend_tqs and blend_tq.
  if ((flags & hasRotation) == 0) return;
  if ((flags & hasTranslation) == 0) {
    blender.blend_q(entry, weight, rotation);
  } else if ((flags & hasScale) != 0) {
    blender.blend_tqs(entry, weight, translation, rotation, scale);
  } else {
    blender.blend_tq(entry, weight, translation, rotation);
  }
}

void ConstTqs::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                                 Pointer& cache) const {
  // The value does not depend on t, so forwarding is the same as setting, and the cache is never
  // written.
  setToAndBlend(t, blender, entry, weight, cache);
}

// ---------------------------------------------------------------- transform

AnimationChannel_float_Transform::~AnimationChannel_float_Transform() = default;

bool AnimationChannel_float_Transform::load(InputStream& stream) {
  for (auto& part : parts) {
    // Parts are read in array order as AnimationChannel_float sub-channels, and the first failure
    // stops the load; every method below skips parts that are null.
    if (!readSubChannel(stream, AnimationChannel_float::staticTypeInfo(), part)) return false;
  }
  return true;
}

int AnimationChannel_float_Transform::stateSize() const {
  // The sum over the non-null parts in array order, the same order the loops below walk, so one
  // buffer holds each part's slice in turn.
  int size = 0;
  for (const auto& part : parts)
    if (part) size += part->stateSize();
  return size;
}

int AnimationChannel_float_Transform::cacheSize() const {
  // Same summing as stateSize; the parts share one cache and each writes only its own slice.
  int size = 0;
  for (const auto& part : parts)
    if (part) size += part->cacheSize();
  return size;
}

void AnimationChannel_float_Transform::getState(float t, Pointer& state) const {
  for (const auto& part : parts)
    if (part) part->getState(t, state);
}

void AnimationChannel_float_Transform::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                                        ConstPointer& b) const {
  for (const auto& part : parts)
    if (part) part->interpolateState(out, weight, a, b);
}

void AnimationChannel_float_Transform::applyState(ConstPointer& state, Animatable& animatable,
                                                  int slot) const {
  for (const auto& part : parts)
    if (part) part->applyState(state, animatable, slot);
}

void AnimationChannel_float_Transform::apply(float t, Animatable& animatable, int slot) const {
  for (const auto& part : parts)
    if (part) part->apply(t, animatable, slot);
  // Hands the unit scale to the slot after the parts, as stored animations
  // expect; a node's scale setter multiplies, so this changes nothing there.
  animatable.animatableSet(slot, Scale3_float(1.0f, 1.0f, 1.0f));
}

void AnimationChannel_float_Transform::setToAndApply(float t, Animatable& animatable, int slot,
                                                     Pointer& cache) const {
  // One cache is passed through every part; each part moves it past its own slot, so the part
  // order must match the order used in cacheSize.
  for (const auto& part : parts)
    if (part) part->setToAndApply(t, animatable, slot, cache);
}

void AnimationChannel_float_Transform::forwardToAndApply(float t, Animatable& animatable, int slot,
                                                         Pointer& cache) const {
  for (const auto& part : parts)
    if (part) part->forwardToAndApply(t, animatable, slot, cache);
}

// ---------------------------------------------------------------- 3 x 4 matrix

namespace {

// Four rows of three: the three basis rows, then a zero translation row.
constexpr float identity3x4[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Widens 12 floats (four rows of three) to 4 x 4 by adding a fourth column of 0, 0, 0 and then 1
// on the last row.
Matrix_float extend3x4(const float* v) {
  Matrix_float m;
  for (int r = 0; r < 4; ++r) {
    m.m[4 * r] = v[3 * r];
    m.m[4 * r + 1] = v[3 * r + 1];
    m.m[4 * r + 2] = v[3 * r + 2];
    m.m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

}  // namespace

bool AnimationChannel_float_Matrix3x4::load(InputStream& stream) {
  static_assert(sizeof(TimeMatrix3x4Key_float) == 52);
  return keys.read(stream, 52);
}

// No mixing between keys: the position is clamped to the key range and that key's 12 values are
// returned; -1 gives the first key.
const float* AnimationChannel_float_Matrix3x4::valuesAt(std::int32_t position) const {
  if (keys.count < 1) return identity3x4;
  if (position < 0) position = 0;
  if (position > keys.count - 1) position = keys.count - 1;
  return keys.keys[position].m;
}

void AnimationChannel_float_Matrix3x4::getState(float t, Pointer& state) const {
  const float* v = valuesAt(keys.count < 1 ? -1 : searchFull(keys, t));
  for (int i = 0; i < 12; ++i) state.writeFloat(v[i]);
}

void AnimationChannel_float_Matrix3x4::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                                        ConstPointer& b) const {
  float va[12];
  float vb[12];
  for (float& v : va) v = a.readFloat();
  for (float& v : vb) v = b.readFloat();
  Matrix_float m;
  // loadInterpolated_acute_noscale mixes the two widened matrices; only the first three columns of
  // each row are written back, keeping the 12-float state layout.
  m.loadInterpolated_acute_noscale(extend3x4(va), extend3x4(vb), weight);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out.writeFloat(m.m[4 * r + c]);
}

void AnimationChannel_float_Matrix3x4::applyState(ConstPointer& state, Animatable& animatable,
                                                  int slot) const {
  float v[12];
  for (float& x : v) x = state.readFloat();
  // Passes the 12 raw values to the slot's 3 x 4 setter without building a matrix.
  animatable.animatableSet_3x4(slot, v);
}

void AnimationChannel_float_Matrix3x4::apply(float t, Animatable& animatable, int slot) const {
  animatable.animatableSet_3x4(slot, valuesAt(keys.count < 1 ? -1 : searchFull(keys, t)));
}

void AnimationChannel_float_Matrix3x4::setToAndApply(float t, Animatable& animatable, int slot,
                                                     Pointer& cache) const {
  animatable.animatableSet_3x4(slot, valuesAt(setToPosition(keys, t, cache)));
}

void AnimationChannel_float_Matrix3x4::forwardToAndApply(float t, Animatable& animatable, int slot,
                                                         Pointer& cache) const {
  animatable.animatableSet_3x4(slot, valuesAt(forwardPosition(keys, t, cache)));
}

}  // namespace Jy
