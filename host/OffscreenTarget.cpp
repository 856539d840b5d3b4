/*
 * Builds and tears down a frame buffer object with an RGBA texture as its colour attachment and a
 * 16-bit depth renderbuffer. create checks the size against the host's edge limit and the driver's
 * limits before making anything, attaches both images and then requires a complete frame buffer
 * with no GL error, calling destroy when either fails. destroy binds frame buffer 0, deletes the
 * handles that are non-zero and zeroes every field.
 */
#include "host/OffscreenTarget.h"

#include "host/GlSurface.h"
#include "host/Options.h"
#include "jy/render/GlApi.h"

namespace Host {

bool OffscreenTarget::create(int width, int height, std::string& error) {
  GLint maxTexture = 0, maxRenderbuffer = 0;
  GLint maxViewport[2] = {0, 0};
  Jy::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  Jy::glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  Jy::glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  // Each axis is checked against kMaxSurfaceEdge and the driver's texture and renderbuffer limits,
  // with width against viewport entry 0 and height against entry 1. With all driver limits at
  // 8192, 540x960 passes and 9000x960 fails.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge ||
      width > maxTexture || height > maxTexture || width > maxRenderbuffer || height > maxRenderbuffer ||
      width > maxViewport[0] || height > maxViewport[1]) {
    error = "surface size " + std::to_string(width) + "x" + std::to_string(height) +
            " is beyond what the driver renders (" + std::to_string(maxRenderbuffer) + ")";
    return false;
  }
  drainGlErrors();
  // Only the frame buffer binding is meant to change (it is the screen now).
  GLint previousTexture = 0, previousRenderbuffer = 0;
  Jy::glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  Jy::glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);

  Jy::glGenTextures(1, &color_);
  Jy::glBindTexture(GL_TEXTURE_2D, color_);
  Jy::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  Jy::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  Jy::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  Jy::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  Jy::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Puts back the texture binding read above; attaching the texture below needs only its name.
  Jy::glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

  Jy::glGenRenderbuffers(1, &depth_);
  Jy::glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  Jy::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  Jy::glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));

  Jy::glGenFramebuffers(1, &framebuffer_);
  Jy::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  Jy::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  Jy::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // Both are read, so an error raised by any call above fails create even when the status reads
  // complete.
  const GLenum status = Jy::glCheckFramebufferStatus(GL_FRAMEBUFFER);
  const GLenum glError = Jy::glGetError();
  if (status != GL_FRAMEBUFFER_COMPLETE || glError != GL_NO_ERROR) {
    error = "off-screen frame buffer " + std::to_string(width) + "x" + std::to_string(height) +
            " is not usable (status " + std::to_string(status) + ", " + glErrorName(glError) + ")";
    destroy();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenTarget::destroy() {
  Jy::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Handles are deleted only when non-zero, so destroy suits a target never created or half built.
  if (framebuffer_) Jy::glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) Jy::glDeleteRenderbuffers(1, &depth_);
  if (color_) Jy::glDeleteTextures(1, &color_);
  framebuffer_ = depth_ = color_ = 0;
  width_ = height_ = 0;
}

}  // namespace Host
