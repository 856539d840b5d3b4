#pragma once

#include "table/physics/RigidBody.h"

namespace Physics {

// A static collision body of its own class, so script objects can own one
// (a surface given a velocity, a collider): it behaves as any plain body,
// with the default static contact response.
class Collider : public RigidBody {
 public:
  Collider() = default;
  ~Collider() override;
};

}  // namespace Physics
