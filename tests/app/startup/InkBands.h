#pragma once

// Lines of type in a picture of the real program: the bands of rows that
// hold ink, as the replay tests measure a text's size and place.

#include <algorithm>

#include "tests/support/PictureFile.h"

namespace InkBands {

struct Bands {
  int count = 0;              // bands of consecutive rows holding ink
  int tallest = 0;            // the tallest band's rows
  int nearestSide = 1 << 30;  // how near the box's left or right side the ink comes
};

// Within [left, right) x [top, bottom), clipped to the picture, the bands
// of rows in which `ink` accepts a pixel (`picture.at(x, y)`).
template <class Ink>
Bands of(const PictureFile& picture, int left, int top, int right, int bottom, Ink ink) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, picture.width);
  bottom = std::min(bottom, picture.height);
  Bands out;
  int start = -1;
  for (int y = top; y <= bottom; ++y) {
    int first = -1, last = -1;
    if (y < bottom)
      for (int x = left; x < right; ++x)
        if (ink(picture.at(x, y))) {
          if (first < 0) first = x;
          last = x;
        }
    if (first >= 0) {
      out.nearestSide = std::min({out.nearestSide, first - left, right - 1 - last});
      if (start < 0) start = y;
    } else if (start >= 0) {
      ++out.count;
      out.tallest = std::max(out.tallest, y - start);
      start = -1;
    }
  }
  return out;
}

}  // namespace InkBands
