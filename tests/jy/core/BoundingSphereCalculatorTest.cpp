// The two bounding-sphere accumulators: every piece handed to them ends up
// inside the result, the two-pass one is centred on the box, and nothing
// added leaves the empty sphere.
#include "jy/core/BoundingSphereCalculator.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Random.h"

namespace {

using Jy::BoundingSphere_float;
using Jy::Point3_float;

// The slack, 1e-5 relative to the radius plus 1e-5 absolute, absorbs float rounding in the
// accumulated centre and radius.
bool holds(const BoundingSphere_float& s, const Point3_float& p) {
  return (p - s.centre).length() <= s.radius * (1.0f + 1e-5f) + 1e-5f;
}

// A sphere counts as held when its far side, the centre distance plus its radius, fits within the
// outer radius plus the same slack.
bool holds(const BoundingSphere_float& s, const BoundingSphere_float& inner) {
  return (inner.centre - s.centre).length() + inner.radius <= s.radius * (1.0f + 1e-5f) + 1e-5f;
}

TEST(BoundingSphereCalculator, NothingAddedIsTheEmptySphere) {
  Jy::BoundingSphereCalculator_Fast_float fast;
  EXPECT_TRUE(fast.isEmpty());
  // The empty sphere is marked by a radius of -1.
  EXPECT_EQ(fast.sphere().radius, -1.0f);
  // An empty sphere adds nothing.
  fast.add(BoundingSphere_float{{5.0f, 5.0f, 5.0f}, -1.0f});
  EXPECT_TRUE(fast.isEmpty());

  Jy::BoundingSphereCalculator_Simple_float simple;
  // Nothing went through pass 1, so pass 2 adds nothing and the result stays empty.
  simple.beginPass2();
  simple.add_pass2(Point3_float(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(simple.sphere().radius, -1.0f);
}

TEST(BoundingSphereCalculator, OnePointIsASphereOfRadiusZero) {
  Jy::BoundingSphereCalculator_Fast_float fast;
  fast.add(Point3_float(1.0f, -2.0f, 3.0f));
  EXPECT_EQ(fast.sphere().radius, 0.0f);
  EXPECT_EQ(fast.sphere().centre, Point3_float(1.0f, -2.0f, 3.0f));
}

TEST(BoundingSphereCalculator, TwoPointsGiveTheSphereOverThem) {
  Jy::BoundingSphereCalculator_Fast_float fast;
  fast.add(Point3_float(-1.0f, 0.0f, 0.0f));
  fast.add(Point3_float(3.0f, 0.0f, 0.0f));
  // Points at x = -1 and x = 3 give centre 1 and radius 2.
  EXPECT_FLOAT_EQ(fast.sphere().radius, 2.0f);
  EXPECT_FLOAT_EQ(fast.sphere().centre.x, 1.0f);
}

TEST(BoundingSphereCalculator, ASphereHoldingTheOthersReplacesThem) {
  Jy::BoundingSphereCalculator_Fast_float fast;
  fast.add(Point3_float(0.5f, 0.0f, 0.0f));
  // A radius-4 sphere around the origin holds the point 0.5 away from it, so it replaces the
  // result outright.
  fast.add(BoundingSphere_float{{0.0f, 0.0f, 0.0f}, 4.0f});
  EXPECT_EQ(fast.sphere().radius, 4.0f);
  EXPECT_EQ(fast.sphere().centre, Point3_float(0.0f, 0.0f, 0.0f));
  // One already inside changes nothing.
  fast.add(BoundingSphere_float{{1.0f, 1.0f, 0.0f}, 1.0f});
  EXPECT_EQ(fast.sphere().radius, 4.0f);
}

TEST(BoundingSphereCalculator, EveryPieceEndsUpInsideBoth) {
  Jy::FastRandom random(7);
  // Gives values from -10 to 10 in steps of 0.01: (step >> 8) % 2001 is 0..2000, which is divided
  // by 100 and shifted by -10.
  const auto draw = [&] { return static_cast<float>((random.step() >> 8) % 2001) / 100.0f - 10.0f; };
  std::vector<Point3_float> points;
  std::vector<BoundingSphere_float> spheres;
  // Scaling z by 0.1 makes a flat cloud; sphere radii (draw + 10) * 0.2 run from 0 to 4.
  for (int i = 0; i < 200; ++i) points.emplace_back(draw(), draw(), draw() * 0.1f);
  for (int i = 0; i < 20; ++i) spheres.push_back({{draw(), draw(), draw()}, (draw() + 10.0f) * 0.2f});

  Jy::BoundingSphereCalculator_Fast_float fast;
  Jy::BoundingSphereCalculator_Simple_float simple;
  for (const auto& p : points) {
    fast.add(p);
    simple.add_pass1(p);
  }
  for (const auto& s : spheres) {
    fast.add(s);
    simple.add_pass1(s);
  }
  // The simple calculator needs all input twice. Pass 1 builds the box, beginPass2 fixes the
  // centre, and pass 2 grows the radius until it reaches each piece.
  simple.beginPass2();
  for (const auto& p : points) simple.add_pass2(p);
  for (const auto& s : spheres) simple.add_pass2(s);

  for (const BoundingSphere_float& result : {fast.sphere(), simple.sphere()}) {
    for (const auto& p : points) EXPECT_TRUE(holds(result, p));
    for (const auto& s : spheres) EXPECT_TRUE(holds(result, s));
  }
}

TEST(BoundingSphereCalculator, SimpleCentresOnTheBoxAndReachesTheFarthestCorner) {
  Jy::BoundingSphereCalculator_Simple_float simple;
  // The box spans (0,0,0) to (4,2,0), so the centre is (2,1,0). The point (1,1,0) lies inside and
  // changes nothing. The farthest corner is sqrt(2² + 1²) = sqrt 5 away.
  const Point3_float corners[] = {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}, {1, 1, 0}};
  for (const auto& p : corners) simple.add_pass1(p);
  simple.beginPass2();
  for (const auto& p : corners) simple.add_pass2(p);
  EXPECT_EQ(simple.sphere().centre, Point3_float(2.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(simple.sphere().radius, std::sqrt(5.0f));
}

}  // namespace
