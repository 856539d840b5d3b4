/*
 * Reads hot-seat play's players, scores and turn from the running table's ball manager. Both
 * classes read the game-flow object's first-table slot: the interface once when it is made, the
 * meta game again when loading ends, so each later call works on that table.
 */
#include "app/flow/HotSeatMetaGame.h"

#include "rvn/balls/BallManager.h"
#include "rvn/runtime/VXTable.h"

// The dynamic_cast gives null when the table's game is no BallManager, so each reader below falls
// back to 0.
BallManager* BallManagerOf(const VXTable* table) {
  return table != nullptr ? dynamic_cast<BallManager*>(table->GetGame()) : nullptr;
}

std::int32_t cHotSeatMetaGameInterface::GetMyColor() const {
  const BallManager* manager = BallManagerOf(mTable);
  return manager != nullptr ? manager->Player : 0;
}

cZaruvidMetaGameInterface* cHotSeatMetaGame::CreateInterface() {
  if (mInterface == nullptr)
    mInterface = new cHotSeatMetaGameInterface(mFirstTable != nullptr ? *mFirstTable : nullptr);
  return mInterface;
}

void cHotSeatMetaGame::OnLoadingFinished() {
  mTable = mFirstTable != nullptr ? *mFirstTable : nullptr;
  Restart();
}

std::int32_t cHotSeatMetaGame::GetMemberNum() const {
  return mTable != nullptr ? mTable->GetNumberOfPlayers() : 0;
}

std::int64_t cHotSeatMetaGame::GetScoreOf(int player) const {
  BallManager* manager = BallManagerOf(mTable);
  return manager != nullptr ? static_cast<std::int64_t>(manager->GetPlayerScore(player)) : 0;
}

std::int64_t cHotSeatMetaGame::GetLeaderScore() const {
  return mTable != nullptr ? static_cast<std::int64_t>(mTable->GetScore()) : 0;
}

void cHotSeatMetaGame::PostProcess(float, bool) {
  const std::int64_t score = GetLeaderScore();
  // A zero score shows as 1: score 0 gives 1, score 250 gives 250.
  shownValue = score == 0 ? 1 : score;
}
