#pragma once

#include "vornix/VXTargetClass.h"

// Lets the table script shake the table itself, with the running table's
// nudge: never counted towards tilt, and not bound to when the player may
// nudge.
class TableNudgeInterface : public VXTargetClass<TableNudgeInterface, VXTarget> {
 public:
  float X = 0.5f;  // sideways strength
  float Y = 0.5f;  // forward strength

  static void DescribeType(VXTypeBuilder<TableNudgeInterface>& type);
  void OnsetX(const float& x) { X = x; }
  void OnsetY(const float& y) { Y = y; }
  void Onnudge();
};
