/*
 * Checks how controller interfaces turn the shared controller input node into table signals. Each
 * test builds a small table from script text inside a Rig, an engine that also hosts a controller
 * adapter, then writes input values into the global active node and steps the rig. Note objects
 * connected to the interface's signals append to one shared log, and the tests compare that log.
 * SetUp registers every type before a Rig is made and resets the global node, and TearDown resets
 * it again, so no test sees input left over from another.
 */
#include "rvn/controller/ControllerInterfaces.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "rvn/controller/VXController.h"
#include "table/Controller.h"
#include "tests/support/FatalCatcher.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/VXResource.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/StockObjects.h"

namespace {

// Shared by every Note in every rig. Build clears it after reset, so only signals fired by steps
// or direct calls are compared.
std::vector<std::string> gLog;

// Notes "<name>" or "<name> <value>" for every call.
class Note : public VXTargetClass<Note, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Note>& type) {
    type.Name("Note");
    type.Slot<&Note::OnVoid>("v");
    type.Slot<&Note::OnFloat>("f");
  }
  void OnVoid() { gLog.push_back(Name()); }
  // "%g" with a leading space turns 1.0 into " 1" and 0.0 into " 0", giving entries such as
  // "leftPressureChanged 1".
  void OnFloat(const float& v) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", static_cast<double>(v));
    gLog.push_back(Name() + text);
  }

 private:
  // Drops the first six characters of the full object name (a full name looks like "Table.ci"),
  // leaving the short name the Note was created with, such as "leftJustPressed".
  std::string Name() { return StockTest::Text(GetName()).substr(6); }
};

// An engine with a controller adapter, as the running table is.
class Rig : public VXEngine, public VXControllerHost {
 public:
  std::unique_ptr<VXController> adapter;
  std::string refusal;

  // The adapter gets the rig itself as its host; GetController hands back that same adapter, and
  // the rig keeps ownership of it.
  Rig() : VXEngine(256, 43, 2) { adapter = std::make_unique<VXController>(this); }
  VXController* GetController() const override { return adapter.get(); }
  // Keeps only the first reason, so a later refusal cannot replace the one the test checks.
  // Returning false is how the rig refuses. Build reports failure whenever a reason was stored.
  bool RefuseTable(const Jy::PureString& reason) override {
    if (refusal.empty()) refusal.assign(reason.data, static_cast<std::size_t>(reason.length));
    return false;
  }

  // Objects (name, type) with their lines; "on" lists the signals of "ci"
  // that are noted, each by a "Note" of the same name.
  bool Build(std::vector<std::pair<std::string, std::string>> objects, std::vector<std::string> lines,
             const std::vector<std::pair<std::string, std::string>>& on) {
    // Each noted signal gets a Note with the same name, connected to the slot the pair names: "v"
    // for signals without a value and "f" for float ones. The log therefore shows signal names
    // directly.
    for (const auto& [signal, slot] : on) {
      objects.emplace_back(signal, "Note");
      lines.push_back("ci.connect(\"" + signal + "\", " + signal + ", \"" + slot + "\")");
    }
    const std::string skeleton = StockTest::Skeleton(objects, lines);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    // A parse failure returns before any initialization runs, and the adapter is never
    // initialized.
    if (!ParseTxt(stream)) return false;
    PreInitialize();
    InitializeGeometry();
    Initialize();
    // The adapter is initialized and reset right after the engine's matching steps. The plunger
    // test shows that the first Step after this reset still reports a change.
    adapter->Initialize();
    PostInitialize();
    Reset();
    adapter->Reset();
    // Clears anything the initialization or reset fired, so expectations start from the first
    // Step.
    gLog.clear();
    return refusal.empty();
  }

  // One table step with the node as given.
  void Step(float dt = 0.02f) {
    // The adapter reads the node first, so interfaces processed in the controller queue see this
    // step's input. The clock then advances, then timers and resource interfaces run.
    adapter->Process();
    AdvanceGameClock(dt);
    ProcessQueue(kProcessController, dt);
    ProcessQueue(kProcessTimers, dt);
    ProcessQueue(kProcessResourceInterfaces, dt);
  }

  template <class T>
  T* Get(const char* name) {
    // The cast is unchecked, so the caller must name an object that really is a T.
    return static_cast<T*>(FindObjectByShortID(VXStr::Ref(name)));
  }
};

class ControllerInterfacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    VXRegisterResourceTypes();
    RegisterControllerTypes();
    VXRegisterTypes<Note>();
    // After the types: an engine takes the types registered when it is made.
    rigHolder_ = std::make_unique<Rig>();
    *controller.activeNode = Controller::Node();
    gLog.clear();
  }
  void TearDown() override { *controller.activeNode = Controller::Node(); }
  Controller::Node& node() { return *controller.activeNode; }

  // A queue-5 interface "ci", enabled, with a limit of 0.5 unless told.
  std::vector<std::pair<std::string, std::string>> Plain() {
    return {{"limit", "FloatNumber"}, {"ci", "VXControllerInterface"}};
  }
  // With limit false, ci has no pressureLimit; the "no limit, no flipper" case shows it then fires
  // no flipper signals at all.
  std::vector<std::string> PlainLines(bool limit = true) {
    std::vector<std::string> lines = {"limit.Number = 0.5", "ci.processEnabled = True"};
    if (limit) lines.push_back("ci.pressureLimit = limit");
    return lines;
  }
  std::unique_ptr<Rig> rigHolder_;
  Rig& rig_() { return *rigHolder_; }
};

TEST_F(ControllerInterfacesTest, FlipperCases) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> on;
    bool limit;
    std::vector<float> pressures;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"equal to the limit is not pressed",
       {{"leftJustPressed", "v"}},
       true,
       {0.5f, 0.51f},
       {"leftJustPressed"}},
      {"only leftPressed connected fires nothing", {{"leftPressed", "v"}}, true, {1.0f, 1.0f}, {}},
      {"no limit, no flipper", {{"leftJustPressed", "v"}, {"leftPressed", "v"}}, false, {1.0f}, {}},
      {"pressed every step, first before just pressed; a digital flipper reports its change twice",
       {{"leftPressed", "v"},
        {"leftJustPressed", "v"},
        {"leftJustReleased", "v"},
        {"leftPressureChanged", "f"}},
       true,
       {1.0f, 1.0f, 0.0f, 0.0f},
       {"leftPressed", "leftJustPressed", "leftPressureChanged 1", "leftPressed", "leftJustReleased",
        "leftPressureChanged 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig one;
    ASSERT_TRUE(one.Build(Plain(), PlainLines(c.limit), c.on));
    for (const float p : c.pressures) {
      node().leftFlipperStrength = p;
      one.Step();
    }
    EXPECT_EQ(gLog, c.expected);
  }
}

// The press happens before the tilt. The release during the tilt fires nothing and Left stays
// true. The first step after the tilt is cleared delivers the held-back release.
TEST_F(ControllerInterfacesTest, ATiltSilencesATiltableInterfaceEvenItsReleases) {
  ASSERT_TRUE(rig_().Build(Plain(), PlainLines(), {{"leftJustPressed", "v"}, {"leftJustReleased", "v"}}));
  node().leftFlipperStrength = 1.0f;
  rig_().Step();
  rig_().adapter->SetTilted(true);
  node().leftFlipperStrength = 0.0f;
  rig_().Step();
  EXPECT_EQ(gLog, std::vector<std::string>{"leftJustPressed"});
  EXPECT_TRUE(rig_().Get<VXControllerInterfaceBase>("ci")->Left);
  rig_().adapter->SetTilted(false);
  rig_().Step();
  EXPECT_EQ(gLog, (std::vector<std::string>{"leftJustPressed", "leftJustReleased"}));
}

// The first step after reset reports the plunger at 0. The second sees no change and stays silent.
TEST_F(ControllerInterfacesTest, TheFirstStepAfterAResetReportsAPlungerAtZero) {
  ASSERT_TRUE(rig_().Build(Plain(), PlainLines(), {{"launchPressureChanged", "f"}}));
  rig_().Step();
  rig_().Step();
  EXPECT_EQ(gLog, std::vector<std::string>{"launchPressureChanged 0"});
}

// launchSource 1 is the digital launch. It is held for two steps (0.04 s), then released. Over the
// next 12 steps launchDetected never fires, and LastPos stays 0.
TEST_F(ControllerInterfacesTest, ADigitalLaunchReleasedWithinATenthOfASecondLaunchesNothing) {
  ASSERT_TRUE(rig_().Build(Plain(), PlainLines(),
                           {{"launchPressed", "v"},
                            {"launchJustPressed", "v"},
                            {"launchJustReleased", "v"},
                            {"launchDetected", "v"},
                            {"launchPressureChanged", "f"}}));
  rig_().Step();
  gLog.clear();
  node().launchSource = 1;
  node().launch = 1;
  node().launchStrength = 1.0f;
  rig_().Step(0.02f);
  rig_().Step(0.02f);
  node().launch = 0;
  node().launchStrength = 0.0f;
  for (int i = 0; i < 12; ++i) rig_().Step(0.02f);
  EXPECT_EQ(gLog, (std::vector<std::string>{"launchPressed", "launchJustPressed", "launchPressed",
                                            "launchJustReleased"}));
  EXPECT_EQ(rig_().Get<VXControllerInterfaceBase>("ci")->LastPos, 0.0f);
}

// An analog plunger pulled to full, then let go: the position holds for 8
// steps after the last rise; held still long enough, it drops at release.
TEST_F(ControllerInterfacesTest, ThePlungerHoldsEightStepsOrDropsAtReleaseAfterNineStill) {
  // The loop stops at the first launchDetected. With one still step it arrives on step 9, after
  // eight held steps. With nine still steps it arrives on the first step after release. In both
  // cases the pressure drop to 0 is logged just before it.
  for (const int still : {1, 9}) {
    SCOPED_TRACE(still);
    Rig one;
    ASSERT_TRUE(one.Build(Plain(), PlainLines(), {{"launchDetected", "v"}, {"launchPressureChanged", "f"}}));
    node().launchSource = 2;
    node().launchStrength = 1.0f;
    for (int i = 0; i < still; ++i) one.Step();
    gLog.clear();
    node().launchStrength = 0.0f;
    int detectedAt = -1;
    for (int step = 1; step <= 12 && detectedAt < 0; ++step) {
      one.Step();
      if (!gLog.empty() && gLog.back() == "launchDetected") detectedAt = step;
    }
    if (still == 1) {
      EXPECT_EQ(detectedAt, 9);
    } else {
      EXPECT_EQ(detectedAt, 1);
    }
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[gLog.size() - 2], "launchPressureChanged 0");
  }
}

// At 0.1 s per call with full input, the output rises 0.2 per call, so five calls reach 1.0 and
// the shaper is holding. Five more calls move it to tiring. Twenty calls later (2 s) it reads 0.3,
// and twenty more bring it to 0.2. Zero input drops the output to 0 and returns the shaper to idle
// at once.
TEST_F(ControllerInterfacesTest, TheLaunchShaperPullsHoldsAndTires) {
  VXControllerSimulator shaper;
  EXPECT_FLOAT_EQ(shaper.ProcessInput(1.0f, 0.1f), 0.2f);
  float out = 0.0f;
  for (int i = 0; i < 4; ++i) out = shaper.ProcessInput(1.0f, 0.1f);
  EXPECT_FLOAT_EQ(out, 1.0f);
  EXPECT_EQ(shaper.state, VXControllerSimulator::kHolding);
  for (int i = 0; i < 5; ++i) out = shaper.ProcessInput(1.0f, 0.1f);
  EXPECT_EQ(shaper.state, VXControllerSimulator::kTiring);
  for (int i = 0; i < 20; ++i) out = shaper.ProcessInput(1.0f, 0.1f);
  EXPECT_NEAR(out, 0.3f, 1e-5f);  // 2 s tiring: 1 - 0.7
  for (int i = 0; i < 20; ++i) out = shaper.ProcessInput(1.0f, 0.1f);
  EXPECT_NEAR(out, 0.2f, 1e-5f);
  EXPECT_EQ(shaper.ProcessInput(0.0f, 0.1f), 0.0f);
  EXPECT_EQ(shaper.state, VXControllerSimulator::kIdle);
}

// In both modes, disabling clears Left, LastLeft and the last pressure. Only with autoRelease does
// it also announce that: first the pressure change to 0, then leftJustReleased.
TEST_F(ControllerInterfacesTest, DisablingReleasesWhatIsHeldOnlyWithAutoRelease) {
  for (const bool autoRelease : {true, false}) {
    SCOPED_TRACE(autoRelease);
    Rig one;
    std::vector<std::string> lines = PlainLines();
    if (!autoRelease) lines.push_back("ci.autoRelease = False");
    ASSERT_TRUE(one.Build(Plain(), lines, {{"leftJustReleased", "v"}, {"leftPressureChanged", "f"}}));
    node().leftFlipperStrength = 1.0f;
    one.Step();
    gLog.clear();
    StockTest::Call(one.Get<VXTarget>("ci"), "disableProcess");
    if (autoRelease) {
      EXPECT_EQ(gLog, (std::vector<std::string>{"leftPressureChanged 0", "leftJustReleased"}));
    } else {
      EXPECT_TRUE(gLog.empty());
    }
    auto* ci = one.Get<VXControllerInterfaceBase>("ci");
    EXPECT_FALSE(ci->Left);
    EXPECT_FALSE(ci->LastLeft);
    EXPECT_EQ(ci->LastLeftPressureValue, 0.0f);
  }
}

// Onset while the owner is paused leaves processing off through a step, even with the flipper
// held. After Continue, the next step turns processing on and reports the press that is still
// held.
TEST_F(ControllerInterfacesTest, SetWhileTheOwnerIsPausedWaitsForItToContinue) {
  ASSERT_TRUE(rig_().Build(
      {{"limit", "FloatNumber"}, {"mode", "ResourceOwner"}, {"ci", "OwnedControllerInterface"}},
      {"limit.Number = 0.5", "ci.pressureLimit = limit", "ci.Owner = mode"}, {{"leftJustPressed", "v"}}));
  auto* mode = rig_().Get<VXResourceOwner>("mode");
  auto* ci = rig_().Get<OwnedControllerInterface>("ci");
  StockTest::Call(mode, "activate");
  ASSERT_TRUE(mode->IsRunning());
  mode->Pause(false);
  ci->Onset(true);
  node().leftFlipperStrength = 1.0f;
  rig_().Step();
  EXPECT_FALSE(ci->processEnabled);
  EXPECT_TRUE(gLog.empty());
  mode->Continue();
  rig_().Step();
  EXPECT_TRUE(ci->processEnabled);
  EXPECT_EQ(gLog, std::vector<std::string>{"leftJustPressed"});
}

// The refusal names the interface by its full id, "Table.ci".
TEST_F(ControllerInterfacesTest, AnOwnedInterfaceWithoutOwnerRefusesTheTableByName) {
  EXPECT_FALSE(rig_().Build({{"ci", "OwnedControllerInterface"}}, {}, {}));
  EXPECT_EQ(rig_().refusal, "the controller interface \"Table.ci\" has no Owner");
}

// After both calls, the number behind ci's pressureLimit reads 0.25. The number behind launch's
// pressureLimit stays 0.5, even though launch's leftPressed is connected to the "set" slot of ci's
// limit number.
TEST_F(ControllerInterfacesTest, FlipperSensitivityReachesOnlyFlipperInterfaces) {
  ASSERT_TRUE(
      rig_().Build({{"limit", "FloatNumber"},
                    {"ci", "VXControllerInterface"},
                    {"other", "FloatNumber"},
                    {"launch", "VXControllerInterface"}},
                   {"limit.Number = 0.5", "ci.pressureLimit = limit", "other.Number = 0.5",
                    "launch.pressureLimit = other", "launch.connect(\"leftPressed\", limit, \"set\")"},
                   {{"rightJustPressed", "v"}}));
  rig_().Get<VXControllerInterfaceBase>("ci")->SetFlipperLimit(0.25f);
  rig_().Get<VXControllerInterfaceBase>("launch")->SetFlipperLimit(0.25f);
  EXPECT_EQ(rig_().Get<FloatNumber>("limit")->number, 0.25f);
  EXPECT_EQ(rig_().Get<FloatNumber>("other")->number, 0.5f);
}

}  // namespace
