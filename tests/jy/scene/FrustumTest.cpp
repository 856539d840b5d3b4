/*
 * Checks the orthographic, perspective, margin, stereo and oblique frustums against hand-worked
 * numbers. Each test builds a frustum with set() and then checks several things: how project and
 * unproject map view space onto the cube from -1 to 1, how spheres and points are classed against
 * the planes, and that the setters keep derived values consistent. Further tests cover the
 * bounding sphere around the eight corners and the OpenGL matrix loader. The view looks down
 * negative z, so a near distance n is the plane z = -n.
 */
#include "jy/scene/Frustum.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

using namespace Jy;
using namespace Jy::Fp;

namespace {

// Used as a coordinate to show that a NaN centre or point is always classed as outside, never
// inside or intersecting.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Compares each component on its own with an absolute tolerance, so an error of 1e-4 in every axis
// still passes.
void expectNear(const Point3_float& a, const Point3_float& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Builds a perspective frustum from, in order, an angle, the aspect ratio (read back by
// aspectRatio()), and the near and far distances.
PerspectiveFrustum perspective(float h, float a, float n, float f) {
  PerspectiveFrustum p;
  p.set(h, a, n, f);
  return p;
}

TEST(OrthoFrustumTest, CornersMapToDeviceCubeAndBack) {
  OrthoFrustum o;
  o.set(-3.0f, 5.0f, -2.0f, 4.0f, 0.5f, 20.0f);
  // The left, bottom and near values (-3, -2, near 0.5 at z = -0.5) go to the cube's -1 corner,
  // and right, top and far go to +1.
  expectNear(o.project({-3.0f, -2.0f, -0.5f}), {-1.0f, -1.0f, -1.0f});
  expectNear(o.project({5.0f, 4.0f, -20.0f}), {1.0f, 1.0f, 1.0f});
  expectNear(o.unproject({-1.0f, -1.0f, -1.0f}), {-3.0f, -2.0f, -0.5f});
  expectNear(o.unproject({1.0f, 1.0f, 1.0f}), {5.0f, 4.0f, -20.0f});
  const Point3_float inner{1.25f, -0.5f, -7.0f};
  expectNear(o.unproject(o.project(inner)), inner);
}

TEST(OrthoFrustumTest, SphereAndPointTests) {
  OrthoFrustum o;
  o.set(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f);
  struct Case {
    Point3_float c;
    float r;
    int expected;
  } cases[] = {
      {{0.0f, 0.0f, -5.0f}, 0.5f, boundInside},
      {{0.0f, 0.0f, -1.5f}, 0.5f, boundInside},        // touches the near plane from inside
      {{0.0f, 0.0f, -1.2f}, 0.5f, boundIntersecting},  // crosses the near plane
      {{1.5f, 0.0f, -5.0f}, 0.5f, boundIntersecting},  // tangent from outside: not outside
      {{1.6f, 0.0f, -5.0f}, 0.5f, boundOutside},
      {{0.0f, 0.0f, -11.0f}, 0.5f, boundOutside},
      {{kNan, 0.0f, -5.0f}, 0.5f, boundOutside},
      {{0.0f, 0.0f, kNan}, 0.5f, boundOutside},
  };
  // With near at z = -1 and sides at x = ±1, the centre at z = -1.5 with radius 0.5 just touches
  // the near plane and stays inside. The centre at x = 1.5 is tangent to x = 1 from outside yet is
  // intersecting, so touching never yields outside. The streamed x and z name the failing case.
  for (const Case& c : cases) EXPECT_EQ(o.boundSphere(c.c, c.r), c.expected) << c.c.x << " " << c.c.z;
  // A corner lying on three planes counts as inside, while z = -0.99 is just short of the near
  // plane at -1.
  EXPECT_EQ(o.bound({1.0f, -1.0f, -10.0f}), boundInside);
  EXPECT_EQ(o.bound({0.0f, 0.0f, -0.99f}), boundOutside);
  EXPECT_EQ(o.bound({kNan, 0.0f, -2.0f}), boundOutside);
  BoundingSphere_float s;
  // An orthographic frustum has no bounding sphere to give, so the call must end in a fatal error.
  EXPECT_FATAL(o.getBoundingSphere(s));
}

TEST(PerspectiveFrustumTest, DepthRangeAndRoundTrips) {
  const PerspectiveFrustum p = perspective(1.2f, 1.5f, 0.25f, 40.0f);
  // Depth maps near (z = -0.25) to -1 and far (z = -40) to 1, whatever the x and y.
  EXPECT_NEAR(p.project({0.1f, -0.05f, -0.25f}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.project({3.0f, 2.0f, -40.0f}).z, 1.0f, 1e-5f);
  expectNear(p.unproject({0.0f, 0.0f, -1.0f}), {0.0f, 0.0f, -0.25f});
  // The tolerance is wider at the far plane because depth near 1 is squeezed and loses precision
  // when mapped back.
  expectNear(p.unproject({0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, -40.0f}, 1e-2f);
  const Point3_float points[] = {{0.3f, -0.2f, -1.0f}, {-4.0f, 2.5f, -12.0f}, {10.0f, 7.0f, -39.0f}};
  // The round-trip tolerance grows with distance: 2e-3 times |z|, so 0.078 for z = -39.
  for (const Point3_float& q : points) expectNear(p.unproject(p.project(q)), q, 2e-3f * std::fabs(q.z));
  // A side plane maps to x' = 1.
  const float z = -5.0f;
  // At depth z = -5 the point x = 5 / kx lies on the right side plane and must project to x' = 1.
  EXPECT_NEAR(p.project({-z / p.kx(), 0.0f, z}).x, 1.0f, 1e-5f);
}

TEST(PerspectiveFrustumTest, SettersKeepDerivedValuesInStep) {
  PerspectiveFrustum p = perspective(1.0f, 4.0f / 3.0f, 1.0f, 100.0f);
  p.setVerticalFov(0.7f);
  // ky = 1 / tan(fov / 2), so 2·atan(1 / ky) gives the vertical angle back, and setting it leaves
  // the aspect ratio untouched.
  EXPECT_NEAR(2.0f * std::atan(1.0f / p.ky()), 0.7f, 1e-5f);
  EXPECT_FLOAT_EQ(p.aspectRatio(), 4.0f / 3.0f);
  p.setAspectRatio(2.0f);
  // After setting the aspect ratio to 2, ky stays twice kx, and ex and ey follow as sqrt(k² + 1).
  EXPECT_NEAR(p.ky(), p.kx() * 2.0f, 1e-5f);
  EXPECT_NEAR(p.ex(), std::sqrt(p.kx() * p.kx() + 1.0f), 1e-5f);
  EXPECT_NEAR(p.ey(), std::sqrt(p.ky() * p.ky() + 1.0f), 1e-5f);
  p.setHorizontalFov(1.5f);
  EXPECT_NEAR(p.kx(), 1.0f / std::tan(0.75f), 1e-5f);
}

TEST(PerspectiveFrustumTest, SphereTestBoundaries) {
  // 90 degrees, aspect 1: the side planes are z = -|x| and z = -|y|.
  const PerspectiveFrustum p = perspective(static_cast<float>(M_PI / 2), 1.0f, 1.0f, 100.0f);
  // The distance from (x, 0, z) to the plane x = -z is (x + z) / sqrt 2. At x = 10 + sqrt 2 and z
  // = -10 that is exactly the radius 1, which is tangent. In y, an offset of 2·sqrt 2 gives a
  // distance of 2, so that sphere is outside.
  const float s = std::sqrt(2.0f);
  struct Case {
    Point3_float c;
    float r;
    int expected;
  } cases[] = {
      {{0.0f, 0.0f, -50.0f}, 1.0f, boundInside},
      {{0.0f, 0.0f, -2.0f}, 1.0f, boundInside},  // z + r = -n: inside
      {{0.0f, 0.0f, -1.5f}, 1.0f, boundIntersecting},
      {{0.0f, 0.0f, -99.0f}, 1.0f, boundInside},  // z - r = -f
      {{0.0f, 0.0f, -101.0f}, 0.5f, boundOutside},
      {{10.0f + s, 0.0f, -10.0f}, 1.0f, boundIntersecting},  // tangent to x = -z from outside
      {{10.0f + s + 0.01f, 0.0f, -10.0f}, 1.0f, boundOutside},
      {{0.0f, -10.0f - 2.0f * s, -10.0f}, 1.0f, boundOutside},
      {{0.0f, 0.0f, 2.0f}, 1.0f, boundOutside},  // behind the camera
      {{kNan, 0.0f, -10.0f}, 1.0f, boundOutside},
      {{0.0f, kNan, -10.0f}, 1.0f, boundOutside},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.boundSphere(c.c, c.r), c.expected) << c.c.x << " " << c.c.y << " " << c.c.z;
  }
  // (4, -4, -4) sits on two side planes and counts as inside, while x = 4.01 is past x = -z.
  EXPECT_EQ(p.bound({4.0f, -4.0f, -4.0f}), boundInside);
  EXPECT_EQ(p.bound({4.01f, 0.0f, -4.0f}), boundOutside);
  EXPECT_EQ(p.bound({0.0f, 0.0f, -0.5f}), boundOutside);
  EXPECT_EQ(p.bound({kNan, 0.0f, -4.0f}), boundOutside);
}

TEST(PerspectiveFrustumTest, BoundingSphereHoldsEveryCorner) {
  struct Case {
    float h, a, n, f;
    bool throughCorners;
  } cases[] = {
      {0.3f, 1.0f, 1.0f, 100.0f, true},  // narrow and deep: the corner sphere
      {2.8f, 1.5f, 1.0f, 1.5f, false},   // wide and shallow: the far circle
      {1.0f, 0.75f, 0.1f, 50.0f, true},
      {1.4f, 1.0f, 10.0f, 14.0f, false},
  };
  for (const Case& c : cases) {
    const PerspectiveFrustum p = perspective(c.h, c.a, c.n, c.f);
    BoundingSphere_float s;
    p.getBoundingSphere(s);
    // The centre always stays on the view axis. Only the wide, shallow cases put it exactly at the
    // far plane's centre, z = -f.
    EXPECT_EQ(s.centre.x, 0.0f);
    EXPECT_EQ(s.centre.y, 0.0f);
    EXPECT_EQ(s.centre.z == -c.f, !c.throughCorners) << c.h;
    Point3_float corners[8];
    p.getCorners(corners);
    for (const Point3_float& q : corners) {
      const Vector3_float d = q - s.centre;
      // A relative tolerance of 1e-5 on the radius absorbs rounding for corners that lie on the
      // sphere itself.
      EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), s.radius * (1.0f + 1e-5f));
    }
    // Corners lie on the frustum's planes.
    EXPECT_NEAR(p.project(corners[2]).x, 1.0f, 1e-4f);
    // Corner 2 lies on the right side plane and corner 4 on the far plane, which fixes the corner
    // order that getCorners must keep.
    EXPECT_NEAR(p.project(corners[4]).z, 1.0f, 1e-3f);
  }
}

// With the default margin of zero, the margin frustum must class every sphere and point of this
// grid, including points behind the camera, just as the plain one does.
TEST(PerspectiveFrustumTest, MarginZeroEqualsPlainAndMarginGrows) {
  MarginPerspectiveFrustum m;
  m.set(1.1f, 1.3f, 0.5f, 30.0f);
  const PerspectiveFrustum p = perspective(1.1f, 1.3f, 0.5f, 30.0f);
  for (float x = -20.0f; x <= 20.0f; x += 2.5f) {
    for (float z = -35.0f; z <= 2.0f; z += 1.5f) {
      const Point3_float c{x, 0.3f * x, z};
      EXPECT_EQ(m.boundSphere(c, 0.7f), p.boundSphere(c, 0.7f));
      EXPECT_EQ(m.bound(c), p.bound(c)) << x << " " << z;
    }
  }
  // A margin of 1 with near 0.5 moves the near boundary from z = -0.5 to z = 0.5. The point 0.4 is
  // inside and 0.6 is outside. The sphere from 0.35 to 0.85 crosses it, and the one from 0.65 to
  // 1.15 lies wholly past it.
  m.margin = 1.0f;
  EXPECT_EQ(m.boundSphere({0.0f, 0.0f, 0.6f}, 0.25f), boundIntersecting);
  EXPECT_EQ(m.boundSphere({0.0f, 0.0f, 0.9f}, 0.25f), boundOutside);
  EXPECT_EQ(m.bound({0.0f, 0.0f, 0.4f}), boundInside);
  EXPECT_EQ(m.bound({0.0f, 0.0f, 0.6f}), boundOutside);
}

TEST(StereoFrustumTest, LoaderAddsShearAndShift) {
  StereoPerspectiveFrustum s;
  s.set(1.0f, 1.5f, 1.0f, 50.0f);
  s.shear = 0.125f;
  s.shift = -0.5f;
  Matrix_float plain;
  Matrix_float stereo;
  // A qualified call runs the base loader, giving the matrix without stereo terms to compare
  // against.
  s.PerspectiveFrustum::load_openGl(plain);
  s.load_openGl(stereo);
  for (int i = 0; i < 16; ++i) {
    if (i == 8) {
      // Element 8 takes the shear and element 12 the shift, and every other element must match the
      // plain matrix exactly.
      EXPECT_EQ(stereo.m[i], 0.125f);
    } else if (i == 12) {
      EXPECT_EQ(stereo.m[i], -0.5f);
    } else {
      EXPECT_EQ(stereo.m[i], plain.m[i]) << i;
    }
  }
  // By default the shear is NaN and the margin is zero.
  EXPECT_TRUE(std::isnan(StereoMarginPerspectiveFrustum().shear));
  EXPECT_EQ(StereoMarginPerspectiveFrustum().margin, 0.0f);
}

TEST(ObliqueFrustumTest, ClipPlaneBecomesTheNearPlane) {
  ObliquePerspectiveFrustum o;
  o.perspective.set(1.2f, 1.25f, 0.5f, 100.0f);
  // A tilted plane in front of the camera: 0.2x + 0.1y - z - 3 = 0 faces
  // the far side (points with positive value are kept).
  const float len = std::sqrt(0.04f + 0.01f + 1.0f);
  // The plane is divided by len so that its normal has unit length.
  o.clipPlane[0] = 0.2f / len;
  o.clipPlane[1] = 0.1f / len;
  o.clipPlane[2] = -1.0f / len;
  o.clipPlane[3] = -3.0f / len;
  Matrix_float m;
  o.load_openGl(m);
  // Each point satisfies 0.2x + 0.1y - z - 3 = 0; for example (1, 1, -2.7) gives 0.2 + 0.1 + 2.7 -
  // 3 = 0.
  const Point3_float onPlane[] = {{0.0f, 0.0f, -3.0f}, {1.0f, 1.0f, -2.7f}, {-2.0f, 0.5f, -3.35f}};
  for (const Point3_float& q : onPlane) {
    const Tuple4_float clip = m.transform(Tuple4_float{q.x, q.y, q.z, 1.0f});
    // A clip-space depth over w of -1 means the point lies on the near plane, so the tilted plane
    // has taken the near plane's place.
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-3f) << q.x;
  }
  // Projecting, unprojecting, the iPhone loader and the corners all end in a fatal error for the
  // oblique frustum.
  EXPECT_FATAL(o.project({0.0f, 0.0f, -1.0f}));
  EXPECT_FATAL(o.unproject({0.0f, 0.0f, 0.0f}));
  EXPECT_FATAL(o.load_iPhone(m));
  Point3_float corners[8];
  EXPECT_FATAL(o.getCorners(corners));
  // z = -1 lies between the plain near plane at -0.5 and the far plane, but in front of the clip
  // plane at z = -3; inside shows that only the plain perspective planes are used.
  EXPECT_EQ(o.boundSphere({0.0f, 0.0f, -1.0f}, 0.1f), boundInside);  // the clip plane is not consulted
}

}  // namespace
