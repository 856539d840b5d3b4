#include "jy/scene/TransformableSpline.h"

#include "jy/io/InputStream.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/ForceLink.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t splineNodes = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&Transformable_Spline3::staticTypeInfo()};

}  // namespace

Transformable_Spline3::~Transformable_Spline3() {
  for (Spline3_float* spline : splines) delete spline;
}

bool Transformable_Spline3::loadOwn_(InputStream& stream, ModelMeta& meta) {
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  // Every entry is at least its u32 type id.
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) return false;
  splines.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    Spline3_float* spline = nullptr;
    if (!Spline3_float::ecreateStored(stream, meta, spline)) return false;
    // Id 0 leaves the entry empty.
    splines.add(spline);
  }
  return true;
}

}  // namespace Jy::Fp
