/*
 * Drives one leaderboard page as a process. The setters store a board, filter or country flag and
 * ask for a refresh. Each frame, OnWork either takes a finished query's answer or starts a new
 * query when no answer for the current settings is held. The mobile subclass owns the running
 * query process and waits on it. When the query ends, its cache goes to SetData, which derives the
 * board size and the player's position. mAnswered, mQueryState and mRefreshRequested together
 * decide when a query starts, and mVersion rises when one starts or its answer lands.
 */
#include "online/ScoreboardViewer.h"

#include <algorithm>

#include "online/OnlinePlayer.h"

PlatformLib::PPtr<cZaruvidScoreboardViewerBase> cZaruvidScoreboardViewerBase::Create(std::int32_t rows) {
  // The mobile viewer's constructor registers it, so the returned viewer already runs.
  return new cMobileScoreboardViewer(rows);
}

cZaruvidScoreboardViewer::cZaruvidScoreboardViewer(std::int32_t rows)
    : cZaruvidScoreboardViewerBase(kProcessName), mRows(rows) {}

bool cZaruvidScoreboardViewer::SetScoreboardID(std::int32_t board) {
  // An unchanged value still refreshes while no answer is held, so calling a setter during a load
  // cancels and restarts the query.
  if (board == mScoreboardId && HoldsRows()) return false;
  mScoreboardId = board;
  Refresh();
  return true;
}

bool cZaruvidScoreboardViewer::SetFilter(std::int32_t filter) {
  if (filter == mFilter && HoldsRows()) return false;
  mFilter = static_cast<std::int8_t>(filter);
  Refresh();
  return true;
}

bool cZaruvidScoreboardViewer::SetMyCountry(bool myCountry) {
  if (myCountry == mMyCountry && HoldsRows()) return false;
  mMyCountry = myCountry;
  Refresh();
  return true;
}

const PlatformLib::ScoreboardEntry* cZaruvidScoreboardViewer::GetEntry(std::int32_t rank) const {
  if (mCache.IsNull()) return nullptr;
  // In 64 bits: any rank may be asked. The page may hold fewer rows than it
  // asked for, so the held rows bound it too.
  const std::int64_t index = static_cast<std::int64_t>(rank) - mFirstRank;
  const std::int64_t limit = std::min<std::int64_t>(mRows, mCache->GetCount());
  if (index < 0 || index >= limit) return nullptr;
  return mCache->GetEntry(static_cast<std::int32_t>(index));
}

void cZaruvidScoreboardViewer::DropRows() {
  mCache = nullptr;
  // Clearing mAnswered is what lets OnWork start a new query; size and user rank stay until the
  // next SetData.
  mAnswered = false;
}

void cZaruvidScoreboardViewer::Reset() {
  DropRows();
  // A board of -1 or no filter keeps the mobile Update from starting any query.
  mScoreboardId = -1;
  mFilter = kFilterNone;
  mMyCountry = false;
}

void cZaruvidScoreboardViewer::Refresh() {
  ClearError();
  // The error is cleared because OnWork starts no query while one is held.
  mQueryState = kIdle;
}

void cZaruvidScoreboardViewer::SetData(const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& cache) {
  mCache = cache;
  if (cache.IsNull()) {
    mScoreboardSize = 0;
    mUserRank = -1;
    return;
  }
  mScoreboardSize = cache->GetTotal();
  // 0 stands for no row of the player's; the loop replaces it with the 1-based position in the
  // cache, e.g. the third row gives 3.
  mUserRank = 0;
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  if (player == nullptr) return;
  const PlatformLib::OnlineID me = player->GetUserOnlineIDForScoreboard(mScoreboardId);
  if (!me.IsValid()) return;
  for (std::int32_t i = 0; i < cache->GetCount(); ++i) {
    if (cache->GetEntry(i)->onlineId.id == me.id) {
      mUserRank = i + 1;
      return;
    }
  }
}

cMobileScoreboardViewer::cMobileScoreboardViewer(std::int32_t rows) : cZaruvidScoreboardViewer(rows) {
  Register();
}

void cMobileScoreboardViewer::CancelQuery() {
  if (mQuery.IsNull()) return;
  // Stops waiting on the query before cancelling it.
  if (GetAwaitedProcess() == mQuery.Get()) CancelWait(false);
  if (mQuery->GetState() != PlatformLib::eProcessState::Finished) mQuery->Cancel();
  mQuery = nullptr;
}

void cMobileScoreboardViewer::Refresh() {
  CancelQuery();
  cZaruvidScoreboardViewer::Refresh();
  // The flag makes OnWork start a query even while an answer is held.
  mRefreshRequested = true;
}

void cMobileScoreboardViewer::Cancel() {
  CancelQuery();
  cZaruvidScoreboardViewer::Cancel();
}

void cMobileScoreboardViewer::Update() {
  if (mScoreboardId == -1 || mFilter == kFilterNone) return;
  CancelQuery();
  DropRows();
  std::uint8_t state = kIdle;
  if (mFilter == kFilterRange) {
    // The query takes a byte count, so e.g. 300 rows ask for 255.
    const auto rows = static_cast<std::uint8_t>(std::clamp(mRows, 0, 255));
    mQuery = cGetHighScoresProcess::Create(mScoreboardId, mFirstRank, rows).Get();
    state = kRangeQuery;
  } else if (mFilter == kFilterFriends) {
    mQuery = GetScoreOfFriendsProcess::Create(mScoreboardId).Get();
    state = kFriendsQuery;
  }
  // A country view has no query here: the viewer stays empty.
  if (mQuery.IsNull()) return;
  WaitForProcess(mQuery.Get(), PlatformLib::eSubProcessFinishTask::Nothing,
                 PlatformLib::eSubProcessFinishTask::Nothing, PlatformLib::eSubProcessFinishTask::Cancel);
  // The state makes the next OnWork take this query's answer, renumbered for friends.
  mQueryState = state;
  ++mVersion;
}

void cMobileScoreboardViewer::TakeAnswer(bool renumber) {
  // The wait hands the query's error to the viewer; a failed read is no
  // error of the viewer's.
  ClearError();
  // Either process type can supply the cache; a missing or failed query gives SetData(nullptr),
  // i.e. size 0 and rank -1.
  if (!mQuery.IsNull() && !mQuery->HasError()) {
    PlatformLib::PPtr<PlatformLib::ScoreboardCache> cache;
    if (auto* range = dynamic_cast<cGetHighScoresProcess*>(mQuery.Get())) cache = range->GetResult();
    if (auto* friends = dynamic_cast<GetScoreOfFriendsProcess*>(mQuery.Get())) cache = friends->GetResult();
    if (renumber && !cache.IsNull()) cache->ReAssignRanks();
    SetData(cache);
  } else {
    SetData(nullptr);
  }
  mQuery = nullptr;
  // Set even on failure, so a failed read is held until a setting changes or a refresh is asked
  // for.
  mAnswered = true;
  mQueryState = kIdle;
  ++mVersion;
}

bool cMobileScoreboardViewer::OnWork(double) {
  switch (mQueryState) {
    case kRangeQuery:
      TakeAnswer(false);
      break;
    case kFriendsQuery:
      TakeAnswer(true);
      break;
    default:
      // A held error, or a held answer without a refresh request, keeps the viewer idle.
      if (HasError() || (HoldsRows() && !mRefreshRequested)) break;
      mRefreshRequested = false;
      Update();
      ++mVersion;
      break;
  }
  // False: the process never finishes on its own.
  return false;
}
