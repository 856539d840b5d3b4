#pragma once

#include <cstdint>
#include <memory>

#include "table/physics/Sensor.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// A region of the playfield that reports which balls pass through it, as
// 32-bit ball masks (bit = ball index) of its physics sensor. An object
// created directly as "Sensor" has no physics sensor and reports no ball;
// a "PolySensor" stands on the collision shape of a table-model node.
class VXSensor : public VXTargetClass<VXSensor, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<VXSensor>& type) { type.Name("Sensor"); }

  // The balls that came in and went out since the physics last updated
  // the sensor, and those inside now; 0 without a physics sensor.
  std::uint32_t Entered() const { return mPhysics != nullptr ? mPhysics->entered() : 0u; }
  std::uint32_t Leaved() const { return mPhysics != nullptr ? mPhysics->leaved() : 0u; }
  std::uint32_t Inside() const { return mPhysics != nullptr ? mPhysics->inside() : 0u; }
  Physics::SensorBase* GetPhysicsSensor() const { return mPhysics; }

 protected:
  // The physics sensor the masks come from (not owned), or null.
  void SetPhysicsSensor(Physics::SensorBase* sensor) { mPhysics = sensor; }

 private:
  Physics::SensorBase* mPhysics = nullptr;
};

class PolySensor : public VXTargetClass<PolySensor, VXSensor> {
 public:
  VXStr Geometry;

  static void DescribeType(VXTypeBuilder<PolySensor>& type);
  PolySensor();
  ~PolySensor() override;
  // Registers the node's shape with the table host; a node the table
  // model lacks refuses the table.
  void InitializeGeometry() override;
  void DestroyGeometry() override;

 private:
  std::unique_ptr<Physics::Sensor> mSensor;
};

class VXObjectPVPVXSensor : public VXObjectPVP<VXSensor> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Sensor"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Sensor,True)"); }
};

// "Sensor", then "PolySensor".
void RegisterSensorTypes();
