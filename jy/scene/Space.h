#pragma once

// The node tree of a model: Fp::Space is the node base (tree links, name,
// visibility, dirty flags, world matrix), Fp::Transformable the node with a
// local transform. Every node is an Animatable of category 0x200000 named by
// its node name, so animations drive node visibility and transforms.
//
// World matrices and effective visibility are computed lazily: a change marks
// the node and its subtree dirty, and the next read recomputes the chain of
// stale ancestors from the top. Invariant: a node's set dirty bits are set on
// every descendant too, so marking stops at children that already have them.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Renderable.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {

class Scene;
class Space;

// The creator interface of the node family: builds a node of one class from
// its record in a model file, or answers null when the record cannot be
// used. The base serves the abstract kinds, which no record may name.
class Space_creator {
 public:
  Space_creator() = default;
  virtual ~Space_creator() = default;
  virtual Space* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  Space_creator(const Space_creator&) = default;
  Space_creator& operator=(const Space_creator&) = default;
};

class Space : public Animatable, public TypeInfoableRoot<0x1000, Space, Space_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::Space";

  // Dirty bits: a set bit means the value is out of date.
  static constexpr std::uint32_t dirtyWorldMatrix = 1u << 0;
  static constexpr std::uint32_t dirtyConstraints = 1u << 1;
  // Everything that depends on the transform (derived classes keep their own
  // caches in bits 2 to 15).
  static constexpr std::uint32_t dirtyTransform = 0xFFFFu;
  static constexpr std::uint32_t dirtyVisibility = 1u << 16;
  static constexpr std::uint32_t dirtyAll = 0xFFFFFFFFu;

  Space* previousSibling = nullptr;
  Space* nextSibling = nullptr;
  Space* parent = nullptr;
  Space* firstChild = nullptr;
  Space* lastChild = nullptr;
  IString name;
  // Bit 0 selects the node for restricted render passes.
  std::uint32_t nodeFlags = 0;
  // Selects nodes for Scene::add_userFlagContains.
  std::uint32_t userFlags = 0;
  // Kept and copied with the node, never interpreted by the engine.
  String userText;
  DynamicArray<std::uint8_t> userData;
  // For the application (the table host keeps its physics object in the
  // first); copied with the node, never read by the engine.
  void* appSlots[4] = {nullptr, nullptr, nullptr, nullptr};
  // What the node draws; null for nodes that draw nothing.
  SharedPointer<Renderable> renderable;
  std::uint32_t dirtyFlags = dirtyAll;
  bool visible = true;
  bool renderEnabled = true;

  // Copy flag: the copy shares the source's name (otherwise it has none).
  static constexpr std::uint32_t cloneShareName = 1u << 0;

  Space() = default;
  explicit Space(const PureString& nodeName) : name(nodeName) {}
  // Detaches the node from its parent and its children, which become roots;
  // nothing else is deleted.
  ~Space() override;
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  // Animatable: category 0x200000, the node name; the flag and the float
  // setter (any slot) set visibility, a float counting as visible above 0.5.
  std::uint32_t animatableCategory() const override { return categorySpace; }
  const IString* animatableName() const override { return &name; }
  void animatableSet(int slot, bool value) override;
  void animatableSet(int slot, float value) override;
  using Animatable::animatableSet;

  // Registers the node: its space entry, then its animatable entry.
  virtual void addTo(ModelMeta& meta);
  using Animatable::addTo;
  // Scene membership: a node with a renderable hands over to it; cameras
  // and lights join the scene's lists.
  virtual void addTo(Scene& scene);
  virtual void removeFrom(Scene& scene);

  // A new detached node of the same class with the same data; the metas map
  // references from the source model's tables to the copy's. Kinds that
  // cannot be copied stop.
  virtual Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const;

  // Reads a node record: its u32 type id, then that kind's fields. True with
  // a new node, or with null for id 0; false for an unknown or abstract kind
  // and for a record that cannot be used.
  static bool ecreateStored(InputStream& stream, ModelMeta& meta, Space*& node);

  // Reads the node part of a record (flags, name, node and user flags, user
  // text and data), registering the node first. False when a length does
  // not fit the data left.
  bool loadSpace_(InputStream& stream, ModelMeta& meta);

  // The child becomes this node's last child; it must have no parent.
  void appendChild(Space& child);
  // Detaches the node from its parent; its subtree stays with it.
  void remove();

  // Marks the node and every child lacking some bit of the mask.
  virtual void setDirty_(std::uint32_t mask);
  // The same, only when this node lacks some bit of the mask.
  void setDirty(std::uint32_t mask) {
    if ((dirtyFlags & mask) != mask) setDirty_(mask);
  }

  // Sets the node's own visibility; a change makes the visibility of the
  // subtree stale.
  void setVisible(bool value);
  // Whether the node and all its ancestors are visible.
  bool isVisible() const;

  // The world matrix, recomputed first when it is stale.
  const Matrix_float& worldMatrix() const;

 protected:
  // Copies the node part into a fresh copy: the name when the flags say so,
  // node and user flags, user text and data, application slots, visibility
  // and the render switch; the copy starts with every dirty bit set.
  void copyTo_(Space& copy, std::uint32_t flags) const;
  // Brings m_worldMatrix up to date (it does not clear the dirty bit).
  virtual void calculateWorldMatrix_() const = 0;

  mutable Matrix_float m_worldMatrix = Matrix_float::identity;

 private:
  mutable bool m_visibilityCache = true;
};

// The creator of a transform node kind T: reads the transform node's part,
// then T's own fields (T::loadOwn_). A record that cannot be used gives null
// and leaves nothing registered in the meta.
template <class T>
class Node_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) const override;
};

// Takes the freshly read node back out of the meta and deletes it when its
// record failed; otherwise hands it on.
Space* finishNodeCreate_(Space* node, bool ok, ModelMeta& meta);

// A node with a local transform relative to its parent.
class Transformable : public TypeInfoableDerived<0x1001, Space, Transformable, Node_creator<Transformable>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable";

  // Float slots of a transform node.
  static constexpr int slotTranslationX = 0;
  static constexpr int slotTranslationY = 1;
  static constexpr int slotTranslationZ = 2;
  static constexpr int slotVisibility = 16;

  Matrix_float localMatrix = Matrix_float::identity;

  Transformable() = default;
  explicit Transformable(const PureString& nodeName) : TypeInfoableDerived(nodeName) {}

  // Float slots 0, 1, 2 set the translation x, y, z and slot 16 visibility;
  // other float slots are not used. The other setters ignore the slot: the
  // point is the translation, the quaternion the rotation (as the upper 3 x 3,
  // not normalised), the scale multiplies the three axis rows, the matrix
  // replaces the local matrix, the 3 x 3 form its upper 3 x 3 and the 3 x 4
  // form that block and the translation. A transform change marks the
  // subtree dirty.
  void animatableSet(int slot, float value) override;
  void animatableSet(int slot, const Point3_float& value) override;
  void animatableSet(int slot, const Quaternion_float& value) override;
  void animatableSet(int slot, const Scale3_float& value) override;
  void animatableSet(int slot, const Matrix_float& value) override;
  void animatableSet_3x3(int slot, const Matrix_float& value) override;
  void animatableSet_3x4(int slot, const float* values) override;
  using Space::animatableSet;

  // The Space registration, then the transformable entry.
  void addTo(ModelMeta& meta) override;
  using Space::addTo;

  // Sets the local matrix so that the world matrix becomes the given one.
  void setWorldMatrix(const Matrix_float& world);

  // A plain transform node with the node part and the local matrix.
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;

  // Reads the transform node's part of a record: the node part, then the
  // local matrix and the constraint records ended by a 0 id. Every record
  // of a transform kind starts with it. False on a short or unusable record.
  bool loadTransformable_(InputStream& stream, ModelMeta& meta);
  // The kind's own fields after the transform part; a plain transform node
  // has none.
  bool loadOwn_(InputStream&, ModelMeta&) { return true; }

 protected:
  void calculateWorldMatrix_() const override;
  // copyTo_ and the local matrix.
  void copyTransformTo_(Transformable& copy, std::uint32_t flags) const;
};

template <class T>
Space* Node_creator<T>::create(InputStream& stream, ModelMeta& meta) const {
  T* node = new T;
  bool ok = false;
  // A stop raised by a short read inside the loaders (a test or fuzz handler
  // that unwinds) must not lose the node either.
  struct Guard {
    T*& node;
    bool& ok;
    ModelMeta& meta;
    ~Guard() {
      if (node != nullptr) finishNodeCreate_(node, ok, meta);
    }
  } guard{node, ok, meta};
  ok = node->loadTransformable_(stream, meta) && node->loadOwn_(stream, meta);
  Space* result = finishNodeCreate_(node, ok, meta);
  node = nullptr;
  return result;
}

}  // namespace Fp
}  // namespace Jy
