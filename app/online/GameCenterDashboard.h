#pragma once

#include <cstdint>

#include "online/GameCenterNotConnectedProcess.h"
#include "platformlib/core/PPtr.h"

// The application's answer to a request for the player-account service's
// leaderboard view: with a signed-in player the view is shown; without one
// the player is asked to sign in and told that the account is not
// connected, by one message at a time. The application delegate forwards
// its showGameCenter and gameCenterViewControllerDidFinish here. One global,
// gGameCenterDashboard. Main thread only.
class cGameCenterDashboard {
 public:
  cGameCenterDashboard() = default;
  ~cGameCenterDashboard() = default;
  cGameCenterDashboard(const cGameCenterDashboard&) = delete;
  cGameCenterDashboard& operator=(const cGameCenterDashboard&) = delete;

  void showGameCenter();
  // The player is done with the leaderboard view: it goes away.
  void gameCenterViewControllerDidFinish();
  // The program is ending (or a test): a notice still up is cancelled and
  // let go now, while its box's layer exists, not when statics are destroyed.
  void Shutdown();

  // Leaderboard views shown so far (diagnostics and tests).
  std::int32_t GetViewsShown() const { return mViewsShown; }
  bool IsViewShown() const { return mViewShown; }
  // The notice of the last request without a player, while held.
  ciOSGameCenterNotConnectedProcess* GetNotConnectedProcess() const { return mNotConnectedProcess.Get(); }

 private:
  void tellNotConnected();

  PlatformLib::PPtr<ciOSGameCenterNotConnectedProcess> mNotConnectedProcess;
  std::int32_t mViewsShown = 0;
  bool mViewShown = false;
};

extern cGameCenterDashboard gGameCenterDashboard;
