/*
 * Tests the geometry helpers from Bounding.h: segment tests against a triangle and a rectangle,
 * the three-point bounding sphere, sphere transforms, reading a sphere from bytes, and growing an
 * axis-aligned box. The segment functions return the fraction of the displacement at which the
 * segment meets the shape, or 2 on a miss, so any result from 0 to 1 is a hit. The tests share
 * only the fixed triangle and the epsilon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jy/core/Bounding.h"

namespace {

using Jy::Point3_float;
using Jy::Vector3_float;

constexpr float kEpsilon = 1e-6f;

// One triangle in the z = 0 plane: (0,0,0), (2,0,0), (0,2,0).
const Point3_float kA(0, 0, 0), kB(2, 0, 0), kC(0, 2, 0);

// expected is the hit fraction along displacement, or 2 for a miss.
struct SegmentCase {
  const char* name;
  Point3_float origin;
  Vector3_float displacement;
  float expected;
};

TEST(SegmentVsTriangle, HitsMissesAndBounds) {
  // "Through the inside" starts at z = 1 and moves by -2, reaching z = 0 halfway, so 0.5. "Stops
  // short" goes from z = 2 only down to z = 1. Edges and vertices count as hits, while a segment
  // lying in the plane or one of zero length misses.
  const SegmentCase cases[] = {
      {"through the inside", {0.5f, 0.5f, 1}, {0, 0, -2}, 0.5f},
      {"ends on the plane inside", {0.5f, 0.5f, 1}, {0, 0, -1}, 1.0f},
      {"starts on the triangle", {0.5f, 0.5f, 0}, {0, 0, 3}, 0.0f},
      {"through an edge", {1, 0, 2}, {0, 0, -4}, 0.5f},
      {"through the hypotenuse", {1, 1, -1}, {0, 0, 4}, 0.25f},
      {"through a vertex", {2, 0, 1}, {0, 0, -2}, 0.5f},
      {"from behind", {0.5f, 0.5f, -1}, {0, 0, 2}, 0.5f},
      {"slanted", {0, 0, 1}, {1, 0.5f, -2}, 0.5f},
      {"stops short", {0.5f, 0.5f, 2}, {0, 0, -1}, 2.0f},
      {"points away", {0.5f, 0.5f, 1}, {0, 0, 1}, 2.0f},
      {"outside the triangle", {1.5f, 1.5f, 1}, {0, 0, -2}, 2.0f},
      {"in the plane", {-1, 0.5f, 0}, {4, 0, 0}, 2.0f},
      {"parallel above", {-1, 0.5f, 1}, {4, 0, 0}, 2.0f},
      {"zero length", {0.5f, 0.5f, 0}, {0, 0, 0}, 2.0f},
  };
  for (const SegmentCase& c : cases) {
    EXPECT_FLOAT_EQ(Jy::intersectSegmentVsTriangle(c.origin, c.displacement, kA, kB, kC, kEpsilon),
                    c.expected)
        << c.name;
    // Two-sided: the triangle's other winding answers the same.
    EXPECT_FLOAT_EQ(Jy::intersectSegmentVsTriangle(c.origin, c.displacement, kA, kC, kB, kEpsilon),
                    c.expected)
        << c.name << " (reversed winding)";
  }
}

TEST(SegmentVsTriangle, DegenerateAndNonFiniteInputsMiss) {
  // Three collinear corners make a triangle with no area, so even a segment passing through
  // (1,1,0) misses.
  const Point3_float line[3] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}};
  EXPECT_EQ(Jy::intersectSegmentVsTriangle({1, 1, 1}, {0, 0, -2}, line[0], line[1], line[2], kEpsilon), 2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN in either the origin or the displacement gives a miss rather than a NaN result.
  EXPECT_EQ(Jy::intersectSegmentVsTriangle({nan, 0.5f, 1}, {0, 0, -2}, kA, kB, kC, kEpsilon), 2.0f);
  EXPECT_EQ(Jy::intersectSegmentVsTriangle({0.5f, 0.5f, 1}, {0, 0, nan}, kA, kB, kC, kEpsilon), 2.0f);
}

TEST(SegmentVsRectangle, UnitSquareHitAtItsCentre) {
  // Both diagonals split the square differently; the centre lies on either.
  const Point3_float corners[][3] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
      {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
  };
  // Each row lists three corners, with the middle one shared by both sides; the rectangle is the
  // full parallelogram they span.
  for (const auto& q : corners) {
    EXPECT_FLOAT_EQ(Jy::intersectSegmentVsRectangle({0.5f, 0.5f, 2}, {0, 0, -4}, q[0], q[1], q[2], kEpsilon),
                    0.5f);
    // The fourth corner's half is covered too.
    const Point3_float fourth = q[0] + q[2] - q[1];
    // Weighted 0.9 toward the fourth corner and 0.1 toward q[1], e.g. (0.1, 0.9, 0) for the first
    // row, so the point lies in the half of the square the three given corners alone do not span.
    const Point3_float nearFourth = fourth * 0.9f + (q[1] * 0.1f);
    EXPECT_FLOAT_EQ(Jy::intersectSegmentVsRectangle(nearFourth + Vector3_float(0, 0, 1), {0, 0, -2}, q[0],
                                                    q[1], q[2], kEpsilon),
                    0.5f);
    EXPECT_EQ(Jy::intersectSegmentVsRectangle({1.5f, 0.5f, 1}, {0, 0, -2}, q[0], q[1], q[2], kEpsilon), 2.0f);
  }
}

TEST(BoundingSphere, AroundATriangle) {
  struct Case {
    const char* name;
    Point3_float a, b, c;
    float tolerance;
    Point3_float centre;
    float radius;
  };
  const float s = 2.0f;
  // By the expected values, the spheres over edges ab, ac and bc are tried in that order, each
  // kept only if it holds the third corner, and the circumsphere comes last. In "third try", b and
  // c lie about 1.58 from the ab and ac spheres' centres, beyond their radius of 0.71. The bc
  // sphere, centre (1,0,0) radius 1, reaches (1,1,0) exactly. The tolerance widens the chosen
  // radius by 1 + tolerance.
  const Case cases[] = {
      {"right angle on the first edge's sphere", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, 0, {1, 0, 0}, 1},
      {"collinear, second try", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0, {1.5f, 0, 0}, 1.5f},
      {"collinear with tolerance", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0.03f, {1.5f, 0, 0}, 1.5f * 1.03f},
      {"hypotenuse on the second try", {0, 3, 0}, {0, 0, 0}, {4, 0, 0}, 0, {2, 1.5f, 0}, 2.5f},
      {"third try", {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0, {1, 0, 0}, 1},
      {"equilateral: circumsphere",
       {0, 0, 0},
       {s, 0, 0},
       {s / 2, s * std::sqrt(3.0f) / 2, 0},
       0,
       {s / 2, s * std::sqrt(3.0f) / 6, 0},
       s / std::sqrt(3.0f)},
      {"equilateral with tolerance",
       {0, 0, 0},
       {s, 0, 0},
       {s / 2, s * std::sqrt(3.0f) / 2, 0},
       0.5f,
       {s / 2, s * std::sqrt(3.0f) / 6, 0},
       1.5f * s / std::sqrt(3.0f)},
      {"all three corners the same", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 0, {1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Jy::BoundingSphere_float sphere;
    sphere.calculate(c.a, c.b, c.c, c.tolerance);
    EXPECT_NEAR(sphere.centre.x, c.centre.x, 1e-6f);
    EXPECT_NEAR(sphere.centre.y, c.centre.y, 1e-6f);
    EXPECT_NEAR(sphere.centre.z, c.centre.z, 1e-6f);
    EXPECT_NEAR(sphere.radius, c.radius, 1e-6f);
    // Every corner is inside.
    for (const Point3_float& p : {c.a, c.b, c.c})
      EXPECT_LE((p - sphere.centre).length(), sphere.radius + 1e-6f);
  }
}

TEST(BoundingSphere, Transformed) {
  // m[0] and m[5] scale x and y and m[12] shifts x, so centre (1,1,1) maps to (2 + 10, 3, 1) =
  // (12, 3, 1).
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  m.m[0] = 2;  // X scaled by 2
  m.m[5] = 3;  // Y scaled by 3
  m.m[12] = 10;
  const Jy::BoundingSphere_float sphere{{1, 1, 1}, 2};
  Jy::BoundingSphere_float out;
  sphere.getTransformed(m, out);
  EXPECT_EQ(out.centre, Point3_float(12, 3, 1));
  // The radius scales by the longest axis, 3, so 2 * 3 = 6.
  EXPECT_FLOAT_EQ(out.radius, 6);

  // In place, and a NaN axis length is ignored.
  Jy::BoundingSphere_float self = sphere;
  // A NaN in m[8] lies in the third axis, and the radius still comes out 6; passing self as out
  // checks that reading and writing the same sphere works.
  m.m[8] = std::numeric_limits<float>::quiet_NaN();
  self.getTransformed(m, self);
  EXPECT_FLOAT_EQ(self.radius, 6);
}

TEST(BoundingSphere, Bytes) {
  // The two tables hold the same values with each 4-byte group in reverse order; both readers must
  // give centre (1,2,3) and radius 4.
  const unsigned char le[16] = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40};
  const unsigned char be[16] = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0, 0x40, 0x80, 0, 0};
  Jy::BoundingSphere_float a, b;
  a.readFromBytes_le(le);
  b.readFromBytes_be(be);
  EXPECT_EQ(a.centre, Point3_float(1, 2, 3));
  EXPECT_EQ(a.radius, 4);
  EXPECT_EQ(b.centre, a.centre);
  EXPECT_EQ(b.radius, a.radius);
}

TEST(Aabb, GrowsPointByPoint) {
  Jy::Aabb_float box;
  // The first add onto the box set empty here gives a zero-extent box on that point.
  box.setEmpty();
  EXPECT_TRUE(box.isEmpty());
  box.add({1, 2, 3});
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ(box.centre, Point3_float(1, 2, 3));
  EXPECT_EQ(box.halfExtent, Vector3_float(0, 0, 0));
  box.add({-1, 4, 3});
  box.add({0, 3, -5});
  // x spans -1..1, y spans 2..4 and z spans -5..3, giving centre (0,3,-1) and half extents
  // (1,1,4).
  EXPECT_EQ(box.centre, Point3_float(0, 3, -1));
  EXPECT_EQ(box.halfExtent, Vector3_float(1, 1, 4));
  box.add({0.5f, 3, 0});  // already inside: unchanged
  EXPECT_EQ(box.centre, Point3_float(0, 3, -1));
  EXPECT_EQ(box.halfExtent, Vector3_float(1, 1, 4));

  // 24 bytes: the centre, then halfExtent, 12 bytes each, the layout readFromBytes_le reads back.
  unsigned char bytes[24];
  box.centre.writeToBytes_le(bytes);
  box.halfExtent.writeToBytes_le(bytes + 12);
  Jy::Aabb_float read;
  read.readFromBytes_le(bytes);
  EXPECT_EQ(read.centre, box.centre);
  EXPECT_EQ(read.halfExtent, box.halfExtent);
}

}  // namespace
