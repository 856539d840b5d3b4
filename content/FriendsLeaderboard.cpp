/*
 * Keeps the friends' leaderboard lists: FriendLBData holds up to 101 entries of one board with the
 * player's own row merged in, and FriendsLBInfoHolder owns one node per board view. GetLBData
 * queues views on mUpdateList. Each work step of an active service drives UpdateNodes through
 * idle, fetching and cooling-down phases: it takes the last queued view or a stale held node, runs
 * one friends' score fetch, and on success rebuilds that node's data and fires OnNodeChanged with
 * the node index. A failed fetch requeues a still-held view and pauses fetching. CheckOnlineState,
 * run on start and on user and network events, decides whether any of this runs: offline clears
 * everything, restricted stops queuing, and a new user starts afresh.
 */
#include "content/FriendsLeaderboard.h"

#include <algorithm>

#include "content/LocalScores.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "jy/core/Time.h"
#include "online/OnlinePlayer.h"

namespace {

// Uptime in seconds; node times and refresh ages are compared against it.
double now() { return Jy::BigTime::uptime().toSeconds(); }

using Entry = FriendsLBInfoHolder::sFriendLBEntry;

bool byScore(const Entry& a, const Entry& b) { return FriendsLBInfoHolder::ByScore(a, b); }

}  // namespace

// The list's data ---------------------------------------------------------------

void FriendsLBInfoHolder::FriendLBData::SortByScore() {
  // stable_sort keeps board order among entries that tie on both score and rank.
  std::stable_sort(mEntries, mEntries + mCount, &byScore);
}

void FriendsLBInfoHolder::FriendLBData::FindLocal(const PlatformLib::OnlineID& local) {
  mLocalIndex = -1;
  for (std::int32_t i = 0; i < mCount; ++i) {
    // Entries are matched on the id alone.
    if (mEntries[i].onlineId.id == local.id) {
      mLocalIndex = i;
      return;
    }
  }
}

void FriendsLBInfoHolder::FriendLBData::Update(const PlatformLib::ScoreboardCache& cache,
                                               const PlatformLib::OnlineID& local, bool keepOrder) {
  mCount = 0;
  mLocalIndex = -1;
  // Rows beyond 101 are dropped.
  for (std::int32_t i = 0; i < cache.GetCount() && i < kMaxEntries; ++i) {
    const PlatformLib::ScoreboardEntry& row = *cache.GetEntry(i);
    Entry& entry = mEntries[mCount++];
    entry.onlineId = row.onlineId;
    entry.rank = row.rank;
    entry.score = row.score;
    entry.name.SetFromUtf8(row.name.data, row.name.length);
    // mLocalIndex equals i because mCount grows in step with i. The player's board row also raises
    // the profile's best score for this view.
    if (row.onlineId.id == local.id) {
      mLocalIndex = i;
      UpdateProfileNode(mView, i, cache);
    }
  }
  // UpdateNodes passes keepOrder false, so fetched lists are always re-sorted; merging here uses
  // noSort, leaving the sort to this step.
  if (!SetLocalScoreIfNeed(local) && keepOrder) return;
  SortByScore();
  // Sorting moves entries, so the local index is looked up again.
  FindLocal(local);
}

void FriendsLBInfoHolder::FriendLBData::Update(FriendsHandler*, const PlatformLib::OnlineID& local) {
  mCount = 0;
  mLocalIndex = -1;
  if (SetLocalScoreIfNeed(local)) {
    SortByScore();
    FindLocal(local);
  }
}

void FriendsLBInfoHolder::FriendLBData::UpdateProfileNode(std::int32_t view, std::int32_t index,
                                                          const PlatformLib::ScoreboardCache& cache) {
  const PlatformLib::ScoreboardEntry* row = cache.GetEntry(index);
  if (row == nullptr) return;
  // Only the first non-group table whose all-time board is this view is considered; the loop
  // breaks after it whether or not the best score was raised.
  std::int32_t raised = -1;
  for (std::int32_t t = 0; t < gTableInfoHolder.GetTableCount(); ++t) {
    const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(t);
    if (table->leaderboardIdAllTime != view || table->IsGroup()) continue;
    sTableNodeBase* node = userProfile.tableNode(table->contextId);
    if (node != nullptr && node->bestScore < row->score) {
      node->bestScore = row->score;
      raised = t;
    }
    break;
  }
  // The board holds this score now: the queued one need not wait for it.
  userProfile.RemoveEntrySafe(view, row->score, 0);
  // UpdateProfile queues every other table's list, but it does so only once per user.
  if (raised >= 0) FriendsLBInfoHolder::Get()->UpdateProfile(raised);
}

bool FriendsLBInfoHolder::FriendLBData::SetLocalScoreIfNeed(const PlatformLib::OnlineID& local) {
  const std::int32_t pending = userProfile.FindEntry(mView);
  const std::int64_t queued = pending >= 0 ? userProfile.entries[pending].score : 0;
  // With 500 queued and a local score of 800, the merged best is 800; when both are 0 the list is
  // left alone.
  const std::int64_t best = std::max(queued, gLocalScores.GetLocalScore(mView));
  if (best == 0) return false;
  return UpdateUserScore(best, local, true);
}

bool FriendsLBInfoHolder::FriendLBData::UpdateUserScore(std::int64_t score,
                                                        const PlatformLib::OnlineID& onlineId, bool noSort) {
  // With no valid row of its own, the player is appended with rank 0, so ByScore puts them ahead
  // of friends on an equal score.
  if (mLocalIndex < 0 || mLocalIndex >= mCount) {
    mLocalIndex = -1;
    // With 101 rows already present, nothing is appended and mLocalIndex stays -1.
    if (mCount <= kMaxEntries - 1) {
      Entry& entry = mEntries[mCount];
      entry.onlineId = onlineId;
      entry.score = score;
      entry.rank = 0;
      const cOnlinePlayer* player = cOnlinePlayer::Get();
      if (player != nullptr) {
        const Jy::Ucs2& name = player->GetUserOnlineName();
        entry.name.SetFromUcs2(name.data, name.length);
      } else {
        entry.name = NameString();
      }
      mLocalIndex = mCount++;
    }
  } else {
    // An existing row is only ever raised; a lower score returns false and leaves it as it was.
    if (score < mEntries[mLocalIndex].score) return false;
    mEntries[mLocalIndex].score = score;
  }
  // With noSort, the caller is left to sort the list and find the local index again.
  if (noSort) return true;
  SortByScore();
  FindLocal(onlineId);
  return true;
}

bool FriendsLBInfoHolder::FriendLBData::RenameLocal(const NameString& name) {
  if (mLocalIndex < 0 || mLocalIndex >= mCount) return false;
  mEntries[mLocalIndex].name = name;
  return true;
}

// The service --------------------------------------------------------------------

FriendsLBInfoHolder::FriendsLBInfoHolder() : Service(kProcessName, true), mFriends(FriendsHandler::Get()) {}

FriendsLBInfoHolder::~FriendsLBInfoHolder() {
  // A fetch still running is cancelled before the service goes away.
  if (!mFetch.IsNull()) mFetch->Cancel();
  if (sInstance == this) sInstance = nullptr;
}

bool FriendsLBInfoHolder::OnStart(double) {
  cOnlinePlayer* player = cOnlinePlayer::Get();
  // The handlers are made once, and only when a player exists.
  if (player != nullptr && mUserHandler == nullptr) {
    mUserHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnUserEvent,
        Jy::Delegate<void(int)>::create<FriendsLBInfoHolder, &FriendsLBInfoHolder::OnUserEvent>(*this));
    mNetHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnNetEvent,
        Jy::Delegate<void(int)>::create<FriendsLBInfoHolder, &FriendsLBInfoHolder::OnNetEvent>(*this));
    mNameHandler = std::make_unique<PlatformLib::EventHandler<void(const Jy::PureUcs2&)>>(
        player->OnUserOnlineNameChanged,
        Jy::Delegate<void(const Jy::PureUcs2&)>::create<FriendsLBInfoHolder,
                                                        &FriendsLBInfoHolder::OnUserNameChanged>(*this));
  }
  // Only an inactive service, or one with an online user, rechecks its state here.
  if (mState == kInactive || (player != nullptr && player->IsUserOnline())) CheckOnlineState();
  return true;
}

bool FriendsLBInfoHolder::OnWork(double) {
  if (mState == kActive) UpdateNodes();
  return false;
}

void FriendsLBInfoHolder::OnUserEvent(int kind) {
  // Signing in or changing user rechecks the state; signing out clears every list.
  if (kind == cOnlinePlayer::kUserSignedIn || kind == cOnlinePlayer::kUserChanged) CheckOnlineState();
  if (kind == cOnlinePlayer::kUserSignedOut) Reset();
}

void FriendsLBInfoHolder::OnNetEvent(int kind) {
  if (kind == cOnlinePlayer::kInternetChanged) CheckOnlineState();
}

void FriendsLBInfoHolder::OnUserNameChanged(const Jy::PureUcs2& name) {
  NameString shown;
  shown.SetFromUcs2(name.data, name.length);
  for (std::size_t i = 0; i < mNodes.size(); ++i) {
    const PlatformLib::PPtr<FriendLBData>& data = mNodes[i]->mData;
    if (!data.IsNull() && data->RenameLocal(shown)) OnNodeChanged.Trigger(static_cast<int>(i));
  }
}

void FriendsLBInfoHolder::CheckOnlineState() {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  if (player == nullptr || !player->IsUserOnline()) {
    Reset();
    return;
  }
  // A restricted user's lists are not cleared, but GetLBData stops queuing and OnWork stops
  // fetching.
  if (player->IsOnlineRestricted()) {
    mState = kRestricted;
    return;
  }
  // A different user drops every list and lets UpdateProfile run again.
  if (mLocalId.id != player->GetCurrentUser().id) {
    Reset();
    m_ProfileUpdated = false;
    mLocalId = player->GetCurrentUser();
  }
  // Zeroing the cooldown sends a cooling-down service back to idle on its next work step.
  mCoolDown = 0;
  mState = kActive;
  UpdateReferencedNodes(true);
  UpdateProfile(-1);
}

void FriendsLBInfoHolder::Reset() {
  mState = kInactive;
  for (const PlatformLib::PPtr<FriendLBNode>& node : mNodes) {
    // The nodes stay in mNodes, so screens holding them see them refilled later.
    node->mData = nullptr;
    node->mTime = 0.0;
  }
  mUpdateList.clear();
  mFetchPhase = kIdle;
  if (!mFetch.IsNull()) {
    mFetch->Cancel();
    mFetch = nullptr;
  }
}

bool FriendsLBInfoHolder::IsHeldOutside(const FriendLBNode& node) {
  // mNodes holds one reference itself, so any count above one means someone else holds the node.
  return const_cast<FriendLBNode&>(node).GetReferenceCount() > 1;
}

void FriendsLBInfoHolder::UpdateReferencedNodes(bool all) {
  for (const PlatformLib::PPtr<FriendLBNode>& node : mNodes) {
    if (!IsHeldOutside(*node)) continue;
    if (all || node->mData.IsNull()) InsertViewToUpdateList(node->mView);
  }
}

void FriendsLBInfoHolder::UpdateProfile(std::int32_t skip) {
  // The flag is static and is cleared only by CheckOnlineState when the user changes.
  if (m_ProfileUpdated) return;
  m_ProfileUpdated = true;
  for (std::int32_t t = 0; t < gTableInfoHolder.GetTableCount(); ++t) {
    if (t == skip) continue;
    // An age of kRefreshAge queues only lists that are missing or older than 300 s.
    GetLBData(gTableInfoHolder.GetTableInfo(t)->leaderboardIdAllTime, static_cast<float>(kRefreshAge));
  }
}

std::int32_t FriendsLBInfoHolder::FindNodeOfView(std::int32_t view) const {
  for (std::size_t i = 0; i < mNodes.size(); ++i) {
    if (mNodes[i]->mView == view) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t FriendsLBInfoHolder::FindOrAddNode(std::int32_t view) {
  const std::int32_t found = FindNodeOfView(view);
  if (found >= 0) return found;
  // Nodes are only ever appended, so the indexes passed to OnNodeChanged stay valid.
  mNodes.emplace_back(new FriendLBNode(view));
  return static_cast<std::int32_t>(mNodes.size() - 1);
}

bool FriendsLBInfoHolder::IsUnderUpdate(std::int32_t view) const {
  if (std::find(mUpdateList.begin(), mUpdateList.end(), view) != mUpdateList.end()) return true;
  // A view counts as updating while it is queued or being fetched without error.
  return !mFetch.IsNull() && !mFetch->HasError() && mFetch->GetScoreboardID() == view;
}

void FriendsLBInfoHolder::InsertViewToUpdateList(std::int32_t view) {
  if (std::find(mUpdateList.begin(), mUpdateList.end(), view) == mUpdateList.end())
    mUpdateList.push_back(view);
}

PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> FriendsLBInfoHolder::GetLBData(std::int32_t view,
                                                                                    float maxAge) {
  const PlatformLib::PPtr<FriendLBNode> node = mNodes[static_cast<std::size_t>(FindOrAddNode(view))];
  // A restricted service, or a view already being fetched, gets its node back without queuing.
  if (mState == kRestricted) return node;
  if (!mFetch.IsNull() && !mFetch->HasError() && mFetch->GetScoreboardID() == view) return node;
  const auto listed = std::find(mUpdateList.begin(), mUpdateList.end(), view);
  // When the view is already queued, moving it to the back makes the latest request go ahead of
  // older ones.
  if (listed != mUpdateList.end()) {
    // The last is fetched first.
    mUpdateList.erase(listed);
    mUpdateList.push_back(view);
    return node;
  }
  if (maxAge < 0.0f) return node;
  // Fresh data skip the queue: with a maxAge of 300 and mTime 1000, a call before uptime 1300
  // returns without queuing.
  if (!node->mData.IsNull() && now() - maxAge < node->mTime) return node;
  // Only an active service that is in its work state queues a view.
  if (mState == kActive && GetState() == PlatformLib::eProcessState::Work) InsertViewToUpdateList(view);
  return node;
}

void FriendsLBInfoHolder::UpdateNodes() {
  switch (mFetchPhase) {
    case kIdle: {
      std::int32_t view = 0;
      // Requests are taken newest first; with none pending, the first held node older than
      // kRefreshAge is refreshed.
      if (!mUpdateList.empty()) {
        view = mUpdateList.back();
        mUpdateList.pop_back();
      } else {
        const auto stale =
            std::find_if(mNodes.begin(), mNodes.end(), [this](const PlatformLib::PPtr<FriendLBNode>& n) {
              return IsHeldOutside(*n) && now() - n->mTime > kRefreshAge;
            });
        if (stale == mNodes.end()) return;
        view = (*stale)->mView;
      }
      mFetch = GetScoreOfFriendsProcess::CreateMobileGetScoreOfFriendsProcess(view);
      if (mFetch.IsNull()) {
        // Nothing fetches this board: it waits like a failed fetch.
        mFetchPhase = kCoolingDown;
        mCoolDown = kCoolDownSteps;
        return;
      }
      mFetchPhase = kFetching;
      return;
    }
    case kFetching: {
      const PlatformLib::eProcessState state = mFetch->GetState();
      // Waits until the fetch has finished or stopped.
      if (state != PlatformLib::eProcessState::Finished && state != PlatformLib::eProcessState::Stopped)
        return;
      const std::int32_t view = mFetch->GetScoreboardID();
      if (!mFetch->HasError() && !mFetch->IsCanceled()) {
        mFetchPhase = kIdle;
        const std::int32_t index = FindOrAddNode(view);
        FriendLBNode& node = *mNodes[static_cast<std::size_t>(index)];
        node.mTime = now();
        // The data are made on the first successful fetch and reused after that.
        if (node.mData.IsNull()) node.mData = new FriendLBData(view);
        const cOnlinePlayer* player = cOnlinePlayer::Get();
        const PlatformLib::OnlineID local =
            player != nullptr ? player->GetUserOnlineIDForScoreboard(view) : PlatformLib::OnlineID();
        // A fetch without a result counts as an empty board, so the list holds only the player's
        // own best.
        const PlatformLib::PPtr<PlatformLib::ScoreboardCache> empty(new PlatformLib::ScoreboardCache(0, 0));
        const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& cache =
            mFetch->GetResult().IsNull() ? empty : mFetch->GetResult();
        node.mData->Update(*cache, local, false);
        mFetch = nullptr;
        OnNodeChanged.Trigger(index);
        return;
      }
      // A list still wanted is fetched again after the pause.
      mFetch = nullptr;
      const std::int32_t index = FindNodeOfView(view);
      // The view is requeued only while a screen still holds its node and it is not already
      // queued.
      if (index >= 0 && IsHeldOutside(*mNodes[static_cast<std::size_t>(index)]) && !IsUnderUpdate(view)) {
        InsertViewToUpdateList(view);
      }
      mFetchPhase = kCoolingDown;
      mCoolDown = kCoolDownSteps;
      return;
    }
    default:
      // Post-decrement: a cooldown of 300 lasts 300 work steps, the last of which goes idle; a
      // cooldown of 0 or 1 goes idle at once.
      if (mCoolDown-- <= 1) mFetchPhase = kIdle;
      return;
  }
}

void FriendsLBInfoHolder::UpdateNode(std::int32_t view, std::int64_t score) {
  // Only a working service with this view's list already loaded takes the score; otherwise nothing
  // changes here.
  if (GetState() != PlatformLib::eProcessState::Work) return;
  const std::int32_t index = FindNodeOfView(view);
  if (index < 0) return;
  FriendLBNode& node = *mNodes[static_cast<std::size_t>(index)];
  if (node.mData.IsNull()) return;
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  const PlatformLib::OnlineID local =
      player != nullptr ? player->GetUserOnlineIDForScoreboard(view) : PlatformLib::OnlineID();
  // A score below the listed one changes nothing and fires no event.
  if (!node.mData->UpdateUserScore(score, local, false)) return;
  node.mTime = now();
  OnNodeChanged.Trigger(index);
}
