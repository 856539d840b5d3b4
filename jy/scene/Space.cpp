/*
 * Reads node records from a model stream, keeps the tree links and the lazy dirty-flag caches, and
 * implements the transform node's animation setters and world-matrix composition. A node registers
 * itself in the meta while its record is read. When the record fails, finishNodeCreate_ removes it
 * from the meta's space, animatable and transformable tables and deletes it. Changes set dirty
 * bits on a node and its subtree through setDirty_. worldMatrix and isVisible recompute on read
 * and clear their bit. A transform node applies its pending constraints to its local matrix, then
 * composes that matrix with its parent's world matrix as a row-vector affine product.
 */
#include "jy/scene/Space.h"

#include "jy/base/Fatal.h"
#include "jy/core/AcyclicVisitor.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/StoredRecord.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t transformables = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// The most specific of the two interfaces the visitor implements.
template <class Specific, class General, class Node, class Call>
bool visitEither(AcyclicVisitor& visitor, Node& node, Call call) {
  // Specific is tried first, so a visitor implementing both interfaces gets the more specific
  // call; call is a generic lambda, instantiated once for each interface type.
  if (auto* specific = dynamic_cast<Specific*>(&visitor)) {
    call(*specific, node);
    return true;
  }
  if (auto* general = dynamic_cast<General*>(&visitor)) {
    call(*general, node);
    return true;
  }
  // Neither interface: the load and save hooks pass this false on as "the visitor has nothing for
  // this node".
  return false;
}

}  // namespace

Space* Space_creator::create(InputStream&, ModelMeta&) const {
  // An abstract kind (a camera, a light, a force field) has no record of its
  // own: a file that names one cannot be used.
  return nullptr;
}

bool Space::ecreateStored(InputStream& stream, ModelMeta& meta, Space*& node) {
  // Names the aggregator so every node kind is linked, and so registered.
  static_cast<void>(*static_cast<const volatile std::uint8_t*>(&ForceLink::all));
  return ecreateStoredRecord<Space_creator>(staticTypeInfo(), stream, node, meta);
}

bool ereadShortName(InputStream& stream, IString& name) {
  if (!stream.mayHold_(1)) return false;
  // The length 255 is the no-name marker, so a real name has at most 254 bytes and always fits in
  // text.
  const std::uint8_t length = stream.fread_u8();
  if (length == 255) {
    name = IString();
    return true;
  }
  // Checked before reading, so a truncated stream fails here instead of reading past its end.
  if (!stream.mayHold_(length)) return false;
  char text[255];
  stream.fread_(text, length);
  name.set(text, length);
  return true;
}

Space* finishNodeCreate_(Space* node, bool ok, ModelMeta& meta) {
  if (ok) return node;
  // loadSpace_ registers the node in spaces before any field can fail, and loadTransformable_ adds
  // it to transformables; each table it may have entered must drop it before the delete below, or
  // the table would point at freed memory.
  ModelMeta::forgetIn(meta.spaces, node);
  ModelMeta::forgetIn(meta.animatables, static_cast<Animatable*>(node));
  // Walks backwards so that removeAt does not skip the entry that slides into index i; every
  // occurrence of the node is removed.
  for (std::int32_t i = meta.transformables.count - 1; i >= 0; --i) {
    if (static_cast<Space*>(meta.transformables.items[i]) == node) meta.transformables.removeAt(i);
  }
  delete node;
  return nullptr;
}

// ---------------------------------------------------------------- Space

Space::~Space() {
  // Each child's remove() detaches it together with its subtree and marks it dirty, so the
  // children become roots with stale caches.
  if (parent != nullptr) remove();
  while (firstChild != nullptr) firstChild->remove();
  // Each dependent leaves the list before it hears of the death, so it may
  // forget this node (or go) without touching the list.
  while (SpaceDependent* dependent = dependents.first) {
    dependents.remove(*dependent);
    dependent->spaceDied(*this);
  }
}

void Space::animatableSet(int, bool value) { setVisible(value); }
// Exactly 0.5 counts as hidden; a blended channel at 0.75 shows the node.
void Space::animatableSet(int, float value) { setVisible(value > 0.5f); }

void Space::addTo(ModelMeta& meta) {
  meta.addSpace(*this);
  meta.addAnimatable(*this);
}

void Space::addTo(Scene& scene) {
  if (renderable) renderable->addTo(*this, scene);
}

void Space::removeFrom(Scene& scene) {
  if (renderable) renderable->removeFrom(*this, scene);
}

bool Space::accept(AcyclicVisitor&) { return false; }
bool Space::accept(AcyclicVisitor&) const { return false; }

bool Space::load(int version, InputStream& stream, AcyclicVisitor& visitor) {
  // A visitor without the node interface is not an error; false tells the caller that nothing was
  // read.
  auto* v = dynamic_cast<Space_loadVisitor*>(&visitor);
  if (v == nullptr) return false;
  v->load(*this, version, stream);
  return true;
}

bool Space::saveSize(int& size, AcyclicVisitor& visitor) const {
  auto* v = dynamic_cast<Space_saveVisitor*>(&visitor);
  if (v == nullptr) return false;
  v->saveSize(*this, size);
  return true;
}

bool Space::save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const {
  auto* v = dynamic_cast<Space_saveVisitor*>(&visitor);
  if (v == nullptr) return false;
  v->save(*this, stream);
  return true;
}

bool Space::resolveReferences(ModelMeta&) { return true; }

// Recurses up the ancestors, passing this node as the child, so a derived parent can judge its
// child; a hidden ancestor ends the walk with false.
bool Space::childVisible_(const Camera& camera, const Space*) const {
  if (parent == nullptr) return true;
  if (!parent->visible) return false;
  return parent->childVisible_(camera, this);
}

void Space::copyTo_(Space& copy, std::uint32_t flags) const {
  copy.name = (flags & cloneShareName) != 0 ? name : IString();
  copy.nodeFlags = nodeFlags;
  copy.userFlags = userFlags;
  copy.userText = userText;
  copy.userData = userData;
  for (int i = 0; i < 4; ++i) copy.appSlots[i] = appSlots[i];
  copy.visible = visible;
  copy.renderEnabled = renderEnabled;
  copy.setDirty(dirtyAll);
}

bool Space::loadSpace_(InputStream& stream, ModelMeta& meta) {
  // Registered before anything is read, which is why a failed record must be taken back out by
  // finishNodeCreate_.
  meta.addSpace(*this);
  // Flags and the reserved word.
  if (!stream.mayHold_(8)) return false;
  const std::uint32_t flags = stream.fread_u32();
  (void)stream.fread_u32();  // reserved
  // Flag bit 0 set means the node starts hidden.
  setVisible((flags & 1u) == 0);
  if (!ereadShortName(stream, name)) return false;
  // Twelve bytes: the node flags, the user flags and the text length.
  if (!stream.mayHold_(12)) return false;
  nodeFlags = stream.fread_u32();
  userFlags = stream.fread_u32();
  // Lengths are checked against the data left before anything is allocated.
  const std::uint32_t textLength = stream.fread_u32();
  // 0xFFFFFFFF marks no text; the data length still needs its 4 bytes.
  if (textLength != 0xFFFFFFFFu) {
    // A length above 0x7FFFFFFF would turn negative as an int32. The +4 reserves the data length
    // that follows, summed in 64 bits so the check cannot wrap.
    if (textLength > 0x7FFFFFFFu || !stream.mayHold_(std::int64_t{textLength} + 4)) return false;
    userText.allocate(static_cast<std::int32_t>(textLength));
    if (textLength != 0) stream.fread_(userText.writableData(), static_cast<std::int32_t>(textLength));
  } else {
    if (!stream.mayHold_(4)) return false;
    userText.set(nullptr, 0);
  }
  const std::uint32_t dataLength = stream.fread_u32();
  if (dataLength > 0x7FFFFFFFu || !stream.mayHold_(dataLength)) return false;
  userData.destroy();
  userData.resize_tight(static_cast<std::int32_t>(dataLength));
  if (dataLength != 0) stream.fread_(userData.items, static_cast<std::int32_t>(dataLength));
  return true;
}

void Space::appendChild(Space& child) {
  if (child.parent != nullptr) JY_FATAL("appending a node that already has a parent");
  // A node below itself would make every walk up or down the tree endless.
  if (isSelfOrDescendantOf(child)) JY_FATAL("appending a node below itself");
  linkLastChild(child);
  // The child's cached world matrix and visibility belonged to its old place, so every bit goes
  // stale.
  child.setDirty(dirtyAll);
}

void Space::remove() {
  unlinkFromParent();
  // The subtree's world matrix and visibility still included the old parent.
  setDirty(dirtyAll);
}

void Space::setDirty_(std::uint32_t mask) {
  dirtyFlags |= mask;
  for (Space* child = firstChild; child != nullptr; child = child->nextSibling) {
    // By the header's invariant, a child that already has every bit of the mask has a subtree with
    // them too, so the walk stops there. Example: mask 0x10000 recurses into a child with flags
    // 0x3 but stops at one with 0x10003.
    if ((child->dirtyFlags & mask) != mask) child->setDirty_(mask);
  }
}

void Space::setVisible(bool value) {
  if (visible == value) return;
  visible = value;
  // If the bit is already set, the invariant says the subtree has it too, so no walk is needed.
  if ((dirtyFlags & dirtyVisibility) == 0) setDirty_(dirtyVisibility);
}

bool Space::isVisible() const {
  if ((dirtyFlags & dirtyVisibility) != 0) {
    const_cast<Space*>(this)->dirtyFlags &= ~dirtyVisibility;
    // parent->isVisible() brings any stale ancestors up to date first, from the top down, before
    // this node's cache is stored.
    m_visibilityCache = parent == nullptr ? visible : (parent->isVisible() && visible);
  }
  return m_visibilityCache;
}

const Matrix_float& Space::worldMatrix() const {
  // The guard breaks recursion: a constraint that reads this node's world matrix while it is being
  // calculated gets m_worldMatrix as it was last computed. The dirty bit is cleared only after the
  // calculation.
  if ((dirtyFlags & dirtyWorldMatrix) != 0 && !m_calculatingWorldMatrix) {
    m_calculatingWorldMatrix = true;
    calculateWorldMatrix_();
    m_calculatingWorldMatrix = false;
    const_cast<Space*>(this)->dirtyFlags &= ~dirtyWorldMatrix;
  }
  return m_worldMatrix;
}

// ---------------------------------------------------------------- Transformable

Transformable::~Transformable() {
  while (TransformableConstraint* constraint = constraints.first) {
    // Unlinked before deletion, so the list never holds a freed entry.
    constraints.remove(*constraint);
    delete constraint;
  }
}

void Transformable::animatableSet(int slot, float value) {
  switch (slot) {
    case slotTranslationX:
    case slotTranslationY:
    case slotTranslationZ:
      // Slots 0 to 2 write m[12] to m[14], the translation row in row-vector form; for example,
      // slot 1 writes m[13].
      localMatrix.m[12 + slot] = value;
      setDirty(dirtyTransform);
      return;
    case slotVisibility:
      setVisible(value > 0.5f);
      return;
    default:
      // Stored animations address no other float slot of a transform node.
      return;
  }
}

void Transformable::animatableSet(int, const Point3_float& value) {
  localMatrix.m[12] = value.x;
  localMatrix.m[13] = value.y;
  localMatrix.m[14] = value.z;
  setDirty(dirtyTransform);
}

void Transformable::animatableSet(int, const Quaternion_float& value) {
  // Not normalised: a channel that blends rotations hands over what it has,
  // and a scale setter after this one multiplies the fresh axis rows.
  value.setRotationAndScaleTo(localMatrix);
  setDirty(dirtyTransform);
}

void Transformable::animatableSet(int, const Scale3_float& value) {
  const float scale[3] = {value.x, value.y, value.z};
  for (int row = 0; row < 3; ++row) {
    // Each axis row is scaled whole, including its fourth element, and the translation row is
    // untouched. Example: scale (2, 1, 1) doubles m[0] to m[3].
    for (int column = 0; column < 4; ++column) localMatrix.m[4 * row + column] *= scale[row];
  }
  setDirty(dirtyTransform);
}

void Transformable::animatableSet(int, const Matrix_float& value) {
  localMatrix = value;
  setDirty(dirtyTransform);
}

void Transformable::animatableSet_3x3(int, const Matrix_float& value) {
  for (int row = 0; row < 3; ++row) {
    // Only the upper 3 x 3 is written; the translation is kept.
    for (int column = 0; column < 3; ++column) localMatrix.m[4 * row + column] = value.m[4 * row + column];
  }
  setDirty(dirtyTransform);
}

void Transformable::animatableSet_3x4(int, const float* values) {
  for (int row = 0; row < 4; ++row) {
    // values holds twelve floats, three per row. values[9] to values[11] become the translation
    // m[12] to m[14], and the fourth column is not written.
    for (int column = 0; column < 3; ++column) localMatrix.m[4 * row + column] = values[3 * row + column];
  }
  setDirty(dirtyTransform);
}

void Transformable::addTo(ModelMeta& meta) {
  Space::addTo(meta);
  meta.addTransformable(*this);
}

bool Transformable::load(int version, InputStream& stream, AcyclicVisitor& visitor) {
  return visitEither<Transformable_loadVisitor, Space_loadVisitor>(
      visitor, *this, [&](auto& v, Transformable& node) { v.load(node, version, stream); });
}

bool Transformable::saveSize(int& size, AcyclicVisitor& visitor) const {
  return visitEither<Transformable_saveVisitor, Space_saveVisitor>(
      visitor, *this, [&](auto& v, const Transformable& node) { v.saveSize(node, size); });
}

bool Transformable::save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const {
  return visitEither<Transformable_saveVisitor, Space_saveVisitor>(
      visitor, *this, [&](auto& v, const Transformable& node) { v.save(node, stream); });
}

bool Transformable::resolveReferences(ModelMeta& meta) {
  for (TransformableConstraint* c = constraints.first; c != nullptr; c = constraints.next(*c)) {
    // A constraint rewrites the matrix of the node that holds it, so a
    // record naming another owner cannot be used.
    if (!c->resolveReferences(meta) || c->owner != this) return false;
  }
  return true;
}

void Transformable::setWorldMatrix(const Matrix_float& world) {
  if (parent == nullptr) {
    // For a root, the world matrix is the local matrix.
    localMatrix = world;
  } else {
    // local' = world x (parent world)^-1: under a parent that has not
    // moved, a turned node's matrix comes back exactly.
    Matrix_float inverse;
    parent->worldMatrix().getInverse(inverse);
    multiply(&localMatrix, &inverse, &world);
  }
  setDirty(dirtyTransform);
}

void Transformable::addConstraint(TransformableConstraint& constraint) {
  constraints.append(constraint);
  // Both bits are set so that the next worldMatrix read applies the constraint list again.
  setDirty(dirtyConstraints | dirtyWorldMatrix);
}

Space* Transformable::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable;
  copyTransformTo_(*copy, flags);
  return copy;
}

void Transformable::copyTransformTo_(Transformable& copy, std::uint32_t flags) const {
  copyTo_(copy, flags);
  copy.localMatrix = localMatrix;
}

void Transformable::calculateMatrix() const {
  if (constraints.isEmpty()) return;
  // The list works on a copy that is written back once, so each constraint sees the result of the
  // ones before it; the const_cast is there because the const world-matrix path calls this.
  Matrix_float local = localMatrix;
  for (TransformableConstraint* c = constraints.first; c != nullptr; c = constraints.next(*c))
    c->apply(local);
  const_cast<Transformable*>(this)->localMatrix = local;
}

bool Transformable::loadTransformable_(InputStream& stream, ModelMeta& meta) {
  if (!loadSpace_(stream, meta)) return false;
  meta.addTransformable(*this);
  // The matrix and the first constraint id.
  if (!stream.mayHold_(68)) return false;
  // Sixteen floats in the same row-major order that m is indexed.
  for (float& v : localMatrix.m) v = stream.fread_float();
  setDirty(dirtyTransform);
  // Constraint records follow until a 0 id.
  for (;;) {
    TransformableConstraint* constraint = nullptr;
    if (!ecreateStoredRecord<TransformableConstraint_creator>(TransformableConstraint::staticTypeInfo(),
                                                              stream, constraint, meta))
      return false;
    // Null with success is the 0 id that ends the constraint list.
    if (constraint == nullptr) return true;
    addConstraint(*constraint);
  }
}

void Transformable::calculateWorldMatrix_() const {
  // Pending constraints are applied first, so the product below uses the constrained local matrix.
  if ((dirtyFlags & dirtyConstraints) != 0) {
    calculateMatrix();
    const_cast<Transformable*>(this)->dirtyFlags &= ~dirtyConstraints;
  }
  const float* l = localMatrix.m;
  float* w = m_worldMatrix.m;
  if (parent == nullptr) {
    m_worldMatrix = localMatrix;
    return;
  }
  const float* p = parent->worldMatrix().m;
  // Each world row is the local row's first three elements times the parent's 3 x 3, and row 3
  // also adds the parent's translation. Example: a local translation (1, 0, 0) under an unrotated
  // parent at (0, 5, 0) gives (1, 5, 0).
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      float v = l[4 * row] * p[column] + l[4 * row + 1] * p[4 + column] + l[4 * row + 2] * p[8 + column];
      if (row == 3) v += p[12 + column];
      w[4 * row + column] = v;
    }
    // The fourth column is forced to (0, 0, 0, 1), so the parent's fourth column is never read.
    w[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
  }
}

}  // namespace Jy::Fp
