#pragma once

#include <cstdint>

#include "table/MetaGame.h"

class BallManager;
class VXTable;

// The per-table side of hot-seat play: whose turn it is and the players'
// colours, read from the running table's ball manager.
class cHotSeatMetaGameInterface : public cZaruvidMetaGameInterface {
 public:
  explicit cHotSeatMetaGameInterface(VXTable* table) : mTable(table) {}

  bool IsValid() const override { return true; }
  bool IsMe(int player) const override { return player == GetMyColor(); }
  void SetScore(long long) override {}
  // The current player's index; 0 without a ball manager.
  std::int32_t GetMyColor() const override;
  std::int32_t GetPlayerColor(int player) const override { return player; }

 private:
  VXTable* mTable;
};

// Local hot-seat play: two to four players take turns on one table. The
// players are the running table's, their colours their indices; it never
// sends the players back to the menu on its own.
class cHotSeatMetaGame : public cZaruvidMetaGame {
 public:
  // `firstTable` is where the table's game-flow object keeps its first
  // running table; it is read when the interface is made and when loading
  // ends.
  explicit cHotSeatMetaGame(VXTable* const* firstTable) : mFirstTable(firstTable) {}

  // Made once; later calls return the same object, which the playable table
  // that receives it owns.
  cZaruvidMetaGameInterface* CreateInterface() override;
  bool IsValid() const override { return true; }
  bool IsMultiplayLike() const override { return false; }
  void OnLoadingFinished() override;
  void OnTableVisible() override {}
  void Restart() override {}
  std::uint32_t GetPlayersPresenceMask() const override { return (1u << GetMemberNum()) - 1u; }
  std::int32_t GetMemberNum() const override;
  std::int32_t GetColorOf(int player) const override { return player; }
  std::int64_t GetScoreOf(int player) const override;
  std::int64_t GetLeaderScore() const override;
  float GetElapsedTime() const override { return 0.0f; }
  float GetTimeLeft() const override { return 1.0f; }
  // The shown value follows the table's score, never 0.
  void PostProcess(float dt, bool countdown) override;

  VXTable* GetTable() const { return mTable; }

 private:
  VXTable* const* mFirstTable;
  cHotSeatMetaGameInterface* mInterface = nullptr;
  VXTable* mTable = nullptr;
};

// The running table's ball manager, or null.
BallManager* BallManagerOf(const VXTable* table);
