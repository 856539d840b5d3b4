#pragma once

// A magnet at its node's position that pulls the balls of its mask with an
// inverse-square force.

#include <cstdint>

namespace Jy::Fp {
class Transformable;
}

namespace Physics {

class Ball;

class PointMagnet {
 public:
  Jy::Fp::Transformable* node = nullptr;
  float strength = 0.0f;
  float positionFactor = 0.5f;
  std::uint32_t ballMask = 0xFFFFFFFFu;

  // Pulls the ball over the substep h. Nothing for a magnet without
  // strength, or for a ball at the magnet's very position (within 1 µm),
  // where the pull has no direction.
  void update(float h, Ball& ball) const;
};

}  // namespace Physics
