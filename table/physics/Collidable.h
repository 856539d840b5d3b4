#pragma once

// Collision shapes. A shape lives in its model node's own coordinates; the
// body or sensor that uses it supplies the node's transform. Every shape
// knows its bounding radius R (the largest distance from the node origin)
// and two squares for the ball radius r0 it was prepared for: (R + r0)²
// bounds the contact search, (R + 2·r0)² the per-substep near test.

#include <cstdint>

namespace Physics {

class StateReader;
class StateWriter;

// The ball radius shapes are prepared for unless a mesh block names another.
inline constexpr float defaultBallRadius = 0.0135f;

class Collidable {
 public:
  float boundingRadius = 0.0f;
  float contactRadiusSq = 0.0f;  // (R + r0)²
  float nearRadiusSq = 0.0f;     // (R + 2·r0)²

  Collidable() = default;
  virtual ~Collidable() = default;
  Collidable(const Collidable&) = delete;
  Collidable& operator=(const Collidable&) = delete;

  virtual bool isSphere() const = 0;
  // Some part has material 0 or 1: the shape is no body's (a sensor's at most).
  virtual bool hasNoPhysicsOrSensorMaterial() const = 0;
  // Some part has a surface material (2 or above).
  virtual bool hasSolidMaterial() const = 0;
  // False, with the reader failed, when the saved values cannot be used.
  virtual bool loadState(StateReader& in) = 0;
  virtual void saveState(StateWriter& out) const = 0;

 protected:
  void setBounds(float radius, float ballRadius);
};

class Sphere final : public Collidable {
 public:
  float radius = 0.0f;
  std::int32_t material = 0;

  Sphere(float sphereRadius, std::int32_t sphereMaterial);

  bool isSphere() const override { return true; }
  bool hasNoPhysicsOrSensorMaterial() const override { return material < 2; }
  bool hasSolidMaterial() const override { return material > 1; }
  // The radius; a loaded one must be finite and not negative.
  bool loadState(StateReader& in) override;
  void saveState(StateWriter& out) const override;

 private:
  void setRadius(float r);
};

}  // namespace Physics
