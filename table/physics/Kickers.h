#pragma once

// The bodies that kick the ball: a pop bumper, which throws a ball that hits
// it fast enough away from its centre in the horizontal plane, and one face
// of a slingshot, which throws it along the face's Z axis harder the further
// along the face's X axis it hits. Both first bounce the ball as a fixed body
// would, then add the kick with a random sideways spread drawn from the
// world's generator.

#include <cstdint>

#include "table/physics/RigidBody.h"

namespace Physics {

// What both kickers share: the threshold, the strength and spread of the
// kick, and the flag a kick sets for the frame.
class Kicker : public Effector {
 public:
  float kickThreshold = 0.0f;
  // Speed a kick adds (the slingshot: per unit of hit position).
  float strength = 0.0f;
  float randomness = 0.0f;
  // Set by a kick; cleared every frame.
  bool hit = false;

  void initialize();
  void reset() override { hit = false; }
  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;
};

// Kicks a ball that meets it at a normal speed of kickThreshold or more.
class Bumper : public Kicker {
 public:
  Bumper();
  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);
};

// Kicks when normal speed × hit position along the face reaches kickThreshold.
class HalfSlingShot : public Kicker {
 public:
  // Speed added at hit position 0.
  float baseStrength = 0.0f;

  HalfSlingShot();
  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);
};

}  // namespace Physics
