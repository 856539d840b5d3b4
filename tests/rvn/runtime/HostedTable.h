#pragma once

// A running table with its host table's model loaded (the demo table's
// model, written in memory), built from script objects and lines: for the
// script objects that reach into the host.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/LoadRepository.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "shell/BlockObstackAllocator.h"
#include "shell/GameFlow.h"
#include "shell/Processable.h"
#include "table/PlayTable.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jyt/JytWriter.h"
#include "vornix/stock/StockObjects.h"

namespace HostedTableTest {

inline std::string Text(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

class HostedTable : public ::testing::Test {
 protected:
  using Objects = std::vector<std::pair<std::string, std::string>>;

  static inline const std::string kGfx = "tables/demo/gfx/";

  // Models read here find their node kinds, as after start-up.
  static void SetUpTestSuite() { Jy::TypeInfo::update(); }
  void SetUp() override {
    RegisterDotMatrixTypes();
    RegisterStockTypes();
    RegisterRuntimeTypes();
    RegisterLampTypes();
    root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("hosted_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game/VX");
    info_.dataPath = (root_.string() + "/").c_str();
    info_.gfxPath = kGfx.c_str();
    info_.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    files_.put(kGfx + "table.jym", JyTool::writeModel(DemoTable::tableModel({})));
    for (const DemoTable::ContentFile& file : DemoTable::lookFiles())
      files_.put(kGfx + file.path.substr(file.path.find('/') + 1), file.bytes);
    files_.put(kGfx + "score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    files_.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel(3, 2)));
    files_.put("data/gui.jyp|gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation()));
  }
  void TearDown() override {
    table_.reset();
    Loads().removeAll();
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
    std::filesystem::remove_all(root_);
  }

  static Jy::LoadRepository& Loads() { return gameFlow.flowManager().loadRepository(); }

  // The script, the host's files and the objects' files read, then the
  // table's initialisation; answers whether it initialised (the reason is
  // in GetLoadError). A downloaded table is recoverable.
  bool Build(Objects objects, const std::vector<std::string>& lines, bool downloaded = false) {
    // The per-table objects whose types this process has registered so far
    // (registrations take effect when the types are initialised, as an
    // engine does first).
    VXTypeInitializer::Get().InitializeTypes();
    for (const char* type : {"StickBarrier", "BallManager", "CameraManager", "NudgeManager", "OperatorMenu",
                             "SettingsHandler", "ScoreBoard", "TablePyhicsDescriptor"}) {
      if (VXTarget::FindTypeIndex(VXStr::Ref(type)) >= 0)
        objects.emplace_back(std::string("the") + type, type);
    }
    std::ofstream(root_ / "game/VX/skeleton_00.py") << StockTest::Skeleton(objects, lines);
    table_ = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 44, 0, 0, &disk_);
    EXPECT_TRUE(table_->IsLoaded()) << Text(table_->GetLoadError());
    if (!table_->IsLoaded()) return false;
    table_->GetHost()->recoverable = downloaded;
    if (permanentBlob_.Get() != nullptr) table_->SetPermanentBuffer(permanentBlob_);
    table_->AddToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    EXPECT_TRUE(Loads().load_(nullptr, downloaded));
    return table_->InitializeTable();
  }
  // One frame of the table and of the host's per-frame list.
  void Frame(float dt = 1.0f / 60.0f) {
    table_->Process(dt);
    for (Processable* processable : table_->GetHost()->processables) processable->process(dt);
  }
  template <class T>
  T* Find(const char* name) {
    return static_cast<T*>(table_->FindObjectByShortID(VXStr::Ref(name)));
  }
  std::string LoadError() const { return Text(table_->GetLoadError()); }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  JyTest::FakeFileSystem files_;
  std::unique_ptr<VXTable> table_;
  // The stored settings blob the next Build hands its table, in place of
  // the profile's.
  PlatformLib::PPtr<PlatformLib::DataBuffer> permanentBlob_;
};

}  // namespace HostedTableTest
