#pragma once

#include "jy/core/Log.h"

namespace Physics {

// "jy.physics": what the physics refuses (a ball too many, a bad block or state).
extern Jy::Log log_physics;

}  // namespace Physics
