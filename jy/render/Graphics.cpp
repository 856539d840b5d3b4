#include "jy/render/Graphics.h"

#include "jy/render/GlApi.h"
#include "jy/render/Texture.h"

namespace Jy {

namespace {

float determinant3x3(const Matrix_float& m) {
  const float* a = m.m;
  return a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
         a[2] * (a[4] * a[9] - a[5] * a[8]);
}

float unit(std::uint8_t channel) { return static_cast<float>(channel) / 255.0f; }

}  // namespace

Graphics::Graphics(GraphicsContext& context)
    : context_(context), viewport_{0, 0, context.display().width(), context.display().height()} {}

Graphics::~Graphics() {
  if (m_activeGraphics == this) m_activeGraphics = nullptr;
}

void Graphics::lock() {
  if (m_activeGraphics != this) {
    context_.makeCurrent();
    m_activeGraphics = this;
    if (!defaultsSet_) {
      // Set behind the cache's back; the frame's syncCachedStates() brings
      // GL back to what the cache holds.
      glDisable(GL_CULL_FACE);
      glDisable(GL_BLEND);
      glDepthFunc(GL_LEQUAL);
      shadingMode = 1;
      glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
      defaultsSet_ = true;
    }
  }
  setViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
}

void Graphics::setClearColor(const ColorRgba4u8& colour) {
  glClearColor(unit(colour.red), unit(colour.green), unit(colour.blue), unit(colour.alpha));
}

void Graphics::clear(std::uint32_t mask) {
  GLbitfield bits = 0;
  if ((mask & 1u) != 0) bits |= GL_COLOR_BUFFER_BIT;
  if ((mask & 2u) != 0) bits |= GL_DEPTH_BUFFER_BIT;
  if ((mask & 4u) != 0) bits |= GL_STENCIL_BUFFER_BIT;
  if ((mask & 2u) == 0) {
    glClear(bits);
    return;
  }
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  if (writes != GL_FALSE) {
    glClear(bits);
    return;
  }
  glDepthMask(GL_TRUE);
  glClear(bits);
  glDepthMask(GL_FALSE);
}

void Graphics::setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  viewport_ = Viewport{x, y, width, height};
  const FrameBuffer* target = context_.currentFrameBuffer();
  const std::int32_t targetHeight = target != nullptr ? target->height() : context_.display().height();
  glViewport(x, targetHeight - y - height, width, height);
}

void Graphics::applyFaceCulling() {
  FaceCulling mode = faceCulling_;
  if (mode != FaceCulling::none && determinant3x3(modelViewMatrix_) < 0.0f) {
    mode = mode == FaceCulling::back ? FaceCulling::front : FaceCulling::back;
  }
  context_.setFaceCulling_(mode);
}

void Graphics::setFaceCulling(FaceCulling mode) {
  if (mode == faceCulling_) return;
  faceCulling_ = mode;
  applyFaceCulling();
}

void Graphics::modelViewChanged() {
  multiply(&modelViewMatrix_, &viewMatrix_, &modelMatrix_);
  changeMask |= 1u;
}

void Graphics::setModelMatrix(const Matrix_float& matrix) {
  modelMatrix_ = matrix;
  modelViewChanged();
  applyFaceCulling();
}

void Graphics::setCamera(const GraphicsCamera& camera) {
  camera_ = &camera;
  cameraMatrix_ = camera.cameraWorldMatrix();
  viewMatrix_ = camera.cameraViewMatrix();
  frustum_ = &camera.cameraFrustum();
  camera.loadProjection(projectionMatrix_);
  modelViewChanged();
}

void Graphics::setTexture(const Texture* texture) {
  if (texture == texture_) return;
  texture_ = texture;
  if (texture == nullptr) return;
  context_.bindTextureOnActiveUnit(context_.bitmapManager().glName(texture->index));
}

}  // namespace Jy
