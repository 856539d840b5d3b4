/*
 * Keeps a skeleton's joint transforms and the matrices a skinned mesh uses. It also ties joint
 * scene nodes to those transforms and stores the model's skeletons as a numbered collection. Each
 * Skeleton holds per-joint local matrices with parent indices, inverse bind matrices, and two
 * lazily computed arrays. Joint matrices are each joint's local matrix times its parent's joint
 * matrix. Vertex matrices are each inverse bind matrix times its joint matrix. staleness marks
 * which arrays need recomputing: animation writes through slots (four per joint) and marks both
 * stale. A Joint node edits its skeleton's local matrix in place and takes its world matrix from
 * the joint matrices. Cloning finds the matching skeleton in the target model by its position in
 * the collection.
 */
#include "jy/scene/Skeleton.h"

#include <bit>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t skeletons = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// Calls staticTypeInfo on the joint, the generic collection and this collection during static
// initialisation; the array itself is never read.
[[maybe_unused]] const TypeInfo* const registered[] = {
    &Joint::staticTypeInfo(), &ModelComponentCollection<Skeleton, true>::staticTypeInfo(),
    &ModelComponentCollection_Skeleton::staticTypeInfo()};

// Four floats in one vector register (SSE, NEON), through the compilers'
// vector extension.
using Row = float __attribute__((vector_size(16)));
using RowBits = std::int32_t __attribute__((vector_size(16)));

Row rowOf(const float* m, int row) {
  Row r;
  // memcpy copies the four floats into the 16-byte vector, which allows a matrix whose floats are
  // not 16-byte aligned.
  std::memcpy(&r, m + 4 * row, sizeof r);
  return r;
}

}  // namespace

// a's fourth column is never read and is taken to be 0, 0, 0, 1. All of b is read into registers
// and the result is built in r before being copied out, so result may be the same object as a or
// b.
void affineProduct(Matrix_float& result, const Matrix_float& a, const Matrix_float& b) {
  // Each row of a through b's first three rows, four columns at once; the
  // last row adds b's translation; the fourth column is then masked (not
  // written lane by lane, which would stall the stores). The skeleton update
  // runs two products per joint per frame.
  const float* x = a.m;
  const Row b0 = rowOf(b.m, 0);
  const Row b1 = rowOf(b.m, 1);
  const Row b2 = rowOf(b.m, 2);
  const Row b3 = rowOf(b.m, 3);
  const RowBits firstThree = {-1, -1, -1, 0};
  Row r[4];
  for (int row = 0; row < 4; ++row) {
    // Row vectors: result row i is a's row i, read as x, y, z, times b. For example, if a and b
    // are pure translations t and u, the last row becomes t + u.
    Row v = x[4 * row] * b0 + x[4 * row + 1] * b1 + x[4 * row + 2] * b2;
    if (row == 3) v += b3;
    r[row] = std::bit_cast<Row>(std::bit_cast<RowBits>(v) & firstThree);
  }
  // After masking, the fourth column reads 0, 0, 0, 1.
  r[3] += Row{0.0f, 0.0f, 0.0f, 1.0f};
  std::memcpy(result.m, r, sizeof r);
}

// ---------------------------------------------------------------- Skeleton

void Skeleton::setNJoints(std::int32_t n) {
  // Each array is resized and reset only when its count differs from n. Arrays that already hold n
  // entries keep their contents.
  if (joints.count != n) {
    joints.resize_tight(n);
    for (Joint*& joint : joints) joint = nullptr;
  }
  if (locals.count != n) {
    locals.resize_tight(n);
    // New locals are identity with parent 0.
    for (Local& local : locals) local = {Matrix_float::identity, 0};
  }
  for (DynamicArray<Matrix_float>* matrices : {&inverseBindMatrices, &jointMatrices, &vertexMatrices}) {
    if (matrices->count == n) continue;
    matrices->resize_tight(n);
    for (Matrix_float& m : *matrices) m = Matrix_float::identity;
  }
  // Any resize can change the joint and vertex matrices, so both are marked stale.
  staleness = staleAll;
}

bool Skeleton::load(InputStream& stream, ModelMeta&) {
  // The joint count must fit in what the stream holds.
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t count = stream.fread_u32();
  // Dividing first keeps count × recordBytesPerJoint within 32 bits before mayHold_ sees it.
  if (count > 0x7FFFFFFFu / recordBytesPerJoint || !stream.mayHold_(count * recordBytesPerJoint))
    return false;
  const auto n = static_cast<std::int32_t>(count);
  setNJoints(n);
  // All inverse bind matrices come first, then one local matrix and parent per joint.
  for (Matrix_float& m : inverseBindMatrices) m.read_be(stream);
  for (std::int32_t i = 0; i < n; ++i) {
    locals.items[i].matrix.read_be(stream);
    const std::uint32_t parent = stream.fread_u32();
    // Joint matrices are computed in one forward pass: a parent must come
    // first. Joint 0's parent is not used.
    if (i > 0 && parent >= static_cast<std::uint32_t>(i)) return false;
    locals.items[i].parent = i > 0 ? static_cast<std::int32_t>(parent) : 0;
  }
  staleness = staleAll;
  return true;
}

// The copy gets the locals and inverse bind matrices but no joint nodes. Its joint pointers are
// null, and its world-dependent matrices are recomputed on first use.
Skeleton* Skeleton::clone() const {
  auto* copy = new Skeleton;
  copy->setNJoints(nJoints());
  for (std::int32_t i = 0; i < nJoints(); ++i) {
    copy->locals.items[i] = locals.items[i];
    copy->inverseBindMatrices.items[i] = inverseBindMatrices.items[i];
  }
  copy->staleness = staleAll;
  return copy;
}

void Skeleton::calculateJointMatrices_() {
  const std::int32_t n = nJoints();
  if (n > 0) {
    Joint* root = joints.items[0];
    // The root joint's node parent, if any, places the whole skeleton in the scene. Without one,
    // the root's local matrix is used as it stands.
    const Space* above = root != nullptr ? root->parent : nullptr;
    if (above != nullptr) {
      affineProduct(jointMatrices.items[0], locals.items[0].matrix, above->worldMatrix());
    } else {
      jointMatrices.items[0] = locals.items[0].matrix;
    }
    if (root != nullptr) root->dirtyFlags &= ~jointNodeCurrent;
    // The forward pass relies on the rule load checks, that each parent index is below its
    // child's. Otherwise a parent's matrix would be read before it is computed.
    for (std::int32_t i = 1; i < n; ++i) {
      const Local& local = locals.items[i];
      affineProduct(jointMatrices.items[i], local.matrix, jointMatrices.items[local.parent]);
      if (Joint* joint = joints.items[i]) joint->dirtyFlags &= ~jointNodeCurrent;
    }
  }
  staleness &= ~staleJointMatrices;
}

void Skeleton::calculateVertexMatrices_() {
  // Vertex matrices are built from joint matrices, so stale joints are recomputed first.
  if ((staleness & staleJointMatrices) != 0) calculateJointMatrices_();
  for (std::int32_t i = 0; i < nJoints(); ++i)
    affineProduct(vertexMatrices.items[i], inverseBindMatrices.items[i], jointMatrices.items[i]);
  staleness &= ~staleVertexMatrices;
}

// Nothing is computed when the vertex matrices are current, so repeated calls in a frame cost only
// the flag test.
void Skeleton::updateOn(GraphicsContext&) {
  if ((staleness & staleVertexMatrices) != 0) calculateVertexMatrices_();
}

const IString* Skeleton::animatableName() const { JY_FATAL("a skeleton has no animatable name"); }

void Skeleton::addTo(MorphemeInstance&) { JY_FATAL("a skeleton takes no external skeletal animation"); }

// Four slots per joint: with 3 joints, slots 0 to 11 are accepted.
bool Skeleton::animatableAccepts(int slot) const { return slot >= 0 && slot / 4 < nJoints(); }

Skeleton::Local& Skeleton::localOfSlot(int slot) {
  if (!animatableAccepts(slot)) JY_FATAL("skeleton slot outside its joints");
  return locals.items[slot / 4];
}

// slot must already be accepted. Every caller reaches this through localOfSlot first.
void Skeleton::changed(int slot) {
  staleness |= staleJointMatrices | staleVertexMatrices;
  Joint* joint = joints.items[slot / 4];
  // Skipping an already fully dirty node avoids spreading the same marks again.
  if (joint != nullptr && joint->dirtyFlags != Space::dirtyAll) joint->setDirty_(Space::dirtyAll);
}

void Skeleton::animatableSet(int slot, float value) {
  // slot % 4 picks an entry of the local matrix's fourth row. For example, slot 9 writes m[13] of
  // joint 2.
  localOfSlot(slot).matrix.m[12 + slot % 4] = value;
  changed(slot);
}

void Skeleton::animatableSet(int slot, const Quaternion_float& value) {
  value.setRotationTo(localOfSlot(slot).matrix);
  changed(slot);
}

void Skeleton::animatableSet(int slot, const Matrix_float& value) {
  localOfSlot(slot).matrix = value;
  changed(slot);
}

// values holds four rows of three floats. The fourth column is rebuilt as 0, 0, 0, 1.
void Skeleton::animatableSet_3x4(int slot, const float* values) {
  float* m = localOfSlot(slot).matrix.m;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) m[4 * row + column] = values[3 * row + column];
    m[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
  }
  changed(slot);
}

// ---------------------------------------------------------------- Joint

Joint::~Joint() {
  // The skeleton's pointer is cleared only if it still names this node, since another Joint may
  // have been attached to that index since.
  if (Skeleton* s = skeleton_.get()) {
    if (jointIndex_ < s->nJoints() && s->joints.items[jointIndex_] == this)
      s->joints.items[jointIndex_] = nullptr;
  }
}

// Detaches from any earlier skeleton first, in the same guarded way as the destructor.
void Joint::attach(Skeleton& s, std::int32_t index) {
  if (index < 0 || index >= s.nJoints()) JY_FATAL("joint outside its skeleton");
  if (Skeleton* old = skeleton_.get()) {
    if (jointIndex_ < old->nJoints() && old->joints.items[jointIndex_] == this)
      old->joints.items[jointIndex_] = nullptr;
  }
  skeleton_ = &s;
  jointIndex_ = index;
  s.joints.items[index] = this;
  // The node's local matrix from now on is the skeleton's own local entry, so transforms set on
  // the node change the skeleton directly.
  localMatrixPointer = &s.locals.items[index].matrix;
  setDirty(dirtyAll);
}

bool Joint::loadOwn_(InputStream& stream, ModelMeta& meta) {
  // The record is two u32 words: the skeleton's position in the model's collection, then the joint
  // index. A missing collection, skeleton or joint makes the load fail.
  if (!stream.mayHold_(8)) return false;
  const std::uint32_t skeletonIndex = stream.fread_u32();
  const std::uint32_t index = stream.fread_u32();
  Skeleton* s = ModelComponentCollection_Skeleton::findIn(meta, skeletonIndex);
  if (s == nullptr || index >= static_cast<std::uint32_t>(s->nJoints())) return false;
  attach(*s, static_cast<std::int32_t>(index));
  return true;
}

// Slot 0 of an attached joint is sent to the skeleton as that joint's first slot, jointIndex_ × 4.
// Other slots, and a joint without a skeleton, stay with this node.
Animatable* Joint::animatableForward(int& slot) {
  if (slot != 0 || !skeleton_) return this;
  slot = jointIndex_ * 4;
  return skeleton_.get();
}

void Joint::addTo(BoundingSphereCalculator_Fast_float&) {
  JY_FATAL("a joint takes no part in bounding-sphere calculations");
}

void Joint::addTo_pass1(BoundingSphereCalculator_Simple_float&) {
  JY_FATAL("a joint takes no part in bounding-sphere calculations");
}

void Joint::addTo_pass2(BoundingSphereCalculator_Simple_float&) {
  JY_FATAL("a joint takes no part in bounding-sphere calculations");
}

// A joint without a skeleton adds nothing to the meta.
void Joint::addTo(ModelMeta& meta) {
  if (!skeleton_) return;
  static_cast<ModelComponentCollection_Skeleton&>(
      meta.addModelComponent(ModelComponentCollection_Skeleton::typeId))
      .add(*skeleton_);
}

void Joint::setDirty_(std::uint32_t mask) {
  Space::setDirty_(mask);
  // Any dirtying of the node marks every skeleton array stale, because the node's parent feeds the
  // root joint.
  if (skeleton_) skeleton_->staleness = Skeleton::staleAll;
}

void Joint::calculateWorldMatrix_() const {
  if (!skeleton_) {
    m_worldMatrix = Matrix_float::identity;
    return;
  }
  Skeleton& s = *skeleton_;
  // Recomputing all joint matrices covers this one. Vertex matrices are left for updateOn.
  if ((s.staleness & Skeleton::staleJointMatrices) != 0) s.calculateJointMatrices_();
  m_worldMatrix = s.jointMatrices.items[jointIndex_];
}

Space* Joint::clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const {
  auto* copy = new Joint;
  copyTo_(*copy, flags);
  copy->jointIndex_ = jointIndex_;
  if (!skeleton_) return copy;
  // The copy attaches to the target's skeleton at the same collection position and keeps the same
  // joint index.
  copy->attach(ModelComponentCollection_Skeleton::counterpart(source, target, *skeleton_), jointIndex_);
  return copy;
}

// ---------------------------------------------------------------- collection

bool ModelComponentCollection_Skeleton::load(InputStream& stream, ModelMeta& meta) {
  // Any earlier entries are dropped first, so a failed load leaves the collection empty.
  destroy();
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  // Each skeleton record holds at least its joint count.
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) return false;
  entries.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    auto* s = new Skeleton;
    // The collection's own reference. addTo relies on it, treating counts above 1 as held
    // elsewhere.
    ++s->referenceCount;
    entries.add(s);
    if (!s->load(stream, meta)) {
      destroy();
      return false;
    }
  }
  return true;
}

void ModelComponentCollection_Skeleton::addTo(ModelMeta& meta) {
  // A skeleton that no joint or skin holds goes with the collection when the
  // meta is dropped; listing it would leave the model a freed animatable.
  for (Skeleton* s : entries) {
    // A count of 1 is the collection's own reference alone.
    if (s->referenceCount > 1) s->Animatable::addTo(meta);
  }
}

ModelComponentCollection_Skeleton* ModelComponentCollection_Skeleton::find(const ModelMeta& meta) {
  return static_cast<ModelComponentCollection_Skeleton*>(meta.findModelComponentByTypeId(typeId));
}

Skeleton* ModelComponentCollection_Skeleton::findIn(const ModelMeta& meta, std::uint32_t position) {
  const ModelComponentCollection_Skeleton* collection = find(meta);
  // A position the collection does not hold is left to at to resolve.
  return collection != nullptr ? collection->at(position) : nullptr;
}

Skeleton& ModelComponentCollection_Skeleton::counterpart(const ModelMeta& source, ModelMeta& target,
                                                         const Skeleton& skeleton) {
  const ModelComponentCollection_Skeleton* from = find(source);
  if (from == nullptr) JY_FATAL("copying skinned data without a skeleton collection");
  const std::int32_t position = from->indexOf(&skeleton);
  if (position < 0) JY_FATAL("copying skinned data whose skeleton the model does not list");
  auto& to = static_cast<ModelComponentCollection_Skeleton&>(target.addModelComponent(typeId));
  // The copy's collection mirrors the source's up to this position; the
  // skeletons nothing copied so far needed are copied too, keeping positions.
  while (to.entries.count <= position) to.add(*from->entries.items[to.entries.count]->clone());
  return *to.entries.items[position];
}

}  // namespace Jy::Fp
