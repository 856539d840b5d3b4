#pragma once

#include <cstdint>
#include <string>

#include "host/FrameImage.h"
#include "jy/render/GlView.h"

namespace Jy {
class Display;
}

namespace Host {

// Where the engine draws: an OpenGL ES 2.0 context with a frame buffer that
// stands for the screen (RGBA 8 bits per channel, 16-bit depth). It is the
// engine's view (the phone's OpenGL view): the graphics context makes it
// current, binds its frame buffer and presents through it.
//
// Its surface is made at the view's size, rounded to whole screen units,
// and made anew, while auto-resizing is on, when a layout finds the rounded
// size changed. Each creation prints "<width>x<height> <pixel width>x<pixel
// height>" on standard output, sets the viewport and scissor box to the
// whole drawable and, once a display is attached, stores the pixel size in
// it and raises its resized flag.
class GlSurface : public Jy::GlView {
 public:
  // When present() keeps a copy of the frame it shows (see lastFrame()).
  enum class Capture {
    off,           // keep nothing
    nextPresent,   // keep the frame of the next present() only, then off
    everyPresent,  // keep every presented frame (the last one wins)
  };

  GlSurface() = default;
  virtual ~GlSurface() = default;
  GlSurface(const GlSurface&) = delete;
  GlSurface& operator=(const GlSurface&) = delete;

  // Jy::GlView
  bool makeCurrent() override;
  bool swap() override;
  void setBackFrameBuffer() override;
  void setDisplay(Jy::Display* display) override { display_ = display; }
  Jy::Display* display() const override { return display_; }
  void setAutoresizesSurface(bool on) override;

  // Rebuilds the surface when auto-resizing is on and the view's size,
  // rounded, differs from the surface's in either direction.
  void layoutSubviews();
  // The surface's size in whole screen units.
  int surfaceWidth() const { return surfaceWidth_; }
  int surfaceHeight() const { return surfaceHeight_; }

  // GL name of the frame buffer that stands for the screen: 0 for a window,
  // the off-screen frame buffer object of a headless surface.
  virtual unsigned framebuffer() const = 0;

  // Size of the drawable in pixels (a window's may differ from its size in
  // screen units on high-density displays).
  virtual int drawableWidth() const = 0;
  virtual int drawableHeight() const = 0;

  virtual bool headless() const = 0;

  // Shows the frame drawn since the last present (a swap for a window; the
  // off-screen picture simply stays for a headless surface). Keeps a copy
  // first when capture asks for one.
  void present();

  // Reads what framebuffer() holds now, as RGBA, opaque as a screen shows it
  // (the window has no alpha channel; what drawing left in an off-screen
  // surface's alpha is not seen, so it reads as 255). Restores the
  // frame-buffer binding and pack alignment it changes. False when the
  // context cannot be made current, the size is out of range or GL reports
  // an error.
  bool readPixels(FrameImage& out);

  void setCapture(Capture capture) { capture_ = capture; }
  Capture capture() const { return capture_; }

  // The last frame kept by a capturing present(); empty when none was.
  const FrameImage& lastFrame() const { return lastFrame_; }

  // Presents so far; a frame driver uses it to see whether a tick presented.
  std::uint64_t presentCount() const { return presentCount_; }

  // Whether presenting discards the depth buffer first (the driver has
  // GL_EXT_discard_framebuffer).
  bool discardsDepth() const { return discardDepth_; }

  // Why the last failed operation failed, for the log.
  const std::string& lastError() const { return lastError_; }

 protected:
  // The GL context current on this thread when a call began, to be made
  // current again after it.
  struct SavedContext {
    void* handles[4] = {};
  };

  // Makes the context current without touching any binding.
  virtual bool makeContextCurrent() = 0;
  virtual bool contextIsCurrent() const = 0;
  virtual SavedContext saveCurrentContext() const = 0;
  virtual void restoreContext(const SavedContext& saved) = 0;
  virtual void swapBuffers() = 0;
  // The view's size in screen units, possibly fractional.
  virtual void viewSize(double& width, double& height) const = 0;
  // Makes the drawable's frame buffer for a surface of that size in screen
  // units; false with the reason in `error`.
  virtual bool createTargets(int width, int height, std::string& error) = 0;
  virtual void destroyTargets() = 0;

  // The creation steps every surface shares; the context is current.
  bool createSurface(std::string& error);
  void destroySurface();
  void setError(std::string message) { lastError_ = std::move(message); }

 private:
  Jy::Display* display_ = nullptr;
  bool autoResize_ = false;
  bool discardDepth_ = false;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  Capture capture_ = Capture::off;
  FrameImage lastFrame_;
  std::uint64_t presentCount_ = 0;
  std::string lastError_;
};

// Clears errors left by earlier calls so they are not blamed on the next
// one (bounded: a lost context may report errors for ever).
void drainGlErrors();

// Name of a GL error code ("GL_INVALID_OPERATION"), for messages.
const char* glErrorName(unsigned error);

// Whole-word search in a space-separated extension list.
bool hasExtension(const char* list, const char* name);

// A size in screen units rounded to whole units, halves away from zero.
int roundSurfaceEdge(double edge);

}  // namespace Host
