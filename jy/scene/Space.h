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

#include "jy/core/IString.h"
#include "jy/core/Matrix.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {

class Space;

// The creator interface of the node family: builds a node of one class from
// its record in a model file. The base serves kinds that no record may name.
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
  std::uint32_t dirtyFlags = dirtyAll;
  bool visible = true;
  bool renderEnabled = true;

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
  // Brings m_worldMatrix up to date (it does not clear the dirty bit).
  virtual void calculateWorldMatrix_() const = 0;

  mutable Matrix_float m_worldMatrix = Matrix_float::identity;

 private:
  mutable bool m_visibilityCache = true;
};

// A node with a local transform relative to its parent.
class Transformable : public TypeInfoableDerived<0x1001, Space, Transformable> {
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

 protected:
  void calculateWorldMatrix_() const override;
};

}  // namespace Fp
}  // namespace Jy
