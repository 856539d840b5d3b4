/*
 * DefaultHighScoreTable holds ten saved texts, and HighScoreInterface answers queries on the
 * running table's high-score list by raising signals whose ids DescribeType stores. Each query
 * slot raises its answer at once, or raises nothing when there is no table or the index is out of
 * range. OnevaluateHighScore asks Enters whether the player's score qualifies, then switches the
 * host and the framework to that player before asking for initials.
 */
#include "rvn/system/HighScores.h"

#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "vornix/VXInterface.h"

void DefaultHighScoreTable::DescribeType(VXTypeBuilder<DefaultHighScoreTable>& type) {
  type.Name("DefaultHighScoreTable").Sizes(kEntries);
  type.PropertyFamily<&DefaultHighScoreTable::Entry>("Entry_", 0, VX_PROVIDER(VXUcs2PVP, ""));
}

void HighScoreInterface::DescribeType(VXTypeBuilder<HighScoreInterface>& type) {
  using H = HighScoreInterface;
  type.Name("HighScoreInterface");
  type.Slot<&H::OngetNumOfHighScores>("getNumOfHighScores");
  type.Slot<&H::Onreset>("reset");
  type.Slot<&H::OngetScore>("getScore");
  type.Slot<&H::OngetInitial>("getInitial");
  type.Slot<&H::OnevaluateHighScore>("evaluateHighScore");
  sNumOfHighScores = type.Signal<std::int64_t>("numOfHighScores");
  sScore = type.Signal<std::int64_t>("score");
  sInitial = type.Signal<VXUcs2>("initial");
  sInputInitial = type.Signal<std::int64_t>("inputInitial");
  sNotHighScore = type.Signal<VXVoid>("notHighScore");
}

VXTable* HighScoreInterface::Table() { return dynamic_cast<VXTable*>(GetEngine()); }

void HighScoreInterface::OngetNumOfHighScores() {
  VXTable* table = Table();
  if (table == nullptr) return;
  // With high scores not allowed the count is reported as 0, even when the list has entries.
  const std::int64_t count = table->AreHighScoresAllowed() ? table->GetHighScoreList().count : 0;
  Raise(sNumOfHighScores, count);
}

void HighScoreInterface::OngetScore(const std::int64_t& index) {
  VXTable* table = Table();
  if (table == nullptr || index < 0 || index >= table->GetHighScoreList().count) return;
  Raise(sScore, table->GetHighScoreList()[static_cast<std::int32_t>(index)].score);
}

void HighScoreInterface::OngetInitial(const std::int64_t& index) {
  VXTable* table = Table();
  if (table == nullptr || index < 0 || index >= table->GetHighScoreList().count) return;
  Raise(sInitial, table->GetHighScoreList()[static_cast<std::int32_t>(index)].name);
}

bool HighScoreInterface::Enters(const VXTable& table, std::uint64_t score) {
  const Jy::DynamicArray<HighScoreEntry>& list = table.GetHighScoreList();
  // A list shorter than kListSize takes any score, even 0. A full one needs a score strictly above
  // some entry: with 500 the lowest, 500 fails and 501 enters.
  if (list.count < kListSize) return true;
  // Scores compare unsigned: a negative stored score counts as the largest.
  for (const HighScoreEntry& entry : list) {
    if (static_cast<std::uint64_t>(entry.score) < score) return true;
  }
  return false;
}

void HighScoreInterface::OnevaluateHighScore(const std::int64_t& player) {
  VXTable* table = Table();
  if (table == nullptr) return;
  TableGame* game = table->GetGame();
  // A player number past 32 bits names no player, as one past the players.
  const bool known = player >= 0 && player <= INT32_MAX && game != nullptr;
  const auto p = static_cast<std::int32_t>(known ? player : -1);
  // An unknown player gets score 0 and a p of -1, and that still enters a list not yet full.
  const std::uint64_t score = known ? game->GetPlayerScore(p) : 0;
  if (!table->AreHighScoresAllowed() || !Enters(*table, score)) {
    Raise(sNotHighScore);
    return;
  }
  if (PlayTable* host = table->GetHost()) {
    host->onPlayerChange(p);
    table->SetMultiDotmatrixColor(host->multiPlayerIndex(p));
  }
  if (VXInterface* framework = VXInterface::m_Instance) framework->OnPlayerChange(p);
  // The signal carries the player number as given, not the narrowed p.
  Raise(sInputInitial, player);
}
