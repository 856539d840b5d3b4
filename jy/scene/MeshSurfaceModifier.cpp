/*
 * Loads and applies two modifiers that turn a source mesh surface into a destination surface. The
 * morph adds each target's weighted position and normal deltas. The skin blends each vertex over
 * the joint matrices of a reference-counted skeleton. Both creators build the modifier from its
 * record and return null when loading fails. The skin keeps one flat weight list that ranges cuts
 * into per-vertex runs, with vertex i owning weights ranges[i] up to ranges[i+1].
 * resolveReferences must bind the skeleton before modify or a clone into another model, and
 * areVerticesWeldable and map keep those runs consistent when vertices are merged or reordered.
 */
#include "jy/scene/MeshSurfaceModifier.h"

#include <cmath>
#include <limits>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Skeleton.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t meshModifiers = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&MeshSurfaceModifier_Morph::staticTypeInfo(),
                                                       &MeshSurfaceModifier_Skin::staticTypeInfo()};

void readVectors(InputStream& stream, DynamicArray<Vector3_float>& out, std::int32_t n) {
  // Emptied first so resize_tight starts from nothing. Each vector is three floats in x, y, z
  // order, and the caller's readCount has covered their bytes.
  out.destroy();
  out.resize_tight(n);
  for (Vector3_float& v : out) {
    v.x = stream.fread_float();
    v.y = stream.fread_float();
    v.z = stream.fread_float();
  }
}

// p ⊗ m with translation (row-vector form).
Point3_float transformAffine(const Point3_float& p, const float* m) {
  // m is a 4 x 4 whose elements 12 to 14 hold the translation; column 3 is not used. For example,
  // the identity with m[12] = 5 moves (1, 2, 3) to (6, 2, 3).
  return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
          p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

}  // namespace

// ---------------------------------------------------------------- morph

MeshSurfaceModifier* MeshSurfaceModifier_Morph_creator::create(InputStream& stream, ModelMeta&) const {
  std::unique_ptr<MeshSurfaceModifier_Morph> morph(new MeshSurfaceModifier_Morph);
  // The unique_ptr deletes the morph when load fails, and release hands it over only on success.
  return morph->load(stream) ? morph.release() : nullptr;
}

bool MeshSurfaceModifier_Morph::load(InputStream& stream) {
  std::int32_t t = 0;
  // Each target holds at least its weight and count.
  if (!readCount(stream, 8, t)) return false;
  targets.destroy();
  targets.resize_tight(t);
  for (Node& target : targets) {
    if (!stream.mayHold_(8)) return false;
    target.weight = stream.fread_float();
    std::int32_t n = 0;
    // A delta pair is 24 bytes (two three-float vectors), so n is bounded by the remaining stream
    // before any allocation.
    if (!readCount(stream, 24, n)) return false;
    readVectors(stream, target.positionDeltas, n);
    readVectors(stream, target.normalDeltas, n);
  }
  return true;
}

bool MeshSurfaceModifier_Morph::fits(const GeneralMeshSurface& surface) const {
  // Each target needs at least as many deltas as the surface has positions and normals; any extra
  // deltas are ignored.
  for (const Node& target : targets) {
    if (target.positionDeltas.count < surface.positions.count ||
        target.normalDeltas.count < surface.normals.count)
      return false;
  }
  return true;
}

namespace {

// to = (to, or from when to is still empty) + Σ weight × delta, per element.
template <class T>
void addWeighted(const DynamicArray<T>& from, DynamicArray<T>& to,
                 const DynamicArray<MeshSurfaceModifier_Morph::Node>& targets,
                 DynamicArray<Vector3_float> MeshSurfaceModifier_Morph::Node::*deltas) {
  // The first modifier in a chain finds an empty destination and starts from the source; a later
  // one adds onto the previous modifier's output.
  if (to.count == 0) to = from;
  for (const MeshSurfaceModifier_Morph::Node& target : targets) {
    const float w = target.weight;
    if (w == 0.0f) continue;
    const Vector3_float* d = (target.*deltas).items;
    // The record was checked to cover the loaded surface, which an earlier
    // modifier's output matches in size.
    for (std::int32_t i = 0; i < from.count && i < to.count; ++i) {
      to.items[i].x += w * d[i].x;
      to.items[i].y += w * d[i].y;
      to.items[i].z += w * d[i].z;
    }
  }
}

}  // namespace

void MeshSurfaceModifier_Morph::modify(const GeneralMeshSurface& source, GeneralMeshSurface& destination) {
  addWeighted(source.positions, destination.positions, targets, &Node::positionDeltas);
  addWeighted(source.normals, destination.normals, targets, &Node::normalDeltas);
  // A weighted sum of deltas changes the normals' lengths, so every destination normal is rescaled
  // to unit length.
  for (Vector3_float& n : destination.normals) {
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n.x /= length;
    n.y /= length;
    n.z /= length;
  }
}

void MeshSurfaceModifier_Morph::addTo(ModelMeta& meta) { Animatable::addTo(meta); }

MeshSurfaceModifier* MeshSurfaceModifier_Morph::clone() const {
  auto* copy = new MeshSurfaceModifier_Morph;
  copy->targets = targets;
  return copy;
}
MeshSurfaceModifier* MeshSurfaceModifier_Morph::clone(const ModelMeta&, ModelMeta&) const { return clone(); }
bool MeshSurfaceModifier_Morph::areVerticesWeldable(std::int32_t, std::int32_t) const {
  // Welding and re-mapping are fatal for a morph, so its per-vertex deltas are never reordered.
  JY_FATAL("a morphed surface is not welded");
}
void MeshSurfaceModifier_Morph::map(const StaticArrayBase<std::int32_t>&) {
  JY_FATAL("a morphed surface is not welded");
}
const IString* MeshSurfaceModifier_Morph::animatableName() const {
  JY_FATAL("a morph is bound by its index, not by name");
}

void MeshSurfaceModifier_Morph::animatableSet(int slot, float value) {
  // A slot is a target index. A slot that animatableAccepts refuses stops the program, whereas the
  // effect material ignores bad slots.
  if (!animatableAccepts(slot)) JY_FATAL("morph target outside the morph");
  targets.items[slot].weight = value;
}

// ---------------------------------------------------------------- skin

MeshSurfaceModifier* MeshSurfaceModifier_Skin_creator::create(InputStream& stream, ModelMeta&) const {
  std::unique_ptr<MeshSurfaceModifier_Skin> skin(new MeshSurfaceModifier_Skin);
  return skin->load(stream) ? skin.release() : nullptr;
}

bool MeshSurfaceModifier_Skin::load(InputStream& stream) {
  if (!stream.mayHold_(4)) return false;
  skeletonIndex = stream.fread_u32();
  std::int32_t n = 0;
  // Each weight is 8 bytes: a float weight and a signed joint index.
  if (!readCount(stream, 8, n)) return false;
  weights.destroy();
  weights.resize_tight(n);
  for (Weight& w : weights) {
    w.weight = stream.fread_float();
    w.joint = stream.fread_s32();
  }
  std::int32_t v = 0;
  // The starts of vertices 1 to v - 1 follow only when there are weights.
  if (!readCount(stream, n != 0 ? 4 : 0, v)) return false;
  // The starts of vertices 1 to v-1 take (v-1) × 4 bytes, computed in 64 bits so a large v cannot
  // overflow.
  if (n != 0 && v > 0 && !stream.mayHold_(std::int64_t{v - 1} * 4)) return false;
  // Keeps v + 1 below from overflowing a 32-bit count.
  if (v == std::numeric_limits<std::int32_t>::max()) return false;
  ranges.destroy();
  // ranges has v + 1 entries: vertex 0 starts at 0 and the last entry closes the final vertex at
  // n. For example, n = 5, v = 3 and starts 2, 2 give {0, 2, 2, 5}, so vertex 1 has no weights and
  // vertex 2 has three.
  ranges.resize_tight(v + 1);
  for (std::int32_t& r : ranges) r = 0;
  // Without weights every vertex keeps the empty run from 0 to 0.
  if (n != 0) {
    for (std::int32_t i = 1; i < v; ++i) {
      const std::uint32_t start = stream.fread_u32();
      // Vertex ranges must follow each other inside the weights.
      if (start < static_cast<std::uint32_t>(ranges.items[i - 1]) || start > static_cast<std::uint32_t>(n))
        return false;
      ranges.items[i] = static_cast<std::int32_t>(start);
    }
  }
  ranges.items[v] = n;
  return true;
}

bool MeshSurfaceModifier_Skin::fits(const GeneralMeshSurface& surface) const {
  const std::int32_t n = surface.positions.count;
  // The skin must cover every position. Normals may be absent, but if present there must be at
  // least one per position.
  return vertexCount() >= n && (surface.normals.count == 0 || surface.normals.count >= n);
}

void MeshSurfaceModifier_Skin::setSkeleton(Skeleton* s) {
  // The new skeleton gains a reference before the old one loses its own, so setting the same
  // skeleton again never deletes it in between.
  if (s != nullptr) ++s->referenceCount;
  if (skeleton != nullptr && --skeleton->referenceCount <= 0) delete skeleton;
  skeleton = s;
}

bool MeshSurfaceModifier_Skin::resolveReferences(ModelMeta& meta) {
  if (skeleton == nullptr) {
    // A skeleton that is already set, as after a clone, is kept; only an unset one is looked up by
    // its stored index.
    setSkeleton(ModelComponentCollection_Skeleton::findIn(meta, skeletonIndex));
    if (skeleton == nullptr) return false;
  }
  for (const Weight& w : weights) {
    // modify indexes the vertex matrices by joint directly, so every joint must exist in the
    // skeleton.
    if (w.joint < 0 || w.joint >= skeleton->nJoints()) return false;
  }
  return true;
}

void MeshSurfaceModifier_Skin::addTo(ModelMeta& meta) {
  // An unresolved skin adds nothing; otherwise its skeleton joins the model's skeleton collection.
  if (skeleton == nullptr) return;
  static_cast<ModelComponentCollection_Skeleton&>(
      meta.addModelComponent(ModelComponentCollection_Skeleton::typeId))
      .add(*skeleton);
}

void MeshSurfaceModifier_Skin::modify(const GeneralMeshSurface& source, GeneralMeshSurface& destination) {
  if (skeleton == nullptr) JY_FATAL("a skin drawn before its model resolved it");
  const std::int32_t n = source.positions.count;
  // The destination is rebuilt from the source on every call, unlike the morph, which adds onto
  // earlier output.
  destination.positions.destroy();
  destination.positions.resize_tight(n);
  destination.normals.destroy();
  destination.normals.resize_tight(n);
  const Matrix_float* vertexMatrices = skeleton->currentVertexMatrices().items;
  // Normals are transformed only when the source has one per position; otherwise every output
  // normal is zero.
  const bool withNormals = source.normals.count >= n;
  // The 3 x 3 of the first joint with the largest weight; a vertex without
  // weights keeps the previous one (zero before the first).
  float normalMatrix[9] = {};
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t first = ranges.items[i];
    const std::int32_t last = ranges.items[i + 1];
    Point3_float sum{0.0f, 0.0f, 0.0f};
    // Starting at -1 lets even a zero first weight choose the matrix, and a tie keeps the earlier
    // joint.
    float largest = -1.0f;
    const Point3_float& p = source.positions.items[i];
    for (std::int32_t k = first; k < last; ++k) {
      const Weight& w = weights.items[k];
      const float* m = vertexMatrices[w.joint].m;
      // Weighted sum of the point under each joint's matrix. For example, weights 0.25 and 0.75 on
      // joints translating x by 4 and 8 move x by 0.25 × 4 + 0.75 × 8 = 7.
      const Point3_float q = transformAffine(p, m);
      sum.x += w.weight * q.x;
      sum.y += w.weight * q.y;
      sum.z += w.weight * q.z;
      if (w.weight > largest) {
        largest = w.weight;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) normalMatrix[3 * r + c] = m[4 * r + c];
      }
    }
    destination.positions.items[i] = sum;
    Vector3_float& out = destination.normals.items[i];
    if (!withNormals) {
      out = {0.0f, 0.0f, 0.0f};
      continue;
    }
    const Vector3_float& s = source.normals.items[i];
    // The normal goes through that one 3 x 3, with no translation and no blending across joints.
    out = {s.x * normalMatrix[0] + s.y * normalMatrix[3] + s.z * normalMatrix[6],
           s.x * normalMatrix[1] + s.y * normalMatrix[4] + s.z * normalMatrix[7],
           s.x * normalMatrix[2] + s.y * normalMatrix[5] + s.z * normalMatrix[8]};
  }
}

MeshSurfaceModifier_Skin* MeshSurfaceModifier_Skin::copyWith(Skeleton* s) const {
  auto* copy = new MeshSurfaceModifier_Skin;
  // setSkeleton takes its own reference, so the copy and the original both count toward the shared
  // skeleton.
  copy->setSkeleton(s);
  copy->skeletonIndex = skeletonIndex;
  copy->weights = weights;
  copy->ranges = ranges;
  return copy;
}

// Within one model the copy shares this skin's skeleton, which may still be null.
MeshSurfaceModifier* MeshSurfaceModifier_Skin::clone() const { return copyWith(skeleton); }

MeshSurfaceModifier* MeshSurfaceModifier_Skin::clone(const ModelMeta& source, ModelMeta& target) const {
  if (skeleton == nullptr) JY_FATAL("copying a skin its model has not resolved");
  // Across models the skin must already be resolved, and the copy is bound to the target model's
  // counterpart of its skeleton.
  return copyWith(&ModelComponentCollection_Skeleton::counterpart(source, target, *skeleton));
}

bool MeshSurfaceModifier_Skin::areVerticesWeldable(std::int32_t a, std::int32_t b) const {
  if (a < 0 || b < 0 || a >= vertexCount() || b >= vertexCount())
    JY_FATAL("welding a vertex the skin does not have");
  // Gathers a vertex's weights sorted by joint, so the same weights listed in a different order
  // still match.
  auto sorted = [this](std::int32_t v) {
    DynamicArray<Weight> copy;
    for (std::int32_t k = ranges.items[v]; k < ranges.items[v + 1]; ++k) copy.add(weights.items[k]);
    if (copy.count > 1) copy.quickSort(0, copy.count - 1, ByJointIndex{});
    return copy;
  };
  const DynamicArray<Weight> wa = sorted(a);
  const DynamicArray<Weight> wb = sorted(b);
  // Two vertices weld only with equal weight counts and, pair by pair after sorting, the same
  // joint and exactly equal weights.
  if (wa.count != wb.count) return false;
  for (std::int32_t k = 0; k < wa.count; ++k) {
    if (wa.items[k].weight != wb.items[k].weight || wa.items[k].joint != wb.items[k].joint) return false;
  }
  return true;
}

// newToOld gives, for each new vertex, the old vertex it copies, so an old vertex may appear
// several times or not at all. For example, ranges {0, 2, 3} and newToOld {1, 1} give ranges {0,
// 1, 2} and two copies of weight 2.
void MeshSurfaceModifier_Skin::map(const StaticArrayBase<std::int32_t>& newToOld) {
  DynamicArray<Weight> newWeights;
  DynamicArray<std::int32_t> newRanges;
  newRanges.resize_tight(newToOld.count + 1);
  for (std::int32_t k = 0; k < newToOld.count; ++k) {
    const std::int32_t old = newToOld.items[k];
    if (old < 0 || old >= vertexCount()) JY_FATAL("re-mapping to a vertex the skin does not have");
    newRanges.items[k] = newWeights.count;
    for (std::int32_t w = ranges.items[old]; w < ranges.items[old + 1]; ++w) newWeights.add(weights.items[w]);
  }
  newRanges.items[newToOld.count] = newWeights.count;
  // Weights and ranges are replaced only after the whole mapping is built and checked.
  weights = newWeights;
  ranges = newRanges;
}

}  // namespace Jy::Fp
