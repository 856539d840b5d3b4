#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

// Base of the script objects that follow the table's arcade-effect flags
// (bit 0: the player's profile shows ball trails). The running table calls
// SetArcadeFXs on every one of them whenever the flags change; an object
// made by the script name "ArcadeFX" itself has nothing to switch.
class ArcadeFX : public VXTargetClass<ArcadeFX, VXTarget> {
 public:
  static constexpr std::uint32_t kBallTrails = 1;

  static void DescribeType(VXTypeBuilder<ArcadeFX>& type) { type.Name("ArcadeFX"); }
  virtual void SetArcadeFXs(std::uint32_t) {}
};
