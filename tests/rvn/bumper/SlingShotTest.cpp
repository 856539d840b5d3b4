/*
 * Exercises the left SlingShot: the size of its kick, how hits and contacts reach its two
 * interfaces, its disabled and tilted thresholds, how its callback list follows owner modes, and
 * which scripts the table refuses. Sling collects the objects and script lines and adds watchers
 * that log the sling's and interfaces' signals. Game builds the Table from them, starts it, places
 * the balls away from the sling and empties the log. Tests then fire a ball at the face, step
 * frames until it rebounds and read TakeLog for what was signalled.
 */
#include "rvn/bumper/SlingShot.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

constexpr float kR = 0.0135f;
// The left slingshot's face: world x, and the z of its first half's origin
// (the band runs up the table, −z, from there; the second half starts
// slingHalfLength further up).
constexpr float kFaceX = 0.125f;
constexpr float kOriginZ = 0.8f;

// The left slingshot with two interfaces of one mode, everything watched.
struct Sling {
  // Each pair is a script name and its type; both interfaces share the one mode.
  std::vector<std::pair<std::string, std::string>> objects = {{"sling", "SlingShot"},
                                                              {"mode", "ResourceOwner"},
                                                              {"i1", "SlingShotInterface"},
                                                              {"i2", "SlingShotInterface"}};
  std::vector<std::string> lines = {"sling.geometry1 = \"sling_left_1\"",
                                    "sling.geometry2 = \"sling_left_2\"",
                                    "sling.Animation = \"sling_left\"",
                                    "sling.Clipname = \"kick\"",
                                    "sling.randomness = 0.0",
                                    "sling.processEnabled = True",
                                    "i1.Owner = mode",
                                    "i1.Resource = sling",
                                    "i2.Owner = mode",
                                    "i2.Resource = sling"};
  explicit Sling(const std::vector<std::string>& more = {},
                 const std::vector<std::pair<std::string, std::string>>& moreObjects = {}) {
    objects.insert(objects.end(), moreObjects.begin(), moreObjects.end());
    // Watch receives objects and lines so it can add what logs each listed signal, as "sling_hit"
    // or "i1_contact 1"; it runs before the extra lines are appended.
    MechanismsTest::Watch("sling", {{"hit", "v"}}, objects, lines);
    MechanismsTest::Watch("i1", {{"hit", "v"}, {"contact", "c"}}, objects, lines);
    MechanismsTest::Watch("i2", {{"hit", "v"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
  }
};

struct Game {
  // s is declared before t, so it is built first and t reads its finished objects and lines.
  Sling s;
  Table t;
  SlingShot* sling = nullptr;
  explicit Game(const std::vector<std::string>& more = {}, int balls = 1,
                const std::vector<std::pair<std::string, std::string>>& moreObjects = {})
      : s(more, moreObjects), t(s.objects, s.lines, balls) {
    if (!t.Ok()) return;
    sling = t.Get<SlingShot>("sling");
    t.StartGame();
    // Balls start at rest in a row along x at z 0.1, 4 cm apart; two frames run before the log is
    // emptied of startup messages.
    for (int i = 0; i < balls; ++i) t.Put(i, {0.05f + 0.04f * static_cast<float>(i), kR, 0.1f}, {0, 0, 0});
    t.Frames(2);
    TakeLog();
  }
  // Sends the ball at the face, f metres along the band from the first
  // half's origin, at 1 m/s.
  void Throw(int ball, float f) { t.Put(ball, {kFaceX + kR + 0.01f, kR, kOriginZ - f}, {-1.0f, 0, 0}); }
  // Frames until the ball moves away from the face (at most 20).
  void UntilBack(int ball = 0) {
    // Stops once velocity.x turns positive, or after 20 frames if it never does.
    for (int i = 0; i < 20 && t.Ball(ball).velocity.x <= 0.0f; ++i) t.Frame();
  }
};

TEST(SlingShotTest, TheKickIsBaseStrengthPlusPositionTimesStrengthAlongZ) {
  struct Case {
    float base, strength, f;
  };
  // The expected extra x speed for each case is 0.8 + 0.03·0.8 = 0.824, 0.2 + 0.02·10 = 0.4, and
  // 0.5 + 0.04·0 = 0.5 m/s.
  const Case cases[] = {{0.8f, 0.8f, 0.03f}, {0.2f, 10.0f, 0.02f}, {0.5f, 0.0f, 0.04f}};
  for (const Case& c : cases) {
    float vx[2] = {};
    float vz[2] = {};
    for (int kick = 0; kick < 2; ++kick) {
      Game g({"sling.base_strength = " + std::to_string(c.base),
              "sling.strength = " + std::to_string(c.strength)});
      ASSERT_TRUE(g.t.Ok()) << g.t.error;
      // The passive wall's bounce is the reference.
      if (kick == 0) g.t.Call("sling", "disable");
      // Throw places the ball 1 cm clear of the face at z = kOriginZ - f, because the band runs
      // towards -z, moving at 1 m/s towards -x.
      g.Throw(0, c.f);
      g.UntilBack();
      vx[kick] = g.t.Ball().velocity.x;
      vz[kick] = g.t.Ball().velocity.z;
    }
    EXPECT_NEAR(vx[1] - vx[0], c.base + c.f * c.strength, 0.02f) << c.base << " " << c.strength;
    // The kick adds nothing along z.
    EXPECT_NEAR(vz[1] - vz[0], 0.0f, 0.02f);
  }
}

TEST(SlingShotTest, BothHalvesInOneFrameGiveOneHitOneClipAndOneActivatedEach) {
  Game g({}, 2);
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  g.t.Call("mode", "activate");
  g.t.Call("i1", "setOn");
  // The second setOn of i2 adds no second entry, so the list holds two.
  g.t.Call("i2", "setOn");
  g.t.Call("i2", "setOn");
  ASSERT_EQ(g.sling->Callbacks.count, 2);
  g.Throw(0, 0.025f);                               // the first half
  g.Throw(1, DemoTable::slingHalfLength + 0.025f);  // the second
  Strings log;
  // Frames run until the first logged signal, at most 20.
  for (int i = 0; i < 20 && log.empty(); ++i) {
    g.t.Frame();
    log = TakeLog();
  }
  // Confirms the loop ended on a firing rather than on its frame limit.
  ASSERT_TRUE(g.sling->GetHalf(0)->hit || !log.empty());
  // The hit and the calls, then every contact: the second half's first.
  ASSERT_GE(log.size(), 5u);
  // One hit for both halves, then each watched interface's hit in list order; i2 watches no
  // contact, so every contact line is i1's.
  EXPECT_EQ((Strings{log[0], log[1], log[2]}), (Strings{"sling_hit", "i1_hit", "i2_hit"}));
  // The test expects the contact reports to begin with "i1_contact 1" and end with "i1_contact 0".
  EXPECT_EQ(log[3], "i1_contact 1");
  EXPECT_EQ(log.back(), "i1_contact 0");
  EXPECT_GT(g.t.Ball(0).velocity.x, 0.5f);
  EXPECT_GT(g.t.Ball(1).velocity.x, 0.5f);
}

TEST(SlingShotTest, AFiringWhileTheClipPlaysKicksWithoutAHit) {
  Game g({}, 2);
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  g.Throw(0, 0.03f);
  g.UntilBack(0);
  EXPECT_EQ(TakeLog(), Strings{"sling_hit"});
  // The clip runs 0.2 s: a second ball kicked at once raises nothing.
  g.Throw(1, 0.03f);
  g.UntilBack(1);
  EXPECT_GT(g.t.Ball(1).velocity.x, 0.9f);
  EXPECT_TRUE(TakeLog().empty());
  // After the clip the next firing hits again.
  g.t.Frames(15);
  g.Throw(1, 0.03f);
  g.UntilBack(1);
  EXPECT_EQ(TakeLog(), Strings{"sling_hit"});
}

TEST(SlingShotTest, ADisabledSlingshotReportsContactsButNeverKicks) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  g.t.Call("mode", "activate");
  g.t.Call("i1", "setOn");
  g.t.Call("sling", "disable");
  // Disabling sets ActVelocity to kDisabledKick; contacts are still reported, every line reading
  // "i1_contact 0".
  EXPECT_EQ(g.sling->ActVelocity, SlingShot::kDisabledKick);
  g.Throw(0, 0.03f);
  g.UntilBack();
  const Strings log = TakeLog();
  ASSERT_FALSE(log.empty());
  for (const std::string& line : log) EXPECT_EQ(line, "i1_contact 0");
  // A wall of the rubber material bounces the ball back slower than it came.
  EXPECT_LT(g.t.Ball().velocity.x, 1.0f);
  g.t.Call("sling", "enable");
  // enable restores the threshold of 0.001.
  EXPECT_FLOAT_EQ(g.sling->ActVelocity, 0.001f);
}

TEST(SlingShotTest, TiltDisablesTheKickAndItsEndEnablesIt) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  NudgeManager* nudge = g.t.Get<NudgeManager>("nudge");
  // During the tilt the test checks half 0's kick threshold and half 1's report threshold; after
  // FullReset it checks half 1's kick threshold and ActVelocity.
  nudge->TiltActivated(false);
  EXPECT_EQ(g.sling->GetHalf(0)->kickThreshold, SlingShot::kDisabledKick);
  EXPECT_EQ(g.sling->GetHalf(1)->reportThreshold, 0.0f);
  nudge->FullReset();
  EXPECT_FLOAT_EQ(g.sling->GetHalf(1)->kickThreshold, 0.001f);
  EXPECT_FLOAT_EQ(g.sling->ActVelocity, 0.001f);
}

TEST(SlingShotTest, InterfacesFollowTheirOwnersRunningPausingAndContinuing) {
  // "high" holds the slingshot exclusively and pauses "mode" while it runs.
  Game g({"high.priority = 10", "ih.Owner = high", "ih.Resource = sling", "ih.Exclusive = True"}, 1,
         {{"high", "ResourceOwner"}, {"ih", "SlingShotInterface"}});
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  // Wishes while the owner does not run are only remembered.
  g.t.Call("i1", "setOn");
  EXPECT_EQ(g.sling->Callbacks.count, 0);
  EXPECT_TRUE(g.t.Get<SlingShotInterface>("i1")->LastProcessEnabled);
  g.t.Call("mode", "activate");
  g.t.Call("i1", "setOn");
  // Repeated setOn keeps a single entry.
  g.t.Call("i1", "setOn");
  ASSERT_EQ(g.sling->Callbacks.count, 1);
  g.t.Call("high", "activate");
  EXPECT_TRUE(g.t.Get<VXResourceOwner>("mode")->IsPaused());
  EXPECT_EQ(g.sling->Callbacks.count, 0);
  // Deactivating high continues mode, which puts i1 back in the list.
  g.t.Call("high", "deactivate");
  ASSERT_EQ(g.sling->Callbacks.count, 1);
  EXPECT_EQ(g.sling->Callbacks[0], g.t.Get<SBInterfaceBase>("i1"));
  // A table reset empties the list and switches every interface off.
  g.t.table->Reset();
  EXPECT_EQ(g.sling->Callbacks.count, 0);
  EXPECT_FALSE(g.t.Get<SlingShotInterface>("i1")->processEnabled);
}

TEST(SlingShotTest, ASavedCallbacksListDropsNoneRepeatsAndForeignObjects) {
  Game g;
  ASSERT_TRUE(g.t.Ok()) << g.t.error;
  SBInterfaceBase* i1 = g.t.Get<SBInterfaceBase>("i1");
  SBInterfaceBase* i2 = g.t.Get<SBInterfaceBase>("i2");
  g.t.Call("mode", "activate");
  g.t.Call("i1", "setOn");
  g.t.Call("i2", "setOn");
  // A state whose list also holds a repeat, a none and an object of another
  // type.
  g.sling->Callbacks.removeAll();
  g.sling->Callbacks.add(i1);
  g.sling->Callbacks.add(nullptr);
  g.sling->Callbacks.add(i1);
  g.sling->Callbacks.add(reinterpret_cast<SBInterfaceBase*>(g.t.Get<VXTarget>("mode")));
  g.sling->Callbacks.add(i2);
  const auto saved = g.t.Save();
  g.sling->Callbacks.removeAll();
  // The load keeps i1 and i2 in that order and drops the null, the repeat and the mode object.
  ASSERT_TRUE(g.t.Load(saved));
  ASSERT_EQ(g.sling->Callbacks.count, 2);
  EXPECT_EQ(g.sling->Callbacks[0], i1);
  EXPECT_EQ(g.sling->Callbacks[1], i2);
}

TEST(SlingShotTest, TablesWithoutTheRequiredPartsAreRefusedNamingTheObject) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> objects;
    std::vector<std::string> lines;
    const char* error;
  };
  const std::vector<std::string> halves = {"s.geometry1 = \"sling_left_1\"",
                                           "s.geometry2 = \"sling_left_2\""};
  // with puts both geometry lines in front of the given ones.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), halves.begin(), halves.end());
    return more;
  };
  // Errors are compared exactly: a missing animation, a clip "shake" absent from the animation, a
  // missing node sling_left_9, and interfaces lacking Resource or Owner. The third case writes its
  // own geometry lines instead of using with.
  const Case cases[] = {
      {{{"s", "SlingShot"}}, with({}), "the kicker \"Table.s\" has no animation \"\""},
      {{{"s", "SlingShot"}},
       with({"s.Animation = \"sling_left\"", "s.Clipname = \"shake\""}),
       "the kicker \"Table.s\" has no clip \"shake\" in its animation"},
      {{{"s", "SlingShot"}},
       {"s.Animation = \"sling_left\"", "s.Clipname = \"kick\"", "s.geometry1 = \"sling_left_1\"",
        "s.geometry2 = \"sling_left_9\""},
       "the kicker \"Table.s\" has no node \"sling_left_9\" in the table model"},
      {{{"s", "SlingShot"}, {"m", "ResourceOwner"}, {"i", "SlingShotInterface"}},
       with({"s.Animation = \"sling_left\"", "s.Clipname = \"kick\"", "i.Owner = m"}),
       "the interface \"Table.i\" has no Resource"},
      {{{"s", "SlingShot"}, {"i", "SlingShotInterface"}},
       with({"s.Animation = \"sling_left\"", "s.Clipname = \"kick\"", "i.Resource = s"}),
       "the interface \"Table.i\" has no Owner"},
  };
  for (const Case& c : cases) {
    Table t(c.objects, c.lines);
    EXPECT_EQ(t.error, c.error);
  }
}

}  // namespace
