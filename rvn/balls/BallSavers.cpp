/*
 * Ball savers hold a ball-save window on a timer of their own, created before initialisation. They
 * report through on, off and ballSaved signals, and Save tells the caller whether a ball was
 * saved. BallSaver turns off at once when its timer alarms. BallSaverNG passes through an ending
 * state and waits for offReady before it switches off. The table's tweaks may change the save
 * length and decide whether a save ends the window. ExtraBallHandler moves extra balls from an
 * available count to a reached count and then spends them.
 */
#include "rvn/balls/BallSavers.h"

#include <algorithm>
#include <cmath>

#include "rvn/balls/IntEnumPVP.h"
#include "rvn/balls/OwnTimer.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/stock/Timer.h"

// ---------------------------------------------------------------- BallSaverBase

void BallSaverBase::DescribeType(VXTypeBuilder<BallSaverBase>& type) {
  using B = BallSaverBase;
  type.Name("BallSaverBase");
  type.Property<&B::Once>("Once", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&B::defaultTime>("defaultTime", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&B::OnsaveBall>("saveBall");
  type.Slot<&B::OnsaveBallOnce>("saveBallOnce");
  type.Slot<&B::OnsaveBallOffSlot>("saveBallOff");
  // The manualLaunch slot runs the same handler as saveBallOnce.
  type.Slot<&B::OnsaveBallOnce>("manualLaunch");
  type.Slot<&B::OnsetDefaultTime>("setDefaultTime");
  sOn = type.Signal<VXVoid>("on");
  sOff = type.Signal<VXVoid>("off");
  sBallSaved = type.Signal<VXVoid>("ballSaved");
}

void BallSaverBase::PreInitialize() { mTimer = MakeOwnTimer(*this, "%n._SaveTimer"); }

VXTable* BallSaverBase::Table() const { return dynamic_cast<VXTable*>(GetEngine()); }

float BallSaverBase::SaveLength(float length) const {
  // For example, a length of 0 with defaultTime 15 passes 15 on to the tweaks, which may change
  // it.
  const float chosen = length > 0.0f ? length : defaultTime;  // NaN takes the default too
  VXTable* table = Table();
  return table != nullptr ? table->GetTweaks().ballSave.GetLength(chosen) : chosen;
}

bool BallSaverBase::ShouldTurnOffAfterSave() const {
  VXTable* table = Table();
  // Without a table, the Once flag alone decides.
  return table != nullptr ? table->GetTweaks().ballSave.ShouldTurnOffAfterSave(Once) : Once;
}

bool BallSaverBase::TimerRunsAhead() const {
  // The window counts as open only while the timer is processing and the game clock is still
  // before its alarm time.
  return mTimer != nullptr && mTimer->IsProcessing() && GetEngine()->GetGameClock() < mTimer->GetAlarmTime();
}

// ---------------------------------------------------------------- BallSaver

void BallSaver::DescribeType(VXTypeBuilder<BallSaver>& type) {
  type.Name("BallSaver");
  type.Property<&BallSaver::Run>("Run", VX_PROVIDER(VXBoolPVP, false));
}

void BallSaver::SaveBall(float length) {
  const float time = SaveLength(length);
  Once = false;
  // Each call resets the timer to the new length, even if that is shorter than what remains, and
  // raises on every time.
  if (mTimer != nullptr) mTimer->OnsetAlarmDelta(time);
  Raise(sOn);
}

void BallSaver::SaveBallOnce(float length) {
  const float time = SaveLength(length);
  // Whether the window was open is checked before the timer is reset. If it was, the timer still
  // restarts with the new length, but Once stays as it was and no on is raised.
  const bool running = TimerRunsAhead();
  if (mTimer != nullptr) mTimer->OnsetAlarmDelta(time);
  if (running) return;
  Once = true;
  Raise(sOn);
}

void BallSaver::OnsaveBallOff() {
  if (mTimer != nullptr) mTimer->Oncancel();
  Once = false;
  // Off is raised even when the saver was not on.
  Raise(sOff);
}

void BallSaver::Process(float) {
  if (mTimer != nullptr && mTimer->alarmed) OnsaveBallOff();
}

bool BallSaver::Save() {
  // A saver that turns off after a save succeeds even after its timer has run out, because this
  // branch does not check the timer.
  if (ShouldTurnOffAfterSave()) {
    Raise(sBallSaved);
    OnsaveBallOff();
    return true;
  }
  if (!TimerRunsAhead()) return false;
  Raise(sBallSaved);
  return true;
}

// Once keeps the saver on until it is turned off, even without a running timer.
bool BallSaver::BallSaverIsOn() { return Once || TimerRunsAhead(); }

// ---------------------------------------------------------------- BallSaverNG

void BallSaverNG::DescribeType(VXTypeBuilder<BallSaverNG>& type) {
  using N = BallSaverNG;
  type.Name("BallSaverNG");
  type.Property<&N::Active>("Active", VX_PROVIDER(VXIntEnumPVP, 0), 3);
  type.Slot<&N::OnsaveBall_time>("saveBall_time");
  type.Slot<&N::OnoffReady>("offReady");
  sPrepareOff = type.Signal<VXVoid>("prepareOff");
}

void BallSaverNG::Initialize() {
  Once = false;
  Active = kOff;
}

void BallSaverNG::Lengthen(float length) {
  // Only lengthens the window. With 5 s remaining, a length of 3 leaves it at 5, while 8 sets it
  // to 8.
  if (mTimer != nullptr && mTimer->Remaining() < length) mTimer->OnsetAlarmDelta(length);
}

void BallSaverNG::SaveBall(float length) {
  const float time = SaveLength(length);
  Once = false;
  Active = kOn;
  Lengthen(time);
  Raise(sOn);
}

void BallSaverNG::SaveBallOnce(float length) {
  Lengthen(SaveLength(length));
  // When already on, the call only lengthens. Handlers of on below still see Active as it was
  // before.
  if (Active == kOn) return;
  Once = true;
  Raise(sOn);
  Active = kOn;
}

void BallSaverNG::OnsaveBallOff() {
  // Goes to the ending state and asks listeners to prepare. The saver turns off only when offReady
  // arrives.
  Active = kEnding;
  Raise(sPrepareOff);
}

void BallSaverNG::OnoffReady() {
  // offReady is ignored unless the saver is ending.
  if (Active != kEnding) return;
  if (mTimer != nullptr) mTimer->Oncancel();
  Once = false;
  Active = kOff;
  Raise(sOff);
}

void BallSaverNG::Process(float) {
  if (mTimer != nullptr && mTimer->alarmed) OnsaveBallOff();
}

bool BallSaverNG::Save() {
  // The ending state still counts as active, so a ball lost during the wind-down is saved.
  if (Active == kOff) return false;
  Raise(sBallSaved);
  if (ShouldTurnOffAfterSave()) {
    // Sets the ending state first so that OnoffReady, called directly, finishes turning off
    // without waiting.
    Active = kEnding;
    OnoffReady();
  }
  return true;
}

// ---------------------------------------------------------------- ExtraBallHandler

void ExtraBallHandler::DescribeType(VXTypeBuilder<ExtraBallHandler>& type) {
  using E = ExtraBallHandler;
  type.Name("ExtraBallHandler");
  type.Property<&E::Limit>("Limit", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&E::Reached>("Reached", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&E::ExtraPerBall>("ExtraPerBall", VX_PROVIDER(VXInt64PVP, 2));
  type.Slot<&E::OnsetExtraPerBall>("setExtraPerBall");
  sExtraBall = type.Signal<VXVoid>("extraBall");
  sShootAgain = type.Signal<VXVoid>("shootAgain");
}

void ExtraBallHandler::OnsetExtraPerBall(const std::int64_t& allowance) {
  std::int64_t value = allowance;
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) {
    const RVNTweaks& tweaks = table->GetTweaks();
    // For example, an allowance of 2 with a tweak of 1 extra ball per ball gives 3. The
    // noExtraBalls tweak forces 0.
    value = tweaks.noExtraBalls ? 0 : allowance + tweaks.extraBallsPerBall;
  }
  // Limit keeps only the low 32 bits, while ExtraPerBall keeps the full value.
  Limit = static_cast<std::int32_t>(value);
  ExtraPerBall = value;
}

bool ExtraBallHandler::ExtraReached() {
  // For example, Limit 1 and Reached 0 become 0 and 1 and the call returns true. The next call
  // returns false.
  if (Limit < 1) return false;
  --Limit;
  ++Reached;
  Raise(sExtraBall);
  return true;
}

void ExtraBallHandler::UsingExtra() {
  if (Reached < 1) return;
  --Reached;
  Raise(sShootAgain);
}
