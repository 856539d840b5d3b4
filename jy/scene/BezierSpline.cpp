/*
 * Reads Bezier splines from model files and evaluates them. ecreateStored passes the stream and
 * this root's type info to the shared stored-record reader. The Bezier creator builds a spline,
 * fills it with load_ and hands it out only when loading succeeded; the unique_ptr frees it
 * otherwise. getByT_float spreads t over equal-length segments and evaluates the chosen segment's
 * cubic once per axis.
 */
#include "jy/scene/BezierSpline.h"

#include <cmath>
#include <limits>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/StoredRecord.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink {
const std::uint8_t bezierSplines = 1;
}  // namespace Jy::ForceLink

namespace Jy {

namespace {

// The array is never read; it only takes the address of the Bezier kind's type info.
[[maybe_unused]] const TypeInfo* const registered[] = {&BezierSpline3_float::staticTypeInfo()};

}  // namespace

Spline3_float* Spline3_float_creator::create(InputStream&, ModelMeta&) const {
  // The abstract root has no record of its own.
  return nullptr;
}

bool Spline3_float::ecreateStored(InputStream& stream, ModelMeta& meta, Spline3_float*& spline) {
  return ecreateStoredRecord<Spline3_float_creator>(staticTypeInfo(), stream, spline, meta);
}

Spline3_float* BezierSpline3_float_creator::create(InputStream& stream, ModelMeta&) const {
  std::unique_ptr<BezierSpline3_float> spline(new BezierSpline3_float);
  if (!spline->load_(stream)) return nullptr;
  return spline.release();
}

bool BezierSpline3_float::load_(InputStream& stream) {
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  constexpr std::int64_t segmentBytes = sizeof(Segment);
  // A segment is 12 floats, 48 bytes, so n may be at most 44739242 before the byte count passes
  // the s32 range; a larger n, such as 50000000, is refused before any allocation.
  if (n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() / segmentBytes) ||
      !stream.mayHold_(std::int64_t{n} * segmentBytes)) {
    return false;
  }
  const auto count = static_cast<std::int32_t>(n);
  // With an unchanged count the existing segments are reused and simply overwritten.
  if (count != segments.count) {
    segments.destroy();
    segments.resize_tight(count);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    for (float& c : segments.items[i].c) c = stream.fread_float();
  }
  return true;
}

BezierSpline3_float* BezierSpline3_float::clone() const {
  auto* copy = new BezierSpline3_float;
  copy->segments = segments;
  return copy;
}

Point3_float BezierSpline3_float::getByT_float(float t) const {
  const std::int32_t n = segments.count;
  if (n == 0) return {0.0f, 0.0f, 0.0f};
  // Clamping keeps the segment index inside the array.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // Example: with n = 4 and t = 0.6, nt = 2.4, so i = 2 and u = 0.4. At t = 1, i = 4 = n, which
  // the branch below handles.
  const float nt = static_cast<float>(n) * t;
  auto i = static_cast<std::int32_t>(std::floor(nt));
  if (i >= n) {
    const float* c = segments.items[n - 1].c;
    // At u = 1 the cubic equals the sum of its four coefficients, so this is the end point of the
    // last segment.
    return {c[0] + c[1] + c[2] + c[3], c[4] + c[5] + c[6] + c[7], c[8] + c[9] + c[10] + c[11]};
  }
  const float u = nt - static_cast<float>(i);
  const float* c = segments.items[i].c;
  return {((c[3] * u + c[2]) * u + c[1]) * u + c[0], ((c[7] * u + c[6]) * u + c[5]) * u + c[4],
          ((c[11] * u + c[10]) * u + c[9]) * u + c[8]};
}

}  // namespace Jy
