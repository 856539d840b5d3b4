/*
 * Implements the sensor object and its physics-backed forms. Each processed frame, Process reads
 * the physics masks and raises entries, then leaves, first as the sensor's own signals and then
 * through a listener snapshot. Bag, a ball mask kept alongside the physics state, gains entries,
 * loses leaves and feeds the bag queries. The first listener switches processing on and the last
 * one switches it off, unless the script enabled it. PolySensor and WireSensor create their
 * physics sensor, register it with the table host and hand it to the base. CheckWiring refuses a
 * table whose listener lacks an owner or a sensor.
 */
#include "rvn/sensor/VXSensor.h"

#include <bit>

#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sensor/Ramp.h"
#include "rvn/sensor/SensorListeners.h"
#include "table/PlayTable.h"

namespace {

// The lowest ball of the mask; the mask is not 0.
std::int64_t LowestBall(std::uint32_t mask) { return std::countr_zero(mask); }

// The table host of the sensor's running table, or null (script-only form).
PlayTable* Host(VXTarget& sensor) {
  // Null whenever the engine is not a VXTable.
  auto* table = dynamic_cast<VXTable*>(sensor.GetEngine());
  return table != nullptr ? table->GetHost() : nullptr;
}

void RefuseMissingNode(VXTarget& sensor, const VXStr& node) {
  RefuseObject(&sensor, "the sensor \"%n\" has no node \"%n\" in the table model", node);
}

}  // namespace

bool VXSensorInterfaceBase::CheckWiring(const VXSensor* sensor, const char* role) {
  // A missing owner is reported before a missing sensor. Without a VXTable engine nothing is
  // refused, but false is still returned.
  const char* missing = GetCachedOwner() == nullptr ? "Owner" : (sensor == nullptr ? role : nullptr);
  if (missing == nullptr) return true;
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) {
    Jy::String reason;
    reason.format("the sensor listener \"%n\" has no \"%n\"", GetName(), missing);
    table->RefuseTable(reason);
  }
  return false;
}

void VXSensor::DescribeType(VXTypeBuilder<VXSensor>& type) {
  type.Name("Sensor").InterfaceName("VXResource").Implements<VXResource>();
  type.Property<&VXSensor::Bag>("Bag", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&VXSensor::Listeners>(
      "Listeners", VX_PROVIDER(VXSensorInterfaceArrayPVP, Jy::DynamicArray<VXSensorInterfaceBase*>()), 3);
  type.Slot<&VXSensor::OngetInside>("getInside");
  type.Slot<&VXSensor::OngetInsideList>("getInsideList");
  type.Slot<&VXSensor::OngetInsideListFirst>("getInsideListFirst");
  type.Slot<&VXSensor::OngetSafeInsideListFirst>("getSafeInsideListFirst");
  sEntered = type.Signal<VXVoid>("entered");
  sEnteredList = type.Signal<std::int64_t>("enteredList");
  sLeaved = type.Signal<VXVoid>("leaved");
  sNothingInside = type.Signal<VXVoid>("nothingInside");
  sLeavedList = type.Signal<std::int64_t>("leavedList");
  sInside = type.Signal<VXVoid>("inside");
  sInsideList = type.Signal<std::int64_t>("insideList");
  sEmpty = type.Signal<VXVoid>("empty");
  // The id of this signal is not kept, so the code here never raises it.
  type.Signal<VXVoid>("debug_unhandled");
}

void VXSensor::RaiseEach(std::int32_t signal, std::uint32_t mask) {
  for (std::int64_t ball = 0; ball < 32; ++ball) {
    if ((mask >> ball) & 1u) Raise(signal, ball);
  }
}

void VXSensor::Process(float) {
  // Entries are handled before leaves, so a ball that enters and leaves in one frame is added to
  // Bag and then removed.
  if (const std::uint32_t entered = Entered(); entered != 0)
    HandleEntered(static_cast<std::int32_t>(entered));
  if (const std::uint32_t left = Leaved(); left != 0) HandleLeft(static_cast<std::int32_t>(left));
}

void VXSensor::HandleEntered(std::int32_t mask) {
  // Bag gains the entered bits as they are. A leaving ball 15 also clears the filled marker, so
  // the next enable refills the bag.
  Bag |= mask;
  Raise(sEntered);
  RaiseEach(sEnteredList, static_cast<std::uint32_t>(mask));
  TakeSnapshot();
  // The snapshot is taken after the sensor's own signals, and each listener receives the whole
  // mask.
  for (VXSensorInterfaceBase* listener : mSnapshot) listener->EnteredCB(this, mask);
}

void VXSensor::HandleLeft(std::int32_t mask) {
  Bag &= ~mask;
  Raise(sLeaved);
  // Here the empty signal comes before the per-ball leave list.
  if (Inside() == 0) Raise(sEmpty);
  RaiseEach(sLeavedList, static_cast<std::uint32_t>(mask));
  TakeSnapshot();
  for (VXSensorInterfaceBase* listener : mSnapshot) listener->LeftCB(this, mask);
}

void VXSensor::TakeSnapshot() {
  // The buffer is reused every report, and null entries are skipped.
  mSnapshot.removeAll();
  // A stored state may name an object that is no listener: it loads as null.
  for (VXSensorInterfaceBase* listener : Listeners) {
    if (listener != nullptr) mSnapshot.add(listener);
  }
}

void VXSensor::EnableProcess() {
  // Refills the bag from Inside plus the marker below version 11 or when the marker is absent; at
  // version 11, Bag 0x8003 is kept and Bag 0x0003 is refilled.
  if (GetEngine()->GetEngineVersion() < kKeepBagVersion || (Bag & kFilledMarker) == 0)
    Bag = static_cast<std::int32_t>(Inside()) | kFilledMarker;
  EnableProcessInternal();
}

void VXSensor::DisableProcess() {
  // Clearing the marker as well makes the next enable refill the bag.
  Bag = 0;
  DisableProcessInternal();
}

bool VXSensor::AddListener(VXSensorInterfaceBase* listener) {
  for (VXSensorInterfaceBase* attached : Listeners) {
    // A duplicate is refused without any change.
    if (attached == listener) return false;
  }
  const bool first = Listeners.count == 0;
  Listeners.add(listener);
  // Processing starts only for the first listener, and only when originalProcessEnabled is false.
  if (first && !originalProcessEnabled) EnableProcess();
  return true;
}

void VXSensor::RemoveListener(VXSensorInterfaceBase* listener) {
  for (std::int32_t i = 0; i < Listeners.count; ++i) {
    if (Listeners[i] != listener) continue;
    // Only the first matching entry is removed.
    Listeners.removeAt(i);
    break;
  }
  // This check runs whether or not the listener was found, so removing from an empty list disables
  // processing again.
  if (Listeners.count == 0 && !originalProcessEnabled) DisableProcess();
}

void VXSensor::Reset() {
  // Listeners are dropped without being called.
  Listeners.removeAll();
  Bag = 0;
  ResetProcess();
}

bool VXSensor::IsPropertySerializable(const VXPropertyDesc& property) {
  // Unsaved properties never serialize; among saved ones only Bag is skipped, and only when the
  // HotseatSaveMode user flag is set.
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  if (VXCompareStr(property.name, VXStr::Ref("Bag")) != 0) return true;
  return !GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
}

void VXSensor::OngetInside() { Raise(Inside() != 0 ? sInside : sNothingInside); }

void VXSensor::OngetInsideList() {
  const std::uint32_t inside = Inside();
  if (inside == 0) {
    Raise(sNothingInside);
    return;
  }
  RaiseEach(sInsideList, inside);
}

void VXSensor::OngetInsideListFirst() {
  const std::uint32_t inside = Inside();
  if (inside == 0) {
    Raise(sNothingInside);
    return;
  }
  // The lowest ball is reported but stays in the sensor, unlike the safe query below.
  Raise(sInsideList, LowestBall(inside));
}

void VXSensor::OngetSafeInsideListFirst() {
  // Only balls 0 to 14 count, so a bag holding only the marker reports nothing inside.
  if ((Bag & kBagBalls) == 0) {
    Raise(sNothingInside);
    return;
  }
  // Bit 15 is the filled marker: the lowest bit of the whole bag is a ball
  // below it whenever balls 0 to 14 are not all out.
  const std::int64_t ball = LowestBall(static_cast<std::uint32_t>(Bag));
  // Taking the ball out makes repeated calls walk the bag; Bag 0x8005 gives 0, becomes 0x8004, and
  // next gives 2.
  Bag &= ~(1 << ball);
  Raise(sInsideList, ball);
}

// ---------------------------------------------------------------- PolySensor

void PolySensor::DescribeType(VXTypeBuilder<PolySensor>& type) {
  type.Name("PolySensor");
  type.Property<&PolySensor::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
}

PolySensor::PolySensor() = default;
PolySensor::~PolySensor() = default;

void PolySensor::InitializeGeometry() {
  PlayTable* host = Host(*this);
  // Without a host no physics sensor is made, and the masks read 0.
  if (host == nullptr) return;
  mSensor = std::make_unique<Physics::Sensor>();
  // If the host lacks the node, the table is refused and the sensor is freed before it ever
  // reaches SetPhysicsSensor.
  if (!host->add(Jy::PureString(Geometry.data, Geometry.length), *mSensor)) {
    RefuseMissingNode(*this, Geometry);
    mSensor.reset();
    return;
  }
  SetPhysicsSensor(mSensor.get());
}

void PolySensor::DestroyGeometry() {
  // The base pointer is cleared before the sensor is freed, so it never points at a freed sensor.
  SetPhysicsSensor(nullptr);
  mSensor.reset();
}

// ---------------------------------------------------------------- WireSensor

void VXWireSensor::DescribeType(VXTypeBuilder<VXWireSensor>& type) {
  type.Name("WireSensor");
  type.Property<&VXWireSensor::rvn2_mode>("rvn2_mode", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&VXWireSensor::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&VXWireSensor::p0_X>("p0_X", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXWireSensor::p0_Y>("p0_Y", VX_PROVIDER(VXFloatPVP, -0.00987f));
  type.Property<&VXWireSensor::p0_Z>("p0_Z", VX_PROVIDER(VXFloatPVP, 0.00102f));
  type.Property<&VXWireSensor::p1_X>("p1_X", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXWireSensor::p1_Y>("p1_Y", VX_PROVIDER(VXFloatPVP, -0.01866f));
  type.Property<&VXWireSensor::p1_Z>("p1_Z", VX_PROVIDER(VXFloatPVP, 0.00704f));
  type.Property<&VXWireSensor::p2_X>("p2_X", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXWireSensor::p2_Y>("p2_Y", VX_PROVIDER(VXFloatPVP, -0.04276f));
  type.Property<&VXWireSensor::p2_Z>("p2_Z", VX_PROVIDER(VXFloatPVP, 0.00094f));
}

VXWireSensor::VXWireSensor() = default;
VXWireSensor::~VXWireSensor() = default;

void VXWireSensor::InitializeGeometry() {
  // The wire is handed to the base before the host lookup, so without a host the masks come from
  // this unregistered wire.
  mWire = std::make_unique<Physics::WireSensor>();
  mWire->stepCount = kSwingSteps;
  // The older tables report every ball met while the wire is swung.
  mWire->alwaysReport = !rvn2_mode;
  mWire->points[0] = {p0_X, p0_Y, p0_Z};
  mWire->points[1] = {p1_X, p1_Y, p1_Z};
  mWire->points[2] = {p2_X, p2_Y, p2_Z};
  SetPhysicsSensor(mWire.get());
  PlayTable* host = Host(*this);
  if (host == nullptr) return;
  if (!host->add(Jy::PureString(Geometry.data, Geometry.length), *mWire)) {
    RefuseMissingNode(*this, Geometry);
    // A failed registration clears the base pointer and frees the wire.
    DestroyGeometry();
  }
}

void VXWireSensor::DestroyGeometry() {
  SetPhysicsSensor(nullptr);
  mWire.reset();
}

void RegisterSensorTypes() {
  // Each base type is listed before the types derived from it.
  VXRegisterTypes<VXSensor, Bits2Balls, VXSensorInterfaceBase, VXSensorInterface, BallSelector, PolySensor,
                  VXWireSensor, Ramp>();
}
