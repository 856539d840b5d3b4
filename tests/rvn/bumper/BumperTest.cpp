/*
 * Checks the bumper and its BumperInterface on the mechanisms test table: the kick added to the
 * ball's bounce, the hit and contact reports, the tilt behaviour, and how an interface's settings
 * apply while it is on and go back to the bumper's load-time values when it is switched off or the
 * table resets. Game builds a table with a mode that owns the interface, watches that log
 * bumper_hit, i1_hit and i1_contact, then starts the game and parks the ball. Throw rolls the ball
 * at the bumper along -x and returns its x velocity once it moves away. The tests activate the
 * mode and switch the interface on before they expect its settings to apply.
 */
#include "rvn/bumper/Bumper.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

// The ball rests with its centre at this height, and the same value spaces it from the bumper.
constexpr float kR = 0.0135f;
// The demo table's first bumper: centre and radius.
constexpr float kCentreX = 0.26f;
constexpr float kCentreZ = 0.3f;
constexpr float kBumperR = 0.025f;

struct Game {
  std::vector<std::pair<std::string, std::string>> objects = {
      {"bumper", "Bumper"}, {"mode", "ResourceOwner"}, {"i1", "BumperInterface"}};
  std::vector<std::string> lines = {"bumper.geometry = \"bumper\"", "bumper.randomness = 0.0",
                                    "bumper.processEnabled = True", "i1.Owner = mode",
                                    "i1.Resource = bumper"};
  std::unique_ptr<Table> t;
  VXBumper* bumper = nullptr;
  BumperInterface* i1 = nullptr;

  explicit Game(const std::vector<std::string>& more = {}, bool animation = true) {
    if (animation) {
      lines.push_back("bumper.Animation = \"bumper\"");
      lines.push_back("bumper.Clipname = \"kick\"");
    }
    MechanismsTest::Watch("bumper", {{"hit", "v"}}, objects, lines);
    MechanismsTest::Watch("i1", {{"hit", "v"}, {"contact", "c"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    if (!t->Ok()) return;
    bumper = t->Get<VXBumper>("bumper");
    i1 = t->Get<BumperInterface>("i1");
    t->StartGame();
    // The ball starts at rest away from the bumper; two frames let it settle, and TakeLog drops
    // the start-up log.
    t->Put(0, {0.05f, kR, 0.1f}, {0, 0, 0});
    t->Frames(2);
    TakeLog();
  }
  // Sends the ball at the bumper from its +x side at 1 m/s; the x velocity
  // once it moves away.
  float Throw() {
    // The ball starts 1 cm short of touching, its centre at 0.26 + 0.025 + 0.0135 + 0.01 = 0.3085
    // m; up to 20 frames are run until the x velocity turns positive.
    t->Put(0, {kCentreX + kBumperR + kR + 0.01f, kR, kCentreZ}, {-1.0f, 0, 0});
    for (int i = 0; i < 20 && t->Ball().velocity.x <= 0.0f; ++i) t->Frame();
    return t->Ball().velocity.x;
  }
};

TEST(BumperTest, TheKickIsStrengthAwayFromTheCentreInTheTablePlane) {
  float passive = 0.0f;
  {
    Game g({"bumper.velocity = 50.0"});  // never fires: the plain bounce
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    passive = g.Throw();
  }
  for (const float strength : {0.3f, 1.5f}) {
    Game g({"bumper.strength = " + std::to_string(strength)});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    const float vx = g.Throw();
    // The ball comes in at the centre's z, so the kick is straight along +x and adds the strength
    // to the passive bounce, within 0.02 m/s.
    EXPECT_NEAR(vx - passive, strength, 0.02f) << strength;
    EXPECT_NEAR(g.t->Ball().velocity.z, 0.0f, 0.02f);
    EXPECT_EQ(TakeLog(), Strings{"bumper_hit"});
  }
}

TEST(BumperTest, WithoutAnimationItKicksAndReportsButNeverHits) {
  Game g({}, false);
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call("mode", "activate");
  g.t->Call("i1", "setOn");
  EXPECT_GT(g.Throw(), 0.5f);
  const Strings log = TakeLog();
  ASSERT_FALSE(log.empty());
  // Without an animation no hit is reported, only the interface's contact with argument 0.
  for (const std::string& line : log) EXPECT_EQ(line, "i1_contact 0");
}

TEST(BumperTest, TiltAutoDisableDecidesWhetherATiltedBumperKicks) {
  for (const bool autoDisable : {true, false}) {
    Game g({std::string("bumper.tiltAutoDisable = ") + (autoDisable ? "True" : "False")});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call("mode", "activate");
    g.t->Call("i1", "setOn");
    // Tilting makes the bumper inactive, and both the interface's setting and the direct
    // SetStrength are refused, so the strength stays at the load-time 0.3.
    g.t->Get<NudgeManager>("nudge")->TiltActivated(false);
    EXPECT_FALSE(g.bumper->IsActive());
    // Settings are refused while tilted.
    g.t->Call<float>("i1", "setStrength", 2.0f);
    g.bumper->SetStrength(2.0f);
    EXPECT_FLOAT_EQ(g.bumper->strength, 0.3f);
    const float vx = g.Throw();
    const Strings log = TakeLog();
    if (autoDisable) {
      // With autoDisable the ball only bounces; without it the tilted bumper still kicks and logs
      // its hit, and the interface logs only contacts.
      EXPECT_LT(vx, 0.9f) << "a plain bounce";
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_GT(vx, 0.9f);
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log[0], "bumper_hit");
      for (std::size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], "i1_contact 0") << "no Activated";
    }
    // FullReset ends the tilt: the bumper is active again with kick threshold 0.01.
    g.t->Get<NudgeManager>("nudge")->FullReset();
    EXPECT_TRUE(g.bumper->IsActive());
    EXPECT_FLOAT_EQ(g.bumper->GetBody()->kickThreshold, 0.01f);
  }
}

TEST(BumperTest, AnInterfaceAppliesItsSettingsWhileOnAndTheOriginalsComeBack) {
  Game g({"i1.strength = 1.0"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // Not set: the bumper's own load-time values.
  EXPECT_FLOAT_EQ(g.i1->velocity, 0.01f);
  EXPECT_FLOAT_EQ(g.i1->randomness, 0.0f);
  g.t->Call("mode", "activate");
  // 0.7 is set directly before the interface switches on; switching on puts 1.0 on the bumper and
  // on its body, and logs nothing.
  g.bumper->SetStrength(0.7f);
  g.t->Call("i1", "setOn");
  EXPECT_FLOAT_EQ(g.bumper->strength, 1.0f);
  EXPECT_FLOAT_EQ(g.bumper->GetBody()->strength, 1.0f);
  EXPECT_EQ(TakeLog(), Strings{});
  g.Throw();
  Strings log = TakeLog();
  ASSERT_GE(log.size(), 2u);
  // A kick is reported to the bumper first and then to the interface.
  EXPECT_EQ((Strings{log[0], log[1]}), (Strings{"bumper_hit", "i1_hit"}));
  // While the interface is on, a new setting applies at once.
  g.t->Call<float>("i1", "setStrength", 1.5f);
  EXPECT_FLOAT_EQ(g.bumper->strength, 1.5f);
  // Off with a running owner: the original strength, not the 0.7 it had.
  g.t->Call("i1", "setOff");
  EXPECT_FLOAT_EQ(g.bumper->strength, 0.3f);
  EXPECT_FLOAT_EQ(g.bumper->GetBody()->strength, 0.3f);
  // Switching off also empties the bumper's callback list.
  EXPECT_EQ(g.bumper->Callbacks.count, 0);
  // A set while the owner does not run waits for the next switch-on.
  g.t->Call("mode", "deactivate");
  g.t->Call<float>("i1", "setStrength", 2.0f);
  EXPECT_FLOAT_EQ(g.bumper->strength, 0.3f);
  g.t->Call("mode", "activate");
  g.t->Call("i1", "setOn");
  EXPECT_FLOAT_EQ(g.bumper->strength, 2.0f);
}

TEST(BumperTest, AResetBringsBackTheOriginalsAnEmptyListAndAnActiveBumper) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call("mode", "activate");
  g.t->Call("i1", "setOn");
  g.t->Call<float>("i1", "setStrength", 1.25f);
  // Reset undoes the interface's strength, the tilt disable and the callbacks, and turns off the
  // interface's processing.
  g.bumper->TiltDisable();
  g.t->table->Reset();
  EXPECT_EQ(g.bumper->Callbacks.count, 0);
  EXPECT_TRUE(g.bumper->IsActive());
  EXPECT_FLOAT_EQ(g.bumper->strength, 0.3f);
  EXPECT_FLOAT_EQ(g.bumper->GetBody()->kickThreshold, 0.01f);
  EXPECT_FLOAT_EQ(g.i1->strength, 0.3f);
  EXPECT_FALSE(g.i1->processEnabled);
}

}  // namespace
