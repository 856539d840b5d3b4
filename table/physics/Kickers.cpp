#include "table/physics/Kickers.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

namespace {

// A spread in [−randomness, randomness).
float spread(Scene& world, float randomness) {
  return randomness * (2.0f * world.random.getUnitFloat() - 1.0f);
}

// The node's world matrix, or the pose's place without a node.
Jy::Matrix_float worldOf(const RigidBodyBase& body) {
  return body.node != nullptr ? body.node->worldMatrix() : body.worldPose();
}

}  // namespace

void Kicker::initialize() {
  velocity = angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  reset();
}

void Kicker::saveState(const Scene& world, StateWriter& out) const {
  RigidBodyBase::saveState(world, out);
  out.u8(hit ? 1 : 0);
}

bool Kicker::loadState(Scene& world, StateReader& in) {
  if (!RigidBodyBase::loadState(world, in)) return false;
  const std::uint8_t value = in.u8();
  if (!in.ok()) return false;
  hit = value != 0;
  return true;
}

Bumper::Bumper() { contactResponse = resolveContact; }

void Bumper::resolveContact(RigidBodyBase& body, Scene& world, Contact& c, float h, float e) {
  Bumper& bumper = static_cast<Bumper&>(body);
  resolveStaticContact(body, world, c, h, e);
  if (c.normalSpeed < bumper.kickThreshold) return;
  bumper.hit = true;
  const Jy::Point3_float O = worldOf(body).translation();
  Jy::Vector3_float d(c.point.x - O.x, 0.0f, c.point.z - O.z);
  const float lengthSq = d.lengthSquared();
  // A hit straight above or below the centre has no way out to kick along;
  // the spread is drawn all the same so the generator's course does not
  // depend on it.
  const float s = spread(world, bumper.randomness);
  if (!(lengthSq > 0.0f)) return;
  d = d / std::sqrt(lengthSq);
  c.ball->velocity += Jy::Vector3_float(d.x + d.z * s, 0.0f, d.z - d.x * s) * bumper.strength;
}

HalfSlingShot::HalfSlingShot() { contactResponse = resolveContact; }

void HalfSlingShot::resolveContact(RigidBodyBase& body, Scene& world, Contact& c, float h, float e) {
  HalfSlingShot& sling = static_cast<HalfSlingShot&>(body);
  resolveStaticContact(body, world, c, h, e);
  const Jy::Matrix_float W = worldOf(body);
  const Jy::Vector3_float X = W.axisX(), Z = W.axisZ();
  const float f = Jy::dot(c.point - W.translation(), X);
  if (c.normalSpeed * f < sling.kickThreshold) return;
  sling.hit = true;
  const float s = spread(world, sling.randomness);
  c.ball->velocity += (Z + X * s) * (sling.baseStrength + f * sling.strength);
}

}  // namespace Physics
