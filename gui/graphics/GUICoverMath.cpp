#include "gui/graphics/GUICoverMath.h"

#include <algorithm>
#include <cmath>

namespace GUICoverMath {

namespace {

// The deepest level the filter may read for a pixel spanning that many
// first-level texels: none but the first when the texture is magnified,
// otherwise the two levels around log2 of the span (with room for the
// rasterizer's own estimate of it).
std::int32_t DeepestLevel(float texelsPerPixel, std::int32_t levels) {
  if (levels <= 1 || texelsPerPixel <= 0.99f) return 0;
  const auto level = static_cast<std::int32_t>(std::floor(std::log2(texelsPerPixel * 1.01f))) + 1;
  return std::clamp(level, 0, levels - 1);
}

}  // namespace

TexelArea SafeTexelArea(const Jy::TexelRect* middles, std::int32_t levels, std::int32_t width, std::int32_t height,
                        float texelsPerPixel) {
  TexelArea area;
  if (middles == nullptr || levels < 1 || width < 1 || height < 1 || !(texelsPerPixel > 0.0f) ||
      !std::isfinite(texelsPerPixel))
    return TexelArea{};
  area = TexelArea{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  const std::int32_t deepest = DeepestLevel(texelsPerPixel, levels);
  for (std::int32_t level = 0; level <= deepest; ++level) {
    const Jy::TexelRect& middle = middles[level];
    if (middle.empty()) return TexelArea{};
    // First-level texels per texel of this level.
    const float sx = static_cast<float>(width) / static_cast<float>(std::max(1, width >> level));
    const float sy = static_cast<float>(height) / static_cast<float>(std::max(1, height >> level));
    area.x0 = std::max(area.x0, static_cast<float>(middle.x0 + 1) * sx);
    area.y0 = std::max(area.y0, static_cast<float>(middle.y0 + 1) * sy);
    area.x1 = std::min(area.x1, static_cast<float>(middle.x1 - 1) * sx);
    area.y1 = std::min(area.y1, static_cast<float>(middle.y1 - 1) * sy);
  }
  area.x0 += texelsPerPixel;
  area.y0 += texelsPerPixel;
  area.x1 -= texelsPerPixel;
  area.y1 -= texelsPerPixel;
  return area.empty() ? TexelArea{} : area;
}

PixelSpan PixelsInside(float from, float to) {
  if (!std::isfinite(from) || !std::isfinite(to) || !(to > from)) return PixelSpan{};
  const double first = std::ceil(static_cast<double>(from) + kPixelMargin - 0.5);
  const double last = std::floor(static_cast<double>(to) - kPixelMargin - 0.5);
  // Far outside any target: nothing this draws is covered there.
  if (first < -1e8 || last > 1e8) return PixelSpan{};
  return PixelSpan{static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

bool WindowSpanOf(float a, float b, float ta, float tb, float lo, float hi, float& from, float& to) {
  if (!(a != b) || !(tb != ta) || !(hi > lo)) return false;
  // Window coordinate at texel coordinate t, then the part of a..b between lo and hi.
  const auto at = [&](float t) { return a + (t - ta) / (tb - ta) * (b - a); };
  float p = at(lo);
  float q = at(hi);
  if (p > q) std::swap(p, q);
  from = std::max(p, std::min(a, b));
  to = std::min(q, std::max(a, b));
  return to > from;
}

}  // namespace GUICoverMath
