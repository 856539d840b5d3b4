/*
 * Moves a diverter flap through a substep and answers balls that hit it. setGravity builds the
 * reference frame that angle and stopAtBounds measure from, and initialize records the rest pose
 * that restart puts back. Both process and resolveContact read the angle before turning and pass
 * it to stopAtBounds, which can snap the flap to an end or to upright. Beyond the base body's
 * state, only the two blocked flags are saved.
 */
#include "table/physics/Diverter.h"

#include <cmath>

#include "table/physics/Axle.h"
#include "table/physics/Ball.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// Within this angle of upright the flap counts as upright for the blocked sides.
constexpr float uprightBand = 0.01f;

}  // namespace

Diverter::Diverter() { contactResponse = resolveContact; }

void Diverter::initialize() {
  restPose = pose;
  velocity = angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  side0Blocked = side1Blocked = false;
  restTranslation = nodeLocalTranslation();
}

float Diverter::angle() const { return axleAngle(pose, reference); }

void Diverter::setGravity(const Jy::Vector3_float& g) {
  gravity = g;
  const Jy::Vector3_float X = axisX();
  // For any nonzero X, X × (X × g) is a negative multiple of the part of g across the axle, so up
  // points against it; X = (1, 0, 0) and g = (0, −9.8, 0) give (0, 9.8, 0) before normalising.
  Jy::Vector3_float up = Jy::cross(X, Jy::cross(X, g));
  const float lengthSq = up.lengthSquared();
  // Gravity along the axle (or none) leaves no upright: the pose's own Y is.
  up = lengthSq > 0.0f ? up / std::sqrt(lengthSq) : axisY();
  const Jy::Vector3_float Z = Jy::cross(X, up);
  const float axes[9] = {X.x, X.y, X.z, up.x, up.y, up.z, Z.x, Z.y, Z.z};
  for (int i = 0; i < 9; ++i) reference.c[i] = axes[i];
  for (int i = 9; i < 12; ++i) reference.c[i] = pose.c[i];
}

void Diverter::restart() {
  pose = restPose;
  motionFlags |= writePoseToNode;
}

Diverter::Stop Diverter::stopAtBounds(float thetaPrevious) {
  const float theta = angle();
  // Past a quarter turn either way the flap is set just inside it at ±maxSwing and stopped, so θ =
  // 1.6 becomes 1.5697963.
  if (theta > 0.5f * pi || theta < -0.5f * pi) {
    angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    setAxesTurned(pose, reference, theta > 0.0f ? maxSwing : -maxSwing);
    return Stop::end;
  }
  // Only a crossing during this turn stops it: from above −0.01 to −0.01 or below for side 0, or
  // from below 0.01 to 0.01 or above for side 1, so a flap already resting past the band stays
  // there.
  if ((theta <= -uprightBand && thetaPrevious > -uprightBand && side0Blocked) ||
      (theta >= uprightBand && thetaPrevious < uprightBand && side1Blocked)) {
    angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    setAxesTurned(pose, reference, 0.0f);
    return Stop::blocked;
  }
  return Stop::none;
}

void Diverter::process(float h) {
  const float thetaPrevious = angle();
  startSubstep();
  turnAt(friction(gravityTurn(axleSpeed(), h), h), h);
  stopAtBounds(thetaPrevious);
  updatePositionAccordingToTransformable_(h);
}

void Diverter::resolveContact(RigidBodyBase& body, Scene& world, Contact& c, float h, float e) {
  Diverter& flap = static_cast<Diverter&>(body);
  Ball& A = *c.ball;
  const float thetaPrevious = flap.angle();
  Jy::Vector3_float rf;
  const Jy::Vector3_float J = flap.hitImpulse(world, c, e, rf);
  // The flap turns under the hit first; only afterwards does stopAtBounds show whether it could
  // give way.
  flap.turnAt(flap.friction(flap.afterHit(flap.axleSpeed(), rf, J), h), h);
  if (flap.stopAtBounds(thetaPrevious) != Stop::none) {
    // A flap that cannot give way, at an end or at a blocked side, holds
    // the ball like a wall; left unresolved, the ball could pass through it.
    resolveStaticContact(body, world, c, h, e);
    return;
  }
  A.applyImpulse(c.point - A.position, J, h, world.gravity * e);
}

void Diverter::saveState(const Scene& world, StateWriter& out) const {
  RigidBodyBase::saveState(world, out);
  out.u8(side0Blocked ? 1 : 0);
  out.u8(side1Blocked ? 1 : 0);
}

bool Diverter::loadState(Scene& world, StateReader& in) {
  if (!RigidBodyBase::loadState(world, in)) return false;
  const std::uint8_t s0 = in.u8();
  const std::uint8_t s1 = in.u8();
  // Both bytes are read before either flag is set, so a short stream leaves the flags as they
  // were.
  if (!in.ok()) return false;
  side0Blocked = s0 != 0;
  side1Blocked = s1 != 0;
  return true;
}

}  // namespace Physics
