#include "rvn/system/SystemTypes.h"

#include "rvn/system/Challenges.h"
#include "rvn/system/ExternalSignals.h"
#include "rvn/system/OnlineValues.h"
#include "rvn/system/Upgrades.h"
#include "rvn/system/UserProperties.h"

void RegisterSystemTypes() {
  VXRegisterTypes<OnlineConfig, VXMetricEvent, VXMetricEventV2, Challenge, ChallengeTask,
                  ChallengeSelectorInterface, Upgrade, UpgradeProgress, VXTablePreSet, Booster, ExternalSlot,
                  ExternalSignal, UserPropertyInt>();
}
