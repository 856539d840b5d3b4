/*
 * Works out the numbers at the end of a single game from the profile's table nodes and the
 * friends' cached super-score leaderboard. Init records the table's best, writing a new best into
 * its node, sums the weighted bests of the other base tables and derives the old and new super
 * scores. It then calls ValidateWizardScore, which adds the friends' super scores from the same
 * list to get the combined score.
 */
#include "content/ScoreCounter.h"

#include <algorithm>

#include "content/FriendsLeaderboard.h"
#include "content/LocalScores.h"
#include "content/ScoreMath.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"

namespace {

// The super-score board's list as the friends' cache holds it, or null.
const FriendsLBInfoHolder::FriendLBData* superScoreList() {
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(cZaruvidScoreCounter::kSuperScoreBoard, -1.0f);
  return node->mData.Get();
}

}  // namespace

void cZaruvidScoreCounter::Init(std::int32_t tableContextId, std::int64_t score, std::int32_t gameMode) {
  contextId = tableContextId;
  // A negative mode counts as 0.
  mode = std::max(gameMode, 0);
  gameScore = score;
  const Jy::SharedPointer<cTableInfoBase> table =
      gTableInfoHolder.FindTableInfoPtrByContextID(tableContextId);
  // A skin's scores belong to its parent table, and the parent's context id is the one left out of
  // the sum below.
  const std::int32_t baseContextId =
      table != nullptr && table->parent != nullptr ? table->parent->contextId : tableContextId;

  // A table outside the profile's nodes counts as one without a best.
  sTableNodeBase none;
  // Weight 0 and best 0 make such a table add nothing to any sum.
  none.weight = 0;
  sTableNodeBase* node = userProfile.tableNode(tableContextId);
  if (node == nullptr) node = &none;
  previousBest = node->bestScore;
  // Only a strictly higher score in mode 0 is a new best: with a best of 1000, a score of 1500
  // sets newBest and stores 1500, and a score of 1000 does not.
  if (mode < 1 && previousBest < gameScore) {
    newBest = true;
    node->bestScore = gameScore;
  }

  tableWeight = node->weight;
  ownSuperScoreOnBoard = 0;
  if (const FriendsLBInfoHolder::FriendLBData* list = superScoreList();
      list != nullptr && list->GetLocalIndex() >= 0 && list->GetLocalIndex() < list->GetCount()) {
    ownSuperScoreOnBoard = list->GetEntry(list->GetLocalIndex()).score;
  }

  totalWeight = tableWeight;
  weightedSum = 0;
  for (std::int32_t i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
    if (i == baseContextId) continue;
    const sTableNodeBase* other = userProfile.tableNodeAlt(i);
    // Skins and tables without a best score are skipped.
    if (other->baseIndex != -1 || other->bestScore == 0) continue;
    totalWeight += other->weight;
    weightedSum = ScoreMath::Add(weightedSum, ScoreMath::Multiply(other->bestScore, other->weight));
  }

  oldSuperScorePublic =
      ScoreMath::Add(ScoreMath::Add(weightedSum, ScoreMath::Multiply(previousBest, tableWeight)),
                     extraAddend1) /
      cZaruvidSuperScore::kScale;
  newSuperScoreNative = ScoreMath::Add(ScoreMath::Add(extraAddend0, weightedSum),
                                       ScoreMath::Multiply(tableWeight, node->bestScore));
  cZaruvidSuperScore superScore;
  superScore.SetNativeValue(newSuperScoreNative);
  newSuperScorePublic = superScore.GetPublicValue();
  computed = true;

  // Afterwards weightedSum also holds this table's best times its weight minus one: weight 3 and
  // best 100 add 200.
  if (tableWeight > 1)
    weightedSum = ScoreMath::Add(weightedSum, ScoreMath::Multiply(node->bestScore, tableWeight - 1));
  ValidateWizardScore();
}

void cZaruvidScoreCounter::ValidateWizardScore() {
  const FriendsLBInfoHolder::FriendLBData* list = superScoreList();
  if (list == nullptr) return;
  // Summed afresh: the end-of-game process may ask again after Init did.
  friendsSuperScores = 0;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    // The player's own row is left out.
    if (i == list->GetLocalIndex()) continue;
    friendsSuperScores = ScoreMath::Add(friendsSuperScores, list->GetEntry(i).score);
  }
  combinedValid = true;
  combinedFriendsScore =
      ScoreMath::Multiply(ScoreMath::Add(friendsSuperScores, newSuperScorePublic), totalWeight);
}
