/*
 * Helpers for bodies hinged on their own X axis: angles measured against a reference frame, frames
 * turned about X, a quaternion step that restores X exactly, a three-term friction law and the
 * ball's normal-only impulse. AxleBody combines them: startSubstep stores the rotation that turnAt
 * steps from, and hitImpulse returns the lever that afterHit needs.
 */
#include "table/physics/Axle.h"

#include <cmath>

#include "table/physics/Ball.h"
#include "table/physics/RigidBody.h"
#include "table/physics/Scene.h"

namespace Physics {

float wrapAngle(float d) {
  // Only one correction is made, so d must lie within (−3π, 3π); e.g. 4 becomes 4 − 2π ≈ −2.28.
  if (d > pi) return d - 2.0f * pi;
  if (d < -pi) return d + 2.0f * pi;
  return d;
}

float axleAngle(const Jy::Matrix3x4c_float& pose, const Jy::Matrix3x4c_float& reference) {
  // The columns of c hold X, Y, Z in groups of three; example: Y equal to Z0 gives atan2(1, 0) =
  // π/2.
  const float* Y = pose.c + 3;
  const float* Y0 = reference.c + 3;
  const float* Z0 = reference.c + 6;
  return std::atan2(Y[0] * Z0[0] + Y[1] * Z0[1] + Y[2] * Z0[2], Y[0] * Y0[0] + Y[1] * Y0[1] + Y[2] * Y0[2]);
}

void setAxesTurned(Jy::Matrix3x4c_float& pose, const Jy::Matrix3x4c_float& reference, float a) {
  const float c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 3; ++i) {
    const float y = reference.c[3 + i], z = reference.c[6 + i];
    pose.c[i] = reference.c[i];
    // For a = π/2 the new Y is Z0 and the new Z is −Y0.
    pose.c[3 + i] = y * c + z * s;
    pose.c[6 + i] = z * c - y * s;
  }
}

void turnKeepingX(Jy::Matrix3x4c_float& pose, const Jy::Quaternion_float& start, const Jy::Vector3_float& w,
                  float h) {
  const float X[3] = {pose.c[0], pose.c[1], pose.c[2]};
  pose.set3x3(rotate(start, w, h));
  // Copying X back keeps the quaternion step from drifting the hinge axis.
  pose.c[0] = X[0];
  pose.c[1] = X[1];
  pose.c[2] = X[2];
}

float applyFriction(float omega, float h, float f0, float f1, float f2) {
  // Example: ω = 2, f0 = 1, f1 = 0.5, f2 = 0.1 give f = 1 + 0.4 + 1 = 2.4, and h = 0.1 leaves
  // 1.76.
  const float f = omega > 0.0f ? omega * f1 + omega * omega * f2 + f0 : omega * f1 - omega * omega * f2 - f0;
  return omega - f * h;
}

float signedSpeed(const Jy::Vector3_float& w, const Jy::Vector3_float& X) {
  const float s = w.length();
  return Jy::dot(X, w) > 0.0f ? s : -s;
}

Jy::Vector3_float normalImpulse(const Scene& world, const Contact& c, float e, float bodyTerm) {
  const Ball& A = *c.ball;
  const float restitution = world.materials[c.material].RestitutionCoefficient * e * A.restitutionMultiplier;
  const float kb = A.inverseInertia * A.inverseMass;
  // W is the inverse mass felt along n: the ball's inverse mass, its spin term kb·|r × n|² and the
  // body's share.
  const float W = A.inverseMass + kb * Jy::cross(c.point - A.position, c.normal).lengthSquared() + bodyTerm;
  return c.normal * (-(1.0f + restitution) * c.normalSpeed / W);
}

Jy::Vector3_float bodyLever(const RigidBodyBase& body, const Contact& c) {
  return c.point - (body.translation() + body.additionalPosition);
}

float AxleBody::gravityTurn(float omega, float h) const {
  return omega -
         momentOfInertiaInverse * h * Jy::dot(axisX(), Jy::cross(axisY() * centerOfMass, gravity * mass));
}

void AxleBody::turnAt(float omega, float h) {
  angularVelocity = axisX() * omega;
  turnKeepingX(pose, stepOrientation, angularVelocity, h);
  motionFlags |= writePoseToNode;
}

Jy::Vector3_float AxleBody::hitImpulse(const Scene& world, const Contact& c, float e,
                                       Jy::Vector3_float& lever) const {
  lever = bodyLever(*this, c);
  // The body's share is momentOfInertiaInverse times the square of the torque arm about X.
  const float arm = Jy::dot(axisX(), Jy::cross(lever, c.normal));
  return normalImpulse(world, c, e, momentOfInertiaInverse * arm * arm);
}

float AxleBody::afterHit(float omega, const Jy::Vector3_float& lever, const Jy::Vector3_float& J) const {
  return omega - momentOfInertiaInverse * Jy::dot(axisX(), Jy::cross(lever, J));
}

}  // namespace Physics
