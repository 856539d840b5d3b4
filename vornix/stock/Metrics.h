#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "vornix/VXEnumPVP.h"

// The geometries an interpolator moves a value in: a clamped line, a line
// that reflects values back from its ends, a circle that wraps, and circles
// travelled one way only. Distance(a, b) is signed; an interpolator steps
// against its sign.
class Metric : public PlatformLib::ReferenceCountedObject {
 public:
  float min = 0.0f;
  float max = 0.0f;

  // A new metric of the same class, not yet given a range.
  virtual PlatformLib::PPtr<Metric> Create() const = 0;
  // Create, then Init with the range.
  PlatformLib::PPtr<Metric> CreateInstance(float rangeMin, float rangeMax) const;
  virtual void Init(float rangeMin, float rangeMax) {
    min = rangeMin;
    max = rangeMax;
  }
  virtual float Distance(float a, float b) const = 0;
  virtual float Normalize(float x) const = 0;
  virtual bool Near(float a, float b, float eps) const = 0;
};

class LinearMetric : public Metric {
 public:
  PlatformLib::PPtr<Metric> Create() const override { return new LinearMetric(); }
  float Distance(float a, float b) const override { return a - b; }
  // A clamp into the range.
  float Normalize(float x) const override;
  bool Near(float a, float b, float eps) const override;
};

class LinearElasticMetric : public LinearMetric {
 public:
  PlatformLib::PPtr<Metric> Create() const override { return new LinearElasticMetric(); }
  // Reflected at the ends until inside; an empty or inverted range answers
  // min, a value far outside is folded first.
  float Normalize(float x) const override;
};

// The circle of circumference max - min starting at min.
class CircularMetric : public Metric {
 public:
  float start = 0.0f;
  float period = 0.0f;

  PlatformLib::PPtr<Metric> Create() const override { return new CircularMetric(); }
  // Sets start and period only.
  void Init(float rangeMin, float rangeMax) override {
    start = rangeMin;
    period = rangeMax - rangeMin;
  }
  // The shorter way round; half a period goes the wrapped way.
  float Distance(float a, float b) const override;
  // Wrapped onto the circle; a circle of period 0 is its start.
  float Normalize(float x) const override;
  bool Near(float a, float b, float eps) const override;

 protected:
  float Difference(float a, float b) const { return (a - start) - (b - start); }
};

// Clockwise: distances never positive, so motion only goes upwards.
class CWMetric : public CircularMetric {
 public:
  PlatformLib::PPtr<Metric> Create() const override { return new CWMetric(); }
  float Distance(float a, float b) const override;
};

// Counter-clockwise: distances never negative, so motion only goes down.
class CCWMetric : public CircularMetric {
 public:
  PlatformLib::PPtr<Metric> Create() const override { return new CCWMetric(); }
  float Distance(float a, float b) const override;
};

// The choice of metric as a script property: five shared prototypes, made
// together on first use and kept for the run; an object makes its own
// working metric from one with CreateInstance.
struct MetricList {
  static constexpr std::uint32_t kCount = 5;
  static constexpr const char* kSignature = "Metric";
  static VXStr GetLabel(std::uint32_t index);
  static Metric* GetValue(std::uint32_t index);
  static Metric* Invalid() { return nullptr; }
};

using VXMetricPVP = VXEnumPVP<MetricList, Metric*>;
