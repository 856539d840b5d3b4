#pragma once

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/render/GraphicsContext.h"
#include "jy/scene/Camera.h"

namespace Jy {

// The per-frame drawing interface of one graphics context. lock() makes it
// the active graphics object and sets the viewport to its rectangle (the
// whole display); unlock() does nothing. Neither takes a thread lock: all
// drawing happens on the main thread.
//
// It holds the matrices the frame is drawn with: the camera's world and view
// matrices and the projection its frustum loads, and the current model
// matrix.
class Graphics {
 public:
  struct Viewport {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Viewport&) const = default;
  };

  explicit Graphics(GraphicsContext& context) : context_(context) {}
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  void lock();
  void unlock() {}
  // Clears colour and depth; the colour is 0xAARRGGBB.
  void clear(std::uint32_t colour);

  // Draws with this camera: copies its world and view matrices (bringing
  // them up to date), keeps its frustum and loads the projection matrix
  // from it (the OpenGL convention). Inline, so the render library itself
  // needs nothing of the scene library's code.
  void setCamera(const Fp::Camera& camera) {
    camera_ = &camera;
    cameraMatrix_ = camera.worldMatrix();
    viewMatrix_ = camera.viewMatrix();
    frustum_ = &camera.frustum();
    frustum_->load_openGl(projectionMatrix_);
  }
  // The matrix that places what is drawn next (a directional light's world
  // matrix when it is switched on).
  void setModelMatrix(const Matrix_float& matrix) { modelMatrix_ = matrix; }

  // The GL viewport, kept so passes can restore it.
  void setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  const Viewport& viewport() const { return viewport_; }

  const Fp::Camera* camera() const { return camera_; }
  // The camera's frustum; null before a camera is set.
  const Fp::Frustum* frustum() const { return frustum_; }
  const Matrix_float& cameraMatrix() const { return cameraMatrix_; }
  const Matrix_float& viewMatrix() const { return viewMatrix_; }
  const Matrix_float& projectionMatrix() const { return projectionMatrix_; }
  const Matrix_float& modelMatrix() const { return modelMatrix_; }

  GraphicsContext& context() const { return context_; }
  static Graphics* active() { return active_; }

 private:
  GraphicsContext& context_;
  const Fp::Camera* camera_ = nullptr;
  const Fp::Frustum* frustum_ = nullptr;
  Matrix_float cameraMatrix_ = Matrix_float::identity;
  Matrix_float viewMatrix_ = Matrix_float::identity;
  Matrix_float projectionMatrix_ = Matrix_float::identity;
  Matrix_float modelMatrix_ = Matrix_float::identity;
  Viewport viewport_;
  static inline Graphics* active_ = nullptr;
};

}  // namespace Jy
