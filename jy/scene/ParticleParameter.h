#pragma once

// One curve of a particle emitter: the straight line from a start value at 0
// to an end value at 1, or piecewise linear through keys in ascending time.
// Values below the first key follow the first segment's line, values past
// the last key the last segment's. One key is a constant; a segment whose
// two keys share a time takes the later key's value.

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace Jy {
class InputStream;
}

namespace Jy::Fp {

class ParticleParameter {
 public:
  struct Key {
    float time;
    float value;
  };

  float start = 0.0f;
  float end = 0.0f;
  DynamicArray<Key> keys;

  bool hasKeys() const { return keys.count > 0; }

  // A u32 key count n; for 0 the start and end values (and no keys), else n
  // (time, value) pairs, the start and end values kept. False, with the
  // curve unchanged, when the record is shorter than it says, holds more
  // than maxKeys keys or its times go down.
  bool load(InputStream& stream, std::int32_t maxKeys);

  float evaluate(float x) const {
    if (keys.count == 0) return start + (end - start) * x;
    return onSegment(segmentAt(x), x);
  }
  // The exact integral from a to b (a <= b).
  float integrate_(float a, float b) const;
  // The segment whose end key is the first one from the second at or past
  // x: key i - 1 to key i for the answer i - 1. 0 with fewer than two keys.
  std::int32_t segmentAt(float x) const;
  // The segment's line at x.
  float onSegment(std::int32_t segment, float x) const;
  // The largest value the curve takes over [0, 1] (for a rate, the densest
  // emission).
  float maximumOnUnit() const;
};

}  // namespace Jy::Fp
