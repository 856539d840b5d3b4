#include "rvn/sensor/VXSensor.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

void PolySensor::DescribeType(VXTypeBuilder<PolySensor>& type) {
  type.Name("PolySensor");
  type.Property<&PolySensor::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
}

PolySensor::PolySensor() = default;
PolySensor::~PolySensor() = default;

void PolySensor::InitializeGeometry() {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  mSensor = std::make_unique<Physics::Sensor>();
  if (!host->add(Jy::PureString(Geometry.data, Geometry.length), *mSensor)) {
    Jy::String reason;
    reason.format("the sensor \"%n\" has no node \"%n\" in the table model", GetName(), Geometry);
    table->RefuseTable(reason);
    mSensor.reset();
    return;
  }
  SetPhysicsSensor(mSensor.get());
}

void PolySensor::DestroyGeometry() {
  SetPhysicsSensor(nullptr);
  mSensor.reset();
}

void RegisterSensorTypes() { VXRegisterTypes<VXSensor, PolySensor>(); }
