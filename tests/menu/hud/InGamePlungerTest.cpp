// The touch plunger: the launchers it serves and where, the pull's
// strength in the table's controller node, letting go, the flipper under
// the finger, the second table's node and the pull hint.

#include "menu/hud/InGamePlunger.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/input/Gamepad.h"
#include "jy/io/InputStream.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "tests/menu/hud/HudTouches.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/StockObjects.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

using HudTest::NoTouches;
using HudTest::Touches;

Jy::Gamepad::Touch Finger(float x, float y, std::int32_t id = 7) { return HudTest::Finger(x, y, id); }

// A running table with two launchers ("launch", right-hand, and "lane",
// left-hand) and one flipper interface that launches nothing.
class PlungerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
    RegisterControllerTypes();
    table = std::make_unique<VXTable>(256, 43, 2, nullptr);
    const std::string skeleton = StockTest::Skeleton({{"physics", "TablePyhicsDescriptor"},
                                                      {"flippers", "VXControllerInterface"},
                                                      {"launch", "VXControllerInterface"},
                                                      {"lane", "VXControllerInterface"}},
                                                     {});
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    ASSERT_TRUE(table->LoadScriptText(stream));
    ASSERT_TRUE(table->InitializeTable());
    launch = Launcher("launch");
    lane = Launcher("lane");
    launch->LauncherMode = VXControllerInterfaceBase::kLauncherRight;
    lane->LauncherMode = VXControllerInterfaceBase::kLauncherLeft;
    host = std::make_unique<PlayTable>(&info);
    host->owner = table.get();
    host->gameRunning = true;
    NoTouches();
    controller.resetIgnorList();
    for (Controller::Node& node : controller.nodes) node.clearOutputs();
  }
  void TearDown() override {
    NoTouches();
    controller.resetIgnorList();
    for (Controller::Node& node : controller.nodes) node.clearOutputs();
    gApplet.mTVDevice = false;
  }

  VXControllerInterface* Launcher(const char* name) {
    return static_cast<VXControllerInterface*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  void Record(const VXControllerInterfaceBase& target, float x, float y, float w, float h) {
    TableInfo::Plunger& record = info.plungers[info.plungerCount++];
    const VXStr& name = target.GetName();
    record.length = name.length;
    for (std::int32_t i = 0; i < name.length; ++i) record.name[i] = name.data[i];
    record.values[0] = x;
    record.values[1] = y;
    record.values[2] = w;
    record.values[3] = h;
  }
  // The plunger of a running game over the table, its first frame run:
  // the enabled launcher is served.
  void Ready(cInGamePlungerBase& plunger, Controller::Node& node) {
    plunger.PostInitialize(host.get());
    plunger.Activate();
    Frame(plunger, node);
  }
  // One frame: the controller's outputs start cleared, as each pass does.
  void Frame(cInGamePlungerBase& plunger, Controller::Node& node) {
    node.clearOutputs();
    plunger.Update(kFrame);
  }

  TableInfo info;
  std::unique_ptr<VXTable> table;
  std::unique_ptr<PlayTable> host;
  VXControllerInterface* launch = nullptr;
  VXControllerInterface* lane = nullptr;
};

TEST_F(PlungerTest, LaunchersTakeTheirRecordOrTheirSidesDefaultRectangle) {
  Record(*lane, 0.1f, 0.4f, 0.2f, 0.5f);
  cSimpleInGamePlunger plunger(false);
  plunger.PostInitialize(host.get());
  const auto& entries = plunger.GetEntries();
  ASSERT_EQ(entries.count, 2) << "the flipper interface launches nothing";
  // In the order of the script's objects.
  EXPECT_EQ(entries[0].target, launch);
  EXPECT_EQ(entries[0].side, cInGamePlungerBase::kSideRight);
  EXPECT_FLOAT_EQ(entries[0].x, 0.5f);
  EXPECT_FLOAT_EQ(entries[0].y, 0.5f);
  EXPECT_FLOAT_EQ(entries[0].width, 0.25f);
  EXPECT_FLOAT_EQ(entries[0].height, 0.75f);
  EXPECT_EQ(entries[1].target, lane);
  EXPECT_EQ(entries[1].side, cInGamePlungerBase::kSideLeft) << "a record left of the middle is left-hand";
  EXPECT_FLOAT_EQ(entries[1].x, 0.1f);
  EXPECT_FLOAT_EQ(entries[1].height, 0.5f);
}

// A downloaded table.cfg may hold anything: a record that is no rectangle
// on the display gives the launcher its default rectangle.
TEST_F(PlungerTest, ARecordThatIsNoRectangleOnTheDisplayTakesTheDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float x, y, w, h;
    bool kept;
  };
  const Case cases[] = {
      {"whole display", 0.0f, 0.0f, 1.0f, 1.0f, true},     {"not a number", nan, 0.5f, 0.2f, 0.2f, false},
      {"infinite height", 0.6f, 0.5f, 0.2f, inf, false},   {"no width", 0.6f, 0.5f, 0.0f, 0.2f, false},
      {"negative height", 0.6f, 0.5f, 0.2f, -0.2f, false}, {"off the right", 0.9f, 0.5f, 0.2f, 0.2f, false},
      {"above the top", 0.6f, -0.1f, 0.2f, 0.2f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info.plungerCount = 0;
    Record(*launch, c.x, c.y, c.w, c.h);
    cSimpleInGamePlunger plunger(false);
    plunger.PostInitialize(host.get());
    ASSERT_EQ(plunger.GetEntries().count, 2);
    const cInGamePlungerBase::sPlungerEntry& entry = plunger.GetEntries()[0];
    EXPECT_FLOAT_EQ(entry.x, c.kept ? c.x : 0.5f);
    EXPECT_FLOAT_EQ(entry.width, c.kept ? c.w : 0.25f);
    EXPECT_FLOAT_EQ(entry.height, c.kept ? c.h : 0.75f);
  }
}

// The first enabled launcher is served; the served one stays while it is
// enabled; none is served while no game runs.
TEST_F(PlungerTest, TheFirstEnabledLauncherIsServedWhileAGameRuns) {
  cSimpleInGamePlunger plunger(false);
  plunger.PostInitialize(host.get());
  plunger.Activate();
  Controller::Node& node = controller.nodes[0];
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetActiveEntry(), cInGamePlungerBase::kNone);
  EXPECT_FALSE(plunger.TakesTouches());
  lane->processEnabled = true;
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetActiveEntry(), 1);
  EXPECT_EQ(plunger.GetSide(), cInGamePlungerBase::kSideLeft);
  launch->processEnabled = true;
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetActiveEntry(), 1) << "the served launcher stays while enabled";
  lane->processEnabled = false;
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetActiveEntry(), 0);
  EXPECT_TRUE(plunger.TakesTouches());
}

// A finger down at 30 % of the rectangle pulls from 0.2 to 1.0 at the
// bottom edge; past 75 % of the travel the launcher is pressed; lifting
// lets go in the same frame. The flipper on the plunger's side never
// moves under the finger.
TEST_F(PlungerTest, ThePullRunsFromItsStartToTheBottomEdge) {
  Record(*launch, 0.5f, 0.2f, 0.5f, 0.8f);
  launch->processEnabled = true;
  cSimpleInGamePlunger plunger(false);
  Controller::Node& node = controller.nodes[0];
  Ready(plunger, node);
  ASSERT_EQ(plunger.GetActiveEntry(), 0);
  auto at = [](float share) { return 0.2f + share * 0.8f; };
  struct Step {
    float depth;
    float strength;
    bool pressed;
  };
  const Step steps[] = {
      {0.3f, 0.0f, false},                   // the finger lands: the pull starts
      {0.3f, 0.2f, false},                   // at its start
      {0.3f + 0.5f * 0.7f, 0.6f, false},     // half the travel
      {0.3f + 0.74f * 0.7f, 0.792f, false},  // below 75 %: not yet
      {0.3f + 0.76f * 0.7f, 0.808f, true},   // past it
      {1.0f, 1.0f, true},                    // the bottom edge
      {0.1f, 0.0f, false},                   // above the start: never below nothing
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.depth);
    Touches({Finger(0.9f, at(step.depth))});
    node.rightFlipper = 1;
    node.rightFlipperStrength = 1.0f;
    node.leftFlipper = 1;
    plunger.Update(kFrame);
    EXPECT_NEAR(node.launchStrength, step.strength, 1e-4f);
    EXPECT_EQ(node.launchSource, 2);
    EXPECT_EQ(node.launch != 0, step.pressed);
    EXPECT_EQ(node.rightFlipper, 0) << "the plunger's side never flips under the finger";
    EXPECT_EQ(node.leftFlipper, 1);
    node.clearOutputs();
  }
  EXPECT_TRUE(plunger.IsPulling());
  Touches({});
  node.launchStrength = 0.7f;
  plunger.Update(kFrame);
  EXPECT_EQ(node.launchStrength, 0.0f) << "lifting lets go in the same frame";
  EXPECT_FALSE(plunger.IsPulling());
  EXPECT_EQ(plunger.GetTrackedTouch(), -1);
}

// A pull that starts on the bottom edge has no travel: it stays at 0.2.
TEST_F(PlungerTest, APullFromTheBottomEdgeStaysAtItsStart) {
  Record(*launch, 0.5f, 0.2f, 0.5f, 0.8f);
  launch->processEnabled = true;
  cSimpleInGamePlunger plunger(false);
  Controller::Node& node = controller.nodes[0];
  Ready(plunger, node);
  for (int i = 0; i < 3; ++i) {
    Touches({Finger(0.7f, 1.0f)});
    Frame(plunger, node);
  }
  EXPECT_FLOAT_EQ(plunger.GetPullStart(), 1.0f);
  EXPECT_FLOAT_EQ(node.launchStrength, 0.2f);
  EXPECT_TRUE(std::isfinite(node.launchStrength));
}

// Fingers that land outside the rectangle, or were there before the
// plunger came, are not the plunger's.
TEST_F(PlungerTest, OnlyAFingerLandingOnTheRectanglePulls) {
  Record(*launch, 0.5f, 0.5f, 0.5f, 0.5f);
  launch->processEnabled = true;
  cSimpleInGamePlunger plunger(false);
  Controller::Node& node = controller.nodes[0];
  Ready(plunger, node);
  Touches({Finger(0.2f, 0.8f, 3)});
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetTrackedTouch(), -1) << "outside";
  Touches({Finger(0.8f, 0.8f, 3), Finger(0.2f, 0.8f, 4)});
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetTrackedTouch(), -1) << "a finger sliding in is not a pull; outside";
  Touches({Finger(0.8f, 0.8f, 3), Finger(0.2f, 0.8f, 4), Finger(0.6f, 0.6f, 5)});
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetTrackedTouch(), 5);
  EXPECT_EQ(controller.lockedTouches.count, 1) << "the controller leaves the plunger's finger alone";
  // The launcher switched off ends the pull.
  launch->processEnabled = false;
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetActiveEntry(), cInGamePlungerBase::kNone);
  EXPECT_EQ(plunger.GetTrackedTouch(), -1);
  EXPECT_EQ(controller.lockedTouches.count, 0);
}

// Another device class driving the player (a TV device's remote taking
// over from the screen) drops the finger mid-pull and lays the rectangle
// out afresh; the pull starts anew on the next finger.
TEST_F(PlungerTest, ADeviceChangeDropsThePullAndLaysTheRectangleOutAgain) {
  Record(*launch, 0.5f, 0.2f, 0.5f, 0.8f);
  launch->processEnabled = true;
  cSimpleInGamePlunger plunger(false);
  Controller::Node& node = controller.nodes[0];
  node.deviceType = Controller::deviceTouch;
  Ready(plunger, node);
  EXPECT_EQ(plunger.GetDeviceType(), Controller::deviceTouch);
  for (float y : {0.6f, 0.8f}) {
    Touches({Finger(0.7f, y)});
    Frame(plunger, node);
  }
  ASSERT_TRUE(plunger.IsPulling());
  ASSERT_GT(node.launchStrength, 0.2f);
  node.deviceType = Controller::deviceTV;
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetDeviceType(), Controller::deviceTV);
  EXPECT_FALSE(plunger.IsPulling()) << "the finger followed is dropped";
  EXPECT_EQ(node.launchStrength, 0.0f);
  EXPECT_TRUE(plunger.TakesTouches()) << "the served launcher keeps its rectangle";
  EXPECT_EQ(plunger.GetSide(), cInGamePlungerBase::kSideRight);
  // The same finger still down is no new pull; a new one is.
  Frame(plunger, node);
  EXPECT_FALSE(plunger.IsPulling());
  Touches({Finger(0.7f, 0.5f, 9)});
  Frame(plunger, node);
  Frame(plunger, node);
  EXPECT_TRUE(plunger.IsPulling());
  EXPECT_NEAR(node.launchStrength, 0.2f, 1e-5f);
  // While inactive nothing is followed, nor re-laid out.
  plunger.Deactivate();
  node.deviceType = Controller::deviceTouch;
  Frame(plunger, node);
  EXPECT_EQ(plunger.GetDeviceType(), Controller::deviceTV);
  node.deviceType = Controller::deviceTouch;
}

TEST_F(PlungerTest, TheSecondTablesPlungerWritesOnlyNodeOne) {
  Record(*launch, 0.5f, 0.2f, 0.5f, 0.8f);
  launch->processEnabled = true;
  cSimpleInGamePlunger plunger(true);
  Controller::Node& first = controller.nodes[0];
  Controller::Node& second = controller.nodes[1];
  Ready(plunger, second);
  for (float y : {0.6f, 0.6f, 1.0f}) {
    Touches({Finger(0.7f, y)});
    first.clearOutputs();
    Frame(plunger, second);
  }
  EXPECT_FLOAT_EQ(second.launchStrength, 1.0f);
  EXPECT_EQ(first.launchStrength, 0.0f);
  EXPECT_EQ(first.launch, 0);
}

// The hint shows 0.1 s (the server's default) after an idle plunger became
// available and goes when the pull starts; never on a TV.
TEST_F(PlungerTest, TheHintShowsAfterTheServersTimeAndGoesWithThePull) {
  for (bool tv : {false, true}) {
    SCOPED_TRACE(tv ? "TV" : "phone");
    gApplet.mTVDevice = tv;
    NoTouches();
    launch->processEnabled = true;
    cSimpleInGamePlunger plunger(false);
    EXPECT_FLOAT_EQ(plunger.GetHintTimer(), 0.1f);
    plunger.PostInitialize(host.get());
    plunger.Activate();
    Controller::Node& node = controller.nodes[0];
    float elapsed = 0.0f;
    while (!plunger.IsHintShown() && elapsed < 1.0f) {
      Frame(plunger, node);
      elapsed += kFrame;
    }
    if (tv) {
      EXPECT_FALSE(plunger.IsHintShown());
      continue;
    }
    EXPECT_TRUE(plunger.IsHintShown());
    EXPECT_GE(elapsed, 0.1f - 1e-4f);
    EXPECT_LT(elapsed, 0.1f + 2 * kFrame);
    EXPECT_FALSE(plunger.IsHintLeft());
    EXPECT_EQ(plunger.GetHintState(), cInGamePlungerBase::kHintShowing);
    Touches({Finger(0.7f, 0.7f)});
    Frame(plunger, node);
    Frame(plunger, node);
    EXPECT_FALSE(plunger.IsHintShown()) << "the pull ends the hint";
  }
}

}  // namespace
