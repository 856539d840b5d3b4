#pragma once

#include <cstdint>

#include "jy/core/String.h"

class Timer;
class VXEngine;

// The nudge stick's gesture detector: one peak per gesture, at the first
// update where the stick stops moving outwards; the next gesture needs the
// stick at rest for more than kRestTime first.
class VXControllerAxis {
 public:
  static constexpr float kMinInterval = 0.016666668f;
  static constexpr float kActiveMagnitude = 0.01f;
  static constexpr float kPeakMagnitude = 0.001f;
  static constexpr float kRestTime = 0.04f;

  float x = 0.0f;
  float y = 0.0f;
  float peakX = 0.0f;
  float peakY = 0.0f;
  float magnitude = 0.0f;
  float previousMagnitude = 0.0f;
  bool peaked = false;
  // The last processed update recorded the peak; lifts the rate limit once.
  bool fresh = false;
  float peakMagnitude = 0.0f;
  float lastUpdateTime = 0.0f;
  float lastActiveTime = 0.0f;
  std::int32_t direction = 0;

  void Update(float time, float newX, float newY);
  void Clear() { *this = VXControllerAxis(); }
};

// The running table's controller adapter: once per table step it copies the
// active player's input node into its step state for the controller
// interfaces, detects nudge gestures, keeps the table's tilted flag and is the
// one entry for the table's vibration requests, timed on the engine clock.
//
//     VXController adapter(&engine);
//     adapter.Initialize();                  // makes its two timers
//     if (adapter.Process()) nudge();        // each step, before physics
class VXController {
 public:
  struct StepState {
    bool launchPressed = false;
    bool launchJustPressed = false;
    bool launchJustReleased = false;
    bool digitalLaunch = false;
    bool analogLaunch = false;
    bool tilted = false;
    bool viewJustPressed = false;
    float leftPressure = 0.0f;
    float rightPressure = 0.0f;
    float launchPressure = 0.0f;
  };

  explicit VXController(VXEngine* engine);
  virtual ~VXController();
  VXController(const VXController&) = delete;
  VXController& operator=(const VXController&) = delete;

  // Makes the timers "Controller.vibration_timer[0]" and "[1]", then Reset.
  virtual void Initialize();
  // Step state, tilted, strengths and axis cleared; timers reset; vibration
  // enabled.
  virtual void Reset();
  // One step; true when a nudge gesture peaked in it.
  bool Process();
  // Strength 0 to 1 for duration seconds of engine clock; duration 0 holds
  // the strength until a later alarm or a stop. Ignored before the first
  // Reset.
  void SetLeftVibration(float duration, float strength);
  void SetRightVibration(float duration, float strength);
  void StopVibration();

  const StepState& GetState() const { return mState; }
  const VXControllerAxis& GetNudgeAxis() const { return mAxis; }
  bool IsTilted() const { return mTilted; }
  void SetTilted(bool tilted) { mTilted = tilted; }
  std::uint32_t GetLeftStrength() const { return mLeftStrength; }
  std::uint32_t GetRightStrength() const { return mRightStrength; }

 private:
  void Vibrate(Timer* timer, std::uint32_t& strength, float duration, float value);
  void Send();

  VXEngine* mEngine;
  VXControllerAxis mAxis;
  bool mVibrationEnabled = false;
  bool mTilted = false;
  Timer* mLeftTimer = nullptr;
  Timer* mRightTimer = nullptr;
  std::uint32_t mLeftStrength = 0;
  std::uint32_t mRightStrength = 0;
  bool mLaunchActive = false;
  bool mLaunchWasActive = false;
  StepState mState;
};

// An engine that has a controller adapter: the running table. The
// controller interfaces read the adapter's step state through it.
class VXControllerHost {
 public:
  virtual ~VXControllerHost() = default;
  // Null while the engine has none.
  virtual VXController* GetController() const = 0;
  // Refuses the table while it initialises (false); the first reason stays.
  virtual bool RefuseTable(const Jy::PureString& reason) = 0;
};
