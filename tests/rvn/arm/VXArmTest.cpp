#include "rvn/arm/VXArm.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

// Two flippers on the demo table's nodes, their signals watched.
struct Flippers {
  std::vector<std::pair<std::string, std::string>> objects = {{"left", "Arm"}, {"right", "Arm"}};
  std::vector<std::string> lines = {"left.geometry = \"flipper_left\"", "right.geometry = \"flipper_right\"",
                                    "left.accelerationUpRandomness = 0.0", "right.accelerationUpRandomness = 0.0"};
  Flippers() {
    MechanismsTest::Watch("left", {{"PowerOn__", "v"}, {"PowerOff__", "v"}}, objects, lines);
  }
};

TEST(VXArmTest, AOneFramePulseMakesAFullStrokeThenTheFlipperFallsBack) {
  Flippers f;
  Table t(f.objects, f.lines);
  ASSERT_TRUE(t.Ok()) << t.error;
  VXArm* left = t.Get<VXArm>("left");
  ASSERT_NE(left->GetBody(), nullptr);
  t.StartGame();
  t.Frames(2);
  TakeLog();
  t.Call("left", "PowerOn");
  t.Call("left", "PowerOff");
  EXPECT_EQ(TakeLog(), (Strings{"left_PowerOn__", "left_PowerOff__"}));
  float highest = 0.0f;
  int framesUp = 0;
  for (int i = 0; i < 60; ++i) {
    t.Frame();
    highest = std::max(highest, left->GetBody()->angle);
    if (left->GetBody()->angle > 0.0f) ++framesUp;
  }
  // The top is reached inside a substep; the frame ends just after the turn.
  EXPECT_GT(highest, 0.999f * VXArm::kDefaultAngle);
  EXPECT_LE(highest, VXArm::kDefaultAngle);
  EXPECT_FLOAT_EQ(left->GetBody()->angle, 0.0f);
  EXPECT_GT(framesUp, 2);
  EXPECT_FALSE(left->GetBody()->powered);
}

}  // namespace
