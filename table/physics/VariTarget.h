#pragma once

// A variable target: pushed back along its own X axis by the ball against a
// spring, held back for a lock time after every hit, then returning.

#include "table/physics/RigidBody.h"

namespace Physics {

class VariTarget : public ResponsiveRigidBody {
 public:
  Jy::Vector3_float restPosition{0.0f, 0.0f, 0.0f};
  // Pushing the target moves it along +direction.
  Jy::Vector3_float direction{1.0f, 0.0f, 0.0f};
  // Spring constant pulling the target back.
  float strength = 0.0f;
  // Drag while it moves back.
  float friction0 = 0.0f, friction1 = 0.0f, friction2 = 0.0f;
  float speedLimit = 1.0e10f;
  float massInverse = 0.0f;
  float maxDistance = 1.0e20f;
  float lockTime = 0.0f;
  // Distance pushed back, 0 to maxDistance.
  float displacement = 0.0f;
  float previousDisplacement = 0.0f;
  // Signed speed along direction.
  float speed = 0.0f;
  // Remaining hold time; negative while not held.
  float lockTimer = -1.0f;

  VariTarget();
  void initialize();

  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;
  // The target is not moved by its node.
  void reset() override {}
  void restart() override {}
  void updateVelocitiesAccordingToTransformable(float) override {}
  void setMatrixAccordingToTransformable() override {}
  void process(float h) override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);
};

}  // namespace Physics
