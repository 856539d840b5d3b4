#include "jy/render/GraphicsContext.h"

#include <GLES2/gl2.h>

namespace Jy {

GraphicsContext::~GraphicsContext() {
  for (FrameBuffer* frameBuffer : frameBuffers_) delete frameBuffer;
  frameBuffers_.destroy();
}

FrameBuffer* GraphicsContext::addFrameBuffer(std::int32_t width, std::int32_t height) {
  auto* frameBuffer = new FrameBuffer();
  if (!frameBuffer->create(width, height)) {
    delete frameBuffer;
    return nullptr;
  }
  frameBuffers_.add(frameBuffer);
  return frameBuffer;
}

void GraphicsContext::removeFrameBuffer(FrameBuffer* frameBuffer) {
  for (std::int32_t i = 0; i < frameBuffers_.count; ++i) {
    if (frameBuffers_.items[i] != frameBuffer) continue;
    if (current_ == frameBuffer) unbind();
    frameBuffers_.removeAt(i);
    delete frameBuffer;
    return;
  }
}

void GraphicsContext::makeCurrent(FrameBuffer* frameBuffer) {
  current_ = frameBuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer != nullptr ? frameBuffer->frameBuffer()
                                                           : static_cast<GLuint>(display_.screenFrameBuffer));
}

}  // namespace Jy
