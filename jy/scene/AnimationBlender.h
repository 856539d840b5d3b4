#pragma once

// Accumulates weighted channel values per (animatable, slot) so that several
// animations can be mixed. It only sums: turning the sums into values
// (dividing by the weight sums, normalising the quaternion) and applying them
// is the caller's step.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"

namespace Jy {

class Animatable;

namespace Fp {

class AnimationBlender {
 public:
  struct Key {
    Animatable* animatable;
    std::int32_t slot;
  };

  struct FloatEntry {
    Key key;
    float sum;
    float weightSum;
  };

  struct Float3Entry {
    Key key;
    float x, y, z;
    float weightSum;
  };

  struct TqsEntry {
    Key key;
    float translation[3];
    float translationWeightSum;
    Quaternion_float rotation;
    float rotationWeightSum;
    float scale[3];
    float scaleWeightSum;
  };

  DynamicArray<FloatEntry> floatEntries;
  DynamicArray<Float3Entry> float3Entries;
  DynamicArray<TqsEntry> tqsEntries;

  // The index of the entry with that key in the matching array, or of a new
  // entry with all sums 0 appended at its end.
  int add_float(Animatable* animatable, int slot);
  int add_float3(Animatable* animatable, int slot);
  int add_tqs(Animatable* animatable, int slot);

  // Running sums: value x weight into the sum, weight into the weight sum.
  void blend_float(int index, float weight, float value);
  void blend_float3(int index, float weight, float x, float y, float z);
  // Quaternions are kept in one hemisphere: one whose dot product with the
  // sum so far is negative is subtracted instead of added.
  void blend_q(int index, float weight, const Quaternion_float& q);
  void blend_tq(int index, float weight, const Tuple3_float& translation, const Quaternion_float& q);
  void blend_tqs(int index, float weight, const Tuple3_float& translation, const Quaternion_float& q,
                 const Tuple3_float& scale);

  // Forgets every entry.
  void removeAll();

 private:
  void blendRotation(TqsEntry& entry, float weight, const Quaternion_float& q);
};

}  // namespace Fp
}  // namespace Jy
