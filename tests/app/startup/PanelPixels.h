#pragma once

// What the replay tests read of the menus' painted panel (the kit's deep
// blue, framed by a lighter rim) in a picture of the real program whose
// menus' camera shows the kit's -extent..extent across, centred.

#include <algorithm>
#include <cmath>

#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiPack.h"

namespace PanelPixels {

// A box of a picture in pixels: [left, right) x [top, bottom).
struct Box {
  int left, top, right, bottom;
};

// The box of the kit's rectangle from `left` to `right` across and from
// `bottom` to `top` up (GUI units).
inline Box kitBox(const PictureFile& picture, float left, float right, float top, float bottom) {
  const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
  const auto x = [&](float v) { return static_cast<int>(std::lround(picture.width / 2.0 + v * unit)); };
  const auto y = [&](float v) { return static_cast<int>(std::lround(picture.height / 2.0 - v * unit)); };
  return {x(left), y(top), x(right), y(bottom)};
}

inline int pixelsOf(const PictureFile& picture, float units) {
  return static_cast<int>(std::lround(units * picture.width / (2.0 * GuiPack::kCameraExtent)));
}

// The panel's blue, its rim's lighter blue and its bevel's shades; neither
// a light caption, a table's picture nor the dimmed table.
template <class Pixel>
bool isPanelBlue(const Pixel& p) {
  return p[2] >= p[0] + 30 && p[2] >= p[1] + 25;
}

// The pixels of the panel's rim band (from 0.05 to 0.2 units inside its
// edges, where its painted frame runs; the rounded corners left out) that
// are not the panel's: a text or a picture standing on the rim.
inline int onTheRim(const PictureFile& picture, const Box& panel) {
  const int inset = pixelsOf(picture, 0.05f), inner = pixelsOf(picture, 0.2f);
  const int cornerX = pixelsOf(picture, 0.3f), cornerY = pixelsOf(picture, 0.45f);
  int count = 0;
  for (int y = std::max(panel.top, 0); y < std::min(panel.bottom, picture.height); ++y)
    for (int x = std::max(panel.left, 0); x < std::min(panel.right, picture.width); ++x) {
      const bool inside = x >= panel.left + inner && x < panel.right - inner && y >= panel.top + inner &&
                          y < panel.bottom - inner;
      const bool edge = x < panel.left + inset || x >= panel.right - inset || y < panel.top + inset ||
                        y >= panel.bottom - inset;
      const bool corner = (x < panel.left + cornerX || x >= panel.right - cornerX) &&
                          (y < panel.top + cornerY || y >= panel.bottom - cornerY);
      if (inside || edge || corner) continue;
      count += isPanelBlue(picture.at(x, y)) ? 0 : 1;
    }
  return count;
}

// The share of a box's pixels in the panel's blue.
inline double blueShare(const PictureFile& picture, const Box& box) {
  int blue = 0, all = 0;
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture.height); ++y)
    for (int x = std::max(box.left, 0); x < std::min(box.right, picture.width); ++x) {
      ++all;
      blue += isPanelBlue(picture.at(x, y)) ? 1 : 0;
    }
  return all == 0 ? 0.0 : static_cast<double>(blue) / all;
}

}  // namespace PanelPixels
