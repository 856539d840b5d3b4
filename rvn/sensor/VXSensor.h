#pragma once

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "table/physics/Sensor.h"
#include "table/physics/WireSensor.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"
#include "vornix/VXTargetClass.h"

class VXSensor;

// The base of the objects that hear a sensor on behalf of a table mode:
// a resource interface whose sensor calls it with the balls of each report.
// It is never processed per frame.
class VXSensorInterfaceBase : public VXTargetClass<VXSensorInterfaceBase, VXResourceInterfaceRo> {
 public:
  static void DescribeType(VXTypeBuilder<VXSensorInterfaceBase>& type) {
    type.Name("VXSensorInterfaceBase").BaseType(true);
  }
  virtual void EnteredCB(VXSensor*, std::int32_t) {}
  virtual void LeftCB(VXSensor*, std::int32_t) {}

 protected:
  // Whether the owner runs; false without one.
  bool OwnerRuns() {
    VXResourceOwnerBase* cached = GetCachedOwner();
    return cached != nullptr && cached->IsRunning();
  }
  // Refuses the table unless the owner and the sensor (named `role`) are
  // set: a listener without them could never switch on.
  bool CheckWiring(const VXSensor* sensor, const char* role);
};

// References to any listener; the type check takes every kind of listener
// (a ramp too), so a saved listener list loads whole.
class VXObjectPVPVXSensorInterface : public VXObjectPVP<VXSensorInterfaceBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SensorInterface"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SensorInterface,True)"); }
  VXStr GetCheckedType() override { return VXStr::Ref("VXSensorInterfaceBase"); }
};
class VXSensorInterfaceArrayPVP : public VXArrayPVP<VXSensorInterfaceBase*, VXObjectPVPVXSensorInterface> {};

// A region of the playfield that reports which balls pass through it, as
// 32-bit ball masks (bit = ball index) of its physics sensor. Once a frame,
// after the physics, it reports the entries, then the leaves, as signals and
// to its listeners, and keeps its bag of balls for the script to take one
// by one. An object created directly as "Sensor" has no physics sensor: its
// masks read 0, so it reports nothing and its queries find nothing.
//
// It reports only while processing: when the script enables it, or while a
// listener is attached.
class VXSensor : public VXTargetClass<VXSensor, VXProcessableTarget<kProcessSensors>>, public VXResource {
 public:
  // Set whenever the bag is filled from the physics sensor. A ball of index
  // 15 shares this bit: stored states carry the bag as it is.
  static constexpr std::int32_t kFilledMarker = 0x8000;
  // The bag queries look at balls 0 to 14 only.
  static constexpr std::int32_t kBagBalls = 0x7fff;
  // Tables below this framework version refill the bag on every enable.
  static constexpr std::int32_t kKeepBagVersion = 11;

  std::int32_t Bag = 0;
  Jy::DynamicArray<VXSensorInterfaceBase*> Listeners;

  static inline std::int32_t sEntered = -1;
  static inline std::int32_t sEnteredList = -1;
  static inline std::int32_t sLeaved = -1;
  static inline std::int32_t sNothingInside = -1;
  static inline std::int32_t sLeavedList = -1;
  static inline std::int32_t sInside = -1;
  static inline std::int32_t sInsideList = -1;
  static inline std::int32_t sEmpty = -1;

  static void DescribeType(VXTypeBuilder<VXSensor>& type);

  // The balls that came in and went out since the physics last updated
  // the sensor, and those inside now; 0 without a physics sensor.
  std::uint32_t Entered() const { return mPhysics != nullptr ? mPhysics->entered() : 0u; }
  std::uint32_t Leaved() const { return mPhysics != nullptr ? mPhysics->leaved() : 0u; }
  std::uint32_t Inside() const { return mPhysics != nullptr ? mPhysics->inside() : 0u; }
  Physics::SensorBase* GetPhysicsSensor() const { return mPhysics; }

  // False when the listener is attached already. The first listener of a
  // sensor the script did not enable switches its processing on.
  bool AddListener(VXSensorInterfaceBase* listener);
  // The last listener gone switches processing of such a sensor off.
  void RemoveListener(VXSensorInterfaceBase* listener);
  // The two halves of a frame's report.
  void HandleEntered(std::int32_t mask);
  void HandleLeft(std::int32_t mask);

  void Process(float dt) override;
  // Fills the bag from the physics sensor (a table of framework 11 or more
  // keeps a filled one), then processing on.
  void EnableProcess() override;
  // Empties the bag, then processing off.
  void DisableProcess() override;
  void Reset() override;
  // The bag stays out of a hot-seat player's state.
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Initialize() override { RegisterProcessable(); }
  VXTarget* GetVXTarget() override { return this; }

  void OngetInside();
  void OngetInsideList();
  void OngetInsideListFirst();
  void OngetSafeInsideListFirst();

 protected:
  // The physics sensor the masks come from (not owned), or null.
  void SetPhysicsSensor(Physics::SensorBase* sensor) { mPhysics = sensor; }

 private:
  void RaiseEach(std::int32_t signal, std::uint32_t mask);
  void TakeSnapshot();

  Physics::SensorBase* mPhysics = nullptr;
  // The listeners of the report under way: a listener may attach or detach
  // listeners, itself included, without changing this report.
  Jy::DynamicArray<VXSensorInterfaceBase*> mSnapshot;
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

// A wire gate: a polyline of three points in a model node's frame that
// swings as balls push it; the node is drawn swung.
class VXWireSensor : public VXTargetClass<VXWireSensor, VXSensor> {
 public:
  // A quarter turn in swing steps.
  static constexpr std::int32_t kSwingSteps = 38;

  // True: only the balls that touch the wire are reported; false also
  // reports every ball met while the wire is already swung that frame.
  bool rvn2_mode = true;
  VXStr Geometry;
  float p0_X = 0.0f;
  float p0_Y = -0.00987f;
  float p0_Z = 0.00102f;
  float p1_X = 0.0f;
  float p1_Y = -0.01866f;
  float p1_Z = 0.00704f;
  float p2_X = 0.0f;
  float p2_Y = -0.04276f;
  float p2_Z = 0.00094f;

  static void DescribeType(VXTypeBuilder<VXWireSensor>& type);
  VXWireSensor();
  ~VXWireSensor() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // Null before InitializeGeometry.
  Physics::WireSensor* GetWire() const { return mWire.get(); }

 private:
  std::unique_ptr<Physics::WireSensor> mWire;
};

class VXObjectPVPVXSensor : public VXObjectPVP<VXSensor> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Sensor"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Sensor,True)"); }
};

// "Sensor", "Bits2Balls", "VXSensorInterfaceBase", "SensorInterface",
// "BallSelector", "PolySensor", "WireSensor", then "Ramp".
void RegisterSensorTypes();
