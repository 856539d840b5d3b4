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
  const std::uint32_t n = stream.fread_u32();
  // Every entry is at least its u32 type id.
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) return false;
  splines.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    const TypeInfo* entry = nullptr;
    switch (Spline3_float::staticTypeInfo().ereadStored(stream, entry)) {
      case TypeInfo::StoredId::none:
        splines.add(nullptr);
        break;
      case TypeInfo::StoredId::unknown:
        return false;
      case TypeInfo::StoredId::found: {
        Spline3_float* spline = entry->creator<Spline3_float_creator>()->create(stream, meta);
        if (spline == nullptr) return false;
        splines.add(spline);
        break;
      }
    }
  }
  return true;
}

}  // namespace Jy::Fp
