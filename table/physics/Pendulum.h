#pragma once

// A ball on a pendulum: kept between a minimum and a maximum distance from a
// pivot node (or from a partner ball), its radial velocity removed when it
// reaches a bound, its spin stopped, its X axis turned away from the pivot,
// and the pivot node turned toward it.

#include "jy/core/Tuple.h"
#include "table/physics/RigidBody.h"

namespace Jy::Fp {
class Transformable;
}

namespace Physics {

class PendulumBallConstraint : public BallConstraint {
 public:
  // Null in partner mode.
  Jy::Fp::Transformable* pivot = nullptr;
  // The pivot's local Y axis when it was set: its preferred up direction.
  Jy::Vector3_float upAxis{0.0f, 1.0f, 0.0f};
  // The other ball in partner mode.
  Ball* partner = nullptr;
  float minLength = 0.0f;
  float maxLength = 0.0f;

  // Pivot mode about the node.
  void setCenter(Jy::Fp::Transformable& n);
  void apply(Ball& ball) override;
  void actualize(Ball&) override {}

 private:
  void applyToPivot(Ball& ball);
  void applyToPartner(Ball& ball);
};

}  // namespace Physics
