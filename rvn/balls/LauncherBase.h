#pragma once

#include <cstdint>

// The ball launcher of the running table. While a table runs, its launcher
// is the one instance GetInstance answers; launchReq counts the launch
// requests not served yet.
//
//     if (LauncherBase::IsLaunchPending()) ...   // the controller's swipe gives way
//
// Main thread only.
class LauncherBase {
 public:
  static constexpr std::int32_t kMaxLaunchRequests = 5;

  // Pending launch requests, 0 to kMaxLaunchRequests.
  std::int32_t launchReq = 0;

  // The first launcher made becomes the running table's until it goes.
  LauncherBase();
  ~LauncherBase();
  LauncherBase(const LauncherBase&) = delete;
  LauncherBase& operator=(const LauncherBase&) = delete;

  static LauncherBase* GetInstance() { return sInstance; }
  // A table runs (its launcher exists and the game flow is not changing
  // state) and its launcher has a launch request pending.
  static bool IsLaunchPending();

 private:
  static LauncherBase* sInstance;
};
