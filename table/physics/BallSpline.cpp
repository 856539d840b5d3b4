/*
 * Turns a curve's points into segments in two passes: the first counts steps of nonzero length to
 * size the array exactly, the second fills each segment.
 */
#include "table/physics/BallSpline.h"

#include <cmath>

namespace Physics {

bool BallSpline::setPoints(const Jy::Point3_float* points, std::int32_t count) {
  std::int32_t segments = 0;
  for (std::int32_t i = 1; i < count; ++i) {
    if ((points[i] - points[i - 1]).lengthSquared() > 0.0f) ++segments;
  }
  nodes.allocate(segments);
  if (segments == 0) return false;
  std::int32_t k = 0;
  for (std::int32_t i = 1; i < count; ++i) {
    const Jy::Vector3_float step = points[i] - points[i - 1];
    const float lengthSq = step.lengthSquared();
    // Same test as the counting pass (NaN lengths fail both), so k never passes segments; points
    // A, A, B give one segment.
    if (!(lengthSq > 0.0f)) continue;
    const float length = std::sqrt(lengthSq);
    nodes[k++] = Node{points[i - 1], step / length, length};
  }
  return true;
}

}  // namespace Physics
