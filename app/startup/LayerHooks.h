#pragma once

#include "telemetry/AppEvents.h"

// Connects the layers below the start-up to the ones above them: what a
// lower library may only reach through a hook or a maker is installed here,
// once, at the beginning of the engine's start-up.
void installLayerHooks();

// A first unlock of an achievement as the achievement telemetry hears it.
void raiseAchievementUnlocked(std::int32_t id);
// The server's address of the game configuration file (empty when unset).
Jy::String readGameConfigAddress();

// What the profile-changed telemetry copies: the user's settings and the
// current application delegate's device token.
void readProfileMetricSettings(sProfileMetricSettings& settings);

// The table list as the table-list telemetry and the start-up pop-up read it.
class TableListMetricSource final : public cTableMetricSource {
 public:
  std::int32_t GetTableCount() const override;
  bool GetTableFacts(std::int32_t index, sTableMetricFacts& facts) const override;
  bool FindPLTIDByContextID(std::int32_t contextID, std::int32_t& pltid) const override;
};
