#include "rvn/arm/VXArm.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

constexpr float kR = 0.0135f;  // the ball's radius: its centre height at rest

// Two flippers on the demo table's nodes without random spread, the left
// one's signals watched, plus the test's lines.
struct Flippers {
  std::vector<std::pair<std::string, std::string>> objects = {{"left", "Arm"}, {"right", "Arm"}};
  std::vector<std::string> lines = {"left.geometry = \"flipper_left\"", "right.geometry = \"flipper_right\"",
                                    "left.accelerationUpRandomness = 0.0",
                                    "right.accelerationUpRandomness = 0.0"};
  explicit Flippers(const std::vector<std::string>& more = {}) {
    MechanismsTest::Watch("left", {{"PowerOn__", "v"}, {"PowerOff__", "v"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
  }
};

// A running game on the flippers' table with the ball out of the way.
struct Game {
  Flippers f;
  Table t;
  VXArm* left = nullptr;
  explicit Game(const std::vector<std::string>& more = {}) : f(more), t(f.objects, f.lines) {
    if (!t.Ok()) return;
    left = t.Get<VXArm>("left");
    t.StartGame();
    t.Put(0, {0.05f, kR, 0.1f}, {0, 0, 0});
    t.Frames(2);
    TakeLog();
  }
};

TEST(VXArmTest, AOneFramePulseMakesAFullStrokeThenTheFlipperFallsBack) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  ASSERT_NE(g.left->GetBody(), nullptr);
  g.t.Call("left", "PowerOn");
  g.t.Call("left", "PowerOff");
  EXPECT_EQ(TakeLog(), (Strings{"left_PowerOn__", "left_PowerOff__"}));
  float highest = 0.0f;
  int framesUp = 0;
  for (int i = 0; i < 60; ++i) {
    g.t.Frame();
    highest = std::max(highest, g.left->GetBody()->angle);
    if (g.left->GetBody()->angle > 0.0f) ++framesUp;
  }
  // The top is reached inside a substep; the frame ends just after the turn.
  EXPECT_GT(highest, 0.999f * VXArm::kDefaultAngle);
  EXPECT_LE(highest, VXArm::kDefaultAngle);
  EXPECT_FLOAT_EQ(g.left->GetBody()->angle, 0.0f);
  EXPECT_GT(framesUp, 2);
  EXPECT_FALSE(g.left->GetBody()->powered);
  EXPECT_TRUE(TakeLog().empty());
}

TEST(VXArmTest, PowerSlotsSignalOnlyAChangeOfAnEnabledFlipper) {
  struct Case {
    const char* name;
    std::vector<const char*> slots;
    Strings signals;
    float power;
  };
  const Case cases[] = {
      {"on twice", {"PowerOn", "PowerOn"}, {"left_PowerOn__"}, 1.0f},
      {"off never powered", {"PowerOff"}, {}, 0.0f},
      {"on off off", {"PowerOn", "PowerOff", "PowerOff"}, {"left_PowerOn__", "left_PowerOff__"}, 0.0f},
  };
  for (const Case& c : cases) {
    Game g;
    ASSERT_TRUE(g.t.Ok()) << g.t.error;
    for (const char* slot : c.slots) g.t.Call("left", slot);
    EXPECT_EQ(TakeLog(), c.signals) << c.name;
    EXPECT_EQ(g.left->GetPower(), c.power) << c.name;
  }
  // setPower is the pair of slots.
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  g.t.Call<bool>("left", "setPower", true);
  g.t.Call<bool>("left", "setPower", true);
  g.t.Call<bool>("left", "setPower", false);
  EXPECT_EQ(TakeLog(), (Strings{"left_PowerOn__", "left_PowerOff__"}));
}

TEST(VXArmTest, AStrokeThrowsABallLyingOnTheFlipperUpTheTable) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  // The ball rolls down onto the lowered bat, two thirds along it.
  g.t.Put(0, {0.17f + 0.045f, kR, 0.86f}, {0, 0, 0.3f});
  g.t.Frames(20);
  const Physics::Ball& ball = g.t.Ball();
  EXPECT_GT(ball.position.z, 0.86f);
  EXPECT_LT(std::abs(ball.velocity.z), 0.5f);
  g.t.Call("left", "PowerOn");
  g.t.Frames(6);
  // Thrown up the table (−z), fast.
  EXPECT_LT(ball.velocity.z, -1.0f);
  EXPECT_LT(ball.position.z, 0.86f);
}

TEST(VXArmTest, AHeldFlipperMeetsABallAsAFixedBody) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  g.t.Call("left", "PowerOn");
  g.t.Frames(10);
  const Physics::Arm& body = *g.left->GetBody();
  ASSERT_FLOAT_EQ(body.angle, VXArm::kDefaultAngle);
  // The raised bat points up the table at 55° above its resting slope:
  // throw the ball square at its middle from the side facing the drain.
  const float a = VXArm::kDefaultAngle - DemoTable::flipperRestTilt;
  const Jy::Point3_float middle(0.17f + 0.035f * std::cos(a), kR, 0.9f - 0.035f * std::sin(a));
  const Jy::Vector3_float out(std::sin(a), 0.0f, std::cos(a));
  g.t.Put(0, {middle.x + 0.05f * out.x, kR, middle.z + 0.05f * out.z}, out * -2.0f);
  bool bounced = false;
  for (int i = 0; i < 10 && !bounced; ++i) {
    g.t.Frame();
    bounced = Jy::dot(g.t.Ball().velocity, out) > 0.0f;
    EXPECT_FLOAT_EQ(body.angle, VXArm::kDefaultAngle);
    EXPECT_EQ(body.angularSpeed, 0.0f);
  }
  EXPECT_TRUE(bounced);
}

TEST(VXArmTest, TiltDropsOrRaisesTheFlipperAndOnlyForceSetPowerActs) {
  for (const bool up : {false, true}) {
    Game g({up ? "left.moveUpOnTilt = True" : "left.moveUpOnTilt = False"});
    ASSERT_TRUE(g.t.Ok()) << g.t.error;
    NudgeManager* nudge = g.t.Get<NudgeManager>("nudge");
    ASSERT_NE(
        std::find(nudge->GetTiltables().begin(), nudge->GetTiltables().end(), static_cast<Tiltable*>(g.left)),
        nudge->GetTiltables().end());
    nudge->TiltActivated(false);
    EXPECT_FALSE(g.left->Enabled);
    EXPECT_EQ(g.left->GetPower(), up ? 1.0f : 0.0f);
    g.t.Call("left", "PowerOn");
    g.t.Call("left", "PowerOff");
    EXPECT_TRUE(TakeLog().empty());
    g.t.Frames(20);
    EXPECT_FLOAT_EQ(g.left->GetBody()->angle, up ? VXArm::kDefaultAngle : 0.0f) << up;
    // forceSetPower acts in every state, without signals.
    g.t.Call<bool>("left", "forceSetPower", !up);
    g.t.Frames(20);
    EXPECT_FLOAT_EQ(g.left->GetBody()->angle, up ? 0.0f : VXArm::kDefaultAngle) << up;
    EXPECT_TRUE(TakeLog().empty());
    // The full reset after the tilt gives the flipper back, unpowered.
    nudge->FullReset();
    EXPECT_TRUE(g.left->Enabled);
    EXPECT_EQ(g.left->GetPower(), 0.0f);
    g.t.Call("left", "PowerOn");
    EXPECT_EQ(TakeLog(), Strings{"left_PowerOn__"});
  }
}

TEST(VXArmTest, AStateSavedWhileTiltedLoadsDisabled) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  NudgeManager* nudge = g.t.Get<NudgeManager>("nudge");
  nudge->TiltActivated(false);
  const auto saved = g.t.Save();
  nudge->FullReset();
  ASSERT_TRUE(g.left->Enabled);
  ASSERT_TRUE(g.t.Load(saved));
  EXPECT_FALSE(g.left->Enabled);
  g.t.Call("left", "PowerOn");
  EXPECT_TRUE(TakeLog().empty());
}

TEST(VXArmTest, PropertiesReachTheBodyOnlyAtGeometrySetUpAndResetEnables) {
  Game g({"left.angle = 0.5", "left.velocityMax = 30.0", "left.Enabled = False"});
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  const Physics::Arm& body = *g.left->GetBody();
  EXPECT_FLOAT_EQ(body.maxAngle, 0.5f);
  EXPECT_FLOAT_EQ(body.velocityMax, 30.0f);
  EXPECT_FLOAT_EQ(body.momentOfInertiaInverse, 6000.0f);
  EXPECT_EQ(body.reportThreshold, 0.0f);
  g.left->angle = 1.0f;
  g.t.Call("left", "PowerOn");
  g.t.Frames(10);
  EXPECT_FLOAT_EQ(body.angle, 0.5f);
  // A reset enables the flipper unpowered and raises nothing.
  g.left->TiltDisable();
  TakeLog();
  g.left->Reset();
  EXPECT_TRUE(g.left->Enabled);
  EXPECT_EQ(g.left->GetPower(), 0.0f);
  EXPECT_TRUE(TakeLog().empty());
}

TEST(VXArmTest, ANodeTheModelLacksRefusesTheTable) {
  Table t({{"left", "Arm"}}, {"left.geometry = \"flipper_middle\""});
  EXPECT_EQ(t.error, "the flipper \"Table.left\" has no node \"flipper_middle\" in the table model");
}

}  // namespace
