#pragma once

// A rollover wire: reports the balls that roll over it and tilts the wire's
// model away from them. The wire runs P0–P1–P2 in its node's frame; a ball
// that meets it pushes it round the frame's x axis, one table step (a 38th
// of a right angle) at a time, until the turned wire clears the ball. Within
// a frame the wire keeps the largest deflection any ball caused.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "table/physics/Sensor.h"

namespace Physics {

class Ball;

class WireSensor : public SensorBase {
 public:
  static constexpr std::int32_t maxStepCount = 38;
  // One table step in radians (π / 76).
  static constexpr float stepAngle = 0.0413367f;

  // The node's local matrix at registration: the wire's frame.
  Jy::Matrix_float baseMatrix = Jy::Matrix_float::identity;
  Jy::Fp::Transformable* node = nullptr;
  Jy::Point3_float points[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  // The deflection steps the wire can take; values above 38 count as 38.
  std::int32_t stepCount = 0;
  Jy::Vector3_float additionalPosition{0.0f, 0.0f, 0.0f};
  // This frame's deflection in table steps.
  std::int32_t step = 0;
  bool alwaysReport = false;

  void setTransformable(Jy::Fp::Transformable& transformable);
  // True when the wire reports the ball; deepens `step` as the ball pushes.
  bool update(const Ball& ball);
  // Draws the wire turned by `step`.
  void actualize();

  // Previous mask, current mask, step.
  void saveState(StateWriter& out) const;
  bool loadState(StateReader& in);
};

}  // namespace Physics
