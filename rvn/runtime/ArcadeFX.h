#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

// Base of the script objects that follow the table's arcade-effect flags
// (bit 0: the player's profile shows ball trails; bit 2: it shows score
// popups). The running table calls
// SetArcadeFXs on every one of them whenever the flags change; an object
// made by the script name "ArcadeFX" itself has nothing to switch.
class ArcadeFX : public VXTargetClass<ArcadeFX, VXTarget> {
 public:
  static constexpr std::uint32_t kBallTrails = 1;
  static constexpr std::uint32_t kScorePopups = 4;

  static void DescribeType(VXTypeBuilder<ArcadeFX>& type) { type.Name("ArcadeFX"); }
  virtual void SetArcadeFXs(std::uint32_t) {}
};
