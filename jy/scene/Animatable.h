#pragma once

// What an animation drives. An animatable exposes numbered slots, each taking
// values of one kind (flag, float, point, quaternion, scale, matrix); a bound
// channel calls the setter of its value type with its slot number and the
// animatable decides what the slot means. Setters a class does not take stop
// the program: binding a channel of the wrong value type is a data error.
//
// An animatable is found from an animation file either by its position in the
// model's animatable table or by (category, name); see Fp::Animation.

#include <cstdint>

#include "jy/core/IString.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"

namespace Jy {

class ModelMeta;
class MorphemeInstance;

class Animatable {
 public:
  // Categories (animatableCategory) stored in animation files. Anything below
  // maxIndexTarget is an index into a model's animatable table instead.
  static constexpr std::uint32_t categorySpace = 0x200000;
  static constexpr std::uint32_t categoryEffectMaterial = 0x201000;
  static constexpr std::uint32_t categoryParticleEmitter = 0x202000;
  static constexpr std::uint32_t categorySkeleton = 0xFFFFFFFF;
  static constexpr std::int32_t maxIndexTarget = 0x100000;

  Animatable() = default;
  virtual ~Animatable();

  virtual std::uint32_t animatableCategory() const;
  // The interned name inside the category.
  virtual const IString* animatableName() const;
  // The object that really receives values for the slot; it may rewrite the
  // slot. The base keeps both.
  virtual Animatable* animatableForward(int& slot);
  // Whether the slot names something of this object; bindings drop slots
  // that do not (an animation made for another model), so no setter is
  // called with them. The base takes every slot.
  virtual bool animatableAccepts(int slot) const;

  virtual void animatableSet(int slot, bool value);
  virtual void animatableSet(int slot, float value);
  virtual void animatableSet(int slot, const Point3_float& value);
  virtual void animatableSet(int slot, const Quaternion_float& value);
  virtual void animatableSet(int slot, const Scale3_float& value);
  virtual void animatableSet(int slot, const Matrix_float& value);
  // Only the upper-left 3 x 3 block of the matrix counts.
  virtual void animatableSet_3x3(int slot, const Matrix_float& value);
  // Twelve floats: rows X, Y and Z of three values each, then the translation.
  virtual void animatableSet_3x4(int slot, const float* values);
  // Hook of an external skeletal-animation runtime; unused.
  virtual void addTo(MorphemeInstance& instance);

  // Appends this object to the meta's animatable table, whose positions are
  // the indices animation files address.
  void addTo(ModelMeta& meta);

 protected:
  Animatable(const Animatable&) = default;
  Animatable& operator=(const Animatable&) = default;
};

}  // namespace Jy
