#pragma once

#include <cstdint>

namespace Jy {

// The screen the engine draws on: its size in pixels, whether that size
// changed since the owner last looked, and the GL frame buffer that stands
// for it (0 for a window; a headless host renders into a frame buffer object
// of its own and names it here).
class Display {
 public:
  Display(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  void setSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
  }

  // Set when the drawing surface was rebuilt at another size; whoever reacts
  // to it clears it.
  bool sizeChanged = false;
  unsigned screenFrameBuffer = 0;

 private:
  std::int32_t width_;
  std::int32_t height_;
};

}  // namespace Jy
