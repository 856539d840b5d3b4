#pragma once

#include <cstdint>
#include <memory>

#include "content/FriendsLeaderboard.h"
#include "jy/core/Ucs2.h"
#include "online/OnlineID.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Service.h"

// The "king": whoever has the highest super score among the player and the
// player's friends, kept ready for the king pane from the friends' list of
// the super-score board.
class VedezizAvedInfoHolder : public PlatformLib::Service,
                              public PlatformLib::Singleton<VedezizAvedInfoHolder> {
 public:
  static constexpr const char* kProcessName = "VedezizAvedInfoHolder";
  static constexpr std::int32_t kBoard = 978836;

  enum : std::uint8_t { kIdle = 0, kWaitingForData = 1, kWatching = 2, kRestricted = 3, kRefreshing = 255 };
  enum : std::int32_t {
    kUnknown = 0,
    kParentalControl = 1,
    kRequested = 2,
    kNoKing = 3,
    kOnlyPlayer = 4,
    kOtherKing = 5,
    kPlayerKing = 6,
  };

  VedezizAvedInfoHolder();
  ~VedezizAvedInfoHolder() override;

  // Asks again when the held list is older than maxAge seconds (the pane
  // calls it once it has seen the current change counter).
  void UpdateIfNeed(float maxAge);
  // Follows the platform player: reset without one, else asks for the list.
  void CheckOnlineState();
  // Takes the king from the node's list.
  void Update(const FriendsLBInfoHolder::FriendLBNode& node);
  // The board holds public super scores (what a finished game posts); the
  // king's score is kept in the native form.
  void SetKing(const PlatformLib::OnlineID& id, const Jy::PureUcs2& name, std::int64_t boardScore);
  // Nothing known; a known king's and the player's ids stay as the previous.
  void Reset();

  std::int32_t GetChangeCounter() const { return mChangeCounter; }
  std::uint8_t GetStep() const { return mStep; }
  std::int32_t GetKingState() const { return mKingState; }
  double GetDataTime() const { return mDataTime; }
  std::uint64_t GetKingScore() const { return mKingScore; }
  const Jy::EmbeddedUcs2<32>& GetKingName() const { return mKingName; }
  const PlatformLib::OnlineID& GetKingID() const { return mKingId; }
  const PlatformLib::OnlineID& GetMyID() const { return mMyId; }
  const PlatformLib::OnlineID& GetPreviousKingID() const { return mPreviousKingId; }
  const PlatformLib::OnlineID& GetPreviousMyID() const { return mPreviousMyId; }
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode>& GetNode() const { return mNode; }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  void OnUserEvent(int kind);
  void OnNetEvent(int kind);
  bool KingKnown() const { return mKingState == kOtherKing || mKingState == kPlayerKing; }

  std::int32_t mChangeCounter = 0;
  std::uint8_t mStep = kIdle;
  std::int32_t mKingState = kUnknown;
  double mDataTime = 0.0;
  std::uint64_t mKingScore = 0;
  Jy::EmbeddedUcs2<32> mKingName;
  PlatformLib::OnlineID mKingId;
  PlatformLib::OnlineID mMyId;
  PlatformLib::OnlineID mPreviousKingId;
  PlatformLib::OnlineID mPreviousMyId;
  PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> mNode;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mUserHandler;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mNetHandler;
};
