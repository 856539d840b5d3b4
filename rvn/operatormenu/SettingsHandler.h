#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "rvn/operatormenu/hooks/TableOperatorMenu.h"
#include "vornix/VXTargetClass.h"

// The table's settings handler ("SettingsHandler", one per table): binds
// the table's bookkeeping values and settings to its permanent storage,
// applies the settings at every table reset and lists the ranked
// bookkeeping values for the statistics screen. The booking and setting
// classes come with the operator menu's tree; a table without them has no
// statistics and nothing to apply.
class SettingsHandler : public VXTargetClass<SettingsHandler, VXTarget>, public TableSettingsHandler {
 public:
  static void DescribeType(VXTypeBuilder<SettingsHandler>& type);

  // Installs itself with the running table.
  void Initialize() override;

  // Without bookings there is nothing to reset at a restart, and without
  // settings nothing to apply; the statistics list is empty.
  void OnRestart() override {}
  void ApplyAllSettings() override {}
  std::int32_t GetStatsNum() const override { return 0; }
  Jy::String GetStatName(std::int32_t) const override { return Jy::String(); }
  std::int64_t GetStatValue(std::int32_t, bool) const override { return 0; }
};
