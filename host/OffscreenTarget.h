#pragma once

#include <string>

namespace Host {

// A frame buffer object to draw a picture into: an RGBA texture of 8 bits
// per channel (sampled nearest, clamped) and a 16-bit depth buffer. The
// headless surface draws into one as its screen; a window draws into one
// and shows it letterboxed. Its GL context must be current for every call.
class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Makes the frame buffer at the size in pixels (after destroy, when one
  // was made before) and leaves it bound, the texture and renderbuffer
  // bindings as they were. False with the reason in `error`, and nothing
  // made, for a size the driver cannot render.
  bool create(int width, int height, std::string& error);
  // Deletes what create made and binds frame buffer 0.
  void destroy();

  unsigned framebuffer() const { return framebuffer_; }
  unsigned colorTexture() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned framebuffer_ = 0;
  unsigned color_ = 0;  // texture
  unsigned depth_ = 0;  // renderbuffer
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Host
