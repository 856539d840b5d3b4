#pragma once

// The contacts found and resolved within a substep. A Contact is a ball
// against a body (also what a body records for its script side to read); a
// BallContact is a ball against another ball (also kept per frame in each
// ball's list of balls it hit).

#include <cstdint>

#include "jy/core/Tuple.h"

namespace Physics {

class Ball;
class RigidBodyBase;
class Scene;

struct Contact {
  Ball* ball = nullptr;
  // Null when no body contact was found.
  RigidBodyBase* body = nullptr;
  // World coordinates including the shake offset.
  Jy::Point3_float point{0.0f, 0.0f, 0.0f};
  // Unit vector from the ball centre toward the contact point.
  Jy::Vector3_float normal{0.0f, 0.0f, 0.0f};
  // The ball's surface point's velocity minus the body's at the contact.
  Jy::Vector3_float relativeVelocity{0.0f, 0.0f, 0.0f};
  // relativeVelocity · normal: 0 or more for every contact handed on.
  float normalSpeed = 0.0f;
  // Squared distance from the ball centre to the contact point.
  float distanceSq = 0.0f;
  // The triangle's entry in the world's material table (0 to 31).
  std::int32_t material = 0;
};

struct BallContact {
  Ball* other = nullptr;
  // Unit vector from the first ball's centre toward the other's.
  Jy::Vector3_float normal{0.0f, 0.0f, 0.0f};
  // Squared distance from the first ball's centre to the other's surface.
  float distanceSq = 0.0f;
  // normal · (first velocity − other velocity); above 0 (they approach).
  float normalSpeed = 0.0f;
};

// A body's answer to one of its ball contacts: (body, world, contact,
// substep time, restitution scale), the scale 1 in the collision pass and 0
// in the contact pass.
using ContactResponse = void (*)(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);

// The default response: an impulse with restitution and Coulomb friction on
// the ball alone, then the ball re-integrated over the substep.
void resolveStaticContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);

// out = S⁻¹·v for the symmetric matrix S given by its six distinct entries
// xx, xy, xz, yy, yz, zz (cofactors over the determinant; S must be regular).
void mulSInv(Jy::Vector3_float& out, const float s[6], const Jy::Vector3_float& v);

}  // namespace Physics
