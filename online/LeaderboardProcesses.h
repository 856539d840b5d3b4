#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "online/OnlineID.h"
#include "online/ScoreboardCache.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The processes that load leaderboards and look after achievements, and the
// record a loaded leaderboard is delivered with. Boards below -1 belong to
// the game server; every other board, and every achievement, to the
// platform's player-account service.

// What accompanies a delivered leaderboard.
struct sLBDataInfo {
  static constexpr std::uint8_t kTopList = 0;
  static constexpr std::uint8_t kFriendsList = 2;

  std::int32_t scoreboardId = -1;
  std::uint8_t kind = kTopList;
  // Friends lists only: the number of rows (its low 8 bits), the board's
  // size and the friends' ids in the order the service answered.
  std::uint8_t friendCount = 0;
  std::int32_t one = 1;
  std::int32_t friendsTotal = 0;
  const Jy::DynamicArray<PlatformLib::OnlineID>* friends = nullptr;
  std::int64_t zero64 = 0;
  std::int32_t zero32 = 0;
};

// What the processes need of the application above them, installed at
// start-up: the service's identifiers of boards, the account bridge's
// achievement calls, and where loaded leaderboards go.
struct PlatformLeaderboardHooks {
  Jy::String (*leaderboardIdentifier)(std::int64_t board) = nullptr;
  void (*unlockAchievement)(std::int64_t achievement) = nullptr;
  bool (*isAchievementUnlocked)(std::int64_t achievement) = nullptr;
  void (*leaderboardLoaded)(PlatformLib::Process* process, const sLBDataInfo& info,
                            PlatformLib::ScoreboardCache* cache) = nullptr;
};

// Replaces the hooks; returns the previous ones.
PlatformLeaderboardHooks SetPlatformLeaderboardHooks(const PlatformLeaderboardHooks& hooks);
const PlatformLeaderboardHooks& GetPlatformLeaderboardHooks();
// The service's identifier of the board; without an installed hook the fatal
// stop (the program always installs one).
Jy::String PlatformLeaderboardIdentifier(std::int64_t board);

// A top list of one board: rows from the first place.
class cGetHighScoresProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cGetHighScoresProcess";
  enum : std::uint8_t { kStart = 0, kWaiting = 1, kDone = 2 };

  // Rows from startRank on: none for board -1, the game server's process for
  // its boards (below -1), else the platform's; it runs from the next frame.
  static PlatformLib::PPtr<cGetHighScoresProcess> Create(std::int32_t board, std::int32_t startRank,
                                                         std::uint8_t rows);
  // None for board -1; the game server's range from rank `argument` for
  // its boards (below -1); else the platform's process, running.
  static PlatformLib::PPtr<cGetHighScoresProcess> CreateMobileHighscoreProcess(std::int32_t board,
                                                                               std::int32_t argument,
                                                                               std::uint8_t rows);

  std::int32_t GetScoreboardID() const { return mScoreboardId; }
  std::uint8_t GetRows() const { return mRows; }
  // The loaded board once there is one.
  const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& GetResult() const { return mResult; }

 protected:
  cGetHighScoresProcess(const Jy::PureString& name, std::int32_t board, std::int32_t argument,
                        std::uint8_t rows);

  std::int32_t mScoreboardId;
  std::int32_t mArgument;
  std::uint8_t mRows;
  std::uint8_t mState = kStart;
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> mResult;
};

// The local player's friends on one board.
class GetScoreOfFriendsProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "GetScoreOfFriendsProcess";
  enum : std::uint8_t { kStart = 0, kWaiting = 1, kDone = 2 };

  // None for board -1, the game server's process for its boards, else the
  // platform's; it runs from the next frame.
  static PlatformLib::PPtr<GetScoreOfFriendsProcess> Create(std::int32_t board);
  // None for board -1; the game server's friends query for its boards
  // (below -1), so that the friends' lists show its rows too; else the
  // platform's process, running.
  static PlatformLib::PPtr<GetScoreOfFriendsProcess> CreateMobileGetScoreOfFriendsProcess(std::int32_t board);

  std::int32_t GetScoreboardID() const { return mScoreboardId; }
  const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& GetResult() const { return mResult; }

 protected:
  GetScoreOfFriendsProcess(const Jy::PureString& name, std::int32_t board);

  std::int32_t mScoreboardId;
  std::uint8_t mState = kStart;
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> mResult;
};

// Unlocks one achievement.
class cZaruvidUnlockAchievement : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cZaruvidUnlockAchievement";
  // The platform's process, running.
  static PlatformLib::PPtr<cZaruvidUnlockAchievement> Create(std::int32_t achievement);
  std::int32_t GetAchievementID() const { return mAchievementId; }

 protected:
  cZaruvidUnlockAchievement(const Jy::PureString& name, std::int32_t achievement);
  std::int32_t mAchievementId;
};

// Asks whether one achievement is unlocked.
class cZaruvidCheckAchiProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cZaruvidCheckAchiProcess";
  // The platform's process, running.
  static PlatformLib::PPtr<cZaruvidCheckAchiProcess> Create(std::int32_t achievement);
  std::int32_t GetAchievementID() const { return mAchievementId; }
  // The answer, once the process finished.
  bool IsUnlocked() const { return mUnlocked; }

 protected:
  cZaruvidCheckAchiProcess(const Jy::PureString& name, std::int32_t achievement);
  std::int32_t mAchievementId;
  bool mUnlocked = false;
};
