/*
 * Checks a PointMagnet driven through two PointMagnetInterface objects whose modes have priorities
 * 1 and 2. The tests cover which balls it pulls or pushes, how its strength follows the owning
 * mode's running, pausing and release, how the tilt flags act, and what reset restores. Game
 * builds the table with the given number of balls, starts it and activates modeA, so ia's slots
 * act at once. Outward then measures each ball's response to the magnet's body after one frame.
 */
#include "rvn/bumper/PointMagnet.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;

// Ball radius, used as the height at which balls are placed on the playfield.
constexpr float kR = 0.0135f;
// The demo table's magnet.
constexpr float kMX = 0.15f;
constexpr float kMZ = 0.2f;

struct Game {
  std::vector<std::pair<std::string, std::string>> objects = {{"mg", "PointMagnet"},
                                                              {"modeA", "ResourceOwner"},
                                                              {"modeB", "ResourceOwner"},
                                                              {"ia", "PointMagnetInterface"},
                                                              {"ib", "PointMagnetInterface"}};
  std::vector<std::string> lines = {"mg.geometry = \"magnet\"", "modeA.priority = 1", "modeB.priority = 2",
                                    "ia.Owner = modeA",         "ia.Resource = mg",   "ia.strength = 0.1",
                                    "ib.Owner = modeB",         "ib.Resource = mg",   "ib.strength = 0.3"};
  std::unique_ptr<Table> t;
  VXPointMagnet* mg = nullptr;
  PointMagnetInterface* ia = nullptr;

  explicit Game(const std::vector<std::string>& more = {}, int balls = 1) {
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines, balls);
    if (!t->Ok()) return;
    mg = t->Get<VXPointMagnet>("mg");
    ia = t->Get<PointMagnetInterface>("ia");
    t->StartGame();
    t->Call<VXVoid>("modeA", "activate");
  }
  Physics::PointMagnet& Body() { return *mg->GetBody(); }
  // The balls at rest on a circle of 6 cm about the magnet; after one frame
  // each one's speed away from it.
  std::vector<float> Outward(int balls) {
    std::vector<Jy::Vector3_float> out;
    for (int i = 0; i < balls; ++i) {
      // Ball i sits at angle 2πi/balls, 6 cm from the magnet at (kMX, kMZ), at rest; after the
      // frame, its velocity dotted with the outward unit direction is negative when the ball is
      // pulled in.
      const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(balls);
      out.emplace_back(std::cos(a), 0.0f, std::sin(a));
      t->Put(i, {kMX + 0.06f * out.back().x, kR, kMZ + 0.06f * out.back().z}, {0, 0, 0});
    }
    t->Frame();
    std::vector<float> speeds;
    for (int i = 0; i < balls; ++i)
      speeds.push_back(Jy::dot(t->Ball(i).velocity, out[static_cast<std::size_t>(i)]));
    return speeds;
  }
};

// "+" a ball pulled in, "-" one pushed away, "." one left alone.
std::string Pulls(const std::vector<float>& outward) {
  std::string s;
  // Only speeds beyond 0.2 in either direction count as a pull or a push.
  for (float v : outward) s += v < -0.2f ? '+' : (v > 0.2f ? '-' : '.');
  return s;
}

TEST(PointMagnetTest, TheInterfaceChoosesTheBallsAndTheStrength) {
  struct Case {
    std::vector<std::string> slots;  // after "ia.on"
    std::string pulls;
    std::int64_t bits;
  };
  // With 9 balls and the default mask 255, the first 8 are pulled and the ninth is not. Ball 33
  // sets bit 1 (value 2), so only ball 1 is pulled. Ball 31 sets bit 31, stored as -2147483648,
  // and there is no ball 31. Clearing ball 3 leaves 247, and a negative strength pushes.
  // 4294967297 keeps its low 32 bits, 1.
  const Case cases[] = {
      {{}, "++++++++.", 255},
      {{"setBallAttractBits 0", "setAttractOnBall 33"}, ".+.......", 2},
      {{"setBallAttractBits 0", "setAttractOnBall 31"}, ".........", std::int64_t{-2147483647} - 1},
      {{"unsetAttractOnBall 3", "setStrength -0.1"}, "---.----.", 247},
      {{"setBallAttractBits 4294967297"}, "+........", 1},
  };
  for (const Case& c : cases) {
    Game g({}, 9);
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<VXVoid>("ia", "on");
    for (const std::string& slot : c.slots) {
      // Each slot text is a name and one value split at the first space; setStrength takes a
      // float, the others a 64-bit integer.
      const std::string name = slot.substr(0, slot.find(' '));
      const std::string value = slot.substr(slot.find(' ') + 1);
      if (name == "setStrength") {
        g.t->Call<float>("ia", name.c_str(), std::stof(value));
      } else {
        g.t->Call<std::int64_t>("ia", name.c_str(), std::stoll(value));
      }
    }
    EXPECT_EQ(g.ia->ballAttractBits, c.bits) << c.pulls;
    EXPECT_EQ(Pulls(g.Outward(9)), c.pulls);
  }
}

TEST(PointMagnetTest, SwitchingFollowsTheOwner) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  auto* modeA = g.t->Get<VXResourceOwner>("modeA");
  // setStrength while off only stores.
  g.t->Call<float>("ia", "setStrength", 0.2f);
  EXPECT_EQ(g.Body().strength, 0.0f);
  g.t->Call<VXVoid>("ia", "on");
  EXPECT_EQ(g.Body().strength, 0.2f);
  // A pause without release keeps the force; "off" then only clears State.
  modeA->Pause(false);
  EXPECT_TRUE(g.ia->State);
  g.t->Call<VXVoid>("ia", "off");
  EXPECT_EQ(g.Body().strength, 0.2f);
  // Continue applies the "off" issued during the pause, dropping the body's strength to 0.
  modeA->Continue();
  EXPECT_EQ(g.Body().strength, 0.0f);
  // A higher mode takes the magnet with release, and gives it back.
  g.t->Call<VXVoid>("ia", "on");
  // modeB's activation releases the magnet from ia, zeroing the body, while ia keeps State on and
  // reapplies 0.2 once modeB is deactivated.
  g.t->Call<VXVoid>("modeB", "activate");
  EXPECT_EQ(g.Body().strength, 0.0f);
  EXPECT_TRUE(g.ia->State);
  g.t->Call<VXVoid>("ib", "on");
  EXPECT_EQ(g.Body().strength, 0.3f);
  g.t->Call<VXVoid>("modeB", "deactivate");
  EXPECT_EQ(g.Body().strength, 0.2f);
}

TEST(PointMagnetTest, ATiltFollowsTheTiltFlags) {
  struct Case {
    bool autoDisable, autoEnable;
    float during, after;
  };
  // The fields are tiltAutoDisable, tiltAutoEnable, and the body's strength during the tilt and
  // after TiltEnable. Only autoDisable zeroes the force, and autoEnable does not bring back a
  // strength the tilt already cleared.
  const Case cases[] = {
      {false, false, 0.2f, 0.2f},
      {false, true, 0.2f, 0.2f},
      {true, false, 0.0f, 0.0f},
      // The tilt cleared the applied strength: nothing comes back.
      {true, true, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Game g({std::string("mg.tiltAutoDisable = ") + (c.autoDisable ? "True" : "False"),
            std::string("mg.tiltAutoEnable = ") + (c.autoEnable ? "True" : "False")});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<float>("ia", "setStrength", 0.2f);
    g.t->Call<VXVoid>("ia", "on");
    g.mg->TiltDisable();
    EXPECT_EQ(g.Body().strength, c.during) << c.autoDisable << c.autoEnable;
    // Switching on while disabled sets the mask only.
    g.t->Call<std::int64_t>("ia", "setBallAttractBits", 6);
    EXPECT_EQ(g.Body().strength, c.during);
    EXPECT_EQ(g.Body().ballMask, 6u);
    g.mg->TiltEnable();
    EXPECT_EQ(g.Body().strength, c.after) << c.autoDisable << c.autoEnable;
  }
}

TEST(PointMagnetTest, ResetNarrowsTheMaskAndTheStateIsTheForce) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<std::int64_t>("ia", "setBallAttractBits", -1);
  g.t->Call<VXVoid>("ia", "on");
  // -1 sets all 32 mask bits; the reset later narrows the mask to 255.
  EXPECT_EQ(g.Body().ballMask, 0xFFFFFFFFu);
  EXPECT_EQ(g.mg->GetState(), 1);
  // The test expects a negative strength to read as state 0 and float state 0.
  g.t->Call<float>("ia", "setStrength", -0.1f);
  EXPECT_EQ(g.mg->GetState(), 0);
  EXPECT_EQ(g.mg->GetStateF(), 0.0f);
  g.t->table->Reset();
  EXPECT_EQ(g.Body().ballMask, 255u);
  EXPECT_EQ(g.Body().strength, 0.0f);
  // The interface is back at the script's values.
  EXPECT_FALSE(g.ia->State);
  EXPECT_EQ(g.ia->strength, 0.1f);
  EXPECT_EQ(g.ia->ballAttractBits, 255);
}

TEST(PointMagnetTest, AnInterfaceWithoutItsMagnetRefusesTheTable) {
  Game g({"ib.Resource = None"});
  EXPECT_FALSE(g.t->Ok());
  EXPECT_NE(g.t->error.find("ib\" has no \"Resource\""), std::string::npos) << g.t->error;
}

}  // namespace
