#pragma once

#include <cstdint>

// How the start-up and the menus reach the player-account bridge: sign-in at
// start, the service's own leaderboard view, and whether a player is signed
// in. One global, gRankingSystem.
class cAppleRankingSystemHandler {
 public:
  cAppleRankingSystemHandler() = default;
  virtual ~cAppleRankingSystemHandler() = default;
  cAppleRankingSystemHandler(const cAppleRankingSystemHandler&) = delete;
  cAppleRankingSystemHandler& operator=(const cAppleRankingSystemHandler&) = delete;

  // Starts the local player's authentication; called while the game data loads.
  virtual void Init();
  virtual void Destroy() {}
  // Shows the service's leaderboard view (or, without a player, asks for the
  // sign-in and tells the player).
  virtual void OpenDashboard();
  virtual void SetDashboardOrientation(std::int32_t orientation) { (void)orientation; }
  // Whether the service has an authenticated local player, asked now.
  virtual bool IsUserConnected() const;
};

extern cAppleRankingSystemHandler gRankingSystem;
