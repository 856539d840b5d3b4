/*
 * Gives Collider its destructor, defaulted, outside the header.
 */
#include "table/physics/Collider.h"

namespace Physics {

Collider::~Collider() = default;

}  // namespace Physics
