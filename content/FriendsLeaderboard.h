#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jy/core/Ucs2.h"
#include "online/LeaderboardProcesses.h"
#include "online/OnlineID.h"
#include "online/ScoreboardCache.h"
#include "online/UserNameString.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Service.h"

class cOnlinePlayer;

// The service whose friends the friends' lists come from; it has nothing to
// do of its own.
class FriendsHandler : public PlatformLib::Service, public PlatformLib::Singleton<FriendsHandler> {
 public:
  static constexpr const char* kProcessName = "FriendsHandler";
  FriendsHandler() : Service(kProcessName, true) {}

 protected:
  bool OnWork(double) override { return false; }
};

// Where the player stands among friends on each board (a view, named by
// the board's id): one cached list per view, refreshed while somebody shows
// it and it is stale, fetched one at a time, with the player's own best
// score merged in and the profile's best scores kept in step with what the
// boards report. Listeners hear which list changed. Main thread only.
class FriendsLBInfoHolder : public PlatformLib::Service, public PlatformLib::Singleton<FriendsLBInfoHolder> {
 public:
  static constexpr const char* kProcessName = "FriendsLBInfoHolder";
  // A list held by a screen is refreshed when older than this (seconds).
  static constexpr double kRefreshAge = 300.0;
  // Work steps without fetching after a failed fetch.
  static constexpr std::int32_t kCoolDownSteps = 300;

  enum : std::uint8_t { kInactive = 0, kActive = 1, kRestricted = 2 };
  enum : std::uint8_t { kIdle = 0, kFetching = 1, kCoolingDown = 2 };

  using NameString = tZaruvidUserNameString<32>;

  struct sFriendLBEntry {
    PlatformLib::OnlineID onlineId;
    std::int64_t score = 0;
    // 0 for the player's own entry.
    std::int32_t rank = 0;
    NameString name;

    void GetName(NameString& out) const { out = name; }
  };

  // Higher score first; equal scores by lower rank (the player's own, rank
  // 0, before the rest).
  static bool ByScore(const sFriendLBEntry& a, const sFriendLBEntry& b) {
    return a.score != b.score ? a.score > b.score : a.rank < b.rank;
  }

  class FriendLBData : public PlatformLib::ReferenceCountedObject {
   public:
    static constexpr std::int32_t kMaxEntries = 101;

    explicit FriendLBData(std::int32_t view) : mView(view) {}

    // The list as a board reported it (at most 101 rows), with the player's
    // pending or local best merged in; sorted unless keepOrder and nothing
    // was merged.
    virtual void Update(const PlatformLib::ScoreboardCache& cache, const PlatformLib::OnlineID& local,
                        bool keepOrder);
    // No rows of a board: only the player's own best, if any.
    virtual void Update(FriendsHandler* handler, const PlatformLib::OnlineID& local);
    // The player's score on the list: appended (while there is room for it
    // among 101) or raised; true when the list changed.
    virtual bool UpdateUserScore(std::int64_t score, const PlatformLib::OnlineID& onlineId, bool noSort);
    virtual const sFriendLBEntry* GetData(const PlatformLib::OnlineID&) const { return nullptr; }
    virtual const sFriendLBEntry* GetDataByIndex(std::int32_t) const { return nullptr; }

    // A board's score above the profile's best raises it; the score list's
    // entry that the board now holds is settled.
    void UpdateProfileNode(std::int32_t view, std::int32_t index, const PlatformLib::ScoreboardCache& cache);
    // Merges the larger of the pending score and the local one; true when
    // the list changed.
    bool SetLocalScoreIfNeed(const PlatformLib::OnlineID& local);

    std::int32_t GetCount() const { return mCount; }
    const sFriendLBEntry& GetEntry(std::int32_t index) const { return mEntries[index]; }
    std::int32_t GetLocalIndex() const { return mLocalIndex; }
    std::int32_t GetView() const { return mView; }
    // Renames the player's own entry; false when there is none.
    bool RenameLocal(const NameString& name);

   private:
    void SortByScore();
    void FindLocal(const PlatformLib::OnlineID& local);

    sFriendLBEntry mEntries[kMaxEntries];
    std::int32_t mCount = 0;
    std::int32_t mLocalIndex = -1;
    std::int32_t mView;
  };

  class FriendLBNode : public PlatformLib::ReferenceCountedObject {
   public:
    explicit FriendLBNode(std::int32_t view) : mView(view) {}
    // Seconds of uptime at the last update; 0 never.
    double mTime = 0.0;
    std::int32_t mView;
    PlatformLib::PPtr<FriendLBData> mData;
  };

  // Set once every table's list was queued since start or the last change of
  // user.
  static inline bool m_ProfileUpdated = false;

  FriendsLBInfoHolder();
  ~FriendsLBInfoHolder() override;

  // The node of the view (made when missing); queues a refresh when its data
  // are older than maxAge seconds or missing. A negative age never queues.
  // Keep the node referenced while showing it.
  PlatformLib::PPtr<FriendLBNode> GetLBData(std::int32_t view, float maxAge);
  // The player made a new score on the view: it goes into the cached list.
  void UpdateNode(std::int32_t view, std::int64_t score);
  std::int32_t FindNodeOfView(std::int32_t view) const;
  bool IsUnderUpdate(std::int32_t view) const;
  void InsertViewToUpdateList(std::int32_t view);
  // Queues every table's list once (all but the table index skip).
  void UpdateProfile(std::int32_t skip);
  // Queues the held lists: all, or only those without data.
  void UpdateReferencedNodes(bool all);
  void CheckOnlineState();
  // Inactive; every list's data go; nothing queued or fetched.
  void Reset();

  std::uint8_t GetStateValue() const { return mState; }
  std::uint8_t GetFetchPhase() const { return mFetchPhase; }
  std::int32_t GetCoolDown() const { return mCoolDown; }
  std::int32_t GetNodeCount() const { return static_cast<std::int32_t>(mNodes.size()); }
  const PlatformLib::PPtr<FriendLBNode>& GetNode(std::int32_t index) const { return mNodes[index]; }
  const std::vector<std::int32_t>& GetUpdateList() const { return mUpdateList; }
  const PlatformLib::PPtr<GetScoreOfFriendsProcess>& GetFetch() const { return mFetch; }

  // The index of the node whose list changed.
  PlatformLib::Event<void(int)> OnNodeChanged;

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  void OnUserEvent(int kind);
  void OnNetEvent(int kind);
  void OnUserNameChanged(const Jy::PureUcs2& name);
  void UpdateNodes();
  std::int32_t FindOrAddNode(std::int32_t view);
  bool IsHeldOutside(const FriendLBNode& node);

  std::uint8_t mState = kInactive;
  std::uint8_t mFetchPhase = kIdle;
  std::int32_t mCoolDown = 0;
  PlatformLib::PPtr<GetScoreOfFriendsProcess> mFetch;
  PlatformLib::PPtr<FriendsHandler> mFriends;
  PlatformLib::OnlineID mLocalId;
  std::vector<PlatformLib::PPtr<FriendLBNode>> mNodes;
  std::vector<std::int32_t> mUpdateList;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mUserHandler;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mNetHandler;
  std::unique_ptr<PlatformLib::EventHandler<void(const Jy::PureUcs2&)>> mNameHandler;
};
