/*
 * Computes the byte sizes of tightly packed RGBA images within the surface edge limit and uses
 * them to size and index frame images.
 */
#include "host/FrameImage.h"

#include "host/Options.h"
#include "jy/base/Fatal.h"

namespace Host {

std::size_t rgbaByteCount(int width, int height) {
  // For example, 640x480 gives 640*480*4 = 1,228,800 bytes; a zero, negative or over-limit edge
  // gives 0.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) return 0;
  // Each edge is at most kMaxSurfaceEdge, so the product fits easily in size_t.
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

bool FrameImage::resizeTo(int newWidth, int newHeight) {
  const std::size_t bytes = rgbaByteCount(newWidth, newHeight);
  if (bytes == 0) {
    width = height = 0;
    rgba.clear();
    return false;
  }
  rgba.resize(bytes);
  width = newWidth;
  height = newHeight;
  return true;
}

std::array<std::uint8_t, 4> FrameImage::pixel(int x, int y) const {
  // Checking the store's size too catches an image whose fields were set without resizeTo.
  if (x < 0 || y < 0 || x >= width || y >= height || rgba.size() != rgbaByteCount(width, height)) {
    JY_FATAL("frame image pixel outside the image");
  }
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

}  // namespace Host
