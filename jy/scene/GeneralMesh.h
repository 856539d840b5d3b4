#pragma once

// Meshes are the geometry of a model, held in its mesh collection and named
// by mesh nodes. The general mesh keeps its surfaces on the CPU: positions,
// normals, texture coordinates, colours, triangles and modifier stacks. It is
// used for picking, comparison and copying, never drawn.
//
// Segment tests report the parameter t in [0, 1] of the nearest hit along
// start + t·vector, or 2 when nothing is hit.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Bounding.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/Material.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/Renderable.h"

namespace Jy {
class InputStream;
class ModelMeta;
}  // namespace Jy

namespace Jy::Fp {

class Camera;
class GeneralMesh;
class Mesh;
class MeshSurfaceModifier;
class Space;

class Mesh_creator {
 public:
  Mesh_creator() = default;
  virtual ~Mesh_creator() = default;
  // Null when the record is unusable.
  virtual Mesh* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  Mesh_creator(const Mesh_creator&) = default;
  Mesh_creator& operator=(const Mesh_creator&) = default;
};

// Reads a u32 count of elements of at least elementBytes each, checked
// against the data left before anything is allocated for it.
bool readCount(InputStream& stream, std::int64_t elementBytes, std::int32_t& count);

class MeshSurface : public RenderableSurface {
 public:
  MeshSurface() = default;
};

// The base of every mesh kind: a renderable held in the model's mesh
// collection and hung from mesh nodes.
class Mesh : public Renderable, public TypeInfoableRoot<0xC000, Mesh, Mesh_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::Mesh";

  Mesh() = default;

  MeshSurface& surface(std::int32_t index) override = 0;
  const MeshSurface& surface(std::int32_t index) const override = 0;
  virtual Mesh* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const = 0;
  virtual void getBoundingSphere(BoundingSphere_float& sphere) const = 0;
  using Renderable::getBoundingSphere;
  virtual void addTo(ModelMeta& meta) = 0;
  using Renderable::addTo;
  virtual bool equals(const Mesh& other) const = 0;
  // Turns stored positions into references; false when one names nothing.
  virtual bool resolveReferences(ModelMeta&) { return true; }

  // Reads a u32 mesh type id and that kind's record. True with a new mesh,
  // or with null for id 0; false for an unknown kind or an unusable record.
  static bool ecreateStored(InputStream& stream, ModelMeta& meta, Mesh*& mesh);
};

class GeneralMeshSurface : public MeshSurface {
 public:
  struct TexCoords {
    std::uint8_t kind = 0;
    DynamicArray<Point2_float> coords2;
    DynamicArray<Point3_float> coords3;
    DynamicArray<Point4_float> coords4;
  };
  struct Triangle {
    std::uint32_t index[3];
  };

  GeneralMesh* owner = nullptr;
  // The surface's own reference on its material.
  SharedPointer<Material> materialRef;
  bool indexed = false;
  DynamicArray<Point3_float> positions;
  DynamicArray<Vector3_float> normals;
  DynamicArray<TexCoords> texCoordSets;
  DynamicArray<ColorRgba4f> colours;
  DynamicArray<Triangle> triangles;
  DynamicArray<MeshSurfaceModifier*> modifiers;  // owned
  std::int32_t worldSpaceModifierCount = 0;

  GeneralMeshSurface() = default;
  ~GeneralMeshSurface() override;

  // Reads a surface record. False when a count does not fit the data left, a
  // material or triangle index points past its table, a non-indexed surface
  // has an incomplete triangle or a modifier record is unusable or does not
  // cover the surface's vertices.
  bool load(InputStream& stream, ModelMeta& meta);

  Material* material() const override { return materialRef.get(); }
  void setMaterial(Material& m) override { materialRef = &m; }
  // Runs the modifiers in record order from this surface into destination,
  // which starts empty.
  void applyModifiers(GeneralMeshSurface& destination) const;
  // General meshes join scenes, but this back end has no drawing for them:
  // the modifiers run (animated morphs and skins stay current for the CPU),
  // nothing is drawn, and the first attempt is logged.
  void render(Graphics& graphics, PassParameters_* parameters, const float* matrices,
              std::uint32_t passArgument) const override;

  // Nearest hit in the mesh's space, or 2.
  float intersectSegment(const Point3_float& start, const Vector3_float& vector) const;
  // Same material, flags, bit-equal arrays, and no modifiers on either side.
  bool equals(const GeneralMeshSurface& other) const;
  // Copies this surface into target (an empty surface), its material taken
  // from the target meta at the source material's position.
  void cloneTo(GeneralMeshSurface& target, const ModelMeta& source, ModelMeta& target_meta) const;
};

class GeneralMesh_creator : public Mesh_creator {
 public:
  Mesh* create(InputStream& stream, ModelMeta& meta) const override;
};

class GeneralMesh : public TypeInfoableDerived<0xC001, Mesh, GeneralMesh, GeneralMesh_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::GeneralMesh";

  DynamicArray<GeneralMeshSurface*> surfaces;  // owned
  BoundingSphere_float boundingSphere{{0.0f, 0.0f, 0.0f}, 0.0f};
  std::int32_t worldSpaceModifierCount = 0;

  GeneralMesh() = default;
  ~GeneralMesh() override;

  bool load_(InputStream& stream, ModelMeta& meta);

  std::int32_t nSurfaces() const override { return surfaces.count; }
  GeneralMeshSurface& surface(std::int32_t index) override;
  const GeneralMeshSurface& surface(std::int32_t index) const override;
  void removeSurface(std::int32_t index) override;
  // The camera's test of the stored sphere under the node's world matrix.
  int bound(const Space& node, const Camera& camera) const override;
  // Not supported by a mesh that is never drawn: fatal stops.
  void getBoundingSphere(const Space& node, BoundingSphere_float& sphere) const override;
  int bound(const Frustum& frustum, const Matrix_float& worldView) const override;
  float intersectSegmentMin(const Space& node, const Point3_float& start, const Vector3_float& vector,
                            const RenderableSurface*& hitSurface) const override;
  GeneralMesh* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
  void getBoundingSphere(BoundingSphere_float& sphere) const override { sphere = boundingSphere; }
  void addTo(ModelMeta& meta) override;
  using Mesh::addTo;
  bool equals(const Mesh& other) const override;
  bool resolveReferences(ModelMeta& meta) override;
};

template <>
struct ModelComponentCollectionName<Mesh, true> {
  static constexpr const char* value = "Fp::ModelComponentCollection<Fp::Mesh, true>";
};

class ModelComponentCollection_Mesh;

// The model's mesh collection, which mesh nodes name meshes in by position:
// a u32 mesh count, then per mesh its type id and record. One reference on
// each mesh.
class ModelComponentCollection_Mesh
    : public TypeInfoableDerived<0xB001, ModelComponentCollection<Mesh, true>, ModelComponentCollection_Mesh,
                                 ModelComponent_creatorOf<ModelComponentCollection_Mesh>> {
 public:
  static constexpr const char* typeInfoName = "Fp::ModelComponentCollection_Mesh";

  ModelComponentCollection_Mesh() = default;

  // False when the count cannot fit the data left, an entry is empty (id 0)
  // or of an unknown kind, or a mesh record is unusable; the collection is
  // then empty.
  bool load(InputStream& stream, ModelMeta& meta);
  // The registrations of each mesh a node holds, in order.
  void addTo(ModelMeta& meta) override;
  bool resolveReferences(ModelMeta& meta) override;
};

}  // namespace Jy::Fp
