// On the demo table two table modes move one toy by priority: the lower
// mode through a controller its resolver drives towards a goal two
// positions away, the higher one through a controller of its own; and
// meanwhile the animated spring throws a real ball up the table.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "rvn/mechanics/MechanicsController.h"
#include "rvn/mechanics/Resolver.h"
#include "rvn/mechanics/VXAnimatedSpring.h"
#include "table/AnimatedSpring.h"
#include "tests/rvn/mechanics/ToyRec.h"
#include "tools/demotable/DemoTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

using ToyTest::kClipFrames;

TEST(ModesMoveToyTest, TheHigherModeTakesTheToyAndTheLowerOneFinishesItsRouteWhileASpringThrowsABall) {
  ToyTest::RegisterToyTypes();
  // Positions 0 - 1 - 2 in a row; the toy's states are the moves between
  // them (0: 0 -> 1, 1: 1 -> 2, 2: 2 -> 1, 3: 1 -> 0) and it starts at 0.
  std::vector<std::pair<std::string, std::string>> objects = {
      {"toy", "Mechanics"},          {"low", "ResourceOwner"},    {"ctl", "MechanicsController"},
      {"res", "AbstractResolver_8"}, {"high", "ResourceOwner"},   {"ctl_high", "MechanicsController"},
      {"anim", "Animation"},         {"spring", "AnimatedSpring"}};
  std::vector<std::string> lines = {"toy.Animation = \"toy_positions\"",
                                    "toy.clip0 = \"pos1\"",
                                    "toy.clip1 = \"pos2\"",
                                    "toy.clip2 = \"pos1\"",
                                    "toy.clip3 = \"pos0\"",
                                    "toy.state = 3",
                                    "low.priority = 1",
                                    "ctl.Owner = low",
                                    "ctl.Resource = toy",
                                    "high.priority = 2",
                                    "ctl_high.Owner = high",
                                    "ctl_high.Resource = toy",
                                    "res.mechanics = toy",
                                    "res.possibility_START_state0 = 0",
                                    "res.possibility_END_state0 = 1",
                                    "res.possibility_START_state1 = 1",
                                    "res.possibility_END_state1 = 2",
                                    "res.possibility_START_state2 = 2",
                                    "res.possibility_END_state2 = 1",
                                    "res.possibility_START_state3 = 1",
                                    "res.possibility_END_state3 = 0",
                                    "res.connect(\"goState\", ctl, \"enterState\")",
                                    "ctl.connect(\"stateReached\", res, \"_stateReached\")",
                                    "anim.Animation = \"spring\"",
                                    "spring.geometry = \"spring\"",
                                    "spring.mecha = anim"};
  ToyTest::Watch("res", {{"stateReached", "i"}, {"stateReady", "i"}, {"noWay", "v"}}, objects, lines);
  ToyTest::Watch("ctl_high", {{"stateReady", "i"}}, objects, lines);
  ToyTest::Watch("toy", {{"enteringState", "i"}}, objects, lines);
  Table t(objects, lines);
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* toy = t.Get<MechanicsBase>("toy");
  auto* res = t.Get<SemiAbstractResolver_>("res");
  AnimatedSpring& spring = *t.Get<VXAnimatedSpring>("spring")->GetBody();
  t.StartGame();
  t.Call("low", "activate");
  // A ball on the spring, which is pulled back; the ball follows it.
  t.Put(0, t.NodeAt("spring_rest"), {0, 0, 0});
  t.Call<float>("spring", "setTargetPosition", 1.0f);
  t.Frames(90);
  const float restZ = t.Ball().position.z;
  TakeLog();

  // The lower mode asks for position 2 and the spring is let go.
  t.Call<std::int64_t>("res", "enterState", 2);
  t.Call<float>("spring", "setTargetPosition", 0.0f);
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 0"});
  float highest = restZ;
  const auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      t.Frame();
      highest = std::min(highest, t.Ball().position.z);
    }
  };
  run(5);
  // The higher mode takes the toy back to position 0; the lower one is
  // paused and remembers where its toy was going.
  t.Call("high", "activate");
  EXPECT_EQ(t.Get<MechanicsController>("ctl")->Paused_State, 0);
  t.Call<std::int64_t>("ctl_high", "enterState", 3);
  run(2 * kClipFrames + 4);
  // Its controller hears the clip it took over end, then plays its own.
  EXPECT_EQ(TakeLog(), (Strings{"ctl_high_stateReady 0", "toy_enteringState 3", "ctl_high_stateReady 3"}));
  EXPECT_EQ(toy->state, 3);
  EXPECT_EQ(res->State(), 0);
  // The spring has long landed, and the ball went up the table.
  EXPECT_EQ(spring.position, 0.0f);
  EXPECT_LT(highest, DemoTable::springFace - 0.05f);

  // The higher mode ends: the lower one sends the toy on, and its resolver
  // finishes the route to position 2.
  t.Call("high", "deactivate");
  run(3 * kClipFrames);
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 0", "toy_enteringState 1", "res_stateReached 2",
                                "res_stateReady 2"}));
  EXPECT_EQ(res->State(), 2);
  EXPECT_EQ(toy->state, 1);
}

}  // namespace
