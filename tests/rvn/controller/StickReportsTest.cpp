/*
 * Checks that the stick report interface sends thumbstick axis values only when they change, and
 * that ControlMethod fires one free-view signal chosen by the gamepad state. Each test loads a
 * script into a ScriptBench, edits the axes of controller node 0 and runs the mechanisms queue
 * once per step. StickProbe appends every signal it hears to one static string. SetUp points the
 * active node at node 0 and zeroes it, and TearDown zeroes it again and destroys any interface
 * host a test created.
 */
#include "rvn/controller/StickReports.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "jy/input/Gamepad.h"
#include "rvn/RVNInterface.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "table/Controller.h"
#include "tests/support/FatalCatcher.h"
#include "tests/vornix/stock/StockTestSupport.h"

namespace {

// Notes the signals it hears, by slot.
class StickProbe : public VXTargetClass<StickProbe, VXTarget> {
 public:
  static inline std::string log;
  static void DescribeType(VXTypeBuilder<StickProbe>& type) {
    type.Name("StickProbe");
    type.Slot<&StickProbe::Lx>("lx");
    type.Slot<&StickProbe::Ly>("ly");
    type.Slot<&StickProbe::Rx>("rx");
    type.Slot<&StickProbe::Ry>("ry");
    type.Slot<&StickProbe::Thumb>("thumb");
    type.Slot<&StickProbe::Gyro>("gyro");
    type.Slot<&StickProbe::Other>("other");
  }
  // Scales by 100 and truncates toward zero, so 0.5 becomes "50" and -0.25 becomes "-25".
  static std::string Num(float v) { return std::to_string(static_cast<int>(v * 100.0f)); }
  void Lx(const float& v) { log += "lx=" + Num(v) + " "; }
  void Ly(const float& v) { log += "ly=" + Num(v) + " "; }
  void Rx(const float& v) { log += "rx=" + Num(v) + " "; }
  void Ry(const float& v) { log += "ry=" + Num(v) + " "; }
  void Thumb() { log += "thumb "; }
  void Gyro() { log += "gyro "; }
  void Other() { log += "other "; }
};

class StickReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControllerTypes();
    VXRegisterTypes<StickProbe>();
    StickProbe::log.clear();
    // The interfaces read the active node, so pointing it at nodes[0] makes node() edit exactly
    // what they see.
    controller.activeNode = &controller.nodes[0];
    node().gamepadReady = 0;
    for (float& axis : node().axes) axis = 0.0f;
  }
  void TearDown() override {
    for (float& axis : node().axes) axis = 0.0f;
    node().gamepadReady = 0;
    VXInterface::DestroyInterface();
  }
  static Controller::Node& node() { return controller.nodes[0]; }
  // Whether the load succeeded is stored in loaded_, and each test must check it before stepping.
  std::unique_ptr<ScriptBench> Bench() {
    auto bench = std::make_unique<ScriptBench>(ScriptBench::Options{});
    loaded_ = bench->LoadText(StockTest::Skeleton(
        {{"sticks", "DEBUG_Stick_Interface"}, {"method", "ControlMethod"}, {"probe", "StickProbe"}},
        {"sticks.processEnabled = True", "sticks.connect(\"leftThumbStickX\", probe, \"lx\")",
         "sticks.connect(\"leftThumbStickY\", probe, \"ly\")",
         "sticks.connect(\"rightThumbStickX\", probe, \"rx\")",
         "sticks.connect(\"rightThumbStickY\", probe, \"ry\")",
         "method.connect(\"Thumbstic_FreeViewControlMethod\", probe, \"thumb\")",
         "method.connect(\"Gyro_FreeViewControlMethod\", probe, \"gyro\")",
         "method.connect(\"Other_FreeViewControlMethod\", probe, \"other\")"}));
    return bench;
  }
  static void Step(ScriptBench& bench) { bench.Engine().ProcessQueue(kProcessMechanisms, 1.0f / 60.0f); }
  bool loaded_ = false;
};

// Four axes change in one step and are reported right X, right Y, left X, left Y. A step with no
// change reports nothing.
TEST_F(StickReportsTest, OnlyChangedAxesReportRightBeforeLeftAndXBeforeY) {
  auto bench = Bench();
  ASSERT_TRUE(loaded_) << bench->Error();
  Step(*bench);
  EXPECT_EQ(StickProbe::log, "");  // at rest
  node().axes[Jy::GamepadAxis::leftY] = 0.5f;
  Step(*bench);
  EXPECT_EQ(StickProbe::log, "ly=50 ");
  StickProbe::log.clear();
  node().axes[Jy::GamepadAxis::leftX] = -0.25f;
  node().axes[Jy::GamepadAxis::leftY] = 0.75f;
  node().axes[Jy::GamepadAxis::rightX] = 1.0f;
  node().axes[Jy::GamepadAxis::rightY] = 0.1f;
  Step(*bench);
  EXPECT_EQ(StickProbe::log, "rx=100 ry=10 lx=-25 ly=75 ");
  StickProbe::log.clear();
  Step(*bench);
  EXPECT_EQ(StickProbe::log, "");
}

// After an engine reset, an axis still held at 0.5 is reported again, because the last reported
// value was forgotten.
TEST_F(StickReportsTest, ResetForgetsTheReportedValues) {
  auto bench = Bench();
  ASSERT_TRUE(loaded_) << bench->Error();
  node().axes[Jy::GamepadAxis::rightX] = 0.5f;
  Step(*bench);
  StickProbe::log.clear();
  bench->Engine().Reset();
  Step(*bench);
  EXPECT_EQ(StickProbe::log, "rx=50 ");
}

// With an interface host, gamepadReady 0, 1 and 2 select thumb, gyro and other. A value of 3 is
// fatal.
TEST_F(StickReportsTest, TheControlMethodFiresOneSignalPerRequest) {
  auto bench = Bench();
  ASSERT_TRUE(loaded_) << bench->Error();
  VXTarget* method = StockTest::Find<VXTarget>(*bench, "method");
  // Without a host, as the framework's own one: "another method".
  VXInterface::DestroyInterface();
  StockTest::Call(method, "getFreeViewControlMethod");
  EXPECT_EQ(StickProbe::log, "other ");
  VXInterface::CreateInterface<RVNInterface>();
  for (std::uint8_t m : {0, 1, 2}) {
    StickProbe::log.clear();
    node().gamepadReady = m;
    StockTest::Call(method, "getFreeViewControlMethod");
    EXPECT_EQ(StickProbe::log, m == 0 ? "thumb " : (m == 1 ? "gyro " : "other "));
  }
  node().gamepadReady = 3;
  EXPECT_FATAL(StockTest::Call(method, "getFreeViewControlMethod"));
}

}  // namespace
