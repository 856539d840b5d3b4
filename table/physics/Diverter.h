#pragma once

// A diverter flap: it swings about its own X axis under gravity and
// friction, up to just under a quarter turn either way from upright, and
// either side can be blocked so that balls pass in one direction only.

#include "jy/core/Matrix.h"
#include "table/physics/RigidBody.h"

namespace Physics {

class Diverter : public ResponsiveRigidBody {
 public:
  // The flap stops this far short of a quarter turn (π/2 − 0.001).
  static constexpr float maxSwing = 1.5697963f;

  Jy::Vector3_float gravity{0.0f, 0.0f, 0.0f};
  Jy::Quaternion_float stepOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  float mass = 0.0f;
  float momentOfInertiaInverse = 0.0f;
  float centerOfMass = 0.0f;
  float friction0 = 0.0f, friction1 = 0.0f, friction2 = 0.0f;
  // X the pose's X axis, Y up against the part of gravity across it, Z = X × Y,
  // T the pose's translation: angle 0 is the flap upright.
  Jy::Matrix3x4c_float reference = Jy::Matrix3x4c_float::identity;
  // Blocks the flap from swinging to negative, resp. positive angles.
  bool side0Blocked = false;
  bool side1Blocked = false;
  Jy::Matrix3x4c_float restPose = Jy::Matrix3x4c_float::identity;
  Jy::Vector3_float restTranslation{0.0f, 0.0f, 0.0f};

  Diverter();
  void initialize();
  float angle() const;

  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;
  void setGravity(const Jy::Vector3_float& g) override;
  void reset() override { setNodeLocalTranslation(restTranslation); }
  void restart() override;
  void updateVelocitiesAccordingToTransformable(float dt) override {
    updateVelocityAccordingToTransformable_(dt);
  }
  void setMatrixAccordingToTransformable() override { setPositionAccordingToTransformable_(); }
  void process(float h) override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);

 private:
  enum class Stop { none, end, blocked };
  // Where the flap stands after a turn from thetaPrevious: at an end of its
  // swing or at a blocked upright it is put there and stopped.
  Stop stopAtBounds(float thetaPrevious);
};

}  // namespace Physics
