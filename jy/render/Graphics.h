#pragma once

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

namespace Fp {
class Frustum;
}

// What drawing needs of a camera. The scene's cameras provide it, so that the
// back end stays below the scene library.
class GraphicsCamera {
 public:
  // The world matrix and its inverse, each brought up to date when stale.
  virtual const Matrix_float& cameraWorldMatrix() const = 0;
  virtual const Matrix_float& cameraViewMatrix() const = 0;
  virtual const Fp::Frustum& cameraFrustum() const = 0;
  // The frustum's projection matrix in the OpenGL convention.
  virtual void loadProjection(Matrix_float& out) const = 0;

 protected:
  GraphicsCamera() = default;
  GraphicsCamera(const GraphicsCamera&) = default;
  GraphicsCamera& operator=(const GraphicsCamera&) = default;
  ~GraphicsCamera() = default;
};

// The near and far clip distances of a perspective camera.
struct ClipPlanes {
  float nearZ = 0.0f;
  float farZ = 0.0f;
};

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
  // from it (the OpenGL convention).
  void setCamera(const GraphicsCamera& camera) {
    camera_ = &camera;
    cameraMatrix_ = camera.cameraWorldMatrix();
    viewMatrix_ = camera.cameraViewMatrix();
    frustum_ = &camera.cameraFrustum();
    camera.loadProjection(projectionMatrix_);
  }
  // The matrix that places what is drawn next (a directional light's world
  // matrix when it is switched on).
  void setModelMatrix(const Matrix_float& matrix) { modelMatrix_ = matrix; }

  // The GL viewport, kept so passes can restore it.
  void setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  const Viewport& viewport() const { return viewport_; }

  const GraphicsCamera* camera() const { return camera_; }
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
  const GraphicsCamera* camera_ = nullptr;
  const Fp::Frustum* frustum_ = nullptr;
  Matrix_float cameraMatrix_ = Matrix_float::identity;
  Matrix_float viewMatrix_ = Matrix_float::identity;
  Matrix_float projectionMatrix_ = Matrix_float::identity;
  Matrix_float modelMatrix_ = Matrix_float::identity;
  Viewport viewport_;
  static inline Graphics* active_ = nullptr;
};

}  // namespace Jy
