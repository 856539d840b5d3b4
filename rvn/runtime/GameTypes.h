#pragma once

#include <cstdint>

#include "vornix/VXEnumPVP.h"
#include "vornix/VXTargetClass.h"

// The kinds of game a table runs in, as the "GameType" signals number them.
enum RVNGameType : std::int32_t {
  kGameTypeDefault = 0,
  kGameTypeMatchup = 1,
  kGameTypePinCabTournament = 2,
  kGameTypeTutorial = 3,
  kGameTypeTutorialAdvanced = 4,
  kGameTypeChallenge = 5,
};
inline constexpr std::int32_t kGameTypeCount = 6;

// The table's mode: "Invalid", "Normal", "AutoPlay".
struct VXTableModeList : VXIndexList {
  static constexpr std::uint32_t kCount = 3;
  static VXStr GetLabel(std::uint32_t index);
};
using VXTableModePVP = VXEnumPVP<VXTableModeList, std::int32_t>;

// Tells the script the kind of game its table runs in: "Get" fires the
// signal of the table's game type.
class GameType : public VXTargetClass<GameType, VXTarget> {
 public:
  static inline std::int32_t sSignals[kGameTypeCount] = {-1, -1, -1, -1, -1, -1};
  static void DescribeType(VXTypeBuilder<GameType>& type);
  void OnGet();
};

// A timer-shaped endpoint for the special game end: its slots are accepted
// and do nothing, since the end is driven by the rule tweaks.
class SpecialGameEndTimer : public VXTargetClass<SpecialGameEndTimer, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<SpecialGameEndTimer>& type);
  void OnPause() {}
  void OnResume() {}
};

// Compares the table's mode with "ModeToCheck": "check" answers "result".
class TableModeChecker : public VXTargetClass<TableModeChecker, VXTarget> {
 public:
  std::int32_t ModeToCheck = 0;
  static inline std::int32_t sResult = -1;
  static void DescribeType(VXTypeBuilder<TableModeChecker>& type);
  void Oncheck();
};
