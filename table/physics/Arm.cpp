/*
 * Drives a flipper through one swing per substep and settles its hits with the ball. process steps
 * the angle under the return pull and the motor, clamps it to [0, maxAngle] and rebuilds the pose
 * from that angle. resolveContact, installed by the constructor as contactResponse, then re-steps
 * the same substep from previousAngle with the speed the hit leaves. setPower latches powered,
 * which only the top stop clears while not held. initialize must run first, since the rest
 * orientation, axis and inverse inertia tensor come from it; saveState and loadState share one
 * field order.
 */
#include "table/physics/Arm.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Axle.h"
#include "table/physics/Ball.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

Arm::Arm() { contactResponse = resolveContact; }

// Builds the packed symmetric tensor k·a·aᵀ, so the flipper resists turning only about its axis;
// with a = (0, 0, 1) and k = 4 only the zz entry is nonzero, at 4. It must be rerun whenever axis
// or momentOfInertiaInverse changes.
void Arm::setInertiaTensorInverse() {
  const float k = momentOfInertiaInverse;
  const Jy::Vector3_float& a = axis;
  inverseInertiaTensor[0] = k * a.x * a.x;
  inverseInertiaTensor[1] = k * a.x * a.y;
  inverseInertiaTensor[2] = k * a.x * a.z;
  inverseInertiaTensor[3] = k * a.y * a.y;
  inverseInertiaTensor[4] = k * a.y * a.z;
  inverseInertiaTensor[5] = k * a.z * a.z;
}

void Arm::initialize() {
  velocity = angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  if (node != nullptr) {
    const Jy::Matrix_float& W = node->worldMatrix();
    W.setRotationTo(restOrientation);
    axis = W.axisZ();
    restTranslation = nodeLocalTranslation();
  } else {
    pose.get3x3(restOrientation);
    axis = axisZ();
  }
  // Must follow the axis assignment above, since the tensor is built from axis.
  setInertiaTensorInverse();
  angularSpeed = 0.0f;
  held = powered = false;
  reserved[0] = reserved[1] = 0;
  angle = 0.0f;
  powerFactor = 1.0f;
}

void Arm::setPower(float power) {
  // held follows every call; powered is set only here and cleared only at the top stop while not
  // held, so a tap shorter than the stroke still swings the flipper to maxAngle.
  held = power > 0.5f;
  if (held) powered = true;
}

void Arm::reset() {
  reserved[0] = reserved[1] = 0;
  SelfDrivenBody::reset();
}

// Back to rest without recomputing axis or tensor: zero angle and speed, motor off, rest rotation
// written to the pose and flagged for the node.
void Arm::restart() {
  angularSpeed = 0.0f;
  angle = 0.0f;
  held = powered = false;
  reserved[0] = reserved[1] = 0;
  pose.set3x3(restOrientation);
  motionFlags |= writePoseToNode;
}

void Arm::poseFromAngle() {
  Jy::Quaternion_float turn;
  turn.setRotation(axis, angle);
  Jy::Quaternion_float q = turn * restOrientation;
  // Renormalizes the product so repeated turns keep a unit rotation in the pose.
  const float inverseLength = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  q = {q.x * inverseLength, q.y * inverseLength, q.z * inverseLength, q.w * inverseLength};
  pose.set3x3(q);
  motionFlags |= writePoseToNode;
}

void Arm::process(float h) {
  // previousAngle is the substep's start; resolveContact re-steps from it, so a contact replaces
  // this step's motion rather than adding to it.
  previousAngle = angle;
  const float start = angle;
  float omega = angularSpeed - accelerationDown * h;
  if (powered) {
    // A flipper without a stroke has no share of it to scale the motor by.
    const float share = maxAngle > 0.0f ? start / maxAngle : 0.0f;
    // The motor's acceleration grows linearly over the stroke: accelerationUp at rest,
    // accelerationUp + accelerationUpDelta at maxAngle, times powerFactor; e.g. up 100 and delta
    // −40 give 80 halfway.
    omega += powerFactor * (accelerationUp + share * accelerationUpDelta) * h;
  }
  if (omega > velocityMax) omega = velocityMax;
  const float theta = start + omega * h;
  // Example: accelerationDown 10, h 0.01, unpowered at rest: ω = −0.1 and θ = −0.001, so the
  // flipper stays at 0 with no speed.
  if (theta < 0.0f) {
    angle = 0.0f;
    angularSpeed = 0.0f;
    // A resting flipper draws the factor of the next stroke every substep.
    powerFactor = accelerationUpRandomness * randomSeed.getUnitFloat() + 1.0f;
  } else if (theta > maxAngle) {
    // previousAngle is also pinned to maxAngle here, which is what resolveContact tests to treat a
    // powered flipper at the top as a wall.
    angle = previousAngle = maxAngle;
    angularSpeed = 0.0f;
    if (!held) powered = false;
  } else {
    angle = theta;
    angularSpeed = omega;
  }
  angularVelocity = axis * angularSpeed;
  poseFromAngle();
  updatePositionAccordingToTransformable_(h);
}

void Arm::resolveContact(RigidBodyBase& body, Scene& world, Contact& c, float h, float e) {
  Arm& arm = static_cast<Arm&>(body);
  if (arm.previousAngle >= 0.9999f * arm.maxAngle && arm.powered) {
    // Held up: a fixed wall.
    resolveStaticContact(body, world, c, h, e);
    return;
  }
  Ball& A = *c.ball;
  const MaterialProperties& m = world.materials[c.material];
  const Jy::Vector3_float rf = bodyLever(body, c);
  const Jy::Vector3_float rb = c.point - A.position;
  // Each contact scales the inverse inertia by one plus momentOfInertiaInverseRandomness times a
  // draw from the world's generator.
  const float u = arm.momentOfInertiaInverseRandomness * world.random.getUnitFloat() + 1.0f;
  float T[6];
  for (int i = 0; i < 6; ++i) T[i] = u * arm.inverseInertiaTensor[i];
  const float Txx = T[0], Txy = T[1], Txz = T[2], Tyy = T[3], Tyz = T[4], Tzz = T[5];
  const float mb = A.inverseMass;
  const float kb = A.inverseInertia * A.inverseMass;
  const float x = rf.x, y = rf.y, z = rf.z;
  // K is the packed symmetric matrix taking an impulse at the contact to the change in relative
  // velocity: the flipper's rotational term from T and lever rf, plus the ball's inverse mass and
  // its rotational term about rb.
  const float K[6] = {Tyy * z * z + Tzz * y * y - 2.0f * Tyz * y * z + mb + kb * (rb.y * rb.y + rb.z * rb.z),
                      Txz * y * z + Tyz * x * z - Tzz * x * y - Txy * z * z - kb * rb.x * rb.y,
                      Txy * y * z + Tyz * x * y - Txz * y * y - Tyy * x * z - kb * rb.x * rb.z,
                      Txx * z * z + Tzz * x * x - 2.0f * Txz * x * z + mb + kb * (rb.x * rb.x + rb.z * rb.z),
                      Txz * x * y + Txy * x * z - Tyz * x * x - Txx * y * z - kb * rb.y * rb.z,
                      Txx * y * y + Tyy * x * x - 2.0f * Txy * x * y + mb + kb * (rb.x * rb.x + rb.y * rb.y)};
  const float restitution = m.RestitutionCoefficient * e * A.restitutionMultiplier;
  const Jy::Vector3_float& n = c.normal;
  const float vn = c.normalSpeed;
  const Jy::Vector3_float& v = c.relativeVelocity;
  // The impulse that leaves the contact point separating at ε·vn without
  // sliding; outside the friction cone the ball slides instead.
  Jy::Vector3_float J;
  mulSInv(J, K, n * (-restitution * vn) - v);
  const float Jn = Jy::dot(J, n);
  const Jy::Vector3_float Jt = J - n * Jn;
  // When |Jt| exceeds −StaticFriction·Jn the ball slides: the impulse is taken along d = n +
  // KineticFriction·t, t the unit sliding direction, and scaled so that n·K·J = −(1 + ε)·vn,
  // leaving a normal speed of −ε·vn.
  if (Jt.length() > -m.StaticFriction * Jn) {
    Jy::Vector3_float t = v - n * vn;
    const float tSq = t.lengthSquared();
    if (tSq > 1.0e-20f) t = t / std::sqrt(tSq);
    const Jy::Vector3_float d = n + t * m.KineticFriction;
    const Jy::Vector3_float Kd(K[0] * d.x + K[1] * d.y + K[2] * d.z, K[1] * d.x + K[3] * d.y + K[4] * d.z,
                               K[2] * d.x + K[4] * d.y + K[5] * d.z);
    J = d * (-(1.0f + restitution) * vn / Jy::dot(n, Kd));
  }
  // The flipper takes −J.
  const Jy::Vector3_float torque = Jy::cross(rf, J);
  const Jy::Vector3_float turn(Txx * torque.x + Txy * torque.y + Txz * torque.z,
                               Txy * torque.x + Tyy * torque.y + Tyz * torque.z,
                               Txz * torque.x + Tyz * torque.y + Tzz * torque.z);
  // The flipper's speed changes by the axis component of T·(rf × J), against the ball's push.
  float omega = arm.angularSpeed - Jy::dot(arm.axis, turn);
  if (omega > arm.velocityMax) omega = arm.velocityMax;
  arm.angularSpeed = omega;
  const float theta = arm.previousAngle + omega * h;
  if (theta < 0.0f || theta > arm.maxAngle) {
    // On a stop the flipper cannot give way: the ball bounces off it as off
    // a wall and the impulse is dropped.
    if (theta < 0.0f) {
      arm.angle = 0.0f;
    } else {
      arm.angle = arm.maxAngle;
      if (!arm.held) arm.powered = false;
    }
    arm.angularSpeed = 0.0f;
    arm.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    arm.poseFromAngle();
    resolveStaticContact(body, world, c, h, e);
    return;
  }
  arm.angle = theta;
  arm.angularVelocity = arm.axis * omega;
  arm.poseFromAngle();
  A.applyImpulse(rb, J, h, world.gravity * e);
}

// Field order must match loadState: base state, speed, angle, held, both reserved bytes, powered,
// factor.
void Arm::saveState(const Scene& world, StateWriter& out) const {
  RigidBodyBase::saveState(world, out);
  out.f32(angularSpeed);
  out.f32(angle);
  out.u8(held ? 1 : 0);
  out.u8(reserved[0]);
  out.u8(reserved[1]);
  out.u8(powered ? 1 : 0);
  out.f32(powerFactor);
}

bool Arm::loadState(Scene& world, StateReader& in) {
  if (!RigidBodyBase::loadState(world, in)) return false;
  const float newSpeed = in.f32();
  const float newAngle = in.f32();
  const std::uint8_t newHeld = in.u8();
  const std::uint8_t r0 = in.u8();
  const std::uint8_t r1 = in.u8();
  const std::uint8_t newPowered = in.u8();
  const float newFactor = in.f32();
  // Everything is read before any field is set, so a short or failed stream leaves the flipper's
  // own fields as they were, though the base state is already loaded.
  if (!in.ok()) return false;
  angularSpeed = newSpeed;
  angle = newAngle;
  held = newHeld != 0;
  reserved[0] = r0;
  reserved[1] = r1;
  powered = newPowered != 0;
  powerFactor = newFactor;
  return true;
}

}  // namespace Physics
