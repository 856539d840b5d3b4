#include "jy/scene/Renderable.h"

#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

namespace Jy::Fp {

float determinant3x3(const Matrix_float& matrix) {
  const float* m = matrix.m;
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}

void Renderable::addTo(Space& node, Scene& scene) { scene.addRenderable(node); }

void Renderable::removeFrom(Space& node, Scene& scene) { scene.removeRenderable(node); }

int Renderable::getModelMatrix(const Space& node, Matrix_float& out) const {
  out = node.worldMatrix();
  return determinant3x3(out) < 0.0f ? modelMirrored : 0;
}

}  // namespace Jy::Fp
