#pragma once

// The flipper: a node swinging about one fixed axis between its rest angle 0
// and maxAngle, driven up by a motor while powered and always pulled back by
// a constant return acceleration. Its own contact response solves the
// ball-flipper impulse with the flipper's inertia about its axis, so a
// swinging flipper throws the ball and a ball landing on a resting flipper
// pushes it down.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/Random.h"
#include "table/physics/RigidBody.h"

namespace Physics {

class Arm : public SelfDrivenBody {
 public:
  Jy::Vector3_float gravity{0.0f, 0.0f, 0.0f};
  // World rotation of the node at initialize; every pose is this turned about axis.
  Jy::Quaternion_float restOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  Jy::Vector3_float axis{0.0f, 1.0f, 0.0f};
  float maxAngle = 0.0f;
  float accelerationUp = 0.0f;
  float accelerationUpRandomness = 0.0f;
  // Change of the motor acceleration over the whole stroke.
  float accelerationUpDelta = 0.0f;
  float accelerationDown = 0.0f;
  float velocityMax = 0.0f;
  float momentOfInertiaInverse = 1.0f;
  float momentOfInertiaInverseRandomness = 0.0f;
  // Positive swings up.
  float angularSpeed = 0.0f;
  // The flipper's own generator of the power factor.
  Jy::FastRandom randomSeed{0};
  float previousAngle = 0.0f;
  float angle = 0.0f;
  float powerFactor = 1.0f;
  bool held = false;
  // Kept in the saved state; nothing reads them.
  std::uint8_t reserved[2] = {0, 0};
  bool powered = false;
  // momentOfInertiaInverse · axis·axisᵀ: xx, xy, xz, yy, yz, zz.
  float inverseInertiaTensor[6] = {};

  Arm();

  void setInertiaTensorInverse();
  // Takes the rest pose and the axis (the node's world Z) from the node.
  void initialize();
  // The script's power: held above 0.5, which also powers the motor.
  void setPower(float power);

  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;
  void setGravity(const Jy::Vector3_float& g) override { gravity = g; }
  void reset() override;
  void restart() override;
  void process(float h) override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);

 private:
  // The pose's rotation from angle; marks the pose for the node.
  void poseFromAngle();
};

}  // namespace Physics
