/*
 * Gives tests a `cTableMetricSource` whose tables are the rows of a public vector. A row marked
 * not present behaves like a missing table in both look-ups. `Facts` builds the fact record for a
 * row in one call.
 */
#pragma once

// A table list of records given by the test, for the copies and look-ups
// that read the installed list.

#include <cstdint>
#include <vector>

#include "telemetry/AppEvents.h"

namespace TelemetryTest {

class FakeTables final : public cTableMetricSource {
 public:
  struct Row {
    bool present;
    sTableMetricFacts facts;
    // Matched by `FindPLTIDByContextID`; it is kept apart from the facts.
    std::int32_t contextID;
  };
  std::vector<Row> rows;
  // The count includes rows that are not present.
  std::int32_t GetTableCount() const override { return static_cast<std::int32_t>(rows.size()); }
  bool GetTableFacts(std::int32_t index, sTableMetricFacts& facts) const override {
    // Returns false for an index outside 0..count-1 or for a row that is not present, and leaves
    // `facts` untouched in that case.
    if (index < 0 || index >= GetTableCount() || !rows[static_cast<std::size_t>(index)].present) return false;
    facts = rows[static_cast<std::size_t>(index)].facts;
    return true;
  }
  // Scans the rows in order. The first present row with the context ID gives its facts' pltid. On
  // a miss `pltid` is left unchanged and false is returned.
  bool FindPLTIDByContextID(std::int32_t contextID, std::int32_t& pltid) const override {
    for (const Row& row : rows) {
      if (row.present && row.contextID == contextID) {
        pltid = row.facts.pltid;
        return true;
      }
    }
    return false;
  }
};

// Sets only the four given fields; the other fields keep whatever `sTableMetricFacts` starts with.
inline sTableMetricFacts Facts(bool group, bool startable, bool baseTable, std::int32_t pltid) {
  sTableMetricFacts facts;
  facts.group = group;
  facts.startable = startable;
  facts.baseTable = baseTable;
  facts.pltid = pltid;
  return facts;
}

}  // namespace TelemetryTest
