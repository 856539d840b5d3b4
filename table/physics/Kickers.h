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

class Bumper : public Effector {
 public:
  // Smallest normal contact speed that kicks.
  float kickThreshold = 0.0f;
  // Speed a kick adds.
  float strength = 0.0f;
  float randomness = 0.0f;
  // Set by a kick; cleared every frame.
  bool hit = false;

  Bumper();
  void initialize();
  void reset() override { hit = false; }
  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);
};

class HalfSlingShot : public Effector {
 public:
  // Threshold of normal speed × hit position along the face.
  float kickThreshold = 0.0f;
  // Speed added at hit position 0, and per unit of hit position.
  float baseStrength = 0.0f;
  float strength = 0.0f;
  float randomness = 0.0f;
  bool hit = false;

  HalfSlingShot();
  void initialize();
  void reset() override { hit = false; }
  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);
};

}  // namespace Physics
