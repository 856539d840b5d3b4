#include "host/GlSurface.h"

#include <GLES2/gl2.h>

namespace Host {

void drainGlErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

const char* glErrorName(unsigned error) {
  switch (error) {
    case GL_NO_ERROR:
      return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "unknown GL error";
  }
}

bool GlSurface::makeCurrent() {
  if (!makeContextCurrent()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  return true;
}

void GlSurface::present() {
  if (capture_ != Capture::off) {
    FrameImage frame;
    if (readPixels(frame)) lastFrame_ = std::move(frame);
    if (capture_ == Capture::nextPresent) capture_ = Capture::off;
  }
  swapBuffers();
  ++presentCount_;
}

bool GlSurface::readPixels(FrameImage& out) {
  if (!makeContextCurrent()) return false;
  const int width = drawableWidth();
  const int height = drawableHeight();
  FrameImage image;
  if (!image.resizeTo(width, height)) {
    setError("drawable size " + std::to_string(width) + "x" + std::to_string(height) +
             " cannot be read back");
    return false;
  }

  drainGlErrors();
  GLint previousFramebuffer = 0;
  GLint previousAlignment = 4;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  // RGBA rows are whole words, but say so rather than trust the state.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  const GLenum error = glGetError();
  glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
  if (error != GL_NO_ERROR) {
    setError(std::string("reading the frame failed: ") + glErrorName(error));
    return false;
  }
  out = std::move(image);
  return true;
}

}  // namespace Host
