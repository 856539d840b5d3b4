/*
 * Loads, uploads, draws and picks multi-stream static meshes, and holds the vertex-element helpers
 * that skinned surfaces share. A creator builds the mesh, the mesh reads its sphere and surface
 * records, and each surface reads its record into a Geometry that clones share through a use
 * count. Upload creates the GL buffers once per context slot and counts further uploads, and
 * removal counts them back down. To draw, the mesh fills the world, worldView and projection
 * matrices, culls its sphere, and runs every material pass over each surface. The surface then
 * binds its streams and draws either all of its indices or the runs picked by a walk of its node
 * tree.
 */
#include "jy/scene/MultiStreamStaticMesh.h"

#include <cstring>
#include <limits>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/core/HalfFloat.h"
#include "jy/core/System.h"
#include "jy/io/InputStream.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/render/PassParameters.h"
#include "jy/scene/Camera.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t staticMeshes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy {

namespace {

// Taking the type info's address makes it register during static initialisation.
[[maybe_unused]] const TypeInfo* const registered[] = {&MultiStreamStaticMesh::staticTypeInfo()};

// The tolerance handed to each segment-versus-triangle test during picking.
constexpr float kTriangleEpsilon = 1e-6f;
// One tree node: a 16-byte sphere, then the first index, the index count and the right child, each
// a BE word.
constexpr std::int32_t kNodeRecordBytes = 28;
// Reserved word, platform, reserved bytes, material, index type, stream
// count, node count.
constexpr std::int32_t kSurfaceRecordMinBytes = 4 + 1 + 3 + 16 + 4 + 1 + 4 + 4;
// The least size of an element: a BE offset, a zero usage byte, a short code and a usage index.
constexpr std::int32_t kShortElementBytes = 5;
// The texture sets also fit attributeTex0 plus usageIndex in vertexAttributeLocation.
constexpr std::uint32_t kMaxTexCoordSets = 8;

// The enumerator's numeric value, as records store it.
std::uint32_t code(VertexElementType t) { return static_cast<std::uint32_t>(t); }

// A BE u32 count of records of at least recordBytes each, checked against
// the data left before anything is allocated.
bool readBeCount(InputStream& stream, std::int64_t recordBytes, std::int32_t& count) {
  // The check runs before the read so that a truncated count fails instead of being read.
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_be_u32();
  // The product is taken in 64 bits. For example, n = 1000 with 5-byte records needs 5000 bytes
  // still ahead.
  if (n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      !stream.mayHold_(std::int64_t{n} * recordBytes)) {
    return false;
  }
  count = static_cast<std::int32_t>(n);
  return true;
}

// The element kinds drawing knows: positions, normals, eight texture sets
// and colours, of a named type; skinned surfaces add joint weights and
// indices.
bool drawable(const VertexElement& e, bool skeletal) {
  // An element of unknown type fails the load even when its usage is valid.
  if (!isKnownVertexElementType(e.type)) return false;
  switch (static_cast<VertexElementUsage>(e.usage)) {
    case VertexElementUsage::JointWeights:
    case VertexElementUsage::JointIndices:
      return skeletal;
    case VertexElementUsage::Position:
    case VertexElementUsage::Normal:
    case VertexElementUsage::Color:
      return true;
    case VertexElementUsage::TexCoord:
      // The index bound keeps attributeTex0 + usageIndex inside the attribute table.
      return e.usageIndex < kMaxTexCoordSets;
    default:
      return false;
  }
}

// Long form (usage byte not zero): usage index, BE type and a reserved word, 12 bytes in all.
// Short form: a code that expands to a usage and type, plus a usage index.
bool readElement(InputStream& stream, VertexElement& e, bool skeletal) {
  if (!stream.mayHold_(kShortElementBytes)) return false;
  e.offset = stream.fread_be_u16();
  const std::uint8_t usage = stream.fread_u8();
  if (usage != 0) {
    // Only the 9 bytes past the 3 already read need checking.
    if (!stream.mayHold_(1 + 4 + 4)) return false;
    e.usage = usage;
    e.usageIndex = stream.fread_u8();
    e.type = stream.fread_be_u32();
    stream.fread_u32();  // reserved
    return true;
  }
  const std::uint8_t shortCode = stream.fread_u8();
  e.usageIndex = stream.fread_u8();
  // Skinned records also accept codes 7 to 9 for joint elements, and all other codes fall through
  // to the static table.
  return skeletal ? expandSkeletalShortElement(shortCode, e) : expandStaticShortElement(shortCode, e);
}

// Reverses the bytes of each 4-byte word in place. memcpy keeps the access valid at any alignment.
void swap32(std::uint8_t* p, std::uint32_t words) {
  for (std::uint32_t i = 0; i < words; ++i, p += 4) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    w = __builtin_bswap32(w);
    std::memcpy(p, &w, 4);
  }
}

// The count of 4-byte words to swap. Types that are not float report 0, so their bytes stay as
// read.
std::uint32_t floatWords(std::uint32_t type) {
  if (type == code(VertexElementType::Float2)) return 2;
  if (type == code(VertexElementType::Float3)) return 3;
  if (type == code(VertexElementType::Float4)) return 4;
  return 0;
}

// The first position element of stream 0, when it is of a readable type.
const VertexElement* readablePosition(const VertexStream& stream) {
  for (const VertexElement& e : stream.elements) {
    if (e.usage != static_cast<std::uint32_t>(VertexElementUsage::Position)) continue;
    // Any other type on the first position element gives null, and later position elements are not
    // looked at.
    if (e.type == code(VertexElementType::Float3) || e.type == code(VertexElementType::Half3)) return &e;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

// The caller must pass a Float3 or Half3 element, as readablePosition ensures; every other type is
// read as halves. The offset is computed in 64 bits, so a large vertex times the stride cannot
// wrap.
Point3_float vertexPosition(const VertexStream& stream, const VertexElement& e, std::uint32_t vertex) {
  const std::uint8_t* p = stream.data.items + std::uint64_t{vertex} * stream.stride + e.offset;
  if (e.type == code(VertexElementType::Float3)) {
    float v[3];
    std::memcpy(v, p, sizeof v);
    return {v[0], v[1], v[2]};
  }
  std::uint16_t h[3];
  std::memcpy(h, p, sizeof h);
  return {halfToFloat(h[0]), halfToFloat(h[1]), halfToFloat(h[2])};
}

// The type decides the width: 16-bit reads 2 bytes, and every other type reads 4.
std::uint32_t MultiStreamStaticMeshSurface::indexAt(const Geometry& g, std::int32_t i) {
  if (g.indexType == MultiStreamStaticMeshSurface::index16) {
    std::uint16_t v;
    std::memcpy(&v, g.indices.items + std::int64_t{i} * 2, 2);
    return v;
  }
  std::uint32_t v;
  std::memcpy(&v, g.indices.items + std::int64_t{i} * 4, 4);
  return v;
}

// Load rejects, through drawable(), every usage this switch does not map, so the fatal stop only
// catches elements that bypassed that check. A negative location means the program does not read
// the attribute.
std::int16_t vertexAttributeLocation(const PassParameters_& parameters, const VertexElement& e) {
  switch (static_cast<VertexElementUsage>(e.usage)) {
    case VertexElementUsage::JointWeights:
      return parameters.attributes[PassParameters_::attributeJointWeights];
    case VertexElementUsage::JointIndices:
      return parameters.attributes[PassParameters_::attributeJointIndices];
    case VertexElementUsage::Position:
      return parameters.attributes[PassParameters_::attributePos];
    case VertexElementUsage::Normal:
      return parameters.attributes[PassParameters_::attributeNormal];
    case VertexElementUsage::Color:
      return parameters.attributes[PassParameters_::attributeColor];
    case VertexElementUsage::TexCoord:
      if (e.usageIndex < kMaxTexCoordSets)
        return parameters.attributes[PassParameters_::attributeTex0 + e.usageIndex];
      break;
    default:
      break;
  }
  JY_FATAL("a mesh element feeds no attribute");
}

namespace {

// The offset is in bytes into the bound 16-bit index buffer: start index 30 begins at byte 60.
void drawRange(std::int32_t start, std::int32_t end) {
  glDrawElements(GL_TRIANGLES, end - start, GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start) * 2));
}

// Pending right children of the tree walk; drawing is main-thread only.
DynamicArray<const MultiStreamStaticMeshSurface::Node*> pendingNodes;

}  // namespace

// ---------------------------------------------------------------- element codes

std::uint32_t vertexElementBytes(std::uint32_t type) {
  // For codes below 76 once the mask is applied, the size is (low two bits + 1) shifted left by
  // bits 2 and 3. For example, code 6 gives (2 + 1) << 1 = 6 bytes. All other codes count as 4
  // bytes.
  if ((type & 0xffcu) < 76u) return ((type & 3u) + 1u) << ((type >> 2) & 3u);
  return 4;
}

bool isKnownVertexElementType(std::uint32_t type) {
  // Only these eleven types load. The record's type word must match an enumerator exactly.
  switch (static_cast<VertexElementType>(type)) {
    case VertexElementType::Float2:
    case VertexElementType::Float3:
    case VertexElementType::Float4:
    case VertexElementType::Half2:
    case VertexElementType::Half3:
    case VertexElementType::Half4:
    case VertexElementType::Byte4N:
    case VertexElementType::UByte4:
    case VertexElementType::UByte4N:
    case VertexElementType::UByte4N_Rotated:
    case VertexElementType::UByte4_Reversed:
      return true;
  }
  return false;
}

// A default-constructed value is unbound, and render skips such elements. UByte4 reaches GL
// unnormalised only for skinned surfaces, where it carries joint indices.
VertexElementGl vertexElementGl(std::uint32_t type, bool skeletal) {
  switch (static_cast<VertexElementType>(type)) {
    case VertexElementType::Float2:
      return {true, 2, GL_FLOAT, false};
    case VertexElementType::Float3:
      return {true, 3, GL_FLOAT, false};
    case VertexElementType::Float4:
      return {true, 4, GL_FLOAT, false};
    case VertexElementType::Half2:
      return {true, 2, GL_HALF_FLOAT_OES, false};
    case VertexElementType::Half3:
      return {true, 3, GL_HALF_FLOAT_OES, false};
    case VertexElementType::Half4:
      return {true, 4, GL_HALF_FLOAT_OES, false};
    case VertexElementType::Byte4N:
      return {true, 4, GL_BYTE, true};
    case VertexElementType::UByte4:
      return skeletal ? VertexElementGl{true, 4, GL_UNSIGNED_BYTE, false} : VertexElementGl{};
    case VertexElementType::UByte4N:
      return {true, 4, GL_UNSIGNED_BYTE, true};
    case VertexElementType::UByte4N_Rotated:
    case VertexElementType::UByte4_Reversed:
      break;
  }
  return {};
}

// The short code indexes this table. Codes 0 to 6 are static forms, and anything larger fails the
// load.
bool expandStaticShortElement(std::uint8_t shortCode, VertexElement& e) {
  using U = VertexElementUsage;
  using T = VertexElementType;
  struct Form {
    U usage;
    T type;
  };
  static constexpr Form forms[] = {{U::Position, T::Float3},      {U::Normal, T::Float3},
                                   {U::TexCoord, T::Float2},      {U::TexCoord, T::Float3},
                                   {U::TexCoord, T::Float4},      {U::Color, T::UByte4N},
                                   {U::Color, T::UByte4N_Rotated}};
  if (shortCode >= std::size(forms)) return false;
  e.usage = static_cast<std::uint32_t>(forms[shortCode].usage);
  e.type = code(forms[shortCode].type);
  return true;
}

// Every run of three points is one triangle, and one or two leftover points are ignored. The
// result is the smallest segment parameter, or kNoHit when no triangle is hit or the list is
// empty.
float nearestTriangleHit(const DynamicArray<Point3_float>& points, const Point3_float& start,
                         const Vector3_float& vector) {
  float best = kNoHit;
  for (std::int32_t k = 0; k + 2 < points.count; k += 3) {
    const float t = intersectSegmentVsTriangle(start, vector, points.items[k], points.items[k + 1],
                                               points.items[k + 2], kTriangleEpsilon);
    if (t < best) best = t;
  }
  return best;
}

// These joint forms extend the static codes 0 to 6, which skinned records use unchanged.
bool expandSkeletalShortElement(std::uint8_t shortCode, VertexElement& e) {
  using U = VertexElementUsage;
  using T = VertexElementType;
  switch (shortCode) {
    case 7:
      e.usage = static_cast<std::uint32_t>(U::JointWeights);
      e.type = code(T::Float4);
      return true;
    case 8:
      e.usage = static_cast<std::uint32_t>(U::JointIndices);
      e.type = code(T::UByte4);
      return true;
    case 9:
      e.usage = static_cast<std::uint32_t>(U::JointIndices);
      e.type = code(T::UByte4_Reversed);
      return true;
    default:
      return expandStaticShortElement(shortCode, e);
  }
}

// ---------------------------------------------------------------- geometry

MultiStreamStaticMeshSurface::Geometry::Geometry() : slot(simpleMeshSurfaceRepository.add(*this)) {}

// A slot of -1 has no repository entry to release.
MultiStreamStaticMeshSurface::Geometry::~Geometry() {
  if (slot != -1) simpleMeshSurfaceRepository.remove(slot);
}

// ---------------------------------------------------------------- surface

MultiStreamStaticMeshSurface::~MultiStreamStaticMeshSurface() {
  // Clones share one Geometry, and only the last surface to let go of it deletes it.
  if (geometry_ != nullptr && --geometry_->useCount == 0) delete geometry_;
}

bool MultiStreamStaticMeshSurface::load(InputStream& stream, ModelMeta& meta) {
  // A null skeleton index marks the record as static: no skeleton word, a node tree, and no joint
  // elements.
  return loadRecord(stream, meta, nullptr);
}

bool MultiStreamStaticMeshSurface::loadRecord(InputStream& stream, ModelMeta& meta,
                                              std::uint32_t* skeletonIndex) {
  // The record order below is fixed: header, material, optional skeleton index, index type,
  // streams, nodes, indices, then stream data.
  const bool skeletal = skeletonIndex != nullptr;
  // A skinned record has the skeleton index where a static one has the node
  // count: the same least size.
  if (!stream.mayHold_(kSurfaceRecordMinBytes)) return false;
  // A reserved word.
  stream.fread_u32();
  platform = stream.fread_u8();
  // The reserved bytes are read and discarded.
  std::uint8_t reserved[3 + 16];
  stream.fread_(reserved, sizeof reserved);
  // 0 means unspecified (read as big-endian); beyond 10 names no platform.
  if (platform > 10) return false;

  // The material index is read without a BE conversion, unlike the counts that follow.
  const std::uint32_t materialIndex = stream.fread_u32();
  if (materialIndex >= static_cast<std::uint32_t>(meta.materials.count)) return false;
  Material* named = meta.materials.items[materialIndex].get();
  if (named == nullptr) return false;
  setMaterial(*named);
  // Skinned records read the skeleton word here, where static records later read the node count.
  if (skeletal) *skeletonIndex = stream.fread_u32();

  // Any earlier geometry is released first, so reloading a surface leaves its clones' geometry
  // untouched.
  if (geometry_ != nullptr && --geometry_->useCount == 0) delete geometry_;
  geometry_ = new Geometry;
  Geometry& g = *geometry_;
  // The stream flags are set again only for streams that are read, so a failed load leaves none
  // marked beyond those already read.
  streamPresent[0] = streamPresent[1] = 0;

  g.indexType = stream.fread_u8();
  // Drawing needs indices: a surface without them cannot be uploaded.
  if (g.indexType != index16 && g.indexType != index32) return false;
  // At most maxStreams streams fit in g.streams and dataSizes.
  const std::uint32_t streams = stream.fread_be_u32();
  if (streams > static_cast<std::uint32_t>(maxStreams)) return false;
  std::uint32_t dataSizes[maxStreams] = {0, 0};
  std::int64_t dataTotal = 0;
  for (std::uint32_t s = 0; s < streams; ++s) {
    VertexStream& vs = g.streams[s];
    // The stream is counted before its fields are read, so a load that fails mid-stream still
    // records it.
    ++g.streamCount;
    streamPresent[s] = 1;
    if (!stream.mayHold_(8)) return false;
    vs.stride = stream.fread_be_u32();
    std::int32_t nElements = 0;
    if (!readBeCount(stream, kShortElementBytes, nElements)) return false;
    vs.elements.resize_tight(nElements);
    for (VertexElement& e : vs.elements) {
      if (!readElement(stream, e, skeletal) || !drawable(e, skeletal)) return false;
      // An element reaching past its vertex would be read from the next one,
      // and past the data by the last.
      if (std::uint64_t{e.offset} + vertexElementBytes(e.type) > vs.stride) return false;
    }
    if (!stream.mayHold_(4)) return false;
    dataSizes[s] = stream.fread_be_u32();
    if (dataSizes[s] > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
    dataTotal += dataSizes[s];
    // The data bytes come after the nodes and indices. This running total only bounds what the
    // declared sizes may claim, and each stream is checked again before it is read.
    if (!stream.mayHold_(dataTotal)) return false;
  }

  std::int32_t nNodes = 0;
  // Skinned surfaces keep nNodes at 0: they have no tree and are always drawn whole.
  if (!skeletal && !readBeCount(stream, kNodeRecordBytes, nNodes)) return false;
  g.nodes.resize_tight(nNodes);
  for (std::int32_t i = 0; i < nNodes; ++i) {
    Node& node = g.nodes.items[i];
    node.sphere.read_be(stream);
    const std::uint32_t first = stream.fread_be_u32();
    const std::uint32_t count = stream.fread_be_u32();
    const std::uint32_t right = stream.fread_be_u32();
    // first + count must fit in int32, so the later sum with indexCount cannot overflow.
    if (first > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) - first)
      return false;
    node.first = static_cast<std::int32_t>(first);
    node.count = static_cast<std::int32_t>(count);
    // Children lie after their node, so every walk ends.
    if (right != 0) {
      // With 3 nodes, node 0 may name right child 2, while 0 (itself) or 3 (out of range) fails.
      // The left child is always the next node.
      if (right <= static_cast<std::uint32_t>(i) || right >= static_cast<std::uint32_t>(nNodes)) return false;
      node.right = g.nodes.items + right;
    }
  }

  const std::int32_t indexBytes = g.indexType == index16 ? 2 : 4;
  if (!readBeCount(stream, indexBytes, g.indexCount)) return false;
  // The byte size of the index array, indexCount times 2 or 4, must fit in int32.
  if (g.indexCount > std::numeric_limits<std::int32_t>::max() / indexBytes) return false;
  for (const Node& node : g.nodes) {
    // Each node's range must lie inside the index array, because drawTree draws it directly.
    if (node.first + node.count > g.indexCount) return false;
  }
  g.indices.resize_tight(g.indexCount * indexBytes);
  // fread_ is called only when there are bytes to read.
  if (g.indices.count > 0) stream.fread_(g.indices.items, g.indices.count);

  for (std::int32_t s = 0; s < g.streamCount; ++s) {
    VertexStream& vs = g.streams[s];
    // This checks the stream's own data size against what is actually left.
    if (!stream.mayHold_(dataSizes[s])) return false;
    vs.data.resize_tight(static_cast<std::int32_t>(dataSizes[s]));
    if (vs.data.count > 0) stream.fread_(vs.data.items, vs.data.count);
    // vertexCount ends up as the last stream's count.
    g.vertexCount = vs.vertexCount();
  }

  // Platform 0 is read as big-endian, like platforms that are not little-endian.
  const bool swapBytes = platform == 0 || !isLittleEndian(static_cast<JyPlatform>(platform));
  if (swapBytes) {
    for (std::int32_t s = 0; s < g.streamCount; ++s) {
      VertexStream& vs = g.streams[s];
      const std::int32_t vertices = vs.vertexCount();
      for (std::int32_t v = 0; v < vertices; ++v) {
        std::uint8_t* vertex = vs.data.items + std::int64_t{v} * vs.stride;
        // Only float elements are swapped here, and their words are reversed within each vertex.
        for (const VertexElement& e : vs.elements) swap32(vertex + e.offset, floatWords(e.type));
      }
    }
    for (std::int32_t i = 0; i < g.indexCount; ++i) {
      std::uint8_t* p = g.indices.items + std::int64_t{i} * indexBytes;
      // 16-bit indices swap their two bytes, and 32-bit indices reverse one word.
      if (indexBytes == 2) {
        std::swap(p[0], p[1]);
      } else {
        swap32(p, 1);
      }
    }
  }

  // Every index must name a vertex of every stream that feeds attributes.
  for (std::int32_t s = 0; s < g.streamCount; ++s) {
    const VertexStream& vs = g.streams[s];
    // A stream without elements feeds no attribute, so its vertex count is not checked.
    if (vs.elements.count == 0) continue;
    const auto vertices = static_cast<std::uint32_t>(vs.vertexCount());
    for (std::int32_t i = 0; i < g.indexCount; ++i) {
      // An index past any stream's vertex count fails the load, so draws and getGeometry never
      // read past the data.
      if (indexAt(g, i) >= vertices) return false;
    }
  }
  return true;
}

void MultiStreamStaticMeshSurface::upload(GraphicsContext& context, bool freeAfter) {
  // The base upload runs first, whatever state the geometry is in.
  Fp::MeshSurface::upload(context, freeAfter);
  if (geometry_ == nullptr) JY_FATAL("uploading a static mesh surface that was never loaded");
  Geometry& g = *geometry_;
  // The per-context words are indexed by the Geometry's slot, so clones sharing it also share its
  // buffers and upload count.
  std::uint32_t* words = context.simpleMeshNodes().items[g.slot].words;
  // Buffers are created only on the first upload in this context. Later uploads only raise the
  // count.
  if (words[wordUploads] == 0) {
    if (g.indexType == indexNone) JY_FATAL("uploading a static mesh surface without indices");
    GLuint names[1 + maxStreams] = {};
    // Name 0 is the index buffer, and names 1 to streamCount are the streams in order.
    glGenBuffers(1 + g.streamCount, names);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[0]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, g.indices.count, g.indices.items, GL_STATIC_DRAW);
    words[wordIndices] = names[0];
    for (std::int32_t s = 0; s < g.streamCount; ++s) {
      glBindBuffer(GL_ARRAY_BUFFER, names[1 + s]);
      glBufferData(GL_ARRAY_BUFFER, g.streams[s].data.count, g.streams[s].data.items, GL_STATIC_DRAW);
      words[wordStream0 + s] = names[1 + s];
    }
    // Both bindings are cleared, so later GL calls do not write into these buffers.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  ++words[wordUploads];
  // Main-memory data is freed only after the buffers have been filled.
  if (freeAfter) freeFromMainMemory();
}

void MultiStreamStaticMeshSurface::removeFrom(GraphicsContext& context) {
  Fp::MeshSurface::removeFrom(context);
  if (geometry_ == nullptr) return;
  const Geometry& g = *geometry_;
  // A slot past the context's table was never uploaded to this context.
  if (g.slot >= context.simpleMeshNodes().count) return;
  std::uint32_t* words = context.simpleMeshNodes().items[g.slot].words;
  // Never uploaded here: nothing to count down.
  if (words[wordUploads] == 0) return;
  // The buffers are deleted only when the last upload is taken back.
  if (--words[wordUploads] != 0) return;
  if (g.indexType == indexNone) JY_FATAL("removing a static mesh surface without indices");
  if (words[wordIndices] == 0) return;
  // The index buffer goes first, followed by each stream buffer, in the same order as upload.
  GLuint names[1 + maxStreams] = {words[wordIndices]};
  words[wordIndices] = 0;
  for (std::int32_t s = 0; s < g.streamCount; ++s) {
    names[1 + s] = words[wordStream0 + s];
    words[wordStream0 + s] = 0;
  }
  glDeleteBuffers(1 + g.streamCount, names);
}

void MultiStreamStaticMeshSurface::freeFromMainMemory() {
  if (geometry_ == nullptr) return;
  Geometry& g = *geometry_;
  for (std::int32_t s = 0; s < g.streamCount; ++s) g.streams[s].data.destroy();
  // The freed flag makes updateAabb and getGeometry return nothing after this.
  g.indices.destroy();
  g.freed = true;
}

void MultiStreamStaticMeshSurface::render(Graphics& graphics, PassParameters_* parameters,
                                          const float* matrices, std::uint32_t passArgument) const {
  // A surface with no streams read draws nothing.
  if (streamPresent[0] == 0 && streamPresent[1] == 0) return;
  if (geometry_ == nullptr) return;
  const Geometry& g = *geometry_;
  GraphicsContext& context = graphics.context();
  // Never uploaded to this context: there are no buffers to draw from.
  if (g.slot >= context.simpleMeshNodes().count) return;
  const std::uint32_t* words = context.simpleMeshNodes().items[g.slot].words;
  std::uint32_t mask = 0;
  for (std::int32_t s = 0; s < maxStreams; ++s) {
    if (streamPresent[s] == 0) continue;
    const VertexStream& vs = g.streams[s];
    // The stream's buffer is bound before its pointers are set, because glVertexAttribPointer
    // takes the buffer currently bound. With null parameters, only this binding happens.
    glBindBuffer(GL_ARRAY_BUFFER, words[wordStream0 + s]);
    if (parameters == nullptr) continue;
    for (const VertexElement& e : vs.elements) {
      const std::int16_t location = vertexAttributeLocation(*parameters, e);
      if (location < 0) continue;
      const VertexElementGl gl = vertexElementGl(e.type, false);
      if (!gl.bound) {
        static bool logged = false;
        logOnce(logged, "static mesh elements of a byte form GL cannot read are not drawn");
        continue;
      }
      glVertexAttribPointer(static_cast<GLuint>(location), gl.size, gl.glType,
                            gl.normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(vs.stride),
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.offset)));
      // The mask collects every attribute set for this draw, and setVertexAttribArrayEnable
      // enables exactly these.
      mask |= 1u << location;
    }
  }
  graphics.setVertexAttribArrayEnable(mask);
  if (g.indexType != indexNone) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, words[wordIndices]);
  // The material's pass is set after the streams and the index buffer are bound, and before the
  // draw.
  if (Material* m = material()) m->setPass(graphics, parameters, matrices, passArgument);

  if (g.indexType == indexNone) JY_FATAL("drawing a static mesh surface without indices");
  // Bits 16 and 17 carry the mesh's cull result, as MultiStreamStaticMesh::render packs it above
  // the pass index.
  const std::uint32_t visibility = (passArgument >> 16) & 3u;
  // Without a tree (or with just its root) the surface is drawn whole.
  if (visibility == Fp::boundInside || g.nodes.count <= 1) {
    if (g.indexType == index16) glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr);
    return;
  }
  // matrices + 16 is the worldView matrix, following the world matrix in the 48-float block.
  drawTree(*reinterpret_cast<const Matrix_float*>(matrices + 16), graphics);
}

// Takes an explicit stack walk over the node tree. Nodes outside the frustum are dropped with
// their subtrees, and inside nodes or leaves add their index ranges. Contiguous ranges are merged,
// so the draw call count stays low.
void MultiStreamStaticMeshSurface::drawTree(const Matrix_float& worldView, const Graphics& graphics) const {
  const Geometry& g = *geometry_;
  const Fp::Frustum* frustum = graphics.frustum();
  const bool draws = g.indexType == index16;
  std::int32_t runStart = -1;
  std::int32_t runEnd = -1;
  // A range that starts where the current run ends extends it. Any other range first draws the
  // pending run. For example, (0,30) then (30,12) become one run from 0 to 42, and (60,6) then
  // draws 0 to 42 and starts a run from 60 to 66.
  const auto take = [&](const Node& node) {
    if (!draws) return;
    if (runEnd == node.first) {
      runEnd += node.count;
      return;
    }
    if (runEnd != runStart) drawRange(runStart, runEnd);
    runStart = node.first;
    runEnd = node.first + node.count;
  };

  // The root itself is not tested: its left child, then its right child.
  pendingNodes.removeAll();
  // The right child is pushed before the left so that the left child is popped first.
  if (g.nodes.items[0].right != nullptr) pendingNodes.add(g.nodes.items[0].right);
  pendingNodes.add(g.nodes.items + 1);
  while (pendingNodes.count > 0) {
    const Node& node = *pendingNodes.items[pendingNodes.count - 1];
    pendingNodes.resize(pendingNodes.count - 1);
    int code = Fp::boundInside;
    // Without a frustum, every node counts as inside and is taken whole.
    if (frustum != nullptr) {
      BoundingSphere_float view;
      node.sphere.getTransformed(worldView, view);
      code = frustum->boundSphere(view.centre, view.radius);
    }
    if (code == Fp::boundOutside) continue;
    // An inside node is taken whole without visiting its children, since its range is assumed to
    // cover theirs.
    if (code == Fp::boundInside || node.right == nullptr) {
      take(node);
      continue;
    }
    pendingNodes.add(node.right);
    // &node + 1 is the left child, stored straight after its parent.
    pendingNodes.add(&node + 1);
  }
  // The last run is flushed here, because take only draws a run when the next one breaks it.
  if (draws && runEnd != runStart) drawRange(runStart, runEnd);
}

void MultiStreamStaticMeshSurface::updateAabb(Aabb_float& box) const {
  // Only stream 0's readable positions count, and every vertex is added, whether or not an index
  // uses it.
  if (geometry_ == nullptr || geometry_->freed || geometry_->streamCount == 0) return;
  const VertexStream& vs = geometry_->streams[0];
  const VertexElement* position = readablePosition(vs);
  if (position == nullptr) return;
  const std::int32_t vertices = vs.vertexCount();
  for (std::int32_t v = 0; v < vertices; ++v)
    box.add(vertexPosition(vs, *position, static_cast<std::uint32_t>(v)));
}

void MultiStreamStaticMeshSurface::getGeometry(DynamicArray<Point3_float>& out) const {
  if (geometry_ == nullptr || geometry_->freed || geometry_->vertexCount == 0 || geometry_->streamCount == 0)
    return;
  const Geometry& g = *geometry_;
  const VertexStream& vs = g.streams[0];
  const VertexElement* position = readablePosition(vs);
  if (position == nullptr) return;
  // Without indices, the vertices are listed in stored order.
  if (g.indexType == indexNone) {
    const std::int32_t vertices = vs.vertexCount();
    for (std::int32_t v = 0; v < vertices; ++v)
      out.add(vertexPosition(vs, *position, static_cast<std::uint32_t>(v)));
    return;
  }
  // Each index gives one point, so every three points make a triangle for nearestTriangleHit.
  out.reserve(out.count + g.indexCount);
  for (std::int32_t i = 0; i < g.indexCount; ++i) out.add(vertexPosition(vs, *position, indexAt(g, i)));
}

void MultiStreamStaticMeshSurface::cloneInto(bool cloneMaterial, bool deep,
                                             MultiStreamStaticMeshSurface& into) const {
  // Only sharing clones are supported.
  if (deep) JY_FATAL("static mesh surfaces are cloned sharing their geometry");
  if (Material* m = material()) {
    if (cloneMaterial) {
      Material* copy = m->clone();
      into.setMaterial(*copy);
      // A copied material is registered with the repository, and an uncloned one is shared as it
      // is.
      materialRepository.add(*copy, false);
    } else {
      into.setMaterial(*m);
    }
  }
  // The target's own geometry is released before it takes a share of this one. The use count is
  // raised so that either surface may be deleted first.
  if (into.geometry_ != nullptr && --into.geometry_->useCount == 0) delete into.geometry_;
  into.geometry_ = geometry_;
  if (geometry_ != nullptr) ++geometry_->useCount;
  into.streamPresent[0] = streamPresent[0];
  into.streamPresent[1] = streamPresent[1];
  into.platform = platform;
}

// ---------------------------------------------------------------- mesh

Fp::Mesh* MultiStreamStaticMesh_creator::create(InputStream& stream, ModelMeta& meta) const {
  // Held so that a stop raised inside the load does not lose the mesh.
  std::unique_ptr<MultiStreamStaticMesh> mesh(new MultiStreamStaticMesh);
  // On failure, the unique_ptr deletes the mesh, which also deletes any surfaces it had already
  // made.
  if (!mesh->load_(stream, meta)) return nullptr;
  return mesh.release();
}

MultiStreamStaticMesh::~MultiStreamStaticMesh() {
  // Every surface in the list is owned by the mesh.
  for (MultiStreamStaticMeshSurface* s : surfaces) delete s;
}

bool MultiStreamStaticMesh::load_(InputStream& stream, ModelMeta& meta) {
  // 20 bytes: a 16-byte little-endian sphere, then the surface count.
  if (!stream.mayHold_(20)) return false;
  sphere.read_le(stream);
  const std::uint32_t n = stream.fread_u32();
  if (n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      !stream.mayHold_(std::int64_t{n} * kSurfaceRecordMinBytes))
    return false;
  surfaces.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    auto* surface = new MultiStreamStaticMeshSurface;
    // The surface is added before it loads, so a failed load still leaves it for the destructor to
    // free.
    surfaces.add(surface);
    if (!surface->load(stream, meta)) return false;
  }
  return true;
}

MultiStreamStaticMeshSurface& MultiStreamStaticMesh::surface(std::int32_t index) {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  return *surfaces.items[index];
}

const MultiStreamStaticMeshSurface& MultiStreamStaticMesh::surface(std::int32_t index) const {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  return *surfaces.items[index];
}

void MultiStreamStaticMesh::removeSurface(std::int32_t index) {
  if (index < 0 || index >= surfaces.count) JY_FATAL("mesh surface index out of range");
  // The surface is deleted before its entry is removed, because removeAt does not free it.
  delete surfaces.items[index];
  surfaces.removeAt(index);
}

void MultiStreamStaticMesh::getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const {
  // The sphere is stored in model space and placed by the node's world matrix.
  sphere.getTransformed(node.worldMatrix(), out);
}

int MultiStreamStaticMesh::bound(const Fp::Space& node, const Fp::Camera& camera) const {
  return camera.bound(node.worldMatrix(), sphere);
}

int MultiStreamStaticMesh::bound(const Fp::Frustum& frustum, const Matrix_float& worldView) const {
  BoundingSphere_float view;
  sphere.getTransformed(worldView, view);
  return frustum.boundSphere(view.centre, view.radius);
}

float MultiStreamStaticMesh::intersectSegmentMin(const Fp::Space& node, const Point3_float& start,
                                                 const Vector3_float& vector,
                                                 const Fp::RenderableSurface*& hitSurface) const {
  Matrix_float inverse;
  // The segment is moved into model space instead of moving every triangle. The parameter along
  // the segment is the same in both spaces, so hits from different surfaces can still be compared.
  node.worldMatrix().getInverse(inverse);
  const Point3_float p = inverse.transformPoint(start);
  const Vector3_float v = inverse.transformVector(vector);
  float best = kNoHit;
  DynamicArray<Point3_float> points;
  for (const MultiStreamStaticMeshSurface* s : surfaces) {
    points.removeAll();
    s->getGeometry(points);
    const float own = nearestTriangleHit(points, p, v);
    // hitSurface changes only when a surface improves the best hit. If nothing is hit, it is left
    // as passed and kNoHit is returned.
    if (own < best) {
      best = own;
      hitSurface = s;
    }
  }
  return best;
}

void MultiStreamStaticMesh::addTo(Fp::Space& node, Fp::Scene& scene) {
  // A mesh without surfaces never joins the scene, and removeFrom follows the same rule so that
  // the two stay paired.
  if (surfaces.count > 0) Renderable::addTo(node, scene);
}

void MultiStreamStaticMesh::removeFrom(Fp::Space& node, Fp::Scene& scene) {
  if (surfaces.count > 0) Renderable::removeFrom(node, scene);
}

MultiStreamStaticMesh* MultiStreamStaticMesh::clone(std::uint32_t flags, const ModelMeta& source,
                                                    ModelMeta& target) const {
  // Only the exact all-bits flag copies materials. Any other flags value maps each material into
  // the target meta.
  const bool cloneMaterials = flags == cloneAllMaterials;
  std::unique_ptr<MultiStreamStaticMesh> copy(clone(cloneMaterials, false));
  if (!cloneMaterials) {
    for (MultiStreamStaticMeshSurface* s : copy->surfaces) {
      // The mapping goes from the source meta's material to its counterpart in the target.
      if (s->material() != nullptr) s->setMaterial(target.mapped(source, *s->material()));
    }
  }
  return copy.release();
}

MultiStreamStaticMesh* MultiStreamStaticMesh::clone(bool cloneMaterials, bool deep) const {
  std::unique_ptr<MultiStreamStaticMesh> copy(new MultiStreamStaticMesh);
  copy->sphere = sphere;
  copy->surfaces.reserve(surfaces.count);
  for (const MultiStreamStaticMeshSurface* s : surfaces) {
    auto* into = new MultiStreamStaticMeshSurface;
    copy->surfaces.add(into);
    s->cloneInto(cloneMaterials, deep, *into);
  }
  return copy.release();
}

void MultiStreamStaticMesh::addTo(ModelMeta& meta) {
  for (MultiStreamStaticMeshSurface* s : surfaces) {
    meta.addRenderableSurface(*s);
    if (Material* m = s->material()) m->addTo(meta);
  }
}

bool MultiStreamStaticMesh::equals(const Fp::Mesh& other) const {
  // Different types or surface counts compare unequal, and two meshes without surfaces compare
  // equal.
  if (other.typeInfo().id() != typeId) return false;
  const auto& o = static_cast<const MultiStreamStaticMesh&>(other);
  if (o.surfaces.count != surfaces.count) return false;
  if (surfaces.count == 0) return true;
  // Non-empty meshes of equal count end in a fatal stop.
  JY_FATAL("static meshes with surfaces cannot be compared");
}

void MultiStreamStaticMesh::calculateAabb(Aabb_float& box) const {
  // The box is emptied first, and each surface then widens it with its readable positions.
  box.setEmpty();
  for (const MultiStreamStaticMeshSurface* s : surfaces) s->updateAabb(box);
}

float* MultiStreamStaticMesh::calculateRenderMatrices(std::uint32_t& visibility, float* matrices,
                                                      const Graphics& graphics, const Matrix_float& world,
                                                      std::uint32_t) const {
  Matrix_float m[3];
  m[0] = world;
  // Layout of m: world, then view times world (worldView), then projection times worldView. These
  // are the 48 floats copied out below.
  multiply(&m[1], &graphics.viewMatrix(), &m[0]);
  multiply(&m[2], &graphics.projectionMatrix(), &m[1]);
  static_assert(sizeof m == 48 * sizeof(float));
  std::memcpy(matrices, m, sizeof m);
  // Before any camera there is no frustum to cull against.
  const Fp::Frustum* frustum = graphics.frustum();
  // The frustum test uses the worldView matrix, because the frustum is checked in view space.
  visibility = static_cast<std::uint32_t>(frustum != nullptr ? bound(*frustum, m[1]) : Fp::boundInside);
  // When the low two bits of the result are zero, the caller skips the draw.
  return (visibility & 3u) != 0 ? matrices : nullptr;
}

void MultiStreamStaticMesh::render(Graphics& graphics, const Matrix_float& world,
                                   const RenderFlags& flags) const {
  float matrices[48];
  std::uint32_t visibility = 0;
  if (surfaces.count == 0 || calculateRenderMatrices(visibility, matrices, graphics, world, 0) == nullptr)
    return;
  GraphicsContext& context = graphics.context();
  // The draw code is the base pass number, and each material pass adds its index to it.
  const auto b = static_cast<std::int32_t>(flags.drawCode);
  for (const MultiStreamStaticMeshSurface* s : surfaces) {
    Material* m = s->material();
    if (m == nullptr) continue;
    // begin returns the number of passes for this draw code. Each pass gets its parameters, and
    // the cull result is packed above the pass index for the surface.
    const std::int32_t n = m->begin(context, b);
    for (std::int32_t k = 0; k < n; ++k) {
      PassParameters_* p = m->beginPass(context, b + k);
      s->render(graphics, p, matrices, (visibility << 16) | static_cast<std::uint32_t>(b + k));
      m->endPass(context, b + k);
    }
    // With no passes, the material ends at the base code.
    m->end(context, n > 0 ? b + n : b);
  }
}

}  // namespace Jy
