/*
 * Loads, checks, draws and picks skinned meshes whose surfaces keep vertex data in several
 * streams, with stream 0 carrying position, joint weights and joint indices. Loading checks record
 * sizes against the data left and accepts only surfaces with 16-bit indices whose stream 0 layout
 * the CPU skinning path can read. resolveReferences then binds each surface to its skeleton and
 * checks every vertex's joints against it. Rendering uploads the skeleton's current vertex
 * matrices as a palette uniform and binds the uploaded buffers, while picking skins each index on
 * the CPU. Surface 0's skeleton serves the mesh-wide bounds, model matrix and per-frame updates,
 * so a mesh keeps at least one surface.
 */
#include "jy/scene/MultiStreamSkeletalMesh.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/PassParameters.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t skeletalMeshes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&MultiStreamSkeletalMesh::staticTypeInfo()};

// Reserved words, bound joint, sphere, surface count.
constexpr std::int64_t kMeshHeaderBytes = 12 + 4 + 16 + 4;
// The least surface record: the static one's fixed part.
constexpr std::int64_t kSurfaceRecordMinBytes = 4 + 1 + 3 + 16 + 4 + 4 + 1 + 4;

using Usage = VertexElementUsage;
using Type = VertexElementType;

// The enum's underlying value, as compared with VertexElement::type.
constexpr std::uint32_t code(Type t) { return static_cast<std::uint32_t>(t); }

// Where stream 0 keeps what skinning reads.
struct SkinLayout {
  const VertexElement* position = nullptr;
  const VertexElement* weights = nullptr;
  const VertexElement* joints = nullptr;
  // Counts every joint-index element; skinnable accepts exactly one, so joints is non-null
  // whenever a layout passes.
  std::int32_t jointElements = 0;
};

// Takes the first element of each skinning usage in stream element order; later duplicates only
// raise jointElements.
SkinLayout skinLayout(const VertexStream& stream) {
  SkinLayout layout;
  for (const VertexElement& e : stream.elements) {
    switch (static_cast<Usage>(e.usage)) {
      case Usage::Position:
        if (layout.position == nullptr) layout.position = &e;
        break;
      case Usage::JointWeights:
        if (layout.weights == nullptr) layout.weights = &e;
        break;
      case Usage::JointIndices:
        if (layout.joints == nullptr) layout.joints = &e;
        ++layout.jointElements;
        break;
      default:
        break;
    }
  }
  return layout;
}

bool skinnable(const SkinLayout& l) {
  // jointElements == 1 implies joints was set, so l.joints is dereferenced only after this test.
  if (l.position == nullptr || l.weights == nullptr || l.jointElements != 1) return false;
  const std::uint32_t p = l.position->type;
  const std::uint32_t w = l.weights->type;
  const std::uint32_t j = l.joints->type;
  return (p == code(Type::Float3) || p == code(Type::Half3)) &&
         (w == code(Type::UByte4N) || w == code(Type::Float4)) &&
         (j == code(Type::UByte4) || j == code(Type::UByte4_Reversed) || j == code(Type::Float4));
}

const std::uint8_t* vertexBytes(const VertexStream& stream, std::uint32_t vertex, const VertexElement& e) {
  // The element's byte address is vertex·stride + offset, widened to 64 bits before the multiply;
  // for example, vertex 10, stride 32 and offset 12 give byte 332.
  return stream.data.items + std::uint64_t{vertex} * stream.stride + e.offset;
}

void weightsOf(const VertexStream& stream, std::uint32_t vertex, const VertexElement& e, float w[4]) {
  const std::uint8_t* p = vertexBytes(stream, vertex, e);
  if (e.type == code(Type::Float4)) {
    // Float4 weights are used exactly as stored.
    std::memcpy(w, p, 4 * sizeof(float));
    return;
  }
  constexpr float kByteScale = 1.0f / 255.0f;
  // UByte4N is normalised, so 255 gives 1.0 and 128 gives about 0.502.
  for (int k = 0; k < 4; ++k) w[k] = static_cast<float>(p[k]) * kByteScale;
}

// The four joints of a vertex; false when a stored float names no joint
// index (not finite or outside 0..255).
bool jointsOf(const VertexStream& stream, std::uint32_t vertex, const VertexElement& e, std::int32_t j[4]) {
  const std::uint8_t* p = vertexBytes(stream, vertex, e);
  if (e.type == code(Type::UByte4)) {
    for (int k = 0; k < 4; ++k) j[k] = p[k];
    return true;
  }
  if (e.type == code(Type::UByte4_Reversed)) {
    // Bytes {a,b,c,d} give joints {d,c,b,a}.
    for (int k = 0; k < 4; ++k) j[k] = p[3 - k];
    return true;
  }
  float f[4];
  std::memcpy(f, p, sizeof f);
  for (int k = 0; k < 4; ++k) {
    // The default rounding mode: nearest, ties to even.
    const float r = std::nearbyint(f[k]);
    // The negated test also rejects NaN, which fails both comparisons. For example, 2.5 gives 2,
    // 254.6 gives 255, -0.4 gives -0 and passes as 0, and 255.6 gives 256 and fails.
    if (!(r >= 0.0f && r <= 255.0f)) return false;
    j[k] = static_cast<std::int32_t>(r);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- surface

bool MultiStreamSkeletalMeshSurface::load(InputStream& stream, ModelMeta& meta) {
  // loadRecord is given skeletonIndex_ to fill; resolveReferences later looks up the skeleton with
  // it.
  if (!loadRecord(stream, meta, &skeletonIndex_)) return false;
  const Geometry& g = *geometry();
  // Only 16-bit indices are accepted, the only form render draws.
  if (g.indexType != index16) return false;
  // A surface without streams, or with an element-less stream 0, has nothing to skin and is
  // accepted.
  if (g.streamCount == 0) return true;
  const VertexStream& vs = g.streams[0];
  if (vs.elements.count == 0) return true;
  const SkinLayout layout = skinLayout(vs);
  if (!skinnable(layout)) return false;
  // Joint elements in the second stream would be drawn but never picked.
  if (g.streamCount > 1) {
    for (const VertexElement& e : g.streams[1].elements) {
      if (e.usage == static_cast<std::uint32_t>(Usage::JointIndices) ||
          e.usage == static_cast<std::uint32_t>(Usage::JointWeights))
        return false;
    }
  }
  return true;
}

bool MultiStreamSkeletalMeshSurface::resolveReferences(ModelMeta& meta) {
  Fp::Skeleton* s = Fp::ModelComponentCollection_Skeleton::findIn(meta, skeletonIndex_);
  // The joint count must fit the palette that render builds in a fixed stack buffer.
  if (s == nullptr || s->nJoints() == 0 || s->nJoints() > maxPaletteJoints) return false;
  const Geometry* g = geometry();
  if (g != nullptr && g->streamCount > 0 && g->streams[0].elements.count > 0) {
    const VertexStream& vs = g->streams[0];
    const SkinLayout layout = skinLayout(vs);
    const std::int32_t vertices = vs.vertexCount();
    // Every vertex is checked here because picking indexes the matrices by joint without checking.
    // For example, joint 40 on a 40-joint skeleton fails.
    for (std::int32_t v = 0; v < vertices; ++v) {
      std::int32_t j[4];
      if (!jointsOf(vs, static_cast<std::uint32_t>(v), *layout.joints, j)) return false;
      for (std::int32_t joint : j) {
        if (joint >= s->nJoints()) return false;
      }
    }
  }
  // Set only after every check passes; render and picking skip a surface that has no skeleton.
  skeleton_ = s;
  return true;
}

void MultiStreamSkeletalMeshSurface::fillPalette(const Matrix_float* vertexMatrices, std::int32_t joints,
                                                 float* out) {
  // Each joint yields three vec4s (12 floats): for c = 0..2 they are m[c], m[4+c], m[8+c] and
  // m[12+c], which is row c of the affine matrix with the translation last.
  for (std::int32_t j = 0; j < joints; ++j) {
    const float* m = vertexMatrices[j].m;
    for (int c = 0; c < 3; ++c) {
      *out++ = m[c];
      *out++ = m[4 + c];
      *out++ = m[8 + c];
      *out++ = m[12 + c];
    }
  }
}

void MultiStreamSkeletalMeshSurface::render(Graphics& graphics, PassParameters_* parameters,
                                            const float* matrices, std::uint32_t passArgument) const {
  // Nothing is drawn when neither of the first two streams is present.
  if (streamPresent[0] == 0 && streamPresent[1] == 0) return;
  const Geometry* geometryPointer = geometry();
  if (geometryPointer == nullptr || !skeleton_) return;
  const Geometry& g = *geometryPointer;
  GraphicsContext& context = graphics.context();
  // Never uploaded to this context: there are no buffers to draw from.
  if (g.slot >= context.simpleMeshNodes().count) return;
  // The context's buffer names for this geometry, indexed by wordStream0 + k for streams and by
  // wordIndices for the index buffer.
  const std::uint32_t* words = context.simpleMeshNodes().items[g.slot].words;

  Fp::Skeleton& s = *skeleton_;
  const DynamicArray<Matrix_float>& vertexMatrices = s.currentVertexMatrices();
  if (parameters != nullptr) {
    const std::int16_t location = parameters->uniforms[PassParameters_::uniformJointMatrices];
    if (location >= 0) {
      // Loading refused larger skeletons; the stack buffer is never overrun.
      float palette[maxPaletteJoints * paletteVectorsPerJoint * 4];
      const std::int32_t joints =
          vertexMatrices.count < maxPaletteJoints ? vertexMatrices.count : maxPaletteJoints;
      fillPalette(vertexMatrices.items, joints, palette);
      // The count is in vec4s, paletteVectorsPerJoint for each joint.
      glUniform4fv(location, paletteVectorsPerJoint * joints, palette);
    }
  }

  // One bit for each attribute location set up in this draw; the graphics object enables the
  // locations in this mask.
  std::uint32_t mask = 0;
  for (std::int32_t k = 0; k < maxStreams; ++k) {
    if (streamPresent[k] == 0) continue;
    const VertexStream& vs = g.streams[k];
    glBindBuffer(GL_ARRAY_BUFFER, words[wordStream0 + k]);
    if (parameters == nullptr) continue;
    for (const VertexElement& e : vs.elements) {
      const std::int16_t location = vertexAttributeLocation(*parameters, e);
      if (location < 0) continue;
      const VertexElementGl gl = vertexElementGl(e.type, true);
      if (!gl.bound) {
        // Reversed joint bytes have no GL form: the program gets its
        // default for them rather than a misread attribute.
        static bool logged = false;
        if (!logged) {
          logged = true;
          JY_LOG(log_scene, logWarning, "skinned mesh elements of a byte form GL cannot read are not drawn");
        }
        continue;
      }
      glVertexAttribPointer(static_cast<GLuint>(location), gl.size, gl.glType,
                            gl.normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(vs.stride),
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.offset)));
      mask |= 1u << location;
    }
  }
  graphics.setVertexAttribArrayEnable(mask);
  if (g.indexType != indexNone) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, words[wordIndices]);
  // The material's pass is set after the buffers are bound and before the draw.
  if (Material* m = material()) m->setPass(graphics, parameters, matrices, passArgument);
  // Only 16-bit indexed geometry is drawn, the only index type load accepts.
  if (g.indexType == index16) glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void MultiStreamSkeletalMeshSurface::getDeformedGeometry(DynamicArray<Point3_float>& out) const {
  const Geometry* geometryPointer = geometry();
  if (geometryPointer == nullptr || geometryPointer->vertexCount == 0 || geometryPointer->streamCount == 0 ||
      !skeleton_)
    return;
  const Geometry& g = *geometryPointer;
  const VertexStream& vs = g.streams[0];
  const SkinLayout layout = skinLayout(vs);
  // Loading let through only surfaces skinning can read (or without any
  // element, which have nothing to skin).
  if (!skinnable(layout)) return;
  const Matrix_float* matrices = skeleton_->currentVertexMatrices().items;
  // One skinned point per index, in index order, appended after whatever out already holds.
  out.reserve(out.count + g.indexCount);
  for (std::int32_t i = 0; i < g.indexCount; ++i) {
    const std::uint32_t v = indexAt(g, i);
    const Point3_float p = vertexPosition(vs, *layout.position, v);
    float w[4];
    weightsOf(vs, v, *layout.weights, w);
    std::int32_t j[4] = {0, 0, 0, 0};
    jointsOf(vs, v, *layout.joints, j);
    // Σ w_k (p ⊗ V[j_k]), the affine transform written out: picking runs
    // this for every index.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    for (int k = 0; k < 4; ++k) {
      // m[12..14] is the translation. For example, weights {1,0,0,0} with an identity matrix for
      // joint j[0] leave p unchanged.
      const float* m = matrices[j[k]].m;
      x += w[k] * (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]);
      y += w[k] * (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]);
      z += w[k] * (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
    }
    out.add(Point3_float{x, y, z});
  }
}

// ---------------------------------------------------------------- mesh

Fp::Mesh* MultiStreamSkeletalMesh_creator::create(InputStream& stream, ModelMeta& meta) const {
  // Held so that a stop raised inside the load does not lose the mesh.
  std::unique_ptr<MultiStreamSkeletalMesh> mesh(new MultiStreamSkeletalMesh);
  // When the load fails, the unique_ptr deletes the mesh, and with it the surfaces already
  // appended.
  if (!mesh->load_(stream, meta)) return nullptr;
  return mesh.release();
}

MultiStreamSkeletalMesh::~MultiStreamSkeletalMesh() {
  for (MultiStreamSkeletalMeshSurface* s : surfaces) delete s;
}

bool MultiStreamSkeletalMesh::load_(InputStream& stream, ModelMeta& meta) {
  if (!stream.mayHold_(kMeshHeaderBytes)) return false;
  // The three reserved words are read and discarded.
  for (int k = 0; k < 3; ++k) stream.fread_u32();
  const std::uint32_t joint = stream.fread_u32();
  sphere.read_le(stream);
  const std::uint32_t n = stream.fread_u32();
  // The mesh-wide operations take surface 0's skeleton: there must be one.
  if (joint > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) || n == 0 ||
      n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      !stream.mayHold_(std::int64_t{n} * kSurfaceRecordMinBytes))
    return false;
  boundJoint = static_cast<std::int32_t>(joint);
  surfaces.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    auto* surface = new MultiStreamSkeletalMeshSurface;
    // Appended before loading, so the destructor also deletes a surface whose load failed.
    surfaces.add(surface);
    if (!surface->load(stream, meta)) return false;
  }
  return true;
}

bool MultiStreamSkeletalMesh::resolveReferences(ModelMeta& meta) {
  // The skeleton collection must be in the meta before the surfaces look up their skeletons.
  if (Fp::ModelComponentCollection_Skeleton::find(meta) == nullptr) return false;
  for (MultiStreamSkeletalMeshSurface* s : surfaces) {
    if (!s->resolveReferences(meta)) return false;
  }
  // boundJoint must name a joint of surface 0's skeleton; for example, boundJoint 5 needs
  // nJoints() of at least 6.
  return surfaces.count > 0 && boundJoint < surfaces.items[0]->skeleton()->nJoints();
}

MultiStreamSkeletalMeshSurface& MultiStreamSkeletalMesh::surface(std::int32_t index) {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  return *surfaces.items[index];
}

const MultiStreamSkeletalMeshSurface& MultiStreamSkeletalMesh::surface(std::int32_t index) const {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  return *surfaces.items[index];
}

void MultiStreamSkeletalMesh::removeSurface(std::int32_t index) {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  // Surface 0's skeleton serves the whole mesh: the last surface stays.
  if (surfaces.count == 1) JY_FATAL("a skinned mesh keeps at least one surface");
  // The surface is deleted before its slot is removed; later positions move down by one.
  delete surfaces.items[index];
  surfaces.removeAt(index);
}

const DynamicArray<Matrix_float>& MultiStreamSkeletalMesh::vertexMatrices() const {
  // Surfaces have no skeleton until resolveReferences succeeds.
  Fp::Skeleton* s = surfaces.count > 0 ? surfaces.items[0]->skeleton() : nullptr;
  if (s == nullptr) JY_FATAL("a skinned mesh used before its model resolved it");
  return s->currentVertexMatrices();
}

void MultiStreamSkeletalMesh::getBoundingSphere(const Fp::Space&, BoundingSphere_float& out) const {
  // The stored sphere is carried by the bound joint's current matrix.
  sphere.getTransformed(vertexMatrices().items[boundJoint], out);
}

int MultiStreamSkeletalMesh::bound(const Fp::Space&, const Fp::Camera&) const {
  // The camera form always reports intersecting, so this test never culls the mesh.
  return Fp::boundIntersecting;
}

int MultiStreamSkeletalMesh::bound(const Fp::Frustum& frustum, const Matrix_float& worldView) const {
  Matrix_float m;
  // The bound joint's matrix is combined with worldView to put the sphere in view space for the
  // frustum test.
  multiply(&m, &worldView, &vertexMatrices().items[boundJoint]);
  BoundingSphere_float view;
  sphere.getTransformed(m, view);
  return frustum.boundSphere(view.centre, view.radius);
}

float MultiStreamSkeletalMesh::intersectSegmentMin(const Fp::Space&, const Point3_float& start,
                                                   const Vector3_float& vector,
                                                   const Fp::RenderableSurface*& hitSurface) const {
  // kNoHit is returned and hitSurface left untouched when no surface is hit.
  float best = kNoHit;
  DynamicArray<Point3_float> points;
  for (const MultiStreamSkeletalMeshSurface* s : surfaces) {
    // One buffer is reused for every surface and emptied before each one.
    points.removeAll();
    s->getDeformedGeometry(points);
    // Already in world space: the segment is not transformed.
    const float own = nearestTriangleHit(points, start, vector);
    if (own < best) {
      best = own;
      hitSurface = s;
    }
  }
  return best;
}

void MultiStreamSkeletalMesh::addTo(Fp::Space& node, Fp::Scene& scene) {
  Fp::Skeleton* s = surfaces.count > 0 ? surfaces.items[0]->skeleton() : nullptr;
  if (s == nullptr) return;
  DynamicArray<UpdateableGraphicsResource*>& list = scene.perFrameResources;
  bool listed = false;
  // The skeleton is listed once per scene, however many meshes add it.
  for (UpdateableGraphicsResource* r : list) listed = listed || r == s;
  if (!listed) list.add(s);
  Renderable::addTo(node, scene);
}

void MultiStreamSkeletalMesh::removeFrom(Fp::Space& node, Fp::Scene& scene) {
  Fp::Skeleton* s = surfaces.count > 0 ? surfaces.items[0]->skeleton() : nullptr;
  if (s == nullptr) return;
  DynamicArray<UpdateableGraphicsResource*>& list = scene.perFrameResources;
  // Only the first entry equal to the skeleton is removed.
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list.items[i] == s) {
      list.removeAt(i);
      break;
    }
  }
  Renderable::removeFrom(node, scene);
}

int MultiStreamSkeletalMesh::getModelMatrix(const Fp::Space&, Matrix_float& out) const {
  const DynamicArray<Matrix_float>& matrices = vertexMatrices();
  out = modelMatrix;
  // A negative 3×3 determinant of joint 0's matrix marks a mirrored transform, reported as
  // modelMirrored.
  return Fp::determinant3x3(matrices.items[0]) < 0.0f ? modelMirrored : 0;
}

MultiStreamSkeletalMesh* MultiStreamSkeletalMesh::clone(std::uint32_t flags, const ModelMeta& source,
                                                        ModelMeta& target) const {
  // Only exactly cloneAllMaterials copies materials; any other flags make the surfaces use the
  // target's materials through mapped.
  const bool cloneMaterials = flags == cloneAllMaterials;
  std::unique_ptr<MultiStreamSkeletalMesh> copy(new MultiStreamSkeletalMesh);
  copy->boundJoint = boundJoint;
  copy->sphere = sphere;
  copy->surfaces.reserve(surfaces.count);
  for (const MultiStreamSkeletalMeshSurface* s : surfaces) {
    auto* into = new MultiStreamSkeletalMeshSurface;
    // From here on the copy owns the surface, so an early exit deletes it with the copy.
    copy->surfaces.add(into);
    s->cloneInto(cloneMaterials, false, *into);
    if (s->skeleton() == nullptr) JY_FATAL("copying a skinned mesh its model has not resolved");
    // counterpart gives the target meta's skeleton that stands for the source's one.
    into->setSkeleton(Fp::ModelComponentCollection_Skeleton::counterpart(source, target, *s->skeleton()));
    if (!cloneMaterials && into->material() != nullptr)
      into->setMaterial(target.mapped(source, *into->material()));
  }
  return copy.release();
}

void MultiStreamSkeletalMesh::getBoundingSphere(BoundingSphere_float& out) const { out = sphere; }

void MultiStreamSkeletalMesh::addTo(ModelMeta& meta) {
  for (MultiStreamSkeletalMeshSurface* s : surfaces) {
    // The add calls return positions already held, so calling this again registers nothing twice.
    meta.addRenderableSurface(*s);
    if (Material* m = s->material()) m->addTo(meta);
    if (Fp::Skeleton* skeleton = s->skeleton())
      static_cast<Fp::ModelComponentCollection_Skeleton&>(
          meta.addModelComponent(Fp::ModelComponentCollection_Skeleton::typeId))
          .add(*skeleton);
  }
}

bool MultiStreamSkeletalMesh::equals(const Fp::Mesh& other) const {
  if (other.typeInfo().id() != typeId) return false;
  const auto& o = static_cast<const MultiStreamSkeletalMesh&>(other);
  if (o.surfaces.count != surfaces.count) return false;
  // Two skinned meshes compare equal only when neither has a surface.
  if (surfaces.count == 0) return true;
  JY_FATAL("skinned meshes with surfaces cannot be compared");
}

}  // namespace Jy
