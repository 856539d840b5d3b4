/*
 * Moves a variable target along its normalised X axis. process steps a spring-and-friction speed
 * and clamps the displacement to the travel. resolveContact pushes the target by the ball's
 * impulse, restarts the lock timer and redoes this substep's move from previousDisplacement. The
 * lock timer, shared by both, stops a negative speed until it runs out.
 */
#include "table/physics/VariTarget.h"

#include <algorithm>
#include <cmath>

#include "table/physics/Axle.h"
#include "table/physics/Ball.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"

namespace Physics {

VariTarget::VariTarget() { contactResponse = resolveContact; }

void VariTarget::initialize() {
  restPosition = translation();
  const Jy::Vector3_float X = axisX();
  const float length = X.length();
  // A zero-length X axis falls back to +x.
  direction = length > 0.0f ? X / length : Jy::Vector3_float(1.0f, 0.0f, 0.0f);
  displacement = 0.0f;
  speed = 0.0f;
  lockTimer = -1.0f;
}

void VariTarget::process(float h) {
  lockTimer -= h;
  // The spring pulls back in proportion to displacement: 0.5 out, strength 10 and h 0.01 take 0.05
  // off the speed.
  speed -= displacement * strength * h;
  // Friction acts only while the speed is positive.
  if (speed > 0.0f) speed -= (friction0 + speed * (friction1 + speed * friction2)) * h;
  speed = std::clamp(speed, -speedLimit, speedLimit);
  // Held back while the lock runs.
  if (lockTimer >= 0.0f && speed < 0.0f) speed = 0.0f;
  previousDisplacement = displacement;
  const float x = displacement + speed * h;
  // Either end of the travel stops the target dead.
  if (x < 0.0f) {
    displacement = 0.0f;
    speed = 0.0f;
  } else if (x > maxDistance) {
    displacement = maxDistance;
    speed = 0.0f;
  } else {
    displacement = x;
  }
  velocity = direction * speed;
  setTranslation(restPosition + direction * displacement);
  motionFlags |= writePoseToNode;
}

void VariTarget::resolveContact(RigidBodyBase& body, Scene& world, Contact& c, float h, float e) {
  VariTarget& target = static_cast<VariTarget&>(body);
  // |cos| of the push against the travel, not its square.
  const float along = std::fabs(Jy::dot(c.normal, target.direction));
  const Jy::Vector3_float J = normalImpulse(world, c, e, target.massInverse * along);
  const float D = Jy::dot(target.direction, J);
  // 0.9999 of the travel counts as its end: with maxDistance 2 that is 1.9998.
  if ((D >= 0.0f && target.displacement <= 0.0f) || target.displacement >= 0.9999f * target.maxDistance) {
    // A resting target cannot be pulled forward; at the end of its travel it is a wall.
    resolveStaticContact(body, world, c, h, e);
    return;
  }
  target.lockTimer = target.lockTime;
  // A push against direction gives a negative D and so raises the speed.
  target.speed -= target.massInverse * D;
  target.velocity = target.direction * target.speed;
  target.setTranslation(target.restPosition +
                        target.direction * (target.previousDisplacement + target.speed * h));
  Ball& A = *c.ball;
  A.applyImpulse(c.point - A.position, J, h, world.gravity * e);
  target.motionFlags |= writePoseToNode;
}

void VariTarget::saveState(const Scene& world, StateWriter& out) const {
  RigidBodyBase::saveState(world, out);
  // Eight floats in the order loadState assigns v[0] to v[7]. The friction terms, speed limit,
  // rest position and direction are not in the record.
  for (float v :
       {strength, massInverse, maxDistance, lockTime, displacement, previousDisplacement, speed, lockTimer}) {
    out.f32(v);
  }
}

bool VariTarget::loadState(Scene& world, StateReader& in) {
  if (!RigidBodyBase::loadState(world, in)) return false;
  float v[8];
  for (float& f : v) f = in.f32();
  if (!in.ok()) return false;
  strength = v[0];
  massInverse = v[1];
  maxDistance = v[2];
  lockTime = v[3];
  displacement = v[4];
  previousDisplacement = v[5];
  speed = v[6];
  lockTimer = v[7];
  return true;
}

}  // namespace Physics
