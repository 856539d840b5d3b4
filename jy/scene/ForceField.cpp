/*
 * Implements loading and the force laws of the three force-field kinds; each load_ reads the
 * kind's floats once loadOwn_ has checked the record length. The single-particle affect forms
 * either forward to the array forms or repeat their steps for one particle. A constant field adds
 * one vector that does not depend on position, the exponential kind computes a pull per particle
 * through force_, and the quadratic kind stops in every overload. The emitter-space forms use a to
 * take positions to world space and b to bring world forces back.
 */
#include "jy/scene/ForceField.h"

#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
// The value only feeds the bitwise AND in ForceLink.cpp; the reference from there is what keeps
// this unit and its registrations in the link.
const std::uint8_t forceFields = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// Naming each entry instantiates it, so every kind is registered before the
// first model loads even when no code here constructs it.
[[maybe_unused]] const TypeInfo* const registered[] = {
    &ForceField_Constant::staticTypeInfo(), &ForceField_PointQuadraticDecay::staticTypeInfo(),
    &ForceField_PointExponentialDecay::staticTypeInfo(), &EffectElement::staticTypeInfo()};

}  // namespace

// ---------------------------------------------------------------- constant

void ForceField_Constant::load_(InputStream& stream) {
  // Three floats in x, y, z order, the 12 bytes loadOwn_ checks; the vector is in the field's own
  // frame.
  vector.x = stream.fread_float();
  vector.y = stream.fread_float();
  vector.z = stream.fread_float();
}

ForceField_Constant* ForceField_Constant::clone(std::uint32_t flags) const {
  auto* copy = new ForceField_Constant;
  // The base transform part is copied as flags selects, then the vector; the new object goes to
  // the caller.
  copyTransformTo_(*copy, flags);
  copy->vector = vector;
  return copy;
}

void ForceField_Constant::affect(Particle& particle) const { affect(&particle, 1); }

void ForceField_Constant::affect(Particle* particles, std::int32_t count) const {
  // Computed once for the whole array, since a constant force does not depend on position;
  // transformVector applies orientation only, so moving the field changes nothing. A count of zero
  // or less adds nothing.
  const Vector3_float f = worldMatrix().transformVector(vector);
  for (std::int32_t i = 0; i < count; ++i) particles[i].force += f;
}

void ForceField_Constant::affect(const Matrix_float& a, const Matrix_float& b, Particle& particle) const {
  affect(a, b, &particle, 1);
}

void ForceField_Constant::affect(const Matrix_float&, const Matrix_float& b, Particle* particles,
                                 std::int32_t count) const {
  // a is unused because no position is needed; b maps the world force into emitter space, so an
  // emitter scaled by 2 (b scaling by 0.5) receives (0, -5, 0) from a world force of (0, -10, 0).
  const Vector3_float f = b.transformVector(worldMatrix().transformVector(vector));
  for (std::int32_t i = 0; i < count; ++i) particles[i].force += f;
}

// ---------------------------------------------------------------- quadratic decay

void ForceField_PointQuadraticDecay::load_(InputStream& stream) { strength = stream.fread_float(); }

void ForceField_PointQuadraticDecay::affect(Particle&) const {
  JY_FATAL("quadratic-decay field has no force law");
}
void ForceField_PointQuadraticDecay::affect(Particle*, std::int32_t) const {
  JY_FATAL("quadratic-decay field has no force law");
}
void ForceField_PointQuadraticDecay::affect(const Matrix_float&, const Matrix_float&, Particle&) const {
  JY_FATAL("quadratic-decay field has no force law");
}
void ForceField_PointQuadraticDecay::affect(const Matrix_float&, const Matrix_float&, Particle*,
                                            std::int32_t) const {
  JY_FATAL("quadratic-decay field has no force law");
}

// ---------------------------------------------------------------- exponential decay

void ForceField_PointExponentialDecay::load_(InputStream& stream) {
  strength = stream.fread_float();
  decay = stream.fread_float();
}

bool ForceField_PointExponentialDecay::force_(const Point3_float& centre, const Point3_float& position,
                                              Vector3_float& force) const {
  // d points from the particle to the centre, and dividing by r makes it a unit vector, so the
  // pull has magnitude s·exp(-k·r): with s = 2, k = 0.5 and r = 2 the factor is 2·exp(-1)/2 ≈ 0.37
  // and |force| ≈ 0.74. A negative strength pushes away.
  const Vector3_float d = centre - position;
  const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Written so that a NaN distance also counts as "at the centre".
  if (!(r >= 1e-20f)) return false;
  force = d * (strength * std::exp(-decay * r) / r);
  return true;
}

void ForceField_PointExponentialDecay::affect(Particle& particle) const {
  Vector3_float f;
  if (force_(worldMatrix().translation(), particle.position, f)) particle.force += f;
}

void ForceField_PointExponentialDecay::affect(Particle* particles, std::int32_t count) const {
  const Point3_float centre = worldMatrix().translation();
  for (std::int32_t i = 0; i < count; ++i) {
    Vector3_float f;
    if (!force_(centre, particles[i].position, f)) return;
    particles[i].force += f;
  }
}

void ForceField_PointExponentialDecay::affect(const Matrix_float& a, const Matrix_float& b,
                                              Particle& particle) const {
  Vector3_float f;
  // Distance is measured in world space: a takes the emitter-space position to world, and b brings
  // the world force back to emitter space before it is accumulated.
  if (force_(worldMatrix().translation(), a.transformPoint(particle.position), f)) {
    particle.force += b.transformVector(f);
  }
}

void ForceField_PointExponentialDecay::affect(const Matrix_float& a, const Matrix_float& b,
                                              Particle* particles, std::int32_t count) const {
  const Point3_float centre = worldMatrix().translation();
  for (std::int32_t i = 0; i < count; ++i) {
    Vector3_float f;
    if (!force_(centre, a.transformPoint(particles[i].position), f)) return;
    particles[i].force += b.transformVector(f);
  }
}

}  // namespace Jy::Fp
