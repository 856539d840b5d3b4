#pragma once

#include <cstdint>
#include <string>

#include "host/FrameImage.h"

namespace Host {

// Where the engine draws: an OpenGL ES 2.0 context with a frame buffer that
// stands for the screen. It takes the place of the phone's OpenGL view: make
// it current, draw into framebuffer(), present() once per frame.
class GlSurface {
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

  // Makes the context current on this thread and binds framebuffer().
  bool makeCurrent();

  // GL name of the frame buffer that stands for the screen: 0 for a window,
  // the off-screen frame buffer object of a headless surface. Renderers bind
  // this, never 0, when they mean "the screen".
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

  // Reads what framebuffer() holds now, as RGBA. Restores the frame-buffer
  // binding and pack alignment it changes. False when the context cannot be
  // made current, the size is out of range or GL reports an error.
  bool readPixels(FrameImage& out);

  void setCapture(Capture capture) { capture_ = capture; }
  Capture capture() const { return capture_; }

  // The last frame kept by a capturing present(); empty when none was.
  const FrameImage& lastFrame() const { return lastFrame_; }

  // Presents so far; a frame driver uses it to see whether a tick presented.
  std::uint64_t presentCount() const { return presentCount_; }

  // Why the last failed operation failed, for the log.
  const std::string& lastError() const { return lastError_; }

 protected:
  // Makes the context current without touching any binding.
  virtual bool makeContextCurrent() = 0;
  virtual void swapBuffers() = 0;
  void setError(std::string message) { lastError_ = std::move(message); }

 private:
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

}  // namespace Host
