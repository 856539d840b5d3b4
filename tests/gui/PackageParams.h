#pragma once

#include <string>

#include "shell/StringTable.h"
#include "tests/gui/GUITestParams.h"

namespace GUITest {

// The holder of the program's paths, rooted where the build wrote the
// packages, and of the GUI string table when one is given.
class PackageParams : public TestParams {
 public:
  explicit PackageParams(const std::string& folder, const StringTable* table = nullptr)
      : folder_(folder), table_(table) {
    gfxPath = Jy::String((folder + "gui.jyp|").c_str());
    initConfig = Jy::String((folder + "gui_cfg.jyp|preinit.cfg").c_str());
  }
  Jy::String GetConfigPath() const override { return Jy::String((folder_ + "gui_cfg.jyp|").c_str()); }
  Jy::String GetFontPath() const override { return Jy::String((folder_ + "gui.jyp|").c_str()); }
  const Jy::Ucs2& GetText(const Jy::PureString& key) const override {
    return table_ != nullptr ? table_->getData(key) : text;
  }
  const Jy::Ucs2& GetEmptyText() const override { return table_ != nullptr ? table_->getEmptyText() : text; }

 private:
  std::string folder_;
  const StringTable* table_;
};

}  // namespace GUITest
