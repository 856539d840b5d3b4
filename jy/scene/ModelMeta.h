#pragma once

// The index tables through which the objects of one model register and refer
// to each other by position while the model is built, copied or inspected.
// Positions in the animatable table are the target indices of animation
// files, so the order of registration is part of the file contract.

#include "jy/containers/DynamicArray.h"

namespace Jy {

class Animatable;

namespace Fp {
class Space;
class Transformable;
}  // namespace Fp

class ModelMeta {
 public:
  DynamicArray<Animatable*> animatables;
  DynamicArray<Fp::Space*> spaces;
  DynamicArray<Fp::Transformable*> transformables;

  void addAnimatable(Animatable* animatable) { animatables.add(animatable); }
  void addSpace(Fp::Space* space) { spaces.add(space); }
  void addTransformable(Fp::Transformable* transformable) { transformables.add(transformable); }
};

}  // namespace Jy
