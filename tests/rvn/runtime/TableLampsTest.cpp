// The running table binds its script's lamps to its host table: a lamp
// script lights the host's own lamp material, and a downloaded table whose
// lamp names a node its model lacks is refused instead of stopping.

#include <cstdint>
#include <cstring>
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
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "light/Light1.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/lights/Lamps.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "shell/BlockObstackAllocator.h"
#include "shell/GameFlow.h"
#include "table/PlayTable.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jyt/JytWriter.h"
#include "vornix/stock/StockObjects.h"

namespace {

const std::string kGfx = "tables/demo/gfx/";

std::string Text(const Jy::String& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

float Amount(const Jy::EffectMaterial& material) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString("amount"));
  EXPECT_GE(index, 0);
  float v = 0.0f;
  if (index >= 0) std::memcpy(&v, &material.parameters[index].value[0], 4);
  return v;
}

class TableLampsTest : public ::testing::Test {
 protected:
  // Models read here find their node kinds, as after start-up.
  static void SetUpTestSuite() { Jy::TypeInfo::update(); }
  void SetUp() override {
    RegisterDotMatrixTypes();
    RegisterStockTypes();
    RegisterRuntimeTypes();
    RegisterLampTypes();
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("table_lamps_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game/VX");
    info_.dataPath = (root_.string() + "/").c_str();
    info_.gfxPath = kGfx.c_str();
    info_.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    files_.put(kGfx + "table.jym", JyTool::writeModel(DemoTable::tableModel({})));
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

  // A lamp on the node, a steady effect and a controller over the lamp;
  // the host's model loaded before the table initialises.
  bool Build(const char* node, bool downloaded) {
    std::vector<std::pair<std::string, std::string>> objects = {
        {"lamp", "Light"}, {"steady", "Flash"}, {"ctrl", "LightController"}};
    // The per-table objects whose types this process has registered so far.
    for (const char* type : {"StickBarrier", "BallManager", "CameraManager", "NudgeManager", "OperatorMenu",
                             "SettingsHandler", "ScoreBoard", "TablePyhicsDescriptor"}) {
      if (VXTarget::FindTypeIndex(VXStr::Ref(type)) >= 0)
        objects.emplace_back(std::string("the") + type, type);
    }
    const std::string script = StockTest::Skeleton(
        objects, {std::string("lamp.geometry = \"") + node + "\"", "lamp.onTime = 0.0", "steady.onTime = 1.0",
                  "steady.offTime = 1.0", "steady.count = 0", "ctrl.prg = steady", "ctrl.lamplist = lamp"});
    std::ofstream(root_ / "game/VX/skeleton_00.py") << script;
    table_ = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 44, 0, 0, &disk_);
    EXPECT_TRUE(table_->IsLoaded()) << Text(table_->GetLoadError());
    table_->GetHost()->recoverable = downloaded;
    table_->AddToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    EXPECT_TRUE(Loads().load_(nullptr, downloaded));
    return table_->InitializeTable();
  }
  // One frame of the table and of the host's per-frame list.
  void Frame(float dt = 1.0f / 60.0f) {
    table_->Process(dt);
    for (Processable* processable : table_->GetHost()->processables) processable->process(dt);
  }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  JyTest::FakeFileSystem files_;
  std::unique_ptr<VXTable> table_;
};

TEST_F(TableLampsTest, ALampScriptLightsTheHostsOwnLamp) {
  ASSERT_TRUE(Build("lamp_a", false)) << Text(table_->GetLoadError());
  PlayTable& host = *table_->GetHost();
  auto* lamp = static_cast<VXLight*>(table_->FindObjectByShortID(VXStr::Ref("lamp")));
  ASSERT_NE(lamp, nullptr);
  Light1* light = lamp->GetLamp();
  ASSERT_NE(light, nullptr);
  // Bound to the host's node, its lamp material and its per-frame list.
  EXPECT_EQ(light->node, &host.tableModel.getSpaceByName(Jy::PureString("lamp_a")));
  ASSERT_NE(light->material, nullptr);
  auto& mesh =
      static_cast<Jy::Fp::Transformable_Mesh&>(host.tableModel.getSpaceByName(Jy::PureString("lamp_a")));
  EXPECT_EQ(mesh.mesh()->surface(0).material(), light->material);
  bool listed = false;
  for (Processable* processable : host.processables) listed = listed || processable == light;
  EXPECT_TRUE(listed);

  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(Amount(*light->material), 0.0f) << "dark until a controller lights it";
  ASSERT_TRUE(StockTest::Call(table_->FindObjectByShortID(VXStr::Ref("ctrl")), "activate"));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(Amount(*light->material), lamp->intensity);

  // Shutdown lets go of the host before it goes.
  table_->ShutdownTable();
  EXPECT_EQ(table_->GetAllLightController().GetHost(), nullptr);
}

TEST_F(TableLampsTest, ADownloadedTableWhoseLampNamesNoNodeIsRefused) {
  EXPECT_FALSE(Build("no_such_lamp", true));
  EXPECT_EQ(Text(table_->GetLoadError()), "a node the table needs is missing");
}

}  // namespace
