#pragma once

// Channel kinds with a three-component value: points through the point
// setter (linear and Bezier keys; the TCB point kind is with the other TCB
// kinds), three independent parts driving three consecutive slots, and
// three Euler angles turned into a rotation.

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/core/Tuple.h"
#include "jy/scene/AnimationChannel.h"
#include "jy/scene/AnimationKeys.h"
#include "jy/scene/BezierSegmentChannel.h"

namespace Jy {

class AnimationChannel_float_Linear_Point3_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Bezier_Point3_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Channel3_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_IndependentEulerAngles3_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};

// Kinds whose value is a point handed to the point setter. They keep no
// search cache, so every apply form is a plain apply; states are only what a
// kind adds.
class AnimationChannel_float_Point3_float
    : public TypeInfoableDerived<0x3040, AnimationChannel_float, AnimationChannel_float_Point3_float> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Point3_float";

  virtual Point3_float value(float t) const = 0;

  int stateSize() const override { return 0; }
  int cacheSize() const override { return 0; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override {
    animatable.animatableSet(slot, value(t));
  }

 protected:
  AnimationChannel_float_Point3_float() = default;
  AnimationChannel_float_Point3_float(const AnimationChannel_float_Point3_float&) = default;
  AnimationChannel_float_Point3_float& operator=(const AnimationChannel_float_Point3_float&) = default;
};

struct TimePointKey_float {
  float time;
  float x, y, z;
};

// Body: s32 n; n x {f32 time, x, y, z}. Linear between keys.
class AnimationChannel_float_Linear_Point3_float final
    : public TypeInfoableDerived<0x3041, AnimationChannel_float_Point3_float,
                                 AnimationChannel_float_Linear_Point3_float,
                                 AnimationChannel_float_Linear_Point3_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Linear_Point3_float";

  KeyArray<TimePointKey_float> keys;

  bool load(InputStream& stream);
  Point3_float value(float t) const override;
};

// Body: s32 n; n x three segments (x, y, z), each as the Bezier float kind's.
// The x segments choose the key; each axis then solves its own time cubic.
class AnimationChannel_float_Bezier_Point3_float final
    : public TypeInfoableDerived<0x3042, AnimationChannel_float_Point3_float,
                                 AnimationChannel_float_Bezier_Point3_float,
                                 AnimationChannel_float_Bezier_Point3_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Bezier_Point3_float";
  using SegmentChannel = BezierSegmentChannel_float;
  struct Key {
    SegmentChannel axis[3];
  };

  KeyArray<Key> keys;

  bool load(InputStream& stream);
  Point3_float value(float t) const override;

  int stateSize() const override { return 12; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override;
};

// Body: three part records (u32 id under the channel family, 0 = absent,
// then the body). Part k drives slot + k; an absent part takes no state or
// cache bytes and leaves its slot alone.
class AnimationChannel_float_Channel3 final
    : public TypeInfoableDerived<0x3200, AnimationChannel_float, AnimationChannel_float_Channel3,
                                 AnimationChannel_float_Channel3_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Channel3";

  SharedPointer<AnimationChannel_float> parts[3];

  AnimationChannel_float_Channel3() = default;
  ~AnimationChannel_float_Channel3() override;
  AnimationChannel_float_Channel3(const AnimationChannel_float_Channel3&) = delete;
  AnimationChannel_float_Channel3& operator=(const AnimationChannel_float_Channel3&) = delete;

  bool load(InputStream& stream);

  int stateSize() const override;
  int cacheSize() const override;
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
};

// Body: three float part records (angles about the first, second and third
// axis of the order), then u32 order, an index into the Euler loaders
// (Xyx, Xyz, Xzx, Xzy, Yxy, Yxz, Yzx, Yzy, Zxy, Zxz, Zyx, Zyz). A record
// without all three parts or with an order outside 0 to 11 stops the
// program while loading: it could not be evaluated.
class AnimationChannel_float_IndependentEulerAngles3_float final
    : public TypeInfoableDerived<0x3201, AnimationChannel_float,
                                 AnimationChannel_float_IndependentEulerAngles3_float,
                                 AnimationChannel_float_IndependentEulerAngles3_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_IndependentEulerAngles3_float";

  SharedPointer<AnimationChannel_float> parts[3];
  std::uint32_t order = 0;

  AnimationChannel_float_IndependentEulerAngles3_float() = default;
  ~AnimationChannel_float_IndependentEulerAngles3_float() override;
  AnimationChannel_float_IndependentEulerAngles3_float(
      const AnimationChannel_float_IndependentEulerAngles3_float&) = delete;
  AnimationChannel_float_IndependentEulerAngles3_float& operator=(
      const AnimationChannel_float_IndependentEulerAngles3_float&) = delete;

  bool load(InputStream& stream);

  // The rotation of the three angles in the channel's order.
  Matrix_float rotation(float a, float b, float c) const;

  int stateSize() const override;
  int cacheSize() const override;
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  // Hands the rotation over as a quaternion, where the other forms hand the
  // 3 x 3 block.
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;

 private:
  const AnimationChannel_float_float& angle(int k) const;
};

}  // namespace Jy
