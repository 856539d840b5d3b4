#pragma once

// Surface modifiers stacked on a general mesh surface. Each time the surface
// is drawn it runs its modifiers in record order from the loaded surface
// (the source) into a working surface (the destination) that starts empty:
// a morph adds weighted per-vertex offsets whose weights are animated, a
// skin deforms the surface by a skeleton with any number of weighted joints
// per vertex. Modifiers run on the CPU only.
//
// Records are little-endian and follow the modifier's type id inside the
// general mesh surface record.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"

namespace Jy {
class InputStream;
class ModelMeta;
}  // namespace Jy

namespace Jy::Fp {

class GeneralMeshSurface;
class MeshSurfaceModifier;
class Skeleton;

class MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier_creator() = default;
  virtual ~MeshSurfaceModifier_creator() = default;
  // Null when the record is unusable.
  virtual MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  MeshSurfaceModifier_creator(const MeshSurfaceModifier_creator&) = default;
  MeshSurfaceModifier_creator& operator=(const MeshSurfaceModifier_creator&) = default;
};

class MeshSurfaceModifier
    : public TypeInfoableRoot<0x9000, MeshSurfaceModifier, MeshSurfaceModifier_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::MeshSurfaceModifier";

  MeshSurfaceModifier() = default;
  virtual ~MeshSurfaceModifier() = default;
  MeshSurfaceModifier(const MeshSurfaceModifier&) = delete;
  MeshSurfaceModifier& operator=(const MeshSurfaceModifier&) = delete;

  // A copy for the same model, and one for a copy of the model.
  virtual MeshSurfaceModifier* clone() const = 0;
  virtual MeshSurfaceModifier* clone(const ModelMeta& source, ModelMeta& target) const = 0;
  // Writes the destination's positions and normals from the source's.
  virtual void modify(const GeneralMeshSurface& source, GeneralMeshSurface& destination) = 0;
  // True for kinds whose output positions are in world space (skins).
  virtual bool transformsToWorldSpace() const { return false; }
  // Whether vertices a and b may be merged without changing the result.
  virtual bool areVerticesWeldable(std::int32_t a, std::int32_t b) const = 0;
  // Re-orders the per-vertex data: new vertex k is old vertex newToOld[k].
  virtual void map(const StaticArrayBase<std::int32_t>& newToOld) = 0;
  virtual void addTo(ModelMeta& meta) = 0;
  // Turns stored positions into references; false when one names nothing.
  virtual bool resolveReferences(ModelMeta&) { return true; }
  // Whether the per-vertex data covers the loaded surface it modifies; the
  // surface refuses its record otherwise.
  virtual bool fits(const GeneralMeshSurface&) const { return true; }
};

// Weighted offsets per vertex. Bound to animations by its position in the
// model's animatable table; slot t sets the weight of target t.
class MeshSurfaceModifier_Morph;
class MeshSurfaceModifier_Morph_creator : public MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) const override;
};

class MeshSurfaceModifier_Morph
    : public TypeInfoableDerived<0x9001, MeshSurfaceModifier, MeshSurfaceModifier_Morph,
                                 MeshSurfaceModifier_Morph_creator>,
      public Animatable {
 public:
  static constexpr const char* typeInfoName = "Fp::MeshSurfaceModifier_Morph";

  struct Node {
    float weight = 0.0f;
    DynamicArray<Vector3_float> positionDeltas;
    DynamicArray<Vector3_float> normalDeltas;
  };

  DynamicArray<Node> targets;

  MeshSurfaceModifier_Morph() = default;

  // A u32 target count, then per target its weight, a u32 count n, n
  // position deltas and n normal deltas. False when a count cannot fit the
  // data left.
  bool load(InputStream& stream);

  // Adds Σ weight × delta to the destination's positions and normals, or to
  // the source's when the destination has none yet; normals end unit
  // length. Weights are used as set.
  void modify(const GeneralMeshSurface& source, GeneralMeshSurface& destination) override;
  // Each target holds a delta for every position and every normal.
  bool fits(const GeneralMeshSurface& surface) const override;
  // Registers the morph in the animatable table.
  void addTo(ModelMeta& meta) override;
  using Animatable::addTo;
  // A copy with the same targets and weights (a copied model animates its
  // own).
  MeshSurfaceModifier* clone() const override;
  MeshSurfaceModifier* clone(const ModelMeta& source, ModelMeta& target) const override;
  // Welding merges vertices whose offsets differ: fatal stops.
  bool areVerticesWeldable(std::int32_t a, std::int32_t b) const override;
  void map(const StaticArrayBase<std::int32_t>& newToOld) override;

  // Animatable. No category binds a morph: the binding by category never
  // matches it (a stored category is below 0x80000000), and its name is a
  // fatal stop.
  std::uint32_t animatableCategory() const override { return categorySkeleton; }
  const IString* animatableName() const override;
  bool animatableAccepts(int slot) const override { return slot >= 0 && slot < targets.count; }
  void animatableSet(int slot, float value) override;
  using Animatable::animatableSet;
};

// Deformation by a skeleton: every vertex has a range of (weight, joint)
// pairs in one shared weight array.
class MeshSurfaceModifier_Skin;
class MeshSurfaceModifier_Skin_creator : public MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) const override;
};

class MeshSurfaceModifier_Skin
    : public TypeInfoableDerived<0x9002, MeshSurfaceModifier, MeshSurfaceModifier_Skin,
                                 MeshSurfaceModifier_Skin_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::MeshSurfaceModifier_Skin";

  struct Weight {
    float weight;
    std::int32_t joint;
  };
  // Orders weights by joint index (for the welding test).
  struct ByJointIndex {
    int compare(const Weight& a, const Weight& b) const {
      return a.joint < b.joint ? -1 : (a.joint > b.joint ? 1 : 0);
    }
  };

  // Counted (setSkeleton), so a skin outlives no skeleton it deforms by;
  // null until the stored index is resolved.
  Skeleton* skeleton = nullptr;
  std::uint32_t skeletonIndex = 0;
  DynamicArray<Weight> weights;
  // Vertex count + 1 entries: vertex i's weights are [ranges[i], ranges[i + 1]).
  DynamicArray<std::int32_t> ranges;

  MeshSurfaceModifier_Skin() = default;
  ~MeshSurfaceModifier_Skin() override { setSkeleton(nullptr); }

  // Takes a reference on the new skeleton and releases the old one.
  void setSkeleton(Skeleton* s);

  std::int32_t vertexCount() const { return ranges.count - 1; }

  // The skeleton index, the weights, the vertex count and the range starts
  // of vertices 1 to v - 1 (present only with weights). False when a count
  // cannot fit the data left or the ranges are not ascending within the
  // weights.
  bool load(InputStream& stream);

  // Skinned positions (world space) and normals of the source's vertices.
  void modify(const GeneralMeshSurface& source, GeneralMeshSurface& destination) override;
  bool transformsToWorldSpace() const override { return true; }
  // Ranges for every position, and normals for every position when there
  // are any.
  bool fits(const GeneralMeshSurface& surface) const override;
  // The skeleton of the model's skeleton collection at the stored index.
  // False when there is none there or a joint index is outside it.
  bool resolveReferences(ModelMeta& meta) override;
  // Puts the skeleton into the model's skeleton collection.
  void addTo(ModelMeta& meta) override;
  // The same skeleton; for another model the target's counterpart of it.
  MeshSurfaceModifier* clone() const override;
  MeshSurfaceModifier* clone(const ModelMeta& source, ModelMeta& target) const override;
  // Equal weight lists, compared in joint order.
  bool areVerticesWeldable(std::int32_t a, std::int32_t b) const override;
  void map(const StaticArrayBase<std::int32_t>& newToOld) override;

 private:
  MeshSurfaceModifier_Skin* copyWith(Skeleton* s) const;
};

}  // namespace Jy::Fp
