/*
 * Implements the timer-driven delayer. Initialize creates a child "Timer" object named after the
 * delayer. HandleInput stores the input, rearms that timer with timeout, and links the delayer
 * into the timer's callbacks. Drop, Reset and Deallocate clear the value, cancel the timer and
 * unlink. The "pause" and "cont" slots act according to pauseMode.
 */
#include "vornix/stock/Delayers.h"

#include "jy/core/Log.h"
#include "vornix/VXEngine.h"
#include "vornix/VXHotseat.h"
#include "vornix/stock/StockSupport.h"

extern Jy::Log vornixLog;

void DelayerBase::DescribeType(VXTypeBuilder<DelayerBase>& type) {
  type.Name("DelayerBase").BaseType(true);
  type.InterfaceName("VXResource").Implements<VXResource>();
  type.InterfaceName("VXAlarmable").Implements<VXAlarmable>();
  type.Property<&DelayerBase::originalProcessEnabled>("originalProcessEnabled", VX_PROVIDER(VXBoolPVP, false),
                                                      3);
  type.Property<&DelayerBase::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&DelayerBase::autoOn>("AutoOn", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&DelayerBase::autoOff>("AutoOff", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&DelayerBase::timeout>("timeout", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&DelayerBase::sendOutIfNewInput>("send_out_if_a_new_input_comming",
                                                 VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&DelayerBase::newInputIgnored>("new_input_ignored", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&DelayerBase::owner>("Owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr), 0);
  type.Property<&DelayerBase::pauseMode>("PauseMode", VX_PROVIDER(VXPauseModePVP, kPauseModeCancel), 0);
  type.Property<&DelayerBase::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&DelayerBase::godModeScale>("DEBUG_godMode_scale", VX_PROVIDER(VXFloatPVP, 1.0f), 0);
  type.Slot<&DelayerBase::OnEnableProcess>("enableProcess");
  type.Slot<&DelayerBase::OnDisableProcess>("disableProcess");
  type.Slot<&DelayerBase::OngetRemainingTime>("getRemainingTime");
  type.Slot<&DelayerBase::OnsetTimeout>("setTimeout");
  type.Slot<&DelayerBase::Oncancel>("cancel");
  type.Slot<&DelayerBase::Onforce>("force");
  type.Slot<&DelayerBase::OnultraForce>("ultraForce");
  type.Slot<&DelayerBase::Onpause>("pause");
  type.Slot<&DelayerBase::Oncont>("cont");
  type.Slot<&DelayerBase::OnmultiplyRemainingTime>("multiplyRemainingTime");
  sRemainingTime = type.Signal<float>("remainingTime");
}

void DelayerBase::Initialize() {
  RegisterProcessable();
  Jy::String timerText;
  timerText.format("%n._Timer", GetName());
  const VXStr timerName = VXStr::Ref(timerText);
  // The name is the delayer's name followed by "._Timer".
  timer = static_cast<Timer*>(GetEngine()->AddObject("Timer", timerName, timerName, true));
  if (timer == nullptr) {
    // The table holds too many objects: the delayer stays idle.
    JY_LOG(vornixLog, Jy::logWarning, "%n: no room for its timer; inputs are ignored", GetName());
  } else {
    // skipHotseat is copied once here; later changes to the delayer's flag do not reach the timer.
    timer->skipHotseat = skipHotseat;
  }
  // The copy lets Reset bring timeout back after it has been changed.
  initialTimeout = timeout;
  SetVData(nullptr);
  if (owner != nullptr) owner->resources.add(VXResourceEntry{nullptr, this});
}

bool DelayerBase::IsPropertySerializable(const VXPropertyDesc& property) {
  return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
}

// Does what Drop does, then also restores timeout and calls ResetProcess.
void DelayerBase::Reset() {
  SetVData(nullptr);
  if (timer != nullptr) timer->Oncancel();
  DisableProcess();
  timeout = initialTimeout;
  ResetProcess();
}

std::int32_t DelayerBase::GetState() {
  // The states are 1 pending, 2 paused and 0 idle; pending wins if both hold.
  if (Pending()) return 1;
  return Paused() ? 2 : 0;
}

void DelayerBase::EnableProcess() {
  EnableProcessInternal();
  // Unlinking before adding keeps the delayer in timer->callbacks at most once, however often this
  // runs.
  Unlink();
  if (timer != nullptr) timer->callbacks.add(this);
}

void DelayerBase::DisableProcess() {
  DisableProcessInternal();
  Unlink();
}

void DelayerBase::Unlink() {
  if (timer == nullptr) return;
  RemoveIf(timer->callbacks, [this](const VXTarget* callback) { return callback == this; });
}

void DelayerBase::Drop() {
  SetVData(nullptr);
  if (timer != nullptr) timer->Oncancel();
  DisableProcess();
}

void DelayerBase::StartTimer() {
  // Every accepted input rearms the timer with the current timeout.
  timer->OnsetAlarmDelta(timeout);
  EnableProcess();
}

void DelayerBase::HandleInput(const void* value) {
  if (timer == nullptr) return;
  if (owner != nullptr && !owner->IsRunning()) return;
  // A negative timeout makes the delayer ignore inputs without storing them.
  if (timeout < 0.0f) return;
  const bool pending = Pending();
  // With both flags set, newInputIgnored wins because it returns first.
  if (pending && newInputIgnored) return;
  // The previous value is sent before SetVData overwrites it; without this flag the old value is
  // lost.
  if (pending && sendOutIfNewInput) Send();
  SetVData(value);
  StartTimer();
}

void DelayerBase::OngetRemainingTime() {
  // Without a timer, the remaining time is reported as 0.
  Raise(sRemainingTime, timer != nullptr ? timer->Remaining() : 0.0f);
}

void DelayerBase::Onforce() {
  if (Pending()) Send();
}

void DelayerBase::OnultraForce() {
  // Unlike "force", this also sends a delay that is paused.
  if (Pending() || Paused()) Send();
}

void DelayerBase::Onpause() {
  if (timer == nullptr || Paused()) return;
  // The pause and restart modes both pause the timer and differ only in Oncont. Cancel drops the
  // value, and force sends it if pending. DisableProcess runs after every mode.
  switch (pauseMode) {
    case kPauseModePause:
    case kPauseModeRestart:
      timer->Onpause();
      break;
    case kPauseModeCancel:
      Drop();
      break;
    case kPauseModeForce:
      if (Pending()) Send();
      break;
    default:
      break;
  }
  DisableProcess();
}

void DelayerBase::Oncont() {
  if (!Paused()) return;
  // Restart rearms with the full timeout, while pause resumes the remaining time; the other modes
  // do nothing here.
  if (pauseMode == kPauseModeRestart) {
    StartTimer();
  } else if (pauseMode == kPauseModePause) {
    timer->Oncont();
    EnableProcess();
  }
}

void DelayerBase::OnmultiplyRemainingTime(const float& factor) {
  if (timer != nullptr) timer->MulRemainingTime(factor);
}

void DelayerBase::Deallocate(VXResource*) {
  // Engines older than kFirstDeallocatingVersion ignore deallocation entirely.
  if (GetEngine()->GetEngineVersion() < kFirstDeallocatingVersion) return;
  // A paused delay survives while its owner is activated, so it can still be continued.
  if (Paused() && owner != nullptr && owner->IsActivated()) return;
  Drop();
}
