#pragma once

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/SimpleGraphicsStreamer.h"

namespace Jy {

class PassParameters_;
class Texture;

namespace Fp {
class Frustum;
}

// What drawing needs of a camera. The scene's cameras provide it, so that the
// back end stays below the scene library.
class GraphicsCamera {
 public:
  // The world matrix and its inverse, each brought up to date first when
  // the camera marks it stale.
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

// How polygons are filled; this back end draws every mode filled.
using FillMode = std::int32_t;

// What drawing code holds while it renders, over one graphics context: the
// viewport, the camera and model matrices, the face-culling request and the
// current texture and colour. The frame brackets its drawing between lock()
// and unlock(); neither takes a thread lock: all drawing is on the main
// thread.
class Graphics {
 public:
  struct Viewport {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Viewport&) const = default;
  };

  explicit Graphics(GraphicsContext& context);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Makes this the active graphics (making the context current when another
  // one was; the first time also setting the default GL states directly),
  // then applies the stored viewport.
  void lock();
  void unlock() {}

  void setClearColor(const ColorRgba4u8& colour);
  // Bit 0 colour, bit 1 depth, bit 2 stencil; other bits are ignored. Depth
  // is cleared even while depth writes are off, which stay off.
  void clear(std::uint32_t mask);

  // In pixels from the top left of the current render target.
  void setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  const Viewport& viewport() const { return viewport_; }
  // The viewport as GL holds it: y counts up from the bottom of the current
  // render target.
  Viewport windowViewport() const;

  // Culls the faces asked for as they appear on screen: under a mirroring
  // model-view matrix, back and front swap in GL terms.
  void setFaceCulling(FaceCulling mode);
  FaceCulling faceCulling() const { return faceCulling_; }
  // Also re-applies the face-culling request under the new matrix.
  void setModelMatrix(const Matrix_float& matrix);
  // Copies the camera's world and view matrices (brought up to date when
  // stale), keeps its frustum and loads the projection from it.
  void setCamera(const GraphicsCamera& camera);
  // Binds the texture on the active unit when it differs from the current.
  void setTexture(const Texture* texture);
  void setColor(const ColorRgba4u8& colour) { colour_ = colour; }
  void setFillMode(FillMode) {}
  void setVertexAttribArrayEnable(std::uint32_t mask) { context_.setVertexAttribArrayEnable(mask); }

  // Immediate-mode vertices, after streamer.begin(): each call writes its
  // element of the current vertex in the streamer's layout, and a position
  // completes the vertex. end() draws the vertices as a triangle strip from
  // a small dynamic buffer, feeding the attributes of the immediate pass
  // (nothing is drawn without one) and, without a colour element, the
  // current colour.
  static constexpr std::int32_t kImmediateVertices = 64;
  void texCoord0_float(float u, float v);
  void normal_float(float x, float y, float z);
  void position_float(float x, float y, float z);
  void end();
  // The attribute locations immediate-mode vertices feed; null for none.
  void setImmediatePass(const PassParameters_* pass) { immediatePass_ = pass; }
  // The vertices written since the stream began (kImmediateVertices at
  // most: later ones are dropped), in the streamer's layout.
  const std::uint8_t* immediateVertices() const { return immediate_; }

  const GraphicsCamera* camera() const { return camera_; }
  // The camera's frustum; null before a camera is set.
  const Fp::Frustum* frustum() const { return frustum_; }
  const Matrix_float& cameraMatrix() const { return cameraMatrix_; }
  const Matrix_float& viewMatrix() const { return viewMatrix_; }
  const Matrix_float& projectionMatrix() const { return projectionMatrix_; }
  const Matrix_float& modelMatrix() const { return modelMatrix_; }
  // Always the model matrix followed by the view matrix.
  const Matrix_float& modelViewMatrix() const { return modelViewMatrix_; }
  const Texture* texture() const { return texture_; }
  const ColorRgba4u8& colour() const { return colour_; }

  GraphicsContext& context() const { return context_; }
  static Graphics* active() { return m_activeGraphics; }

  // Set to 1 by the first lock, then the mode of the last simple shader.
  std::int32_t shadingMode = 0;
  // Bit 0 is set whenever the model-view matrix is recomputed; readers
  // clear what they consumed.
  std::uint32_t changeMask = 0xFFFFFFFFu;
  SimpleGraphicsStreamer streamer;

 private:
  void modelViewChanged();
  void applyFaceCulling();

  GraphicsContext& context_;
  Viewport viewport_;
  const Texture* texture_ = nullptr;
  ColorRgba4u8 colour_{0, 0, 0, 0};
  Matrix_float modelViewMatrix_ = Matrix_float::identity;
  FaceCulling faceCulling_ = FaceCulling::none;
  Matrix_float modelMatrix_ = Matrix_float::identity;
  Matrix_float cameraMatrix_ = Matrix_float::identity;
  Matrix_float viewMatrix_ = Matrix_float::identity;
  Matrix_float projectionMatrix_ = Matrix_float::identity;
  const Fp::Frustum* frustum_ = nullptr;
  const GraphicsCamera* camera_ = nullptr;
  bool defaultsSet_ = false;
  const PassParameters_* immediatePass_ = nullptr;
  std::uint32_t immediateBuffer_ = 0;
  std::uint64_t contextSerial_ = 0;
  std::uint8_t immediate_[kImmediateVertices * 36] = {};

  static inline Graphics* m_activeGraphics = nullptr;
};

}  // namespace Jy
