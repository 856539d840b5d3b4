#include "jy/render/OpaqueMiddle.h"

#include <vector>

namespace Jy {

TexelRect largestOpaqueRect(const std::uint8_t* alpha, std::int32_t width, std::int32_t height, std::int32_t step) {
  TexelRect best;
  if (alpha == nullptr || width < 1 || height < 1 || step < 1) return best;
  // Row by row, the run of opaque texels ending at the row in each column;
  // the largest rectangle standing on the row is then the largest one under
  // that histogram, found with a stack of rising columns.
  std::vector<std::int32_t> runs(static_cast<std::size_t>(width), 0);
  std::vector<std::int32_t> stack;
  stack.reserve(static_cast<std::size_t>(width) + 1);
  const std::int64_t rowBytes = std::int64_t{width} * step;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = alpha + rowBytes * y;
    for (std::int32_t x = 0; x < width; ++x) runs[x] = row[std::int64_t{x} * step] == 255 ? runs[x] + 1 : 0;
    stack.clear();
    for (std::int32_t x = 0; x <= width; ++x) {
      const std::int32_t run = x < width ? runs[x] : 0;
      while (!stack.empty() && runs[stack.back()] >= run) {
        const std::int32_t tall = runs[stack.back()];
        stack.pop_back();
        const std::int32_t left = stack.empty() ? 0 : stack.back() + 1;
        const TexelRect found{left, y + 1 - tall, x, y + 1};
        if (found.area() > best.area()) best = found;
      }
      stack.push_back(x);
    }
  }
  return best;
}

bool levelOpaqueRect(PixelFormat format, const std::uint8_t* level, std::int32_t width, std::int32_t height,
                     TexelRect& out) {
  out = TexelRect{};
  if (level == nullptr || width < 1 || height < 1) return false;
  switch (format) {
    case PixelFormat::R8G8B8:
      out = TexelRect{0, 0, width, height};
      return true;
    case PixelFormat::R8G8B8A8:
      out = largestOpaqueRect(level + 3, width, height, 4);
      return true;
    case PixelFormat::L8A8:
      out = largestOpaqueRect(level + 1, width, height, 2);
      return true;
    default:
      return false;
  }
}

}  // namespace Jy
