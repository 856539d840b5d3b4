#pragma once

// Skeletons: the joint hierarchy that skinned geometry follows. A skeleton
// keeps per joint its local transform and parent, its inverse bind-pose
// matrix, and two derived sets: the joint matrices (joint space to world)
// and the vertex matrices (bind-pose model space to world, what skinning
// applies). Both derived sets are recomputed lazily under two staleness
// bits, so any number of slot writes in a frame cost one pass.
//
// Each joint also appears in the node tree as an Fp::Joint whose local
// matrix is the skeleton's entry, so nodes can hang from joints and
// animations can address joints by node name. The skeletons of a model live
// in its skeleton collection component.
//
// Matrices combine as affine transforms in row-vector form (p' = p x M):
// only the 3 x 4 part is multiplied and the fourth column is forced to
// (0, 0, 0, 1).

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/GraphicsResource.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/Space.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {

class Joint;

// a ⊗ b as affine transforms: the 3 x 3 blocks multiplied, the fourth row
// a's translation through b plus b's, the fourth column (0, 0, 0, 1). The
// fourth columns of a and b are not read. result may be a or b.
void affineProduct(Matrix_float& result, const Matrix_float& a, const Matrix_float& b);

class Skeleton : public Animatable, public UpdateableGraphicsResource, public SharedObject {
 public:
  static constexpr std::uint32_t staleJointMatrices = 1u << 0;
  static constexpr std::uint32_t staleVertexMatrices = 1u << 1;
  static constexpr std::uint32_t staleAll = 0xFFFFFFFFu;
  // Cleared on a joint node once the joint matrices include it.
  static constexpr std::uint32_t jointNodeCurrent = 1u << 8;
  // Bytes of one joint in a record: the inverse bind matrix and the local
  // record.
  static constexpr std::int64_t recordBytesPerJoint = 64 + 68;

  struct Local {
    Matrix_float matrix;
    // Below the joint's own index; joint 0's is not used.
    std::int32_t parent;
  };

  // The five per-joint arrays, always of one size. Joint nodes are not
  // counted: each node enters and leaves its entry itself.
  DynamicArray<Joint*> joints;
  DynamicArray<Local> locals;
  DynamicArray<Matrix_float> inverseBindMatrices;
  DynamicArray<Matrix_float> jointMatrices;
  DynamicArray<Matrix_float> vertexMatrices;
  std::uint32_t staleness = staleAll;

  Skeleton() = default;
  ~Skeleton() override = default;
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  std::int32_t nJoints() const { return locals.count; }
  // Resizes the five arrays; an array already of size n keeps its contents.
  // New entries are identity matrices, parent 0 and no node.
  void setNJoints(std::int32_t n);

  // A u32 joint count, the inverse bind matrices (big-endian), the local
  // records (big-endian matrix, little-endian u32 parent); all stale after.
  // False when the joints cannot fit the data left or a parent index is not
  // below its own joint.
  bool load(InputStream& stream, ModelMeta& meta);
  // The same count, local records and inverse bind matrices, everything
  // stale; the cloned joint nodes fill the node array.
  Skeleton* clone() const;

  // Recompute the derived sets in index order (parents come first).
  void calculateJointMatrices_();
  void calculateVertexMatrices_();
  // The vertex matrices, recomputed first when stale.
  const DynamicArray<Matrix_float>& currentVertexMatrices() {
    if ((staleness & staleVertexMatrices) != 0) calculateVertexMatrices_();
    return vertexMatrices;
  }

  // Animatable: bound by position in the animatable table or through joint
  // nodes, never by name. Slot s addresses joint s / 4: the float setter
  // writes element 12 + s % 4 of its local matrix, the quaternion its
  // rotation, the matrix all of it, the 3 x 4 form its rows.
  std::uint32_t animatableCategory() const override { return categorySkeleton; }
  const IString* animatableName() const override;
  bool animatableAccepts(int slot) const override;
  void animatableSet(int slot, float value) override;
  void animatableSet(int slot, const Quaternion_float& value) override;
  void animatableSet(int slot, const Matrix_float& value) override;
  void animatableSet_3x4(int slot, const float* values) override;
  void addTo(MorphemeInstance& instance) override;
  using Animatable::addTo;
  using Animatable::animatableSet;

  // A skeleton owns no GL object; updateOn brings the vertex matrices up to
  // date once per frame for the skinned draws that follow.
  void upload(GraphicsContext&, bool) override {}
  void removeFrom(GraphicsContext&) override {}
  void updateOn(GraphicsContext& context) override;

 private:
  // The joint of a slot; a slot outside the skeleton stops the program
  // (bindings drop such slots, so only a direct call can reach it).
  Local& localOfSlot(int slot);
  // Both sets stale, and the joint's node subtree dirty.
  void changed(int slot);
};

// The node of one joint: a Space whose local matrix is its skeleton's entry.
class Joint : public TypeInfoableDerived<0x1030, Space, Joint, Node_creator<Joint>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Joint";

  Joint() { localMatrixPointer = const_cast<Matrix_float*>(&Matrix_float::identity); }
  // Leaves its skeleton's node entry, then releases the skeleton.
  ~Joint() override;

  const SharedPointer<Skeleton>& skeleton() const { return skeleton_; }
  std::int32_t jointIndex() const { return jointIndex_; }
  // Takes the joint of that index of the skeleton: the node enters the
  // skeleton's node array and reads its local matrix from it.
  void attach(Skeleton& skeleton, std::int32_t index);

  // Slot 0 goes to the skeleton as slot 4 x joint index; other slots stay
  // with the node.
  Animatable* animatableForward(int& slot) override;

  // Joints take no part in bounding-sphere calculations: fatal stops.
  void addTo(BoundingSphereCalculator_Fast_float& calculator) override;
  void addTo_pass1(BoundingSphereCalculator_Simple_float& calculator) override;
  void addTo_pass2(BoundingSphereCalculator_Simple_float& calculator) override;
  void addTo(Scene&) override {}
  void removeFrom(Scene&) override {}
  // Puts the skeleton into the model's skeleton collection; the node itself
  // is registered when it is read.
  void addTo(ModelMeta& meta) override;
  using Space::addTo;

  void setDirty_(std::uint32_t mask) override;
  void calculateMatrix() const override {}
  // A joint of the target's counterpart of the skeleton (see
  // ModelComponentCollection_Skeleton::counterpart).
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;

  // The node part of a record, then the u32 skeleton index into the model's
  // skeleton collection and the u32 joint index. False when either names
  // nothing.
  bool loadTransformable_(InputStream& stream, ModelMeta& meta) { return loadSpace_(stream, meta); }
  bool loadOwn_(InputStream& stream, ModelMeta& meta);

 protected:
  void calculateWorldMatrix_() const override;

 private:
  SharedPointer<Skeleton> skeleton_;
  std::int32_t jointIndex_ = 0;
};

template <>
struct ModelComponentCollectionName<Skeleton, true> {
  static constexpr const char* value = "Fp::ModelComponentCollection<Fp::Skeleton, false>";
};

// The model's skeletons, which joint nodes and skinned surfaces name by
// position: a u32 count, then the skeleton records. The collection holds a
// reference on each, so a skeleton no joint names still goes with it.
class ModelComponentCollection_Skeleton
    : public TypeInfoableDerived<0xB100, ModelComponentCollection<Skeleton, true>,
                                 ModelComponentCollection_Skeleton,
                                 ModelComponent_creatorOf<ModelComponentCollection_Skeleton>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ModelComponentCollection_Skeleton";
  static constexpr unsigned int typeId = 0xB100;

  ModelComponentCollection_Skeleton() = default;

  // False when a record cannot be used; the collection is then empty.
  bool load(InputStream& stream, ModelMeta& meta);
  // Registers every skeleton that a joint or a skin holds in the animatable
  // table.
  void addTo(ModelMeta& meta) override;

  // The model's collection (null when it has none) and the entry at a
  // stored position (null when outside).
  static ModelComponentCollection_Skeleton* find(const ModelMeta& meta);
  static Skeleton* findIn(const ModelMeta& meta, std::uint32_t position);
  // What a copy of a model uses for a skeleton of the source: the entry of
  // the target's collection at the source skeleton's position, the target's
  // collection made and filled with copies of the source's skeletons up to
  // there as needed. A source without a collection or not listing the
  // skeleton stops the program.
  static Skeleton& counterpart(const ModelMeta& source, ModelMeta& target, const Skeleton& skeleton);
};

}  // namespace Fp
}  // namespace Jy
