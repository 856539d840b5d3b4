/*
 * Backs the script types that report the table's game type and mode, and the labels the editor
 * shows for the modes.
 */
#include "rvn/runtime/GameTypes.h"

#include "rvn/runtime/VXTable.h"

VXStr VXTableModeList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"Invalid", "Normal", "AutoPlay"};
  // An index from 3 up gets an empty label.
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

void GameType::DescribeType(VXTypeBuilder<GameType>& type) {
  type.Name("GameType");
  type.Slot<&GameType::OnGet>("Get");
  // The names follow the RVNGameType numbers, since OnGet raises sSignals[gameType].
  static const char* const kNames[kGameTypeCount] = {"Default",  "Matchup",          "PinCabTournament",
                                                     "Tutorial", "TutorialAdvanced", "Challenge"};
  for (std::int32_t i = 0; i < kGameTypeCount; ++i) sSignals[i] = type.Signal<VXVoid>(kNames[i]);
}

void GameType::OnGet() {
  const auto* table = dynamic_cast<const VXTable*>(GetEngine());
  // Outside a table the game counts as Default; a number outside 0 to 5 raises no signal.
  const std::int32_t gameType = table != nullptr ? table->GetGameType() : kGameTypeDefault;
  if (gameType >= 0 && gameType < kGameTypeCount) Raise(sSignals[gameType]);
}

void SpecialGameEndTimer::DescribeType(VXTypeBuilder<SpecialGameEndTimer>& type) {
  type.Name("SpecialGameEndTimer");
  type.Slot<&SpecialGameEndTimer::OnPause>("Pause");
  type.Slot<&SpecialGameEndTimer::OnResume>("Resume");
}

void TableModeChecker::DescribeType(VXTypeBuilder<TableModeChecker>& type) {
  type.Name("TableModeChecker");
  type.Property<&TableModeChecker::ModeToCheck>("ModeToCheck", VX_PROVIDER(VXTableModePVP, 0), 0);
  type.Slot<&TableModeChecker::Oncheck>("check");
  sResult = type.Signal<bool>("result");
}

void TableModeChecker::Oncheck() {
  const auto* table = dynamic_cast<const VXTable*>(GetEngine());
  // Outside a table the result is false.
  Raise(sResult, table != nullptr && ModeToCheck == table->GetTableMode());
}
