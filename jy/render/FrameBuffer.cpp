#include "jy/render/FrameBuffer.h"

#include "jy/render/GlApi.h"

namespace Jy {

namespace {

constexpr std::int32_t kMaxEdge = 16384;

void applyFiltering(unsigned texture, bool linear) {
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace

FrameBuffer::~FrameBuffer() { destroy(); }

bool FrameBuffer::create(std::int32_t width, std::int32_t height) {
  destroy();
  if (width < 1 || height < 1 || width > kMaxEdge || height > kMaxEdge) return false;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Sizes need not be powers of two: ES 2.0 then asks for edge clamping.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  applyFiltering(texture, linear_);

  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);

  GLuint frameBuffer = 0;
  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

  if (!complete) {
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &texture);
    return false;
  }
  frameBuffer_ = frameBuffer;
  colourTexture_ = texture;
  depthBuffer_ = depth;
  width_ = width;
  height_ = height;
  return true;
}

bool FrameBuffer::resize(std::int32_t width, std::int32_t height) {
  if (width == width_ && height == height_ && isCreated()) return true;
  FrameBuffer replacement;
  replacement.linear_ = linear_;
  if (!replacement.create(width, height)) return false;
  destroy();
  frameBuffer_ = replacement.frameBuffer_;
  colourTexture_ = replacement.colourTexture_;
  depthBuffer_ = replacement.depthBuffer_;
  width_ = width;
  height_ = height;
  replacement.frameBuffer_ = replacement.colourTexture_ = replacement.depthBuffer_ = 0;
  return true;
}

void FrameBuffer::destroy() {
  if (frameBuffer_ != 0) glDeleteFramebuffers(1, &frameBuffer_);
  if (depthBuffer_ != 0) glDeleteRenderbuffers(1, &depthBuffer_);
  if (colourTexture_ != 0) glDeleteTextures(1, &colourTexture_);
  frameBuffer_ = colourTexture_ = depthBuffer_ = 0;
  width_ = height_ = 0;
}

void FrameBuffer::setLinearFiltering(bool linear) {
  linear_ = linear;
  if (colourTexture_ != 0) applyFiltering(colourTexture_, linear);
}

}  // namespace Jy
