#pragma once

// A diverter flap: it swings about its own X axis under gravity and
// friction, up to just under a quarter turn either way from upright, and
// either side can be blocked so that balls pass in one direction only.

#include "jy/core/Matrix.h"
#include "table/physics/Axle.h"

namespace Physics {

class Diverter : public AxleBody {
 public:
  // The flap stops this far short of a quarter turn (π/2 − 0.001).
  static constexpr float maxSwing = 1.5697963f;

  // X the pose's X axis, Y up against the part of gravity across it, Z = X × Y,
  // T the pose's translation: angle 0 is the flap upright.
  Jy::Matrix3x4c_float reference = Jy::Matrix3x4c_float::identity;
  // Blocks the flap from swinging to negative, resp. positive angles.
  bool side0Blocked = false;
  bool side1Blocked = false;

  Diverter();
  void initialize();
  float angle() const;

  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;
  void setGravity(const Jy::Vector3_float& g) override;
  void restart() override;
  void process(float h) override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);

 private:
  enum class Stop { none, end, blocked };
  // Where the flap stands after a turn from thetaPrevious: at an end of its
  // swing or at a blocked upright it is put there and stopped.
  Stop stopAtBounds(float thetaPrevious);
};

}  // namespace Physics
