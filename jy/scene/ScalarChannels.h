#pragma once

// The channel kinds whose value is one float or one flag: constant, linear,
// stepped list, Bezier curve and the stepped flag list. Bodies in the
// animation file follow the type id (little-endian, f32, s32 counts); keys
// are stored in ascending time order and are trusted to be.
//
// A keyed channel without keys (a count below 1 in the file) evaluates to 0
// (false for the flag list).

#include <cstdint>

#include "jy/scene/AnimationChannel.h"
#include "jy/scene/AnimationKeys.h"
#include "jy/scene/BezierSegmentChannel.h"

namespace Jy {

class AnimationChannel_float_Constant_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Linear_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_List_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Bezier_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_List_bool_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};

// Body: f32 value.
class AnimationChannel_float_Constant_float final
    : public TypeInfoableDerived<
          0x3006, AnimationChannel_float_floatKind<AnimationChannel_float_Constant_float>,
          AnimationChannel_float_Constant_float, AnimationChannel_float_Constant_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Constant_float";
  static constexpr bool searchCache = false;

  float constant = 0.0f;

  AnimationChannel_float_Constant_float() = default;
  explicit AnimationChannel_float_Constant_float(float v) { constant = v; }
  bool load(InputStream& stream);

  int cacheSize() const override { return 0; }
  AnimationChannel_float* clone() const override;
  float value(float) const override { return constant; }
  void addToValues(float d) override { constant += d; }
  void multiplyValues(float f) override { constant *= f; }
};

struct TimeValueKey_float {
  float time;
  float value;
};

// Body: s32 n; n x {f32 time, f32 value}. Linear between keys, the first
// value before them and the last at or after the last key.
class AnimationChannel_float_Linear_float final
    : public TypeInfoableDerived<
          0x3003, AnimationChannel_float_floatKind<AnimationChannel_float_Linear_float>,
          AnimationChannel_float_Linear_float, AnimationChannel_float_Linear_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Linear_float";
  static constexpr bool searchCache = false;

  KeyArray<TimeValueKey_float> keys;

  bool load(InputStream& stream);

  int cacheSize() const override { return 0; }
  AnimationChannel_float* clone() const override;
  float value(float t) const override;
  void addToValues(float d) override;
  void multiplyValues(float f) override;
};

// Body as the linear kind. Stepped: the value of the key in force at t (the
// first key's before the keys). Its states hold no readable value.
class AnimationChannel_float_List_float final
    : public TypeInfoableDerived<0x3007, AnimationChannel_float_floatKind<AnimationChannel_float_List_float>,
                                 AnimationChannel_float_List_float,
                                 AnimationChannel_float_List_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_List_float";
  static constexpr bool searchCache = false;

  KeyArray<TimeValueKey_float> keys;

  bool load(InputStream& stream);

  int cacheSize() const override { return 0; }
  AnimationChannel_float* clone() const override;
  float value(float t) const override;
  float valueState(ConstPointer& state) const override;
  void addToValues(float d) override;
  void multiplyValues(float f) override;
};

// Body: s32 n; n x segment of 8 f32 (start, c1, c2, c3, d0, d1, d2, d3). Its
// cache keeps the segment position, n meaning past the end of the last
// segment, where the value is that segment's end value.
class AnimationChannel_float_Bezier_float final
    : public TypeInfoableDerived<
          0x3004, AnimationChannel_float_floatKind<AnimationChannel_float_Bezier_float>,
          AnimationChannel_float_Bezier_float, AnimationChannel_float_Bezier_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Bezier_float";
  static constexpr bool searchCache = true;
  using SegmentChannel = BezierSegmentChannel_float;

  KeyArray<SegmentChannel> segments;

  bool load(InputStream& stream);

  int cacheSize() const override { return 4; }
  AnimationChannel_float* clone() const override;
  float value(float t) const override;
  float setToAndValue(float t, Pointer& cache) const override;
  float forwardToAndValue(float t, Pointer& cache) const override;
  void addToValues(float d) override;
  void multiplyValues(float f) override;

  // The segment position of the full search (-1 to n) and the forward one.
  std::int32_t search(float t) const;
  std::int32_t searchForward(float t, std::int32_t from) const;
  // The value at t for a position found by either search.
  float valueAt(std::int32_t position, float t) const;
};

struct TimeFlagKey {
  float time;
  bool value;
};

// Body: s32 n; n x {f32 time, u8 value} (five bytes a key; any nonzero byte
// is true). Stepped like the list kind.
class AnimationChannel_float_List_bool final
    : public TypeInfoableDerived<0x3061, AnimationChannel_float_bool, AnimationChannel_float_List_bool,
                                 AnimationChannel_float_List_bool_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_List_bool";
  // Tolerance of cut at the interval ends (the f32 nearest to 1e-4).
  static constexpr float cutEpsilon = 0.0001f;

  KeyArray<TimeFlagKey> keys;

  bool load(InputStream& stream);

  bool value(float t) const override;
  // Keeps the keys inside [from, to] and makes the flag in force at from
  // explicit with a key at from; times are not shifted.
  void cut(float from, float to) override;

  // The per-frame paths without further virtual calls (no search cache).
  void getState(float t, Pointer& state) const override { state.writeS32(value(t) ? 1 : 0); }
  void apply(float t, Animatable& animatable, int slot) const override {
    animatable.animatableSet(slot, value(t));
  }
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer&) const override {
    animatable.animatableSet(slot, value(t));
  }
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer&) const override {
    animatable.animatableSet(slot, value(t));
  }
};

}  // namespace Jy
