#pragma once

#include <cstdint>

#include "vornix/VXEngine.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXResource.h"
#include "vornix/VXTargetClass.h"

class FloatNumber;
class VXController;

// Turns a digital launch button (1 while held) into a pull curve: pulled
// up over 0.5 s, held 0.5 s, then tiring over 4 s.
class VXControllerSimulator {
 public:
  enum State : std::int32_t { kIdle = 0, kPulling = 1, kHolding = 2, kTiring = 3 };
  std::int32_t state = kIdle;
  float time = 0.0f;

  float ProcessInput(float input, float dt);
};

struct LauncherModeList : VXIndexList {
  static constexpr std::uint32_t kCount = 3;
  static VXStr GetLabel(std::uint32_t index);
};

// The table script's view of the controller adapter's step state: flipper,
// launch and view signals, fired by the concrete interfaces every step they
// process. Which parts run is fixed at PostInitialize from what the script
// connected; the flippers also need a pressure limit. The bare type is
// never enabled.
class VXControllerInterfaceBase : public VXTargetClass<VXControllerInterfaceBase, VXTarget> {
 public:
  enum LauncherSide : std::int32_t { kLauncherNone = 0, kLauncherLeft = 1, kLauncherRight = 2 };
  // Raw launch values at or below this scale to 0; the rest spread to 1.
  static constexpr float kLaunchDeadZone = 0.2f;
  static constexpr float kLaunchScale = 1.25f;
  // Steps the plunger holds its position after the last rise.
  static constexpr std::int64_t kHoldSteps = 9;
  static constexpr std::int64_t kResetCounter = 10;

  bool Left = false;
  bool Right = false;
  bool Launch = false;
  bool LastLeft = false;
  bool LastRight = false;
  bool LastLaunch = false;
  float LastLeftPressureValue = 0.0f;
  float LastRightPressureValue = 0.0f;
  float LastLaunchPressureValue = 0.0f;
  float LastPos = 0.0f;
  float LastLastPos = 0.0f;
  std::int64_t LastCounter = kResetCounter;
  bool autoRelease = true;
  bool tiltable = true;
  FloatNumber* pressureLimit = nullptr;
  bool skipHotseat = true;
  std::int32_t LauncherMode = kLauncherNone;

  static inline std::int32_t sViewButtonJustPressed = -1;
  static inline std::int32_t sLaunchPressed = -1;
  static inline std::int32_t sLaunchJustPressed = -1;
  static inline std::int32_t sLaunchJustReleased = -1;
  static inline std::int32_t sLaunchPressureChanged = -1;
  static inline std::int32_t sLaunchDetected = -1;
  static inline std::int32_t sRightPressed = -1;
  static inline std::int32_t sRightStatus = -1;
  static inline std::int32_t sRightJustPressed = -1;
  static inline std::int32_t sRightJustReleased = -1;
  static inline std::int32_t sLeftPressed = -1;
  static inline std::int32_t sLeftStatus = -1;
  static inline std::int32_t sLeftJustPressed = -1;
  static inline std::int32_t sLeftJustReleased = -1;
  static inline std::int32_t sLeftPressureChanged = -1;
  static inline std::int32_t sRightPressureChanged = -1;

  static void DescribeType(VXTypeBuilder<VXControllerInterfaceBase>& type);

  virtual bool IsEnabled() { return false; }
  bool IsLaunchMode() const { return mLaunchHandling; }
  bool IsLauncher() const { return LauncherMode != kLauncherNone; }
  bool HandlesFlippers() const { return mLeftHandling || mRightHandling; }
  // The player's flipper sensitivity into the pressure limit, without its
  // signals; nothing unless a flipper is handled and a limit is set.
  void SetFlipperLimit(float limit);

  // Computes the handling switches, after its own Reset.
  void PostInitialize() override;
  void Reset() override { ResetState(); }
  bool PostLoad() override;
  // An interface that skips hot seat keeps its state across a player swap.
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

 protected:
  void ResetState();
  // One step of the adapter's state.
  void Step(float dt);
  // Lets go of what is held, when processing stops.
  void ReleasePass();

 private:
  bool Connected(std::int32_t signal) const;
  void Flipper(bool& pressed, bool& last, float& lastPressure, float pressure, std::int32_t pressedSignal,
               std::int32_t justPressed, std::int32_t justReleased, std::int32_t changed);
  void LaunchStep(const VXController& controller, float dt);

  VXControllerSimulator mShaper;
  bool mViewHandling = false;
  bool mLeftHandling = false;
  bool mRightHandling = false;
  bool mLaunchHandling = false;
  bool mShaping = false;
};

// Processed in queue 5 while the operator menu is closed.
class VXControllerInterface : public VXTargetClass<VXControllerInterface, VXControllerInterfaceBase>,
                              public VXProcessable<kProcessController> {
 public:
  bool originalProcessEnabled = false;
  bool processEnabled = false;

  static void DescribeType(VXTypeBuilder<VXControllerInterface>& type);
  bool IsEnabled() override { return processEnabled; }
  void Initialize() override { RegisterProcessable(); }
  void Reset() override;
  // Resets a stopped interface before it starts.
  void EnableProcess() override;
  // Then the release pass.
  void DisableProcess() override;
  void Process(float dt) override { Step(dt); }
  VXEngine* GetProcessEngine() override { return GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetProcessableTarget() override { return this; }

 private:
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
};

// Switched on and off by its owner, a table mode: "set" while the owner is
// paused is kept until it continues. A table whose interface names no
// owner is refused.
class OwnedControllerInterface : public VXTargetClass<OwnedControllerInterface, VXControllerInterfaceBase>,
                                 public VXResourceInterfaceBase {
 public:
  bool originalProcessEnabled = false;
  bool processEnabled = false;
  bool LastProcessEnabled = false;
  VXResourceOwnerBase* Owner = nullptr;
  bool AutoOn = false;
  bool AutoOff = false;

  static void DescribeType(VXTypeBuilder<OwnedControllerInterface>& type);
  bool IsEnabled() override { return processEnabled; }
  void PreInitialize() override;
  void Initialize() override { RegisterProcessable(); }
  void Reset() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void Process(float dt) override { Step(dt); }
  bool IsExclusive() override { return false; }
  void Pause(bool release) override;
  void Continue() override { Onset(LastProcessEnabled); }
  void Onset(const bool& on);
  VXTarget* GetVXTarget() override { return this; }
  VXEngine* GetProcessEngine() override { return GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetProcessableTarget() override { return this; }

 private:
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
};

// "VXControllerInterfaceBase", "VXControllerInterface",
// "OwnedControllerInterface"; the stick reports take their places after.
void RegisterControllerTypes();
