#pragma once

#include <memory>
#include <string>

#include "host/GlSurface.h"

namespace Host {

// An OpenGL ES 2.0 context with no window: EGL on Mesa's surfaceless
// platform, drawing into an off-screen frame buffer object (RGBA 8 bits per
// channel, with depth, and stencil where the driver packs it with depth).
class HeadlessSurface final : public GlSurface {
 public:
  struct Settings {
    int width = 0;
    int height = 0;
    // Bind the context to a 1x1 pbuffer even where surfaceless contexts are
    // supported (they are the default); the frame buffer object is drawn
    // into either way.
    bool forcePbuffer = false;
  };

  // Null with the reason in `error` when EGL, the context or the frame buffer
  // cannot be made (or the size is outside 1..kMaxSurfaceEdge, or beyond what
  // the driver can render).
  static std::unique_ptr<HeadlessSurface> create(const Settings& settings, std::string& error);
  ~HeadlessSurface() override;

  unsigned framebuffer() const override;
  int drawableWidth() const override { return width_; }
  int drawableHeight() const override { return height_; }
  bool headless() const override { return true; }

  // Reallocates the frame buffer at a new size (its contents are lost; its
  // name may change, and it is left bound) and sets the viewport to it. On
  // failure the old size stays.
  bool resize(int width, int height);

  bool usesPbuffer() const;

 protected:
  bool makeContextCurrent() override;
  void swapBuffers() override;

 private:
  struct Egl;
  HeadlessSurface();
  bool createTargets(int width, int height, std::string& error);
  void destroyTargets();

  std::unique_ptr<Egl> egl_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Host
