#pragma once

// Keyframe channels. Every channel stored in an animation file is an object
// of one channel kind, made by the kind's creator from the stream once the
// loader has read the kind's type id (the registry is listed in
// AnimationChannelRegistry.cpp). A channel is shared: the animation holds one
// reference and every instance binding another; the count starts at 0.
//
// A channel is evaluated at a channel time t and hands its value to one
// (animatable, slot) through the setter of its value type. It never keeps
// per-playback data itself: positions of the key search live in a cache and
// snapshots in a state buffer, both owned by the caller and shared by all
// channels of an instance, each channel using its own stateSize() or
// cacheSize() bytes in binding order through a moving cursor.

#include <cstdint>

#include "jy/core/Pointer.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/AnimationBlender.h"

namespace Jy {

class InputStream;

class AnimationChannel;

// The creator interface of the channel family. The base serves the root and
// the abstract kinds, which no record may name.
class AnimationChannel_creator {
 public:
  AnimationChannel_creator() = default;
  virtual ~AnimationChannel_creator() = default;
  // A new channel (count 0) with its record read from the stream; null for
  // a record that is short or damaged, and for the abstract kinds.
  virtual AnimationChannel* create(InputStream& stream) const;

 protected:
  AnimationChannel_creator(const AnimationChannel_creator&) = default;
  AnimationChannel_creator& operator=(const AnimationChannel_creator&) = default;
};

class AnimationChannel : public SharedObject,
                         public TypeInfoableRoot<0x3000, AnimationChannel, AnimationChannel_creator> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel";

  AnimationChannel() = default;
  virtual ~AnimationChannel();

 protected:
  AnimationChannel(const AnimationChannel&) = default;
  AnimationChannel& operator=(const AnimationChannel&) = default;
};

// Channels whose time axis is a float: the interface every kind implements.
class AnimationChannel_float : public TypeInfoableDerived<0x3001, AnimationChannel, AnimationChannel_float> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float";

  // Reads a channel record: the u32 type id, then (unless it is 0) the body
  // by the kind's creator. True with the new channel, or with null for id 0;
  // false, with null, for a short or damaged record, an id outside this
  // family and an abstract kind.
  static bool ecreateStored(InputStream& stream, AnimationChannel_float*& channel);
  // The creator of a stored id, following aliases; null for an id that no
  // kind of this family has (0 included).
  static const AnimationChannel_creator* findCreator(unsigned int id);
  // The registry entries of every channel kind this program reads, parents
  // before children (AnimationChannelRegistry.cpp).
  struct KindList {
    const TypeInfo* const* entries;
    int count;
  };
  static KindList registeredKinds();

  // Bytes written to an animation state and kept in an iterator's cache.
  virtual int stateSize() const = 0;
  virtual int cacheSize() const = 0;
  // A new channel of the same kind with copied keys and count 0; kinds that
  // cannot be copied stop the program.
  virtual AnimationChannel_float* clone() const;
  // Trims the channel to [from, to]; no effect for most kinds.
  virtual void cut(float from, float to);

  // The state at t, written at the cursor.
  virtual void getState(float t, Pointer& state) const = 0;
  // One state from a and one from b, interpolated (0 gives a, 1 gives b).
  virtual void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const = 0;
  virtual void applyState(ConstPointer& state, Animatable& animatable, int slot) const = 0;

  // The value at t, set on the slot; no cache.
  virtual void apply(float t, Animatable& animatable, int slot) const = 0;
  // The same with a search from scratch whose position is recorded in the
  // cache. The base serves kinds without a cache: it calls apply.
  virtual void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const;
  // The same, continuing the search forward from the recorded position; t is
  // not earlier than at the previous call on this cache.
  virtual void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const;

  // The blender entry this channel adds to; kinds that do not blend stop.
  virtual int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const;
  virtual void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                             Pointer& cache) const;
  virtual void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                                 Pointer& cache) const;

 protected:
  AnimationChannel_float() = default;
  AnimationChannel_float(const AnimationChannel_float&) = default;
  AnimationChannel_float& operator=(const AnimationChannel_float&) = default;
};

// Kinds with one float value; the state is that float and blending uses a
// float entry. Kinds without a cache answer setToAndValue and
// forwardToAndValue with value(t) and leave the cursor alone.
class AnimationChannel_float_float
    : public TypeInfoableDerived<0x3002, AnimationChannel_float, AnimationChannel_float_float> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_float";

  virtual float value(float t) const = 0;
  virtual float setToAndValue(float t, Pointer& cache) const;
  virtual float forwardToAndValue(float t, Pointer& cache) const;
  virtual float valueState(ConstPointer& state) const;
  virtual void addToValues(float d) = 0;
  virtual void multiplyValues(float f) = 0;

  int stateSize() const override { return 4; }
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

 protected:
  AnimationChannel_float_float() = default;
  AnimationChannel_float_float(const AnimationChannel_float_float&) = default;
  AnimationChannel_float_float& operator=(const AnimationChannel_float_float&) = default;
};

// The per-frame paths of a final single-float kind T, calling T's own
// evaluation directly instead of through further virtual calls. It sits
// between AnimationChannel_float_float and T:
//   class K final : public TypeInfoableDerived<Id, AnimationChannel_float_floatKind<K>, K, K_creator>
// T defines value(t); when T::searchCache is true it also defines
// setToAndValue and forwardToAndValue, which keep the search position.
template <class T>
class AnimationChannel_float_floatKind : public AnimationChannel_float_float {
 public:
  void getState(float t, Pointer& state) const override { state.writeFloat(self().T::value(t)); }
  void apply(float t, Animatable& animatable, int slot) const override {
    animatable.animatableSet(slot, self().T::value(t));
  }
  void setToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override {
    animatable.animatableSet(slot, setTo(t, cache));
  }
  void forwardToAndApply(float t, Animatable& animatable, int slot, Pointer& cache) const override {
    animatable.animatableSet(slot, forwardTo(t, cache));
  }
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override {
    blender.blend_float(entry, weight, setTo(t, cache));
  }
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override {
    blender.blend_float(entry, weight, forwardTo(t, cache));
  }

 protected:
  AnimationChannel_float_floatKind() = default;
  AnimationChannel_float_floatKind(const AnimationChannel_float_floatKind&) = default;
  AnimationChannel_float_floatKind& operator=(const AnimationChannel_float_floatKind&) = default;

 private:
  const T& self() const { return static_cast<const T&>(*this); }
  float setTo(float t, Pointer& cache) const {
    if constexpr (T::searchCache) {
      return self().T::setToAndValue(t, cache);
    } else {
      return self().T::value(t);
    }
  }
  float forwardTo(float t, Pointer& cache) const {
    if constexpr (T::searchCache) {
      return self().T::forwardToAndValue(t, cache);
    } else {
      return self().T::value(t);
    }
  }
};

// Kinds with one flag; the state is an s32 0 or 1 and blending adds 1.0 or
// 0.0 to a float entry.
class AnimationChannel_float_bool
    : public TypeInfoableDerived<0x3060, AnimationChannel_float, AnimationChannel_float_bool> {
 public:
  static constexpr const char* typeInfoName = "AnimationChannel_float_bool";

  virtual bool value(float t) const = 0;

  int stateSize() const override { return 4; }
  int cacheSize() const override { return 0; }
  void getState(float t, Pointer& state) const override;
  // The second state, whatever the weight: a flag does not mix.
  void interpolateState(Pointer& out, float weight, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& animatable, int slot) const override;
  void apply(float t, Animatable& animatable, int slot) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& animatable, int slot) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                     Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry, float weight,
                         Pointer& cache) const override;

 protected:
  AnimationChannel_float_bool() = default;
  AnimationChannel_float_bool(const AnimationChannel_float_bool&) = default;
  AnimationChannel_float_bool& operator=(const AnimationChannel_float_bool&) = default;
};

}  // namespace Jy
