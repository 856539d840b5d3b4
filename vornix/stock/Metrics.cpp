/*
 * Implements the metric geometries and the MetricList lookup. Each metric answers a signed
 * distance, a normalized value inside its range, and a nearness test. The list returns shared
 * prototypes that callers copy through CreateInstance.
 */
#include "vornix/stock/Metrics.h"

#include <algorithm>
#include <cmath>

PlatformLib::PPtr<Metric> Metric::CreateInstance(float rangeMin, float rangeMax) const {
  PlatformLib::PPtr<Metric> metric = Create();
  metric->Init(rangeMin, rangeMax);
  return metric;
}

float LinearMetric::Normalize(float x) const {
  // A NaN x fails the comparison and becomes max before the lower clamp. Example: range 0 to 10
  // with x 12 gives 10.
  const float t = max > x ? x : max;
  return t > min ? t : min;
}

bool LinearMetric::Near(float a, float b, float eps) const { return std::fabs(a - b) < eps; }

float LinearElasticMetric::Normalize(float x) const {
  if (!(max > min)) return min;
  // A couple of plain reflections keep values near the range exact.
  for (int i = 0; i < 4; ++i) {
    if (x < min) {
      // Reflection about min. Example: range 0 to 10 with x -3 gives 3.
      x = 2.0f * min - x;
    } else if (x > max) {
      x = 2.0f * max - x;
    } else {
      return x;  // NaN included
    }
  }
  // Farther out: reflection repeats with period 2 (max - min).
  const float width = max - min;
  const float twice = 2.0f * width;
  // Example: range 0 to 10 with x 13 gives offset 13, which exceeds width, so the result is 20 -
  // 13 = 7.
  float offset = std::fmod(x - min, twice);
  if (offset < 0.0f) offset += twice;
  if (offset > width) offset = twice - offset;
  if (std::isnan(offset)) return min;  // an infinite value has no place
  return std::clamp(min + offset, min, max);
}

float CircularMetric::Distance(float a, float b) const {
  const float d = Difference(a, b);
  const float alt = std::fabs(std::fabs(d) - period);
  const float wrapped = d > 0.0f ? -alt : alt;
  // Example: period 360 with a 350 and b 10 gives d 340 and alt 20, so the result is -20. At d 180
  // neither side is shorter, and the wrapped -180 is returned.
  return std::fabs(d) < alt ? d : wrapped;
}

float CircularMetric::Normalize(float x) const {
  if (period == 0.0f) return start;
  const float d = x - start;
  if (d >= 0.0f) return start + std::fmod(d, period);
  // Example: start 0, period 360, x -30 gives 330. An exact negative multiple such as -360 gives
  // start + period rather than start.
  return start + (period - std::fmod(-d, period));
}

bool CircularMetric::Near(float a, float b, float eps) const {
  const float gap = std::fabs(a - b);
  return gap < eps || std::fabs(period - gap) < eps;
}

float CWMetric::Distance(float a, float b) const {
  const float d = Difference(a, b);
  // Example: period 360 with a 10 and b 350 gives -340. A positive d of 20 gives -340.
  return d <= 0.0f ? d : -std::fabs(std::fabs(d) - period);
}

float CCWMetric::Distance(float a, float b) const {
  const float d = Difference(a, b);
  return d >= 0.0f ? d : std::fabs(std::fabs(d) - period);
}

VXStr MetricList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"Linear", "LinearElastic", "Circular", "CircularCW",
                                              "CircularCCW"};
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

namespace {

// A prototype holds one reference of its own, so no user can free it.
Metric* Kept(Metric* metric) {
  metric->AddRef();
  return metric;
}

}  // namespace

Metric* MetricList::GetValue(std::uint32_t index) {
  // A function-local static, so all five prototypes are built together on the first call.
  static Metric* const kPrototypes[kCount] = {Kept(new LinearMetric()), Kept(new LinearElasticMetric()),
                                              Kept(new CircularMetric()), Kept(new CWMetric()),
                                              Kept(new CCWMetric())};
  return index < kCount ? kPrototypes[index] : nullptr;
}
