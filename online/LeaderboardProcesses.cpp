/*
 * Routes leaderboard and achievement requests. The Create functions return none for board -1, the
 * game server's process for managed boards, and the platform's process otherwise. The hooks that
 * the platform processes call into are kept in one global set that callers can swap. Every
 * achievement request goes to the platform's process.
 */
#include "online/LeaderboardProcesses.h"

#include "jy/base/Fatal.h"
#include "online/PlatformLeaderboards.h"
#include "online/ScoreProcesses.h"
#include "online/VELMORGameServer.h"

namespace {
// Zero-initialised: every function pointer is null until SetPlatformLeaderboardHooks installs a
// set.
PlatformLeaderboardHooks gHooks;
}  // namespace

PlatformLeaderboardHooks SetPlatformLeaderboardHooks(const PlatformLeaderboardHooks& hooks) {
  // Returning the previous set lets a caller restore it afterwards.
  const PlatformLeaderboardHooks previous = gHooks;
  gHooks = hooks;
  return previous;
}

const PlatformLeaderboardHooks& GetPlatformLeaderboardHooks() { return gHooks; }

Jy::String PlatformLeaderboardIdentifier(std::int64_t board) {
  // With no identifier hook installed, the program stops here instead of calling through a null
  // pointer.
  if (gHooks.leaderboardIdentifier == nullptr) JY_FATAL("No leaderboard identifiers are installed");
  return gHooks.leaderboardIdentifier(board);
}

cGetHighScoresProcess::cGetHighScoresProcess(const Jy::PureString& name, std::int32_t board,
                                             std::int32_t argument, std::uint8_t rows)
    : Process(name, true), mScoreboardId(board), mArgument(argument), mRows(rows) {}

PlatformLib::PPtr<cGetHighScoresProcess> cGetHighScoresProcess::Create(std::int32_t board,
                                                                       std::int32_t startRank,
                                                                       std::uint8_t rows) {
  // Board -1 yields a null pointer, so callers must check the result before using it.
  if (board == -1) return nullptr;
  // IsManagedScoreboard alone decides which service owns a board; startRank goes unchanged to
  // either process.
  if (cVELMORGameServer::IsManagedScoreboard(board))
    return new cQRTGetHighScoresProcess(board, startRank, rows);
  return new cAppleGetHighScoresProcess(board, startRank, rows);
}

PlatformLib::PPtr<cGetHighScoresProcess> cGetHighScoresProcess::CreateMobileHighscoreProcess(
    std::int32_t board, std::int32_t argument, std::uint8_t rows) {
  // Same routing and arguments as Create; the two bodies match.
  if (board == -1) return nullptr;
  // The argument is the first rank the game server's range starts at.
  if (cVELMORGameServer::IsManagedScoreboard(board))
    return new cQRTGetHighScoresProcess(board, argument, rows);
  return new cAppleGetHighScoresProcess(board, argument, rows);
}

GetScoreOfFriendsProcess::GetScoreOfFriendsProcess(const Jy::PureString& name, std::int32_t board)
    : Process(name, true), mScoreboardId(board) {}

PlatformLib::PPtr<GetScoreOfFriendsProcess> GetScoreOfFriendsProcess::Create(std::int32_t board) {
  if (board == -1) return nullptr;
  if (cVELMORGameServer::IsManagedScoreboard(board)) return new cQRTGetScoreOfFriendsProcess(board);
  return new cAppleGetScoreOfFriendsProcess(board);
}

PlatformLib::PPtr<GetScoreOfFriendsProcess> GetScoreOfFriendsProcess::CreateMobileGetScoreOfFriendsProcess(
    std::int32_t board) {
  if (board == -1) return nullptr;
  // Same routing as Create above, line for line.
  if (cVELMORGameServer::IsManagedScoreboard(board)) return new cQRTGetScoreOfFriendsProcess(board);
  return new cAppleGetScoreOfFriendsProcess(board);
}

cZaruvidUnlockAchievement::cZaruvidUnlockAchievement(const Jy::PureString& name, std::int32_t achievement)
    : Process(name, true), mAchievementId(achievement) {}

PlatformLib::PPtr<cZaruvidUnlockAchievement> cZaruvidUnlockAchievement::Create(std::int32_t achievement) {
  // No routing: every achievement goes to the platform's process.
  return new cAppleUnlockAchievement(achievement);
}

cZaruvidCheckAchiProcess::cZaruvidCheckAchiProcess(const Jy::PureString& name, std::int32_t achievement)
    : Process(name, true), mAchievementId(achievement) {}

PlatformLib::PPtr<cZaruvidCheckAchiProcess> cZaruvidCheckAchiProcess::Create(std::int32_t achievement) {
  return new cAppleCheckAchiProcess(achievement);
}
