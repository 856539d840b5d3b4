/*
 * Collects weighted sums per (animatable, slot) in three arrays, one for each value shape. A
 * channel's regTo calls add_* once to get an entry index. Each frame, the blend_* call with that
 * index adds value × weight and the weight itself into the entry, and several channels naming the
 * same key share one entry. The indexes hold until removeAll empties the arrays.
 */
#include "jy/scene/AnimationBlender.h"

namespace Jy::Fp {

namespace {

// Linear scan: an existing key returns its index, so a repeated registration reuses the entry. The
// cost grows with the number of entries.
template <class Entry>
int findOrAdd(DynamicArray<Entry>& entries, Animatable* animatable, int slot) {
  for (std::int32_t i = 0; i < entries.count; ++i) {
    if (entries.items[i].key.animatable == animatable && entries.items[i].key.slot == slot) return i;
  }
  // Value-initialised, so every sum and weight sum starts at 0.
  Entry fresh{};
  fresh.key = {animatable, slot};
  return entries.addI(fresh);
}

}  // namespace

int AnimationBlender::add_float(Animatable* animatable, int slot) {
  return findOrAdd(floatEntries, animatable, slot);
}
int AnimationBlender::add_float3(Animatable* animatable, int slot) {
  return findOrAdd(float3Entries, animatable, slot);
}
int AnimationBlender::add_tqs(Animatable* animatable, int slot) {
  return findOrAdd(tqsEntries, animatable, slot);
}

void AnimationBlender::blend_float(int index, float weight, float value) {
  // index must come from add_float on this blender since the last removeAll.
  FloatEntry& e = floatEntries.items[index];
  e.sum += value * weight;
  e.weightSum += weight;
}

void AnimationBlender::blend_float3(int index, float weight, float x, float y, float z) {
  Float3Entry& e = float3Entries.items[index];
  e.x += x * weight;
  e.y += y * weight;
  e.z += z * weight;
  e.weightSum += weight;
}

void AnimationBlender::blendRotation(TqsEntry& e, float weight, const Quaternion_float& q) {
  Quaternion_float& sum = e.rotation;
  // The first contribution only scales q. A zero weight leaves the weight sum at 0, so the next
  // quaternion is treated as the first again.
  if (e.rotationWeightSum == 0.0f) {
    sum = {q.x * weight, q.y * weight, q.z * weight, q.w * weight};
  } else if (sum.x * q.x + sum.y * q.y + sum.z * q.z + sum.w * q.w >= 0.0f) {
    sum = {sum.x + q.x * weight, sum.y + q.y * weight, sum.z + q.z * weight, sum.w + q.w * weight};
  } else {
    sum = {sum.x - q.x * weight, sum.y - q.y * weight, sum.z - q.z * weight, sum.w - q.w * weight};
  }
  e.rotationWeightSum += weight;
}

void AnimationBlender::blend_q(int index, float weight, const Quaternion_float& q) {
  blendRotation(tqsEntries.items[index], weight, q);
}

void AnimationBlender::blend_tq(int index, float weight, const Tuple3_float& translation,
                                const Quaternion_float& q) {
  TqsEntry& e = tqsEntries.items[index];
  blendRotation(e, weight, q);
  e.translation[0] += translation.x * weight;
  e.translation[1] += translation.y * weight;
  e.translation[2] += translation.z * weight;
  e.translationWeightSum += weight;
}

void AnimationBlender::blend_tqs(int index, float weight, const Tuple3_float& translation,
                                 const Quaternion_float& q, const Tuple3_float& scale) {
  // Translation and rotation go through blend_tq, so each of the three weight sums grows by
  // weight.
  blend_tq(index, weight, translation, q);
  TqsEntry& e = tqsEntries.items[index];
  e.scale[0] += scale.x * weight;
  e.scale[1] += scale.y * weight;
  e.scale[2] += scale.z * weight;
  e.scaleWeightSum += weight;
}

void AnimationBlender::removeAll() {
  floatEntries.destroy();
  float3Entries.destroy();
  tqsEntries.destroy();
}

}  // namespace Jy::Fp
