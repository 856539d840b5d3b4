/*
 * Derives a shape's bounding squares and saves and loads a sphere's radius.
 */
#include "table/physics/Collidable.h"

#include "table/physics/StateStream.h"

namespace Physics {

void Collidable::setBounds(float radius, float ballRadius) {
  boundingRadius = radius;
  const float contact = radius + ballRadius;
  // Example: R = 0.02 with the default ball radius 0.0135 gives contact 0.0335 and near 0.047.
  const float near = radius + 2.0f * ballRadius;
  contactRadiusSq = contact * contact;
  nearRadiusSq = near * near;
}

Sphere::Sphere(float sphereRadius, std::int32_t sphereMaterial) : material(sphereMaterial) {
  setRadius(sphereRadius);
}

void Sphere::setRadius(float r) {
  radius = r;
  setBounds(r, defaultBallRadius);
}

bool Sphere::loadState(StateReader& in) {
  const float r = in.f32();
  // A NaN radius fails this test too; it runs only after a good read, so an earlier read failure
  // keeps its own reason.
  if (in.ok() && !(r >= 0.0f)) in.fail("a sphere radius is negative");
  if (!in.ok()) return false;
  setRadius(r);
  return true;
}

void Sphere::saveState(StateWriter& out) const { out.f32(radius); }

}  // namespace Physics
