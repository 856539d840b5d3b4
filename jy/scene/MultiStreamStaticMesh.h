#pragma once

// The GPU-ready mesh for rigid geometry. Each surface keeps up to two
// interleaved vertex streams laid out by the exporter for the target
// platform, an optional 16- or 32-bit index list and a binary tree of
// bounding spheres over index ranges, so that a large surface crossing the
// view boundary draws only its visible ranges (adjacent ones merged into one
// call). Clones of a surface share one geometry block and, per graphics
// context, one set of GL buffers counted by uploads.
//
// The vertex element codes (types, usages, the short record form) are shared
// with the other mesh kinds that fill GL buffers.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Bounding.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/Tuple.h"
#include "jy/render/Material.h"
#include "jy/render/SimpleMeshSurfaceRepository.h"
#include "jy/scene/GeneralMesh.h"

namespace Jy {

class Graphics;
class InputStream;
class PassParameters_;
class ModelMeta;

// Packed element type codes: bits 0-1 components - 1, bits 2-3 log2 of the
// component size, bits 4-11 the component kind, bits 12-23 four component
// selectors.
enum class VertexElementType : std::uint32_t {
  Float2 = 0xb08049,
  Float3 = 0xa8804a,
  Float4 = 0x68804b,
  Half2 = 0xb08045,
  Half3 = 0xa88046,
  Half4 = 0x688047,
  Byte4N = 0x688013,
  UByte4 = 0x688023,
  UByte4N = 0x688033,
  UByte4N_Rotated = 0x443033,
  UByte4_Reversed = 0x053023,
};

enum class VertexElementUsage : std::uint32_t {
  Position = 1,
  JointWeights = 2,
  JointIndices = 3,
  Normal = 4,
  TexCoord = 6,
  Color = 10,
};

// Bytes one element of the type takes in a vertex.
std::uint32_t vertexElementBytes(std::uint32_t type);
// Whether the code is one of the named types.
bool isKnownVertexElementType(std::uint32_t type);

// How an element type is pointed at in GL; bound false for the types that
// have no binding (the rotated and reversed byte forms, and plain UByte4
// unless skeletal).
struct VertexElementGl {
  bool bound = false;
  std::int32_t size = 0;
  std::uint32_t glType = 0;
  bool normalised = false;
};
VertexElementGl vertexElementGl(std::uint32_t type, bool skeletal);

struct VertexElement {
  std::uint32_t offset = 0;
  std::uint32_t type = 0;
  std::uint32_t usage = 0;
  std::uint32_t usageIndex = 0;
};

// The legacy one-byte element form of static surfaces (codes 0-6): false
// for any other code.
bool expandStaticShortElement(std::uint8_t code, VertexElement& element);
// Skinned surfaces add 7 (joint weights, Float4), 8 (joint indices, UByte4)
// and 9 (joint indices, UByte4_Reversed).
bool expandSkeletalShortElement(std::uint8_t code, VertexElement& element);

struct VertexStream {
  std::uint32_t stride = 0;
  DynamicArray<VertexElement> elements;
  DynamicArray<std::uint8_t> data;

  // Whole vertices held in data (0 for stride 0).
  std::int32_t vertexCount() const {
    return stride == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(data.count) / stride);
  }
};

// The position of a vertex from a Float3 or Half3 element.
Point3_float vertexPosition(const VertexStream& stream, const VertexElement& element, std::uint32_t vertex);
// The pass's attribute location for an element, by its usage (and texture
// set); a usage no attribute takes is a fatal stop.
std::int16_t vertexAttributeLocation(const PassParameters_& parameters, const VertexElement& element);

// The nearest hit t of start + t·vector over the triangles (three points
// each), or kNoHit.
float nearestTriangleHit(const DynamicArray<Point3_float>& points, const Point3_float& start,
                         const Vector3_float& vector);

class MultiStreamStaticMesh;

class MultiStreamStaticMeshSurface : public Fp::MeshSurface {
 public:
  static constexpr std::int32_t maxStreams = 2;
  static constexpr std::uint32_t indexNone = 0;
  static constexpr std::uint32_t index16 = 1;
  static constexpr std::uint32_t index32 = 2;
  // The words of a geometry's entry in a context's buffer table.
  static constexpr int wordUploads = 0;
  static constexpr int wordStream0 = 1;
  static constexpr int wordIndices = 12;

  struct Node {
    BoundingSphere_float sphere{{0.0f, 0.0f, 0.0f}, 0.0f};
    std::int32_t first = 0;
    std::int32_t count = 0;
    // The left child of a node with a right child is the next node.
    const Node* right = nullptr;
  };

  // The vertex and index data, shared by the clones of a surface. It holds
  // the repository slot whose per-context entries keep its buffer names.
  struct Geometry : SimpleMeshSurfaceManager {
    DynamicArray<Node> nodes;
    std::int32_t useCount = 1;
    std::int32_t slot = -1;
    std::int32_t vertexCount = 0;
    std::int32_t indexCount = 0;
    std::uint32_t indexType = indexNone;
    VertexStream streams[maxStreams];
    std::int32_t streamCount = 0;
    DynamicArray<std::uint8_t> indices;
    // The vertex and index bytes were dropped after upload: the geometry
    // can still be drawn but no longer read.
    bool freed = false;

    Geometry();
    ~Geometry();
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
  };

  MultiStreamStaticMeshSurface() = default;
  ~MultiStreamStaticMeshSurface() override;

  // Reads one surface record. False when the record is unusable: more than
  // two streams, a material index outside the table, a platform code above
  // 10, an index type other than 1 or 2, an element that does not fit its
  // stride or that no drawing knows, a short code above 6, a node whose
  // right child is not after it or past the count, a node range past the
  // indices, an index past a stream's vertices, or any size beyond the data.
  bool load(InputStream& stream, ModelMeta& meta);

  void upload(GraphicsContext& context, bool freeAfter) override;
  void removeFrom(GraphicsContext& context) override;
  void freeFromMainMemory() override;

  Material* material() const override { return material_.get(); }
  void setMaterial(Material& m) override { material_ = &m; }
  void render(Graphics& graphics, PassParameters_* parameters, const float* matrices,
              std::uint32_t passArgument) const override;

  // Grows the box by the positions of stream 0; nothing when the bytes are
  // gone or the stream has no float or half position.
  void updateAabb(Aabb_float& box) const;
  // Appends three points per triangle (nothing without readable positions).
  void getGeometry(DynamicArray<Point3_float>& out) const;
  // Makes into (an empty surface) share this geometry, with this material
  // or a registered clone of it. deep must be false.
  void cloneInto(bool cloneMaterial, bool deep, MultiStreamStaticMeshSurface& into) const;

  const Geometry* geometry() const { return geometry_; }
  // Index i of the geometry's list (16- or 32-bit).
  static std::uint32_t indexAt(const Geometry& g, std::int32_t i);
  std::uint8_t streamPresent[maxStreams] = {0, 0};
  std::uint8_t platform = 0;

 protected:
  // The record of a static surface, or with skeletonIndex that of a skinned
  // one: the skeleton index after the material index, joint weights and
  // indices among the elements (short codes 7-9) and no bounding tree.
  bool loadRecord(InputStream& stream, ModelMeta& meta, std::uint32_t* skeletonIndex);

 private:
  void drawTree(const Matrix_float& worldView, const Graphics& graphics) const;

  SharedPointer<Material> material_;
  Geometry* geometry_ = nullptr;
};

class MultiStreamStaticMesh_creator : public Fp::Mesh_creator {
 public:
  Fp::Mesh* create(InputStream& stream, ModelMeta& meta) const override;
};

class MultiStreamStaticMesh
    : public TypeInfoableDerived<0xC041, Fp::Mesh, MultiStreamStaticMesh, MultiStreamStaticMesh_creator> {
 public:
  static constexpr const char* typeInfoName = "MultiStreamStaticMesh";
  // clone's flags for a copy with every material cloned.
  static constexpr std::uint32_t cloneAllMaterials = 0xFFFFFFFFu;

  BoundingSphere_float sphere{{0.0f, 0.0f, 0.0f}, 0.0f};
  DynamicArray<MultiStreamStaticMeshSurface*> surfaces;  // owned

  MultiStreamStaticMesh() = default;
  ~MultiStreamStaticMesh() override;

  bool load_(InputStream& stream, ModelMeta& meta);

  std::int32_t nSurfaces() const override { return surfaces.count; }
  MultiStreamStaticMeshSurface& surface(std::int32_t index) override;
  const MultiStreamStaticMeshSurface& surface(std::int32_t index) const override;
  void removeSurface(std::int32_t index) override;
  void getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const override;
  int bound(const Fp::Space& node, const Fp::Camera& camera) const override;
  int bound(const Fp::Frustum& frustum, const Matrix_float& worldView) const override;
  float intersectSegmentMin(const Fp::Space& node, const Point3_float& start, const Vector3_float& vector,
                            const Fp::RenderableSurface*& hitSurface) const override;
  // Only a mesh with surfaces joins or leaves a scene.
  void addTo(Fp::Space& node, Fp::Scene& scene) override;
  void removeFrom(Fp::Space& node, Fp::Scene& scene) override;
  MultiStreamStaticMesh* clone(std::uint32_t flags, const ModelMeta& source,
                               ModelMeta& target) const override;
  MultiStreamStaticMesh* clone(bool cloneMaterials, bool deep) const;
  void getBoundingSphere(BoundingSphere_float& out) const override { out = sphere; }
  const BoundingSphere_float& boundingSphere() const { return sphere; }
  // Every surface joins the meta's surfaces table, then its material joins.
  void addTo(ModelMeta& meta) override;
  using Fp::Mesh::addTo;
  // Equal kind and surface count; meshes with surfaces cannot be compared
  // (a fatal stop).
  bool equals(const Fp::Mesh& other) const override;

  // The axis-aligned box of every surface's readable positions (model
  // space); empty when there are none.
  void calculateAabb(Aabb_float& box) const;
  // Writes world, world x view and world x view x projection (with the
  // graphics' camera) to matrices (48 floats) and the mesh's visibility
  // code against the graphics' frustum; matrices when visible, else null.
  float* calculateRenderMatrices(std::uint32_t& visibility, float* matrices, const Graphics& graphics,
                                 const Matrix_float& world, std::uint32_t unused) const;
  // Draws every surface at once, outside any scene.
  void render(Graphics& graphics, const Matrix_float& world, const RenderFlags& flags) const;
};

}  // namespace Jy
