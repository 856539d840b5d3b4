#include "shell/Unproject.h"

#include "jy/scene/Camera.h"
#include "jy/scene/Space.h"

void Unproject(const Jy::Fp::Camera& camera, const Jy::Point3_float& screenPoint,
               Jy::Fp::Transformable& object) {
  const Jy::Point3_float world = camera.unproject(screenPoint);
  // worldMatrix() brings a stale matrix up to date first.
  Jy::Matrix_float matrix = object.worldMatrix();
  matrix.m[12] = world.x;
  matrix.m[13] = world.y;
  object.setWorldMatrix(matrix);
}
