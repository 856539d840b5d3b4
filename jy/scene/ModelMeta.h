#pragma once

// The index tables through which the objects of one model register and refer
// to each other by position while the model is built, copied or inspected:
// a node names another node by its position in the spaces table, a mesh
// surface its material by its position in the materials table. Positions in
// the animatable table are the target indices of animation files, so the
// order of registration is part of the file contract: every add returns the
// position an object already has, so registering twice is harmless.
//
// tModelMeta holds the node-side tables and the model-wide components;
// ModelMeta adds textures, materials, animatables and the model file's base
// path.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Material.h"
#include "jy/scene/PositionIndex.h"

namespace Jy {

class Animatable;
class InputStream;

namespace Fp {
class ModelComponent;
class Processable;
class RenderableSurface;
class Space;
class Transformable;
struct Tc;
}  // namespace Fp

template <class C>
class tModelMeta {
 public:
  DynamicArray<Fp::Space*> spaces;
  DynamicArray<Fp::Transformable*> transformables;
  DynamicArray<Fp::Processable*> processables;
  // Owned: deleted with the meta.
  DynamicArray<Fp::ModelComponent*> components;
  DynamicArray<Fp::RenderableSurface*> renderableSurfaces;

  tModelMeta() = default;
  ~tModelMeta();
  tModelMeta(const tModelMeta&) = delete;
  tModelMeta& operator=(const tModelMeta&) = delete;

  // The object's position, appending it first when absent (by identity).
  // The tables change only through these, forgetIn and emptying.
  std::int32_t addSpace(Fp::Space& space) { return addOnce(spaces, spacesIndex_, &space); }
  std::int32_t addTransformable(Fp::Transformable& transformable) {
    return addOnce(transformables, transformablesIndex_, &transformable);
  }
  std::int32_t addProcessable(Fp::Processable& processable) {
    return addOnce(processables, processablesIndex_, &processable);
  }
  std::int32_t addRenderableSurface(Fp::RenderableSurface& surface) {
    return addOnce(renderableSurfaces, surfacesIndex_, &surface);
  }

  // The position; an absent object stops the program.
  std::int32_t indexOfSpace(const Fp::Space& space) const;
  // The position, or -1 for a node outside the model.
  std::int32_t findIndexOfSpace(const Fp::Space& space) const { return find(spaces, spacesIndex_, &space); }
  std::int32_t indexOfTransformable(const Fp::Transformable& transformable) const;

  // The component whose class has exactly this type id, made (empty) and
  // appended when the table holds none; an id no component class is
  // registered under stops the program.
  Fp::ModelComponent& addModelComponent(unsigned int typeId);
  // The component whose class has exactly this type id: none stops the
  // program; the find form answers null.
  Fp::ModelComponent& getModelComponentByTypeId(unsigned int typeId) const;
  Fp::ModelComponent* findModelComponentByTypeId(unsigned int typeId) const;

  // Reads the components table: a u32 count, then that many component
  // records, appended in order. False when the count cannot fit the data
  // left, an entry has id 0 or an unknown kind, or a record is unusable.
  bool load(InputStream& stream);

  // Gives each table room for its own count plus the other meta's count of
  // the same table (exactly that, when more than the present capacity).
  void reserveFor(const tModelMeta& other);

  // Takes an object that is going away (a record that failed) out of a
  // table; positions after it move down.
  template <class T, class U>
  static void forgetIn(DynamicArray<T*>& table, const U* object) {
    for (std::int32_t i = table.count - 1; i >= 0; --i) {
      if (table.items[i] == object) table.removeAt(i);
    }
  }

 protected:
  template <class T>
  static const void* keyOf(T* item) {
    return item;
  }
  template <class T>
  static const void* keyOf(const SharedPointer<T>& item) {
    return item.get();
  }
  // The object's position in the table, or -1.
  template <class Item>
  static std::int32_t find(const DynamicArray<Item>& table, PositionIndex& index, const void* object) {
    return index.find(table.items, table.count, object, [](const Item& item) { return keyOf(item); });
  }
  template <class Item, class T>
  static std::int32_t addOnce(DynamicArray<Item>& table, PositionIndex& index, T* object) {
    const std::int32_t at = find(table, index, object);
    if (at >= 0) return at;
    table.add(Item(object));
    return table.count - 1;
  }
  template <class T, class U>
  static void reserveBeside(DynamicArray<T>& table, const DynamicArray<U>& other) {
    table.reserve(table.count + other.count);
  }

 private:
  mutable PositionIndex spacesIndex_;
  mutable PositionIndex transformablesIndex_;
  PositionIndex processablesIndex_;
  PositionIndex surfacesIndex_;
};

extern template class tModelMeta<Fp::Tc>;

class ModelMeta final : public tModelMeta<Fp::Tc>, public MaterialTable {
 public:
  // Indices of the model's textures in the texture registry.
  DynamicArray<std::int32_t> textures;
  // The model's materials, one counted reference each.
  DynamicArray<SharedPointer<Material>> materials;
  DynamicArray<Animatable*> animatables;
  // The directory of the model file with its final separator; empty when
  // none.
  String basePath;

  ModelMeta() = default;

  std::int32_t addTexture(std::int32_t texture);
  std::int32_t addAnimatable(Animatable& animatable) {
    return addOnce(animatables, animatablesIndex_, &animatable);
  }
  // The material's position, appending (and counting) it first when absent.
  std::int32_t add(Material& material) override;
  ModelMeta* modelMeta() override { return this; }
  // The material's position; an absent material stops the program.
  std::int32_t index(const Material& material) const;
  // How a copy finds its material: the entry of this meta at the position
  // the material has in the source's. A material the source does not list,
  // or a position this meta leaves empty, stops the program.
  Material& mapped(const ModelMeta& source, const Material& material) const;

  // Reads the materials table: a u32 count; the table takes that size and
  // each slot, in order, the material its record makes, registered with the
  // material registry. False when the count cannot fit the data left, an
  // entry has id 0 or an unknown or abstract kind, or a record is unusable.
  bool load_(InputStream& stream);

  // A file name stored in the model made into a file-system path: the base
  // path before it, unless there is none, the name begins with '/' or it
  // names a package entry (holds '|').
  String fullPath(const PureString& name) const;

  // The base tables, then materials and animatables, as tModelMeta's.
  void reserveFor(const ModelMeta& other);

 private:
  PositionIndex animatablesIndex_;
  mutable PositionIndex materialsIndex_;
};

}  // namespace Jy
