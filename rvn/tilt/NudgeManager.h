#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/runtime/TableNudge.h"
#include "vornix/VXTargetClass.h"

class Tiltable;
class Timer;
class VXTable;

// Relays the tilt and its end to the script.
class TiltBox : public VXTargetClass<TiltBox, VXTarget> {
 public:
  static inline std::int32_t sTiltActivated = -1;
  static inline std::int32_t sTiltReseted = -1;
  static void DescribeType(VXTypeBuilder<TiltBox>& type);
};

// Turns the player's shoves into table shakes, counts the hard ones as tilt
// warnings that decay with time and tilts the table at the limit: every
// tiltable goes dead, scoring stops and the lamps go to the all-lamps
// controller until the ball manager fully resets it.
class NudgeManager : public VXTargetClass<NudgeManager, VXTarget>, public TableNudgeHandler {
 public:
  static constexpr float kHardNudge = 0.8f;
  static constexpr std::int32_t kTiltLampPriority = 10000;
  static constexpr std::int32_t kNormalLampPriority = 1;

  bool EnableNudge = true;
  bool ControllerTiltActivated = true;
  bool Enabled = true;
  std::int64_t Tilt = 0;
  std::int64_t tiltLimit = 3;
  float tiltTimeout = 7.0f;
  float temporaryDisableTime = 1.0f;

  static inline std::int32_t sTiltWarn = -1;
  static inline std::int32_t sTiltReached = -1;
  static inline std::int32_t sReseted = -1;
  static inline std::int32_t sNudge = -1;

  static void DescribeType(VXTypeBuilder<NudgeManager>& type);

  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;
  void PostPostLoad() override;

  // A new nudge peak of the controller adapter.
  void Nudge() override;
  // Every frame after the timers: the warnings decay.
  void Process() override;
  void TiltActivated(bool silent);
  void FullReset();
  bool TiltForSpecialEnd() override;
  void EnableTiltables() override;

  void OnTemporaryDisable();
  void OnsetTiltLimit(const std::int64_t& limit) { tiltLimit = limit; }
  void OnresetTiltCounter();
  void OndisableTiltCounting() { Enabled = false; }
  void OnenableTiltCounting() { Enabled = true; }
  void OnenableNudge() { EnableNudge = true; }
  void OndisableNudge() { EnableNudge = false; }

  bool IsTilted() const override { return tiltLimit >= 1 && Tilt >= tiltLimit; }
  const Jy::DynamicArray<Tiltable*>& GetTiltables() const { return mTiltables; }
  Timer* GetTiltTimer() const { return mTiltTimer; }
  Timer* GetTemporaryDisableTimer() const { return mDisableTimer; }

 private:
  NudgeGame* Game() const;
  void SetControllerTilted(bool tilted);
  void LampPriority(std::int32_t priority);
  void Arm(Timer* timer, float delay);
  Timer* MakeTimer(const char* pattern);

  VXTable* mTable = nullptr;
  Timer* mTiltTimer = nullptr;
  Timer* mDisableTimer = nullptr;
  Jy::DynamicArray<Tiltable*> mTiltables;
  Jy::DynamicArray<TiltBox*> mTiltBoxes;
};

// "TiltBox", then "NudgeManager".
void RegisterTiltTypes();
