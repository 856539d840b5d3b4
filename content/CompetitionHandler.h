#pragma once

// The friends' competitions of one table: the score targets of the current
// game, ordered by target, the one the HUD announces (the selection) and the
// highest target already beaten. The highest beaten target is the state a
// suspended game keeps; the rest is rebuilt every update.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Ucs2.h"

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

    // The notice's upper and lower line, for a competition beaten or still
    // ahead of the score, from the GUI's string table (empty without one or
    // for a kind past the last).
    Jy::Ucs2 GetDescTop(bool beaten, std::int64_t score) const;
    Jy::Ucs2 GetDescBottom(bool beaten, std::int64_t score) const;
  };

  // The selection and the beaten target go, and the list is emptied; a full
  // reset also lifts the suppression.
  void Reset(bool full);
  // Rebuilds the list from the best scores known and keeps the selection
  // when the same competition is still there. The score is not read.
  void Update(std::int64_t score);
  // A selection past the end of the list empties the list.
  bool HasCompetition();
  // Selects the first target above the score, an own target only once the
  // score reached about 90% of it; nothing changes when none qualifies.
  void FindCompetition(std::int64_t score);
  // Selects the lowest target below the score and above the highest beaten
  // one, which it becomes; no selection when none qualifies.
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
  std::int32_t Selected() const { return mSelected; }
  const Jy::DynamicArray<Competition>& List() const { return mList; }

  TableInfo* table = nullptr;
  // Why the game no longer counts (-1 while it does).
  std::int32_t invalidReason = -1;
  // Competitions are built only while this is 0 or below.
  std::int32_t suppression = 0;

 private:
  Jy::DynamicArray<Competition> mList;
  std::int32_t mSelected = -1;
  std::int64_t mHighestBeaten = 0;
  std::int64_t mBestTableScore = -1;
};

// The HUD's progress towards the selected competition.
class CompetitionScoreCounter {
 public:
  void Reset();
  // Follows the competition (a new target starts over) and counts the
  // score changes.
  void Update(const CompetitionHandler::Competition& competition, std::int64_t score);

  bool active = false;
  std::int64_t target = -1;
  std::int64_t lastScore = -1;
  std::int32_t kind = 255;
  std::int32_t updates = 0;
};
