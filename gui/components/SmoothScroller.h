#pragma once

// A position chasing a target with bounded acceleration: it speeds up
// toward the target up to its maximum speed, then brakes just hard enough
// to stop on it, and never passes it. Owners set the fields directly; a
// maximum speed of 0 makes it only brake (a coast that dies out).
class cSmoothScroller {
 public:
  void Update(float dt);

  float position = 0.0f;
  float target = 0.0f;
  float velocity = 0.0f;
  float maxSpeed = 1.0f;
  float acceleration = 5.0f;
  float deceleration = 5.0f;
};
