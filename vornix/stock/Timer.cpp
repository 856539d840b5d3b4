/*
 * Runs Timer on the engine's game clock: Arm sets an absolute alarm time and enables per-pass
 * processing, and Process fires once the clock passes that time, then spends one more pass before
 * disabling itself. Pausing stores the time left in pauseSave with processing off, and cont
 * re-arms from it. The absolute alarm time is not a property, so PreSave turns it into remaining
 * and PostLoad rebuilds it. Stopper only measures the clock against a stored start time.
 */
#include "vornix/stock/Timer.h"

#include <algorithm>

#include "vornix/VXArrayPVP.h"
#include "vornix/VXHotseat.h"

void Timer::DescribeType(VXTypeBuilder<Timer>& type) {
  type.Name("Timer").Unlisted();
  type.Property<&Timer::remaining>("Remaining", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&Timer::pauseSave>("PauseSave", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&Timer::alarmed>("Alarmed", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&Timer::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&Timer::callbacks>("Callbacks", VX_PROVIDER(VXTargetArrayPVP, Jy::DynamicArray<VXTarget*>()),
                                   3);
  type.Slot<&Timer::Onpause>("pause");
  type.Slot<&Timer::Oncont>("cont");
  type.Slot<&Timer::Oncancel>("cancel");
  type.Slot<&Timer::OnalarmStatus>("alarmStatus");
  type.Slot<&Timer::OnsetAlarmDelta>("setAlarmDelta");
  sAlarm = type.Signal<VXVoid>("alarm");
  sBeforeAlarm = type.Signal<VXVoid>("beforeAlarm");
  sPausedAlarm = type.Signal<VXVoid>("pausedAlarm");
  sAfterAlarm = type.Signal<VXVoid>("afterAlarm");
}

void Timer::Arm(float delay) {
  pauseSave = -1.0f;
  // A zero delay becomes kMinimumDelay because Process needs the clock to be strictly past the
  // alarm; arming at clock 10 with 2.5 sets the alarm at 12.5.
  mAlarmTime = Clock() + (delay == 0.0f ? kMinimumDelay : delay);
  EnableProcess();
  // When a callback re-arms the timer during its alarm, this makes the next pass wait for the new
  // time instead of going idle.
  alarmed = false;
}

void Timer::OnsetAlarmDelta(const float& delta) { Arm(delta); }

void Timer::Onpause() {
  // A second pause keeps the time saved by the first.
  if (pauseSave >= 0.0f) return;
  if (IsProcessing()) {
    // An alarm at 12.0 with clock 10.5 saves 1.5; an alarm already passed saves 0.
    pauseSave = std::max(mAlarmTime - Clock(), 0.0f);
    DisableProcess();
  } else {
    // Pausing an idle timer saves nothing, so a later cont does nothing.
    pauseSave = -1.0f;
  }
}

void Timer::Oncont() {
  if (pauseSave < 0.0f) return;
  // Re-arms from the current clock: 1.5 saved and cont at clock 20 give an alarm at 21.5.
  Arm(pauseSave);
}

void Timer::Oncancel() {
  pauseSave = -1.0f;
  alarmed = false;
  DisableProcess();
  mAlarmTime = 0.0f;
}

void Timer::OnalarmStatus() {
  if (pauseSave >= 0.0f) {
    // Paused takes precedence; a timer never armed, cancelled or already fired answers afterAlarm.
    Raise(sPausedAlarm);
  } else if (IsProcessing() && Clock() < mAlarmTime) {
    Raise(sBeforeAlarm);
  } else {
    Raise(sAfterAlarm);
  }
}

float Timer::Remaining() const {
  if (pauseSave >= 0.0f) return pauseSave;
  if (IsProcessing()) return std::max(mAlarmTime - Clock(), 0.0f);
  return 0.0f;
}

void Timer::MulRemainingTime(float factor) {
  const float clock = Clock();
  if (pauseSave < 0.0f && IsProcessing() && factor > 0.0f && mAlarmTime > clock) {
    // Adds the time left multiplied by factor: 2 s left and factor 0.5 leave 3 s.
    mAlarmTime += (mAlarmTime - clock) * factor;
  }
}

void Timer::Initialize() {
  RegisterProcessable();
  // Registered but idle until something arms it.
  DisableProcess();
}

void Timer::Reset() {
  Oncancel();
  ResetProcess();
}

void Timer::PreSave() {
  if (IsProcessing()) {
    remaining = pauseSave >= 0.0f ? pauseSave : std::max(mAlarmTime - Clock(), 0.0f);
  } else {
    // A paused timer also lands here, because pausing turns processing off.
    remaining = kNotRunning;
  }
}

bool Timer::PostLoad() {
  mAlarmTime = Clock() + remaining;
  return false;
}

bool Timer::IsPropertySerializable(const VXPropertyDesc& property) {
  return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
}

void Timer::Process(float) {
  // This is the pass after the alarm fired, so processing stops here.
  if (alarmed) {
    alarmed = false;
    DisableProcess();
    return;
  }
  if (!(Clock() > mAlarmTime)) return;
  alarmed = true;
  Raise(sAlarm);
  // Callbacks may change the list (or re-arm this timer) while they run: the
  // alarm walks the list as it stood.
  mDispatch.removeAll();
  for (VXTarget* object : callbacks) mDispatch.add(object);
  for (VXTarget* object : mDispatch) {
    // A null entry, or an object that cannot be notified, is passed over.
    VXAlarmable* alarmable = object != nullptr ? object->GetInterface<VXAlarmable>() : nullptr;
    if (alarmable != nullptr) alarmable->Alarmed(this);
  }
  mDispatch.removeAll();
}

void Stopper::DescribeType(VXTypeBuilder<Stopper>& type) {
  type.Name("Stopper");
  type.Property<&Stopper::startTime>("StartTime", VX_PROVIDER(VXFloatPVP, 0.0f), 3, 44);
  type.Property<&Stopper::paused>("Paused", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Slot<&Stopper::Start>("start");
  type.Slot<&Stopper::GetTime>("getTime");
  sTime = type.Signal<float>("time");
}

void Stopper::GetTime() {
  float time = 0.0f;
  if (paused > 0.0f) {
    time = paused;
  } else if (startTime > 0.0f) {
    // Elapsed game time since start; a positive paused value above takes precedence.
    time = GetEngine()->GetGameClock() - startTime;
  }
  Raise(sTime, time);
}
