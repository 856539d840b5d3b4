#pragma once

#include <cstdint>

#include "jy/core/String.h"

// The bridge to the device's player-account service (host/account): it
// authenticates the local player, tells Net and the game-server connection
// who the player is, turns the game's leaderboard and achievement numbers
// into the service's identifiers, reports unlocked achievements and keeps
// the list of those the service knows as unlocked. Class methods over state
// that lives for the whole run. Main thread only; the service calls back on
// the main thread.
class GameCenter {
 public:
  GameCenter() = delete;

  // Leaderboard identifier: "JX_LB_" and a suffix. 260 and -260 are the same board.
  static Jy::String convertLB(std::int64_t board);
  // Negative numbers are boards of the game's own server.
  static bool isThisScoreboardIDForNewServer(std::int64_t board) { return board < 0; }
  // The own server's number of such a board. The most negative number has no
  // positive counterpart and stays as it is rather than overflowing.
  static std::int32_t convertLBForOwnServer(std::int32_t board);
  // Achievement identifier: "JX_ACH_" and a suffix.
  static Jy::String convertACH(std::int64_t achievement);

  // Reports the achievement as complete; once the service confirms, it
  // counts as unlocked. A failed report is logged and tried again at the
  // next unlock.
  static void unlockAchievement(std::int64_t achievement);
  // Whether the service knows the achievement as unlocked; false before the
  // first list arrived. Re-authenticates first when the service has a player
  // the bridge has not yet taken in.
  static bool isAchievementUnlocked(std::int64_t achievement);

  // The local player's identifier without its two-character prefix, or
  // empty when no player is authenticated.
  static Jy::String GetUserIDFromLocalUser();
  // The local player's alias (UTF-8), or empty when not authenticated.
  static Jy::String GetUserName();

  // Takes in one authentication result of the local player.
  static void onLoggedIn();
  // Starts authentication, the way the service's system version asks for.
  static void authenticateLocalPlayer();

  // State, for the dashboard and for tests.
  static bool IsAuthenticated();
  static bool HasAchievementList();
  static std::int32_t GetAchievementCount();
  static const Jy::String& GetLastUserID();
  // Back to the state at start: not authenticated, no list, no last user.
  static void Reset();
};
