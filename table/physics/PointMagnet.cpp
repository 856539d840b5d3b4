/*
 * Applies one magnet's inverse-square pull to a ball for a substep, moving both its position and
 * its velocity.
 */
#include "table/physics/PointMagnet.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"

namespace Physics {

namespace {
constexpr float minPullDistance = 1.0e-6f;
}

void PointMagnet::update(float h, Ball& ball) const {
  if (std::fabs(strength) < 1.0e-14f || node == nullptr) return;
  const Jy::Vector3_float d = node->worldMatrix().translation() - ball.position;
  const float distanceSq = Jy::dot(d, d);
  const float distance = std::sqrt(distanceSq);
  if (!(distance >= minPullDistance)) return;
  // Acceleration strength/distance² toward the magnet: strength 2 at 0.5 m gives 8.
  const Jy::Vector3_float a = d * (strength / (distance * distanceSq));
  ball.position += a * (h * h * positionFactor);
  ball.velocity += a * h;
}

}  // namespace Physics
