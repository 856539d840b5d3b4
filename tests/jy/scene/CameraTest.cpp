/*
 * Checks the camera kinds against worked geometry: projection round trips, aspect changes that
 * keep one extent, the field-of-view slot, sphere and point bounds, cloning, loading from float
 * records, mirroring into an oblique camera, stereo shear and shift, and type registration. The
 * helper place poses a camera off the origin so that view and world differ, and expectNear
 * compares points within a tolerance. After editing localMatrix, tests call setDirty so that world
 * and view matrices are recomputed. Operations a kind does not support are checked as fatal.
 */
#include "jy/scene/Camera.h"

#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jym/RecordBytes.h"

using namespace Jy;
using namespace Jy::Fp;

namespace {

// Compares component by component, each within the tolerance, which defaults to 1e-3.
void expectNear(const Tuple3_float& a, const Tuple3_float& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A camera placed off the origin and turned, so view and world differ.
void place(Transformable& node) {
  // Starting from identity gives the same pose however often place runs.
  node.localMatrix.setIdentity();
  node.localMatrix.rotateY_float(0.4f).rotateX_float(-0.3f);
  node.localMatrix.m[12] = 2.0f;
  node.localMatrix.m[13] = -1.0f;
  node.localMatrix.m[14] = 7.0f;
  // Marks the transform as changed so that matrices derived from localMatrix are recomputed.
  node.setDirty(Space::dirtyTransform);
}

TEST(CameraTest, ProjectUnprojectRoundTrips) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(1.1f, 1.5f, 0.5f, 80.0f);
  OrthoCamera o;
  o.orthoFrustum.set(-4.0f, 4.0f, -3.0f, 3.0f, 0.5f, 80.0f);
  place(p);
  place(o);
  // Device coordinates inside the unit cube, including a corner, must survive unproject followed
  // by project for both kinds.
  const Point3_float devices[] = {{0.0f, 0.0f, 0.0f}, {0.5f, -0.75f, 0.9f}, {-1.0f, 1.0f, -1.0f}};
  for (const Point3_float& d : devices) {
    expectNear(p.project(p.unproject(d)), d);
    expectNear(o.project(o.unproject(d)), d);
  }
  // The camera's own position projects nowhere near the volume, the point in
  // front of it to the centre.
  const Matrix_float& w = p.worldMatrix();
  // A point 10 units along the camera's local -z axis, carried into world space, sits on the view
  // axis and projects to x 0, y 0.
  const Point3_float ahead = w.transformPoint(Point3_float{0.0f, 0.0f, -10.0f});
  const Point3_float d = p.project(ahead);
  EXPECT_NEAR(d.x, 0.0f, 1e-4f);
  EXPECT_NEAR(d.y, 0.0f, 1e-4f);
  // Moving the camera refreshes the cached view matrix.
  p.localMatrix.m[14] += 5.0f;
  p.setDirty(Space::dirtyTransform);
  // After the 5-unit move, the depth of the same point must change by more than the tolerance.
  EXPECT_GT(std::fabs(p.project(ahead).z - d.z), 1e-3f);
}

// keepHorizontal keeps left and right and sets the half height to half width / aspect, so 2 / 4
// gives ±0.5. keepVertical keeps bottom and top and sets the half width to half height x aspect,
// so 1 x 4 gives ±4. Near and far never change.
TEST(CameraTest, OrthographicAspectChanges) {
  struct Case {
    bool keepHorizontal;
    float aspect;
    float l, r, b, t;
  } cases[] = {
      {true, 2.0f, -2.0f, 2.0f, -1.0f, 1.0f},
      {true, 4.0f, -2.0f, 2.0f, -0.5f, 0.5f},
      {false, 4.0f, -4.0f, 4.0f, -1.0f, 1.0f},
      {false, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    OrthoCamera o;
    o.orthoFrustum.set(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 9.0f);
    if (c.keepHorizontal) {
      o.setAspectRatio_keepHorizontal(c.aspect);
    } else {
      o.setAspectRatio_keepVertical(c.aspect);
    }
    const OrthoFrustum& f = o.orthoFrustum;
    EXPECT_EQ(f.left, c.l);
    EXPECT_EQ(f.right, c.r);
    EXPECT_EQ(f.bottom, c.b);
    EXPECT_EQ(f.top, c.t);
    EXPECT_EQ(f.nearZ, 1.0f);
    EXPECT_EQ(f.farZ, 9.0f);
  }
}

TEST(CameraTest, PerspectiveAspectChanges) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(1.0f, 4.0f / 3.0f, 1.0f, 50.0f);
  // The vertical field of view is 2 atan(1 / ky). Keeping it while changing to 16:9 must widen the
  // horizontal angle past its 1 radian.
  const float vertical = 2.0f * std::atan(1.0f / p.perspective().ky());
  p.setAspectRatio_keepVertical(16.0f / 9.0f);
  EXPECT_NEAR(2.0f * std::atan(1.0f / p.perspective().ky()), vertical, 1e-5f);
  EXPECT_GT(p.perspective().horizontalFov(), 1.0f);
  EXPECT_FLOAT_EQ(p.perspective().aspectRatio(), 16.0f / 9.0f);

  const float h = p.perspective().horizontalFov();
  p.setAspectRatio_keepHorizontal(1.0f);
  EXPECT_EQ(p.perspective().horizontalFov(), h);
  EXPECT_EQ(p.perspective().aspectRatio(), 1.0f);
}

TEST(CameraTest, SlotFieldOfViewChangesOnlyTheAngle) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(1.0f, 1.5f, 1.0f, 50.0f);
  Animatable& a = p;
  // Setting slotHorizontalFov replaces only the angle: the aspect stays 1.5, and kx becomes 1 /
  // tan(0.6 / 2).
  a.animatableSet(PerspectiveCamera::slotHorizontalFov, 0.6f);
  EXPECT_EQ(p.perspective().horizontalFov(), 0.6f);
  EXPECT_EQ(p.perspective().aspectRatio(), 1.5f);
  EXPECT_NEAR(p.perspective().kx(), 1.0f / std::tan(0.3f), 1e-5f);
  // A transform slot writes to the local matrix and leaves the frustum alone.
  a.animatableSet(Transformable::slotTranslationX, 3.0f);
  EXPECT_EQ(p.localMatrix.m[12], 3.0f);
  EXPECT_EQ(p.perspective().horizontalFov(), 0.6f);
}

// With a 90° field of view and aspect 1, the side planes run at 45°. The centre (6, 0, -10) lies 4
// / √2 ≈ 2.83 from the right plane, so radius 1 is inside and radius 3 crosses it.
TEST(CameraTest, SphereBoundUnderScaledModelMatrix) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(static_cast<float>(M_PI / 2), 1.0f, 1.0f, 100.0f);
  // Radius 1 at depth 10 fits; scaled by 3 it crosses the near... side plane.
  const BoundingSphere_float s{{0.0f, 0.0f, 0.0f}, 1.0f};
  Matrix_float m = Matrix_float::identity;
  m.m[12] = 6.0f;
  m.m[14] = -10.0f;
  EXPECT_EQ(p.bound(m, s), boundInside);
  // Gives the same result as the explicit radius-3 sphere at the same centre below.
  m.m[5] = 3.0f;  // y axis scaled by 3
  EXPECT_EQ(p.bound(m, s), boundIntersecting);
  EXPECT_EQ(p.bound(BoundingSphere_float{{6.0f, 0.0f, -10.0f}, 3.0f}), boundIntersecting);
  EXPECT_EQ(p.bound(Point3_float{6.0f, 0.0f, -10.0f}), boundInside);
  // A point behind the camera, which looks down -z, is outside.
  EXPECT_EQ(p.bound(Point3_float{0.0f, 0.0f, 5.0f}), boundOutside);

  OrthoCamera o;
  // The orthographic camera gives no bound for points or spheres; both calls are fatal.
  EXPECT_FATAL(o.bound(Point3_float{0.0f, 0.0f, -2.0f}));
  EXPECT_FATAL(o.bound(s));
}

TEST(CameraTest, CloneCopiesTransformAndFrustum) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(0.9f, 1.25f, 2.0f, 30.0f);
  place(p);
  // clone returns a new camera of the same kind, which the caller deletes.
  PerspectiveCamera* c = p.clone();
  EXPECT_EQ(&c->typeInfo(), &PerspectiveCamera::staticTypeInfo());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c->worldMatrix().m[i], p.worldMatrix().m[i]);
  EXPECT_EQ(c->perspective().ky(), p.perspective().ky());
  delete c;
  OrthoCamera o;
  o.orthoFrustum.set(-1.0f, 2.0f, -3.0f, 4.0f, 5.0f, 6.0f);
  OrthoCamera* oc = o.clone();
  EXPECT_EQ(oc->orthoFrustum.top, 4.0f);
  delete oc;
}

TEST(CameraTest, RecordFieldsLoad) {
  JyTool::RecordBytes perspective;
  // Four floats: horizontal field of view, aspect ratio, near and far. kx is then 1 / tan(0.8 /
  // 2).
  perspective.fs({0.8f, 1.6f, 0.1f, 200.0f});
  MemoryInputStream ps(perspective.data(), perspective.size());
  PerspectiveCamera p;
  p.load_(ps);
  EXPECT_EQ(p.perspective().horizontalFov(), 0.8f);
  EXPECT_EQ(p.perspective().aspectRatio(), 1.6f);
  EXPECT_EQ(p.perspective().farZ(), 200.0f);
  EXPECT_NEAR(p.perspective().kx(), 1.0f / std::tan(0.4f), 1e-6f);

  JyTool::RecordBytes ortho;
  // Six floats: left, right, bottom, top, near and far.
  ortho.fs({-1.0f, 2.0f, -3.0f, 4.0f, 0.5f, 60.0f});
  MemoryInputStream os(ortho.data(), ortho.size());
  OrthoCamera o;
  o.load_(os);
  EXPECT_EQ(o.orthoFrustum.left, -1.0f);
  EXPECT_EQ(o.orthoFrustum.farZ, 60.0f);

  // 20 bytes hold only five of the six floats, so loading is fatal.
  MemoryInputStream shortStream(ortho.data(), 20);
  OrthoCamera s;
  EXPECT_FATAL(s.load_(shortStream));
}

// Reflecting in y = 1.5 maps y to 3 - y, so the mirror camera must see each reflected point where
// the source camera sees the original.
TEST(CameraTest, MirrorReflectsViewAndClipsAtPlane) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(1.0f, 1.5f, 0.5f, 100.0f);
  place(p);
  // The floor y = 1.5 (n·p + d = 0 with n = (0, 1, 0), d = -1.5).
  const Vector3_float n{0.0f, 1.0f, 0.0f};
  const float d = -1.5f;
  ObliquePerspectiveCamera mirror;
  p.getMirrored(mirror, n, d, 0.0f);

  const Point3_float points[] = {{1.0f, 4.0f, -3.0f}, {-2.0f, 2.0f, 0.5f}, {0.0f, 1.5f, -8.0f}};
  for (const Point3_float& q : points) {
    const Point3_float reflected{q.x, 2.0f * -d - q.y, q.z};
    expectNear(mirror.viewMatrix().transformPoint(reflected), p.viewMatrix().transformPoint(q));
  }
  // The mirror keeps the source's vertical scale.
  EXPECT_EQ(mirror.obliqueFrustum.perspective.ky(), p.perspective().ky());
  // Points of the mirror plane lie on the clip plane in the mirror's view.
  const float* c = mirror.obliqueFrustum.clipPlane;
  for (const Point3_float& q : {Point3_float{0.0f, 1.5f, 0.0f}, Point3_float{4.0f, 1.5f, -6.0f}}) {
    const Point3_float v = mirror.viewMatrix().transformPoint(q);
    const float scale = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    EXPECT_NEAR((c[0] * v.x + c[1] * v.y + c[2] * v.z + c[3]) / scale, 0.0f, 1e-4f);
  }
  // The camera side of the mirror (above the floor) is on the clipped side.
  const Point3_float above = mirror.viewMatrix().transformPoint(Point3_float{0.0f, 3.0f, -2.0f});
  const Point3_float below = mirror.viewMatrix().transformPoint(Point3_float{0.0f, 0.0f, -2.0f});
  EXPECT_LT(c[0] * above.x + c[1] * above.y + c[2] * above.z + c[3], 0.0f);
  EXPECT_GT(c[0] * below.x + c[1] * below.y + c[2] * below.z + c[3], 0.0f);

  // The oblique camera refuses projection and aspect changes.
  EXPECT_FATAL(mirror.project({0.0f, 0.0f, -1.0f}));
  EXPECT_FATAL(mirror.setAspectRatio_keepHorizontal(1.0f));
}

// set copies the source's world matrix and kx. With far 100, screen distance 20 and far-plane
// parallax 0.05, shear is 100 / (100 - 20) x 0.05 = 0.0625 and shift is shear x 20 = 1.25.
TEST(CameraTest, StereoCamerasFollowTheirSource) {
  PerspectiveCamera p;
  p.perspectiveFrustum.set(1.0f, 1.5f, 0.5f, 100.0f);
  place(p);
  StereoPerspectiveCamera s;
  s.set(p);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(s.worldMatrix().m[i], p.worldMatrix().m[i], 1e-6f);
  EXPECT_EQ(s.stereoFrustum.kx(), p.perspective().kx());
  s.setStereo_parallaxAtFarPlane(20.0f, 0.05f);
  const float c = 100.0f / 80.0f * 0.05f;
  EXPECT_FLOAT_EQ(s.stereoFrustum.shear, c);
  EXPECT_FLOAT_EQ(s.stereoFrustum.shift, c * 20.0f);
  // Offset c·(D/d - 1): zero at the screen plane, -P at the far plane.
  EXPECT_NEAR(s.stereoFrustum.shear * (20.0f / 100.0f - 1.0f), -0.04f * 1.25f, 1e-6f);
  expectNear(s.project(s.unproject({0.25f, 0.5f, 0.3f})), {0.25f, 0.5f, 0.3f});
  // A screen distance equal to the far distance is fatal, as is an aspect change on the stereo
  // camera.
  EXPECT_FATAL(s.setStereo_parallaxAtFarPlane(100.0f, 0.05f));
  EXPECT_FATAL(s.setAspectRatio_keepVertical(2.0f));

  StereoMarginPerspectiveCamera m;
  m.set(p.perspective());
  m.setStereo_parallaxAtFarPlane(10.0f, -0.1f);
  // The margin camera, with screen distance 10 and parallax -0.1, gives a shift of 100 / 90 x -0.1
  // x 10.
  EXPECT_FLOAT_EQ(m.stereoFrustum.shift, 100.0f / 90.0f * -0.1f * 10.0f);
}

TEST(CameraTest, RegisteredKinds) {
  // Refreshes the type registry before ids are looked up under Space's type info.
  TypeInfo::update();
  const TypeInfo& root = Space::staticTypeInfo();
  EXPECT_EQ(root.find(0x1201), &OrthoCamera::staticTypeInfo());
  EXPECT_EQ(root.find(0x1202), &PerspectiveCamera::staticTypeInfo());
  EXPECT_TRUE(OrthoCamera::staticTypeInfo().isA(Camera::staticTypeInfo()));
  EXPECT_TRUE(Camera::staticTypeInfo().isA(Transformable::staticTypeInfo()));
  EXPECT_STREQ(StereoPerspectiveCamera::staticTypeInfo().name(), "Fp::StereoPerspectiveCamera");
}

}  // namespace
