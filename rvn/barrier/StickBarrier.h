#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Tuple.h"
#include "rvn/runtime/StickCheck.h"
#include "vornix/VXTargetClass.h"

class Timer;
class VXBall;
class VXSensor;
class VXTable;

// Watches every ball of the table once a frame and frees a ball that has
// not moved (by about 3.2 mm, smoothed) for stickTimeOut seconds outside
// the legal sensors, the flippers' and colliders' contacts and its
// captures; a ball that leaves the aura is freed at once. Freeing reports
// the position to telemetry, raises "Escaped" and, with autoEscapeHandle,
// has the ball manager hide the ball and the launcher serve a new one.
//
// Holes in the table's ball list, and a ball index outside it, are passed
// over. One per table; the running table calls its Process.
class StickBarrier : public VXTargetClass<StickBarrier, VXTarget>, public TableStickBarrier {
 public:
  // Squared metres the smoothed position must move to count as moving.
  static constexpr float kMoveDistanceSq = 0.00001f;
  // Weight of the current position in the running average.
  static constexpr float kSmoothing = 0.3f;

  bool autoEscapeHandle = true;
  float stickTimeOut = 7.0f;
  VXSensor* Aura = nullptr;
  VXSensor* LegalSensor[4] = {};

  static inline std::int32_t sEscaped = -1;

  static void DescribeType(VXTypeBuilder<StickBarrier>& type);

  // Makes a stick timer per ball and collects the exempt bodies and the
  // legal sensors.
  void Initialize() override;
  void Process() override;
  void ResetBallStickTimer(std::int64_t index) override;
  void RestoreStickTimeOut() override { stickTimeOut = mConfiguredTimeOut; }

  void OnresetBallStickTimer(const std::int64_t& index) { ResetBallStickTimer(index); }
  // Restarts the timers that run or just fired with the new time-out.
  void OnsetStickTimeout(const float& seconds);

  // The stick timer of the ball, or null outside the table's balls.
  Timer* GetStickTimer(std::int64_t index) const {
    return index >= 0 && index < mTimers.count ? mTimers[static_cast<std::int32_t>(index)] : nullptr;
  }
  std::uint32_t GetLegalMask() const override { return mLegalMask; }

 private:
  void Escape(VXBall& ball, std::int64_t index);
  // Balls touching an exempt body in this frame's physics.
  std::uint32_t ContactMask() const;

  VXTable* mTable = nullptr;
  float mConfiguredTimeOut = 7.0f;
  Jy::DynamicArray<Timer*> mTimers;
  Jy::DynamicArray<StickExempt*> mExempt;
  Jy::DynamicArray<VXSensor*> mLegalSensors;
  Jy::DynamicArray<Jy::Point3_float> mReference;
  Jy::DynamicArray<Jy::Point3_float> mSmoothed;
  std::uint32_t mLegalMask = 0;
};

// "StickBarrier".
void RegisterBarrierTypes();
