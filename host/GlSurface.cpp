/*
 * Implements the GL view behaviour every surface shares on top of the subclass's context and
 * target hooks. This covers making the context current, rebuilding the surface at its rounded view
 * size, presenting with optional frame capture, and reading the drawable back as opaque RGBA.
 * Layout and swap may run while another context is current, so they save that context and restore
 * it afterwards. Helpers here drain and name GL errors, match extension names and round view
 * sizes.
 */
#include "host/GlSurface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/HostLog.h"
#include "host/Options.h"
#include "jy/render/Display.h"
#include "jy/render/GlApi.h"

namespace Host {

void drainGlErrors() {
  // At most 16 pending errors are read; the loop body is empty because the test itself consumes
  // each error.
  for (int i = 0; i < 16 && Jy::glGetError() != GL_NO_ERROR; ++i) {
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

bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  // Each hit is checked at word bounds, so a match inside a longer extension name is skipped and
  // the search resumes after it; GL_EXT_discard is not found in a list holding only
  // GL_EXT_discard_framebuffer.
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

int roundSurfaceEdge(double edge) {
  // No size and anything beyond the largest surface are refused later.
  if (!(edge > 0.0)) return 0;
  // An oversize edge becomes one past the limit, which the size checks refuse, and the cast below
  // never overflows; otherwise std::round turns 2.5 into 3.
  if (edge > kMaxSurfaceEdge + 1.0) return kMaxSurfaceEdge + 1;
  return static_cast<int>(std::round(edge));
}

bool GlSurface::makeCurrent() {
  if (makeContextCurrent()) return true;
  JY_LOG(log_host, Jy::logError, "Failed to set current context %n in %n", static_cast<const void*>(this),
         "Host::GlSurface::makeCurrent");
  return false;
}

void GlSurface::setBackFrameBuffer() { Jy::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer()); }

void GlSurface::setAutoresizesSurface(bool on) {
  autoResize_ = on;
  if (on) layoutSubviews();
}

void GlSurface::layoutSubviews() {
  if (!autoResize_) return;
  double width = 0.0, height = 0.0;
  viewSize(width, height);
  // Rounded sizes are compared, so a view change within one unit, such as 320.2 to 320.4, keeps
  // the surface.
  if (roundSurfaceEdge(width) == surfaceWidth_ && roundSurfaceEdge(height) == surfaceHeight_) return;
  // The current context is recorded before switching and put back only if it was not already this
  // surface's.
  const SavedContext saved = saveCurrentContext();
  const bool wasOther = !contextIsCurrent();
  // If the context cannot be made current, the old surface stays and nothing is reported.
  if (!makeContextCurrent()) return;
  destroySurface();
  std::string error;
  // A failed rebuild leaves the surface destroyed with sizes of 0, and only lastError records why.
  if (!createSurface(error)) setError(error);
  if (wasOther) restoreContext(saved);
}

bool GlSurface::createSurface(std::string& error) {
  double width = 0.0, height = 0.0;
  viewSize(width, height);
  const int surfaceWidth = roundSurfaceEdge(width);
  const int surfaceHeight = roundSurfaceEdge(height);
  // The stored sizes change only once the targets exist, so a failure keeps their previous values.
  if (!createTargets(surfaceWidth, surfaceHeight, error)) return false;
  surfaceWidth_ = surfaceWidth;
  surfaceHeight_ = surfaceHeight;
  const int pixelWidth = drawableWidth();
  const int pixelHeight = drawableHeight();
  if (log_host.isEnabled(Jy::logNotice)) {
    char line[96];
    std::snprintf(line, sizeof line, "%fx%f %dx%d", static_cast<double>(surfaceWidth),
                  static_cast<double>(surfaceHeight), pixelWidth, pixelHeight);
    // With %f the unit sizes print with six decimals, for example "320.000000x480.000000 640x960".
    log_host.log_(Jy::logNotice, Jy::PureString("%n"), static_cast<const char*>(line));
  }
  // Discarding is used only when the entry point is loaded and the extension list names it as a
  // whole word.
  discardDepth_ = Jy::glApi.DiscardFramebufferEXT != nullptr &&
                  hasExtension(reinterpret_cast<const char*>(Jy::glGetString(GL_EXTENSIONS)),
                               "GL_EXT_discard_framebuffer");
  Jy::glViewport(0, 0, pixelWidth, pixelHeight);
  Jy::glScissor(0, 0, pixelWidth, pixelHeight);
  if (display_ != nullptr) {
    display_->setSize(pixelWidth, pixelHeight);
    display_->resized = true;
  }
  return true;
}

void GlSurface::destroySurface() {
  destroyTargets();
  surfaceWidth_ = surfaceHeight_ = 0;
}

bool GlSurface::swap() {
  const SavedContext saved = saveCurrentContext();
  const bool wasOther = !contextIsCurrent();
  // When the context cannot be made current, nothing is presented, and the present count and
  // capture stay as they were.
  if (!makeContextCurrent()) {
    JY_LOG(log_host, Jy::logError, "Failed to swap renderbuffer in %n", "Host::GlSurface::swap");
    return false;
  }
  if (discardDepth_) {
    // Nobody reads the depth of a finished frame. A window's own frame
    // buffer names its depth GL_DEPTH_EXT; a frame buffer object names the
    // attachment.
    GLint previous = 0;
    // The caller's frame buffer binding is saved around the discard, so binding state is unchanged
    // after the swap.
    Jy::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    Jy::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    const GLenum depth = framebuffer() == 0 ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
    Jy::glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, &depth);
    Jy::glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }
  present();
  if (wasOther) restoreContext(saved);
  return true;
}

void GlSurface::present() {
  // The copy is read before swapBuffers, while the drawn frame is still in the frame buffer. A
  // failed read keeps the earlier lastFrame_, and nextPresent turns off either way.
  if (capture_ != Capture::off) {
    FrameImage frame;
    if (readPixels(frame)) lastFrame_ = std::move(frame);
    if (capture_ == Capture::nextPresent) capture_ = Capture::off;
  }
  swapBuffers();
  // The count rises on every present, captured or not; deliverTick compares it.
  ++presentCount_;
}

bool GlSurface::readPixels(FrameImage& out) {
  // Unlike swap, this makes the context current but does not restore one that was current before.
  if (!makeContextCurrent()) return false;
  const int width = drawableWidth();
  const int height = drawableHeight();
  FrameImage image;
  if (!image.resizeTo(width, height)) {
    setError("drawable size " + std::to_string(width) + "x" + std::to_string(height) +
             " cannot be read back");
    return false;
  }

  // Old errors are drained first so that the single glGetError after the read reports only the
  // read.
  drainGlErrors();
  GLint previousFramebuffer = 0;
  GLint previousAlignment = 4;
  Jy::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  Jy::glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
  Jy::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  // RGBA rows are whole words, but say so rather than trust the state.
  Jy::glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Rows arrive bottom first, as GL returns them, which is the order FrameImage expects.
  Jy::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  const GLenum error = Jy::glGetError();
  // Alignment and binding are restored before the error check, so even a failed read leaves them
  // as they were found.
  Jy::glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
  Jy::glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
  if (error != GL_NO_ERROR) {
    setError(std::string("reading the frame failed: ") + glErrorName(error));
    return false;
  }
  // Starting at index 3 and stepping by 4 reaches each pixel's alpha byte.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  // out changes only on success; every failure path leaves it as it was.
  out = std::move(image);
  return true;
}

}  // namespace Host
