#pragma once

// The friends' competitions of one table: the score targets of the current
// game (the player's own best on the table, the next steps of their super
// score, and the friends' scores on the table's board and on the super-score
// board), ordered by target, the one the HUD announces (the selection) and
// the highest target already beaten. The highest beaten target is the state
// a suspended game keeps; the rest is rebuilt every update.

#include <cstdint>
#include <memory>

#include "content/FriendsLeaderboard.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Ucs2.h"
#include "online/OnlineID.h"
#include "online/UserNameString.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"

class TableInfo;

namespace Jy {
class InputStream;
class OutputStream;
}  // namespace Jy

class CompetitionHandler {
 public:
  // What the target is: the player's own scores (0 to 3) or an opponent's
  // (4 to 8).
  enum Kind : std::int32_t {
    kOwnAllTime = 0,
    kOwnWeekly = 1,
    kOwnSuperScore = 2,
    kOwnTournament = 3,
    kOpponentAllTime = 4,
    kOpponentWeekly = 5,
    kOpponentSuperScore = 6,
    kOpponentTournament = 7,
    kOpponentLocal = 8,
  };
  // Below this share of its target an own or tournament target is not
  // announced yet.
  static constexpr float kAnnounceShare = 0.899999f;
  // The record of Save: the highest beaten target, big-endian.
  static constexpr std::int32_t kStateSize = 8;

  struct Competition {
    std::int32_t kind = kOwnAllTime;
    // The table score the game must exceed.
    std::int64_t target = 0;
    // The score the texts show.
    std::int64_t displayScore = 0;
    // 1-based place in the leaderboard; 0 for own kinds.
    std::int32_t rank = 0;
    // The friend's display name; empty for own kinds.
    tZaruvidUserNameString<32> name;
    // The friend's id, or the player's own.
    PlatformLib::OnlineID opponentId;

    // The notice's upper and lower line, for a competition beaten or still
    // ahead of the score, from the GUI's string table (empty without one or
    // for a kind past the last).
    Jy::Ucs2 GetDescTop(bool beaten, std::int64_t score) const;
    Jy::Ucs2 GetDescBottom(bool beaten, std::int64_t score) const;
    // The progress counter's two lines: whom, and how far to go.
    Jy::Ucs2 GetProgressText(std::int64_t score) const;
    // The list's order: target, then kind, then name (code unit by code
    // unit, a prefix first).
    static bool compare(const Competition& a, const Competition& b);
  };

  CompetitionHandler() = default;
  CompetitionHandler(const CompetitionHandler&) = delete;
  CompetitionHandler& operator=(const CompetitionHandler&) = delete;

  // Takes in the signed-in player and follows their sign-ins and the
  // network from now on. On the main thread, once the table is set up.
  void PostInitialize();
  // A user event (1 to 3): the game's competitions start over.
  void OnUserEvent(int kind);
  // Online or not: going offline asks for a refresh.
  void OnNetEvent(int kind);

  // The selection and the beaten target go, and the list is emptied; a full
  // reset also lifts the suppression. Another signed-in player than the one
  // seen last makes the best known scores unknown again.
  void Reset(bool full);
  // Rebuilds the list from the profile's best scores and the friends' lists
  // and keeps the selection when the same competition is still there. The
  // score is not read.
  void Update(std::int64_t score);
  // A selection past the end of the list empties the list.
  bool HasCompetition();
  // Selects the first target above the score, an own target only once the
  // score reached about 90% of it; nothing changes when none qualifies.
  void FindCompetition(std::int64_t score);
  // Selects the lowest target below the score and above the highest beaten
  // one, which it becomes (with its opponent); no selection when none
  // qualifies.
  void FindBeatenCompetition(std::int64_t score);
  const Competition& Current() const { return mList[mSelected]; }
  void ForgetCurrent() { mSelected = -1; }

  void Save(Jy::OutputStream& out) const;
  // False on a short record, which changes nothing.
  bool Load(Jy::InputStream& in);

  // The best score of the player on this table that the game knows; only
  // a larger one is taken.
  void SetBestTableScore(std::int64_t score);
  std::int64_t BestTableScore() const { return mBestTableScore; }
  std::int64_t HighestBeatenTarget() const { return mHighestBeaten; }
  const PlatformLib::OnlineID& BeatenOpponent() const { return mBeatenOpponent; }
  std::int64_t BestSuperScore() const { return mBestSuperScore; }
  bool RefreshNeeded() const { return mRefreshNeeded; }
  bool UserOnline() const { return mUserOnline; }
  std::int32_t Selected() const { return mSelected; }
  const Jy::DynamicArray<Competition>& List() const { return mList; }

  TableInfo* table = nullptr;
  // Why the game no longer counts (-1 while it does).
  std::int32_t invalidReason = -1;
  // Competitions are built only while this is 0 or below.
  std::int32_t suppression = 0;

 private:
  void AddSuperScoreCompetitions(const FriendsLBInfoHolder::FriendLBData& list, std::int64_t others);
  void AddTableCompetitions(const FriendsLBInfoHolder::FriendLBData& list);

  Jy::DynamicArray<Competition> mList;
  std::int32_t mSelected = -1;
  std::int64_t mHighestBeaten = 0;
  PlatformLib::OnlineID mBeatenOpponent;
  PlatformLib::OnlineID mUserId;
  std::int64_t mBestSuperScore = -1;
  std::int64_t mBestTableScore = -1;
  bool mRefreshNeeded = false;
  bool mUserOnline = false;
  // Held while the table runs, so the friends' lists stay fresh.
  PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> mSuperScoreList;
  PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> mTableList;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mUserHandler;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mNetHandler;
};

// A small statistics record of the competitions: ten texts with a 16-bit and
// a 64-bit value each.
class cCompetitionStat {
 public:
  static constexpr std::int32_t kEntries = 10;
  struct Entry {
    Jy::Ucs2 text;
    std::uint16_t shortValue = 0;
    std::int64_t value = 0;
  };

  cCompetitionStat() { Reset(); }
  virtual ~cCompetitionStat() = default;
  // Every text back to the string table's default text, every value to 0.
  void Reset();

  Entry entries[kEntries];
};

// The HUD's progress towards the selected competition.
class CompetitionScoreCounter {
 public:
  void Reset();
  // Follows the competition (a new target starts over) and counts the
  // score changes.
  void Update(const CompetitionHandler::Competition& competition, std::int64_t score);

  // The most characters of the progress text.
  static constexpr std::int32_t kMaxProgressText = 1024;

  bool active = false;
  std::int64_t target = -1;
  std::int64_t lastScore = -1;
  std::int32_t kind = 255;
  PlatformLib::OnlineID opponentId;
  std::int32_t updates = 0;
  Jy::Ucs2 progressText;
  cCompetitionStat stat;
};
