/*
 * Declares the scoreboard and matchup enumerations with a fixed 32-bit underlying type and
 * explicit values. It then wraps each one in an enum property class through PL_ENUM_WRAPPER. The
 * text names of each wrapper come from its descriptor constructor in GameServerEnums.cpp, so
 * adding a value here also needs an Add call there. The explicit numbers are the stored values, so
 * renumbering an enumerator changes what existing records mean.
 */
#pragma once

#include <cstdint>

#include "platformlib/records/EnumProperty.h"

// The named values of the game server's scoreboard and matchup records. Each
// is stored as one byte in the server's binary records and by name in text.

namespace PlatformLib {

// The scoreboard attribute a filter tests; 2, 3 and 5 are not used.
enum eScoreboardProperty : std::int32_t {
  eScoreboardPropertyName = 0,
  eScoreboardPropertyOwner = 1,
  eScoreboardPropertyType = 4,
  eScoreboardPropertyResetInterval = 6,
  eScoreboardPropertyResetDate = 7,
  eScoreboardPropertyValidFrom = 8,
  eScoreboardPropertyValidTo = 9,
  eScoreboardPropertyPriority = 10,
  eScoreboardPropertyIntProperty0 = 11,
  eScoreboardPropertyIntProperty1 = 12,
  eScoreboardPropertyIntProperty2 = 13,
  eScoreboardPropertyIntProperty3 = 14,
  eScoreboardPropertyIntProperty4 = 15,
  eScoreboardPropertyIntProperty5 = 16,
  eScoreboardPropertyIntProperty6 = 17,
  eScoreboardPropertyIntProperty7 = 18,
  eScoreboardPropertyStrProperty0 = 19,
  eScoreboardPropertyStrProperty1 = 20,
  eScoreboardPropertyStrProperty2 = 21,
  eScoreboardPropertyStrProperty3 = 22,
  // Size comes right after StrProperty3 and has its own text name, so it is handled as a property
  // like the others.
  eScoreboardPropertySize = 23,
};

enum eScoreboardFilterOperator : std::int32_t {
  eScoreboardFilterOperatorEqual = 0,
  eScoreboardFilterOperatorNotEqual = 1,
  eScoreboardFilterOperatorGreater = 2,
  eScoreboardFilterOperatorGreaterOrEqual = 3,
  eScoreboardFilterOperatorSmaller = 4,
  eScoreboardFilterOperatorSmallerOrEqual = 5,
};

enum eScoreboardVisibility : std::int32_t {
  eScoreboardVisibilityPublic = 0,
  eScoreboardVisibilityFriends = 1,
};

enum eScoreboardType : std::int32_t {
  eScoreboardTypeLatest = 0,
  eScoreboardTypeHighest = 1,
  eScoreboardTypeCumulative = 2,
};

enum eScoreboardResetType : std::int32_t {
  eScoreboardResetTypePermanent = 0,
  eScoreboardResetTypePeriodic = 1,
  eScoreboardResetTypeTournament = 2,
  eScoreboardResetTypeMatchup = 3,
};

// A set of scoreboard states; 0 and 5 are not used.
enum eScoreboardStatusFilter : std::int32_t {
  // The values are bits: Finished 1, Active 2 and Upcoming 4. The combined values are their ORs;
  // for example, FinishedOrActive is 3 = 1|2, and All is 7 = 1|2|4.
  eScoreboardStatusFilterFinished = 1,
  eScoreboardStatusFilterActive = 2,
  eScoreboardStatusFilterFinishedOrActive = 3,
  eScoreboardStatusFilterUpcoming = 4,
  eScoreboardStatusFilterActiveOrUpcoming = 6,
  eScoreboardStatusFilterAll = 7,
};

// The zero value is Easy, but the matchup records default to Normal (1).
enum eMatchupDifficulty : std::int32_t {
  eMatchupDifficultyEasy = 0,
  eMatchupDifficultyNormal = 1,
  eMatchupDifficultyHard = 2,
};

// Each line pairs a wrapper class name with its enum and a text name. The class's nested
// descriptor constructor, defined in GameServerEnums.cpp, supplies the value names.
PL_ENUM_WRAPPER(EnumScoreboardProperty, eScoreboardProperty, "ScoreboardProperty")
PL_ENUM_WRAPPER(EnumScoreboardFilterOperator, eScoreboardFilterOperator, "ScoreboardFilterOperator")
PL_ENUM_WRAPPER(EnumScoreboardVisibility, eScoreboardVisibility, "ScoreboardVisibility")
PL_ENUM_WRAPPER(EnumScoreboardType, eScoreboardType, "ScoreboardType")
PL_ENUM_WRAPPER(EnumScoreboardResetType, eScoreboardResetType, "ScoreboardResetType")
PL_ENUM_WRAPPER(EnumScoreboardStatusFilter, eScoreboardStatusFilter, "ScoreboardStatusFilter")
PL_ENUM_WRAPPER(EnumMatchupDifficulty, eMatchupDifficulty, "MatchupDifficulty")

}  // namespace PlatformLib
