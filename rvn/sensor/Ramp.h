#pragma once

// "Ramp": a shot counts when a ball that entered the head sensor enters the
// tail sensor within the threshold of table time, with no entry into the
// optional off sensor between.

#include <cstdint>
#include <limits>

#include "jy/containers/DynamicArray.h"
#include "rvn/sensor/VXSensor.h"

class Ramp : public VXTargetClass<Ramp, VXSensorInterfaceBase> {
 public:
  // An entry time of a ball with no shot pending.
  static constexpr float kNoEntry = std::numeric_limits<float>::lowest();
  // Tables up to this framework version switch a ramp whose owner does not
  // run, for the owner's Continue to apply.
  static constexpr std::int32_t kSwitchAlwaysVersion = 5;
  // From this version a released sensor is let go at once.
  static constexpr std::int32_t kDeallocateVersion = 2;

  // Per ball index: the table time of its last head entry, or kNoEntry.
  Jy::DynamicArray<float> EnteredTimes;
  bool State = false;
  VXSensor* head = nullptr;
  VXSensor* tail = nullptr;
  VXSensor* off = nullptr;
  float threshold = 3.0f;

  static inline std::int32_t sHit = -1;
  static inline std::int32_t sHitWithBall = -1;

  static void DescribeType(VXTypeBuilder<Ramp>& type);

  void PreInitialize() override;
  void Initialize() override;
  // Off, every pending shot forgotten; the sensors keep the ramp listed.
  void Reset() override;
  void EnteredCB(VXSensor* from, std::int32_t mask) override;
  void EnableProcess() override {}
  void DisableProcess() override {}
  void Deallocate(VXResource* resource) override;
  void Pause(bool) override { Attach(false); }
  void Continue() override { Onset(State); }

  void Onset(const bool& on);
  void OnsetOn() { Switch(true); }
  void OnsetOff() { Switch(false); }
  void OnReset() { Reset(); }

 private:
  void Switch(bool on);
  void Attach(bool on);
};
