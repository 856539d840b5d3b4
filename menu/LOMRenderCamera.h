#pragma once

#include <cstdint>

#include "jy/scene/Camera.h"

// The camera a menu layer draws its scene through: a copy of the scene's
// own camera (orthographic or perspective) with its frustum fitted to the
// display's aspect ratio for the interface orientation. Touches are turned
// into rays through the camera it returns.
class cLOMRenderCamera {
 public:
  // How the aspect ratio is fitted.
  static constexpr std::int8_t kFitByOrientation = 0;  // horizontal extent in landscape, vertical in portrait
  static constexpr std::int8_t kFitAcrossOrientation =
      1;  // vertical extent in landscape, horizontal in portrait
  static constexpr std::int8_t kFitNone = 2;
  static constexpr std::int8_t kFitHorizontal = 3;
  static constexpr std::int8_t kFitVertical = 4;
  // Below this aspect an orthographic vertical fit first narrows to it.
  static constexpr float kNarrowestAspect = 0.5625f;

  cLOMRenderCamera() = default;
  virtual ~cLOMRenderCamera() = default;
  cLOMRenderCamera(const cLOMRenderCamera&) = delete;
  cLOMRenderCamera& operator=(const cLOMRenderCamera&) = delete;

  // Copies the source's frustum into the camera of its kind, fits it by the
  // mode and gives it the source's world matrix; the camera to render with.
  // A source of another kind is a fatal stop (the program's own data names
  // it); a mode outside 0..4 fits nothing, as kFitNone.
  Jy::Fp::Camera* Setup(const Jy::Fp::Camera& source, bool unused, std::int8_t mode, std::int32_t orientation,
                        float aspect);

  const Jy::Fp::OrthoCamera& GetOrtho() const { return mOrtho; }
  const Jy::Fp::PerspectiveCamera& GetPerspective() const { return mPerspective; }

 private:
  Jy::Fp::OrthoCamera mOrtho;
  Jy::Fp::PerspectiveCamera mPerspective;
};
