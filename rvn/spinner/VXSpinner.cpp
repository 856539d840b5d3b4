/*
 * Connects the spinner flap's physics body to table scripts. VXSpinner builds a Physics::Spinner
 * at geometry time from its mass, friction and inertia properties, adds the springs and limits
 * whose values are set, and records their bits in mConfigured. The listener base turns processing
 * on or off, or stores the request while its owner is not running, and calls SwitchedOn on each
 * switch-on. SpinnerInterface polls the body's turn counter and reports the change.
 * SpinnerInterfaceNG follows the fractional rotation each frame to report starts, stops, full
 * turns, angles and contacts, and writes spring, limit and lock bits into the body's flags, with
 * springs and limits set only where configured.
 */
#include "rvn/spinner/VXSpinner.h"

#include <cmath>

#include "rvn/balls/VXBall.h"
#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

// ---------------------------------------------------------------- Spinner

void VXSpinner::DescribeType(VXTypeBuilder<VXSpinner>& type) {
  // Spring and limit values default to kUnset, which lets InitializeGeometry tell them apart from
  // values a table has set.
  type.Name("Spinner").Sizes(kCount);
  type.Property<&VXSpinner::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&VXSpinner::mass>("mass", VX_PROVIDER(VXFloatPVP, 10.0f));
  type.Property<&VXSpinner::friction0>("friction0", VX_PROVIDER(VXFloatPVP, 1.5f));
  type.Property<&VXSpinner::friction1>("friction1", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&VXSpinner::friction2>("friction2", VX_PROVIDER(VXFloatPVP, 0.015f));
  type.Property<&VXSpinner::MomentOfInertiaInverse>("MomentOfInertiaInverse",
                                                    VX_PROVIDER(VXFloatPVP, 20000.0f));
  type.Property<&VXSpinner::CenterOfMass>("CenterOfMass", VX_PROVIDER(VXFloatPVP, 0.005f));
  type.PropertyFamily<&VXSpinner::SpringAngle>("SpringAngle_", 0, VX_PROVIDER(VXFloatPVP, kUnset));
  type.PropertyFamily<&VXSpinner::SpringStrength>("SpringStrength_", 0, VX_PROVIDER(VXFloatPVP, kUnset));
  type.PropertyFamily<&VXSpinner::LimitAngle>("LimitAngle_", 0, VX_PROVIDER(VXFloatPVP, kUnset));
  type.PropertyFamily<&VXSpinner::LimitBounce>("LimitBounce_", 0, VX_PROVIDER(VXFloatPVP, kUnset));
  type.Property<&VXSpinner::contactRegistrationVelocity>("contactRegistrationVelocity",
                                                         VX_PROVIDER(VXFloatPVP, 0.02f));
  type.Slot<&VXSpinner::OnsetFriction0>("setFriction0");
  type.Slot<&VXSpinner::OnsetFriction1>("setFriction1");
  type.Slot<&VXSpinner::OnsetFriction2>("setFriction2");
  type.Group("SpringAngle_", "SpringStrength_");
  type.Group("SpringAngle_", "LimitAngle_");
  type.Group("SpringAngle_", "LimitBounce_");
}

VXSpinner::VXSpinner() = default;
VXSpinner::~VXSpinner() = default;

void VXSpinner::InitializeGeometry() {
  // Without a VXTable engine and its host, no body is built, and every later use of mBody checks
  // for null.
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return;
  auto body = std::make_unique<Physics::Spinner>();
  if (!host->add(Jy::PureString(geometry.data, geometry.length), *body)) {
    RefuseObject(this, "the spinner \"%n\" has no node \"%n\" in the table model", geometry);
    return;
  }
  // mass is divided by 1000, so the default of 10 gives the body 0.01.
  body->mass = mass / 1000.0f;
  body->momentOfInertiaInverse = MomentOfInertiaInverse;
  body->centerOfMass = CenterOfMass;
  body->friction0 = friction0;
  body->friction1 = friction1;
  body->friction2 = friction2;
  body->reportThreshold = contactRegistrationVelocity;
  body->initialize();
  // mConfigured is cleared first, so it holds only what this pass set up;
  // SpinnerInterfaceNG::WriteBit reads it to refuse switching on anything unconfigured.
  mConfigured = 0;
  // At most kCount slots are used, even if more sizes were declared.
  const std::int32_t count = GetSize() < kCount ? GetSize() : kCount;
  for (std::int32_t i = 0; i < count; ++i) {
    // A spring or limit with a value left unset stays out: an unset
    // strength or rebound factor would fling the flap.
    if (SpringAngle[i] > kSetAbove && SpringStrength[i] > kSetAbove) {
      body->springs[i] = {SpringAngle[i], SpringStrength[i]};
      mConfigured |= Physics::Spinner::springBit(i);
    }
    if (LimitAngle[i] > kSetAbove && LimitBounce[i] > kSetAbove) {
      body->limits[i] = {LimitAngle[i], LimitBounce[i]};
      // A configured limit allows both direction bits, which SpinnerInterfaceNG then switches
      // separately.
      mConfigured |= Physics::Spinner::limitFromAboveBit(i) | Physics::Spinner::limitFromBelowBit(i);
    }
  }
  // The body is kept only when its node was found; on refusal, the local body is discarded at
  // return.
  mBody = std::move(body);
}

void VXSpinner::DestroyGeometry() { mBody.reset(); }

void VXSpinner::Reset() {
  if (mBody == nullptr) return;
  mBody->angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  // The spin stops and the kSwitchBits flags are cleared, but the rotation angle and all other
  // flags stay as they are.
  mBody->spinnerFlags &= ~kSwitchBits;
}

void VXSpinner::OnsetFriction0(const float& value) {
  // The property is stored too, so the value survives a later geometry build; without a body, only
  // the property changes. The other two friction setters work the same way.
  friction0 = value;
  if (mBody != nullptr) mBody->friction0 = value;
}

void VXSpinner::OnsetFriction1(const float& value) {
  friction1 = value;
  if (mBody != nullptr) mBody->friction1 = value;
}

void VXSpinner::OnsetFriction2(const float& value) {
  friction2 = value;
  if (mBody != nullptr) mBody->friction2 = value;
}

// ---------------------------------------------------------------- listeners

void SpinnerListenerBase::DescribeType(VXTypeBuilder<SpinnerListenerBase>& type) {
  type.Property<&SpinnerListenerBase::LastProcessEnabled>("LastProcessEnabled", VX_PROVIDER(VXBoolPVP, false),
                                                          3);
  type.Slot<&SpinnerListenerBase::OnsetOn>("setOn");
  type.Slot<&SpinnerListenerBase::OnsetOff>("setOff");
  type.Slot<&SpinnerListenerBase::Onset>("set");
}

void SpinnerListenerBase::PreInitialize() {
  InitializeResources();
  // Owner is checked before Resource, so only the first missing one is named.
  const char* missing = GetCachedOwner() == nullptr ? "Owner" : (Resource == nullptr ? "Resource" : nullptr);
  if (missing != nullptr)
    RefuseObject(this, "the spinner listener \"%n\" has no \"%n\"", VXStr::Ref(missing));
}

bool SpinnerListenerBase::OwnerRuns() {
  VXResourceOwnerBase* cached = GetCachedOwner();
  return cached != nullptr && cached->IsRunning();
}

void SpinnerListenerBase::Pause(bool) {
  // The running state is saved for Continue, which replays it through Onset; the argument is
  // unused.
  LastProcessEnabled = processEnabled;
  DisableProcess();
}

void SpinnerListenerBase::Onset(const bool& on) {
  // While the owner is not running, only the requested state is stored, to be applied by Continue.
  // SwitchedOn runs on every switch-on either way.
  if (OwnerRuns()) {
    if (on) {
      EnableProcess();
    } else {
      DisableProcess();
    }
  } else {
    LastProcessEnabled = on;
  }
  if (on) SwitchedOn();
}

// ---------------------------------------------------------------- SpinnerInterface

void SpinnerInterface::DescribeType(VXTypeBuilder<SpinnerInterface>& type) {
  type.Name("SpinnerInterface");
  type.Property<&SpinnerInterface::Last>("Last", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&SpinnerInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPVXSpinner, nullptr), 2);
  type.Slot<&SpinnerInterface::OngetRotation>("getRotation");
  sRotate = type.Signal<std::int64_t>("rotate");
  sRotationPosition = type.Signal<float>("RotationPosition");
}

// Reading the counter as unsigned keeps the result within 0..4294967295.
std::int64_t SpinnerInterface::Turns() const {
  const Physics::Spinner* body = Body();
  // The body's counter is 32 bits and wraps.
  return body != nullptr ? static_cast<std::int64_t>(static_cast<std::uint32_t>(body->turnCount)) : 0;
}

void SpinnerInterface::Reset() {
  DisableProcess();
  Last = 0;
  ResetProcess();
}

void SpinnerInterface::Continue() {
  Onset(LastProcessEnabled);
  // Last is resynchronised after resuming, so turns made while paused are not reported.
  Last = Turns();
}

void SpinnerInterface::Process(float) {
  const std::int64_t turns = Turns();
  if (turns == Last) return;
  // rotate carries the turns since the last change, so Last 7 and a count of 9 raise 2.
  Raise(sRotate, turns - Last);
  Last = turns;
}

void SpinnerInterface::OngetRotation() {
  const Physics::Spinner* body = Body();
  Raise(sRotationPosition, body != nullptr ? body->rotation() : 0.0f);
}

// ---------------------------------------------------------------- SpinnerInterfaceNG

void SpinnerInterfaceNG::DescribeType(VXTypeBuilder<SpinnerInterfaceNG>& type) {
  type.Name("SpinnerInterfaceNG").Sizes(kCount);
  type.Property<&SpinnerInterfaceNG::LastRot>("LastRot", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&SpinnerInterfaceNG::LastDelta>("LastDelta", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&SpinnerInterfaceNG::MaxDelta>("MaxDelta", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&SpinnerInterfaceNG::SummaRotation>("SummaRotation", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&SpinnerInterfaceNG::Resource>("Resource", VX_PROVIDER(VXObjectPVPVXSpinner, nullptr), 2);
  type.Property<&SpinnerInterfaceNG::autoAngleReport>("autoAngleReport", VX_PROVIDER(VXBoolPVP, false), 2);
  type.Property<&SpinnerInterfaceNG::deltaLimit>("deltaLimit", VX_PROVIDER(VXFloatPVP, 0.01f), 2);
  type.Property<&SpinnerInterfaceNG::stopDeltaLimit>("stopDeltaLimit", VX_PROVIDER(VXFloatPVP, 0.001f), 2);
  type.PropertyFamily<&SpinnerInterfaceNG::SpringEnable>("SpringEnable_", 0, VX_PROVIDER(VXBoolPVP, false),
                                                         2);
  type.PropertyFamily<&SpinnerInterfaceNG::LimitEnable0>("LimitEnable0_", 0, VX_PROVIDER(VXBoolPVP, false),
                                                         2);
  type.PropertyFamily<&SpinnerInterfaceNG::LimitEnable1>("LimitEnable1_", 0, VX_PROVIDER(VXBoolPVP, false),
                                                         2);
  type.Slot<&SpinnerInterfaceNG::OngetAngle>("getAngle");
  type.Slot<&SpinnerInterfaceNG::OnenableSpring>("enableSpring");
  type.Slot<&SpinnerInterfaceNG::OndisableSpring>("disableSpring");
  type.Slot<&SpinnerInterfaceNG::OnenableLimit0>("enableLimit0");
  type.Slot<&SpinnerInterfaceNG::OndisableLimit0>("disableLimit0");
  type.Slot<&SpinnerInterfaceNG::OnenableLimit1>("enableLimit1");
  type.Slot<&SpinnerInterfaceNG::OndisableLimit1>("disableLimit1");
  type.Slot<&SpinnerInterfaceNG::Onlock>("lock");
  type.Slot<&SpinnerInterfaceNG::Onunlock>("unlock");
  type.Slot<&SpinnerInterfaceNG::OnisLocked>("isLocked");
  sAngle = type.Signal<float>("Angle");
  sRotationStopped = type.Signal<VXVoid>("RotationStopped");
  sRotationStoppedWithSpeed = type.Signal<float>("RotationStoppedWithSpeed");
  sRotationStartForward = type.Signal<VXVoid>("RotationStartForward");
  sRotationStartBackward = type.Signal<VXVoid>("RotationStartBackward");
  sTurnAround = type.Signal<VXVoid>("TurnAround");
  sContact = type.Signal<Physics::Contact>("Contact");
  sLocked = type.Signal<bool>("Locked");
  type.Group("SpringEnable_", "LimitEnable0_");
  type.Group("SpringEnable_", "LimitEnable1_");
}

void SpinnerInterfaceNG::Initialize() {
  // The snapshot is taken before the first Reset, so every Reset restores the values this object
  // had at initialisation on top of the defaults.
  mSnapshot.Take(*this);
  Reset();
  SetResetOrder(kResetOrder);
  // The tracking fields are zeroed after the restore, whatever the snapshot held.
  LastRot = LastDelta = MaxDelta = SummaRotation = 0.0f;
}

void SpinnerInterfaceNG::Reset() {
  SetPropertiesToDefault(true);
  mSnapshot.Restore(*this);
  DisableProcess();
}

float SpinnerInterfaceNG::TimeScale() {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Engines other than VXTable run at scale 1.0, which leaves the Process thresholds at their set
  // values.
  return table != nullptr ? table->GetTimeScale() : 1.0f;
}

void SpinnerInterfaceNG::SwitchedOn() {
  Physics::Spinner* body = Body();
  // Taking the current angle as the baseline stops the first Process after a switch-on from
  // counting the whole angle as motion.
  LastRot = body != nullptr ? body->rotation() : 0.0f;
  LastDelta = MaxDelta = SummaRotation = 0.0f;
  for (std::int32_t i = 0; i < kCount; ++i) {
    WriteBit(Physics::Spinner::springBit(i), SpringEnable[i]);
    WriteBit(Physics::Spinner::limitFromAboveBit(i), LimitEnable0[i]);
    WriteBit(Physics::Spinner::limitFromBelowBit(i), LimitEnable1[i]);
  }
}

void SpinnerInterfaceNG::WriteBit(std::uint32_t bit, bool on) {
  Physics::Spinner* body = Body();
  if (body == nullptr) return;
  // A bit can be switched on only where the spinner configured it, while switching off always
  // clears. For example, a spring enabled without a set angle and strength stays off.
  if (on && (Resource->GetConfiguredBits() & bit) != 0) {
    body->spinnerFlags |= bit;
  } else {
    body->spinnerFlags &= ~bit;
  }
}

void SpinnerInterfaceNG::SetSwitch(bool (&flags)[kCount], std::int64_t index, BitOf bit, bool on) {
  // Indices outside 0..kCount-1 are ignored. The flag is always stored, but while the owner is
  // stopped it reaches the body only through SwitchedOn or PostPostLoad.
  if (index < 0 || index >= kCount) return;
  const auto i = static_cast<std::int32_t>(index);
  flags[i] = on;
  if (OwnerRuns()) WriteBit(bit(i), on);
}

void SpinnerInterfaceNG::SetLock(bool on) {
  Physics::Spinner* body = Body();
  // Unlike the switches, a lock requested while the owner is not running is not remembered.
  if (body == nullptr || !OwnerRuns()) return;
  if (on) {
    body->spinnerFlags |= Physics::Spinner::locked;
  } else {
    body->spinnerFlags &= ~Physics::Spinner::locked;
  }
}

void SpinnerInterfaceNG::OnisLocked() {
  const Physics::Spinner* body = Body();
  Raise(sLocked, body != nullptr && (body->spinnerFlags & Physics::Spinner::locked) != 0);
}

void SpinnerInterfaceNG::PostPostLoad() {
  if (!OwnerRuns()) return;
  // Springs are written directly, while limits go through the enable and disable slots with each
  // index.
  for (std::int32_t i = 0; i < kCount; ++i) WriteBit(Physics::Spinner::springBit(i), SpringEnable[i]);
  for (std::int32_t i = 0; i < kCount; ++i) {
    if (LimitEnable0[i]) {
      OnenableLimit0(i);
    } else {
      OndisableLimit0(i);
    }
  }
  for (std::int32_t i = 0; i < kCount; ++i) {
    if (LimitEnable1[i]) {
      OnenableLimit1(i);
    } else {
      OndisableLimit1(i);
    }
  }
}

void SpinnerInterfaceNG::Process(float) {
  Physics::Spinner* body = Body();
  if (body == nullptr) return;
  const float r = body->rotation();
  float d = r - LastRot;
  // Both lie in [0, 1) unless a stored state said otherwise: fold such a
  // difference first, so the loops below stay short.
  if (std::fabs(d) > 2.0f) d = std::remainder(d, 1.0f);
  // Contacts are raised on every frame that has a body, before any motion test.
  for (Physics::Contact& contact : body->contacts) Raise(sContact, contact);
  const float s = TimeScale();
  // A change above stopDeltaLimit times the scale (0.001 by default) counts as motion. For
  // wrapping, LastRot 0.95 and r 0.05 give d of -0.9, which the loop folds to +0.1, forward.
  if (std::fabs(d) > stopDeltaLimit * s) {
    while (d > 0.5f) d -= 1.0f;
    while (d < -0.5f) d += 1.0f;
    LastRot = r;
    // From rest, a step at or below deltaLimit times the scale (0.01 by default) is discarded, and
    // LastRot has already moved on so such steps do not add up.
    if (LastDelta == 0.0f && std::fabs(d) <= deltaLimit * s) return;
    // A start is reported only when the direction differs from the smoothed one and no part-turn
    // has accumulated.
    if (d > 0.0f && LastDelta <= 0.0f && SummaRotation == 0.0f) {
      MaxDelta = 0.0f;
      Raise(sRotationStartForward);
    }
    if (d < 0.0f && LastDelta >= 0.0f && SummaRotation == 0.0f) {
      MaxDelta = 0.0f;
      Raise(sRotationStartBackward);
    }
    MaxDelta = std::fmax(MaxDelta, std::fabs(d));
    SummaRotation += d;
    // With d folded to at most half a turn, SummaRotation stays within (-1, 1), and each full turn
    // in either direction raises TurnAround once.
    if (SummaRotation >= 1.0f) {
      Raise(sTurnAround);
      SummaRotation -= 1.0f;
    }
    if (SummaRotation <= -1.0f) {
      Raise(sTurnAround);
      SummaRotation += 1.0f;
    }
    // For smoothing, d of 0.1 after LastDelta 0 gives 0.025. If the average opposes d it is
    // mirrored: d of 0.1 after -0.1 gives q of -0.05, stored as 0.05, so LastDelta always takes
    // d's sign.
    const float q = (d + 3.0f * LastDelta) / 4.0f;
    LastDelta = d * q < 0.0f ? -q : q;
    if (autoAngleReport) Raise(sAngle, LastRot);
    return;
  }
  // LastRot is not updated in this branch, so slow drift adds up across frames until it passes the
  // stop limit. The stop is reported once, with the largest step since the start.
  if (LastDelta != 0.0f) {
    Raise(sRotationStopped);
    Raise(sRotationStoppedWithSpeed, MaxDelta);
    LastDelta = 0.0f;
    SummaRotation = 0.0f;
  }
}

void RegisterSpinnerTypes() { VXRegisterTypes<VXSpinner, SpinnerInterface, SpinnerInterfaceNG>(); }
