#pragma once

// What the replay tests read of the HUD in a picture of the real program.

#include <cstdlib>

#include "tests/support/PictureFile.h"

namespace HudPixels {

// The palette's yellow of the display's dots, lit or not.
template <class Pixel>
bool isDisplayYellow(const Pixel& p) {
  return p[2] <= 24 && p[0] >= 40 && std::abs(p[0] - p[1]) <= 16;
}

// Pixels of the HUD's dot-matrix display (its dots, lit or not, in the
// palette's yellow) in the picture's top quarter, where the layout puts it
// over the table; the table's own display lies at the foot of its model.
inline int hudDisplayPixels(const PictureFile& picture) {
  int n = 0;
  for (int y = 0; y < picture.height / 4; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      n += isDisplayYellow(picture.at(x, y));
    }
  }
  return n;
}

}  // namespace HudPixels
