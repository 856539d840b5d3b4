/*
 * Implements the two sphere accumulators. The fast one merges each point or sphere into its
 * current sphere as soon as it is given. The simple one first grows a box, then fixes the box's
 * centre in beginPass2 and grows a squared radius from that centre in pass 2. Its calls must come
 * in the order pass 1, beginPass2, pass 2, sphere().
 */
#include "jy/core/BoundingSphereCalculator.h"

#include <cmath>

namespace Jy {

// A point is a sphere of radius 0, so both overloads share one merge.
void BoundingSphereCalculator_Fast_float::add(const Point3_float& point) {
  add(BoundingSphere_float{point, 0.0f});
}

void BoundingSphereCalculator_Fast_float::add(const BoundingSphere_float& other) {
  // A negative or NaN radius fails this test and adds nothing.
  if (!(other.radius >= 0.0f)) return;
  if (isEmpty()) {
    sphere_ = other;
    return;
  }
  const Vector3_float towards = other.centre - sphere_.centre;
  const float distance = towards.length();
  // Already inside (this also keeps a non-finite distance from spoiling it).
  if (!(distance + other.radius > sphere_.radius)) return;
  // The other sphere holds this one: it is the answer.
  if (distance + sphere_.radius <= other.radius) {
    sphere_ = other;
    return;
  }
  // The sphere through the far sides of both, centred on the line between.
  const float radius = (distance + sphere_.radius + other.radius) * 0.5f;
  sphere_.centre += towards * ((radius - sphere_.radius) / distance);
  sphere_.radius = radius;
}

void BoundingSphereCalculator_Simple_float::add_pass1(const Point3_float& point) { box_.add(point); }

void BoundingSphereCalculator_Simple_float::add_pass1(const BoundingSphere_float& sphere) {
  if (!(sphere.radius >= 0.0f)) return;
  const Vector3_float r(sphere.radius, sphere.radius, sphere.radius);
  box_.add(sphere.centre - r);
  box_.add(sphere.centre + r);
}

void BoundingSphereCalculator_Simple_float::beginPass2() {
  centre_ = box_.isEmpty() ? Point3_float(0.0f, 0.0f, 0.0f) : box_.centre;
  // A squared radius of -1 marks that pass 1 saw nothing; pass 2 then ignores every add and
  // sphere() gives the empty sphere.
  radiusSquared_ = box_.isEmpty() ? -1.0f : 0.0f;
}

void BoundingSphereCalculator_Simple_float::add_pass2(const Point3_float& point) {
  if (radiusSquared_ < 0.0f) return;
  const float d2 = (point - centre_).lengthSquared();
  if (d2 > radiusSquared_) radiusSquared_ = d2;
}

void BoundingSphereCalculator_Simple_float::add_pass2(const BoundingSphere_float& sphere) {
  if (radiusSquared_ < 0.0f || !(sphere.radius >= 0.0f)) return;
  const float reach = (sphere.centre - centre_).length() + sphere.radius;
  if (reach * reach > radiusSquared_) radiusSquared_ = reach * reach;
}

BoundingSphere_float BoundingSphereCalculator_Simple_float::sphere() const {
  if (radiusSquared_ < 0.0f) return BoundingSphere_float{{0.0f, 0.0f, 0.0f}, -1.0f};
  // The square root is taken once here rather than on each point.
  return BoundingSphere_float{centre_, std::sqrt(radiusSquared_)};
}

}  // namespace Jy
