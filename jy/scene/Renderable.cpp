/*
 * Gives renderable surfaces their graphics-resource upload and removal by passing each call on to
 * the surface's material, and gives renderables their default behaviour: finding a surface by its
 * material's name, joining or leaving the scene, and copying a node's world matrix with a mirror
 * flag taken from the sign of its 3 x 3 determinant.
 */
#include "jy/scene/Renderable.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Material.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

namespace Jy {

void RenderableSurfaceBase::upload(GraphicsContext& context, bool flag) {
  // The per-context tables take the slots of resources loaded since.
  context.updateManagers();
  if (Material* m = material()) m->upload(context, flag);
}

void RenderableSurfaceBase::removeFrom(GraphicsContext& context) {
  if (Material* m = material()) m->removeFrom(context);
}

}  // namespace Jy

namespace Jy::Fp {

// Cofactor expansion along the first three entries; the 3 x 3 part sits at indices 0-2, 4-6 and
// 8-10, and a transpose has the same determinant, so storage order does not matter and translation
// never changes the sign.
float determinant3x3(const Matrix_float& matrix) {
  const float* m = matrix.m;
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}

namespace {

// Same length and bytes; a material without a name (or no material) has
// the empty text.
bool namedAs(const Material* material, const PureString& text) {
  const std::int32_t length = material != nullptr ? material->name.length() : 0;
  // Null text data counts as length 0, so a null text and an empty one behave alike; with length 0
  // the memcmp is skipped, which also keeps a missing material from being read.
  const std::int32_t wanted = text.data == nullptr ? 0 : text.length;
  return length == wanted &&
         (length == 0 || std::memcmp(material->name.chars, text.data, static_cast<std::size_t>(length)) == 0);
}

}  // namespace

const RenderableSurface& Renderable::getSurfaceByMaterialName(const PureString& materialName) const {
  // Linear scan in surface order, so when several surfaces share a material name the lowest index
  // wins.
  for (std::int32_t i = 0; i < nSurfaces(); ++i) {
    const RenderableSurface& candidate = surface(i);
    if (namedAs(candidate.material(), materialName)) return candidate;
  }
  JY_FATAL("no surface has a material of that name");
}

RenderableSurface& Renderable::getSurfaceByMaterialName(const PureString& materialName) {
  // Reuses the const search and casts constness away; this is sound because *this is not const in
  // this overload.
  return const_cast<RenderableSurface&>(
      static_cast<const Renderable&>(*this).getSurfaceByMaterialName(materialName));
}

void Renderable::addTo(Space& node, Scene& scene) { scene.addRenderable(node); }

void Renderable::removeFrom(Space& node, Scene& scene) { scene.removeRenderable(node); }

int Renderable::getModelMatrix(const Space& node, Matrix_float& out) const {
  out = node.worldMatrix();
  // A negative determinant means the matrix mirrors, for example a scale of (-1, 1, 1) gives -1,
  // and the answer is modelMirrored (4).
  return determinant3x3(out) < 0.0f ? modelMirrored : 0;
}

}  // namespace Jy::Fp
