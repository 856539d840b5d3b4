#pragma once

// A node that carries spline curves (the table host reads them by name for
// ball guides). It draws nothing; a copy is a plain transform node.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/scene/Space.h"

namespace Jy {
class Spline3_float;
}

namespace Jy::Fp {

class Transformable_Spline3 : public TypeInfoableDerived<0x1021, Transformable, Transformable_Spline3,
                                                         Node_creator<Transformable_Spline3>> {
 public:
  static constexpr const char* typeInfoName = "Fp::Transformable_Spline3";

  // Owned; an entry stored with id 0 stays null.
  DynamicArray<Spline3_float*> splines;

  Transformable_Spline3() = default;
  ~Transformable_Spline3() override;

  // A u32 count, then that many spline records (type id and body). False
  // when the count cannot fit the data left, a kind is unknown or a spline
  // record is unusable.
  bool loadOwn_(InputStream& stream, ModelMeta& meta);
};

}  // namespace Jy::Fp
