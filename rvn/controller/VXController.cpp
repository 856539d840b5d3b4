/*
 * VXController turns the active player's input node into one StepState per table step. Process
 * first zeroes the strength of any vibration whose timer has alarmed and sends it. It then derives
 * the launch edges from launchStrength, feeds the nudge stick into VXControllerAxis and copies the
 * remaining fields. Vibration strengths are kept as 16-bit motor values, and every change reaches
 * the controller through Send, which always carries both strengths. Vibration requests do nothing
 * until Reset has enabled vibration.
 */
#include "rvn/controller/VXController.h"

#include <cmath>

#include "table/Controller.h"
#include "vornix/VXEngine.h"
#include "vornix/stock/Timer.h"

void VXControllerAxis::Update(float time, float newX, float newY) {
  // Updates that come sooner than kMinInterval after the last processed one are dropped, for
  // example one at 0.010 after 0.0, unless fresh lets one through.
  if (time - lastUpdateTime < kMinInterval && !fresh) return;
  lastUpdateTime = time;
  fresh = false;
  // The magnitude is the squared length, so kActiveMagnitude 0.01 stands for a stick length of
  // 0.1.
  const float newMagnitude = newX * newX + newY * newY;
  if (newMagnitude > kActiveMagnitude) lastActiveTime = time;
  // The sign is latched from the first non-zero x of a gesture and held until the rest reset below
  // clears it.
  if (newX != 0.0f && direction == 0) direction = newX > 0.0f ? 1 : -1;
  // The peak is the first update where the magnitude stops growing. For magnitudes 0.04, 0.09 and
  // 0.08, the update at 0.08 records the x, y and magnitude of the 0.09 update, because they are
  // read before they are overwritten.
  const bool stopped = previousMagnitude >= newMagnitude && previousMagnitude > kPeakMagnitude;
  if (stopped && !peaked) {
    peaked = true;
    fresh = true;
    peakX = std::fabs(x) * static_cast<float>(direction);
    peakY = y;
    peakMagnitude = previousMagnitude;
  }
  magnitude = newMagnitude;
  previousMagnitude = newMagnitude;
  x = newX;
  y = newY;
  if (!peaked) return;
  // The gesture ends only once the stick has stayed at or below kActiveMagnitude for more than
  // kRestTime after its last active update.
  if (time - lastActiveTime > kRestTime) {
    direction = 0;
    peakMagnitude = 0.0f;
    peaked = false;
    peakX = 0.0f;
    peakY = 0.0f;
  }
}

VXController::VXController(VXEngine* engine) : mEngine(engine) {}

VXController::~VXController() { StopVibration(); }

void VXController::Initialize() {
  mLaunchActive = false;
  mLaunchWasActive = false;
  // Both timers are created as engine objects, so their alarms run on the engine clock.
  mLeftTimer = static_cast<Timer*>(mEngine->AddObject(Jy::PureString("Timer"), VXStr(),
                                                      VXStr::Ref("Controller.vibration_timer[0]"), true));
  mRightTimer = static_cast<Timer*>(mEngine->AddObject(Jy::PureString("Timer"), VXStr(),
                                                       VXStr::Ref("Controller.vibration_timer[1]"), true));
  Reset();
}

void VXController::Reset() {
  // The step state goes back to its defaults, and every launch and pressure field is cleared.
  mState = StepState();
  mVibrationEnabled = true;
  if (mLeftTimer != nullptr) mLeftTimer->Reset();
  if (mRightTimer != nullptr) mRightTimer->Reset();
  mTilted = false;
  mLeftStrength = 0;
  mRightStrength = 0;
  mAxis.Clear();
}

bool VXController::Process() {
  if (mVibrationEnabled) {
    if (mLeftTimer != nullptr && mLeftTimer->alarmed) {
      mLeftStrength = 0;
      Send();
    }
    if (mRightTimer != nullptr && mRightTimer->alarmed) {
      mRightStrength = 0;
      Send();
    }
  }
  const Controller::Node& node = *controller.activeNode;
  mLaunchWasActive = mLaunchActive;
  // The edges come from launchStrength, while launchPressed comes from node.launch, so the two can
  // disagree.
  mLaunchActive = node.launchStrength > 0.0f;
  mAxis.Update(mEngine->GetGameClock(), node.nudge[0], node.nudge[1]);
  mState.launchPressed = node.launch != 0;
  mState.launchJustPressed = mLaunchActive && !mLaunchWasActive;
  mState.launchJustReleased = mLaunchWasActive && !mLaunchActive;
  mState.digitalLaunch = node.launchSource == 1;
  mState.analogLaunch = node.launchSource == 2;
  mState.tilted = mTilted;
  mState.viewJustPressed = node.viewPressed != 0;
  mState.leftPressure = node.leftFlipperStrength;
  mState.rightPressure = node.rightFlipperStrength;
  mState.launchPressure = node.launchStrength;
  // This is true only for the one update that recorded the peak, because the next processed update
  // clears fresh.
  return mAxis.fresh;
}

void VXController::Vibrate(Timer* timer, std::uint32_t& strength, float duration, float value) {
  if (!mVibrationEnabled) return;
  // Strengths outside 0..1 (or NaN) would not fit the motor's 16 bits.
  const float clamped = value > 0.0f ? std::fmin(value, 1.0f) : 0.0f;
  // Scaled to 16 bits with rounding: for example, 0.5 gives 32767.5 + 0.5, which is 32768, and 1.0
  // gives 65535.
  strength = static_cast<std::uint32_t>(clamped * 65535.0f + 0.5f);
  // A duration of 0 leaves the timer as it is, so any alarm that is already set still ends this
  // strength.
  if (duration != 0.0f && timer != nullptr) timer->OnsetAlarmDelta(duration);
  Send();
}

void VXController::SetLeftVibration(float duration, float strength) {
  Vibrate(mLeftTimer, mLeftStrength, duration, strength);
}

void VXController::SetRightVibration(float duration, float strength) {
  Vibrate(mRightTimer, mRightStrength, duration, strength);
}

void VXController::Send() {
  controller.setVibration(static_cast<std::uint16_t>(mLeftStrength),
                          static_cast<std::uint16_t>(mRightStrength));
}

void VXController::StopVibration() {
  // The timers are cancelled as well, so an alarm that is already due cannot later send a
  // strength.
  controller.zeroVibration();
  mLeftStrength = 0;
  mRightStrength = 0;
  if (mLeftTimer != nullptr) mLeftTimer->Oncancel();
  if (mRightTimer != nullptr) mRightTimer->Oncancel();
}
