/*
 * Implements the drawing state that Graphics keeps over a GraphicsContext. The viewport is stored
 * top-left based and flipped into GL's bottom-left coordinates against the current target's
 * height. The camera and model matrices are combined into the model-view matrix, and face culling
 * is corrected for transforms that mirror. A small immediate-mode path writes vertices element by
 * element into the streamer's staging vertex, copies each into immediate_ when its position
 * arrives, and has end() draw them from a buffer made on first use. lock() makes this object the
 * active one; state changes go through the context's cache where it has one.
 */
#include "jy/render/Graphics.h"

#include <cstring>

#include "jy/render/GlApi.h"
#include "jy/render/PassParameters.h"
#include "jy/render/Texture.h"

namespace Jy {

namespace {

// Determinant of the upper-left 3x3 of the matrix, read from elements 0-2, 4-6 and 8-10; a
// negative value means the transform mirrors, e.g. a scale of (-1, 1, 1) gives -1.
float determinant3x3(const Matrix_float& m) {
  const float* a = m.m;
  return a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
         a[2] * (a[4] * a[9] - a[5] * a[8]);
}

// Maps a byte channel to 0..1: 255 gives 1.0, 128 gives about 0.502.
float unit(std::uint8_t channel) { return static_cast<float>(channel) / 255.0f; }

}  // namespace

Graphics::Graphics(GraphicsContext& context)
    : context_(context), viewport_{0, 0, context.display().width(), context.display().height()} {
  streamer.attach(immediate_);
}

Graphics::~Graphics() {
  // Clears the static pointer so active() stops returning this object. The buffer is then deleted
  // only when its own context still lives, which is checked by serial so that a newer context at
  // the same address is left alone, and only when that context can be made current.
  if (m_activeGraphics == this) m_activeGraphics = nullptr;
  // A context already gone took its buffers with it.
  if (immediateBuffer_ != 0 && GraphicsContext::isAlive(&context_, contextSerial_) && context_.makeCurrent())
    glDeleteBuffers(1, &immediateBuffer_);
}

void Graphics::texCoord0_float(float u, float v) {
  // Without a texture-coordinate element in the streamer's layout, the value is dropped.
  if (streamer.texCoord == nullptr) return;
  const float values[2] = {u, v};
  std::memcpy(streamer.texCoord, values, sizeof values);
}

void Graphics::normal_float(float x, float y, float z) {
  if (streamer.normal == nullptr) return;
  const float values[3] = {x, y, z};
  std::memcpy(streamer.normal, values, sizeof values);
}

void Graphics::position_float(float x, float y, float z) {
  if (streamer.position == nullptr) return;
  const float values[3] = {x, y, z};
  std::memcpy(streamer.position, values, sizeof values);
  // vertexCount counts every position and externalVertexCount only the stored ones; past
  // kImmediateVertices a vertex is counted but not kept, so end() draws at most the first 64.
  ++streamer.vertexCount;
  if (streamer.externalVertexCount >= kImmediateVertices) return;
  // The whole staging vertex is copied to offset index * stride, e.g. the third vertex at stride
  // 24 lands at byte 48.
  std::memcpy(immediate_ + streamer.externalVertexCount * streamer.stride, streamer.staging,
              static_cast<std::size_t>(streamer.stride));
  ++streamer.externalVertexCount;
}

void Graphics::end() {
  // The counts are reset first, so an early return still ends the stream; with no vertices or no
  // immediate pass, nothing is drawn.
  const std::int32_t n = streamer.externalVertexCount;
  streamer.vertexCount = 0;
  streamer.externalVertexCount = 0;
  if (n == 0 || immediatePass_ == nullptr) return;
  // The buffer is made on the first draw, and the context's serial is recorded at that point so
  // the destructor can tell whether this context still exists.
  if (immediateBuffer_ == 0) {
    glGenBuffers(1, &immediateBuffer_);
    contextSerial_ = context_.serial();
  }
  const auto stride = static_cast<GLsizei>(streamer.stride);
  glBindBuffer(GL_ARRAY_BUFFER, immediateBuffer_);
  // The buffer is re-specified on each draw; e.g. 4 vertices at stride 24 upload 96 bytes.
  glBufferData(GL_ARRAY_BUFFER, n * stride, immediate_, GL_STREAM_DRAW);
  std::uint32_t mask = 0;
  const auto feed = [&](const std::uint8_t* element, int attribute, GLint size, GLenum type,
                        bool normalised) {
    const std::int16_t location = immediatePass_->attributes[attribute];
    if (element == nullptr || location < 0) return;
    // The attribute offset is the element's distance from the start of the staging vertex, which
    // matches its place in every stored vertex because the whole staging vertex is copied.
    glVertexAttribPointer(
        static_cast<GLuint>(location), size, type, normalised ? GL_TRUE : GL_FALSE, stride,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(element - streamer.staging)));
    // Each attribute that is fed sets its location's bit, so only these arrays stay enabled after
    // setVertexAttribArrayEnable.
    mask |= 1u << location;
  };
  feed(streamer.position, PassParameters_::attributePos, 3, GL_FLOAT, false);
  feed(streamer.normal, PassParameters_::attributeNormal, 3, GL_FLOAT, false);
  feed(streamer.colour, PassParameters_::attributeColor, 4, GL_UNSIGNED_BYTE, true);
  feed(streamer.texCoord, PassParameters_::attributeTex0, 2, GL_FLOAT, false);
  const std::int16_t colour = immediatePass_->attributes[PassParameters_::attributeColor];
  // With no colour element but a colour attribute in the pass, that array stays disabled, and a
  // constant vertex attribute gives every vertex the current colour.
  if (streamer.colour == nullptr && colour >= 0) {
    glVertexAttrib4f(static_cast<GLuint>(colour), unit(colour_.red), unit(colour_.green), unit(colour_.blue),
                     unit(colour_.alpha));
  }
  setVertexAttribArrayEnable(mask);
  // A strip of n vertices gives n - 2 triangles: 4 vertices give 2.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Graphics::lock() {
  // The context is made current only when switching between graphics objects. The viewport is
  // applied on every lock because its GL form depends on the current target's height.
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
  // Without the depth bit, the depth write mask does not matter.
  if ((mask & 2u) == 0) {
    glClear(bits);
    return;
  }
  // GL clears depth only while depth writes are on, so writes that are off are turned on for the
  // clear and then off again; the mask is read from GL rather than from the context's cache.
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
  const Viewport window = windowViewport();
  glViewport(window.x, window.y, window.width, window.height);
}

Graphics::Viewport Graphics::windowViewport() const {
  const FrameBuffer* target = context_.currentFrameBuffer();
  // Flips y: for a target height of 480, viewport y 10 and height 100, GL gets y = 480 - 10 - 100
  // = 370.
  const std::int32_t targetHeight = target != nullptr ? target->height() : context_.display().height();
  return Viewport{viewport_.x, targetHeight - viewport_.y - viewport_.height, viewport_.width,
                  viewport_.height};
}

void Graphics::applyFaceCulling() {
  FaceCulling mode = faceCulling_;
  // Under a model-view matrix with a negative determinant the winding flips, so back becomes front
  // and front becomes back; none stays none.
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

// Sets bit 0 of changeMask so that readers know the model-view matrix must be read again.
void Graphics::modelViewChanged() {
  multiply(&modelViewMatrix_, &viewMatrix_, &modelMatrix_);
  changeMask |= 1u;
}

void Graphics::setModelMatrix(const Matrix_float& matrix) {
  modelMatrix_ = matrix;
  modelViewChanged();
  // The new model matrix can change the determinant, so culling is evaluated again.
  applyFaceCulling();
}

// Culling is not evaluated again here; the next setModelMatrix evaluates it under the new view
// matrix.
void Graphics::setCamera(const GraphicsCamera& camera) {
  // The camera and its frustum are held by pointer, so the camera must outlive their use; the
  // matrices are copied.
  camera_ = &camera;
  cameraMatrix_ = camera.cameraWorldMatrix();
  viewMatrix_ = camera.cameraViewMatrix();
  frustum_ = &camera.cameraFrustum();
  camera.loadProjection(projectionMatrix_);
  modelViewChanged();
}

void Graphics::setTexture(const Texture* texture) {
  // Textures are compared by pointer only; a null texture updates the record without unbinding
  // anything.
  if (texture == texture_) return;
  texture_ = texture;
  if (texture == nullptr) return;
  // The GL name comes from the bitmap manager's slot for the texture's index.
  context_.bindTextureOnActiveUnit(context_.bitmapManager().glName(texture->index));
}

}  // namespace Jy
