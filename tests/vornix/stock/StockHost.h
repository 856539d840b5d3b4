#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/Applet.h"
#include "tools/vxrun/ScriptBench.h"

namespace StockTest {

// German as the current language over two small string tables, for the life
// of the object (the language before comes back after); benches made with
// Options() load the tables.
class HostTables {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  HostTables(const Entries& current, const Entries& english) {
    mOptions.strings = current;
    mOptions.englishStrings = english;
    mLanguage.set(gApplet.GetLanguage());
    gApplet.SetLanguage(Jy::PureString("ger"));
  }
  ~HostTables() { gApplet.SetLanguage(mLanguage.view()); }
  HostTables(const HostTables&) = delete;
  HostTables& operator=(const HostTables&) = delete;

  const ScriptBench::Options& Options() const { return mOptions; }

 private:
  ScriptBench::Options mOptions;
  Jy::EmbeddedString<16> mLanguage;
};

}  // namespace StockTest
