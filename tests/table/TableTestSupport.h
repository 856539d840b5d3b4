#pragma once

#include "table/Table.h"

namespace TableTest {

// The host alone: nothing restarts it.
class TestTable : public Table {
 public:
  explicit TestTable(TableInfo* record = nullptr, Jy::LoadRepository* loads = nullptr)
      : Table(record, loads) {}
  void restart() override {}
};

}  // namespace TableTest
