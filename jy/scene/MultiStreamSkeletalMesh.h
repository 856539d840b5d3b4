#pragma once

// The GPU-ready mesh for geometry that follows a skeleton. Its surfaces keep
// the vertex streams of static surfaces plus four joint weights and four
// joint indices per vertex. Drawing skins in the vertex program: each pass
// sends the skeleton's vertex matrices as a palette of three vec4 per joint
// ("jointMatrices"), and since those matrices already carry the world
// transform the mesh is drawn with an identity model matrix. Picking skins
// the same triangles on the CPU.
//
// Every surface of a mesh is expected to follow one skeleton: the mesh-wide
// operations (bounds, model matrix, scene registration) use surface 0's.

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/scene/MultiStreamStaticMesh.h"
#include "jy/scene/Skeleton.h"

namespace Jy {

// A surface shares geometry with its clones as the static surface does; the
// skeleton is the one of the model's skeleton collection that the record
// names.
class MultiStreamSkeletalMeshSurface : public MultiStreamStaticMeshSurface {
 public:
  // The palette a draw sends is built on the stack for this many joints;
  // a skeleton with more cannot be drawn and its meshes fail to load.
  static constexpr std::int32_t maxPaletteJoints = 77;
  static constexpr std::int32_t paletteVectorsPerJoint = 3;

  MultiStreamSkeletalMeshSurface() = default;

  // A skinned surface record: the static checks, and stream 0 must hold a
  // Float3 or Half3 position, UByte4N or Float4 weights and exactly one
  // joint-index element (UByte4, UByte4_Reversed or Float4) when it holds
  // any element; only 16-bit indices are accepted, as only those are drawn.
  bool load(InputStream& stream, ModelMeta& meta);
  std::uint32_t skeletonIndex() const { return skeletonIndex_; }

  // The skeleton at the stored index of the model's skeleton collection.
  // False when there is none there, it has more joints than a palette
  // holds, or a vertex names a joint it lacks.
  bool resolveReferences(ModelMeta& meta);
  Fp::Skeleton* skeleton() const { return skeleton_.get(); }
  void setSkeleton(Fp::Skeleton& s) { skeleton_ = &s; }

  // Skinning on the CPU reads the bytes at every pick: they stay.
  void freeFromMainMemory() override {}
  // One pass: the palette, the streams (weights and indices included), the
  // material's pass, one draw of all the triangles.
  void render(Graphics& graphics, PassParameters_* parameters, const float* matrices,
              std::uint32_t passArgument) const override;

  // Appends the skinned (world-space) position of the vertex of every index,
  // three points per triangle.
  void getDeformedGeometry(DynamicArray<Point3_float>& out) const;
  // As the static surface's; the skeleton is left to the mesh's clone.
  void cloneInto(bool cloneMaterial, bool deep, MultiStreamSkeletalMeshSurface& into) const {
    MultiStreamStaticMeshSurface::cloneInto(cloneMaterial, deep, into);
  }

  // The palette of a skeleton: per joint the first three columns of its
  // vertex matrix, as rows (m0, m4, m8, m12), (m1, m5, m9, m13), (m2, m6,
  // m10, m14). out holds 12 floats per joint.
  static void fillPalette(const Matrix_float* vertexMatrices, std::int32_t joints, float* out);

 private:
  SharedPointer<Fp::Skeleton> skeleton_;
  std::uint32_t skeletonIndex_ = 0;
};

class MultiStreamSkeletalMesh_creator : public Fp::Mesh_creator {
 public:
  Fp::Mesh* create(InputStream& stream, ModelMeta& meta) const override;
};

class MultiStreamSkeletalMesh
    : public TypeInfoableDerived<0xC052, Fp::Mesh, MultiStreamSkeletalMesh, MultiStreamSkeletalMesh_creator> {
 public:
  static constexpr const char* typeInfoName = "MultiStreamSkeletalMesh";
  static constexpr std::uint32_t cloneAllMaterials = 0xFFFFFFFFu;

  // The joint whose vertex matrix places the sphere (bind-pose model space).
  std::int32_t boundJoint = 0;
  BoundingSphere_float sphere{{0.0f, 0.0f, 0.0f}, 0.0f};
  DynamicArray<MultiStreamSkeletalMeshSurface*> surfaces;  // owned
  Matrix_float modelMatrix = Matrix_float::identity;

  MultiStreamSkeletalMesh() = default;
  ~MultiStreamSkeletalMesh() override;

  // 12 reserved bytes, the bound joint, the sphere, the surfaces. False
  // without surfaces or with an unusable surface record.
  bool load_(InputStream& stream, ModelMeta& meta);
  // Each surface's skeleton; false when one fails or the bound joint is not
  // one of surface 0's skeleton.
  bool resolveReferences(ModelMeta& meta) override;

  std::int32_t nSurfaces() const override { return surfaces.count; }
  MultiStreamSkeletalMeshSurface& surface(std::int32_t index) override;
  const MultiStreamSkeletalMeshSurface& surface(std::int32_t index) const override;
  void removeSurface(std::int32_t index) override;

  // The sphere placed by the bound joint's vertex matrix (the node's
  // matrices are not used: the skeleton carries the world transform).
  void getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const override;
  // Never culled by its node: always crossing.
  int bound(const Fp::Space& node, const Fp::Camera& camera) const override;
  // The sphere under the bound joint's vertex matrix times worldView.
  int bound(const Fp::Frustum& frustum, const Matrix_float& worldView) const override;
  // The nearest hit over the CPU-skinned triangles of every surface; the
  // segment is in world space as they are.
  float intersectSegmentMin(const Fp::Space& node, const Point3_float& start, const Vector3_float& vector,
                            const Fp::RenderableSurface*& hitSurface) const override;
  // The skeleton joins the scene's per-frame resources once however many
  // meshes follow it; leaving removes one listing.
  void addTo(Fp::Space& node, Fp::Scene& scene) override;
  void removeFrom(Fp::Space& node, Fp::Scene& scene) override;
  // The identity; modelMirrored when vertex matrix 0 mirrors.
  int getModelMatrix(const Fp::Space& node, Matrix_float& out) const override;

  MultiStreamSkeletalMesh* clone(std::uint32_t flags, const ModelMeta& source,
                                 ModelMeta& target) const override;
  // The stored sphere, in bind-pose model space.
  void getBoundingSphere(BoundingSphere_float& out) const override;
  const BoundingSphere_float& boundingSphere() const { return sphere; }
  // The surfaces and their materials join the meta's tables; the skeletons
  // its skeleton collection.
  void addTo(ModelMeta& meta) override;
  using Fp::Mesh::addTo;
  bool equals(const Fp::Mesh& other) const override;

 private:
  // The vertex matrices of surface 0's skeleton, current.
  const DynamicArray<Matrix_float>& vertexMatrices() const;
};

}  // namespace Jy
