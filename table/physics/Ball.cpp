/*
 * Moves one ball through a substep and mirrors it into scene nodes. process saves the start
 * position and orientation, integrates from them, damps spin and speed, lets particle emitters
 * fire above their speed thresholds, then pulls the ball onto its spline if it has one and applies
 * its constraints; applyImpulse later re-integrates the same substep from that saved start.
 * actualize copies the result to the ball, shadow and centre nodes. saveState and loadState write
 * and read one record in the same order, with splines and contacted balls stored as indices into
 * the world.
 */
#include "table/physics/Ball.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/BallSpline.h"
#include "table/physics/RigidBody.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// The shadow and the centre anchor lie flat, whatever the ball's rolling:
// rows (1, 0, 0), (0, 0, −1), (0, 1, 0).
void setFlatMatrix(Jy::Matrix_float& m, const Jy::Point3_float& at) {
  m = Jy::Matrix_float{
      {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, at.x, at.y, at.z, 1.0f}};
}

// Using maxSplines as the no-spline byte cannot clash with a saved index, which is always below
// it.
constexpr std::uint8_t noSplineIndex = Ball::maxSplines;
// Bytes of one saved ball contact: index, normal, squared distance, speed.
constexpr std::int32_t savedBallContactSize = 4 + 12 + 4 + 4;

}  // namespace

// First-order step q + ½·dt·(w ⊗ q) with w taken as a pure quaternion, then renormalized.
Jy::Quaternion_float rotate(const Jy::Quaternion_float& q, const Jy::Vector3_float& w, float dt) {
  const float half = dt * 0.5f;
  const float x = q.x + (q.w * w.x + q.z * w.y - q.y * w.z) * half;
  const float y = q.y + (q.x * w.z + q.w * w.y - q.z * w.x) * half;
  const float z = q.z + (q.w * w.z + q.y * w.x - q.x * w.y) * half;
  const float s = q.w - (q.x * w.x + q.y * w.y + q.z * w.z) * half;
  const float inverseLength = 1.0f / std::sqrt(x * x + y * y + z * z + s * s);
  return {x * inverseLength, y * inverseLength, z * inverseLength, s * inverseLength};
}

void Ball::setMassProperties(float ballRadius, float ballInverseMass) {
  radius = ballRadius;
  inverseMass = ballInverseMass;
  // The inverse of the solid sphere's 0.4·r² per unit mass, so callers multiply by inverseMass; r
  // = 0.0135 gives about 13717.
  inverseInertia = 1.0f / (0.4f * ballRadius * ballRadius);
}

bool Ball::addConstraint(BallConstraint& constraint) {
  // Fixed capacity: a full list refuses the constraint, and with no duplicate check one constraint
  // added twice is listed twice.
  if (constraintCount >= maxConstraints) return false;
  constraints[constraintCount++] = &constraint;
  return true;
}

bool Ball::removeConstraint(BallConstraint& constraint) {
  for (std::int32_t i = 0; i < constraintCount; ++i) {
    if (constraints[i] != &constraint) continue;
    // Shifting keeps the remaining constraints in their order of application; only the first match
    // is removed.
    for (std::int32_t j = i + 1; j < constraintCount; ++j) constraints[j - 1] = constraints[j];
    constraints[--constraintCount] = nullptr;
    return true;
  }
  return false;
}

std::int32_t Ball::particleIndex(const Jy::PureString& name) const {
  // The scan ends at the first empty slot; an unknown name gives 0, the same as the first slot.
  for (std::int32_t i = 0; i < particleSlotCount && particleSlots[i].emitter != nullptr; ++i) {
    if (particleSlots[i].emitter->name() == name) return i;
  }
  return 0;
}

Jy::Vector3_float Ball::stepVelocity() const {
  const float speedSq = velocity.lengthSquared();
  // Example: maxSpeed 10 and velocity (0, 0, 20) give (0, 0, 10).
  if (!(speedSq > maxSpeed * maxSpeed)) return velocity;
  return velocity * (maxSpeed / std::sqrt(speedSq));
}

void Ball::integrate_(float h, const Jy::Vector3_float& gravity) {
  // Always from the substep's start, so repeated calls within a substep replace the motion rather
  // than accumulate it.
  position = previousPosition + (stepVelocity() + gravity * (h * gravityMultiplier)) * h;
  orientation = rotate(previousOrientation, angularVelocity, h);
}

void Ball::update(float h, const Jy::Vector3_float& gravity) {
  const float speedSq = velocity.lengthSquared();
  // The stored velocity is capped as well, not just the step's.
  if (speedSq > maxSpeed * maxSpeed) velocity *= maxSpeed / std::sqrt(speedSq);
  integrate_(h, gravity);
}

void Ball::applyImpulse(const Jy::Vector3_float& lever, const Jy::Vector3_float& J, float h,
                        const Jy::Vector3_float& gravity) {
  velocity += J * inverseMass;
  // inverseInertia·inverseMass is the sphere's inverse moment of inertia.
  angularVelocity += Jy::cross(lever, J) * (inverseInertia * inverseMass);
  // Re-integrates the whole substep from its start with the new velocities.
  update(h, gravity);
}

void Ball::dampAngular(float h) {
  const float s = angularVelocity.length();
  // Example: s = 2, coefficients (0.1, 0.2, 0.05), h = 0.01: the loss is 0.7·0.01, leaving 1.993
  // along the same direction.
  const float damped = s - (angularDamping[0] + angularDamping[1] * s + angularDamping[2] * s * s) * h;
  // A speed that would fall below 1e-8 or turn negative stops the spin instead of reversing it.
  if (damped < 1.0e-8f) {
    angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  } else {
    angularVelocity *= damped / s;
  }
}

void Ball::dampLinear(float h, float& speed) {
  const float s = velocity.length();
  // speed goes back to process, which compares it with each emitter's threshold.
  speed = s - (linearDamping[0] + linearDamping[1] * s + linearDamping[2] * s * s) * h;
  if (speed < 1.0e-8f) {
    velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  } else {
    velocity *= speed / s;
  }
}

void Ball::applyConstraints() {
  for (std::int32_t i = 0; i < constraintCount; ++i) constraints[i]->apply(*this);
}

void Ball::process(float h, const Jy::Vector3_float& gravity, const Jy::Vector3_float& shake,
                   const MaterialProperties* materials) {
  // Must come first: update and every later applyImpulse integrate from these.
  previousPosition = position;
  previousOrientation = orientation;
  update(h, gravity);
  actualizeForParticleSystem();
  dampAngular(h);
  float speed = 0.0f;
  dampLinear(h, speed);
  for (std::int32_t i = 0; i < particleSlotCount && particleSlots[i].emitter != nullptr; ++i) {
    if (speed > particleSlots[i].threshold) particleSlots[i].emitter->emitFor(h);
  }
  if (spline != nullptr) applySpline_(shake, materials);
  applyConstraints();
  needsCheck = true;
  nearBodies.removeAll();
}

void Ball::applySpline_(const Jy::Vector3_float& shake, const MaterialProperties* materials) {
  if (spline->node == nullptr) return;
  const Jy::Matrix_float& W = spline->node->worldMatrix();
  const Jy::Vector3_float X = W.axisX(), Y = W.axisY(), Z = W.axisZ();
  const Jy::Point3_float T = W.translation();
  // The ball's position in the spline node's frame, with the table shake removed first.
  const Jy::Vector3_float rel = position - shake - T;
  const Jy::Point3_float p(Jy::dot(rel, X), Jy::dot(rel, Y), Jy::dot(rel, Z));

  const std::int32_t last = spline->nodes.count - 1;
  float best = 1.0e20f;
  std::int32_t kept = -1;
  Jy::Point3_float keptQ{0.0f, 0.0f, 0.0f};
  bool keptAtEnd = false;
  std::int32_t keptNeighbour = -1;
  for (std::int32_t i = 0; i <= last; ++i) {
    const BallSpline::Node& s = spline->nodes[i];
    float t = Jy::dot(p - s.start, s.direction);
    bool atEnd = false;
    std::int32_t neighbour = -1;
    // A projection before a segment's start clamps to it; that is an end stop only on the first
    // segment, otherwise the previous segment becomes the neighbour, and likewise past a segment's
    // end.
    if (t < 0.0f) {
      t = 0.0f;
      atEnd = i == 0;
      neighbour = i - 1;
    } else if (t > s.length) {
      t = s.length;
      atEnd = i == last;
      neighbour = i == last ? -1 : i + 1;
    }
    const Jy::Point3_float Q = s.start + s.direction * t;
    const float distanceSq = (Q - p).lengthSquared();
    // Strict <, so between equal distances the earlier segment wins.
    if (distanceSq < best) {
      best = distanceSq;
      kept = i;
      keptQ = Q;
      keptAtEnd = atEnd;
      keptNeighbour = neighbour;
    }
  }
  // Happens only when no segment scored, as with an empty node list.
  if (kept < 0) return;

  const auto toWorld = [&](const Jy::Vector3_float& d) { return X * d.x + Y * d.y + Z * d.z; };
  const Jy::Vector3_float D = toWorld(spline->nodes[kept].direction);
  // Only the velocity along the nearest segment survives; example: direction (1, 0, 0) and
  // velocity (3, 4, 0) give (3, 0, 0).
  const Jy::Vector3_float v = D * Jy::dot(D, velocity);
  if (keptAtEnd) {
    // At an end the ball bounces back along the spline; restitution 0.5 turns (3, 0, 0) into
    // (−1.5, 0, 0).
    velocity = v * -materials[spline->material].RestitutionCoefficient;
  } else {
    velocity = v;
    if (keptNeighbour >= 0) {
      const Jy::Vector3_float N = toWorld(spline->nodes[keptNeighbour].direction);
      // At an inner joint the velocity is projected again onto the adjoining segment, so it
      // follows the turn.
      velocity = N * Jy::dot(N, v);
    }
  }
  // Spin is set perpendicular to the velocity in the horizontal plane and scaled so that |ω| =
  // |v|/radius.
  angularVelocity = Jy::Vector3_float(velocity.z, 0.0f, -velocity.x);
  const float spinSq = angularVelocity.lengthSquared();
  if (spinSq > 1.0e-20f) angularVelocity *= velocity.length() / (radius * std::sqrt(spinSq));
  // The ball is snapped onto the nearest spline point, back in world space with the shake
  // restored.
  position = shake + T + X * keptQ.x + Y * keptQ.y + Z * keptQ.z;
}

void Ball::actualizeForParticleSystem() {
  if (centerNode == nullptr) return;
  centerNode->setDirty(Jy::Fp::Space::dirtyTransform);
  setFlatMatrix(centerNode->localMatrix, position);
}

void Ball::actualize() {
  if (ballNode != nullptr) {
    ballNode->setDirty(Jy::Fp::Space::dirtyTransform);
    Jy::Matrix_float& local = ballNode->localMatrix;
    local.m[12] = position.x;
    local.m[13] = position.y;
    local.m[14] = position.z;
    // Whether the rotation flows from orientation or from the node depends on both speeds being
    // under the rest thresholds.
    if (velocity.lengthSquared() < restLinearSpeedSq &&
        angularVelocity.lengthSquared() < restAngularSpeedSq) {
      local.setRotationTo(orientation);
    } else {
      orientation.setRotationTo(local);
    }
  }
  if (shadowNode != nullptr) {
    // The shadow lies flat at shadowHeight under the ball and is hidden once the ball is at that
    // height or lower.
    if (position.y > shadowHeight) {
      shadowNode->setDirty(Jy::Fp::Space::dirtyTransform);
      setFlatMatrix(shadowNode->localMatrix, Jy::Point3_float(position.x, shadowHeight, position.z));
      shadowNode->setVisible(true);
    } else {
      shadowNode->setVisible(false);
    }
  }
  actualizeForParticleSystem();
  // Constraints refresh their own nodes only while physics is on.
  if (physicsOn) {
    for (std::int32_t i = 0; i < constraintCount; ++i) constraints[i]->actualize(*this);
  }
}

void Ball::saveState(const Scene& world, StateWriter& out) const {
  out.vector(position);
  out.quaternion(orientation);
  out.vector(velocity);
  out.vector(angularVelocity);
  out.f32(inverseMass);
  out.f32(restLinearSpeedSq);
  out.f32(restAngularSpeedSq);
  out.f32(gravityMultiplier);
  out.u8(physicsOn ? 1 : 0);
  const std::int32_t splineIndex = world.splineIndex(spline);
  // The record keeps a byte; a table's world holds no more splines than it
  // can name (a spline outside the world is saved as none).
  out.u8(splineIndex >= 0 && splineIndex < Ball::maxSplines ? static_cast<std::uint8_t>(splineIndex)
                                                            : noSplineIndex);
  out.f32(radius);
  out.f32(inverseMass);
  out.f32(shadowHeight);
  for (float c : linearDamping) out.f32(c);
  for (float c : angularDamping) out.f32(c);
  std::int32_t known = 0;
  // Contacts with balls the world cannot index are skipped, and the count written first counts
  // only the rest, so the reader sees matching records.
  for (const BallContact& c : ballContacts) known += world.ballIndex(c.other) >= 0 ? 1 : 0;
  out.s32(known);
  for (const BallContact& c : ballContacts) {
    const std::int32_t other = world.ballIndex(c.other);
    if (other < 0) continue;
    out.s32(other);
    out.vector(c.normal);
    out.f32(c.distanceSq);
    out.f32(c.normalSpeed);
  }
}

bool Ball::loadState(Scene& world, StateReader& in) {
  const Jy::Point3_float newPosition = in.vector();
  const Jy::Quaternion_float newOrientation = in.quaternion();
  const Jy::Vector3_float newVelocity = in.vector();
  const Jy::Vector3_float newAngularVelocity = in.vector();
  in.f32();  // the inverse mass, stored again below
  const float newRestLinear = in.f32();
  const float newRestAngular = in.f32();
  const float newGravityMultiplier = in.f32();
  const bool newPhysicsOn = in.u8() != 0;
  const std::uint8_t splineByte = in.u8();
  const float newRadius = in.f32();
  const float newInverseMass = in.f32();
  const float newShadowHeight = in.f32();
  float newLinear[3], newAngular[3];
  for (float& c : newLinear) c = in.f32();
  for (float& c : newAngular) c = in.f32();
  // Each check below records its failure on the reader instead of returning, and the combined
  // result is tested once.
  if (!in.ok()) return false;
  if (splineByte != noSplineIndex && splineByte >= world.ballSplines.count) {
    in.fail("a ball names a spline the world does not have");
  }
  if (!(newRadius > 0.0f)) in.fail("a ball radius is not positive");
  if (!(newInverseMass >= 0.0f)) in.fail("a ball inverse mass is negative");
  const float orientationSq = newOrientation.x * newOrientation.x + newOrientation.y * newOrientation.y +
                              newOrientation.z * newOrientation.z + newOrientation.w * newOrientation.w;
  if (!(orientationSq > 0.0f)) in.fail("a ball orientation is zero");
  const std::int32_t contactCount = in.count(savedBallContactSize);
  // More contacts than balls cannot be valid, so the count is refused before any record is read.
  if (in.ok() && contactCount > world.balls.count)
    in.fail("a ball lists more contacts than the world has balls");
  if (!in.ok()) return false;

  // The old contacts are dropped before the new ones are read, so a failure here leaves the list
  // empty while the other fields keep their old values.
  ballContacts.removeAll();
  for (std::int32_t i = 0; i < contactCount; ++i) {
    BallContact c;
    const std::int32_t other =
        in.index(world.balls.count, "a ball contact names a ball the world does not have");
    if (in.ok()) c.other = world.balls[other];
    c.normal = in.vector();
    c.distanceSq = in.f32();
    c.normalSpeed = in.f32();
    if (!in.ok()) {
      ballContacts.removeAll();
      return false;
    }
    ballContacts.add(c);
  }
  position = newPosition;
  orientation = newOrientation;
  velocity = newVelocity;
  angularVelocity = newAngularVelocity;
  restLinearSpeedSq = newRestLinear;
  restAngularSpeedSq = newRestAngular;
  gravityMultiplier = newGravityMultiplier;
  physicsOn = newPhysicsOn;
  // The range check above means any byte other than noSplineIndex indexes an existing spline.
  spline = splineByte == noSplineIndex ? nullptr : world.ballSplines[splineByte];
  radius = newRadius;
  inverseMass = newInverseMass;
  shadowHeight = newShadowHeight;
  for (int k = 0; k < 3; ++k) {
    linearDamping[k] = newLinear[k];
    angularDamping[k] = newAngular[k];
  }
  // Pushes the loaded state out to the ball, shadow and centre nodes at once.
  actualize();
  return true;
}

}  // namespace Physics
