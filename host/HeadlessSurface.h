#pragma once

#include <memory>
#include <string>

#include "host/GlSurface.h"

namespace Host {

// An OpenGL ES 2.0 context with no window: EGL on Mesa's surfaceless
// platform, drawing into an off-screen frame buffer object (RGBA 8 bits per
// channel, 16-bit depth). Its view's size is whatever it was last given, in
// pixels.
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
  // Gives the view another size, as a window system would; the surface
  // follows at the next layout while auto-resizing is on.
  void setViewSize(double width, double height) {
    viewWidth_ = width;
    viewHeight_ = height;
  }

  bool usesPbuffer() const;

 protected:
  bool makeContextCurrent() override;
  bool contextIsCurrent() const override;
  SavedContext saveCurrentContext() const override;
  void restoreContext(const SavedContext& saved) override;
  void swapBuffers() override;
  void viewSize(double& width, double& height) const override {
    width = viewWidth_;
    height = viewHeight_;
  }
  bool createTargets(int width, int height, std::string& error) override;
  void destroyTargets() override;

 private:
  struct Egl;
  HeadlessSurface();

  std::unique_ptr<Egl> egl_;
  double viewWidth_ = 0.0;
  double viewHeight_ = 0.0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Host
