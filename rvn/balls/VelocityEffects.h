#pragma once

#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// A set of damping coefficients a ball takes on request (setup) or on its
// reset (its defaultSlow): the physics takes a + b·s + c·s² per second off
// the speed s, the angular ones likewise off the spin.
class SlowBox : public VXTargetClass<SlowBox, VXTarget> {
 public:
  float v0 = 0.0f;
  float v1 = 0.0f;
  float v2 = 0.0f;
  float angular_v0 = 0.0f;
  float angular_v1 = 0.0f;
  float angular_v2 = 0.025f;

  static void DescribeType(VXTypeBuilder<SlowBox>& type);
  // Copies the six coefficients into the ball of that index; an index that
  // names no ball is ignored.
  void Onsetup(const std::int64_t& ball);
};

class VXObjectPVPSlowBox : public VXObjectPVP<SlowBox> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SlowBox"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SlowBox,True)"); }
};
