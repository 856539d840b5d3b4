#pragma once

// Table lists for the collection tests: installed tables with context ids
// counted from 100 in list order, and table groups as the catalogue gives
// them (a group record with its category, and its tables holding it as
// their group id and category).

#include <cstdint>
#include <memory>
#include <vector>

#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"

namespace MenuTest {

class CollectionTables {
 public:
  // n tables of that state (6: installed).
  void tables(int n, std::int8_t state = 6) {
    for (int i = 0; i < n; ++i) {
      Jy::SharedPointer<cTableInfoBase> table(new cTableInfoBase(100 + gTableInfoHolder.GetTableCount()));
      table->state = state;
      gTableInfoHolder.tables.add(table);
    }
  }
  // A group record `groupContext` for group `id`, then its tables
  // groupContext + 1, + 2, ...
  void groupOf(std::int32_t groupContext, std::int8_t id, int members) {
    auto& preview = previews.emplace_back(std::make_unique<cPreviewTableInfo>());
    preview->isGroup = true;
    Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(groupContext));
    record->preview = preview.get();
    record->state = 3;
    record->guiCategory = id;
    gTableInfoHolder.tables.add(record);
    for (int i = 0; i < members; ++i) {
      Jy::SharedPointer<cTableInfoBase> table(new cTableInfoBase(groupContext + 1 + i));
      table->state = 6;
      table->groupId = id;
      table->guiCategory = id;
      gTableInfoHolder.tables.add(table);
    }
  }

 private:
  // The catalogue entries the group records point at.
  std::vector<std::unique_ptr<cPreviewTableInfo>> previews;
};

}  // namespace MenuTest
