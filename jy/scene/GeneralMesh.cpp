/*
 * Loads, clones, compares and picks against general meshes. A GeneralMesh owns a list of
 * GeneralMeshSurface objects, and each surface holds positions, normals, texture-coordinate sets,
 * colours, triangles and owned surface modifiers. Loading checks each count against the bytes the
 * stream may still hold through readCount, and it refuses triangle indices past the position
 * count. Surfaces count their world-space modifiers and the mesh sums them.
 * ModelComponentCollection_Mesh loads a list of stored meshes, takes a reference on each, and
 * hands only meshes with another holder to meta registration and reference resolution.
 */
#include "jy/scene/GeneralMesh.h"

#include <cstring>
#include <limits>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Camera.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/MeshSurfaceModifier.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "jy/scene/StoredRecord.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
// The value only feeds the bitwise AND in ForceLink.cpp; the reference from there keeps this unit
// and its registrations in the link.
const std::uint8_t generalMeshes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

constexpr float kTriangleEpsilon = 1e-6f;

[[maybe_unused]] const TypeInfo* const registered[] = {&GeneralMesh::staticTypeInfo(),
                                                       &MeshSurfaceModifier::staticTypeInfo(),
                                                       &ModelComponentCollection_Mesh::staticTypeInfo()};

template <class T>
bool readFloats(InputStream& stream, DynamicArray<T>& array) {
  // Each element is read as sizeof(T)/sizeof(float) floats and copied in bytewise, so a 12-byte
  // element takes three floats. If the count is refused the array keeps its old contents; a count
  // of zero empties it.
  constexpr int floatsPer = sizeof(T) / sizeof(float);
  std::int32_t n = 0;
  if (!readCount(stream, sizeof(T), n)) return false;
  array.destroy();
  array.resize_tight(n);
  for (std::int32_t i = 0; i < n; ++i) {
    float v[floatsPer];
    for (float& x : v) x = stream.fread_float();
    std::memcpy(static_cast<void*>(&array.items[i]), v, sizeof(T));
  }
  return true;
}

template <class T>
bool bitEqual(const DynamicArray<T>& a, const DynamicArray<T>& b) {
  if (a.count != b.count) return false;
  return a.count == 0 || std::memcmp(a.items, b.items, sizeof(T) * static_cast<std::size_t>(a.count)) == 0;
}

}  // namespace

bool readCount(InputStream& stream, std::int64_t elementBytes, std::int32_t& count) {
  // Refuses a count above the int32 range, or one where count·elementBytes exceeds what the stream
  // may still hold: 1000 elements of 12 bytes need 12000. The product is taken in 64 bits, so it
  // cannot overflow. elementBytes is a lower bound for variable-size records. On refusal count is
  // left unchanged.
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  if (n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      !stream.mayHold_(std::int64_t{n} * elementBytes)) {
    return false;
  }
  count = static_cast<std::int32_t>(n);
  return true;
}

// The abstract roots have no record of their own: a file naming one cannot
// be used.
Mesh* Mesh_creator::create(InputStream&, ModelMeta&) const { return nullptr; }

// The modifier root likewise yields null, which GeneralMeshSurface::load refuses.
MeshSurfaceModifier* MeshSurfaceModifier_creator::create(InputStream&, ModelMeta&) const { return nullptr; }

bool Mesh::ecreateStored(InputStream& stream, ModelMeta& meta, Mesh*& mesh) {
  // Callers still test mesh for null after a true result.
  return ecreateStoredRecord<Mesh_creator>(staticTypeInfo(), stream, mesh, meta);
}

// ---------------------------------------------------------------- GeneralMeshSurface

GeneralMeshSurface::~GeneralMeshSurface() {
  // The surface owns its modifiers.
  for (std::int32_t i = 0; i < modifiers.count; ++i) delete modifiers.items[i];
}

bool GeneralMeshSurface::load(InputStream& stream, ModelMeta& meta) {
  // The material index and the indexed flag.
  if (!stream.mayHold_(5)) return false;
  // The 5 bytes are a four-byte material index and a one-byte flag.
  const std::uint32_t materialIndex = stream.fread_u32();
  if (materialIndex >= static_cast<std::uint32_t>(meta.materials.count)) return false;
  Material* named = meta.materials.items[materialIndex].get();
  // A table slot left empty names no material.
  if (named == nullptr) return false;
  setMaterial(*named);
  indexed = stream.fread_u8() != 0;

  if (!readFloats(stream, positions)) return false;
  // Without indices every three positions are a triangle; a remainder would
  // be read as part of a triangle that does not exist.
  if (!indexed && positions.count % 3 != 0) return false;
  if (!readFloats(stream, normals)) return false;

  std::int32_t sets = 0;
  // One byte per set is the least a set can take: its kind byte.
  if (!readCount(stream, 1, sets)) return false;
  texCoordSets.destroy();
  texCoordSets.resize_tight(sets);
  for (std::int32_t i = 0; i < sets; ++i) {
    TexCoords& set = texCoordSets.items[i];
    if (!stream.mayHold_(1)) return false;
    set.kind = stream.fread_u8();
    bool ok = true;
    // Kind 0 fills coords2, kinds 1 to 3 coords3 and kinds 4 and 5 coords4; any other kind reads
    // nothing, so the next set follows straight after its kind byte.
    switch (set.kind) {
      case 0:
        ok = readFloats(stream, set.coords2);
        break;
      case 1:
      case 2:
      case 3:
        ok = readFloats(stream, set.coords3);
        break;
      case 4:
      case 5:
        ok = readFloats(stream, set.coords4);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  if (!readFloats(stream, colours)) return false;

  std::int32_t nTriangles = 0;
  if (!readCount(stream, sizeof(Triangle), nTriangles)) return false;
  triangles.destroy();
  triangles.resize_tight(nTriangles);
  const auto nPositions = static_cast<std::uint32_t>(positions.count);
  for (std::int32_t i = 0; i < nTriangles; ++i) {
    // Every index must be below the position count: with 6 positions an index of 6 refuses the
    // record. Triangles are read even for unindexed surfaces.
    for (std::uint32_t& index : triangles.items[i].index) {
      index = stream.fread_u32();
      if (index >= nPositions) return false;
    }
  }

  std::int32_t nModifiers = 0;
  if (!readCount(stream, 4, nModifiers)) return false;
  // Modifiers from an earlier load are deleted before the new ones are read.
  for (std::int32_t i = 0; i < modifiers.count; ++i) delete modifiers.items[i];
  modifiers.destroy();
  worldSpaceModifierCount = 0;
  modifiers.reserve(nModifiers);
  for (std::int32_t i = 0; i < nModifiers; ++i) {
    MeshSurfaceModifier* modifier = nullptr;
    // An empty position would be dereferenced by every later step.
    if (!ecreateStoredRecord<MeshSurfaceModifier_creator>(MeshSurfaceModifier::staticTypeInfo(), stream,
                                                          modifier, meta) ||
        modifier == nullptr)
      return false;
    // Added before fits is asked, so a refused modifier is still owned and deleted with the
    // surface.
    modifiers.add(modifier);
    // fits sees the arrays already read, which is why modifiers come last in the record.
    if (!modifier->fits(*this)) return false;
    if (modifier->transformsToWorldSpace()) ++worldSpaceModifierCount;
  }
  return true;
}

void GeneralMeshSurface::applyModifiers(GeneralMeshSurface& destination) const {
  // Each modifier writes into destination in list order.
  for (MeshSurfaceModifier* modifier : modifiers) modifier->modify(*this, destination);
}

void GeneralMeshSurface::render(Graphics&, PassParameters_*, const float*, std::uint32_t) const {
  // The modified copy is built and then dropped; the static flag keeps the warning to once per
  // process.
  if (modifiers.count != 0) {
    GeneralMeshSurface working;
    applyModifiers(working);
  }
  static bool logged = false;
  if (logged) return;
  logged = true;
  JY_LOG(log_scene, logWarning, "general mesh surfaces are not drawn on this back end");
}

float GeneralMeshSurface::intersectSegment(const Point3_float& p, const Vector3_float& v) const {
  // Returns the smallest hit parameter, or kNoHit when no triangle is hit. Unindexed surfaces take
  // consecutive triples, and k + 2 < count stops at the last complete one.
  float best = kNoHit;
  const Point3_float* pos = positions.items;
  if (indexed) {
    for (std::int32_t i = 0; i < triangles.count; ++i) {
      const std::uint32_t* t = triangles.items[i].index;
      const float hit = intersectSegmentVsTriangle(p, v, pos[t[0]], pos[t[1]], pos[t[2]], kTriangleEpsilon);
      if (hit < best) best = hit;
    }
  } else {
    for (std::int32_t k = 0; k + 2 < positions.count; k += 3) {
      const float hit = intersectSegmentVsTriangle(p, v, pos[k], pos[k + 1], pos[k + 2], kTriangleEpsilon);
      if (hit < best) best = hit;
    }
  }
  return best;
}

bool GeneralMeshSurface::equals(const GeneralMeshSurface& o) const {
  if (material() != o.material() || indexed != o.indexed) return false;
  // A surface with modifiers never equals another, not even an identical copy; materials compare
  // by pointer.
  if (modifiers.count != 0 || o.modifiers.count != 0) return false;
  if (!bitEqual(positions, o.positions) || !bitEqual(normals, o.normals) || !bitEqual(colours, o.colours) ||
      !bitEqual(triangles, o.triangles) || texCoordSets.count != o.texCoordSets.count) {
    return false;
  }
  for (std::int32_t i = 0; i < texCoordSets.count; ++i) {
    const TexCoords& a = texCoordSets.items[i];
    const TexCoords& b = o.texCoordSets.items[i];
    if (a.kind != b.kind || !bitEqual(a.coords2, b.coords2) || !bitEqual(a.coords3, b.coords3) ||
        !bitEqual(a.coords4, b.coords4)) {
      return false;
    }
  }
  return true;
}

void GeneralMeshSurface::cloneTo(GeneralMeshSurface& target, const ModelMeta& source,
                                 ModelMeta& targetMeta) const {
  if (material() == nullptr) JY_FATAL("cloned surface has no material");
  // The material is mapped from the source meta into the target meta. Modifiers are cloned and
  // appended, so the target should start with none, as the fresh surfaces from GeneralMesh::clone
  // do.
  target.setMaterial(targetMeta.mapped(source, *material()));
  target.indexed = indexed;
  target.positions = positions;
  target.normals = normals;
  target.texCoordSets = texCoordSets;
  target.colours = colours;
  target.triangles = triangles;
  for (std::int32_t i = 0; i < modifiers.count; ++i)
    target.modifiers.add(modifiers.items[i]->clone(source, targetMeta));
  target.worldSpaceModifierCount = worldSpaceModifierCount;
}

// ---------------------------------------------------------------- GeneralMesh

Mesh* GeneralMesh_creator::create(InputStream& stream, ModelMeta& meta) const {
  // Held so that a stop raised inside the load (a test or fuzz handler that
  // unwinds) does not lose the half-built mesh.
  std::unique_ptr<GeneralMesh> mesh(new GeneralMesh);
  // On refusal the unique_ptr deletes the partial mesh, and with it every surface already added.
  if (!mesh->load_(stream, meta)) return nullptr;
  return mesh.release();
}

GeneralMesh::~GeneralMesh() {
  for (std::int32_t i = 0; i < surfaces.count; ++i) delete surfaces.items[i];
}

bool GeneralMesh::load_(InputStream& stream, ModelMeta& meta) {
  // 16 bytes for the bounding sphere before the surface count.
  if (!stream.mayHold_(16)) return false;
  boundingSphere.read_le(stream);
  std::int32_t n = 0;
  // A surface record is at least 33 bytes (material, flag and seven counts).
  if (!readCount(stream, 33, n)) return false;
  surfaces.reserve(surfaces.count + n);
  for (std::int32_t i = 0; i < n; ++i) {
    auto* surface = new GeneralMeshSurface;
    surface->owner = this;
    // Added before loading, so a surface that fails is deleted with the mesh.
    surfaces.add(surface);
    if (!surface->load(stream, meta)) return false;
    worldSpaceModifierCount += surface->worldSpaceModifierCount;
  }
  return true;
}

GeneralMeshSurface& GeneralMesh::surface(std::int32_t index) {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  return *surfaces.items[index];
}

const GeneralMeshSurface& GeneralMesh::surface(std::int32_t index) const {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  return *surfaces.items[index];
}

void GeneralMesh::removeSurface(std::int32_t index) {
  // An out-of-range index stops fatally. Later surfaces move down one: removing 1 from [A, B, C]
  // leaves [A, C].
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  delete surfaces.items[index];
  for (std::int32_t i = index + 1; i < surfaces.count; ++i) surfaces.items[i - 1] = surfaces.items[i];
  surfaces.resize(surfaces.count - 1);
}

int GeneralMesh::bound(const Space& node, const Camera& camera) const {
  // Culls the stored bounding sphere as placed by the node's world matrix.
  return camera.bound(node.worldMatrix(), boundingSphere);
}

void GeneralMesh::getBoundingSphere(const Space&, BoundingSphere_float&) const {
  JY_FATAL("a general mesh has no placed bounding sphere");
}

int GeneralMesh::bound(const Frustum&, const Matrix_float&) const {
  JY_FATAL("a general mesh is never culled for drawing");
}

float GeneralMesh::intersectSegmentMin(const Space& node, const Point3_float& start,
                                       const Vector3_float& vector,
                                       const RenderableSurface*& hitSurface) const {
  // The segment is taken into the mesh's local space; the map is affine, so the hit parameter
  // holds for the original segment too. hitSurface is written only when some surface is hit.
  Matrix_float inverse;
  node.worldMatrix().getInverse(inverse);
  const Point3_float p = inverse.transformPoint(start);
  const Vector3_float v = inverse.transformVector(vector);
  float best = kNoHit;
  for (std::int32_t i = 0; i < surfaces.count; ++i) {
    const float t = surfaces.items[i]->intersectSegment(p, v);
    if (t < best) {
      best = t;
      hitSurface = surfaces.items[i];
    }
  }
  return best;
}

GeneralMesh* GeneralMesh::clone(std::uint32_t, const ModelMeta& source, ModelMeta& target) const {
  // Held in a unique_ptr as in create, so a stop inside cloneTo does not lose the copy; flags is
  // not consulted.
  std::unique_ptr<GeneralMesh> copy(new GeneralMesh);
  copy->surfaces.reserve(surfaces.count);
  for (std::int32_t i = 0; i < surfaces.count; ++i) {
    auto* surface = new GeneralMeshSurface;
    surface->owner = copy.get();
    copy->surfaces.add(surface);
    surfaces.items[i]->cloneTo(*surface, source, target);
  }
  copy->boundingSphere = boundingSphere;
  copy->worldSpaceModifierCount = worldSpaceModifierCount;
  return copy.release();
}

void GeneralMesh::addTo(ModelMeta& meta) {
  // Registers each surface's material and lets each modifier register what it uses.
  for (std::int32_t i = 0; i < surfaces.count; ++i) {
    GeneralMeshSurface& s = *surfaces.items[i];
    if (s.material() != nullptr) meta.add(*s.material());
    for (std::int32_t k = 0; k < s.modifiers.count; ++k) s.modifiers.items[k]->addTo(meta);
  }
}

bool GeneralMesh::equals(const Mesh& other) const {
  // The type id is checked before the static_cast; surfaces are compared pairwise in order.
  if (other.typeInfo().id() != typeId) return false;
  const auto& o = static_cast<const GeneralMesh&>(other);
  if (o.surfaces.count != surfaces.count) return false;
  for (std::int32_t i = 0; i < surfaces.count; ++i) {
    if (!surfaces.items[i]->equals(*o.surfaces.items[i])) return false;
  }
  return true;
}

bool GeneralMesh::resolveReferences(ModelMeta& meta) {
  // Stops at the first modifier that fails, and those before it stay resolved.
  for (std::int32_t i = 0; i < surfaces.count; ++i) {
    GeneralMeshSurface& s = *surfaces.items[i];
    for (std::int32_t k = 0; k < s.modifiers.count; ++k) {
      if (!s.modifiers.items[k]->resolveReferences(meta)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- ModelComponentCollection_Mesh

bool ModelComponentCollection_Mesh::load(InputStream& stream, ModelMeta& meta) {
  // Entries from an earlier load are dropped first, and again on failure, so a refused load leaves
  // the collection empty.
  destroy();
  std::int32_t n = 0;
  if (!readCount(stream, 4, n)) return false;
  entries.reserve(n);
  for (std::int32_t i = 0; i < n; ++i) {
    Mesh* mesh = nullptr;
    // An empty position would leave a hole that resolving and registering
    // expect filled.
    if (!Mesh::ecreateStored(stream, meta, mesh) || mesh == nullptr) {
      destroy();
      return false;
    }
    // This is the collection's own reference, so a count above 1 means something else also holds
    // the mesh; addTo and resolveReferences rely on that.
    ++mesh->referenceCount;
    entries.add(mesh);
  }
  return true;
}

void ModelComponentCollection_Mesh::addTo(ModelMeta& meta) {
  // A mesh that no node holds goes with the collection when the meta is
  // dropped; registering it would leave the model its freed animatables.
  for (Mesh* mesh : entries) {
    if (mesh->referenceCount > 1) mesh->addTo(meta);
  }
}

bool ModelComponentCollection_Mesh::resolveReferences(ModelMeta& meta) {
  // A mesh no node holds is dropped with the meta: resolving it would let
  // its skins keep skeletons alive that the model then lists.
  for (Mesh* mesh : entries) {
    if (mesh->referenceCount > 1 && !mesh->resolveReferences(meta)) return false;
  }
  return true;
}

}  // namespace Jy::Fp
