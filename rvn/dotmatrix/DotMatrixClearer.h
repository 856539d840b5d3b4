#pragma once

#include "vornix/VXTargetClass.h"

// Clears the display when the player holds both flippers
// ("DotMatrixClearer"): from the highest priority down, every interface the
// player may clear, until one that stops processing. Without the ignore
// flag the walk also stops at the first interface the player may not clear.
class DotMatrixClearer : public VXTargetClass<DotMatrixClearer, VXTarget> {
 public:
  bool State1 = false;
  bool State2 = false;
  bool ignore_unclearable_background_interfaces = false;

  static void DescribeType(VXTypeBuilder<DotMatrixClearer>& type);
  // The buttons count as released; the ignore flag stays.
  void Reset() override {
    State1 = false;
    State2 = false;
  }

  void Onclear();
  void Onarm_1_up();
  void Onarm_1_down() { State1 = false; }
  void Onarm_2_up();
  void Onarm_2_down() { State2 = false; }
};
