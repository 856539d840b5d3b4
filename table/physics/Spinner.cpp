/*
 * Steps a spinner gate about its axle each substep and answers ball contacts on it. process and
 * resolveContact both run the speed through the enabled springs and friction in updateVelocity,
 * turn the spinner, then pull it back through applyLimits when a limit bit is set. The lock bit
 * makes process skip its step and hands contacts to the static response. zGravity, turnCount and
 * spinnerFlags are shared by these paths and are the state saved after the rigid-body record.
 */
#include "table/physics/Spinner.h"

#include "table/physics/Axle.h"
#include "table/physics/Ball.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// Put back this far beyond a limit, so the next substep starts clear of it.
constexpr float limitMargin = 0.0001f;

}  // namespace

Spinner::Spinner() { contactResponse = resolveContact; }

void Spinner::initialize() {
  velocity = angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  turnCount = 0;
  // The rest pose becomes angle zero, and zGravity is seeded so the first step does not count a
  // turn.
  restPose = pose;
  zGravity = Jy::dot(axisZ(), gravity);
  restTranslation = nodeLocalTranslation();
}

float Spinner::angle() const { return axleAngle(pose, restPose); }

float Spinner::rotation() const {
  const float theta = angle();
  // A negative angle is moved up by a full turn: -π/2 becomes 3π/2, giving 0.75.
  return (theta < 0.0f ? theta + 2.0f * pi : theta) / (2.0f * pi);
}

void Spinner::setGravity(const Jy::Vector3_float& g) {
  gravity = g;
  zGravity = Jy::dot(axisZ(), g);
}

void Spinner::restart() {
  turnCount = 0;
  pose = restPose;
  zGravity = Jy::dot(axisZ(), gravity);
  // Clears every spring, limit and lock bit as well as the turn count.
  spinnerFlags = 0;
  motionFlags |= writePoseToNode;
}

float Spinner::updateVelocity(float omega, float h, float theta) const {
  for (std::int32_t i = 0; i < springCount; ++i) {
    if ((spinnerFlags & springBit(i)) == 0) continue;
    // Each enabled spring pulls back by its wrapped offset: theta 0.3, a spring at 0.1, strength 2
    // and h 0.01 take 0.004 off omega.
    omega -= wrapAngle(theta - springs[i].angle) * springs[i].strength * h;
  }
  return applyFriction(omega, h, friction0, friction1, friction2);
}

void Spinner::applyLimits(float thetaPrevious) {
  const float theta = angle();
  const float quarter = 0.5f * pi;
  for (std::int32_t i = 0; i < limitCount; ++i) {
    const std::uint32_t above = limitFromAboveBit(i), below = limitFromBelowBit(i);
    if ((spinnerFlags & (above | below)) == 0) continue;
    const Limit& limit = limits[i];
    const float dp = wrapAngle(thetaPrevious - limit.angle);
    const float dn = wrapAngle(theta - limit.angle);
    // A crossing from above needs the previous angle at or over the limit and the new one at or
    // under it. The quarter-turn bounds keep only crossings near the limit, so passing the far
    // side of the circle is not taken for one. With the limit at 0, going from 0.1 to -0.05 sets
    // the spinner to 0.0001 and reverses its speed, scaled by bounce.
    if ((spinnerFlags & above) != 0 && dn > -quarter && dp < quarter && dp >= 0.0f && dn <= 0.0f) {
      setAxesTurned(pose, restPose, limit.angle + limitMargin);
      angularVelocity = angularVelocity * -limit.bounce;
    }
    if ((spinnerFlags & below) != 0 && dn < quarter && dp > -quarter && dp <= 0.0f && dn >= 0.0f) {
      setAxesTurned(pose, restPose, limit.angle - limitMargin);
      angularVelocity = angularVelocity * -limit.bounce;
    }
  }
}

void Spinner::process(float h) {
  if ((spinnerFlags & locked) != 0) return;
  const float z = Jy::dot(axisZ(), gravity);
  const float thetaPrevious = flaggedAngle();
  const float along = Jy::dot(axisX(), angularVelocity);
  float omega = axleSpeed();
  // A turn is counted when the Z axis passes across gravity, either way.
  if ((along > 0.0f && z < 0.0f && zGravity > 0.0f) || (along <= 0.0f && z > 0.0f && zGravity < 0.0f)) {
    ++turnCount;
  }
  // Stored after the test, so the next step compares against this one.
  zGravity = z;
  omega = updateVelocity(gravityTurn(omega, h), h, thetaPrevious);
  startSubstep();
  turnAt(omega, h);
  if ((spinnerFlags & limitBits) != 0) applyLimits(thetaPrevious);
  updatePositionAccordingToTransformable_(h);
}

void Spinner::resolveContact(RigidBodyBase& body, Scene& world, Contact& c, float h, float e) {
  Spinner& spinner = static_cast<Spinner&>(body);
  if ((spinner.spinnerFlags & locked) != 0) {
    resolveStaticContact(body, world, c, h, e);
    return;
  }
  Ball& A = *c.ball;
  const float thetaPrevious = spinner.flaggedAngle();
  Jy::Vector3_float rf;
  const Jy::Vector3_float J = spinner.hitImpulse(world, c, e, rf);
  // Springs and friction act again on the corrected speed.
  const float omega = spinner.updateVelocity(spinner.afterHit(spinner.axleSpeed(), rf, J), h, thetaPrevious);
  spinner.turnAt(omega, h);
  // The ball gets the same impulse J that the spinner's speed was corrected for.
  A.applyImpulse(c.point - A.position, J, h, world.gravity * e);
  if ((spinner.spinnerFlags & limitBits) != 0) spinner.applyLimits(thetaPrevious);
}

void Spinner::saveState(const Scene& world, StateWriter& out) const {
  RigidBodyBase::saveState(world, out);
  out.f32(zGravity);
  out.s32(turnCount);
  out.u32(spinnerFlags);
}

bool Spinner::loadState(Scene& world, StateReader& in) {
  if (!RigidBodyBase::loadState(world, in)) return false;
  const float newZGravity = in.f32();
  const std::int32_t newTurns = in.s32();
  const std::uint32_t newFlags = in.u32();
  if (!in.ok()) return false;
  zGravity = newZGravity;
  turnCount = newTurns;
  spinnerFlags = newFlags;
  return true;
}

}  // namespace Physics
