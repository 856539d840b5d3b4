/*
 * Turns script slots into per-lamp state changes through Change and SetState, which write the
 * chosen effect into that lamp's private controller. Initialize builds three parallel arrays
 * (controllers, states, Stack) with one entry for each lamp that got a controller, and every slot
 * index refers to those arrays. While the PauserOwner is paused, a non-forced change is only
 * recorded into Stack; Pause pushes and releases, and Continue pops with force. Saving copies
 * states into StoredStates, and loading re-applies them with force.
 */
#include "rvn/lights/LampHandler.h"

#include <algorithm>

#include "jy/core/Log.h"
#include "light/LightController.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/Lamps.h"
#include "rvn/lights/LightControllers.h"
#include "vornix/VXArrayPVP.h"

extern Jy::Log vornixLog;

void LampHandler::DescribeType(VXTypeBuilder<LampHandler>& type) {
  type.Name("LampHandler").InterfaceName("VXResource");
  type.Property<&LampHandler::originalProcessEnabled>("originalProcessEnabled", VX_PROVIDER(VXBoolPVP, false),
                                                      3);
  type.Property<&LampHandler::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&LampHandler::OnEnableProcess>("enableProcess");
  type.Slot<&LampHandler::OnDisableProcess>("disableProcess");
  type.Property<&LampHandler::StoredStates>("StoredStates",
                                            VX_PROVIDER(VXIntArrayPVP, Jy::DynamicArray<std::int32_t>()), 3);
  type.Property<&LampHandler::Stack>("Stack", VX_PROVIDER(VXIntArrayPVP, Jy::DynamicArray<std::int32_t>()),
                                     3);
  type.Property<&LampHandler::PauserOwner>("PauserOwner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr),
                                           0);
  type.Property<&LampHandler::lamps>("lamps", VX_PROVIDER(VXObjectPVPLampListBase, nullptr), 0);
  type.Property<&LampHandler::OnFx>("OnFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr), 0);
  type.Property<&LampHandler::OffFx>("OffFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr), 0);
  type.Property<&LampHandler::BlinkFx>("BlinkFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr), 0);
  type.Property<&LampHandler::ChangeFx>("ChangeFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr), 0);
  type.Property<&LampHandler::autoOff>("autoOff", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&LampHandler::priority>("priority", VX_PROVIDER(VXInt64PVP, 7), 0);
  type.Property<&LampHandler::ignoreWhenOwnerPaused>("ignoreWhenOwnerPaused", VX_PROVIDER(VXBoolPVP, false),
                                                     0);
  type.Slot<&LampHandler::Onpop1>("pop1");
  type.Slot<&LampHandler::Onpush1>("push1");
  type.Slot<&LampHandler::OnsetLevel>("setLevel");
  type.Slot<&LampHandler::Onon>("on");
  type.Slot<&LampHandler::OnonlyOn>("onlyOn");
  type.Slot<&LampHandler::Onoff>("off");
  type.Slot<&LampHandler::Onblink>("blink");
  type.Slot<&LampHandler::Onrelease>("release");
  type.Slot<&LampHandler::OnallOff>("allOff");
  type.Slot<&LampHandler::OnallOn>("allOn");
  type.Slot<&LampHandler::OnallBlink>("allBlink");
  type.Slot<&LampHandler::OnchangeFx>("changeFx");
  type.Slot<&LampHandler::OnreleaseAllController>("releaseAllController");
}

LampHandler::~LampHandler() = default;

bool LampHandler::SetState(std::int32_t i, std::int32_t s, bool force) {
  if (i < 0 || i >= states.count) return false;
  // Only a table script or a saved state can bring other values.
  if (s < kReleased || s > kBlink) return false;
  // A paused owner makes a non-forced change land only in Stack, so the next pop shows it; nothing
  // is shown now, and false means no change effect plays.
  if (!force && PauserOwner != nullptr && PauserOwner->IsPaused()) {
    if (i < Stack.count) Stack[i] = s;
    return false;
  }
  // Repeating the current state returns false, so no change effect plays; force re-applies it, as
  // pop and load need after all controllers were released.
  if (!force && s == states[i]) return false;
  SimpleLightController* controller = controllers[i];
  // A release disables the controller and returns false, so it never triggers the change effect.
  if (s == kReleased) {
    controller->setEnabled(false);
    states[i] = kReleased;
    return false;
  }
  controller->setEnabled(true);
  // The range check above keeps s in 0..2 here; a state without an effect disables the controller
  // but is still recorded and returns true.
  if (LampFx* effect = mEffects[s]) {
    effect->Apply(controller, VXLightControllerBase::KeepFor(autoOff, priority));
  } else {
    controller->setEnabled(false);
  }
  states[i] = s;
  return true;
}

// Blocks only when ignoreWhenOwnerPaused is set, an owner exists and that owner is not running.
bool LampHandler::OwnerAllows() {
  return !ignoreWhenOwnerPaused || PauserOwner == nullptr || PauserOwner->IsRunning();
}

void LampHandler::PlayChange() {
  if (!OwnerAllows()) return;
  if (mChange != nullptr) mChange->Onactivate();
}

void LampHandler::Change(std::int64_t i, std::int32_t s) {
  if (!OwnerAllows()) return;
  if (SetState(static_cast<std::int32_t>(i), s, false)) PlayChange();
}

// level is clamped to 0..n. With 5 lamps, level 3 sets lamps 0 to 2 on and 3 to 4 off, -2 sets all
// off and 9 sets all on; the change effect plays at most once.
void LampHandler::OnsetLevel(const std::int64_t& level) {
  if (!OwnerAllows()) return;
  const std::int32_t n = states.count;
  const std::int32_t k = std::max(std::min(static_cast<std::int32_t>(level), n), 0);
  bool changed = false;
  for (std::int32_t j = 0; j < n; ++j) changed |= SetState(j, j < k ? kOn : kOff, false);
  if (changed) PlayChange();
}

// Both steps may play the change effect, so it can play twice.
void LampHandler::OnonlyOn(const std::int64_t& i) {
  if (!OwnerAllows()) return;
  OnallOff();
  Onon(i);
}

void LampHandler::OnallOff() {
  if (!OwnerAllows()) return;
  OnsetLevel(0);
}

void LampHandler::OnallOn() {
  if (!OwnerAllows()) return;
  OnsetLevel(states.count);
}

// Each lamp goes through Change on its own, so the change effect can play once per lamp that
// changed.
void LampHandler::OnallBlink() {
  if (!OwnerAllows()) return;
  for (std::int32_t j = 0; j < states.count; ++j) Onblink(j);
}

// Plays the change effect without touching any lamp state.
void LampHandler::OnchangeFx() {
  if (!OwnerAllows()) return;
  if (mChange != nullptr) mChange->Onactivate();
}

// Replaces the whole Stack with the current states; there is a single saved set, not a deeper
// stack.
void LampHandler::Onpush1() {
  if (!OwnerAllows()) return;
  Stack = states;
}

void LampHandler::Onpop1() {
  if (!OwnerAllows()) return;
  // A stack shorter than the lamps only restores the lamps it has.
  const std::int32_t n = std::min(states.count, Stack.count);
  for (std::int32_t j = 0; j < n; ++j) SetState(j, Stack[j], true);
}

// Engines of version 2 or lower release regardless of the owner and leave Stack as it is. Newer
// ones respect OwnerAllows and also mark Stack released, so a later pop does not bring the lamps
// back.
void LampHandler::OnreleaseAllController() {
  if (GetEngine()->GetEngineVersion() <= 2) {
    ReleaseAllController();
    return;
  }
  if (!OwnerAllows()) return;
  ReleaseAllController();
  for (std::int32_t& s : Stack) s = kReleased;
}

// Stack is left untouched, which is what lets Pause push first and Continue restore afterwards.
void LampHandler::ReleaseAllController() {
  if (mChange != nullptr) mChange->Onoff();
  for (std::int32_t& s : states) s = kReleased;
  for (SimpleLightController* controller : controllers) controller->setEnabled(false);
}

// The push must come before the release, which overwrites every state with kReleased.
void LampHandler::Pause(bool) {
  Onpush1();
  ReleaseAllController();
  ResetProcess();
}

void LampHandler::Continue() { Onpop1(); }

void LampHandler::Deallocate(VXResource* resource) {
  VXResourceInterfaceBase::Deallocate(resource);
  ReleaseAllController();
}

void LampHandler::Reset() {
  ReleaseAllController();
  ResetProcess();
}

// The change controller is created here, named "<handler> -- change", so that Initialize can
// configure it with the list and effect.
void LampHandler::PreInitialize() {
  SetPostLoadOrder(kPostLoadRank);
  if (PauserOwner != nullptr) PauserOwner->resources.add(VXResourceEntry{nullptr, this});
  mChange = nullptr;
  if (ChangeFx != nullptr) {
    Jy::String changeName;
    changeName.format("%n -- change", GetName());
    const VXStr key = GetEngine()->Allocate(changeName.data, static_cast<std::uint32_t>(changeName.length));
    mChange = static_cast<VXLightController*>(
        GetEngine()->AddObject(Jy::PureString("LightController"), key, key, false));
  }
}

// The arrays are cleared first, so a second Initialize does not duplicate entries. Without lamps
// they stay empty, every index fails the bounds check in SetState, and the change controller is
// left unconfigured.
void LampHandler::Initialize() {
  mEffects[kOff] = OffFx;
  mEffects[kOn] = OnFx;
  mEffects[kBlink] = BlinkFx;
  controllers.removeAll();
  states.removeAll();
  Stack.removeAll();
  if (lamps == nullptr) {
    JY_LOG(vornixLog, Jy::logError, "%n: a lamp handler without lamps", GetName());
    return;
  }
  const std::int32_t n = lamps->GetLampNum();
  for (std::int32_t i = 0; i < n; ++i) {
    SimpleLightController* controller = VXLightControllerBase::GetController(
        this, lamps->GetLamp(static_cast<std::uint32_t>(i)), static_cast<std::int32_t>(priority), GetName());
    // A lamp that could not be bound has no native light to drive.
    if (controller == nullptr) continue;
    controllers.add(controller);
    states.add(kReleased);
    Stack.add(kReleased);
  }
  // The change controller plays ChangeFx over the whole list at kChangePriority.
  if (mChange != nullptr) {
    mChange->prg = ChangeFx;
    mChange->priority = kChangePriority;
    mChange->lamplist = lamps;
    mChange->CheckInitialized();
  }
}

void LampHandler::PreSave() { StoredStates = states; }

// Forced, so pause and equality are skipped; entries past the current lamp count are rejected by
// SetState's bounds check.
void LampHandler::ApplyStored() {
  for (std::int32_t j = 0; j < StoredStates.count; ++j) SetState(j, StoredStates[j], true);
}

// Without an owner, nothing is applied here and the stored states arrive only through
// PostPostLoad; with an owner, they are applied here and again in PostPostLoad.
bool LampHandler::PostLoad() {
  if (PauserOwner == nullptr) return true;
  ApplyStored();
  return false;
}

void LampHandler::PostPostLoad() { ApplyStored(); }
