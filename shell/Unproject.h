#pragma once

#include "jy/core/Tuple.h"

namespace Jy::Fp {
class Camera;
class Transformable;
}  // namespace Jy::Fp

// Moves `object` in X and Y to the world point under a screen point: the
// point (normalised device coordinates, depth included) is unprojected
// through the camera, and the object's world translation takes its X and Y;
// its Z and orientation stay.
void Unproject(const Jy::Fp::Camera& camera, const Jy::Point3_float& screenPoint,
               Jy::Fp::Transformable& object);
