/*
 * Relays one sensor's reports, and answers queries, as the object's own signals while it is
 * switched on and its owner runs. A switch that arrives while the owner is not running is kept in
 * SavedState, and Continue applies it. Bits2Balls splits a ball mask into index signals.
 * BallSelector maps mask bits to the host's physics balls and picks the highest one on Y or Z.
 */
#include "rvn/sensor/SensorListeners.h"

#include <bit>
#include <limits>

#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

namespace {

// Bit `ball` mod 32 of a mask, negative indices included.
std::uint32_t BallBit(std::int64_t ball) { return 1u << (static_cast<std::uint64_t>(ball) & 31u); }

}  // namespace

// ---------------------------------------------------------------- SensorInterface

void VXSensorInterface::DescribeType(VXTypeBuilder<VXSensorInterface>& type) {
  type.Name("SensorInterface");
  type.Property<&VXSensorInterface::State>("State", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&VXSensorInterface::SavedState>("SavedState", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&VXSensorInterface::OnEntered>("OnEntered", VX_PROVIDER(VXBoolPVP, true), 2);
  type.Property<&VXSensorInterface::OffLeaved>("OffLeaved", VX_PROVIDER(VXBoolPVP, false), 2);
  type.Property<&VXSensorInterface::sensor>("sensor", VX_PROVIDER(VXObjectPVPVXSensor, nullptr), 0);
  type.Slot<&VXSensorInterface::OnsetOn>("setOn");
  type.Slot<&VXSensorInterface::OnsetOff>("setOff");
  type.Slot<&VXSensorInterface::Onset>("set");
  type.Slot<&VXSensorInterface::OngetInside>("getInside");
  type.Slot<&VXSensorInterface::OngetInsideBits>("getInsideBits");
  type.Slot<&VXSensorInterface::OngetInsideFirst>("getInsideFirst");
  type.Slot<&VXSensorInterface::OngetSafeInsideFirst>("getSafeInsideFirst");
  type.Slot<&VXSensorInterface::OngetBagBits>("getBagBits");
  type.Slot<&VXSensorInterface::OnremoveFromBag>("removeFromBag");
  type.Slot<&VXSensorInterface::OninsertToBag>("insertToBag");
  type.Slot<&VXSensorInterface::OnisBallInside>("isBallInside");
  sBallInside = type.Signal<bool>("ballInside");
  sEntered = type.Signal<VXVoid>("entered");
  sEnteredList = type.Signal<std::int64_t>("enteredList");
  sLeaved = type.Signal<VXVoid>("leaved");
  sLeavedList = type.Signal<std::int64_t>("leavedList");
  sInside = type.Signal<VXVoid>("inside");
  sInsideBits = type.Signal<std::int64_t>("insideBits");
  sNothingInside = type.Signal<VXVoid>("nothingInside");
  sInsideFirst = type.Signal<std::int64_t>("insideFirst");
  sEmpty = type.Signal<VXVoid>("empty");
  sBagBits = type.Signal<std::int64_t>("bagBits");
}

void VXSensorInterface::PreInitialize() {
  InitializeResources();
  CheckWiring(sensor, "sensor");
}

void VXSensorInterface::Initialize() {
  State = false;
  SavedState = false;
}

void VXSensorInterface::Reset() {
  State = false;
  ResetProcess();
}

void VXSensorInterface::Onset(const bool& on) {
  // An unchanged request, or one made while the owner is not running, only updates SavedState for
  // Continue to apply.
  if (!OwnerRuns() || on == State) {
    SavedState = on;
    return;
  }
  State = on;
  SavedState = on;
  // With no sensor, State still changes but nothing is attached.
  if (sensor == nullptr) return;
  if (on) {
    // AddListener returns false when the object is already attached, so balls are replayed only on
    // a fresh attach. When OnEntered is set, balls already inside are reported as just entered.
    if (sensor->AddListener(this) && OnEntered && Inside() != 0)
      EnteredCB(sensor, static_cast<std::int32_t>(Inside()));
    return;
  }
  // When OffLeaved is set, balls still inside are reported as leaving before detaching. The empty
  // signal cannot fire here because Inside is non-zero.
  if (OffLeaved && Inside() != 0) LeftCB(sensor, static_cast<std::int32_t>(Inside()));
  sensor->RemoveListener(this);
}

void VXSensorInterface::Detach() {
  if (sensor != nullptr) sensor->RemoveListener(this);
}

void VXSensorInterface::Pause(bool) {
  // Continue later calls Onset(SavedState); because State is false, an on state re-attaches.
  SavedState = State;
  State = false;
  Detach();
}

// SavedState is left untouched, so a later Continue can re-attach from it.
void VXSensorInterface::Deallocate(VXResource*) {
  Detach();
  State = false;
}

void VXSensorInterface::EnteredCB(VXSensor*, std::int32_t mask) {
  if (!OwnerRuns()) return;
  Raise(sEntered);
  // The plain entered signal fires once, then one enteredList per set bit in ascending order; mask
  // 0b101 gives 0, then 2.
  for (std::int64_t ball = 0; ball < 32; ++ball) {
    if ((static_cast<std::uint32_t>(mask) >> ball) & 1u) Raise(sEnteredList, ball);
  }
}

void VXSensorInterface::LeftCB(VXSensor*, std::int32_t mask) {
  if (!OwnerRuns()) return;
  Raise(sLeaved);
  for (std::int64_t ball = 0; ball < 32; ++ball) {
    if ((static_cast<std::uint32_t>(mask) >> ball) & 1u) Raise(sLeavedList, ball);
  }
  // Empty is raised after the leave list and only once nothing is left inside.
  if (Inside() == 0) Raise(sEmpty);
}

void VXSensorInterface::OngetInside() {
  // Every inside query stays silent while switched off.
  if (State) Raise(Inside() != 0 ? sInside : sNothingInside);
}

void VXSensorInterface::OngetInsideBits() {
  if (State) Raise(sInsideBits, static_cast<std::int64_t>(Inside()));
}

void VXSensorInterface::OngetInsideFirst() {
  if (!State) return;
  const std::uint32_t inside = Inside();
  if (inside == 0) {
    Raise(sNothingInside);
    return;
  }
  // The lowest set bit is the first ball; inside 0b1100 gives 2.
  Raise(sInsideFirst, static_cast<std::int64_t>(std::countr_zero(inside)));
}

void VXSensorInterface::OngetSafeInsideFirst() {
  std::int64_t ball = -1;
  // The lowest bag ball is taken out of the sensor's Bag before State is checked, so it is removed
  // even when nothing is raised. Because some bit in 0..14 is set, the lowest bit of the whole bag
  // is below the filled marker.
  if (sensor != nullptr && (sensor->Bag & VXSensor::kBagBalls) != 0) {
    ball = std::countr_zero(static_cast<std::uint32_t>(sensor->Bag));
    sensor->Bag &= ~(1 << ball);
  }
  if (!State) return;
  if (ball < 0) {
    Raise(sNothingInside);
    return;
  }
  Raise(sInsideFirst, ball);
}

void VXSensorInterface::OngetBagBits() {
  // Masks off the filled marker so only balls 0 to 14 are reported; this works whether the object
  // is on or off.
  const std::int32_t bag = sensor != nullptr ? sensor->Bag : 0;
  Raise(sBagBits, static_cast<std::int64_t>(bag & VXSensor::kBagBalls));
}

void VXSensorInterface::OnremoveFromBag(const std::int64_t& ball) {
  // Indices wrap modulo 32 through BallBit, so 33 clears bit 1 and -1 clears bit 31.
  if (sensor != nullptr) sensor->Bag &= ~static_cast<std::int32_t>(BallBit(ball));
}

void VXSensorInterface::OninsertToBag(const std::int64_t& ball) {
  if (sensor != nullptr) sensor->Bag |= static_cast<std::int32_t>(BallBit(ball));
}

void VXSensorInterface::OnisBallInside(const std::int64_t& ball) {
  // Raises one bool signal with the membership of the given ball.
  if (State) Raise(sBallInside, (Inside() & BallBit(ball)) != 0);
}

// ---------------------------------------------------------------- Bits2Balls

void Bits2Balls::DescribeType(VXTypeBuilder<Bits2Balls>& type) {
  type.Name("Bits2Balls");
  type.Slot<&Bits2Balls::Onbits>("bits");
  sBalls = type.Signal<std::int64_t>("balls");
  sFirst = type.Signal<std::int64_t>("first");
  sCount = type.Signal<std::int64_t>("count");
  sEmpty = type.Signal<VXVoid>("empty");
}

// Only the low 32 bits of the value are read. For 0b110 the order is balls 1, first 1, balls 2,
// then count 2.
void Bits2Balls::Onbits(const std::int64_t& value) {
  const auto mask = static_cast<std::uint32_t>(value);
  std::int64_t count = 0;
  for (std::int64_t ball = 0; ball < 32; ++ball) {
    if (((mask >> ball) & 1u) == 0) continue;
    Raise(sBalls, ball);
    if (count++ == 0) Raise(sFirst, ball);
  }
  Raise(sCount, count);
  // Count is always raised, even when it is 0; empty follows only then.
  if (count == 0) Raise(sEmpty);
}

// ---------------------------------------------------------------- BallSelector

void BallSelector::DescribeType(VXTypeBuilder<BallSelector>& type) {
  type.Name("BallSelector");
  // Two slot names lead to the same Y search.
  type.Slot<&BallSelector::OngetTopBallByY>("getTopBallfromBits");
  type.Slot<&BallSelector::OngetTopBallByY>("getTopBallfromBitsBy_Y");
  type.Slot<&BallSelector::OngetTopBallByZ>("getTopBallfromBitsBy_Z");
  sTopBall = type.Signal<std::int64_t>("topBall");
  sNoBall = type.Signal<VXVoid>("noBall");
}

// Stays null when the engine is not a VXTable; PickTop then raises topBall with -1 for any
// non-zero mask.
void BallSelector::Initialize() { mTable = dynamic_cast<VXTable*>(GetEngine()); }

void BallSelector::PickTop(std::int64_t mask, int axis) {
  // Only a zero mask gives noBall; any other mask always raises topBall, with -1 when no bit maps
  // to a physics ball.
  if (mask == 0) {
    Raise(sNoBall);
    return;
  }
  std::int64_t best = -1;
  float bestValue = std::numeric_limits<float>::lowest();
  PlayTable* host = mTable != nullptr ? mTable->GetHost() : nullptr;
  for (std::int32_t i = 0; i < 32 && host != nullptr; ++i) {
    // Bits above 31 of the 64-bit mask are ignored.
    if (((static_cast<std::uint64_t>(mask) >> i) & 1u) == 0) continue;
    // Physics balls are made in index order: ball i is the world's ball i.
    // A hole in the list (no ball, or no physics ball yet) is skipped.
    const Jy::DynamicArray<Physics::Ball*>& balls = host->physicsScene.balls;
    if (mTable->GetBall(i) == nullptr || i >= balls.count || balls[i] == nullptr) continue;
    const Jy::Point3_float& p = balls[i]->position;
    // Axis 1 reads Y; any other axis reads Z.
    const float value = axis == 1 ? p.y : p.z;
    // The strict comparison keeps the lowest index on ties.
    if (value > bestValue) {
      bestValue = value;
      best = i;
    }
  }
  Raise(sTopBall, best);
}
