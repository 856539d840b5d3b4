#pragma once

// What the bodies turning about their own X axis share (spinner, diverter):
// the angle of a pose against a reference frame, frames turned about X, the
// substep turn that keeps X exactly, the friction law, gravity on an
// off-axis centre of mass, and the normal-only impulse they give the ball.

#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "table/physics/RigidBody.h"

namespace Physics {

class Scene;

inline constexpr float pi = 3.14159265358979f;

// d wrapped into [−π, π] by one step of ±2π.
float wrapAngle(float d);

// The turn of the pose's Y axis about X against the reference's axes,
// positive from Y0 toward Z0, in (−π, π].
float axleAngle(const Jy::Matrix3x4c_float& pose, const Jy::Matrix3x4c_float& reference);

// The pose's axes become the reference's turned by a about X (translation kept).
void setAxesTurned(Jy::Matrix3x4c_float& pose, const Jy::Matrix3x4c_float& reference, float a);

// The pose's rotation advanced from `start` by the angular velocity over h,
// with the X axis put back exactly as it was.
void turnKeepingX(Jy::Matrix3x4c_float& pose, const Jy::Quaternion_float& start, const Jy::Vector3_float& w,
                  float h);

// ω − f·h with f = ω·f1 ± (ω²·f2 + f0), the sign of the motion.
float applyFriction(float omega, float h, float f0, float f1, float f2);

// The signed speed about X: |w|, negative when X·w ≤ 0.
float signedSpeed(const Jy::Vector3_float& w, const Jy::Vector3_float& X);

// The normal-only impulse on the ball of a contact, for the body's own
// inverse mass along the normal `bodyTerm`: J = −(1 + ε)·vn·n / W, W the
// ball's and the body's inverse masses along n.
Jy::Vector3_float normalImpulse(const Scene& world, const Contact& c, float e, float bodyTerm);

// The body's lever of a contact: from its origin (with the shake) to the point.
Jy::Vector3_float bodyLever(const RigidBodyBase& body, const Contact& c);

// A body turning about its own X axis under gravity acting on a centre of
// mass off the axis, with three friction terms.
class AxleBody : public SelfDrivenBody {
 public:
  Jy::Vector3_float gravity{0.0f, 0.0f, 0.0f};
  // The rotation at the start of the current substep.
  Jy::Quaternion_float stepOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  // kg (the script's grams ÷ 1000).
  float mass = 0.0f;
  float momentOfInertiaInverse = 0.0f;
  // Lever of the gravity torque along the Y axis.
  float centerOfMass = 0.0f;
  float friction0 = 0.0f, friction1 = 0.0f, friction2 = 0.0f;
  // The pose at initialize.
  Jy::Matrix3x4c_float restPose = Jy::Matrix3x4c_float::identity;

  // The signed speed about X now.
  float axleSpeed() const { return signedSpeed(angularVelocity, axisX()); }
  // ω after gravity's torque over h; positive centerOfMass turns Y against gravity.
  float gravityTurn(float omega, float h) const;
  float friction(float omega, float h) const {
    return applyFriction(omega, h, friction0, friction1, friction2);
  }
  // Remembers the rotation the substep starts from.
  void startSubstep() { pose.get3x3(stepOrientation); }
  // Turns from the substep's start at ω for h (X kept exactly).
  void turnAt(float omega, float h);

  // A contact's normal impulse on the ball with this body's inertia about X;
  // `lever` gets the body's lever of the contact.
  Jy::Vector3_float hitImpulse(const Scene& world, const Contact& c, float e, Jy::Vector3_float& lever) const;
  // ω after the body takes −J at `lever`.
  float afterHit(float omega, const Jy::Vector3_float& lever, const Jy::Vector3_float& J) const;
};

}  // namespace Physics
