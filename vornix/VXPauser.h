#pragma once

// Pause relations that the shared resources do not give: while "Game" runs,
// the owners named under "Pause" are paused, whatever their priorities.
// Registered once, in the initialisation pass.

#include <cstdint>

#include "vornix/VXResource.h"

// "Pauser": one relation.
class Pauser : public VXTargetClass<Pauser, VXTarget> {
 public:
  VXResourceOwnerBase* game = nullptr;
  VXResourceOwnerBase* pause = nullptr;

  static void DescribeType(VXTypeBuilder<Pauser>& type);
  void Initialize() override;
};

// "PauserX": "Game" pauses "Pause1" up to "Pause<size>".
class PauserX : public VXTargetClass<PauserX, VXTarget> {
 public:
  static constexpr std::int32_t kMaxPaused = 16;
  VXResourceOwnerBase* game = nullptr;
  VXResourceOwnerBase* pause[kMaxPaused] = {};

  static void DescribeType(VXTypeBuilder<PauserX>& type);
  void Initialize() override;
};
