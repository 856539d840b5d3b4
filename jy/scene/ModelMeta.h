#pragma once

// The index tables through which the objects of one model register and refer
// to each other by position while the model is built, copied or inspected.
// Positions in the animatable table are the target indices of animation
// files, so the order of registration is part of the file contract: every
// add returns the position an object already has, so registering twice is
// harmless.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/Material.h"

namespace Jy {

class Animatable;

namespace Fp {
class MeshCollection;
class Space;
class Transformable;
}  // namespace Fp

class ModelMeta {
 public:
  DynamicArray<Animatable*> animatables;
  DynamicArray<Fp::Space*> spaces;
  DynamicArray<Fp::Transformable*> transformables;
  // The model's materials, one counted reference each; mesh surfaces name
  // them by position.
  DynamicArray<SharedPointer<Material>> materials;
  // The model's mesh collection, which mesh nodes name meshes in by
  // position; null while the model has none. Not owned.
  Fp::MeshCollection* meshCollection = nullptr;

  std::int32_t addAnimatable(Animatable* animatable) { return addOnce(animatables, animatable); }
  std::int32_t addSpace(Fp::Space* space) { return addOnce(spaces, space); }
  std::int32_t addTransformable(Fp::Transformable* transformable) {
    return addOnce(transformables, transformable);
  }
  // The material's position in the table, or -1.
  std::int32_t index(const Material* material) const {
    for (std::int32_t i = 0; i < materials.count; ++i) {
      if (materials.items[i].get() == material) return i;
    }
    return -1;
  }
  // Appends (and counts) the material unless the table holds it already.
  std::int32_t addMaterial(Material* material) {
    const std::int32_t at = index(material);
    if (at >= 0) return at;
    materials.add(SharedPointer<Material>(material));
    return materials.count - 1;
  }

  // Takes an object that is going away (a record that failed) out of a
  // table; positions after it move down.
  template <class T, class U>
  static void forgetIn(DynamicArray<T*>& table, const U* object) {
    for (std::int32_t i = table.count - 1; i >= 0; --i) {
      if (table.items[i] == object) table.removeAt(i);
    }
  }

 private:
  template <class T, class U>
  static std::int32_t find(const DynamicArray<T*>& table, const U* object) {
    for (std::int32_t i = 0; i < table.count; ++i) {
      if (table.items[i] == object) return i;
    }
    return -1;
  }
  template <class T>
  static std::int32_t addOnce(DynamicArray<T*>& table, T* object) {
    const std::int32_t at = find(table, object);
    if (at >= 0) return at;
    table.add(object);
    return table.count - 1;
  }
};

}  // namespace Jy
