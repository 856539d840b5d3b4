/*
 * Computes the letterbox rectangle by comparing the cross products of the area's size and the
 * picture's shape, then centres the result.
 */
#include "host/input/PictureArea.h"

#include <cstdint>

namespace Host {

Rect fitPicture(const Rect& area, int shapeWidth, int shapeHeight) {
  if (area.width <= 0 || area.height <= 0 || shapeWidth <= 0 || shapeHeight <= 0) return area;
  // Products in 64 bits: edges and shapes may each be large.
  const std::int64_t wideBy = std::int64_t{area.width} * shapeHeight;
  const std::int64_t tallBy = std::int64_t{area.height} * shapeWidth;
  Rect fitted = area;
  // In this branch the area is wider than the shape. For 1920×1080 and 9:16, 30720 > 9720, so
  // width = 9720 / 16 = 607 (rounded down) and x = (1920 − 607) / 2 = 656.
  if (wideBy > tallBy) {
    fitted.width = static_cast<int>(tallBy / shapeHeight);
  } else {
    fitted.height = static_cast<int>(wideBy / shapeWidth);
  }
  fitted.x = area.x + (area.width - fitted.width) / 2;
  fitted.y = area.y + (area.height - fitted.height) / 2;
  return fitted;
}

}  // namespace Host
