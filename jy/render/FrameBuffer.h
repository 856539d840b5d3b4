#pragma once

#include <cstdint>

namespace Jy {

// An off-screen drawing target: a GL frame buffer object with an RGBA colour
// texture and a depth buffer. Made, resized and destroyed on the thread
// whose GL context is current (the main thread).
class FrameBuffer {
 public:
  FrameBuffer() = default;
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // Builds the target; false (nothing kept) when the size is outside
  // 1..16384 or GL cannot complete it.
  bool create(std::int32_t width, std::int32_t height);
  // Rebuilds at another size, keeping the filtering; on failure the old
  // target stays.
  bool resize(std::int32_t width, std::int32_t height);
  void destroy();
  // Linear or nearest minification and magnification of the colour texture.
  void setLinearFiltering(bool linear);

  bool isCreated() const { return frameBuffer_ != 0; }
  unsigned frameBuffer() const { return frameBuffer_; }
  unsigned colourTexture() const { return colourTexture_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  bool linearFiltering() const { return linear_; }

 private:
  unsigned frameBuffer_ = 0;
  unsigned colourTexture_ = 0;
  unsigned depthBuffer_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  bool linear_ = false;
};

}  // namespace Jy
