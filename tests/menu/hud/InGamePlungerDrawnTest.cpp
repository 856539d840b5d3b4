// The plunger drawn in a GUI movie: the pull measured on its "PlungerArea"
// from the finger on its "Area", shown only while the table's launcher is
// enabled, and a tap on it launching while no game runs.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "gui/components/GUIComponent.h"
#include "jy/io/InputStream.h"
#include "menu/hud/InGamePlunger.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "tests/gui/movie/TouchMovieFixture.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/StockObjects.h"

namespace {

// The kit's panel (6 units, three quarters of the display's width) is both
// the finger's area and the pull's measure.
const char* kPlunger = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  PlungerArea = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
}
)";

class DrawnPlungerTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return kPlunger; }
  void SetUp() override {
    TouchMovieFixture::SetUp();
    movie->GetScene()->explicitCamera = const_cast<Jy::Fp::Camera*>(layer->camera);
    RegisterStockTypes();
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
    RegisterControllerTypes();
    table = std::make_unique<VXTable>(256, 43, 2, nullptr);
    const std::string skeleton =
        StockTest::Skeleton({{"physics", "TablePyhicsDescriptor"}, {"launch", "VXControllerInterface"}}, {});
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    ASSERT_TRUE(table->LoadScriptText(stream));
    ASSERT_TRUE(table->InitializeTable());
    launch = static_cast<VXControllerInterface*>(table->FindObjectByShortID(VXStr::Ref("launch")));
    launch->LauncherMode = VXControllerInterfaceBase::kLauncherRight;
    host = std::make_unique<PlayTable>(&info);
    host->owner = table.get();
    controller.resetIgnorList();
    controller.nodes[0].clearOutputs();
  }
  void TearDown() override {
    group.reset();
    controller.resetIgnorList();
    controller.nodes[0].clearOutputs();
    TouchMovieFixture::TearDown();
  }
  cInGamePlunger* Start() {
    auto* plunger = new cInGamePlunger();
    plunger->SetNode(movie, Jy::PureString("Root"));
    group->AddComponent(plunger);
    group->Initialize();
    group->PostInitialize();
    plunger->PostInitialize(host.get());
    group->Activate();
    plunger->AddTo(&layer->dispatcher);
    return plunger;
  }
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      controller.nodes[0].clearOutputs();
      group->Update(0.033f);
    }
  }

  TableInfo info;
  std::unique_ptr<VXTable> table;
  std::unique_ptr<PlayTable> host;
  VXControllerInterface* launch = nullptr;
  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
};

TEST_F(DrawnPlungerTest, ATapLaunchesOnlyWhileNoGameRuns) {
  cInGamePlunger* plunger = Start();
  EXPECT_EQ(plunger->GetVisibility(), cInGamePlunger::kHidden) << "no launcher served yet";
  EXPECT_TRUE(plunger->TapTakesTouches());
  down(0.5f, 0.5f);
  controller.nodes[0].clearOutputs();
  up();
  EXPECT_EQ(controller.nodes[0].launch, 1);
  EXPECT_FLOAT_EQ(controller.nodes[0].launchStrength, 1.0f);
  // Off the plunger nothing launches.
  controller.nodes[0].clearOutputs();
  down(0.02f, 0.5f);
  up();
  EXPECT_EQ(controller.nodes[0].launch, 0);

  host->gameRunning = true;
  Update();
  EXPECT_FALSE(plunger->TapTakesTouches());
  controller.nodes[0].clearOutputs();
  down(0.5f, 0.5f);
  up();
  EXPECT_EQ(controller.nodes[0].launch, 0) << "a game runs";
  host->gameRunning = false;
  Update();
  EXPECT_TRUE(plunger->TapTakesTouches());
}

// The pull is the finger's height on the measure: its middle gives 0.5,
// near its top 1.0 (pressed), below its bottom nothing; the plunger shows
// while the launcher is enabled and the finger lifted lets go.
TEST_F(DrawnPlungerTest, ThePullFollowsTheFingerOnTheMeasure) {
  cInGamePlunger* plunger = Start();
  host->gameRunning = true;
  launch->processEnabled = true;
  Update();
  ASSERT_EQ(plunger->GetActiveEntry(), 0);
  EXPECT_EQ(plunger->GetVisibility(), cInGamePlunger::kShown);
  EXPECT_TRUE(plunger->DragTakesTouches());
  down(0.5f, 0.5f);
  Update();
  EXPECT_TRUE(plunger->IsPulling());
  EXPECT_NEAR(controller.nodes[0].launchStrength, 0.5f, 0.02f);
  // 0.48 of the measure's height above its middle (it is 6 of 8 units high).
  move(0.5f, 0.5f - 0.48f * 0.75f);
  Update();
  EXPECT_FLOAT_EQ(controller.nodes[0].launchStrength, 1.0f);
  EXPECT_EQ(controller.nodes[0].launch, 1);
  up();
  Update();
  EXPECT_EQ(controller.nodes[0].launchStrength, 0.0f);
  EXPECT_FALSE(plunger->IsPulling());
  // The launcher switched off hides the plunger.
  launch->processEnabled = false;
  Update();
  EXPECT_EQ(plunger->GetVisibility(), cInGamePlunger::kHidden);
  EXPECT_FALSE(plunger->DragTakesTouches());
}

}  // namespace
