#pragma once

// The particle record of an emitter. The emitter clears the acceleration
// accumulator at the start of each step; force fields only add to it.

#include "jy/core/Tuple.h"

namespace Jy::Fp {

struct Particle {
  Point3_float position{0.0f, 0.0f, 0.0f};
  Vector3_float velocity{0.0f, 0.0f, 0.0f};
  float age = 0.0f;
  Vector3_float acceleration{0.0f, 0.0f, 0.0f};
  float lifetime = 0.0f;
};

}  // namespace Jy::Fp
