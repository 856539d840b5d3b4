/*
 * Copies the source's frustum into the member camera of the same kind, fits its aspect by mode and
 * orientation, then copies the world matrix; the returned pointer is to that member, overwritten
 * by the next Setup.
 */
#include "menu/LOMRenderCamera.h"

#include "jy/base/Fatal.h"

Jy::Fp::Camera* cLOMRenderCamera::Setup(const Jy::Fp::Camera& source, bool, std::int8_t mode,
                                        std::int32_t orientation, float aspect) {
  Jy::Fp::Camera* camera = nullptr;
  bool ortho = false;
  if (source.typeInfo().id() == Jy::Fp::OrthoCamera::typeId) {
    mOrtho.set(static_cast<const Jy::Fp::OrthoCamera&>(source).orthoFrustum);
    camera = &mOrtho;
    ortho = true;
  } else if (source.typeInfo().id() == Jy::Fp::PerspectiveCamera::typeId) {
    mPerspective.set(static_cast<const Jy::Fp::PerspectiveCamera&>(source).perspectiveFrustum);
    camera = &mPerspective;
  } else {
    JY_FATAL("a menu layer's scene camera is neither orthographic nor perspective");
  }
  // Orientations 1 and 3 are portrait.
  const bool landscape = (orientation & 1) == 0;
  switch (mode) {
    case kFitByOrientation:
      if (landscape) {
        camera->setAspectRatio_keepHorizontal(aspect);
      } else {
        camera->setAspectRatio_keepVertical(aspect);
      }
      break;
    case kFitAcrossOrientation:
      if (landscape) {
        camera->setAspectRatio_keepVertical(aspect);
      } else {
        camera->setAspectRatio_keepHorizontal(aspect);
      }
      break;
    case kFitNone:
    default:
      // Any other mode leaves the source's extent as it is.
      break;
    case kFitHorizontal:
      camera->setAspectRatio_keepHorizontal(aspect);
      break;
    case kFitVertical:
      // Example: an ortho source at aspect 0.5 is first fitted at 0.5625 keeping its vertical
      // extent, then refitted at 0.5 keeping the horizontal extent that produced; perspective
      // sources and aspects of 0.5625 or more take the plain vertical fit.
      if (ortho && aspect < kNarrowestAspect) {
        camera->setAspectRatio_keepVertical(kNarrowestAspect);
        camera->setAspectRatio_keepHorizontal(aspect);
      } else {
        camera->setAspectRatio_keepVertical(aspect);
      }
      break;
  }
  // worldMatrix() brings a stale source up to date first.
  camera->setWorldMatrix(source.worldMatrix());
  return camera;
}
