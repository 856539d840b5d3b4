#pragma once

// The node tree of a model: Fp::Space is the node base (tree links, name,
// visibility, dirty flags, world matrix), Fp::Transformable the node with a
// local transform and its constraints. Every node is an Animatable of
// category 0x200000 named by its node name, so animations drive node
// visibility and transforms.
//
// World matrices and effective visibility are computed lazily: a change marks
// the node and its subtree dirty, and the next read recomputes the chain of
// stale ancestors from the top. Invariant: a node's set dirty bits are set on
// every descendant too, so marking stops at children that already have them.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/IntrusiveList.h"
#include "jy/containers/Tree.h"
#include "jy/core/IString.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/TransformableConstraint.h"

namespace Jy {

class AcyclicVisitor;
class BoundingSphereCalculator_Fast_float;
class BoundingSphereCalculator_Simple_float;
class BufferedOutputStream;
class InputStream;
class ModelMeta;

namespace Fp {

class Camera;
class Scene;
class Space;
class Transformable;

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

// The visitor interfaces a node asks a visitor for (Jy::AcyclicVisitor):
// application data read and written per node.
class Space_loadVisitor {
 public:
  virtual ~Space_loadVisitor() = default;
  virtual void load(Space& node, int version, InputStream& stream) = 0;
};

class Space_saveVisitor {
 public:
  virtual ~Space_saveVisitor() = default;
  virtual void saveSize(const Space& node, int& size) = 0;
  virtual void save(const Space& node, BufferedOutputStream& stream) = 0;
};

class Transformable_loadVisitor {
 public:
  virtual ~Transformable_loadVisitor() = default;
  virtual void load(Transformable& node, int version, InputStream& stream) = 0;
};

class Transformable_saveVisitor {
 public:
  virtual ~Transformable_saveVisitor() = default;
  virtual void saveSize(const Transformable& node, int& size) = 0;
  virtual void save(const Transformable& node, BufferedOutputStream& stream) = 0;
};

class Space : public Animatable, public Tree<Space>, public TypeInfoableRoot<0x1000, Space, Space_creator> {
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

  // Copy flag: the copy shares the source's name (otherwise it has none).
  static constexpr std::uint32_t cloneShareName = 1u << 0;

  // Where the node's local matrix lives: a transform node's own, a joint's
  // in its skeleton; null for a node without one.
  Matrix_float* localMatrixPointer = nullptr;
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
  // What depends on the node's position (look-at constraints aiming at it).
  IntrusiveList<SpaceDependent, &SpaceDependent::dependentLinks> dependents;
  // What the node draws; null for nodes that draw nothing.
  SharedPointer<Renderable> renderable;
  std::uint32_t dirtyFlags = dirtyAll;
  bool visible = true;
  bool renderEnabled = true;

  Space() = default;
  explicit Space(const PureString& nodeName) : name(nodeName) {}
  // Detaches the node from its parent and its children, which become roots,
  // and tells its dependents it died; nothing else is deleted.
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

  // A new detached node of the same class with the same data; the metas map
  // references from the source model's tables to the copy's.
  virtual Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const = 0;

  // What the node adds to a bounding-sphere calculation (one pass, or the
  // two passes of the simple calculator).
  virtual void addTo(BoundingSphereCalculator_Fast_float& calculator) = 0;
  virtual void addTo_pass1(BoundingSphereCalculator_Simple_float& calculator) = 0;
  virtual void addTo_pass2(BoundingSphereCalculator_Simple_float& calculator) = 0;
  // Scene membership: a node with a renderable hands over to it; cameras
  // and lights join the scene's lists.
  virtual void addTo(Scene& scene);
  virtual void removeFrom(Scene& scene);
  // Registers the node: its space entry, then its animatable entry.
  virtual void addTo(ModelMeta& meta);
  using Animatable::addTo;

  // Visitor hooks. accept answers what the visitor of the node's class
  // answers (false when the visitor has no interface for it); the others
  // hand the node to the most specific load or save interface the visitor
  // implements and answer whether there was one.
  virtual bool accept(AcyclicVisitor& visitor);
  virtual bool accept(AcyclicVisitor& visitor) const;
  virtual bool load(int version, InputStream& stream, AcyclicVisitor& visitor);
  virtual bool saveSize(int& size, AcyclicVisitor& visitor) const;
  virtual bool save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const;

  // Turns positions read from the file into references, once the whole
  // model is read. False when a stored position names nothing.
  virtual bool resolveReferences(ModelMeta& meta);
  // Hooks for releasing and restoring static data; no node kind keeps any.
  virtual void unloadStaticData() {}
  virtual void reloadStaticData_pass1() {}
  virtual void reloadStaticData_pass2() {}
  // Whether every ancestor of this node is visible (a root: true).
  virtual bool childVisible_(const Camera& camera, const Space* child) const;

  // Marks the node and every child lacking some bit of the mask.
  virtual void setDirty_(std::uint32_t mask);
  // The same, only when this node lacks some bit of the mask.
  void setDirty(std::uint32_t mask) {
    if ((dirtyFlags & mask) != mask) setDirty_(mask);
  }
  // Brings the local matrix up to date (applies constraints).
  virtual void calculateMatrix() const = 0;

  // Reads a node record: its u32 type id, then that kind's fields. True with
  // a new node, or with null for id 0; false for an unknown or abstract kind
  // and for a record that cannot be used.
  static bool ecreateStored(InputStream& stream, ModelMeta& meta, Space*& node);

  // Reads the node part of a record (flags, name, node and user flags, user
  // text and data), registering the node first. False when the record is
  // shorter than its fixed fields or a length does not fit the data left.
  bool loadSpace_(InputStream& stream, ModelMeta& meta);

  // The child, which must have no parent and must not be this node or an
  // ancestor of it, becomes this node's last child.
  void appendChild(Space& child);
  // Detaches the node from its parent; its subtree stays with it.
  void remove();

  // Sets the node's own visibility; a change makes the visibility of the
  // subtree stale.
  void setVisible(bool value);
  // Whether the node and all its ancestors are visible.
  bool isVisible() const;

  // The world matrix, recomputed first when it is stale. Read again while
  // that same matrix is being computed (constraints aiming in a cycle), it
  // answers the last value computed instead of recursing without end.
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
  mutable bool m_calculatingWorldMatrix = false;
};

// The creator of a transform node kind T: reads the transform node's part,
// then T's own fields (T::loadOwn_). A record that cannot be used gives null
// and leaves nothing registered in the meta.
template <class T>
class Node_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) const override;
};

// Reads a name stored as a u8 length and that many bytes, the length 255
// meaning no name. False when the bytes are not there.
bool ereadShortName(InputStream& stream, IString& name);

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
  // Owned; applied in list order whenever the local matrix is brought up
  // to date.
  IntrusiveList<TransformableConstraint, &TransformableConstraint::ownerLinks> constraints;

  Transformable() { localMatrixPointer = &localMatrix; }
  explicit Transformable(const PureString& nodeName) : TypeInfoableDerived(nodeName) {
    localMatrixPointer = &localMatrix;
  }
  // Deletes the constraints first (each leaves its target's list).
  ~Transformable() override;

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

  // A transform node contributes no geometry.
  void addTo(BoundingSphereCalculator_Fast_float&) override {}
  void addTo_pass1(BoundingSphereCalculator_Simple_float&) override {}
  void addTo_pass2(BoundingSphereCalculator_Simple_float&) override {}
  // The Space registration, then the transformable entry.
  void addTo(ModelMeta& meta) override;
  using Space::addTo;

  // The transform node's load and save interfaces, else the node's.
  bool load(int version, InputStream& stream, AcyclicVisitor& visitor) override;
  bool saveSize(int& size, AcyclicVisitor& visitor) const override;
  bool save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const override;

  // Each constraint's, in list order; false when one names nothing or does
  // not name this node as its owner.
  bool resolveReferences(ModelMeta& meta) override;

  // Sets the local matrix so that the world matrix becomes the given one.
  void setWorldMatrix(const Matrix_float& world);
  // Appends a constraint, taking ownership.
  void addConstraint(TransformableConstraint& constraint);

  // A plain transform node with the node part and the local matrix; copies
  // carry no constraints.
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;

  // Applies the constraints, in list order, to a copy of the local matrix
  // and stores the result as the local matrix.
  void calculateMatrix() const override;

  // Reads the transform node's part of a record: the node part, then the
  // local matrix and the constraint records ended by a 0 id. Every record
  // of a transform kind starts with it. False on an unusable record.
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
