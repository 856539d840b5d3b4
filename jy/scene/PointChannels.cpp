/*
 * Evaluates channels with three-component values and hands the results to an Animatable or a
 * blender. The linear and Bezier point kinds compute one Point3_float per time from their keys.
 * They inherit from a base whose apply sets that point and whose state operations stop the program
 * unless a kind overrides them, as the Bezier kind does. The Channel3 kind forwards every call to
 * up to three loaded float parts, with part k acting on slot + k. The Euler kind evaluates three
 * float angle parts and turns them into one rotation through the loader that its stored order
 * selects.
 */
#include "jy/scene/PointChannels.h"

#include "jy/base/Fatal.h"
#include "jy/core/Matrix.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ChannelSupport.h"
#include "jy/scene/SubChannel.h"

namespace Jy {

using ChannelSupport::createLoaded;

// Each creator passes its stream to createLoaded, instantiated for its own kind, so that kind's
// load method reads the body.
AnimationChannel* AnimationChannel_float_Linear_Point3_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Linear_Point3_float>(stream);
}
AnimationChannel* AnimationChannel_float_Bezier_Point3_float_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Bezier_Point3_float>(stream);
}
AnimationChannel* AnimationChannel_float_Channel3_creator::create(InputStream& stream) const {
  return createLoaded<AnimationChannel_float_Channel3>(stream);
}
AnimationChannel* AnimationChannel_float_IndependentEulerAngles3_float_creator::create(
    InputStream& stream) const {
  return createLoaded<AnimationChannel_float_IndependentEulerAngles3_float>(stream);
}

// ---------------------------------------------------------------- point base

void AnimationChannel_float_Point3_float::getState(float, Pointer&) const {
  // The base reports stateSize 0, so it has no state to write, blend or apply; reaching any of
  // these three stops the program.
  JY_FATAL("animation channel kind keeps no states");
}
void AnimationChannel_float_Point3_float::interpolateState(Pointer&, float, ConstPointer&,
                                                           ConstPointer&) const {
  JY_FATAL("animation channel kind keeps no states");
}
void AnimationChannel_float_Point3_float::applyState(ConstPointer&, Animatable&, int) const {
  JY_FATAL("animation channel kind keeps no states");
}

// ---------------------------------------------------------------- linear point

bool AnimationChannel_float_Linear_Point3_float::load(InputStream& stream) { return keys.read(stream, 16); }

// Holds the end keys outside the key range and interpolates linearly inside it; with no keys the
// result is the origin. Example: keys (time 0, x 0) and (time 2, x 4) with t = 0.5 give p = 0, u =
// 0.25 and x = 1.
Point3_float AnimationChannel_float_Linear_Point3_float::value(float t) const {
  const std::int32_t n = keys.count;
  if (n < 1) return {0.0f, 0.0f, 0.0f};
  const TimePointKey_float* k = keys.keys;
  const std::int32_t p = fullKeySearch(k, n, t, [](const TimePointKey_float& key) { return key.time; });
  // A negative position means t lies before the first key, so the first key's point is held.
  if (p < 0) return {k[0].x, k[0].y, k[0].z};
  // At or past the last key there is no following key to blend with, so the last point is held;
  // this also covers a single key.
  if (p >= n - 1) return {k[n - 1].x, k[n - 1].y, k[n - 1].z};
  // u runs from 0 at key p to 1 at key p + 1.
  const float u = (t - k[p].time) / (k[p + 1].time - k[p].time);
  const float v = 1.0f - u;
  return {v * k[p].x + u * k[p + 1].x, v * k[p].y + u * k[p + 1].y, v * k[p].z + u * k[p + 1].z};
}

// ---------------------------------------------------------------- Bezier point

bool AnimationChannel_float_Bezier_Point3_float::load(InputStream& stream) {
  // The read uses a fixed record size, so the 96-byte record, three segments of 32 bytes, must
  // equal sizeof(Key) exactly.
  static_assert(sizeof(Key) == 96);
  return keys.read(stream, 96);
}

// All three axes are evaluated against the same key, chosen by the x segment's start times. Before
// the first key, each axis gives its start value d0. Past the last x segment, each axis gives its
// end value.
Point3_float AnimationChannel_float_Bezier_Point3_float::value(float t) const {
  const std::int32_t n = keys.count;
  if (n < 1) return {0.0f, 0.0f, 0.0f};
  const Key* k = keys.keys;
  if (t < k[0].axis[0].start) return {k[0].axis[0].d0, k[0].axis[1].d0, k[0].axis[2].d0};
  // The x segment of the last key bounds all three axes.
  if (t >= k[n - 1].axis[0].end())
    return {k[n - 1].axis[0].endValue(), k[n - 1].axis[1].endValue(), k[n - 1].axis[2].endValue()};
  // The search picks the key whose x segment holds t; each axis then solves that key's segment at
  // t.
  std::int32_t p = fullKeySearch(k, n, t, [](const Key& key) { return key.axis[0].start; });
  if (p < 0) p = 0;  // a NaN time ends the search without a position
  return {k[p].axis[0].solve(t), k[p].axis[1].solve(t), k[p].axis[2].solve(t)};
}

// Writes the three evaluated floats, which are the 12 bytes that stateSize declares.
void AnimationChannel_float_Bezier_Point3_float::getState(float t, Pointer& state) const {
  ChannelSupport::writeTuple(state, value(t));
}

// Reads the stored points a then b and writes their component-wise mix at weight.
void AnimationChannel_float_Bezier_Point3_float::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                                                  ConstPointer& b) const {
  const Tuple3_float va = ChannelSupport::readTuple(a);
  const Tuple3_float vb = ChannelSupport::readTuple(b);
  ChannelSupport::writeTuple(out, ChannelSupport::mix(va, vb, weight));
}

void AnimationChannel_float_Bezier_Point3_float::applyState(ConstPointer& state, Animatable& animatable,
                                                            int slot) const {
  animatable.animatableSet(slot, Point3_float(ChannelSupport::readTuple(state)));
}

// Registers a three-float entry and returns its index, which later blend calls receive as entry.
int AnimationChannel_float_Bezier_Point3_float::regTo(Fp::AnimationBlender& blender, Animatable& animatable,
                                                      int slot) const {
  return blender.add_float3(&animatable, slot);
}

// No search position is kept, so the cache is left untouched and this evaluates the full value
// exactly as forwardToAndBlend does.
void AnimationChannel_float_Bezier_Point3_float::setToAndBlend(float t, Fp::AnimationBlender& blender,
                                                               int entry, float weight, Pointer&) const {
  const Point3_float v = value(t);
  blender.blend_float3(entry, weight, v.x, v.y, v.z);
}

void AnimationChannel_float_Bezier_Point3_float::forwardToAndBlend(float t, Fp::AnimationBlender& blender,
                                                                   int entry, float weight, Pointer&) const {
  const Point3_float v = value(t);
  blender.blend_float3(entry, weight, v.x, v.y, v.z);
}

// ---------------------------------------------------------------- three channels

AnimationChannel_float_Channel3::~AnimationChannel_float_Channel3() = default;

// Reads the three part records in order 0 to 2, each limited to the float channel family. An
// absent record leaves its part null, and a failed read stops loading with false.
bool AnimationChannel_float_Channel3::load(InputStream& stream) {
  for (auto& part : parts) {
    if (!readSubChannel(stream, AnimationChannel_float::staticTypeInfo(), part)) return false;
  }
  return true;
}

// Sums only the present parts: a channel with parts 0 and 2 counts their bytes and nothing for
// part 1. cacheSize below follows the same rule.
int AnimationChannel_float_Channel3::stateSize() const {
  int size = 0;
  for (const auto& part : parts)
    if (part) size += part->stateSize();
  return size;
}

int AnimationChannel_float_Channel3::cacheSize() const {
  int size = 0;
  for (const auto& part : parts)
    if (part) size += part->cacheSize();
  return size;
}

// Present parts write in order 0, 1, 2 through the same state pointer, so the state layout follows
// part order. interpolateState and applyState must walk the parts in that same order.
void AnimationChannel_float_Channel3::getState(float t, Pointer& state) const {
  for (const auto& part : parts)
    if (part) part->getState(t, state);
}

void AnimationChannel_float_Channel3::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                                       ConstPointer& b) const {
  for (const auto& part : parts)
    if (part) part->interpolateState(out, weight, a, b);
}

void AnimationChannel_float_Channel3::applyState(ConstPointer& state, Animatable& animatable,
                                                 int slot) const {
  // Part k drives slot + k. With slot 5 the parts set slots 5, 6 and 7, and an absent part leaves
  // its slot as it was.
  for (int k = 0; k < 3; ++k)
    if (parts[k]) parts[k]->applyState(state, animatable, slot + k);
}

void AnimationChannel_float_Channel3::apply(float t, Animatable& animatable, int slot) const {
  for (int k = 0; k < 3; ++k)
    if (parts[k]) parts[k]->apply(t, animatable, slot + k);
}

void AnimationChannel_float_Channel3::setToAndApply(float t, Animatable& animatable, int slot,
                                                    Pointer& cache) const {
  // All parts share one cache pointer in part order, which matches the order in which cacheSize
  // sums them.
  for (int k = 0; k < 3; ++k)
    if (parts[k]) parts[k]->setToAndApply(t, animatable, slot + k, cache);
}

void AnimationChannel_float_Channel3::forwardToAndApply(float t, Animatable& animatable, int slot,
                                                        Pointer& cache) const {
  for (int k = 0; k < 3; ++k)
    if (parts[k]) parts[k]->forwardToAndApply(t, animatable, slot + k, cache);
}

// ---------------------------------------------------------------- Euler angles

AnimationChannel_float_IndependentEulerAngles3_float::
    ~AnimationChannel_float_IndependentEulerAngles3_float() = default;

// Loading succeeds only when all three angle parts are present, each of the float-to-float kind,
// and the order is below kLoadRotateCount. Every evaluating method relies on both conditions.
bool AnimationChannel_float_IndependentEulerAngles3_float::load(InputStream& stream) {
  for (auto& part : parts) {
    if (!readSubChannel(stream, AnimationChannel_float_float::staticTypeInfo(), part)) return false;
  }
  // All three angles, in an order the channel knows.
  if (!ChannelSupport::readStored(stream, order)) return false;
  for (const auto& part : parts)
    if (!part) return false;
  // rotation uses order as an index into loadRotate_Matrix_float, so any value at or past
  // kLoadRotateCount is refused here.
  return order < static_cast<std::uint32_t>(kLoadRotateCount);
}

const AnimationChannel_float_float& AnimationChannel_float_IndependentEulerAngles3_float::angle(int k) const {
  // Loading took the parts from the float-valued kinds only.
  return static_cast<const AnimationChannel_float_float&>(*parts[k]);
}

Matrix_float AnimationChannel_float_IndependentEulerAngles3_float::rotation(float a, float b, float c) const {
  Matrix_float m;
  // The loader chosen by order fills m from the three angles, taken about the first, second and
  // third axis of that order.
  loadRotate_Matrix_float[order](m, a, b, c);
  return m;
}

// There are no null checks because load refuses a channel that is missing any part.
int AnimationChannel_float_IndependentEulerAngles3_float::stateSize() const {
  return parts[0]->stateSize() + parts[1]->stateSize() + parts[2]->stateSize();
}

int AnimationChannel_float_IndependentEulerAngles3_float::cacheSize() const {
  return parts[0]->cacheSize() + parts[1]->cacheSize() + parts[2]->cacheSize();
}

// The angles write their states in order 0, 1, 2 through one pointer; applyState reads them back
// in that order.
void AnimationChannel_float_IndependentEulerAngles3_float::getState(float t, Pointer& state) const {
  for (const auto& part : parts) part->getState(t, state);
}

void AnimationChannel_float_IndependentEulerAngles3_float::interpolateState(Pointer& out, float weight,
                                                                            ConstPointer& a,
                                                                            ConstPointer& b) const {
  for (const auto& part : parts) part->interpolateState(out, weight, a, b);
}

void AnimationChannel_float_IndependentEulerAngles3_float::applyState(ConstPointer& state,
                                                                      Animatable& animatable,
                                                                      int slot) const {
  // Each angle reads its own share of the state, so these three reads must stay in this order.
  const float a = angle(0).valueState(state);
  const float b = angle(1).valueState(state);
  const float c = angle(2).valueState(state);
  animatable.animatableSet_3x3(slot, rotation(a, b, c));
}

void AnimationChannel_float_IndependentEulerAngles3_float::apply(float t, Animatable& animatable,
                                                                 int slot) const {
  animatable.animatableSet_3x3(slot, rotation(angle(0).value(t), angle(1).value(t), angle(2).value(t)));
}

void AnimationChannel_float_IndependentEulerAngles3_float::setToAndApply(float t, Animatable& animatable,
                                                                         int slot, Pointer& cache) const {
  // The three angles advance through the one cache in order, so this order must match
  // forwardToAndApply and the sum in cacheSize.
  const float a = angle(0).setToAndValue(t, cache);
  const float b = angle(1).setToAndValue(t, cache);
  const float c = angle(2).setToAndValue(t, cache);
  animatable.animatableSet_3x3(slot, rotation(a, b, c));
}

void AnimationChannel_float_IndependentEulerAngles3_float::forwardToAndApply(float t, Animatable& animatable,
                                                                             int slot, Pointer& cache) const {
  const float a = angle(0).forwardToAndValue(t, cache);
  const float b = angle(1).forwardToAndValue(t, cache);
  const float c = angle(2).forwardToAndValue(t, cache);
  Quaternion_float q;
  rotation(a, b, c).setRotationTo(q);
  animatable.animatableSet(slot, q);
}

}  // namespace Jy
