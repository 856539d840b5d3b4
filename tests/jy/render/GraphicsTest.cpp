// The matrices the graphics interface draws with: a camera's placement and
// projection, and the model matrix a directional light sets.
#include <cstring>

#include <gtest/gtest.h>

#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Light.h"

namespace {

bool sameMatrix(const Jy::Matrix_float& a, const Jy::Matrix_float& b) {
  return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

TEST(GraphicsCamera, SetCameraLoadsItsPlacementAndProjection) {
  Jy::Display display(4, 4);
  Jy::GraphicsContext context(display);
  Jy::Graphics graphics(context);

  Jy::Fp::PerspectiveCamera perspective;
  perspective.perspectiveFrustum.set(1.1f, 1.5f, 0.5f, 80.0f);
  perspective.localMatrix.m[12] = 3.0f;
  perspective.localMatrix.m[14] = -2.0f;
  Jy::Fp::OrthoCamera ortho;
  ortho.orthoFrustum.set(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 10.0f);
  ortho.localMatrix.m[13] = 5.0f;

  for (Jy::Fp::Camera* camera :
       {static_cast<Jy::Fp::Camera*>(&perspective), static_cast<Jy::Fp::Camera*>(&ortho)}) {
    graphics.setCamera(*camera);
    Jy::Matrix_float projection;
    camera->frustum().load_openGl(projection);
    EXPECT_TRUE(sameMatrix(graphics.projectionMatrix(), projection));
    EXPECT_TRUE(sameMatrix(graphics.cameraMatrix(), camera->worldMatrix()));
    EXPECT_TRUE(sameMatrix(graphics.viewMatrix(), camera->viewMatrix()));
    EXPECT_EQ(graphics.frustum(), &camera->frustum());
    EXPECT_EQ(graphics.camera(), camera);
  }
  // The view matrix undoes the placement: the camera's origin lands at 0.
  graphics.setCamera(perspective);
  const Jy::Point3_float eye = graphics.viewMatrix().transformPoint(Jy::Point3_float{3.0f, 0.0f, -2.0f});
  EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
  EXPECT_NEAR(eye.z, 0.0f, 1e-6f);
  // A changed frustum reaches the graphics only through the next setCamera.
  perspective.perspectiveFrustum.setHorizontalFov(0.5f);
  Jy::Matrix_float wider;
  perspective.frustum().load_openGl(wider);
  EXPECT_FALSE(sameMatrix(graphics.projectionMatrix(), wider));
  graphics.setCamera(perspective);
  EXPECT_TRUE(sameMatrix(graphics.projectionMatrix(), wider));
}

TEST(GraphicsCamera, DirectionalLightSetsTheModelMatrixAndAmbientDoesNot) {
  Jy::Display display(4, 4);
  Jy::GraphicsContext context(display);
  Jy::Graphics graphics(context);

  Jy::Fp::Transformable parent;
  parent.localMatrix.m[12] = 10.0f;
  Jy::Fp::DirectionalLight light;
  light.localMatrix.m[14] = 2.0f;
  parent.appendChild(light);
  int counter = 0;
  light.setOn(counter, &graphics);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(graphics.modelMatrix().m[12], 10.0f);
  EXPECT_EQ(graphics.modelMatrix().m[14], 2.0f);

  Jy::Fp::AmbientLight ambient;
  ambient.localMatrix.m[12] = -4.0f;
  ambient.setOn(counter, &graphics);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(graphics.modelMatrix().m[12], 10.0f);
  parent.remove();
  light.remove();
}

}  // namespace
