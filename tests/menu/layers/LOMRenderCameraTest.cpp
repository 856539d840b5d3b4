// The menu layers' render camera: the scene camera's copy, fitted to the
// display's aspect by mode and orientation.
#include "menu/LOMRenderCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jy/core/TypeInfo.h"

namespace {

struct Extent {
  float left, right, bottom, top;
};

// An 8 x 8 view at (1, 0, 10).
void makeSource(Jy::Fp::OrthoCamera& camera) {
  // Near 1 and far 100 stay as the source gives them; the cases fit only left, right, bottom and
  // top, so every expected extent starts from this 8-unit width and height.
  Jy::Fp::OrthoFrustum frustum;
  frustum.set(-4.0f, 4.0f, -4.0f, 4.0f, 1.0f, 100.0f);
  camera.set(frustum);
  Jy::Matrix_float at = Jy::Matrix_float::identity;
  at.m[12] = 1.0f;
  at.m[14] = 10.0f;
  camera.setWorldMatrix(at);
}

// Each mode keeps one axis of the 8-unit source and derives the other from the aspect. Mode 0
// keeps the width in orientations 0 and 2 (8 / (4/3) = 6 high) and the height in orientation 1 (8
// x 0.5625 = 4.5 wide). Mode 1 does the reverse, mode 2 keeps both, and mode 4 keeps the height (8
// x 2 = 16 wide at aspect 2).
TEST(LOMRenderCamera, TheOrthographicExtentIsKeptAlongTheAxisTheModeAndOrientationChoose) {
  Jy::TypeInfo::update();
  struct Case {
    std::int8_t mode;
    std::int32_t orientation;
    float aspect;
    Extent expected;
  };
  // A 4:3 landscape display, then a 9:16 and a 1:2 portrait one.
  const Case cases[] = {
      {0, 0, 4.0f / 3.0f, {-4, 4, -3, 3}},
      {0, 2, 4.0f / 3.0f, {-4, 4, -3, 3}},
      {0, 1, 0.5625f, {-2.25f, 2.25f, -4, 4}},
      {1, 0, 4.0f / 3.0f, {-16.0f / 3, 16.0f / 3, -4, 4}},
      {1, 3, 0.5625f, {-4, 4, -64.0f / 9, 64.0f / 9}},
      {2, 0, 0.5f, {-4, 4, -4, 4}},
      {3, 1, 2.0f, {-4, 4, -2, 2}},
      {4, 0, 2.0f, {-8, 8, -4, 4}},
      {4, 0, 0.5625f, {-2.25f, 2.25f, -4, 4}},
      // Narrower than 9:16: the width of 9:16 is kept, the height grows.
      {4, 1, 0.5f, {-2.25f, 2.25f, -4.5f, 4.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " orientation " << c.orientation);
    cLOMRenderCamera render;
    Jy::Fp::OrthoCamera scene;
    makeSource(scene);
    Jy::Fp::Camera* chosen = render.Setup(scene, true, c.mode, c.orientation, c.aspect);
    // An orthographic source yields the render camera's own ortho camera, not the scene camera
    // passed in.
    ASSERT_EQ(chosen, &render.GetOrtho());
    const Jy::Fp::OrthoFrustum& f = render.GetOrtho().orthoFrustum;
    EXPECT_NEAR(f.left, c.expected.left, 1e-4f);
    EXPECT_NEAR(f.right, c.expected.right, 1e-4f);
    EXPECT_NEAR(f.bottom, c.expected.bottom, 1e-4f);
    EXPECT_NEAR(f.top, c.expected.top, 1e-4f);
    // The position x = 1, z = 10 set by makeSource carries over to the chosen camera unchanged.
    EXPECT_FLOAT_EQ(chosen->worldMatrix().m[12], 1.0f);
    EXPECT_FLOAT_EQ(chosen->worldMatrix().m[14], 10.0f);
  }
}

TEST(LOMRenderCamera, APerspectiveSourceFillsThePerspectiveCamera) {
  Jy::TypeInfo::update();
  Jy::Fp::PerspectiveCamera scene;
  Jy::Fp::PerspectiveFrustum frustum;
  frustum.set(1.0f, 1.0f, 1.0f, 100.0f);
  scene.set(frustum);
  cLOMRenderCamera render;
  // Mode 3 keeps the source's horizontal angle of 1 radian and takes the display's aspect of 2.
  Jy::Fp::Camera* chosen = render.Setup(scene, true, 3, 0, 2.0f);
  ASSERT_EQ(chosen, &render.GetPerspective());
  // The horizontal angle stays, the aspect is the display's.
  EXPECT_FLOAT_EQ(render.GetPerspective().perspective().horizontalFov(), 1.0f);
  EXPECT_FLOAT_EQ(render.GetPerspective().perspective().aspectRatio(), 2.0f);
  // The vertical angle stays instead.
  chosen = render.Setup(scene, true, 4, 0, 2.0f);
  // The source is square, so its vertical angle equals its horizontal 1 radian; at aspect 2 the
  // horizontal angle widens to 2 atan(2 tan 0.5), about 1.66.
  const float vertical = 2.0f * std::atan(std::tan(0.5f) / 1.0f);
  EXPECT_NEAR(render.GetPerspective().perspective().horizontalFov(),
              2.0f * std::atan(std::tan(vertical / 2) * 2.0f), 1e-5f);
}

TEST(LOMRenderCamera, AModeOutsideTheFiveFitsNothing) {
  Jy::TypeInfo::update();
  for (const std::int8_t mode : {std::int8_t{5}, std::int8_t{-1}}) {
    cLOMRenderCamera render;
    Jy::Fp::OrthoCamera scene;
    makeSource(scene);
    // Portrait at aspect 0.5 would shrink a side under any fitting mode; modes 5 and -1 leave the
    // 8 x 8 extent as the source gave it.
    render.Setup(scene, true, mode, 1, 0.5f);
    const Jy::Fp::OrthoFrustum& f = render.GetOrtho().orthoFrustum;
    EXPECT_FLOAT_EQ(f.right, 4.0f) << int(mode);
    EXPECT_FLOAT_EQ(f.top, 4.0f) << int(mode);
  }
}

}  // namespace
