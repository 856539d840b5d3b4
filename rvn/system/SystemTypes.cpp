/*
 * Registers the system script types with the engine through two VXRegisterTypes calls. The first
 * covers online, challenge, upgrade, external-signal and user-property types; the second covers
 * display, settings, high-score, legal-state and version-checker types.
 */
#include "rvn/system/SystemTypes.h"

#include "rvn/system/Challenges.h"
#include "rvn/system/DotMatrixHandler.h"
#include "rvn/system/ExternalSignals.h"
#include "rvn/system/HighScores.h"
#include "rvn/system/LegalState.h"
#include "rvn/system/OnlineValues.h"
#include "rvn/system/TableSettings.h"
#include "rvn/system/Upgrades.h"
#include "rvn/system/UserProperties.h"
#include "rvn/system/VersionCheckers.h"

void RegisterSystemTypes() {
  // Only the types listed here are registered, so a new system type must be added to one of the
  // two lists.
  VXRegisterTypes<OnlineConfig, VXMetricEvent, VXMetricEventV2, Challenge, ChallengeTask,
                  ChallengeSelectorInterface, Upgrade, UpgradeProgress, VXTablePreSet, Booster, ExternalSlot,
                  ExternalSignal, UserPropertyInt>();
  VXRegisterTypes<DotMatrixHandler, TableSettingsInterface, DefaultHighScoreTable, HighScoreInterface,
                  LegalStateChecker, AchievementAndTrophyBox, VersionCheckerBase, VersionCheckerNG,
                  VersionCheckerNG_BOOL, VersionCheckerNG_INT, VersionCheckerNG_FLOAT,
                  VersionCheckerNG_STRING, VersionChceker_OnlyForVudEvivova>();
}
