#pragma once

// A running table built from a script text, for the system objects' tests,
// with a probe object whose slots note what reaches them.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/io/FileSystem_General.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/system/OnlineValues.h"
#include "rvn/system/SystemTypes.h"
#include "shell/GameFlow.h"
#include "table/PlayTable.h"
#include "vornix/stock/StockObjects.h"

namespace systemtest {

inline std::string Text(const Jy::PureString& text) {
  return std::string(text.data != nullptr ? text.data : "", static_cast<std::size_t>(text.length));
}

// Notes every value that reaches it, one "name=value " per call.
class Probe : public VXTargetClass<Probe, VXTarget> {
 public:
  static inline std::string log;
  static void DescribeType(VXTypeBuilder<Probe>& type) {
    type.Name("Probe");
    type.Slot<&Probe::OnVoid>("void");
    type.Slot<&Probe::OnInt>("int");
    type.Slot<&Probe::OnFloat>("float");
    type.Slot<&Probe::OnBool>("bool");
    type.Slot<&Probe::OnText>("text");
    type.Slot<&Probe::OnUcs2>("ucs2");
  }
  void OnVoid() { log += "void "; }
  void OnInt(const std::int64_t& v) { log += "int=" + std::to_string(v) + " "; }
  void OnFloat(const float& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    log += std::string("float=") + text + " ";
  }
  void OnBool(const bool& v) { log += std::string("bool=") + (v ? "true" : "false") + " "; }
  void OnText(const VXStr& v) { log += "text=" + Text(v.view()) + " "; }
  void OnUcs2(const VXUcs2& v) { log += "ucs2=" + std::to_string(v.length) + " "; }
};

// The script's objects are declared as "name:Type" pairs; body lines follow
// build() as written.
class SystemTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
    RegisterSystemTypes();
    RegisterScoreBoardTypes();
    VXRegisterTypes<Probe>();
    Probe::log.clear();
    root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("system_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game/VX");
    info_.dataPath = (root_.string() + "/").c_str();
  }
  void TearDown() override {
    table_.reset();
    Loads().removeAll();
    std::filesystem::remove_all(root_);
  }

  // objects: {{"name", "Type"}, ...}. Answers whether the table
  // initialised; the refusal is in table().GetLoadError().
  bool Build(std::initializer_list<std::pair<const char*, const char*>> objects, const std::string& body,
             std::int64_t selectedChallenge = PlayTable::kNoChallenge) {
    std::string types =
        "setupTypeTable([\n    \"TablePyhicsDescriptor\",\n    \"Probe\",\n    \"ScoreBoard\",\n";
    std::string lines =
        "physics = obj(0, \"Table.physics\")\nprobe = obj(1, \"Table.probe\")\nscores = obj(2, "
        "\"Table.scores\")\n";
    std::int32_t index = 3;
    for (const auto& [name, type] : objects) {
      types += std::string("    \"") + type + "\",\n";
      lines += std::string(name) + " = obj(" + std::to_string(index++) + ", \"Table." + name + "\")\n";
    }
    table_.reset();
    Loads().removeAll();
    std::ofstream(root_ / "game/VX/skeleton_00.py") << types << "])\nbd = \"T\"\ndef build():\n"
                                                    << lines << body;
    table_ = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 44, 0, 0, &disk_);
    EXPECT_TRUE(table_->IsLoaded()) << Text(table_->GetLoadError());
    if (!table_->IsLoaded()) return false;
    table_->GetHost()->SetSelectedChallenge(selectedChallenge);
    // The script objects' files only: the host's own model is not needed.
    table_->VXEngine::AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
    return table_->InitializeTable();
  }

  template <class T>
  T* Get(const char* name) {
    return static_cast<T*>(table_->FindObjectByShortID(VXStr::Ref(name)));
  }
  VXTable& table() { return *table_; }
  // The catalogue record the next Build reads.
  TableInfo& info() { return info_; }
  // Where the host queues its files.
  static Jy::LoadRepository& Loads() { return gameFlow.flowManager().loadRepository(); }
  void Frame(float dt = 0.1f) { table_->Process(dt); }

 private:
  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  std::unique_ptr<VXTable> table_;
};

}  // namespace systemtest
