#pragma once

// Rotation, translation-rotation and translation-rotation-scale (TQS) keys
// in a compact stream: key times as 16-bit ticks at a fixed rate, coded as
// steps from key to key; quaternions as three signed 16-bit components with
// the largest one rebuilt; translations and scales as unsigned 16-bit steps
// of a per-channel grid. After dequantisation they evaluate like the full
// precision kinds, and may carry a constant translation or scale.
//
// Body header: f32 rate (ticks per unit of channel time); translation offset
// and step (3 f32 each; not for the rotation kind); scale offset and step
// (TQS only); s32 count word, whose bit 31 announces a u32 flags word and
// the constant parts it selects (rotation kind: bit 0 translation, bit 1
// scale; translation-rotation kind: bit 0 scale; TQS: no flags); u16 e0 and
// e1 (the standard tick steps are e0 + 1 and e1 + 1); then the keys.
//
// A channel without keys evaluates to the identity rotation with translation
// 0 and scale 1 (the rotation kind keeps its constant parts).

#include <cstdint>

#include "jy/core/Tuple.h"
#include "jy/scene/AnimationChannel.h"
#include "jy/scene/AnimationKeys.h"
#include "jy/scene/RotationChannels.h"

namespace Jy {

// One decoded key; the rotation kind leaves t and s 0, the translation-
// rotation kind s.
struct QuantisedKey {
  std::uint16_t tick;
  std::uint16_t t[3];
  std::int16_t q[4];  // x, y, z, w in steps of 1/32767
  std::uint16_t s[3];
};

// The integer nearest to sqrt(32767^2 - a^2 - b^2 - c^2), 0 when that is not
// positive: the quaternion component a key stream leaves out.
std::int32_t quantisedCalcOther(std::int32_t a, std::int32_t b, std::int32_t c);

// What the three kinds share: the grid, the constant parts and the keys.
class QuantisedTrack {
 public:
  enum class Kind { rotation, translationRotation, tqs };

  // The dequantised (or mixed) value at one position.
  struct Sample {
    Tuple3_float translation;
    Quaternion_float rotation;
    Tuple3_float scale;
  };

  // 1/32767 as the nearest f32.
  static constexpr float quaternionStep = 1.0f / 32767.0f;

  float rate = 0.0f;
  float inverseRate = 0.0f;
  Tuple3_float translationOffset{0.0f, 0.0f, 0.0f};
  Tuple3_float translationStep{0.0f, 0.0f, 0.0f};
  Tuple3_float scaleOffset{0.0f, 0.0f, 0.0f};
  Tuple3_float scaleStep{0.0f, 0.0f, 0.0f};
  std::uint32_t flags = 0;
  Tuple3_float constantTranslation{0.0f, 0.0f, 0.0f};
  Tuple3_float constantScale{1.0f, 1.0f, 1.0f};
  std::uint16_t e0 = 0;
  std::uint16_t e1 = 0;
  KeyArray<QuantisedKey> keys;

  bool load(InputStream& stream, Kind kind);
  // Decodes count keys of the stream (the header already read).
  bool decodeKeys(InputStream& stream, Kind kind, std::int32_t count);

  // Positions as in the other keyed kinds, in ticks: x = rate * t.
  std::int32_t search(float t) const;
  std::int32_t searchForward(float t, std::int32_t from) const;
  // The value at a position; between keys the quaternion is normalised, or
  // for blending (normalise false) only scaled by the step.
  Sample sample(std::int32_t position, float t, bool normalise) const;
  // The cached forms: full or forward search, recorded in the cache.
  Sample setTo(float t, Pointer& cache, bool normalise) const;
  Sample forwardTo(float t, Pointer& cache, bool normalise) const;
};

class AnimationChannel_float_Lerp_Quaternion_float_A_creator : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A_creator
    : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A_creator
    : public AnimationChannel_creator {
 public:
  AnimationChannel* create(InputStream& stream) const override;
};

// The shared operations of the three kinds; Derived says how a sample
// reaches the animatable and the blender.
template <class Derived, class Base = AnimationChannel_float>
class QuantisedChannel : public Base {
 public:
  QuantisedTrack track;

  int cacheSize() const override { return 4; }
  void apply(float t, Animatable& animatable, int slot) const override {
    self().put(track.sample(track.keys.count < 1 ? -1 : track.search(t), t, true), animatable, slot);
  }
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override {
    self().put(track.setTo(t, cache, true), animatable, slot);
  }
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override {
    self().put(track.forwardTo(t, cache, true), animatable, slot);
  }
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override {
    return blender.add_tqs(&animatable, slot);
  }
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override {
    self().blend(track.setTo(t, cache, false), blender, entry, weight);
  }
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override {
    self().blend(track.forwardTo(t, cache, false), blender, entry, weight);
  }

 protected:
  QuantisedChannel() = default;
  QuantisedChannel(const QuantisedChannel&) = default;
  QuantisedChannel& operator=(const QuantisedChannel&) = default;
  QuantisedTrack::Sample sampleAt(float t) const {
    return track.sample(track.keys.count < 1 ? -1 : track.search(t), t, true);
  }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// The rotation kind: flags 0 hand the quaternion; otherwise the transform of
// the constant translation, the quaternion and (flag bit 1) the constant
// scale through the matrix setter.
class AnimationChannel_float_Lerp_Quaternion_float_A final
    : public TypeInfoableDerived<0x3083,
                                 QuantisedChannel<AnimationChannel_float_Lerp_Quaternion_float_A,
                                                  AnimationChannel_float_Quaternion_float>,
                                 AnimationChannel_float_Lerp_Quaternion_float_A,
                                 AnimationChannel_float_Lerp_Quaternion_float_A_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_Lerp_Quaternion_float_A";

  bool load(InputStream& stream) { return track.load(stream, QuantisedTrack::Kind::rotation); }
  void put(const QuantisedTrack::Sample& sample, Animatable& animatable, int slot) const;
  void blend(const QuantisedTrack::Sample& sample, Fp::AnimationBlender& blender, int entry,
             float weight) const;

  int stateSize() const override { return 16; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
};

// The translation-rotation kind: the transform of T and the quaternion, with
// the constant scale when flag bit 0 is set.
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A final
    : public TypeInfoableDerived<
          0x3225, QuantisedChannel<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A>,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A_creator> {
 public:
  static constexpr const char* typeInfoName =
      "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A";

  bool load(InputStream& stream) { return track.load(stream, QuantisedTrack::Kind::translationRotation); }
  void put(const QuantisedTrack::Sample& sample, Animatable& animatable, int slot) const;
  void blend(const QuantisedTrack::Sample& sample, Fp::AnimationBlender& blender, int entry,
             float weight) const;

  int stateSize() const override { return 28; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
};

// The TQS kind: the transform of T, the quaternion and S.
class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A final
    : public TypeInfoableDerived<
          0x3226,
          QuantisedChannel<
              AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A>,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A_creator> {
 public:
  static constexpr const char* typeInfoName =
      "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A";

  bool load(InputStream& stream) { return track.load(stream, QuantisedTrack::Kind::tqs); }
  void put(const QuantisedTrack::Sample& sample, Animatable& animatable, int slot) const;
  void blend(const QuantisedTrack::Sample& sample, Fp::AnimationBlender& blender, int entry,
             float weight) const;

  int stateSize() const override { return 40; }
  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
};

}  // namespace Jy
