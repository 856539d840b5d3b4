#pragma once

// What a node's position can have depend on it, and the constraints a
// transform node carries. A constraint rewrites its owner's local matrix
// each time the owner brings its matrices up to date; the look-at
// constraint turns the owner's axes away from a target node. Between reading
// and resolving, a constraint holds table positions instead of pointers.

#include <cstdint>

#include "jy/containers/IntrusiveList.h"
#include "jy/core/Matrix.h"
#include "jy/core/TypeInfo.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {

class Space;
class Transformable;

// An object that depends on a node's position; it sits in that node's
// dependents list and is told when the node goes.
class SpaceDependent {
 public:
  SpaceDependent() = default;
  virtual ~SpaceDependent() = default;
  SpaceDependent(const SpaceDependent&) = delete;
  SpaceDependent& operator=(const SpaceDependent&) = delete;

  virtual void spaceChanged() = 0;
  // The node is being destroyed; it has already taken this dependent out
  // of its list.
  virtual void spaceDied(Space& space) = 0;

  ListLinks<SpaceDependent> dependentLinks;
};

class TransformableConstraint;

// Builds a constraint of one kind from its record; null when the record
// cannot be used. The base serves the abstract root.
class TransformableConstraint_creator {
 public:
  TransformableConstraint_creator() = default;
  virtual ~TransformableConstraint_creator() = default;
  virtual TransformableConstraint* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  TransformableConstraint_creator(const TransformableConstraint_creator&) = default;
  TransformableConstraint_creator& operator=(const TransformableConstraint_creator&) = default;
};

class TransformableConstraint
    : public SpaceDependent,
      public TypeInfoableRoot<0xD000, TransformableConstraint, TransformableConstraint_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::TransformableConstraint";

  // Set by resolveReferences; until then ownerPosition names it.
  Transformable* owner = nullptr;
  std::uint32_t ownerPosition = 0;
  ListLinks<TransformableConstraint> ownerLinks;

  TransformableConstraint() = default;

  // Marks the owner for its constraints to be applied again, unless it
  // already carries both bits.
  void spaceChanged() override;
  void spaceDied(Space&) override {}

  // A new constraint holding the positions that owner and target have in
  // the source tables, to be resolved in the copy.
  virtual TransformableConstraint* clone(const ModelMeta& source, ModelMeta& target) const = 0;
  // Rewrites the owner's local matrix.
  virtual void apply(Matrix_float& local) = 0;
  // owner := the transformables entry at ownerPosition; false when the
  // position names no entry.
  virtual bool resolveReferences(ModelMeta& meta);
};

class TransformableConstraint_LookAt_creator : public TransformableConstraint_creator {
 public:
  // Two u32 positions: the owner's in the transformables table, the
  // target's in the spaces table.
  TransformableConstraint* create(InputStream& stream, ModelMeta& meta) const override;
};

// Turns the owner's Z axis away from the target (its negative Z axis faces
// the target), keeping its X axis horizontal in the parent's frame.
class TransformableConstraint_LookAt
    : public TypeInfoableDerived<0xD001, TransformableConstraint, TransformableConstraint_LookAt,
                                 TransformableConstraint_LookAt_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::TransformableConstraint_LookAt";

  // Set by resolveReferences (null once the target died); until then
  // targetPosition names it in the spaces table.
  Space* target = nullptr;
  std::uint32_t targetPosition = 0;

  TransformableConstraint_LookAt() = default;
  // Leaves the target's dependents list.
  ~TransformableConstraint_LookAt() override;

  void spaceDied(Space& space) override;
  TransformableConstraint* clone(const ModelMeta& source, ModelMeta& target) const override;
  // Without a target, or with owner and target at one place, the matrix
  // stays as it is.
  void apply(Matrix_float& local) override;
  // Owner, then target := the spaces entry at targetPosition, joining its
  // dependents; false when a position names no entry.
  bool resolveReferences(ModelMeta& meta) override;

  // Switches to another target (or none), leaving the old one's list.
  void setTarget(Space* space);
};

}  // namespace Fp
}  // namespace Jy
