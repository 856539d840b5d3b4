#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rvn/RVNInterface.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"

namespace StockTest {

// The game's host over two small string tables, German current and English,
// for the life of the object.
class HostTables {
 public:
  using Entries = std::vector<std::pair<const char*, std::u16string>>;

  HostTables(const Entries& current, const Entries& english) {
    VXInterface::DestroyInterface();
    Fill(tableStringTable, current);
    Fill(tableStringTable_eng, english);
    gApplet.SetLanguage(Jy::PureString("ger"));
    VXInterface::CreateInterface<RVNInterface>();
  }
  ~HostTables() {
    VXInterface::DestroyInterface();
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
    gApplet.SetLanguage(Jy::PureString("eng"));
  }
  HostTables(const HostTables&) = delete;
  HostTables& operator=(const HostTables&) = delete;

 private:
  static void Fill(StringTable& table, const Entries& entries) {
    table.initialize();
    for (const auto& [key, text] : entries) {
      table.addData(Jy::PureString(key), Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(text.data()),
                                                      static_cast<std::int32_t>(text.size())));
    }
    table.sort();
  }
};

}  // namespace StockTest
