#include "online/ScoreProcesses.h"

#include <algorithm>

#include "online/VELMORGameServer.h"

namespace {

using PlatformLib::eProcessState;

void Announce(PlatformLib::Process* process, const sLBDataInfo& info, PlatformLib::ScoreboardCache* cache) {
  const PlatformLeaderboardHooks& hooks = GetPlatformLeaderboardHooks();
  if (hooks.leaderboardLoaded != nullptr) hooks.leaderboardLoaded(process, info, cache);
}

// Starts the query; false when there is no signed-in user. The process
// polls it rather than waiting on it: a failed query leaves the process's
// own error clear (the caller sees that no board came).
bool StartQuery(PlatformLib::PPtr<PlatformLib::GSScoreboardQueryTransaction>& query,
                PlatformLib::eScoreboardTaskType task, std::int32_t board, std::int32_t first,
                std::int32_t count) {
  if (!gVELMORGameServer.IsSignedIn()) return false;
  query = new PlatformLib::GSScoreboardQueryTransaction(
      gVELMORGameServer.GetTransactionManager(), task, board, gVELMORGameServer.GetUserID(), first, count,
      PlatformLib::kAllScoreGroups, PlatformLib::kDefaultQueryOption);
  return true;
}

// The rows of a finished query; none when it failed.
PlatformLib::PPtr<PlatformLib::ScoreboardCache> ReadQuery(
    const PlatformLib::PPtr<PlatformLib::GSScoreboardQueryTransaction>& query) {
  if (query.IsNull() || query->HasError() || query->GetState() != eProcessState::Finished) return nullptr;
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(0, 0));
  cache->Read(*query);
  return cache;
}

}  // namespace

// ----------------------------------------------------------------------- range

cQRTGetHighScoresProcess::cQRTGetHighScoresProcess(std::int32_t board, std::int32_t startRank,
                                                   std::uint8_t rows)
    : cGetHighScoresProcess(kProcessName, board, startRank, rows),
      mServerScoreboardId(cVELMORGameServer::ConvertScoreboardID(board)) {}

bool cQRTGetHighScoresProcess::OnWork(double) {
  if (mStep == 0) {
    if (!StartQuery(mQuery, PlatformLib::SBTaskQueryRange, mServerScoreboardId, mArgument, mRows)) {
      SetError(kNotSignedIn);
      return true;
    }
    mStep = 1;
    return false;
  }
  if (mQuery->GetState() != eProcessState::Finished) return false;
  mResult = ReadQuery(mQuery);
  mState = kDone;
  return true;
}

bool cQRTGetHighScoresProcess::OnStop(double) {
  if (!HasError() && !mResult.IsNull()) {
    sLBDataInfo info;
    info.scoreboardId = mScoreboardId;
    info.kind = sLBDataInfo::kTopList;
    info.friendCount = static_cast<std::uint8_t>(mResult->GetCount() & 0xFF);
    info.friendsTotal = mResult->GetTotal();
    Announce(this, info, mResult.Get());
  }
  mQuery = nullptr;
  return true;
}

bool cQRTGetHighScoresProcess::OnCancel(double) {
  if (!mQuery.IsNull()) mQuery->Cancel();
  mQuery = nullptr;
  return true;
}

// ----------------------------------------------------------------------- friends

cQRTGetScoreOfFriendsProcess::cQRTGetScoreOfFriendsProcess(std::int32_t board)
    : GetScoreOfFriendsProcess(kProcessName, board),
      mServerScoreboardId(cVELMORGameServer::ConvertScoreboardID(board)) {}

bool cQRTGetScoreOfFriendsProcess::OnWork(double) {
  if (mStep == 0) {
    // First rank and count go with the query but a friends request does not
    // send them.
    if (!StartQuery(mQuery, PlatformLib::SBTaskQueryFriends, mServerScoreboardId, 1, kMaxPlayers)) {
      SetError(kNotSignedIn);
      return true;
    }
    mStep = 1;
    return false;
  }
  if (mQuery->GetState() != eProcessState::Finished) return false;
  mResult = ReadQuery(mQuery);
  mState = kDone;
  return true;
}

bool cQRTGetScoreOfFriendsProcess::OnStop(double) {
  if (!HasError() && !mResult.IsNull()) {
    Jy::DynamicArray<PlatformLib::OnlineID> players;
    const std::int32_t n = std::min(mResult->GetCount(), kMaxPlayers);
    for (std::int32_t i = 0; i < n; ++i) players.add(mResult->GetEntry(i)->onlineId);
    sLBDataInfo info;
    info.scoreboardId = mScoreboardId;
    info.kind = sLBDataInfo::kFriendsList;
    info.friendCount = static_cast<std::uint8_t>(mResult->GetCount() & 0xFF);
    info.friendsTotal = mResult->GetTotal();
    info.friends = &players;
    Announce(this, info, mResult.Get());
  }
  mQuery = nullptr;
  return true;
}

bool cQRTGetScoreOfFriendsProcess::OnCancel(double) {
  if (!mQuery.IsNull()) mQuery->Cancel();
  mQuery = nullptr;
  return true;
}

// ----------------------------------------------------------------------- submit

cQRTSubmitScoreProcess::cQRTSubmitScoreProcess(std::int32_t board, std::int64_t score,
                                               std::int32_t scoreGroup,
                                               const PlatformLib::PPtr<PlatformLib::DataBuffer>& data)
    : Process(kProcessName, true), mBoard(board), mScore(score), mScoreGroup(scoreGroup), mData(data) {}

bool cQRTSubmitScoreProcess::OnWork(double) {
  if (mStep == 0) {
    if (!gVELMORGameServer.IsSignedIn()) {
      SetError(kNotSignedIn);
      return true;
    }
    mSetScore = new PlatformLib::GSSetScoreTransaction(
        gVELMORGameServer.GetTransactionManager(), cVELMORGameServer::ConvertScoreboardID(mBoard),
        gVELMORGameServer.GetUserID(), static_cast<std::uint64_t>(mScore), mScoreGroup, mData);
    mStep = 1;
    return false;
  }
  if (mSetScore->GetState() != eProcessState::Finished) return false;
  if (mSetScore->HasError()) SetError(mSetScore->GetErrorCode());
  mSetScore = nullptr;
  return true;
}

bool cQRTSubmitScoreProcess::OnCancel(double) {
  if (!mSetScore.IsNull()) mSetScore->Cancel();
  mSetScore = nullptr;
  return true;
}
