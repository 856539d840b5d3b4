/*
 * Carries out the tilt. Initialize must run first: it registers the manager as the table's nudge
 * handler, collects every object exposing Tiltable and every TiltBox, and creates the two timers.
 * The table then calls Nudge for each controller peak and Process every frame. Hard nudges raise
 * Tilt and rearm the tilt timer, while Process lowers Tilt by one each time that timer alarms.
 * Reaching tiltLimit runs TiltActivated, whose effects last until Reset or FullReset undo them.
 */
#include "rvn/tilt/NudgeManager.h"

#include <cmath>

#include "rvn/runtime/VXTable.h"
#include "vornix/Tiltable.h"
#include "vornix/stock/Timer.h"

void TiltBox::DescribeType(VXTypeBuilder<TiltBox>& type) {
  type.Name("TiltBox");
  sTiltActivated = type.Signal<VXVoid>("tiltActivated");
  sTiltReseted = type.Signal<VXVoid>("tiltReseted");
}

void NudgeManager::DescribeType(VXTypeBuilder<NudgeManager>& type) {
  using N = NudgeManager;
  type.Name("NudgeManager");
  type.Property<&N::EnableNudge>("EnableNudge", VX_PROVIDER(VXBoolPVP, true), 3);
  type.Property<&N::ControllerTiltActivated>("ControllerTiltActivated", VX_PROVIDER(VXBoolPVP, true), 3);
  type.Property<&N::Enabled>("Enabled", VX_PROVIDER(VXBoolPVP, true), 2);
  type.Property<&N::Tilt>("Tilt", VX_PROVIDER(VXInt64PVP, 0), 2);
  type.Property<&N::tiltLimit>("tiltLimit", VX_PROVIDER(VXInt64PVP, 3), 2);
  type.Property<&N::tiltTimeout>("tiltTimeout", VX_PROVIDER(VXFloatPVP, 7.0f), 2);
  type.Property<&N::temporaryDisableTime>("temporaryDisableTime", VX_PROVIDER(VXFloatPVP, 1.0f), 2);
  type.Slot<&N::OnTemporaryDisable>("TemporaryDisable");
  type.Slot<&N::OnsetTiltLimit>("setTiltLimit");
  type.Slot<&N::OnresetTiltCounter>("resetTiltCounter");
  type.Slot<&N::OndisableTiltCounting>("disableTiltCounting");
  type.Slot<&N::OnenableTiltCounting>("enableTiltCounting");
  type.Slot<&N::OnenableNudge>("enableNudge");
  type.Slot<&N::OndisableNudge>("disableNudge");
  sTiltWarn = type.Signal<std::int64_t>("tiltWarn");
  sTiltReached = type.Signal<VXVoid>("tiltReached");
  sReseted = type.Signal<VXVoid>("reseted");
  sNudge = type.Signal<float>("Nudge");
}

// TiltBox is registered before NudgeManager.
void RegisterTiltTypes() { VXRegisterTypes<TiltBox, NudgeManager>(); }

// Adds an engine object of type "Timer", named from pattern and this object's name; the result is
// cast to Timer without a check.
Timer* NudgeManager::MakeTimer(const char* pattern) {
  Jy::String name;
  name.format(pattern, Jy::PureString(GetName().data, GetName().length));
  VXTarget* timer =
      GetEngine()->AddObject(Jy::PureString("Timer"), VXStr(),
                             GetEngine()->Allocate(name.data, static_cast<std::uint32_t>(name.length)), true);
  return static_cast<Timer*>(timer);
}

void NudgeManager::Initialize() {
  mTable = dynamic_cast<VXTable*>(GetEngine());
  if (mTable != nullptr) mTable->SetNudgeHandler(this);
  // Cleared so that a repeated Initialize does not collect duplicates.
  mTiltables.removeAll();
  mTiltBoxes.removeAll();
  VXEngine& engine = *GetEngine();
  for (std::int32_t i = 0; i < engine.GetObjectCount(); ++i) {
    VXTarget* object = engine.GetObject(static_cast<std::uint32_t>(i));
    if (Tiltable* tiltable = object->GetInterface<Tiltable>()) mTiltables.add(tiltable);
  }
  VXTypeManager::VXMultiMapIterator boxes = engine.GetTypeManager().GetIterator(VXStr::Ref("TiltBox"));
  VXTarget* box = nullptr;
  while (boxes.GetNext(box)) mTiltBoxes.add(static_cast<TiltBox*>(box));
  mTiltTimer = MakeTimer("%n._TiltTimer");
  mDisableTimer = MakeTimer("%n._TemporaryDisableTimer");
  // Forced on whatever value was loaded.
  EnableNudge = true;
}

NudgeGame* NudgeManager::Game() const { return mTable != nullptr ? mTable->GetNudgeGame() : nullptr; }

void NudgeManager::SetControllerTilted(bool tilted) {
  VXController* adapter = mTable != nullptr ? mTable->GetController() : nullptr;
  if (adapter != nullptr) adapter->SetTilted(tilted);
}

void NudgeManager::LampPriority(std::int32_t priority) {
  if (NudgeGame* game = Game()) game->SetAllLampsPriority(priority);
}

void NudgeManager::Arm(Timer* timer, float delay) {
  if (timer != nullptr) timer->OnsetAlarmDelta(delay);
}

void NudgeManager::Nudge() {
  NudgeGame* game = Game();
  if (game == nullptr || !game->IsRunning()) return;
  // Nudges are dropped entirely (no shake, no count) while the disable timer runs or has alarmed,
  // which OnTemporaryDisable starts.
  if (mDisableTimer != nullptr && (mDisableTimer->IsProcessing() || mDisableTimer->alarmed)) return;
  if (!EnableNudge) return;
  const VXController* adapter = mTable->GetController();
  if (adapter == nullptr) return;
  const VXControllerAxis& axis = adapter->GetNudgeAxis();
  // The vertical shake is never positive: peakX 50 and peakY 30 shake by 0.5 and -0.5.
  mTable->Nudge(axis.peakX / 100.0f, -std::fabs(axis.peakY / 60.0f));
  const float strength = axis.peakMagnitude;
  // Only peaks above 0.8 count; the negated comparison also rejects NaN.
  if (!(strength > kHardNudge)) return;
  const bool counted = Enabled && !mTable->CheckUserFlag(VXStr::Ref("GodMode")) && !game->IsLaunching() &&
                       game->GetBallsLeftOnThePlayfield() > game->GetBalloutAt();
  if (counted) {
    ++Tilt;
    Arm(mTiltTimer, tiltTimeout);
    // Uses equality: with tiltLimit 3, the first two counted nudges raise tiltWarn with 1 and 2,
    // and the third tilts. If setTiltLimit drops the limit below Tilt, later nudges only warn.
    if (Tilt == tiltLimit) {
      TiltActivated(false);
    } else if (Tilt >= 1) {
      Raise(sTiltWarn, Tilt);
    }
  }
  // Raised for every hard nudge, whether or not it was counted.
  Raise(sNudge, strength);
}

void NudgeManager::Process() {
  NudgeGame* game = Game();
  // There is no decay at zero or once tilted, so Tilt stays at the limit until a reset.
  if (game == nullptr || !game->IsRunning() || Tilt == 0 || IsTilted()) return;
  if (mTiltTimer == nullptr || !mTiltTimer->alarmed) return;
  // With tiltTimeout 7, Tilt 2 falls to 1 at the next alarm, and rearming lets it reach 0 one
  // timeout later.
  --Tilt;
  Arm(mTiltTimer, tiltTimeout);
}

void NudgeManager::TiltActivated(bool silent) {
  ControllerTiltActivated = true;
  NudgeGame* game = Game();
  if (game != nullptr) {
    game->SwitchBallSaverOff();
    game->SetBalloutAt(0);
  }
  SetControllerTilted(true);
  if (game != nullptr) game->SetScoringEnabled(false);
  LampPriority(kTiltLampPriority);
  for (Tiltable* tiltable : mTiltables) tiltable->TiltDisable();
  // silent suppresses only tiltReached; TiltBoxes still hear tiltActivated.
  if (!silent) Raise(sTiltReached);
  for (TiltBox* box : mTiltBoxes) box->Raise(TiltBox::sTiltActivated);
}

bool NudgeManager::TiltForSpecialEnd() {
  // True when this call is what reaches the limit, or when there is no limit: with tiltLimit 3,
  // Tilt 1 gives true and Tilt 3 gives false. Tilt is set to the limit either way.
  const bool byTheEnd = tiltLimit < 1 || Tilt < tiltLimit;
  Tilt = tiltLimit;
  TiltActivated(true);
  return byTheEnd;
}

void NudgeManager::EnableTiltables() {
  for (Tiltable* tiltable : mTiltables) tiltable->TiltEnable();
}

void NudgeManager::FullReset() {
  const VXController* adapter = mTable != nullptr ? mTable->GetController() : nullptr;
  // Checked before Reset clears the controller flag, so TiltBoxes hear tiltReseted only when a
  // tilt is actually lifted.
  if (adapter != nullptr && adapter->IsTilted()) {
    for (TiltBox* box : mTiltBoxes) box->Raise(TiltBox::sTiltReseted);
  }
  Reset();
  // Reset does not re-enable tiltables, so FullReset does it here.
  for (Tiltable* tiltable : mTiltables) tiltable->TiltEnable();
  Raise(sReseted);
}

void NudgeManager::Reset() {
  ControllerTiltActivated = false;
  SetControllerTilted(false);
  if (NudgeGame* game = Game()) game->SetScoringEnabled(true);
  // Only the tilt timer is cancelled; a running temporary disable continues.
  if (mTiltTimer != nullptr) mTiltTimer->Oncancel();
  Tilt = 0;
  Enabled = true;
  EnableNudge = true;
  LampPriority(kNormalLampPriority);
}

bool NudgeManager::PostLoad() {
  // Reapplies the loaded ControllerTiltActivated to the controller and, when set, to the
  // tiltables.
  SetControllerTilted(ControllerTiltActivated);
  if (ControllerTiltActivated) {
    for (Tiltable* tiltable : mTiltables) tiltable->TiltDisable();
  }
  return IsTilted();
}

void NudgeManager::PostPostLoad() { LampPriority(kTiltLampPriority); }

void NudgeManager::OnTemporaryDisable() { Arm(mDisableTimer, temporaryDisableTime); }

// Unlike Reset, this leaves the controller, scoring, lamps and tiltables as they are, so calling
// it during a tilt clears IsTilted without lifting those effects.
void NudgeManager::OnresetTiltCounter() {
  Tilt = 0;
  if (mTiltTimer != nullptr) mTiltTimer->Oncancel();
}
