/*
 * Tracks the "king" of the friends leaderboard kBoard for the signed-in user: who holds the top
 * entry, with name and score, and whether it is the user. OnStart subscribes to the online
 * player's user and network events. Those events call CheckOnlineState, which resets the state or
 * requests a leaderboard node from FriendsLBInfoHolder. OnWork then polls that node through mStep
 * (waiting, watching, refreshing) and hands newer data to Update, which sets mKingState. Each
 * state change bumps mChangeCounter so readers can notice it.
 */
#include "content/VedezizAvedInfoHolder.h"

#include "content/LocalScores.h"
#include "jy/core/Time.h"
#include "online/OnlinePlayer.h"

namespace {

double now() { return Jy::BigTime::uptime().toSeconds(); }

}  // namespace

VedezizAvedInfoHolder::VedezizAvedInfoHolder() : Service(kProcessName, true) {}

VedezizAvedInfoHolder::~VedezizAvedInfoHolder() {
  // Clears the shared instance only when it points at this holder.
  if (sInstance == this) sInstance = nullptr;
}

bool VedezizAvedInfoHolder::OnStart(double) {
  cOnlinePlayer* player = cOnlinePlayer::Get();
  // The handlers are created once, so starting again does not subscribe twice.
  if (player != nullptr && mUserHandler == nullptr) {
    mUserHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnUserEvent,
        Jy::Delegate<void(int)>::create<VedezizAvedInfoHolder, &VedezizAvedInfoHolder::OnUserEvent>(*this));
    mNetHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnNetEvent,
        Jy::Delegate<void(int)>::create<VedezizAvedInfoHolder, &VedezizAvedInfoHolder::OnNetEvent>(*this));
  }
  CheckOnlineState();
  return true;
}

void VedezizAvedInfoHolder::OnUserEvent(int kind) {
  if (kind == cOnlinePlayer::kUserSignedIn || kind == cOnlinePlayer::kUserChanged) {
    Reset();
    CheckOnlineState();
  } else if (kind == cOnlinePlayer::kUserSignedOut) {
    Reset();
  }
}

void VedezizAvedInfoHolder::OnNetEvent(int kind) {
  if (kind == cOnlinePlayer::kInternetChanged) CheckOnlineState();
}

void VedezizAvedInfoHolder::CheckOnlineState() {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  if (player == nullptr || !player->IsUserOnline()) {
    Reset();
    return;
  }
  // A restricted account gets no leaderboard request; the state stays kParentalControl until a
  // later check.
  if (player->IsOnlineRestricted()) {
    mKingState = kParentalControl;
    ++mChangeCounter;
    mStep = kRestricted;
    return;
  }
  const PlatformLib::OnlineID me = player->GetUserOnlineIDForScoreboard(kBoard);
  // When the user differs, Reset clears the old king and id. The new id must be stored after
  // Reset, because Reset clears mMyId.
  if (me.id != mMyId.id) {
    Reset();
    mMyId = me;
  }
  mKingState = kRequested;
  ++mChangeCounter;
  mNode = FriendsLBInfoHolder::Get()->GetLBData(kBoard, static_cast<float>(FriendsLBInfoHolder::kRefreshAge));
  mStep = kWaitingForData;
}

bool VedezizAvedInfoHolder::OnWork(double) {
  if (mNode.IsNull()) return false;
  const FriendsLBInfoHolder::FriendLBNode& node = *mNode;
  switch (mStep) {
    case kWaitingForData:
      // The first data moves the holder to watching; until then nothing changes.
      if (!node.mData.IsNull()) {
        Update(node);
        mStep = kWatching;
      }
      break;
    case kWatching:
      if (node.mTime > mDataTime) {
        if (!node.mData.IsNull()) Update(node);
        mDataTime = node.mTime;
      }
      break;
    case kRefreshing:
      // In refreshing, the holder returns to watching only once a node strictly newer than the one
      // recorded in UpdateIfNeed arrives.
      if (node.mTime > mDataTime) {
        if (!node.mData.IsNull()) Update(node);
        mDataTime = node.mTime;
        mStep = kWatching;
      }
      break;
    default:
      break;
  }
  return false;
}

void VedezizAvedInfoHolder::Update(const FriendsLBInfoHolder::FriendLBNode& node) {
  if (node.mData.IsNull()) return;
  const FriendsLBInfoHolder::FriendLBData& data = *node.mData;
  const std::int32_t count = data.GetCount();
  // If the single entry is the user, the user is alone on the board rather than king.
  if (count == 1 && data.GetEntry(0).onlineId.id == mMyId.id) {
    mKingState = kOnlyPlayer;
  } else if (count > 0) {
    const FriendsLBInfoHolder::sFriendLBEntry& top = data.GetEntry(0);
    SetKing(top.onlineId, Jy::PureUcs2(top.name.text, top.name.count), top.score);
  } else {
    mKingState = kNoKing;
  }
  mDataTime = node.mTime;
  ++mChangeCounter;
}

void VedezizAvedInfoHolder::SetKing(const PlatformLib::OnlineID& id, const Jy::PureUcs2& name,
                                    std::int64_t boardScore) {
  // A value beyond what the native form holds saturates.
  const cZaruvidSuperScore score(boardScore);
  // A top score whose public value is not positive counts as no king.
  if (score.GetPublicValue() <= 0) {
    mKingState = kNoKing;
    return;
  }
  // The previous king is remembered only when one was known.
  if (KingKnown()) mPreviousKingId = mKingId;
  mKingId = id;
  mKingName.set(name);
  mKingScore = static_cast<std::uint64_t>(score.GetNativeValue());
  mKingState = id.id == mMyId.id ? kPlayerKing : kOtherKing;
}

void VedezizAvedInfoHolder::UpdateIfNeed(float maxAge) {
  if (mStep != kWatching || mNode.IsNull()) return;
  // For example, with the node at 100 s and maxAge 60, a call at 150 does nothing (160 >= 150),
  // while a call at 170 asks for fresh data.
  if (mNode->mTime + static_cast<double>(maxAge) >= now()) return;
  mDataTime = mNode->mTime;
  mStep = kRefreshing;
  mNode = FriendsLBInfoHolder::Get()->GetLBData(kBoard, maxAge);
}

void VedezizAvedInfoHolder::Reset() {
  mStep = kIdle;
  // The previous king and user ids survive a reset only when a king was known.
  if (KingKnown()) {
    mPreviousKingId = mKingId;
    mPreviousMyId = mMyId;
  }
  mKingState = kUnknown;
  mKingId = PlatformLib::OnlineID();
  mMyId = PlatformLib::OnlineID();
  ++mChangeCounter;
  // A null node makes OnWork return at once until CheckOnlineState requests again.
  mNode = nullptr;
}
