#pragma once

// One cubic segment of a Bezier channel in polynomial form: for s in [0, 1]
// the time is start + c1 s + c2 s^2 + c3 s^3 and the value
// d0 + d1 s + d2 s^2 + d3 s^3. The point and vector Bezier kinds use three
// of these per key; the float kind one.

namespace Jy {

struct BezierSegmentChannel_float {
  float start, c1, c2, c3, d0, d1, d2, d3;

  float end() const { return (start + c1) + (c2 + c3); }
  // The value at s = 1.
  float endValue() const { return ((d0 + d1) + d2) + d3; }

  // The value at time t inside the segment: s is found by exactly 20 steps
  // of bisection on time(s) = t, and the value is taken at the last s tried
  // (not at the middle of the final interval). Every operation is spelled
  // out so that the result is the same bits everywhere.
  float solve(float t) const;
};

static_assert(sizeof(BezierSegmentChannel_float) == 32);

}  // namespace Jy
