#pragma once

// The index tables through which the objects of one model register and refer
// to each other by position while the model is built, copied or inspected.
// Positions in the animatable table are the target indices of animation
// files, so the order of registration is part of the file contract.

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace Jy {

class Animatable;
class Material;

namespace Fp {
class Space;
class Transformable;
}  // namespace Fp

class ModelMeta {
 public:
  DynamicArray<Animatable*> animatables;
  DynamicArray<Fp::Space*> spaces;
  DynamicArray<Fp::Transformable*> transformables;
  // The model's materials; mesh surfaces name them by position.
  DynamicArray<Material*> materials;

  void addAnimatable(Animatable* animatable) { animatables.add(animatable); }
  void addSpace(Fp::Space* space) { spaces.add(space); }
  void addTransformable(Fp::Transformable* transformable) { transformables.add(transformable); }
  // The material's position in the table, or -1.
  std::int32_t index(const Material* material) const {
    for (std::int32_t i = 0; i < materials.count; ++i) {
      if (materials.items[i] == material) return i;
    }
    return -1;
  }
  // Appends the material unless the table holds it already.
  void addMaterial(Material* material) {
    if (index(material) < 0) materials.add(material);
  }
};

}  // namespace Jy
