#pragma once

// What the replay tests read of the HUD in a picture of the real program.

#include <algorithm>
#include <cstdlib>

#include "tests/support/PictureFile.h"

namespace HudPixels {

// The palette's yellow of the display's dots, lit or not.
template <class Pixel>
bool isDisplayYellow(const Pixel& p) {
  return p[2] <= 24 && p[0] >= 40 && std::abs(p[0] - p[1]) <= 16;
}

// The picture's top rows, where the layout puts the HUD's display over the
// table (beside the icons, or below them on a narrow screen); the table's
// own display lies at the foot of its model.
inline int hudRows(const PictureFile& picture) { return picture.height * 2 / 5; }

// Pixels of the HUD's dot-matrix display (its dots in the palette's
// yellow) in the HUD's rows from `top` to before `end` (-1: all of them).
inline int hudDisplayPixels(const PictureFile& picture, int top = 0, int end = -1) {
  int n = 0;
  const int last = end < 0 ? hudRows(picture) : std::min(end, hudRows(picture));
  for (int y = std::max(top, 0); y < last; ++y) {
    for (int x = 0; x < picture.width; ++x) n += isDisplayYellow(picture.at(x, y));
  }
  return n;
}

}  // namespace HudPixels
