/*
 * Advances the scroller by one step of dt seconds under a constant acceleration. The acceleration
 * is chosen from the distance left and the braking distance. Position and velocity are then
 * integrated with it and clamped so the target is never crossed.
 */
#include "gui/components/SmoothScroller.h"

#include <cmath>

void cSmoothScroller::Update(float dt) {
  const float p = position;
  const float t = target;
  const float v = velocity;
  const float d = std::fabs(p - t);
  float direction = 0.0f;
  if (std::fabs(v) >= 0.001f)
    direction = v > 0.0f ? 1.0f : -1.0f;
  else if (d > 0.001f)
    direction = t > p ? 1.0f : -1.0f;

  float a = 0.0f;
  if ((t - p) * direction > 0.0f) {
    // Braking distance at the set deceleration: speed 2 with deceleration 5 needs 0.4.
    const float braking = deceleration != 0.0f ? v * v / 2.0f / deceleration : INFINITY;
    if (d > braking) {
      const float speed = std::fabs(v);
      const float limit = std::fabs(maxSpeed);
      if (speed < limit)
        a = direction * acceleration;
      else if (speed > limit)
        a = -direction * deceleration;
      // Reach the maximum speed exactly instead of stepping across it.
      if (dt > 0.0f && (v - maxSpeed) * (v + a * dt / 2.0f - maxSpeed) < 0.0f) a = (maxSpeed - v) / dt;
    } else {
      // Just the deceleration that stops on the target: speed 2 at distance 0.2 gives -10.
      a = d < 0.001f ? 0.0f : -direction * v * v / 2.0f / d;
    }
  } else {
    // Moving away from the target, so it accelerates back toward it; with no direction the
    // acceleration stays 0.
    a = -direction * acceleration;
  }

  float p2 = p + (v + a * dt / 2.0f) * dt;
  float v2 = v + a * dt;
  // Stepping past the target puts it on the target at rest.
  if ((p - t) * (p2 - t) < 0.0f) {
    p2 = t;
    v2 = 0.0f;
  }
  if (v2 * v < 0.0f) v2 = 0.0f;
  position = p2;
  velocity = v2;
}
