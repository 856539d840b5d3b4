#pragma once

namespace Jy {

class Display;

// The view that owns the GL context and the frame buffer of the screen. The
// host's surfaces implement it; the graphics context reaches GL through it.
class GlView {
 public:
  // Makes the view's GL context current; on failure says so on standard
  // output and returns false.
  virtual bool makeCurrent() = 0;
  // Presents the frame drawn since the last swap (the depth buffer is
  // discarded first: nobody reads it again); on failure says so on standard
  // output and returns false.
  virtual bool swap() = 0;
  // Binds the frame buffer that stands for the screen.
  virtual void setBackFrameBuffer() = 0;
  // The display told of every rebuilt surface, or none.
  virtual void setDisplay(Display* display) = 0;
  virtual Display* display() const = 0;
  // Whether the surface follows the view's size; turning it on lays out at
  // once (a surface of another size is rebuilt).
  virtual void setAutoresizesSurface(bool on) = 0;

 protected:
  GlView() = default;
  GlView(const GlView&) = default;
  GlView& operator=(const GlView&) = default;
  ~GlView() = default;
};

// The application's window, made by the host before the engine starts: its
// view is where the graphics context draws.
extern GlView* gWindow;

}  // namespace Jy
