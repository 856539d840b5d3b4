/*
 * Detects a completed ramp shot by listening to a head, a tail and an optional off sensor. A head
 * entry stores the game clock per ball index. A tail entry within the threshold raises hit and
 * hitWithBall and clears that ball's time. An off entry clears it without a hit. Attach hooks the
 * ramp to the sensors only when it is switched on while its owner runs. Pause detaches it, and
 * Continue re-applies State.
 */
#include "rvn/sensor/Ramp.h"

#include "vornix/VXArrayPVP.h"

void Ramp::DescribeType(VXTypeBuilder<Ramp>& type) {
  type.Name("Ramp");
  type.Property<&Ramp::EnteredTimes>("EnteredTimes", VX_PROVIDER(VXFloatArrayPVP, Jy::DynamicArray<float>()),
                                     3);
  type.Property<&Ramp::State>("State", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&Ramp::head>("head", VX_PROVIDER(VXObjectPVPVXSensor, nullptr), 0);
  type.Property<&Ramp::tail>("tail", VX_PROVIDER(VXObjectPVPVXSensor, nullptr), 0);
  type.Property<&Ramp::off>("off", VX_PROVIDER(VXObjectPVPVXSensor, nullptr), 0);
  type.Property<&Ramp::threshold>("threshold", VX_PROVIDER(VXFloatPVP, 3.0f), 0);
  type.Slot<&Ramp::OnsetOn>("setOn");
  type.Slot<&Ramp::OnsetOff>("setOff");
  type.Slot<&Ramp::Onset>("set");
  type.Slot<&Ramp::OnReset>("Reset");
  sHit = type.Signal<VXVoid>("hit");
  sHitWithBall = type.Signal<std::int64_t>("hitWithBall");
}

void Ramp::PreInitialize() {
  InitializeResources();
  // The tail is checked only after the owner and head pass, so a table gets at most one refusal
  // here; off is never checked because it is optional.
  if (CheckWiring(head, "head")) CheckWiring(tail, "tail");
}

void Ramp::Initialize() {
  EnteredTimes.reserve(4);
  Reset();
}

void Ramp::Reset() {
  State = false;
  // Keeps the array's length and only marks each slot; the array grows in EnteredCB.
  for (float& time : EnteredTimes) time = kNoEntry;
  ResetProcess();
}

void Ramp::Attach(bool on) {
  for (VXSensor* sensor : {head, tail, off}) {
    if (sensor == nullptr) continue;
    if (on) {
      sensor->AddListener(this);
    } else {
      sensor->RemoveListener(this);
    }
  }
}

void Ramp::Onset(const bool& on) {
  State = on;
  // State is stored even when the owner is not running, so Continue's Onset(State) can attach
  // later.
  if (OwnerRuns()) Attach(on);
}

void Ramp::Switch(bool on) {
  // Above version 5, a switch asked for while the owner is not running is dropped and State stays
  // as it was.
  if (OwnerRuns() || GetEngine()->GetEngineVersion() <= kSwitchAlwaysVersion) Onset(on);
}

void Ramp::Deallocate(VXResource* resource) {
  // Only a sensor resource is unhooked; any other resource, or an older table, is left alone.
  if (GetEngine()->GetEngineVersion() < kDeallocateVersion || resource == nullptr) return;
  VXTarget* object = resource->GetVXTarget();
  if (object == nullptr || !VXTarget::IsInstanceOf(object->GetDesc(), VXStr::Ref("Sensor"))) return;
  static_cast<VXSensor*>(object)->RemoveListener(this);
}

void Ramp::EnteredCB(VXSensor* from, std::int32_t mask) {
  if (!OwnerRuns()) return;
  const float now = GetEngine()->GetGameClock();
  for (std::int32_t ball = 0; ball < 32; ++ball) {
    if (((static_cast<std::uint32_t>(mask) >> ball) & 1u) == 0) continue;
    while (EnteredTimes.count <= ball) EnteredTimes.add(kNoEntry);
    float& entry = EnteredTimes[ball];
    // If one sensor is wired as both head and tail, only this head branch runs.
    if (from == head) {
      entry = now;
    } else if (from == tail) {
      // The kNoEntry test is separate because subtracting the lowest float would not give a usable
      // gap. With head at 10.0 and threshold 3, a tail at 12.5 hits; a tail at 13.0 does not, and
      // the entry stays set.
      if (entry != kNoEntry && now - entry < threshold) {
        entry = kNoEntry;
        Raise(sHit);
        Raise(sHitWithBall, static_cast<std::int64_t>(ball));
      }
    } else if (from == off) {
      entry = kNoEntry;
    }
  }
}
