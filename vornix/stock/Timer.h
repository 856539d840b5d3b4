#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXEngine.h"

class Timer;

// Objects that a Timer notifies when its alarm fires. A class lists it with
// type.Implements<VXAlarmable>() and type.InterfaceName("VXAlarmable").
class VXAlarmable {
 public:
  virtual ~VXAlarmable() = default;
  virtual void Alarmed(Timer* timer) = 0;
};

// An alarm clock on the engine clock: armed with a delay, it raises "alarm"
// and notifies its Callbacks in the first queue pass whose clock is past the
// alarm time, stays fired for one more pass, then goes idle.
class Timer : public VXTargetClass<Timer, VXProcessableTarget<kProcessTimers>> {
 public:
  // The smallest delay: a delay of 0 still needs the clock to move on.
  static constexpr float kMinimumDelay = 0.00001f;
  // Remaining of a timer saved while not processing.
  static constexpr float kNotRunning = -3.4028235e38f;

  float remaining = 0.0f;
  float pauseSave = -1.0f;  // time left while paused, else -1
  bool alarmed = false;
  bool skipHotseat = false;
  Jy::DynamicArray<VXTarget*> callbacks;

  static inline std::int32_t sAlarm = -1;
  static inline std::int32_t sBeforeAlarm = -1;
  static inline std::int32_t sPausedAlarm = -1;
  static inline std::int32_t sAfterAlarm = -1;

  static void DescribeType(VXTypeBuilder<Timer>& type);

  void OnsetAlarmDelta(const float& delta);
  void Onpause();
  void Oncont();
  void Oncancel();
  void OnalarmStatus();
  // Time left: the paused time, else what the clock has still to run.
  float Remaining() const;
  // Stretches the time left by (1 + factor), only for a running timer whose
  // alarm is ahead and a positive factor.
  void MulRemainingTime(float factor);
  bool IsProcessing() const { return IsActive(); }
  float GetAlarmTime() const { return mAlarmTime; }

  void Initialize() override;
  void Reset() override;
  void PreSave() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Process(float dt) override;

 private:
  void Arm(float delay);
  float Clock() const { return GetEngine()->GetGameClock(); }

  float mAlarmTime = 0.0f;
  Jy::DynamicArray<VXTarget*> mDispatch;
};

// A stopwatch on the engine clock. A start time of 0 means not started.
class Stopper : public VXTargetClass<Stopper, VXTarget> {
 public:
  float startTime = 0.0f;
  float paused = 0.0f;  // reported instead of the running time while above 0

  static inline std::int32_t sTime = -1;

  static void DescribeType(VXTypeBuilder<Stopper>& type);
  void Start() { startTime = GetEngine()->GetGameClock(); }
  void GetTime();
  void Initialize() override { startTime = 0.0f; }
  void Reset() override {
    startTime = 0.0f;
    paused = 0.0f;
  }
};
