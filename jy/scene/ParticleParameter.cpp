/*
 * Reads a curve from a stream, then evaluates it, integrates it and finds its peak. segmentAt
 * picks the segment for an x, and onSegment evaluates that segment's line. integrate_ sums
 * trapezoids over the segments it spans, and maximumOnUnit checks the two ends and the inner keys.
 * Each falls back to the start-end line when there are no keys.
 */
#include "jy/scene/ParticleParameter.h"

#include <algorithm>

#include "jy/io/InputStream.h"

namespace Jy::Fp {

bool ParticleParameter::load(InputStream& stream, std::int32_t maxKeys) {
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  if (n == 0) {
    if (!stream.mayHold_(8)) return false;
    start = stream.fread_float();
    end = stream.fread_float();
    keys.destroy();
    return true;
  }
  // The byte check is done in 64 bits, so a count near 2^32 times 8 cannot wrap.
  if (n > static_cast<std::uint32_t>(maxKeys) || !stream.mayHold_(std::int64_t{n} * 8)) return false;
  // Keys go to a local array first, so a failure part way through leaves the keys as they were.
  DynamicArray<Key> read;
  read.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    Key key;
    key.time = stream.fread_float();
    key.value = stream.fread_float();
    // The searches walk forward: times that go down would be skipped.
    if (i > 0 && key.time < read.items[i - 1].time) return false;
    read.add(key);
  }
  keys = read;
  return true;
}

std::int32_t ParticleParameter::segmentAt(float x) const {
  std::int32_t i = 1;
  while (i < keys.count - 1 && keys.items[i].time < x) ++i;
  return i - 1;
}

float ParticleParameter::onSegment(std::int32_t segment, float x) const {
  if (keys.count < 2) return keys.items[0].value;
  const Key& a = keys.items[segment];
  const Key& b = keys.items[segment + 1];
  const float span = b.time - a.time;
  if (span == 0.0f) return b.value;
  return a.value + (b.value - a.value) * (x - a.time) / span;
}

float ParticleParameter::integrate_(float a, float b) const {
  if (a == b) return 0.0f;
  // A line's average over [a, b] is its value at the midpoint (a + b) / 2.
  if (keys.count == 0) return (b - a) * (start + (end - start) * (a + b) * 0.5f);
  if (keys.count == 1) return (b - a) * keys.items[0].value;
  // a's segment ends at the first key above a; b's at the first key at or
  // past b.
  std::int32_t first = 1;
  while (first < keys.count - 1 && keys.items[first].time <= a) ++first;
  const std::int32_t last = segmentAt(b) + 1;
  const float fa = onSegment(first - 1, a);
  const float fb = onSegment(last - 1, b);
  // Both ends lie in one segment, so one trapezoid is enough. Keys (0, 0) and (1, 2) over [0, 1]
  // give first = last = 1 and 1 × (0 + 2) / 2 = 1.
  if (first >= last) return (b - a) * (fa + fb) * 0.5f;
  float sum = (keys.items[first].time - a) * (fa + keys.items[first].value) * 0.5f;
  for (std::int32_t i = first + 1; i < last; ++i) {
    sum += (keys.items[i].time - keys.items[i - 1].time) * (keys.items[i].value + keys.items[i - 1].value) *
           0.5f;
  }
  return sum + (b - keys.items[last - 1].time) * (keys.items[last - 1].value + fb) * 0.5f;
}

float ParticleParameter::maximumOnUnit() const {
  if (keys.count == 0) return std::max(start, end);
  // A piecewise-linear curve peaks at a key or at an end of [0, 1].
  float peak = std::max(evaluate(0.0f), evaluate(1.0f));
  for (const Key& key : keys) {
    // Keys outside (0, 1) lie beyond the unit range, and the curve there is covered by its values
    // at 0 and 1.
    if (key.time > 0.0f && key.time < 1.0f) peak = std::max(peak, key.value);
  }
  return peak;
}

}  // namespace Jy::Fp
