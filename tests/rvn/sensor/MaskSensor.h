#pragma once

#include <cstdint>

#include "rvn/sensor/VXSensor.h"
#include "table/physics/Sensor.h"

namespace SensorTest {

// A sensor whose physics masks the test sets, one frame at a time.
class MaskSensor : public VXTargetClass<MaskSensor, VXSensor> {
 public:
  Physics::Sensor physics;
  static void DescribeType(VXTypeBuilder<MaskSensor>& type) { type.Name("MaskSensor"); }
  void InitializeGeometry() override { SetPhysicsSensor(&physics); }
  // The balls found inside during the next frame's physics.
  void Frame(std::uint32_t mask) {
    physics.previousMask = physics.currentMask;
    physics.currentMask = mask;
  }
};

}  // namespace SensorTest
