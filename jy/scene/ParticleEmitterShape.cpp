/*
 * Implements the five emitter shapes: reading each kind's fields from its record, copying, scaling
 * lengths, and drawing a start position and direction from the emitter's generator. ecreateStored
 * reads a kind id and hands the rest of the record to that kind's creator. The matrixed emit draws
 * in shape space first and transforms afterwards. Two helpers turn vectors by unit quaternions:
 * turn applies one rotation, and randomRotate uses it to scatter a direction around a given axis.
 */
#include "jy/scene/ParticleEmitterShape.h"

#include <cmath>

#include "jy/io/InputStream.h"
#include "jy/scene/StoredRecord.h"

namespace Jy::Fp {

namespace {

constexpr float twoPi = 6.28318530718f;

[[maybe_unused]] const TypeInfo* const registered[] = {
    &ParticleEmitterShape::staticTypeInfo(),
    &ParticleEmitterShape_OmniZ::staticTypeInfo(),
    &ParticleEmitterShape_PlaneZ::staticTypeInfo(),
    &ParticleEmitterShape_DiskJetZ::staticTypeInfo(),
    &ParticleEmitterShape_CylinderSurface::staticTypeInfo(),
    &ParticleEmitterShape_Sphere::staticTypeInfo()};

// w turned by the unit quaternion (q, s): w + 2s(q x w) + 2 q x (q x w).
Vector3_float turn(const Vector3_float& w, const Vector3_float& q, float s) {
  // Example: q = (0, 0, sin 45°), s = cos 45° turns (1, 0, 0) into (0, 1, 0), a quarter turn about
  // z.
  const Vector3_float qw = cross(q, w);
  return w + qw * (2.0f * s) + cross(q, qw) * 2.0f;
}

// Tilted from +z by psi towards the in-plane direction of (ex, ey); straight
// along +z when that direction is undefined (a shape of no extent).
Vector3_float tilted(float ex, float ey, float psi, float up) {
  const float length = std::sqrt(ex * ex + ey * ey);
  // The negated test also sends a NaN length to straight +z.
  if (!(length > 0.0f)) return {0.0f, 0.0f, 1.0f};
  const float s = std::sin(psi);
  // The in-plane part has length sin psi and z has magnitude cos psi, so the result is a unit
  // vector; psi = 0 gives (0, 0, up).
  return {ex / length * s, ey / length * s, up * std::cos(psi)};
}

}  // namespace

// The root creator builds nothing, so ecreateStored fails for a record naming the abstract root.
ParticleEmitterShape* ParticleEmitterShape_creator::create(InputStream&) const { return nullptr; }

void ParticleEmitterShape::emit(FastRandom& random, const Matrix_float& m, Point3_float& position,
                                Vector3_float& direction) const {
  // Drawing before transforming keeps the same draws in the same order as the matrixless form.
  emit(random, position, direction);
  position = m.transformPoint(position);
  direction = m.transformVector(direction);
}

bool ParticleEmitterShape::ecreateStored(InputStream& stream, ParticleEmitterShape*& shape) {
  // Success needs both a readable record and a built shape, so a short record also yields false.
  return ecreateStoredRecord<ParticleEmitterShape_creator>(staticTypeInfo(), stream, shape) &&
         shape != nullptr;
}

Vector3_float randomRotate(const Vector3_float& v, FastRandom& random, float lower, float upper) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  Vector3_float p;
  // p is made perpendicular to v by zeroing v's smallest-magnitude component and swapping and
  // negating the other two; this keeps p away from zero.
  if (ax >= ay)
    p = ay >= az ? Vector3_float{v.y, -v.x, 0.0f} : Vector3_float{-v.z, 0.0f, v.x};
  else
    p = ax >= az ? Vector3_float{v.y, -v.x, 0.0f} : Vector3_float{0.0f, v.z, -v.y};
  const float alpha = lower + random.getUnitFloat() * (upper - lower);
  const float beta = random.getUnitFloat() * twoPi;
  // Quaternions take half angles: this tilts v by alpha about p.
  const Vector3_float once = turn(v, p * std::sin(alpha * 0.5f), std::cos(alpha * 0.5f));
  // Spins the tilted vector about v by beta. With lower = upper = 0, v comes back unchanged but
  // both draws are still consumed, so later draws stay in step.
  return turn(once, v * std::sin(beta * 0.5f), std::cos(beta * 0.5f));
}

// ---------------------------------------------------------------- OmniZ

void ParticleEmitterShape_OmniZ::load(InputStream& stream) {
  angle0 = stream.fread_float();
  angle1 = stream.fread_float();
}

ParticleEmitterShape* ParticleEmitterShape_OmniZ::clone() const {
  return new ParticleEmitterShape_OmniZ(*this);
}

void ParticleEmitterShape_OmniZ::emit(FastRandom& random, Point3_float& position,
                                      Vector3_float& direction) const {
  // The direction is unchanged by where the particle starts, so no position draw is made.
  position = {0.0f, 0.0f, 0.0f};
  direction.setToRandom_unit_z(random, angle0, angle1);
}

void ParticleEmitterShape_OmniZ::emit(FastRandom& random, const Matrix_float& m, Point3_float& position,
                                      Vector3_float& direction) const {
  direction.setToRandom_unit_z(random, angle0, angle1);
  direction = m.transformVector(direction);
  // The matrix's translation stands for the transformed origin, which saves a point transform; the
  // only draws are the direction's, as in the base.
  position = m.translation();
}

// ---------------------------------------------------------------- PlaneZ

void ParticleEmitterShape_PlaneZ::load(InputStream& stream) {
  width = stream.fread_float();
  height = stream.fread_float();
  angle0 = stream.fread_float();
  angle1 = stream.fread_float();
}

ParticleEmitterShape* ParticleEmitterShape_PlaneZ::clone() const {
  return new ParticleEmitterShape_PlaneZ(*this);
}

void ParticleEmitterShape_PlaneZ::scaleSize(float factor) {
  width *= factor;
  height *= factor;
}

void ParticleEmitterShape_PlaneZ::emit(FastRandom& random, Point3_float& position,
                                       Vector3_float& direction) const {
  // The two draws sit in separate statements, which fixes their order; as function arguments their
  // order would be unspecified. Example: r1 = 0.75 with width 4 gives x = 1.
  const float r1 = random.getUnitFloat();
  const float r2 = random.getUnitFloat();
  position = {(r1 - 0.5f) * width, (r2 - 0.5f) * height, 0.0f};
  direction.setToRandom_unit_z(random, angle0, angle1);
}

// ---------------------------------------------------------------- DiskJetZ

void ParticleEmitterShape_DiskJetZ::load(InputStream& stream) {
  width = stream.fread_float();
  height = stream.fread_float();
  tilt0 = stream.fread_float();
  tilt1 = stream.fread_float();
}

ParticleEmitterShape* ParticleEmitterShape_DiskJetZ::clone() const {
  return new ParticleEmitterShape_DiskJetZ(*this);
}

void ParticleEmitterShape_DiskJetZ::scaleSize(float factor) {
  width *= factor;
  height *= factor;
}

void ParticleEmitterShape_DiskJetZ::emit(FastRandom& random, Point3_float& position,
                                         Vector3_float& direction) const {
  // The share of the radius, not of the area: particles gather at the centre.
  const float rho = random.getUnitFloat();
  const float theta = random.getUnitFloat() * twoPi;
  const float c = std::cos(theta), s = std::sin(theta);
  position = {c * width * 0.5f * rho, s * height * 0.5f * rho, 0.0f};
  // Tilt grows with rho: a particle at the centre leaves along +z, one at the rim at the full
  // drawn tilt. Example: tilt 0.4 at rho 0.5 gives psi 0.2.
  const float psi = (tilt0 + random.getUnitFloat() * (tilt1 - tilt0)) * rho;
  // The in-plane direction is the spawn point's own, so the tilt points away from the centre.
  direction = tilted(width * c, height * s, psi, 1.0f);
}

// ---------------------------------------------------------------- CylinderSurface

void ParticleEmitterShape_CylinderSurface::load(InputStream& stream) {
  radiusX = stream.fread_float();
  radiusY = stream.fread_float();
  height = stream.fread_float();
  spread0 = stream.fread_float();
  spread1 = stream.fread_float();
  // Both caps are switched on again before every read, so only this record's signs decide them.
  // Example: radius x -2 becomes 2 with the bottom cap off.
  bottomCap = 1;
  topCap = 1;
  if (radiusX < 0.0f) {
    radiusX = -radiusX;
    bottomCap = 0;
  }
  if (radiusY < 0.0f) {
    radiusY = -radiusY;
    topCap = 0;
  }
}

ParticleEmitterShape* ParticleEmitterShape_CylinderSurface::clone() const {
  return new ParticleEmitterShape_CylinderSurface(*this);
}

void ParticleEmitterShape_CylinderSurface::scaleSize(float factor) {
  radiusX *= factor;
  radiusY *= factor;
  height *= factor;
}

void ParticleEmitterShape_CylinderSurface::emit(FastRandom& random, Point3_float& position,
                                                Vector3_float& direction) const {
  const float capArea = 3.14159265f * radiusX * radiusY;
  const float caps = capArea * (bottomCap != 0 ? 1.0f : 0.0f) + capArea * (topCap != 0 ? 1.0f : 0.0f);
  // The mantle's area from radius x alone.
  const float total = twoPi * radiusX * height + caps;
  // q, t and theta are drawn before the branch, so both branches start with the same three draws.
  const float q = random.getUnitFloat() * total;
  const float t = random.getUnitFloat();
  const float theta = random.getUnitFloat() * twoPi;
  const float c = std::cos(theta), s = std::sin(theta);
  // Caps take the share caps/total. Example: radii 1 and height 1 with both caps give caps = 2π
  // and total = 4π, so half the particles go to the caps.
  if (q >= caps) {
    position = {radiusX * c, radiusY * s, height * t};
    const Vector3_float n{radiusX * c, radiusY * s, 0.0f};
    const float length = n.length();
    // A cylinder of no radius has no outward normal: it spreads about +z.
    const Vector3_float normal = length > 0.0f ? n * (1.0f / length) : Vector3_float{0.0f, 0.0f, 1.0f};
    direction = randomRotate(normal, random, spread0, spread1);
    return;
  }
  // With the bottom cap off, caps equals one cap's area, and every cap particle goes to the top.
  const bool bottom = bottomCap != 0 && q < capArea;
  // t is a height share on the mantle and a radius share on a cap.
  position = {c * t * radiusX, s * t * radiusY, bottom ? 0.0f : height};
  const float psi = (spread0 + random.getUnitFloat() * (spread1 - spread0)) * t;
  direction = tilted(radiusX * c, radiusY * s, psi, bottom ? -1.0f : 1.0f);
}

// ---------------------------------------------------------------- Sphere

void ParticleEmitterShape_Sphere::load(InputStream& stream) {
  // The record stores radius1 before radius0.
  radius1 = stream.fread_float();
  radius0 = stream.fread_float();
  spread0 = stream.fread_float();
  spread1 = stream.fread_float();
}

ParticleEmitterShape* ParticleEmitterShape_Sphere::clone() const {
  return new ParticleEmitterShape_Sphere(*this);
}

void ParticleEmitterShape_Sphere::scaleSize(float factor) {
  radius1 *= factor;
  radius0 *= factor;
}

void ParticleEmitterShape_Sphere::emit(FastRandom& random, Point3_float& position,
                                       Vector3_float& direction) const {
  Vector3_float u;
  u.setToRandom_unit(random);
  const float t = random.getUnitFloat();
  // Uniform in radius between the two, not in volume.
  const float radius = t * radius1 + (1.0f - t) * radius0;
  position = u * radius;
  direction = randomRotate(u, random, spread0, spread1);
}

}  // namespace Jy::Fp
