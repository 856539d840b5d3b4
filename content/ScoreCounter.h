#pragma once

#include <cstdint>

#include "content/LocalScores.h"

// The end of a single game in numbers: the table's new best score, the old
// and the new super score (the weighted sum of every table's best) and the
// combined score of the player with their friends. Sums and products of
// scores saturate at the 64-bit limits instead of overflowing.
class cZaruvidScoreCounter {
 public:
  // The super-score leaderboard.
  static constexpr std::int32_t kSuperScoreBoard = cZaruvidSuperScore::kLeaderboard;

  std::int32_t contextId = -1;
  std::int64_t previousBest = 0;
  std::int64_t gameScore = -1;
  std::int64_t newSuperScoreNative = 0;
  std::int64_t newSuperScorePublic = 0;
  std::int64_t oldSuperScorePublic = 0;
  // The player's own row on the super-score board (0 without one).
  std::int64_t ownSuperScoreOnBoard = 0;
  // The other tables' best scores times their weights.
  std::int64_t weightedSum = 0;
  std::int64_t extraAddend0 = 0;
  std::int64_t extraAddend1 = 0;
  // Kept in 32 bits: a sum of 8-bit weights over 128 tables does not fit 8.
  std::int32_t totalWeight = 0;
  std::int64_t friendsSuperScores = 0;
  std::int64_t combinedFriendsScore = 0;
  bool combinedValid = false;
  bool computed = false;
  std::uint8_t tableWeight = 0;
  bool newBest = false;
  std::int32_t mode = 0;

  // A single game ended on the table with the score; mode 0 counts it for the
  // table's best, 1 and above do not. A new best goes into the profile at once.
  void Init(std::int32_t tableContextId, std::int64_t score, std::int32_t gameMode);
  // With the friends' super-score list at hand, adds the friends' super
  // scores and works out the combined score.
  void ValidateWizardScore();
};
