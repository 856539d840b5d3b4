/*
 * Implements the launchers. LauncherBase holds the request count, a static first-instance pointer
 * and the ball saver it looks up. PlungerLauncher leaves preparing and shooting to the script and
 * only counts requests. Launcher adds a lane sensor and a timer, and runs a per-frame state
 * machine over LaunchSequenceInitiated (none, preparing, ready, left lane) that launches again a
 * ball rolling back into the lane. Both launchers forward their frame step to the saver that
 * InitializeGeometry found. DebugLastLaunched keeps one number per engine in a static map.
 */
#include "rvn/balls/LauncherBase.h"

#include <algorithm>
#include <bit>
#include <map>

#include "rvn/balls/BallSavers.h"
#include "rvn/balls/IntEnumPVP.h"
#include "rvn/balls/OwnTimer.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sensor/VXSensor.h"
#include "shell/GameFlow.h"
#include "vornix/stock/Timer.h"

LauncherBase* LauncherBase::sInstance = nullptr;

// ---------------------------------------------------------------- LauncherBase

void LauncherBase::DescribeType(VXTypeBuilder<LauncherBase>& type) {
  using L = LauncherBase;
  type.Name("LauncherBase");
  type.Property<&L::AutoLaunch>("AutoLaunch", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&L::launchReq>("launchReq", VX_PROVIDER(VXIntPVP, 0), 3);
  // Through VXIntEnumPVP the sequence state is saved as one signed byte.
  type.Property<&L::LaunchSequenceInitiated>("LaunchSequenceInitiated", VX_PROVIDER(VXIntEnumPVP, 0), 3);
  type.Property<&L::ballHouse>("ballHouse", VX_PROVIDER(VXObjectPVPVXSensor, nullptr));
}

LauncherBase::LauncherBase() {
  // Only the first launcher constructed becomes sInstance. Later ones are ignored while it lives,
  // and when it is destroyed sInstance stays null; no other launcher takes its place.
  if (sInstance == nullptr) sInstance = this;
}

LauncherBase::~LauncherBase() {
  if (sInstance == this) sInstance = nullptr;
}

bool LauncherBase::IsLaunchPending() {
  // Reads the shared instance's request count, not the count of whichever launcher asks.
  return sInstance != nullptr && !gameFlow.isChanging() && sInstance->launchReq >= 1;
}

// The count is capped, so a sixth request on 5 pending leaves 5.
void LauncherBase::IncLaunchReq() { launchReq = std::min(launchReq + 1, kMaxLaunchRequests); }

void LauncherBase::RaiseNamed(const char* signal) {
  // FindSignal gives a negative index when the launcher's class has no signal of that name, and
  // then nothing is raised.
  const std::int32_t i = FindSignal(VXStr::Ref(signal));
  if (i >= 0) Raise(i);
}

std::int32_t LauncherBase::HouseBalls() const {
  // Each set bit of the house sensor's Inside mask counts as one ball, so a mask of 0b1010 gives
  // 2.
  return ballHouse != nullptr ? std::popcount(ballHouse->Inside()) : 0;
}

bool LauncherBase::TakeBallSaverAndHouse() {
  VXEngine* engine = GetEngine();
  // The saver is the type manager's singleton registered as "BallSaverBase"; mSaver stays null
  // when there is none.
  mSaver = static_cast<BallSaverBase*>(engine->GetTypeManager().GetSingleton(VXStr::Ref("BallSaverBase")));
  // The saver is checked first, so a table missing both the saver and the house is refused for the
  // saver only.
  const char* missing = mSaver == nullptr      ? "the table has no ball saver for its launcher \"%n\""
                        : ballHouse == nullptr ? "the launcher \"%n\" has no ballHouse sensor"
                                               : nullptr;
  if (missing == nullptr) return true;
  Jy::String reason;
  reason.format(missing, GetName());
  if (auto* table = dynamic_cast<VXTable*>(engine)) table->RefuseTable(reason);
  // The result is false whenever something is missing, even when the engine is not a VXTable and
  // nothing was refused.
  return false;
}

// ---------------------------------------------------------------- PlungerLauncher

void PlungerLauncher::DescribeType(VXTypeBuilder<PlungerLauncher>& type) {
  using P = PlungerLauncher;
  type.Name("PlungerLauncher");
  type.Slot<&P::OnballPrepared>("ballPrepared");
  type.Slot<&P::OnlaunchManual>("launchManual");
  type.Slot<&P::OnballLaunchedSlot>("ballLaunched");
  type.Slot<&P::OnlaunchAuto>("launchAuto");
  type.Slot<&P::OngetAutoLaunch>("getAutoLaunch");
  sPrepareBall = type.Signal<VXVoid>("prepareBall");
  sAutoLaunch = type.Signal<bool>("AutoLaunch");
  sAutoLaunchNeed = type.Signal<VXVoid>("autoLaunchNeed");
  sManualLaunchNeed = type.Signal<VXVoid>("maunualLaunchNeed");
}

void PlungerLauncher::Initialize() {
  AutoLaunch = false;
  launchReq = 0;
  LaunchSequenceInitiated = kNoSequence;
}

void PlungerLauncher::Process(float dt) {
  // Preparation starts only with no sequence running, a request pending and a ball in the house.
  // Leaving kNoSequence means prepareBall is raised once, not every frame.
  if (LaunchSequenceInitiated == kNoSequence && launchReq >= 1 && ballHouse != nullptr &&
      ballHouse->Inside() != 0) {
    LaunchSequenceInitiated = kPreparing;
    Raise(sPrepareBall);
  }
  // The saver is stepped every frame, whatever the launch state.
  if (mSaver != nullptr) mSaver->Process(dt);
}

void PlungerLauncher::OnballPrepared() {
  // The answer is taken only while preparing or already ready; in any other state it is ignored,
  // so a stray ballPrepared cannot start a launch.
  if (LaunchSequenceInitiated == kPreparing || LaunchSequenceInitiated == kReady)
    LaunchSequenceInitiated = kReady;
}

void PlungerLauncher::OnlaunchManual() {
  IncLaunchReq();
  AutoLaunch = false;
}

void PlungerLauncher::OnlaunchAuto() {
  IncLaunchReq();
  AutoLaunch = true;
}

void PlungerLauncher::OnballLaunched() {
  // The count is clamped at 0, so a launch with no request pending never makes it negative.
  launchReq = std::max(launchReq - 1, 0);
  LaunchSequenceInitiated = kNoSequence;
  // Only a launch by the player starts the saver; an automatic launch saves nothing here.
  if (!AutoLaunch) PostManualLaunch();
}

void PlungerLauncher::PostManualLaunch() {
  if (mSaver != nullptr) mSaver->SaveBallOnce(mSaver->defaultTime);
}

void PlungerLauncer_preNG::DescribeType(VXTypeBuilder<PlungerLauncer_preNG>& type) {
  type.Name("PlungerLauncer_preNG");
  sStartBallSaverAfterLaunch = type.Signal<VXVoid>("startBallSaverAfterLaunch");
}

void PlungerLauncer_preNG::OnballLaunched() {
  LaunchSequenceInitiated = kNoSequence;
  if (launchReq < 1) {
    // A negative count is also cleared to 0 here.
    launchReq = 0;
    return;
  }
  --launchReq;
  if (!AutoLaunch) PostManualLaunch();
}

// ---------------------------------------------------------------- Launcher

void Launcher::DescribeType(VXTypeBuilder<Launcher>& type) {
  using L = Launcher;
  type.Name("Launcher");
  type.Property<&L::handleVisszaSzorulas>("handleVisszaSzorulas", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&L::launchTimeOut>("launchTimeOut", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&L::ballin_sensor>("ballin_sensor", VX_PROVIDER(VXObjectPVPVXSensor, nullptr));
  type.Slot<&L::OnballPrepared>("ballPrepared");
  type.Slot<&L::OnlaunchButtonPressed>("launchButtonPressed");
  type.Slot<&L::OnlaunchManual>("launchManual");
  type.Slot<&L::OnballLaunched>("ballLaunched");
  type.Slot<&L::OnlaunchAuto>("launchAuto");
  type.Slot<&L::OngetAutoLaunch>("getAutoLaunch");
  sLaunch = type.Signal<VXVoid>("launch");
  sBallLaunchedManualy = type.Signal<VXVoid>("ballLaunchedManualy");
  sStartBallCam = type.Signal<VXVoid>("startBallCam");
  // The plunger launchers' signals, which the ball manager's facade, the
  // stick barrier and the sequence below raise on any launcher.
  sPrepareBall = type.Signal<VXVoid>("prepareBall");
  sAutoLaunch = type.Signal<bool>("AutoLaunch");
  sAutoLaunchNeed = type.Signal<VXVoid>("autoLaunchNeed");
  sManualLaunchNeed = type.Signal<VXVoid>("maunualLaunchNeed");
}

void Launcher::InitializeGeometry() {
  // If the saver or house check already refused the table, the lane check is skipped, so only one
  // reason is given.
  if (!TakeBallSaverAndHouse() || ballin_sensor != nullptr) return;
  Jy::String reason;
  reason.format("the launcher \"%n\" has no ballin_sensor", GetName());
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) table->RefuseTable(reason);
}

void Launcher::Initialize() {
  if (mTimer == nullptr) {
    // The timer is made on the first Initialize only. Later runs cancel it so that a reset leaves
    // no pending alarm.
    mTimer = MakeOwnTimer(*this, "%n._Timer");
  } else {
    mTimer->Oncancel();
  }
  AutoLaunch = false;
  launchReq = 0;
  LaunchSequenceInitiated = kNoSequence;
}

void Launcher::Arm() {
  // The alarm is set launchTimeOut ahead (1.0 by default).
  if (mTimer != nullptr) mTimer->OnsetAlarmDelta(launchTimeOut);
}

void Launcher::Cancel() {
  if (mTimer != nullptr) mTimer->Oncancel();
}

std::uint32_t Launcher::Lane(std::uint32_t (VXSensor::*mask)() const) const {
  // The member pointer picks which mask of the lane sensor is read (Leaved, Inside or Entered);
  // without a sensor the lane always reads empty.
  return ballin_sensor != nullptr ? (ballin_sensor->*mask)() : 0u;
}

void Launcher::Process(float dt) {
  const bool houseHoldsBall = ballHouse != nullptr && ballHouse->Inside() != 0;
  // A ball leaving the lane while ready moves to kLeftLane and arms the timer, so a ball that
  // rolls back can be caught. In any other state the sequence is dropped.
  if (Lane(&VXSensor::Leaved) != 0 && handleVisszaSzorulas) {
    if (LaunchSequenceInitiated == kReady) {
      LaunchSequenceInitiated = kLeftLane;
      Arm();
    } else {
      LaunchSequenceInitiated = kNoSequence;
      Cancel();
    }
  } else if (LaunchSequenceInitiated != kNoSequence && launchReq >= 1 && houseHoldsBall) {
    // The script brings a ball into the lane and answers ballPrepared.
    LaunchSequenceInitiated = kPreparing;
    Cancel();
    Raise(sPrepareBall);
  } else if (launchReq == 0 && Lane(&VXSensor::Inside) != 0) {
    LaunchSequenceInitiated = kReady;
    Arm();
    launchReq = 1;
    Raise(sLaunch);
  }
  // A ball entering the lane outside preparation is launched automatically, and pending requests
  // are capped at 1, so 3 pending become 1.
  if (Lane(&VXSensor::Entered) != 0 && handleVisszaSzorulas && LaunchSequenceInitiated != kPreparing) {
    launchReq = std::min(launchReq, 1);
    AutoLaunch = true;
    Raise(sLaunch);
  }
  // When the alarm fires with a ball still in the lane, the timer is rearmed to keep waiting; with
  // the lane empty, the sequence ends.
  if (mTimer != nullptr && mTimer->alarmed && handleVisszaSzorulas) {
    if (Lane(&VXSensor::Inside) != 0) {
      Arm();
    } else {
      LaunchSequenceInitiated = kNoSequence;
      Cancel();
    }
  }
  if (mSaver != nullptr) mSaver->Process(dt);
}

void Launcher::OnballPrepared() {
  if (LaunchSequenceInitiated != kPreparing && LaunchSequenceInitiated != kReady) return;
  LaunchSequenceInitiated = kReady;
  // An automatic launch fires at once. A manual one asks for the ball camera and waits for the
  // launch button.
  Raise(AutoLaunch ? sLaunch : sStartBallCam);
}

void Launcher::OnlaunchButtonPressed() {
  // The button acts only in kReady: it launches, announces the manual launch, and has the saver
  // save one ball.
  if (LaunchSequenceInitiated != kReady) return;
  Raise(sLaunch);
  Raise(sBallLaunchedManualy);
  if (mSaver != nullptr) mSaver->SaveBallOnce(mSaver->defaultTime);
}

void Launcher::OnlaunchManual() {
  IncLaunchReq();
  AutoLaunch = false;
}

void Launcher::OnlaunchAuto() {
  IncLaunchReq();
  AutoLaunch = true;
}

void Launcher::OnballLaunched() {
  launchReq = std::max(launchReq - 1, 0);
  LaunchSequenceInitiated = kNoSequence;
  // Unlike PlungerLauncher, this launcher starts no saver here; the launch button already did.
  Cancel();
}

// ---------------------------------------------------------------- DebugLastLaunched

void DebugLastLaunched::DescribeType(VXTypeBuilder<DebugLastLaunched>& type) {
  using D = DebugLastLaunched;
  type.Name("DebugLastLaunched");
  type.Property<&D::Value>("Value", VX_PROVIDER(VXInt64PVP, 0), 3, 38);
  type.Slot<&D::Onget>("get");
  type.Slot<&D::OnsetLast>("setLast");
  sBall = type.Signal<std::int64_t>("ball");
}

std::int32_t& DebugLastLaunched::Shared() const {
  // One counter per engine, keyed by the engine pointer. Entries are created on first access and
  // are not removed.
  static std::map<const VXEngine*, std::int32_t> numbers;
  return numbers[GetEngine()];
}

bool DebugLastLaunched::PostLoad() {
  // The saved 64-bit Value is cut to 32 bits as it goes back into the shared counter.
  Shared() = static_cast<std::int32_t>(Value);
  return false;
}
