#pragma once

#include <cstdint>

#include "vornix/VXUcs2.h"

namespace Jy::Fp {
class Space;
}

// The table script's score board as the running table reaches it: every
// score of the table's display objects goes through it, and the frame ends
// with its popup. Installed by the score board while it initialises.
class TableScore {
 public:
  // The added points as display text; empty when nothing was added.
  virtual VXUcs2 AddScore(std::int64_t points, Jy::Fp::Space* node, bool convertMillion) = 0;
  // Shows the frame's biggest score and clears it; answers it.
  virtual std::int64_t LaunchScore() = 0;

 protected:
  ~TableScore() = default;
};
