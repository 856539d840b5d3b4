/*
 * Constraints on transform nodes. Each is read as table positions and later bound to live nodes.
 * resolveReferences turns the positions into owner and target pointers, and the look-at joins its
 * target's dependents through setTarget. spaceChanged flags the owner when a watched node moves,
 * and apply then rebuilds the rotation rows of the owner's local matrix from world positions.
 * clone turns the pointers back into positions in the source tables.
 */
#include "jy/scene/TransformableConstraint.h"

#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t constraints = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&TransformableConstraint_LookAt::staticTypeInfo()};

// row × the upper 3 x 3 of m.
Vector3_float turned(const Tuple3_float& row, const Matrix_float& m) {
  // The translation (m[12..14]) is left out, so this turns directions; for a point, apply adds the
  // translation itself.
  return {row.x * m.m[0] + row.y * m.m[4] + row.z * m.m[8], row.x * m.m[1] + row.y * m.m[5] + row.z * m.m[9],
          row.x * m.m[2] + row.y * m.m[6] + row.z * m.m[10]};
}

}  // namespace

TransformableConstraint* TransformableConstraint_creator::create(InputStream&, ModelMeta&) const {
  // The root kind has no record of its own.
  return nullptr;
}

void TransformableConstraint::spaceChanged() {
  if (owner == nullptr) return;
  constexpr std::uint32_t bits = Space::dirtyWorldMatrix | Space::dirtyConstraints;
  // The two bits go together: setDirty_ is skipped only when both are already set, so a node
  // carrying just one still gets the other.
  if ((owner->dirtyFlags & bits) != bits) owner->setDirty_(bits);
}

bool TransformableConstraint::resolveReferences(ModelMeta& meta) {
  // The count is compared as unsigned. With 3 transformables, position 3 or more gives false and
  // leaves owner untouched.
  if (ownerPosition >= static_cast<std::uint32_t>(meta.transformables.count)) return false;
  owner = meta.transformables.items[ownerPosition];
  return true;
}

// ---------------------------------------------------------------- LookAt

TransformableConstraint* TransformableConstraint_LookAt_creator::create(InputStream& stream,
                                                                        ModelMeta&) const {
  if (!stream.mayHold_(8)) return nullptr;
  auto* constraint = new TransformableConstraint_LookAt;
  constraint->ownerPosition = stream.fread_u32();
  constraint->targetPosition = stream.fread_u32();
  return constraint;
}

TransformableConstraint_LookAt::~TransformableConstraint_LookAt() { setTarget(nullptr); }

void TransformableConstraint_LookAt::setTarget(Space* space) {
  // Leaving the old list before reassigning keeps the constraint in at most one dependents list;
  // passing the same node again removes and re-appends it.
  if (target != nullptr) target->dependents.remove(*this);
  target = space;
  if (target != nullptr) target->dependents.append(*this);
}

void TransformableConstraint_LookAt::spaceDied(Space& space) {
  // The dying node has already taken this constraint out of its list.
  if (&space == target) target = nullptr;
}

TransformableConstraint* TransformableConstraint_LookAt::clone(const ModelMeta& source, ModelMeta&) const {
  // Unresolved, or aiming at a node that went: nothing to name in the copy.
  if (owner == nullptr || target == nullptr) JY_FATAL("copying a look-at without owner or target");
  auto* copy = new TransformableConstraint_LookAt;
  copy->ownerPosition = static_cast<std::uint32_t>(source.indexOfTransformable(*owner));
  copy->targetPosition = static_cast<std::uint32_t>(source.indexOfSpace(*target));
  return copy;
}

bool TransformableConstraint_LookAt::resolveReferences(ModelMeta& meta) {
  if (!TransformableConstraint::resolveReferences(meta)) return false;
  if (targetPosition >= static_cast<std::uint32_t>(meta.spaces.count)) return false;
  setTarget(meta.spaces.items[targetPosition]);
  return true;
}

void TransformableConstraint_LookAt::apply(Matrix_float& m) {
  if (target == nullptr || owner == nullptr) return;
  const Point3_float t = target->worldMatrix().translation();
  const Space* ownerParent = owner->parent;
  Point3_float p = m.translation();
  const Matrix_float* parentWorld = ownerParent != nullptr ? &ownerParent->worldMatrix() : nullptr;
  // Brings the owner's position from the parent's frame into world space, where the target's
  // translation is.
  if (parentWorld != nullptr) p = turned(p, *parentWorld) + parentWorld->translation();
  // Owner minus target, so d points away from the target and the Z row ends up facing away from
  // it.
  const Vector3_float offset = p - t;
  const float length = offset.length();
  // Owner and target at one place (or a position that is not finite): no
  // direction to turn to, so the matrix stays.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  Vector3_float d = offset / length;
  if (parentWorld != nullptr) {
    Matrix_float inverse;
    parentWorld->getInverse(inverse);
    // The upper 3 x 3 of the inverse carries the world direction back into the parent's frame, the
    // frame the local matrix is in.
    d = turned(d, inverse);
  }
  Vector3_float x(1.0f, 0.0f, 0.0f);
  // When d points straight up or down, no horizontal direction follows from it, so X stays (1, 0,
  // 0).
  if (d.x != 0.0f || d.z != 0.0f) {
    const float s = 1.0f / std::sqrt(d.x * d.x + d.z * d.z);
    // A horizontal unit vector at right angles to d. With the owner at (0, 0, 5) and the target at
    // the origin, d = (0, 0, 1), x = (1, 0, 0) and y = (0, 1, 0), the identity rotation.
    x = Vector3_float(d.z * s, 0.0f, -d.x * s);
  }
  // y = d × x with x.y = 0 folded in. The rows x, y and d are orthonormal, so any scale in the
  // local matrix is dropped.
  const Vector3_float y(d.y * x.z, d.z * x.x - d.x * x.z, -d.y * x.x);
  const Vector3_float* rows[3] = {&x, &y, &d};
  for (int r = 0; r < 3; ++r) {
    m.m[4 * r] = rows[r]->x;
    m.m[4 * r + 1] = rows[r]->y;
    m.m[4 * r + 2] = rows[r]->z;
  }
}

}  // namespace Jy::Fp
