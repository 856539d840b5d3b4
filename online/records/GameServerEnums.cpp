/*
 * Fills in the name table of each scoreboard and matchup enum wrapper declared in
 * GameServerEnums.h. Each nested descriptor's constructor calls Add once per value, pairing the
 * enumerator with the text this table holds for it. A value that is left out here has no text name
 * in its table. Each text matches its enumerator's suffix, so renaming an enumerator and its text
 * are separate changes.
 */
#include "online/records/GameServerEnums.h"

namespace PlatformLib {

// Adds the 21 defined values. The unused 2, 3 and 5 get no entry, and Size (23) is listed like any
// other property.
EnumScoreboardProperty::EnumScoreboardPropertyDescriptor::EnumScoreboardPropertyDescriptor() {
  Add(eScoreboardPropertyName, "Name");
  Add(eScoreboardPropertyOwner, "Owner");
  Add(eScoreboardPropertyType, "Type");
  Add(eScoreboardPropertyResetInterval, "ResetInterval");
  Add(eScoreboardPropertyResetDate, "ResetDate");
  Add(eScoreboardPropertyValidFrom, "ValidFrom");
  Add(eScoreboardPropertyValidTo, "ValidTo");
  Add(eScoreboardPropertyPriority, "Priority");
  // IntProperty0..7 are values 11..18 and StrProperty0..3 are 19..22, so slot n is 11+n or 19+n.
  // For example, IntProperty5 is 16.
  Add(eScoreboardPropertyIntProperty0, "IntProperty0");
  Add(eScoreboardPropertyIntProperty1, "IntProperty1");
  Add(eScoreboardPropertyIntProperty2, "IntProperty2");
  Add(eScoreboardPropertyIntProperty3, "IntProperty3");
  Add(eScoreboardPropertyIntProperty4, "IntProperty4");
  Add(eScoreboardPropertyIntProperty5, "IntProperty5");
  Add(eScoreboardPropertyIntProperty6, "IntProperty6");
  Add(eScoreboardPropertyIntProperty7, "IntProperty7");
  Add(eScoreboardPropertyStrProperty0, "StrProperty0");
  Add(eScoreboardPropertyStrProperty1, "StrProperty1");
  Add(eScoreboardPropertyStrProperty2, "StrProperty2");
  Add(eScoreboardPropertyStrProperty3, "StrProperty3");
  Add(eScoreboardPropertySize, "Size");
}

// The six comparison operators are added in value order, 0 to 5.
EnumScoreboardFilterOperator::EnumScoreboardFilterOperatorDescriptor::
    EnumScoreboardFilterOperatorDescriptor() {
  Add(eScoreboardFilterOperatorEqual, "Equal");
  Add(eScoreboardFilterOperatorNotEqual, "NotEqual");
  Add(eScoreboardFilterOperatorGreater, "Greater");
  Add(eScoreboardFilterOperatorGreaterOrEqual, "GreaterOrEqual");
  Add(eScoreboardFilterOperatorSmaller, "Smaller");
  Add(eScoreboardFilterOperatorSmallerOrEqual, "SmallerOrEqual");
}

EnumScoreboardVisibility::EnumScoreboardVisibilityDescriptor::EnumScoreboardVisibilityDescriptor() {
  Add(eScoreboardVisibilityPublic, "Public");
  Add(eScoreboardVisibilityFriends, "Friends");
}

// Stored with the highest-score kind first, as the server lists them.
EnumScoreboardType::EnumScoreboardTypeDescriptor::EnumScoreboardTypeDescriptor() {
  // Highest is value 1 and Latest is 0, so the Add order here does not follow the numeric order.
  Add(eScoreboardTypeHighest, "Highest");
  Add(eScoreboardTypeLatest, "Latest");
  Add(eScoreboardTypeCumulative, "Cumulative");
}

// The reset types are added in value order, 0 to 3.
EnumScoreboardResetType::EnumScoreboardResetTypeDescriptor::EnumScoreboardResetTypeDescriptor() {
  Add(eScoreboardResetTypePermanent, "Permanent");
  Add(eScoreboardResetTypePeriodic, "Periodic");
  Add(eScoreboardResetTypeTournament, "Tournament");
  Add(eScoreboardResetTypeMatchup, "Matchup");
}

// The values are added in order 1, 2, 3, 4, 6, 7. No name exists for 5, which would be Finished
// together with Upcoming.
EnumScoreboardStatusFilter::EnumScoreboardStatusFilterDescriptor::EnumScoreboardStatusFilterDescriptor() {
  Add(eScoreboardStatusFilterFinished, "Finished");
  Add(eScoreboardStatusFilterActive, "Active");
  Add(eScoreboardStatusFilterFinishedOrActive, "FinishedOrActive");
  Add(eScoreboardStatusFilterUpcoming, "Upcoming");
  Add(eScoreboardStatusFilterActiveOrUpcoming, "ActiveOrUpcoming");
  Add(eScoreboardStatusFilterAll, "All");
}

// Easy, Normal and Hard are 0, 1 and 2. The records elsewhere default to Normal.
EnumMatchupDifficulty::EnumMatchupDifficultyDescriptor::EnumMatchupDifficultyDescriptor() {
  Add(eMatchupDifficultyEasy, "Easy");
  Add(eMatchupDifficultyNormal, "Normal");
  Add(eMatchupDifficultyHard, "Hard");
}

}  // namespace PlatformLib
