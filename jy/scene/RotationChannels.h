#pragma once

// Rotation and transform channel kinds: quaternion keys mixed spherically or
// linearly, translation-and-rotation keys, translation-rotation-scale (TQS)
// keys, a constant TQS, a pair of arbitrary parts on one slot and stepped
// 3 x 4 matrices. Results reach the animatable as a quaternion, a 4 x 4
// matrix or a 3 x 4 matrix.
//
// Between keys the linear kinds mix quaternions component by component and
// normalise, with no sign test: keys on opposite hemispheres turn the long
// way round, which stored animations rely on. Snapshots (interpolateState)
// are mixed along the shorter arc. A keyed channel without keys evaluates to
// the identity.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/Tuple.h"
#include "jy/scene/AnimationChannel.h"
#include "jy/scene/AnimationKeys.h"

namespace Jy {

class AnimationChannel_float_Slerp_Quaternion_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Lerp_Quaternion_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator
    : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator
    : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float_creator
    : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Transform_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Matrix3x4_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};

// The parent of the quaternion kinds (full precision and quantised). Their
// states are a quaternion mixed along the shorter arc.
class AnimationChannel_float_Quaternion_float
    : public TypeInfoableDerived<0x3080, AnimationChannel_float, AnimationChannel_float_Quaternion_float> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Quaternion_float";

 protected:
  AnimationChannel_float_Quaternion_float() = default;
  AnimationChannel_float_Quaternion_float(const AnimationChannel_float_Quaternion_float&) = default;
  AnimationChannel_float_Quaternion_float& operator=(const AnimationChannel_float_Quaternion_float&) =
      default;
};

struct TimeQuaternionKey_float {
  float time;
  Quaternion_float q;
};

// Body: s32 n; n x {f32 time, quaternion x, y, z, w}. Spherical between
// keys along the shorter arc; no search cache.
class AnimationChannel_float_Slerp_Quaternion_float final
    : public TypeInfoableDerived<0x3081, AnimationChannel_float_Quaternion_float,
                                 AnimationChannel_float_Slerp_Quaternion_float,
                                 AnimationChannel_float_Slerp_Quaternion_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Slerp_Quaternion_float";

  KeyArray<TimeQuaternionKey_float> keys;

  bool load(InputStream& stream);
  Quaternion_float value(float t) const;

  int stateSize() const override { return 16; }
  int cacheSize() const override { return 0; }
  void getState(float t, Pointer& state) const override;
  // Spherical along the shorter arc, as between keys.
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
};

// Body as the slerp kind. Normalised linear mix between keys; the cache
// keeps the key position.
class AnimationChannel_float_Lerp_Quaternion_float final
    : public TypeInfoableDerived<0x3082, AnimationChannel_float_Quaternion_float,
                                 AnimationChannel_float_Lerp_Quaternion_float,
                                 AnimationChannel_float_Lerp_Quaternion_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Lerp_Quaternion_float";

  KeyArray<TimeQuaternionKey_float> keys;

  bool load(InputStream& stream);
  Quaternion_float value(float t) const;
  Quaternion_float valueAt(std::int32_t position, float t) const;

  int stateSize() const override { return 16; }
  int cacheSize() const override { return 4; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
};

struct TimeTranslationQuaternionKey_float {
  float time;
  Tuple3_float t;
  Quaternion_float q;
};

// Body: s32 n; n x {f32 time, T, quaternion}. The transform of T and Q
// through the matrix setter; blends into a TQS entry without scale.
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float final
    : public TypeInfoableDerived<
          0x3223, AnimationChannel_float, AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator> {
 public:
  static constexpr const char* typeInfoName =
      "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float";

  KeyArray<TimeTranslationQuaternionKey_float> keys;

  bool load(InputStream& stream);
  // T and Q at a position found by either search; Q normalised unless
  // `normalise` is false (the blend form).
  void valueAt(std::int32_t position, float t, Tuple3_float& translation, Quaternion_float& q,
               bool normalise = true) const;
  std::int32_t search(float t) const;
  std::int32_t searchForward(float t, std::int32_t from) const;

  int stateSize() const override { return 28; }
  int cacheSize() const override { return 4; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override;
};

struct TimeTqsKey_float {
  float time;
  Tuple3_float t;
  Quaternion_float q;
  Tuple3_float s;
};

// Body: s32 n; n x {f32 time, T, quaternion, S}. The transform of T, Q and
// S through the matrix setter; it does not blend.
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float final
    : public TypeInfoableDerived<
          0x3224, AnimationChannel_float,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator> {
 public:
  static constexpr const char* typeInfoName =
      "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float";

  KeyArray<TimeTqsKey_float> keys;

  bool load(InputStream& stream);
  Matrix_float matrixAt(std::int32_t position, float t) const;
  void valueAt(std::int32_t position, float t, Tuple3_float& translation, Quaternion_float& q,
               Tuple3_float& scale) const;

  int stateSize() const override { return 40; }
  int cacheSize() const override { return 4; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
};

// Body: u32 flags; T when bit 0, quaternion when bit 1, S when bit 2. Parts
// whose bit is clear hold T = 0, identity, S = 1 (what the snapshot holds).
// Without a rotation it sets and blends nothing; with a rotation but no
// translation it hands only the quaternion.
class AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float final
    : public TypeInfoableDerived<
          0x3227, AnimationChannel_float,
          AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float,
          AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float_creator> {
 public:
  static constexpr const char* typeInfoName =
      "AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float";
  static constexpr std::uint32_t hasTranslation = 1;
  static constexpr std::uint32_t hasRotation = 2;
  static constexpr std::uint32_t hasScale = 4;

  std::uint32_t flags = 0;
  Tuple3_float translation{0.0f, 0.0f, 0.0f};
  Quaternion_float rotation{0.0f, 0.0f, 0.0f, 1.0f};
  Tuple3_float scale{1.0f, 1.0f, 1.0f};

  bool load(InputStream& stream);

  int stateSize() const override { return 40; }
  int cacheSize() const override { return 0; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override;
};

// Body: two part records (u32 id under the channel family, 0 = absent, then
// the body), both driving the same slot. apply ends by handing the scale
// (1, 1, 1) to the slot; the setTo and forwardTo forms do not.
class AnimationChannel_float_Transform final
    : public TypeInfoableDerived<0x3220, AnimationChannel_float, AnimationChannel_float_Transform,
                                 AnimationChannel_float_Transform_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Transform";

  SharedPointer<AnimationChannel_float> parts[2];

  AnimationChannel_float_Transform() = default;
  ~AnimationChannel_float_Transform() override;
  AnimationChannel_float_Transform(const AnimationChannel_float_Transform&) = delete;
  AnimationChannel_float_Transform& operator=(const AnimationChannel_float_Transform&) = delete;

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

struct TimeMatrix3x4Key_float {
  float time;
  float m[12];
};

// Body: s32 n; n x {f32 time, 12 f32}: rows X, Y, Z and the translation.
// Stepped: the key in force at t (the first before the keys).
class AnimationChannel_float_Matrix3x4 final
    : public TypeInfoableDerived<0x3221, AnimationChannel_float, AnimationChannel_float_Matrix3x4,
                                 AnimationChannel_float_Matrix3x4_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Matrix3x4";

  KeyArray<TimeMatrix3x4Key_float> keys;

  bool load(InputStream& stream);
  // The twelve values in force at a position found by either search.
  const float* valuesAt(std::int32_t position) const;

  int stateSize() const override { return 48; }
  int cacheSize() const override { return 4; }
  void getState(float t, Pointer& state) const override;
  // Rotations along the shorter arc, translations mixed, scale dropped.
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override;
};

}  // namespace Jy
