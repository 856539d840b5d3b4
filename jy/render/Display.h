#pragma once

#include <cstdint>

namespace Jy {

// The size the display is asked for, in pixels.
struct DisplayConfig {
  std::int32_t width;
  std::int32_t height;
};

// The screen in pixels, as the rest of the engine sees it. The view writes
// the drawable's size here each time it rebuilds its surface and raises
// `resized`; whoever reacts to that (the frame tick) clears it.
class Display {
 public:
  explicit Display(const DisplayConfig& config) : width_(config.width), height_(config.height) {}

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  void setSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
  }

  bool resized = false;

 private:
  std::int32_t width_;
  std::int32_t height_;
};

}  // namespace Jy
