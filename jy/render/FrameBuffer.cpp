#include "jy/render/FrameBuffer.h"

#include "jy/render/BitmapRepository.h"
#include "jy/render/GlApi.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

namespace {

bool colorFormatUsable(std::int32_t format) {
  return format == -1 || format == static_cast<std::int32_t>(PixelFormat::R8G8B8A8) ||
         format == static_cast<std::int32_t>(PixelFormat::R4G4B4A4);
}

bool depthFormatUsable(std::int32_t format) {
  return format == -1 || isValidPixelFormat(static_cast<PixelFormat>(format));
}

void applyFiltering(GraphicsContext& context, std::uint32_t texture, bool linear) {
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  context.bindTexture(0, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Size and format of a texture that stands for an attachment; -1 leaves it
// without one.
void describe(PlaneTexture& texture, std::int32_t width, std::int32_t height, std::int32_t format) {
  texture.width = format == -1 ? 0 : width;
  texture.height = format == -1 ? 0 : height;
  texture.nMipmaps = format == -1 ? 0 : 1;
  texture.format = static_cast<PixelFormat>(format);
}

}  // namespace

FrameBuffer::FrameBuffer() {
  // Our own reference keeps the repository from ever deleting the members.
  color_.referenceCount = 1;
  depth_.referenceCount = 1;
  bitmapRepository.add(color_, true);
  bitmapRepository.add(depth_, true);
}

FrameBuffer::~FrameBuffer() {
  release_();
  // A repository shut down before us has freed the entries already.
  if (color_.index >= 0) bitmapRepository.remove(color_);
  if (depth_.index >= 0) bitmapRepository.remove(depth_);
  color_.referenceCount = 0;
  depth_.referenceCount = 0;
}

std::uint32_t FrameBuffer::colorGlName() const {
  return context_ != nullptr && hasColor() ? context_->bitmapManager().glName(color_.index) : 0;
}

std::uint32_t FrameBuffer::depthRenderBuffer() const {
  return context_ != nullptr && hasDepth() ? context_->bitmapManager().glName(depth_.index) : 0;
}

bool FrameBuffer::initialize(GraphicsContext& context, const FrameBufferConfig& config) {
  release_();
  const std::int32_t width = config.width;
  const std::int32_t height = config.height;
  if (width < 1 || height < 1 || width > kMaxTextureEdge || height > kMaxTextureEdge ||
      !colorFormatUsable(config.colorFormat) || !depthFormatUsable(config.depthFormat) || color_.index < 0 ||
      depth_.index < 0) {
    return false;
  }
  context_ = &context;
  width_ = width;
  height_ = height;
  context.makeCurrent();
  glGenFramebuffers(1, &frameBuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);

  describe(color_, width, height, config.colorFormat);
  if (hasColor()) {
    color_.createOn(context);
    const std::uint32_t texture = colorGlName();
    applyFiltering(context, texture, linear_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  describe(depth_, width, height, config.depthFormat);
  if (hasDepth()) {
    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    context.bitmapManager().slot(depth_.index).glName = depth;
  }
  // A target with nothing attached is what was asked for; one with
  // attachments must be complete, or drawing into it would silently go
  // nowhere.
  if ((hasColor() || hasDepth()) && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    release_();
    return false;
  }
  return true;
}

bool FrameBuffer::resize(std::int32_t width, std::int32_t height) {
  if (context_ == nullptr || width < 1 || height < 1 || width > kMaxTextureEdge || height > kMaxTextureEdge) {
    return false;
  }
  GraphicsContext& context = *context_;
  const FrameBufferConfig config{width, height, 0, static_cast<std::int32_t>(color_.format),
                                 static_cast<std::int32_t>(depth_.format)};
  const bool rebound = context.currentFrameBuffer() == this;
  const bool made = initialize(context, config);
  // The context still draws into us: the new GL frame buffer takes over.
  if (rebound) {
    if (made) {
      context.setFrameBuffer(*this);
    } else {
      context.setBackFrameBuffer();
    }
  }
  return made;
}

void FrameBuffer::setLinearFiltering(bool linear) {
  linear_ = linear;
  if (colorGlName() != 0) applyFiltering(*context_, colorGlName(), linear);
}

void FrameBuffer::release_() {
  if (context_ == nullptr) return;
  GraphicsContext& context = *context_;
  context.makeCurrent();
  if (frameBuffer_ != 0) glDeleteFramebuffers(1, &frameBuffer_);
  frameBuffer_ = 0;
  if (hasColor()) color_.removeFrom(context);
  if (hasDepth()) {
    // The slot holds a render buffer, not a texture: cleared here so that
    // the repository never deletes it as one. A repository shut down first
    // (at exit) has dropped the slot already.
    BitmapManager& bitmaps = context.bitmapManager();
    GLuint depth = bitmaps.glName(depth_.index);
    if (depth != 0) {
      glDeleteRenderbuffers(1, &depth);
      bitmaps.slot(depth_.index).glName = 0;
    }
  }
  context_ = nullptr;
}

}  // namespace Jy
