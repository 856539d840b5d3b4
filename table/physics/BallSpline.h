#pragma once

// A guide path a ball can be attached to: a polyline in its model node's
// coordinates, whose world matrix places it. Built from a curve node's points;
// consecutive equal points are dropped, so every segment has a direction.

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/core/IString.h"
#include "jy/core/Tuple.h"

namespace Jy::Fp {
class Space;
}

namespace Physics {

class BallSpline {
 public:
  struct Node {
    Jy::Point3_float start;
    Jy::Vector3_float direction;  // unit
    float length;
  };

  Jy::Fp::Space* node = nullptr;
  Jy::Array<Node> nodes;
  std::int32_t material = 0;
  Jy::IString name;

  BallSpline() = default;
  BallSpline(const BallSpline&) = delete;
  BallSpline& operator=(const BallSpline&) = delete;

  // One segment per pair of consecutive distinct points. False (and no
  // segments) when fewer than two distinct points remain.
  bool setPoints(const Jy::Point3_float* points, std::int32_t count);
};

}  // namespace Physics
