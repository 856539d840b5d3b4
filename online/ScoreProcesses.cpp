/*
 * Runs leaderboard reads and score submissions against the game server through its transaction
 * manager. Both read processes delegate to cServerBoardQuery. Each OnWork calls Step, which starts
 * the transaction on the first call and polls it afterwards, and the process ends once Step
 * reports Done or NotSignedIn. OnStop announces a filled board through the leaderboardLoaded hook
 * and drops the query, and OnCancel cancels a transaction that is still running. The submit
 * process follows the same start-then-poll pattern with its own set-score transaction.
 */
#include "online/ScoreProcesses.h"

#include <algorithm>

#include "online/VELMORGameServer.h"

namespace {

using PlatformLib::eProcessState;

// Nothing is announced when no hook is installed; the board then stays only in the process.
void Announce(PlatformLib::Process* process, const sLBDataInfo& info, PlatformLib::ScoreboardCache* cache) {
  const PlatformLeaderboardHooks& hooks = GetPlatformLeaderboardHooks();
  if (hooks.leaderboardLoaded != nullptr) hooks.leaderboardLoaded(process, info, cache);
}

}  // namespace

// ----------------------------------------------------------------------- query

cServerBoardQuery::eStep cServerBoardQuery::Step(PlatformLib::eScoreboardTaskType task,
                                                 std::int32_t serverBoard, std::int32_t first,
                                                 std::int32_t count,
                                                 PlatformLib::PPtr<PlatformLib::ScoreboardCache>& result) {
  // The signed-in check happens only before the start; once the transaction exists, later steps
  // just poll it.
  if (!mStarted) {
    if (!gVELMORGameServer.IsSignedIn()) return eStep::NotSignedIn;
    mQuery = new PlatformLib::GSScoreboardQueryTransaction(
        gVELMORGameServer.GetTransactionManager(), task, serverBoard, gVELMORGameServer.GetUserID(), first,
        count, PlatformLib::kAllScoreGroups, PlatformLib::kDefaultQueryOption);
    mStarted = true;
    return eStep::Running;
  }
  // When the transaction finished with an error, Done is still returned and result is left
  // untouched.
  if (mQuery->GetState() != eProcessState::Finished) return eStep::Running;
  if (!mQuery->HasError()) {
    // A fresh empty cache is filled by Read, which sets its total to the number of rows taken.
    result = new PlatformLib::ScoreboardCache(0, 0);
    result->Read(*mQuery);
  }
  return eStep::Done;
}

void cServerBoardQuery::Cancel() {
  if (!mQuery.IsNull() && mQuery->GetState() != eProcessState::Finished) mQuery->Cancel();
  // The pointer is released even for a finished query, so Cancel after Done only clears it.
  mQuery = nullptr;
}

// ----------------------------------------------------------------------- range

cQRTGetHighScoresProcess::cQRTGetHighScoresProcess(std::int32_t board, std::int32_t startRank,
                                                   std::uint8_t rows)
    : cGetHighScoresProcess(kProcessName, board, startRank, rows),
      mServerScoreboardId(cVELMORGameServer::ConvertScoreboardID(board)) {}

bool cQRTGetHighScoresProcess::OnWork(double) {
  switch (mQuery.Step(PlatformLib::SBTaskQueryRange, mServerScoreboardId, mArgument, mRows, mResult)) {
    case cServerBoardQuery::eStep::Running:
      return false;
    case cServerBoardQuery::eStep::NotSignedIn:
      // A missing sign-in ends the process with kNotSignedIn and no board, so OnStop announces
      // nothing.
      SetError(kNotSignedIn);
      break;
    case cServerBoardQuery::eStep::Done:
      mState = kDone;
      break;
  }
  return true;
}

bool cQRTGetHighScoresProcess::OnStop(double) {
  if (!HasError() && !mResult.IsNull()) {
    sLBDataInfo info;
    info.scoreboardId = mScoreboardId;
    info.kind = sLBDataInfo::kTopList;
    // Even for a top list, the count and total go into the friends fields; the count fits in 8
    // bits since the cache holds at most 128 rows.
    info.friendCount = static_cast<std::uint8_t>(mResult->GetCount() & 0xFF);
    info.friendsTotal = mResult->GetTotal();
    Announce(this, info, mResult.Get());
  }
  // The transaction is released after the announcement, whether or not the query succeeded.
  mQuery.Drop();
  return true;
}

bool cQRTGetHighScoresProcess::OnCancel(double) {
  mQuery.Cancel();
  return true;
}

// ----------------------------------------------------------------------- friends

cQRTGetScoreOfFriendsProcess::cQRTGetScoreOfFriendsProcess(std::int32_t board)
    : GetScoreOfFriendsProcess(kProcessName, board),
      mServerScoreboardId(cVELMORGameServer::ConvertScoreboardID(board)) {}

bool cQRTGetScoreOfFriendsProcess::OnWork(double) {
  // First rank and count go with the query but a friends request does not
  // send them.
  switch (mQuery.Step(PlatformLib::SBTaskQueryFriends, mServerScoreboardId, 1, kMaxPlayers, mResult)) {
    case cServerBoardQuery::eStep::Running:
      return false;
    case cServerBoardQuery::eStep::NotSignedIn:
      SetError(kNotSignedIn);
      break;
    case cServerBoardQuery::eStep::Done:
      mState = kDone;
      break;
  }
  return true;
}

bool cQRTGetScoreOfFriendsProcess::OnStop(double) {
  if (!HasError() && !mResult.IsNull()) {
    Jy::DynamicArray<PlatformLib::OnlineID> players;
    // At most kMaxPlayers ids are listed although the cache can hold up to 128 rows. Example: 120
    // rows give 100 ids but a friendCount of 120.
    const std::int32_t n = std::min(mResult->GetCount(), kMaxPlayers);
    for (std::int32_t i = 0; i < n; ++i) players.add(mResult->GetEntry(i)->onlineId);
    sLBDataInfo info;
    info.scoreboardId = mScoreboardId;
    info.kind = sLBDataInfo::kFriendsList;
    info.friendCount = static_cast<std::uint8_t>(mResult->GetCount() & 0xFF);
    info.friendsTotal = mResult->GetTotal();
    // info.friends points at a local array, so the hook can use it only during this call.
    info.friends = &players;
    Announce(this, info, mResult.Get());
  }
  mQuery.Drop();
  return true;
}

bool cQRTGetScoreOfFriendsProcess::OnCancel(double) {
  mQuery.Cancel();
  return true;
}

// ----------------------------------------------------------------------- submit

cQRTSubmitScoreProcess::cQRTSubmitScoreProcess(std::int32_t board, std::int64_t score,
                                               std::int32_t scoreGroup,
                                               const PlatformLib::PPtr<PlatformLib::DataBuffer>& data)
    : Process(kProcessName, true), mBoard(board), mScore(score), mScoreGroup(scoreGroup), mData(data) {}

// At mStep 0 the process checks sign-in and starts the transaction. Every later step polls the
// transaction and, once it is Finished, copies its error code if it has one and ends the process.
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
  // Releasing the transaction here means a later OnCancel only clears a null pointer.
  mSetScore = nullptr;
  return true;
}

bool cQRTSubmitScoreProcess::OnCancel(double) {
  // A transaction that is not yet Finished is cancelled; the process itself always accepts the
  // cancel.
  if (!mSetScore.IsNull() && mSetScore->GetState() != eProcessState::Finished) mSetScore->Cancel();
  mSetScore = nullptr;
  return true;
}
