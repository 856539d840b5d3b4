#pragma once

// TCB spline channels (tension, continuity, bias, with ease in and out) for
// a float and for a point, and a seeded 1-D gradient noise, optionally
// fractal over six octaves. They are evaluated directly only: no search
// cache, no blending; the noise kind also keeps float states.
//
// A TCB channel without keys (a count below 1 in the file) evaluates to 0.

#include <cstdint>

#include "jy/scene/AnimationChannel.h"
#include "jy/scene/AnimationKeys.h"
#include "jy/scene/PointChannels.h"

namespace Jy {

// The noise kind's lattice: a permutation of 0 to 255 and 256 gradients in
// [-1, 1).
extern const std::uint8_t maxNoisePermutation[256];
extern const float maxNoise1d[256];

class AnimationChannel_float_MaxTcb_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_MaxTcb_Point3_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_MaxNoise_float_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};

// The segment parameter u in [0, 1) slowed by the departing key's ease out a
// and the arriving key's ease in b (fractions of the segment).
float tcbEase(float u, float easeOut, float easeIn);

// Body: s32 n; n x 7 f32 (time, value, tension, continuity, bias, ease in,
// ease out).
class AnimationChannel_float_MaxTcb_float final
    : public TypeInfoableDerived<0x3005, AnimationChannel_float_float, AnimationChannel_float_MaxTcb_float,
                                 AnimationChannel_float_MaxTcb_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_MaxTcb_float";
  struct Key {
    float time, value, tension, continuity, bias, easeIn, easeOut;
  };

  KeyArray<Key> keys;

  bool load(InputStream& stream);

  int stateSize() const override { return 0; }
  int cacheSize() const override { return 0; }
  AnimationChannel_float* clone() const override;
  float value(float t) const override;
  void addToValues(float d) override;
  void multiplyValues(float f) override;

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  float valueState(ConstPointer& state) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override;
};

// Body: s32 n; n x 9 f32 (time, x, y, z, tension, continuity, bias, ease in,
// ease out). The float algorithm per axis, with one eased parameter.
class AnimationChannel_float_MaxTcb_Point3_float final
    : public TypeInfoableDerived<0x3043, AnimationChannel_float_Point3_float,
                                 AnimationChannel_float_MaxTcb_Point3_float,
                                 AnimationChannel_float_MaxTcb_Point3_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_MaxTcb_Point3_float";
  struct Key {
    float time, x, y, z, tension, continuity, bias, easeIn, easeOut;
  };

  KeyArray<Key> keys;

  bool load(InputStream& stream);
  Point3_float value(float t) const override;
};

// Body: u32 seed, f32 frequency, strength, offset, roughness, four unused
// 32-bit words, u8 fractal flag. Only the seed's low 8 bits count.
class AnimationChannel_float_MaxNoise_float final
    : public TypeInfoableDerived<
          0x3008, AnimationChannel_float_floatKind<AnimationChannel_float_MaxNoise_float>,
          AnimationChannel_float_MaxNoise_float, AnimationChannel_float_MaxNoise_float_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_MaxNoise_float";
  static constexpr bool searchCache = false;

  std::uint32_t seed = 0;
  float frequency = 0.0f;
  float strength = 0.0f;
  float offset = 0.0f;
  float roughness = 0.0f;
  std::uint32_t unused[4] = {0, 0, 0, 0};
  bool fractal = false;
  // Octave k weighs (2^k)^(roughness - 1); derived at load.
  float weights[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

  bool load(InputStream& stream);
  void computeWeights();

  int cacheSize() const override { return 0; }
  AnimationChannel_float* clone() const override;
  float value(float t) const override;
  float valueState(ConstPointer& state) const override;
  void addToValues(float d) override { offset += d; }
  void multiplyValues(float f) override {
    strength *= f;
    offset *= f;
  }
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override;

  // The gradient noise at y: lattice gradients at the integer part and the
  // next, blended by the smooth step of the fraction.
  static float noise(float y);
};

}  // namespace Jy
