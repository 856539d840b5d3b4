#pragma once

#include "vornix/VXTargetClass.h"

// The display's four buttons (right, left, OK, cancel) as a table script
// names them ("DotMatrixButtons"): a switch and a pressed and a released
// signal per button. Nothing in the game reads the switch or presses these
// buttons; tables that wire them load and run all the same.
class DotMatrixButtons : public VXTargetClass<DotMatrixButtons, VXTarget> {
 public:
  bool On = false;

  static void DescribeType(VXTypeBuilder<DotMatrixButtons>& type);

  void OnOn() { On = true; }
  void OnOff() { On = false; }
  void Reset() override { On = false; }
};

// Lists the class with the script types; safe to call more than once.
void RegisterDotMatrixButtonsTypes();
