#include "shell/Unproject.h"

#include <gtest/gtest.h>

#include "jy/scene/Camera.h"
#include "jy/scene/Space.h"

namespace {

Jy::Matrix_float rotatedAbout(float angle, float x, float y, float z) {
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  Jy::Quaternion_float q;
  q.setRotation(Jy::Vector3_float(0.0f, 0.0f, 1.0f), angle);
  q.setRotationTo(m);
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

TEST(UnprojectTest, MovesTheObjectInXAndYOnly) {
  Jy::Fp::OrthoCamera camera;
  camera.localMatrix.m[12] = 10.0f;
  camera.localMatrix.m[13] = 20.0f;
  camera.localMatrix.m[14] = 30.0f;
  camera.setDirty(Jy::Fp::Space::dirtyTransform);

  struct Case {
    Jy::Point3_float screen;
    float x, y;
  };
  // The default frustum spans -1..1 in x and y, so view x and y are the
  // device values; the camera adds its position.
  const Case cases[] = {
      {{0.5f, -0.5f, -1.0f}, 10.5f, 19.5f},
      {{0.0f, 0.0f, 0.0f}, 10.0f, 20.0f},
      {{-1.0f, 1.0f, 1.0f}, 9.0f, 21.0f},
  };
  for (const Case& c : cases) {
    Jy::Fp::Transformable object;
    object.localMatrix = rotatedAbout(0.5f, 1.0f, 2.0f, 3.0f);
    object.setDirty(Jy::Fp::Space::dirtyTransform);
    const Jy::Matrix_float before = object.worldMatrix();

    Unproject(camera, c.screen, object);
    const Jy::Matrix_float& after = object.worldMatrix();
    EXPECT_NEAR(after.m[12], c.x, 1e-4f);
    EXPECT_NEAR(after.m[13], c.y, 1e-4f);
    EXPECT_FLOAT_EQ(after.m[14], 3.0f) << "depth is kept";
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(after.m[i], before.m[i], 1e-6f) << "orientation element " << i;
    const Jy::Point3_float direct = camera.unproject(c.screen);
    EXPECT_NEAR(after.m[12], direct.x, 1e-5f);
    EXPECT_NEAR(after.m[13], direct.y, 1e-5f);
  }
}

TEST(UnprojectTest, AChildUnderAMovedParentLandsAtTheWorldPoint) {
  Jy::Fp::OrthoCamera camera;
  Jy::Fp::Transformable parent;
  Jy::Fp::Transformable child;
  parent.appendChild(child);
  parent.localMatrix.m[12] = 100.0f;
  parent.localMatrix.m[14] = -4.0f;
  parent.setDirty(Jy::Fp::Space::dirtyTransform);
  child.localMatrix.m[14] = 1.0f;
  child.setDirty(Jy::Fp::Space::dirtyTransform);
  // The child's world matrix is stale here; Unproject must bring it up to date.
  Unproject(camera, {0.25f, 0.75f, 0.0f}, child);
  EXPECT_NEAR(child.worldMatrix().m[12], 0.25f, 1e-4f);
  EXPECT_NEAR(child.worldMatrix().m[13], 0.75f, 1e-4f);
  EXPECT_NEAR(child.worldMatrix().m[14], -3.0f, 1e-5f);
  EXPECT_NEAR(child.localMatrix.m[12], -99.75f, 1e-3f);
  child.remove();
}

}  // namespace
