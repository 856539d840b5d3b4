/*
 * A software painter that paints into float RGB pixels and keeps a coverage value for each pixel.
 * Coordinates are in units where `width` pixels span spanX. Every drawing method except glow and
 * verticalGradient reduces to shadedShape, which tests 16 points in each pixel of a bounding box
 * against an inside predicate. Each hit pixel is passed to blend with the hit fraction times the
 * colour's alpha. image() turns the pixels into RGB bytes, and rgba() adds coverage as the alpha
 * byte.
 */
#include "tools/demotable/Canvas.h"

#include <algorithm>
#include <cmath>

namespace DemoTable {

namespace {

// 5 x 7 glyphs, one row a byte with the leftmost dot in bit 4.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
// Only these capitals and digits have glyphs; text() skips any other character, leaving its cell
// empty.
constexpr Glyph kFont[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
};

const Glyph* glyphOf(char c) {
  for (const Glyph& g : kFont) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

// Projects the point onto the segment and clamps the parameter to [0, 1], so beyond an end the
// distance is to that end point. A zero-length segment measures to a.
float distanceToSegment(float px, float py, Point a, Point b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float lengthSq = dx * dx + dy * dy;
  float t = lengthSq > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSq : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = px - (a.x + t * dx);
  const float ey = py - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// The constructor starts black and fully covered. Example: 128 pixels across a span of 1 gives
// 1/128 units per pixel, so the point x = 0.5 falls in pixel 64.
Canvas::Canvas(int width, int height, float spanX, float spanY)
    : width_(width),
      height_(height),
      unitsPerPixelX_(spanX / static_cast<float>(width)),
      unitsPerPixelY_(spanY / static_cast<float>(height)),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {0.0f, 0.0f, 0.0f}),
      coverage_(pixels_.size(), 1.0f) {}

// Starts black but with zero coverage, so the first shape painted gives pixels exactly its own
// colour, and rgba() shows the unpainted parts as transparent.
Canvas Canvas::clear(int width, int height, float spanX, float spanY) {
  Canvas canvas(width, height, spanX, spanY);
  std::fill(canvas.coverage_.begin(), canvas.coverage_.end(), 0.0f);
  return canvas;
}

// On a fully covered pixel this is a plain lerp toward the colour by `share`. Example: 0.2 blended
// with 1.0 at share 0.25 gives 0.4. Coverage stays 1.
void Canvas::blend(std::size_t index, const Colour& colour, float share) {
  std::array<float, 3>& p = pixels_[index];
  float& covered = coverage_[index];
  if (covered >= 1.0f) {
    p[0] += (colour.r - p[0]) * share;
    p[1] += (colour.g - p[1]) * share;
    p[2] += (colour.b - p[2]) * share;
    return;
  }
  // Over a partly covered pixel: the colours weighted by their coverage.
  const float under = covered * (1.0f - share);
  const float total = share + under;
  // Share 0 over zero coverage would divide by zero; the pixel is left unchanged instead.
  if (total <= 0.0f) return;
  p[0] = (colour.r * share + p[0] * under) / total;
  p[1] = (colour.g * share + p[1] * under) / total;
  p[2] = (colour.b * share + p[2] * under) / total;
  covered = total;
}

// Each row takes the colour at its pixel centre and is made fully covered. With 128 rows, row 0
// lies 1/256 of the way to `bottom`, not at `top` itself.
void Canvas::verticalGradient(const Colour& top, const Colour& bottom) {
  for (int y = 0; y < height_; ++y) {
    const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(height_);
    const std::array<float, 3> c = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                    top.b + (bottom.b - top.b) * t};
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_, c);
    std::fill_n(coverage_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_, 1.0f);
  }
}

// The pixel box is widened by one and clipped to the canvas. The fade falls off quadratically: at
// half the radius, d = 0.5, the share is 0.25 times alpha.
void Canvas::glow(Point centre, float radius, const Colour& colour) {
  const int x0 = std::max(0, static_cast<int>((centre.x - radius) / unitsPerPixelX_));
  const int x1 = std::min(width_ - 1, static_cast<int>((centre.x + radius) / unitsPerPixelX_) + 1);
  const int y0 = std::max(0, static_cast<int>((centre.y - radius) / unitsPerPixelY_));
  const int y1 = std::min(height_ - 1, static_cast<int>((centre.y + radius) / unitsPerPixelY_) + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) * unitsPerPixelX_ - centre.x;
      const float dy = (static_cast<float>(y) + 0.5f) * unitsPerPixelY_ - centre.y;
      const float d = std::sqrt(dx * dx + dy * dy) / radius;
      if (d >= 1.0f) continue;
      const float fade = (1.0f - d) * (1.0f - d) * colour.a;
      blend(static_cast<std::size_t>(y) * width_ + x, colour, fade);
    }
  }
}

void Canvas::shape(Point lo, Point hi, const Colour& colour,
                   const std::function<bool(float, float)>& inside) {
  shadedShape(lo, hi, [&](float) { return colour; }, inside);
}

void Canvas::shadedShape(Point lo, Point hi, const std::function<Colour(float)>& colourAt,
                         const std::function<bool(float, float)>& inside) {
  // Bounding box corners are converted to pixels by flooring and clipped to the canvas, so shapes
  // partly off the canvas paint only their visible part.
  const int x0 = std::max(0, static_cast<int>(std::floor(lo.x / unitsPerPixelX_)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::floor(hi.x / unitsPerPixelX_)));
  const int y0 = std::max(0, static_cast<int>(std::floor(lo.y / unitsPerPixelY_)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::floor(hi.y / unitsPerPixelY_)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int hits = 0;
      // A 4 x 4 grid of samples at sub-pixel centres. For example, 6 hits give a blend share of
      // 6/16 times alpha.
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const float ux = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) * unitsPerPixelX_;
          const float uy = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) * unitsPerPixelY_;
          if (inside(ux, uy)) ++hits;
        }
      }
      if (hits == 0) continue;
      // The shade is chosen once per pixel, from the y of the pixel row's centre in units.
      const Colour colour = colourAt((static_cast<float>(y) + 0.5f) * unitsPerPixelY_);
      blend(static_cast<std::size_t>(y) * width_ + x, colour, static_cast<float>(hits) / 16.0f * colour.a);
    }
  }
}

void Canvas::disc(Point c, float radius, const Colour& colour) {
  const float r2 = radius * radius;
  shape({c.x - radius, c.y - radius}, {c.x + radius, c.y + radius}, colour,
        [&](float x, float y) { return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r2; });
}

void Canvas::ring(Point c, float inner, float outer, const Colour& colour) {
  const float i2 = inner * inner;
  const float o2 = outer * outer;
  shape({c.x - outer, c.y - outer}, {c.x + outer, c.y + outer}, colour, [&](float x, float y) {
    const float d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
    return d2 >= i2 && d2 <= o2;
  });
}

void Canvas::polygon(const std::vector<Point>& corners, const Colour& colour) {
  if (corners.size() < 3) return;
  Point lo = corners[0];
  Point hi = corners[0];
  for (const Point& p : corners) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  shape(lo, hi, colour, [&](float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const Point& a = corners[i];
      const Point& b = corners[j];
      // Even-odd crossing test: each edge crossing the point's horizontal line to its right flips
      // `in`. The strict/loose y comparison counts a vertex shared by two edges once.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  });
}

// Every point within half the width of the segment counts, so the stroke has round ends.
void Canvas::line(Point from, Point to, float width, const Colour& colour) {
  const float h = width * 0.5f;
  shape({std::min(from.x, to.x) - h, std::min(from.y, to.y) - h},
        {std::max(from.x, to.x) + h, std::max(from.y, to.y) + h}, colour,
        [&](float x, float y) { return distanceToSegment(x, y, from, to) <= h; });
}

void Canvas::polyline(const std::vector<Point>& points, float width, const Colour& colour) {
  if (points.size() < 2) return;
  const float h = width * 0.5f;
  Point lo = points[0];
  Point hi = points[0];
  for (const Point& p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // One pass over the joined strokes, so that overlaps do not darken.
  shape({lo.x - h, lo.y - h}, {hi.x + h, hi.y + h}, colour, [&](float x, float y) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (distanceToSegment(x, y, points[i - 1], points[i]) <= h) return true;
    }
    return false;
  });
}

void Canvas::rectangle(Point from, Point to, const Colour& colour) {
  polygon({from, {to.x, from.y}, to, {from.x, to.y}}, colour);
}

namespace {

// Whether (x, y) lies inside the rectangle [from, to] with corners rounded
// by `radius`, grown by `grow`.
bool insideRounded(float x, float y, Point from, Point to, float radius, float grow) {
  // Clamping finds the nearest point of the rectangle shrunk by the radius; the distance to it
  // decides. With `grow` the same rounded outline is widened outward by that much.
  const float cx = std::clamp(x, from.x + radius, to.x - radius);
  const float cy = std::clamp(y, from.y + radius, to.y - radius);
  const float dx = x - cx;
  const float dy = y - cy;
  const float r = radius + grow;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

void Canvas::roundedRectangle(Point from, Point to, float radius, const std::function<Colour(float)>& shade) {
  // The span guard keeps a flat rectangle from dividing by zero. Shade receives 0 at the top edge
  // and 1 at the bottom.
  const float span = std::max(to.y - from.y, 1e-6f);
  shadedShape(
      from, to, [&](float y) { return shade(std::clamp((y - from.y) / span, 0.0f, 1.0f)); },
      [&](float x, float y) { return insideRounded(x, y, from, to, radius, 0.0f); });
}

// A band of the given width around the rounded outline: inside the grown shape but not inside the
// plain one.
void Canvas::roundedFrame(Point from, Point to, float radius, float width, const Colour& colour) {
  shape({from.x - width, from.y - width}, {to.x + width, to.y + width}, colour, [&](float x, float y) {
    return insideRounded(x, y, from, to, radius, width) && !insideRounded(x, y, from, to, radius, 0.0f);
  });
}

// The two arm ends lie half the size back along the direction and half the size to each side. A
// zero direction draws nothing.
void Canvas::chevron(Point tip, Point direction, float size, float width, const Colour& colour) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (length <= 0.0f) return;
  const Point d = {direction.x / length, direction.y / length};
  const Point side = {-d.y, d.x};
  const float back = size * 0.5f;
  const Point left = {tip.x - d.x * back + side.x * back, tip.y - d.y * back + side.y * back};
  const Point right = {tip.x - d.x * back - side.x * back, tip.y - d.y * back - side.y * back};
  polyline({left, tip, right}, width, colour);
}

// Each character advances six cells, five of glyph and one of gap, which is the width title() in
// CatalogueArt centres on.
void Canvas::text(Point at, float cell, const char* text, const Colour& colour) {
  for (int i = 0; text[i] != '\0'; ++i) {
    const float left = at.x + static_cast<float>(i) * 6.0f * cell;
    const Glyph* glyph = glyphOf(text[i]);
    if (glyph == nullptr) continue;
    shape({left, at.y}, {left + 5.0f * cell, at.y + 7.0f * cell}, colour, [&](float x, float y) {
      const int column = static_cast<int>((x - left) / cell);
      const int row = static_cast<int>((y - at.y) / cell);
      if (column < 0 || column > 4 || row < 0 || row > 6) return false;
      // Bit 4 holds the leftmost column, so column c is read by shifting right by 4 - c.
      return (glyph->rows[row] >> (4 - column) & 1) != 0;
    });
  }
}

// Values are clamped to [0, 1] and rounded to bytes; coverage is dropped, so uncovered pixels show
// their RGB as is.
JyTool::NetpbmImage Canvas::image() const {
  JyTool::NetpbmImage out;
  out.width = width_;
  out.height = height_;
  out.rgb = true;
  out.pixels.reserve(pixels_.size() * 3);
  for (const std::array<float, 3>& p : pixels_) {
    for (const float v : p)
      out.pixels.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)));
  }
  return out;
}

// Four bytes a pixel, R, G, B and then coverage as alpha, all clamped and rounded like image().
std::vector<std::uint8_t> Canvas::rgba() const {
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * 4);
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    for (const float v : pixels_[i]) out.push_back(byte(v));
    out.push_back(byte(coverage_[i]));
  }
  return out;
}

}  // namespace DemoTable
