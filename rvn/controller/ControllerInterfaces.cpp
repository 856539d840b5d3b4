/*
 * Turns the controller adapter's per-step state into script signals for the flippers, the launch
 * plunger and the view button. The base class fixes in PostInitialize which parts it handles,
 * based on the signals the script connected. Step then runs Flipper for each handled side and
 * LaunchStep for the plunger, which applies a dead zone, a hold counter and smoothing, and shapes
 * digital launch input through VXControllerSimulator. VXControllerInterface is enabled directly,
 * while OwnedControllerInterface registers with its Owner and is switched by it. Enabling a
 * stopped interface resets its state, and disabling a running one runs ReleasePass.
 */
#include "rvn/controller/ControllerInterfaces.h"

#include <algorithm>

#include "jy/base/Fatal.h"
#include "rvn/controller/StickReports.h"
#include "rvn/controller/VXController.h"
#include "vornix/stock/Numbers.h"

namespace {

using LauncherModePVP = VXEnumPVP<LauncherModeList, std::int32_t>;

// Null when the engine is not a VXControllerHost; Step then does nothing.
VXController* AdapterOf(VXEngine* engine) {
  auto* host = dynamic_cast<VXControllerHost*>(engine);
  return host != nullptr ? host->GetController() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- launch shaper

float VXControllerSimulator::ProcessInput(float input, float dt) {
  // Input below 0.01 counts as released: the shaper returns to idle, time measures the idle span,
  // and the raw input passes through.
  if (input < 0.01f) {
    if (state != kIdle) {
      state = kIdle;
      time = 0.0f;
    }
    time += dt;
    return input;
  }
  // The first held step starts at time = dt, so the ramp is already rising: with dt 0.1 the output
  // is 0.2.
  if (state == kIdle) {
    state = kPulling;
    time = dt;
  } else {
    time += dt;
  }
  switch (state) {
    case kPulling: {
      // Rises at 2 per second, capped at 1: time 0.3 gives 0.6. At time 0.5 the shaper moves to
      // holding and time restarts.
      const float out = std::min(2.0f * time, 1.0f);
      if (time >= 0.5f) {
        state = kHolding;
        time = 0.0f;
      }
      return out;
    }
    case kHolding:
      // Outputs 1 for 0.5 s, then moves to tiring.
      if (time >= 0.5f) {
        state = kTiring;
        time = 0.0f;
      }
      return 1.0f;
    case kTiring: {
      // Drops by 0.7 over 2 s to 0.3, then by another 0.1 over the next 2 s to 0.2. Time 1 gives
      // 0.65 and time 3 gives 0.25.
      float out = 1.0f - 0.7f * std::min(0.5f * time, 1.0f);
      if (time > 2.0f) out -= 0.1f * std::min(0.5f * (time - 2.0f), 1.0f);
      return out;
    }
    default:
      JY_FATAL("the launch shaper's state is outside 0 to 3");
      return 0.0f;
  }
}

VXStr LauncherModeList::GetLabel(std::uint32_t index) {
  // Labels follow LauncherSide order: 0 None, 1 Left, 2 Right.
  static const char* const kLabels[kCount] = {"None", "Left", "Right"};
  return VXStr::Ref(kLabels[index]);
}

// ---------------------------------------------------------------- the base

void VXControllerInterfaceBase::DescribeType(VXTypeBuilder<VXControllerInterfaceBase>& type) {
  using M = VXControllerInterfaceBase;
  type.Name("VXControllerInterfaceBase");
  type.Property<&M::Left>("Left", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::Right>("Right", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::Launch>("Launch", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::LastLeft>("LastLeft", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::LastRight>("LastRight", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::LastLaunch>("LastLaunch", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::LastLeftPressureValue>("LastLeftPressureValue", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&M::LastRightPressureValue>("LastRightPressureValue", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&M::LastLaunchPressureValue>("LastLaunchPressureValue", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&M::LastPos>("LastPos", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&M::LastLastPos>("LastLastPos", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&M::LastCounter>("LastCounter", VX_PROVIDER(VXInt64PVP, kResetCounter), 3);
  type.Property<&M::autoRelease>("autoRelease", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&M::tiltable>("tiltable", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&M::pressureLimit>("pressureLimit", VX_PROVIDER(VXObjectPVPFloatNumber, nullptr));
  type.Property<&M::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&M::LauncherMode>("LauncherMode", VX_PROVIDER(LauncherModePVP, kLauncherNone));
  sViewButtonJustPressed = type.Signal<VXVoid>("viewButtonJustPressed");
  sLaunchPressed = type.Signal<VXVoid>("launchPressed");
  sLaunchJustPressed = type.Signal<VXVoid>("launchJustPressed");
  sLaunchJustReleased = type.Signal<VXVoid>("launchJustReleased");
  sLaunchPressureChanged = type.Signal<float>("launchPressureChanged");
  sLaunchDetected = type.Signal<VXVoid>("launchDetected");
  sRightPressed = type.Signal<VXVoid>("rightPressed");
  sRightStatus = type.Signal<bool>("rightStatus");
  sRightJustPressed = type.Signal<VXVoid>("rightJustPressed");
  sRightJustReleased = type.Signal<VXVoid>("rightJustReleased");
  sLeftPressed = type.Signal<VXVoid>("leftPressed");
  sLeftStatus = type.Signal<bool>("leftStatus");
  sLeftJustPressed = type.Signal<VXVoid>("leftJustPressed");
  sLeftJustReleased = type.Signal<VXVoid>("leftJustReleased");
  sLeftPressureChanged = type.Signal<float>("leftPressureChanged");
  sRightPressureChanged = type.Signal<float>("rightPressureChanged");
}

bool VXControllerInterfaceBase::Connected(std::int32_t signal) const {
  // An id of -1, meaning not yet registered, counts as unconnected.
  return signal >= 0 && GetConnection(static_cast<std::uint32_t>(signal)).target != nullptr;
}

void VXControllerInterfaceBase::PostInitialize() {
  Reset();
  mViewHandling = Connected(sViewButtonJustPressed);
  // Launch is handled if any of the five launch signals has a target.
  mLaunchHandling = Connected(sLaunchPressed) || Connected(sLaunchJustPressed) ||
                    Connected(sLaunchJustReleased) || Connected(sLaunchDetected) ||
                    Connected(sLaunchPressureChanged);
  // "leftPressed" alone does not make a flipper.
  mLeftHandling = pressureLimit != nullptr && (Connected(sLeftJustPressed) || Connected(sLeftJustReleased) ||
                                               Connected(sLeftPressureChanged) || Connected(sLeftStatus));
  mRightHandling =
      pressureLimit != nullptr && (Connected(sRightJustPressed) || Connected(sRightJustReleased) ||
                                   Connected(sRightPressureChanged) || Connected(sRightStatus));
}

void VXControllerInterfaceBase::SetFlipperLimit(float limit) {
  // Writes the number directly, so pressure-limit listeners get no signal.
  if (HandlesFlippers() && pressureLimit != nullptr) pressureLimit->number = limit;
}

void VXControllerInterfaceBase::ResetState() {
  mShaping = false;
  Left = Right = Launch = false;
  LastLeft = LastRight = LastLaunch = false;
  // A LastLastPos of -1 differs from any LastPos the step can produce, so the first LaunchStep
  // after a reset raises launchPressureChanged once, even at 0.
  LastLastPos = -1.0f;
  LastCounter = kResetCounter;
  LastLeftPressureValue = LastRightPressureValue = LastLaunchPressureValue = 0.0f;
  LastPos = 0.0f;
}

bool VXControllerInterfaceBase::IsPropertySerializable(const VXPropertyDesc& property) {
  // Only kSaved properties are saved. When skipHotseat is set and the engine has the
  // HotseatSaveMode flag, none of them are.
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  return !(skipHotseat && GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode")));
}

bool VXControllerInterfaceBase::PostLoad() {
  // A flipper held when the state was saved is released after load, so the script does not keep it
  // up. The launcher is not included.
  if (autoRelease) {
    if (LastLeft) Raise(sLeftJustReleased);
    if (LastRight) Raise(sRightJustReleased);
  }
  return false;
}

void VXControllerInterfaceBase::Flipper(bool& pressed, bool& last, float& lastPressure, float pressure,
                                        std::int32_t pressedSignal, std::int32_t justPressed,
                                        std::int32_t justReleased, std::int32_t changed) {
  // A pressure equal to the limit is not pressed.
  if (pressure > pressureLimit->number) {
    // "pressed" is raised on every step above the limit; justPressed and justReleased fire only on
    // the edge, compared with last.
    Raise(pressedSignal);
    pressed = true;
    if (!last) Raise(justPressed);
  } else {
    pressed = false;
    if (last) Raise(justReleased);
  }
  last = pressed;
  // Raised only when the pressure differs from the previous step's value.
  if (lastPressure != pressure) Raise(changed, pressure);
  lastPressure = pressure;
}

void VXControllerInterfaceBase::Step(float dt) {
  const VXController* adapter = AdapterOf(GetEngine());
  if (adapter == nullptr) return;
  const VXController::StepState& state = adapter->GetState();
  // A tilted table skips the whole step for a tiltable interface: nothing is raised, and held
  // flags keep their values.
  if (state.tilted && tiltable) return;
  if (mViewHandling && state.viewJustPressed) Raise(sViewButtonJustPressed);
  // A script may clear the limit after the switches were set: no flipper
  // without it.
  if (mLeftHandling && IsEnabled() && pressureLimit != nullptr) {
    Flipper(Left, LastLeft, LastLeftPressureValue, state.leftPressure, sLeftPressed, sLeftJustPressed,
            sLeftJustReleased, sLeftPressureChanged);
  }
  if (mRightHandling && IsEnabled() && pressureLimit != nullptr) {
    Flipper(Right, LastRight, LastRightPressureValue, state.rightPressure, sRightPressed, sRightJustPressed,
            sRightJustReleased, sRightPressureChanged);
  }
  if (mLaunchHandling && IsEnabled()) LaunchStep(*adapter, dt);
}

void VXControllerInterfaceBase::LaunchStep(const VXController& adapter, float dt) {
  const VXController::StepState& state = adapter.GetState();
  bool pending = false;
  // Captures the previous step's Launch before this step updates it.
  LastLaunch = Launch;
  // Launch becomes true while pressed and turns false only on a just-released step.
  if (state.launchPressed) {
    Launch = true;
    Raise(sLaunchPressed);
    if (state.launchJustPressed) Raise(sLaunchJustPressed);
  }
  if (state.launchJustReleased) {
    Launch = false;
    Raise(sLaunchJustReleased);
  }
  // Once a digital launch is seen, shaping stays on until launchDetected or ResetState turns it
  // off.
  if (state.digitalLaunch) mShaping = true;
  float value = state.launchPressure;
  if (mShaping) value = mShaper.ProcessInput(value, dt);
  // Example: raw 0.6 gives (0.6 - 0.2) × 1.25 = 0.5; raw 0.2 or less gives 0; raw 1 gives 1.
  const float scaled = std::clamp((value - kLaunchDeadZone) * kLaunchScale, 0.0f, 1.0f);
  bool follow = true;  // the position rises toward a higher value
  // Any rise reloads the counter to kHoldSteps. Otherwise it counts down: from 9, the position
  // holds for 8 non-rising steps and moves on the 9th.
  if (!(scaled > LastLaunchPressureValue)) {
    const std::int64_t left = LastCounter - 1;
    LastCounter = std::max<std::int64_t>(left, 0);
    if (left <= 0) {
      // The hold is over: the position follows the value, or drops at once.
      follow = false;
      if (scaled > 0.0f) {
        // Smooths the position one sixth of the way toward the value: LastPos 0.6 with scaled 0.3
        // gives 0.55.
        LastPos = (scaled + 5.0f * LastPos) / 6.0f;
      } else {
        // A drop from above 0 to 0 counts as the plunger being let go, and marks launchDetected as
        // pending.
        pending = LastPos > 0.0f;
        LastPos = 0.0f;
      }
    }
  } else {
    LastCounter = kHoldSteps;
  }
  // While rising or holding, the position only moves up: LastPos 0 with scaled 1 gives about
  // 0.167.
  if (follow && scaled > LastPos) LastPos = (scaled + 5.0f * LastPos) / 6.0f;
  LastLaunchPressureValue = scaled;
  // Both signals fire only when the position changed. A pending drop always changes it, because
  // LastLastPos held the earlier position, which was above 0.
  if (LastLastPos != LastPos) {
    Raise(sLaunchPressureChanged, LastPos);
    if (pending) {
      Raise(sLaunchDetected);
      mShaping = false;
    }
  }
  LastLastPos = LastPos;
}

void VXControllerInterfaceBase::ReleasePass() {
  if (autoRelease) {
    static constexpr float kZero = 0.0f;
    if (LastLeftPressureValue > 0.0f) {
      LastLeftPressureValue = 0.0f;
      Raise(sLeftPressureChanged, kZero);
    }
    if (LastRightPressureValue > 0.0f) {
      LastRightPressureValue = 0.0f;
      Raise(sRightPressureChanged, kZero);
    }
    if (LastLastPos > 0.0f) {
      LastLaunchPressureValue = 0.0f;
      Raise(sLaunchPressureChanged, kZero);
    }
    // The release signals come after the pressure resets.
    if (LastLaunch) Raise(sLaunchJustReleased);
    if (LastLeft) Raise(sLeftJustReleased);
    if (LastRight) Raise(sRightJustReleased);
  } else {
    // Without autoRelease, the pressures are cleared with no signals.
    LastLaunchPressureValue = LastLeftPressureValue = LastRightPressureValue = 0.0f;
  }
  // Held flags clear in both branches, so the next step starts from released.
  Left = Right = Launch = false;
  LastLeft = LastRight = LastLaunch = false;
}

// ---------------------------------------------------------------- queue 5

void VXControllerInterface::DescribeType(VXTypeBuilder<VXControllerInterface>& type) {
  using M = VXControllerInterface;
  type.Name("VXControllerInterface");
  type.Property<&M::originalProcessEnabled>("originalProcessEnabled", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&M::OnEnableProcess>("enableProcess");
  type.Slot<&M::OnDisableProcess>("disableProcess");
}

void VXControllerInterface::Reset() {
  ResetState();
  ResetProcess();
}

void VXControllerInterface::EnableProcess() {
  // ResetState runs only when a stopped interface starts, so enabling a running one keeps its
  // state.
  if (!processEnabled) ResetState();
  EnableProcessInternal();
}

void VXControllerInterface::DisableProcess() {
  // Captured before disabling, so the release pass runs only for an interface that was processing.
  const bool was = processEnabled;
  DisableProcessInternal();
  if (was) ReleasePass();
}

// ---------------------------------------------------------------- owned

void OwnedControllerInterface::DescribeType(VXTypeBuilder<OwnedControllerInterface>& type) {
  using M = OwnedControllerInterface;
  type.Name("OwnedControllerInterface");
  type.Property<&M::originalProcessEnabled>("originalProcessEnabled", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&M::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&M::OnEnableProcess>("enableProcess");
  type.Slot<&M::OnDisableProcess>("disableProcess");
  type.Property<&M::LastProcessEnabled>("LastProcessEnabled", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Slot<&M::OnsetOn>("setOn");
  type.Slot<&M::OnsetOff>("setOff");
  type.Slot<&M::Onset>("set");
  type.Property<&M::Owner>("Owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
  type.Property<&M::AutoOn>("AutoOn", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&M::AutoOff>("AutoOff", VX_PROVIDER(VXBoolPVP, false));
}

void OwnedControllerInterface::PreInitialize() {
  // Without an Owner the table is refused, if the engine is a controller host, and the interface
  // never registers.
  if (Owner == nullptr) {
    Jy::String reason;
    reason.format("the controller interface \"%n\" has no Owner", GetName());
    if (auto* host = dynamic_cast<VXControllerHost*>(GetEngine())) host->RefuseTable(reason);
    return;
  }
  // An interface without a resource: it only wants its owner's calls.
  Owner->resources.add(VXResourceEntry{nullptr, this});
}

void OwnedControllerInterface::Reset() {
  ResetState();
  // Unlike VXControllerInterface::Reset, this also disables processing, which runs the release
  // pass if the interface was on.
  DisableProcess();
  ResetProcess();
}

void OwnedControllerInterface::EnableProcess() {
  if (!processEnabled) ResetState();
  EnableProcessInternal();
}

void OwnedControllerInterface::DisableProcess() {
  const bool was = processEnabled;
  DisableProcessInternal();
  if (was) ReleasePass();
}

void OwnedControllerInterface::Onset(const bool& on) {
  // While the owner is missing or not running, the request is only stored, and Continue applies it
  // later.
  if (Owner == nullptr || !Owner->IsRunning()) {
    LastProcessEnabled = on;
    return;
  }
  if (on) {
    EnableProcess();
  } else {
    DisableProcess();
  }
}

void OwnedControllerInterface::Pause(bool) {
  // Records the current state for Continue, then disables, which runs the release pass if the
  // interface was on.
  LastProcessEnabled = processEnabled;
  DisableProcess();
}

void RegisterControllerTypes() {
  // Registers the base type first, then the two concrete interfaces, then the two remaining types.
  VXRegisterTypes<VXControllerInterfaceBase, VXControllerInterface, OwnedControllerInterface, ControlMethod,
                  DEBUG_Stick_Interface>();
}
