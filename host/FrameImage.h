#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Host {

// One frame read back from a surface: 8-bit RGBA, rows in GL order (row 0 is
// the bottom of the picture), no padding between rows.
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }

  // Pixel at x from the left and y from the bottom; a fatal stop outside the
  // image, since callers only ask for pixels they know to exist.
  std::array<std::uint8_t, 4> pixel(int x, int y) const;

  // Sizes the pixel store for width x height; false (and left empty) when the
  // size is not positive or too large to hold.
  bool resizeTo(int newWidth, int newHeight);
};

// Bytes an RGBA image of width x height takes, or 0 when the size is not
// positive or the product would not fit.
std::size_t rgbaByteCount(int width, int height);

}  // namespace Host
