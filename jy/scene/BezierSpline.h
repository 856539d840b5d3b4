#pragma once

// Three-dimensional spline curves evaluated by t from 0 (start) to 1 (end).
// The Bezier kind is a chain of cubic segments of equal parameter length,
// each stored as polynomial coefficients per axis.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"

namespace Jy {

class InputStream;
class ModelMeta;
class Spline3_float;

// Builds a spline from its record; null when the record is unusable. The
// base serves the abstract root.
class Spline3_float_creator {
 public:
  Spline3_float_creator() = default;
  virtual ~Spline3_float_creator() = default;
  virtual Spline3_float* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  Spline3_float_creator(const Spline3_float_creator&) = default;
  Spline3_float_creator& operator=(const Spline3_float_creator&) = default;
};

class Spline3_float : public TypeInfoableRoot<0x10000, Spline3_float, Spline3_float_creator> {
 public:
  static constexpr const char* typeInfoName = "Spline3_float";

  Spline3_float() = default;
  virtual ~Spline3_float() = default;
  Spline3_float(const Spline3_float&) = delete;
  Spline3_float& operator=(const Spline3_float&) = delete;

  virtual Spline3_float* clone() const = 0;
  virtual Point3_float getByT_float(float t) const = 0;

  // Reads a u32 type id and the record of that kind. True with a new
  // spline, or with null for id 0; false for an unknown or abstract kind and
  // for an unusable record.
  static bool ecreateStored(InputStream& stream, ModelMeta& meta, Spline3_float*& spline);
};

class BezierSpline3_float_creator : public Spline3_float_creator {
 public:
  Spline3_float* create(InputStream& stream, ModelMeta& meta) const override;
};

class BezierSpline3_float
    : public TypeInfoableDerived<0x10001, Spline3_float, BezierSpline3_float, BezierSpline3_float_creator> {
 public:
  static constexpr const char* typeInfoName = "BezierSpline3_float";

  // Per axis x, y, z the coefficients a0..a3 of a0 + a1·u + a2·u² + a3·u³.
  struct Segment {
    float c[12];
  };

  DynamicArray<Segment> segments;

  BezierSpline3_float() = default;

  // Reads the segment count and the segments; false (the spline unchanged)
  // when the count cannot be right for the data left.
  bool load_(InputStream& stream);

  BezierSpline3_float* clone() const override;
  // t outside [0, 1] is clamped into it (a NaN counts as 0); a spline
  // without segments gives the origin.
  Point3_float getByT_float(float t) const override;
};

}  // namespace Jy
