/*
 * Geometry for bounding volumes and segment hit tests. A sphere around a triangle is the sphere
 * over an edge when that sphere holds the third corner, and otherwise the circumsphere, worked out
 * in double. Transforming a sphere scales its radius by the longest matrix axis, and a box grows
 * to take in added points. The segment tests against triangles and rectangles answer the hit
 * parameter along the segment.
 */
#include "jy/core/Bounding.h"

#include <algorithm>
#include <cmath>

namespace Jy {

namespace {

struct Double3 {
  double x, y, z;
};

Double3 widen(const Tuple3_float& t) { return {t.x, t.y, t.z}; }
Double3 crossD(const Double3& a, const Double3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dotD(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void BoundingSphere_float::calculate(const Point3_float& a, const Point3_float& b, const Point3_float& c,
                                     float tolerance) {
  // The tolerance widens both the test and the radius: with 0.1, the corner may lie up to 1.1 r
  // from the edge midpoint, and r is multiplied by 1.1.
  const float k = 1.0f + tolerance;
  const float k2 = k * k;
  // The sphere over one edge, if it holds the opposite corner.
  const auto tryEdge = [&](const Point3_float& p, const Point3_float& q, const Point3_float& other) {
    const Point3_float mid = (p + q) * 0.5f;
    const float r2 = (p - q).lengthSquared() * 0.25f;
    if ((mid - other).lengthSquared() <= k2 * r2) {
      centre = mid;
      radius = std::sqrt(r2) * std::fabs(k);
      return true;
    }
    return false;
  };
  // For a=(0,0,0), b=(2,0,0), c=(0,2,0): edges ab and ca fail (the third corner lies √5 from their
  // midpoints, radius 1), and bc succeeds with centre (1,1,0) and radius √2.
  if (tryEdge(a, b, c) || tryEdge(c, a, b) || tryEdge(b, c, a)) return;

  // Circumsphere, in double: a + (v × n) / |n|² with n = e1 × e2 and
  // v = (|e1|²·e2 − |e2|²·e1) / 2.
  const Double3 e1 = widen(b - a);
  const Double3 e2 = widen(c - a);
  const Double3 n = crossD(e1, e2);
  const double l1 = dotD(e1, e1);
  const double l2 = dotD(e2, e2);
  const Double3 v{(l1 * e2.x - l2 * e1.x) * 0.5, (l1 * e2.y - l2 * e1.y) * 0.5,
                  (l1 * e2.z - l2 * e1.z) * 0.5};
  const Double3 vn = crossD(v, n);
  const double nn = dotD(n, n);
  centre = Point3_float(static_cast<float>(a.x + vn.x / nn), static_cast<float>(a.y + vn.y / nn),
                        static_cast<float>(a.z + vn.z / nn));
  radius = (centre - a).length() * k;
}

void BoundingSphere_float::getTransformed(const Matrix_float& m, BoundingSphere_float& out) const {
  const Point3_float movedCentre = m.transformPoint(centre);
  // fmax ignores a NaN length.
  const float largest =
      std::fmax(std::fmax(m.axisX().lengthSquared(), m.axisY().lengthSquared()), m.axisZ().lengthSquared());
  // The radius grows by the longest axis length: axes of lengths 2, 1 and 3 turn radius 1 into 3.
  out.radius = radius * std::sqrt(largest);
  out.centre = movedCentre;
}

void Aabb_float::add(const Point3_float& p) {
  // The first point makes a box of zero size around itself.
  if (isEmpty()) {
    centre = p;
    halfExtent = Vector3_float(0.0f, 0.0f, 0.0f);
    return;
  }
  // Grows one axis kept as centre and half extent: centre 0, half 1 and v = 3 give the interval
  // [-1, 3], so centre 1 and half 2.
  const auto grow = [](float v, float& c, float& h) {
    const float lo = std::min(v, c - h);
    const float hi = std::max(v, c + h);
    c = (hi + lo) * 0.5f;
    h = (hi - lo) * 0.5f;
  };
  grow(p.x, centre.x, halfExtent.x);
  grow(p.y, centre.y, halfExtent.y);
  grow(p.z, centre.z, halfExtent.z);
}

// Möller–Trumbore test of the segment from o to o + d. u, v and t are compared with det rather
// than divided by it, so a hit answers t/det within [0, 1].
float intersectSegmentVsTriangle(const Point3_float& o, const Vector3_float& d, const Point3_float& a,
                                 const Point3_float& b, const Point3_float& c, float epsilon) {
  const Vector3_float e1 = b - a;
  const Vector3_float e2 = c - a;
  const Vector3_float h = cross(d, e2);
  const float det = dot(e1, h);
  // "Reject unless inside" also rejects NaN values.
  if (det > epsilon) {
    const Vector3_float s = o - a;
    const float u = dot(s, h);
    if (!(u >= 0.0f && u <= det)) return kNoHit;
    const Vector3_float q = cross(s, e1);
    const float v = dot(d, q);
    if (!(v >= 0.0f && u + v <= det)) return kNoHit;
    const float t = dot(e2, q);
    if (!(t >= 0.0f && t <= det)) return kNoHit;
    return t / det;
  }
  // A negative det means the triangle is seen from its other side; the same tests run with the
  // signs turned round.
  if (det < -epsilon) {
    const Vector3_float s = o - a;
    const float u = dot(s, h);
    if (!(u <= 0.0f && u >= det)) return kNoHit;
    const Vector3_float q = cross(s, e1);
    const float v = dot(d, q);
    if (!(v <= 0.0f && u + v >= det)) return kNoHit;
    const float t = dot(e2, q);
    if (!(t <= 0.0f && t >= det)) return kNoHit;
    return t / det;
  }
  // A det within epsilon of zero means the segment runs nearly parallel to the triangle's plane.
  return kNoHit;
}

float intersectSegmentVsRectangle(const Point3_float& o, const Vector3_float& d, const Point3_float& a,
                                  const Point3_float& b, const Point3_float& c, float epsilon) {
  const float t1 = intersectSegmentVsTriangle(o, d, a, b, c, epsilon);
  // The corner opposite b, with b taken as the corner between a and c: a=(0,0,0), b=(1,0,0),
  // c=(1,1,0) give (0,1,0).
  const Point3_float fourth = a + c - b;
  const float t2 = intersectSegmentVsTriangle(o, d, c, fourth, a, epsilon);
  // fmin lets a number win over a NaN.
  return std::fmin(t1, t2);
}

}  // namespace Jy
