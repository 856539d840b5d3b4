#pragma once

namespace Host {

// A rectangle in whole units (screen units or pixels), x to the right and y
// downward from the top left.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const Rect&) const = default;
};

// Where the picture goes in an area: the largest rectangle of the picture's
// shape (shapeWidth : shapeHeight) that fits, centred, with bars on the two
// sides it does not fill (a letterbox). Edges are rounded down, so the
// rectangle never leaves the area. An area or shape without a positive size
// gives the whole area.
//
// One transform serves both ways: the window draws the picture there, and
// the mouse and touch positions are read back through it.
Rect fitPicture(const Rect& area, int shapeWidth, int shapeHeight);

}  // namespace Host
