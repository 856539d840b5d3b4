#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

class BallSaverBase;
class Timer;
class VXSensor;

// A ball launcher: counts launch requests (at most kMaxLaunchRequests),
// watches the ball house, runs the launch sequence with the table script and
// starts the ball saver after a launch by the player. The ball manager steps
// the table's launcher once a frame while a game runs. While a table runs,
// its first launcher is the one instance GetInstance answers.
//
//     if (LauncherBase::IsLaunchPending()) ...   // the controller's swipe gives way
//
// Main thread only.
class LauncherBase : public VXTargetClass<LauncherBase, VXTarget> {
 public:
  static constexpr std::int32_t kMaxLaunchRequests = 5;
  // The launch-sequence states.
  enum PLLaunchSequenceState : std::int32_t {
    kNoSequence = 0,
    kPreparing = 1,
    kReady = 2,
    kLeftLane = 3,  // "Launcher" only: the launch timer runs
  };

  bool AutoLaunch = false;
  // Pending launch requests, 0 to kMaxLaunchRequests.
  std::int32_t launchReq = 0;
  std::int32_t LaunchSequenceInitiated = kNoSequence;
  VXSensor* ballHouse = nullptr;

  static void DescribeType(VXTypeBuilder<LauncherBase>& type);

  // The first launcher made becomes the running table's until it goes.
  LauncherBase();
  ~LauncherBase() override;

  static LauncherBase* GetInstance() { return sInstance; }
  // A table runs (its launcher exists and the game flow is not changing
  // state) and its launcher has a launch request pending.
  static bool IsLaunchPending();

  // One more request; beyond kMaxLaunchRequests it is dropped.
  void IncLaunchReq();
  // Balls in the ball house.
  virtual std::int32_t BallsInHouse() { return 0; }
  virtual void Process(float) {}
  BallSaverBase* GetBallSaver() const { return mSaver; }
  // Raises the signal of that name when the launcher's class has it: other
  // objects ask the table's launcher for a ball this way.
  void RaiseNamed(const char* signal);

 protected:
  // Looks up the table's ball saver; a launcher without one, or without its
  // ball house, refuses the table.
  bool TakeBallSaverAndHouse();
  std::int32_t HouseBalls() const;

  BallSaverBase* mSaver = nullptr;

 private:
  static LauncherBase* sInstance;
};

// The table script prepares and shoots the ball; the launcher counts.
class PlungerLauncher : public VXTargetClass<PlungerLauncher, LauncherBase> {
 public:
  static inline std::int32_t sPrepareBall = -1;
  static inline std::int32_t sAutoLaunch = -1;
  static inline std::int32_t sAutoLaunchNeed = -1;
  static inline std::int32_t sManualLaunchNeed = -1;

  static void DescribeType(VXTypeBuilder<PlungerLauncher>& type);
  void InitializeGeometry() override { TakeBallSaverAndHouse(); }
  void Initialize() override;
  std::int32_t BallsInHouse() override { return HouseBalls(); }
  void Process(float dt) override;

  void OnballPrepared();
  void OnlaunchManual();
  void OnballLaunchedSlot() { OnballLaunched(); }
  void OnlaunchAuto();
  void OngetAutoLaunch() { Raise(sAutoLaunch, AutoLaunch); }
  virtual void OnballLaunched();
  // After a launch by the player: the ball saver saves one ball.
  virtual void PostManualLaunch();
};

// The same with an older end of launch: a launch with no request pending
// counts nothing, and the script starts the ball saver itself.
class PlungerLauncer_preNG : public VXTargetClass<PlungerLauncer_preNG, PlungerLauncher> {
 public:
  static inline std::int32_t sStartBallSaverAfterLaunch = -1;

  static void DescribeType(VXTypeBuilder<PlungerLauncer_preNG>& type);
  void OnballLaunched() override;
  void PostManualLaunch() override { Raise(sStartBallSaverAfterLaunch); }
};

// Also watches the launch lane: shoots again a ball that rolls back into
// it, and asks for the ball camera when a ball waits for the player.
class Launcher : public VXTargetClass<Launcher, LauncherBase> {
 public:
  bool handleVisszaSzorulas = true;
  float launchTimeOut = 1.0f;
  VXSensor* ballin_sensor = nullptr;

  static inline std::int32_t sLaunch = -1;
  static inline std::int32_t sBallLaunchedManualy = -1;
  static inline std::int32_t sStartBallCam = -1;
  static inline std::int32_t sPrepareBall = -1;
  static inline std::int32_t sAutoLaunch = -1;
  static inline std::int32_t sAutoLaunchNeed = -1;
  static inline std::int32_t sManualLaunchNeed = -1;

  static void DescribeType(VXTypeBuilder<Launcher>& type);
  // Also refuses a table whose launcher has no lane sensor.
  void InitializeGeometry() override;
  // Makes its timer "<name>._Timer" once; later runs cancel it.
  void Initialize() override;
  std::int32_t BallsInHouse() override { return HouseBalls(); }
  void Process(float dt) override;

  void OnballPrepared();
  void OnlaunchButtonPressed();
  void OnlaunchManual();
  void OnballLaunched();
  void OnlaunchAuto();
  void OngetAutoLaunch() { Raise(sAutoLaunch, AutoLaunch); }
  Timer* GetTimer() const { return mTimer; }

 private:
  void Arm();
  void Cancel();
  std::uint32_t Lane(std::uint32_t (VXSensor::*mask)() const) const;

  Timer* mTimer = nullptr;
};

// The number of the table's last launched ball, shared by every such
// object of one table.
class DebugLastLaunched : public VXTargetClass<DebugLastLaunched, VXTarget> {
 public:
  std::int64_t Value = 0;

  static inline std::int32_t sBall = -1;

  static void DescribeType(VXTypeBuilder<DebugLastLaunched>& type);
  void Initialize() override { Shared() = 0; }
  void PreSave() override { Value = Shared(); }
  bool PostLoad() override;
  void Onget() { Raise(sBall, static_cast<std::int64_t>(Shared())); }
  void OnsetLast(const std::int64_t& ball) { Shared() = static_cast<std::int32_t>(ball); }

 private:
  std::int32_t& Shared() const;
};
