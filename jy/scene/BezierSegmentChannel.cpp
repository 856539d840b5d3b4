#include "jy/scene/BezierSegmentChannel.h"

// The bisection must not be turned into fused operations: the stored curves
// were solved with separate multiplies and adds.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace Jy {

float BezierSegmentChannel_float::solve(float t) const {
  const float offset = start - t;
  float lo = 0.0f;
  float hi = 1.0f;
  float fLo = offset;
  float s = 0.0f;
  for (int step = 0; step < 20; ++step) {
    s = (lo + hi) * 0.5f;
    const float f = (c3 * s + c2) * (s * s) + (c1 * s + offset);
    if (f * fLo > 0.0f) {
      lo = s;
      fLo = f;
    } else {
      hi = s;
    }
  }
  return (d3 * s + d2) * (s * s) + (d1 * s + d0);
}

}  // namespace Jy
