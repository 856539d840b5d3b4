#pragma once

// A small painter for generated textures: an RGB canvas whose shapes are
// given in the caller's units (metres on a playfield) and blended over what
// is there with their coverage, found by 4 x 4 supersampling of each pixel
// the shape's bounds touch. Rows run top to bottom, as texture files store
// them. The same calls always give the same pixels. A clear canvas starts
// with nothing painted (no coverage), for pictures drawn over others.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/jyt/JytWriter.h"

namespace DemoTable {

struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// An 8-bit colour at the given opacity.
constexpr Colour rgb(int r, int g, int b, float a = 1.0f) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a};
}

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

class Canvas {
 public:
  // `width` x `height` pixels showing [0, spanX] x [0, spanY] of the
  // caller's units.
  Canvas(int width, int height, float spanX, float spanY);
  // The same, every pixel transparent until a shape covers it.
  static Canvas clear(int width, int height, float spanX, float spanY);

  int width() const { return width_; }
  int height() const { return height_; }

  // Every pixel from the colour at y = 0 to the colour at y = spanY.
  void verticalGradient(const Colour& top, const Colour& bottom);
  // A round light: the colour at the centre fading out to nothing at the
  // radius (smoothly).
  void glow(Point centre, float radius, const Colour& colour);

  void disc(Point centre, float radius, const Colour& colour);
  void ring(Point centre, float inner, float outer, const Colour& colour);
  // The polygon's inside by the even-odd rule.
  void polygon(const std::vector<Point>& corners, const Colour& colour);
  // A stroke of the given width with round ends.
  void line(Point from, Point to, float width, const Colour& colour);
  // Round-ended strokes along the points.
  void polyline(const std::vector<Point>& points, float width, const Colour& colour);
  void rectangle(Point from, Point to, const Colour& colour);
  // A rectangle with corners rounded by `radius`, each row in the colour
  // `shade` gives for its place from the upper edge (0) to the lower (1).
  void roundedRectangle(Point from, Point to, float radius, const std::function<Colour(float)>& shade);
  // The band between a rounded rectangle and the same grown by `width`.
  void roundedFrame(Point from, Point to, float radius, float width, const Colour& colour);
  // A chevron pointing from its open end towards `tip`, `size` across.
  void chevron(Point tip, Point direction, float size, float width, const Colour& colour);
  // Capital letters, digits and spaces of a 5 x 7 dot font, `cell` units a
  // dot, starting at the top left corner `at`; other characters are gaps.
  void text(Point at, float cell, const char* text, const Colour& colour);

  // The picture as an RGB image, rows top to bottom.
  JyTool::NetpbmImage image() const;
  // The picture as RGBA bytes with its coverage as alpha, rows top to
  // bottom.
  std::vector<std::uint8_t> rgba() const;

 private:
  // Blends `colour` into every pixel by the share of its 16 samples that
  // `inside` accepts, over the pixels of the box [lo, hi] (in units).
  void shape(Point lo, Point hi, const Colour& colour, const std::function<bool(float, float)>& inside);
  // The same with the colour of each pixel row given by its height (units).
  void shadedShape(Point lo, Point hi, const std::function<Colour(float)>& colourAt,
                   const std::function<bool(float, float)>& inside);
  // Lays `colour` over pixel `index` by `share` of its area.
  void blend(std::size_t index, const Colour& colour, float share);

  int width_;
  int height_;
  float unitsPerPixelX_;
  float unitsPerPixelY_;
  std::vector<std::array<float, 3>> pixels_;
  std::vector<float> coverage_;
};

}  // namespace DemoTable
