#include "rvn/bumper/VariTarget.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

constexpr float kR = 0.0135f;
// The demo table's variable target: its face at x = 0.44 across z = 0.3,
// pushed towards +x.
constexpr float kFaceX = 0.44f;
constexpr float kZ = 0.3f;

struct Game {
  std::vector<std::pair<std::string, std::string>> objects = {
      {"vt", "VariTarget"}, {"mode", "ResourceOwner"}, {"vi", "VariTargetInterface"}};
  std::vector<std::string> lines = {"vt.geometry = \"varitarget\"",
                                    "vt.velocity = 0.5",
                                    "vt.maxDistance = 0.02",
                                    "vt.lockTime = 0.2",
                                    "vi.Owner = mode",
                                    "vi.Resource = vt"};
  std::unique_ptr<Table> t;
  VXVariTarget* vt = nullptr;
  VariTargetInterface* vi = nullptr;

  explicit Game(const std::vector<std::string>& more = {}) {
    MechanismsTest::Watch(
        "vi",
        {{"hit", "v"}, {"targetLocked", "v"}, {"peek", "f"}, {"targetUnlocked", "v"}, {"posUpTo0", "f"}},
        objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    if (!t->Ok()) return;
    vt = t->Get<VXVariTarget>("vt");
    vi = t->Get<VariTargetInterface>("vi");
    t->StartGame();
    t->Put(0, {0.05f, kR, 0.1f}, {0, 0, 0});
    t->Frames(2);
    t->Call("mode", "activate");
    t->Call("vi", "setOn");
    TakeLog();
  }
  Physics::VariTarget& Body() { return *vt->GetBody(); }
  // Rolls the ball into the target's face from 1 mm away.
  void Throw(float speed) { t->Put(0, {kFaceX - kR - 0.001f, kR, kZ}, {speed, 0, 0}); }
  // The signals of one frame, "posUpTo0" left out.
  Strings FrameEvents() {
    t->Frame();
    Strings events;
    for (const std::string& e : TakeLog())
      if (e.rfind("vi_posUpTo0", 0) != 0) events.push_back(e);
    return events;
  }
};

TEST(VariTargetTest, OnlyAContactFasterThanVelocityIsAHit) {
  for (const auto& [speed, hit] : {std::pair{0.45f, false}, {0.55f, true}}) {
    Game g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.Throw(speed);
    bool seen = false;
    for (int i = 0; i < 5; ++i)
      for (const std::string& e : g.FrameEvents()) seen = seen || e == "vi_hit";
    EXPECT_EQ(seen, hit) << speed;
    // Either push moves the target; only the faster one is reported.
    EXPECT_GT(g.Body().displacement, 0.0f) << speed;
  }
}

TEST(VariTargetTest, APushIsReportedAtItsFurthestPointThenClosedAFrameLater) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Throw(1.0f);
  Strings events;
  float furthest = 0.0f;
  int outFrames = 0, posReports = 0;
  for (int i = 0; i < 60; ++i) {
    g.t->Frame();
    if (g.Body().displacement > 0.0f) ++outFrames;
    furthest = std::max(furthest, g.Body().displacement);
    for (const std::string& e : TakeLog()) {
      if (e.rfind("vi_posUpTo0", 0) == 0) {
        ++posReports;
      } else {
        events.push_back(std::to_string(i) + " " + e);
      }
    }
  }
  ASSERT_GT(furthest, 0.0f);
  // posUpTo0 in every processed frame the target was out, and back at rest
  // by the end.
  EXPECT_EQ(posReports, outFrames);
  EXPECT_EQ(g.Body().displacement, 0.0f);
  ASSERT_EQ(events.size(), 4u) << ::testing::PrintToString(events);
  const int lockFrame = std::stoi(events[1]);
  char peek[32];
  std::snprintf(peek, sizeof(peek), " vi_peek %.3f", static_cast<double>(furthest));
  EXPECT_EQ(events[0].substr(events[0].find(' ')), " vi_hit");
  EXPECT_EQ(events[1], std::to_string(lockFrame) + " vi_targetLocked");
  EXPECT_EQ(events[2], std::to_string(lockFrame) + peek);
  EXPECT_EQ(events[3], std::to_string(lockFrame + 1) + " vi_targetUnlocked");
}

TEST(VariTargetTest, AHitWhileHeldAtTheLimitStaysLocked) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  Physics::VariTarget& body = g.Body();
  // Held at the limit, a fresh hit seen in the same frame.
  body.displacement = body.maxDistance;
  body.lockTimer = 0.5f;
  g.vi->Hitted = true;
  g.t->table->ProcessQueue(kProcessResourceInterfaces, 1.0f / 60.0f);
  EXPECT_EQ(TakeLog(), (Strings{"vi_targetLocked", "vi_peek 0.020", "vi_posUpTo0 0.020"}));
  // The new hit keeps the report open for as long as the body holds.
  g.vi->Hitted = true;
  for (int i = 0; i < 2; ++i) {
    g.t->table->ProcessQueue(kProcessResourceInterfaces, 1.0f / 60.0f);
    EXPECT_EQ(TakeLog(), (Strings{"vi_posUpTo0 0.020"}));
    EXPECT_TRUE(g.vi->Locked);
  }
  body.lockTimer = -1.0f;
  g.t->table->ProcessQueue(kProcessResourceInterfaces, 1.0f / 60.0f);
  EXPECT_EQ(TakeLog(), (Strings{"vi_targetUnlocked", "vi_posUpTo0 0.020"}));
}

TEST(VariTargetTest, SlotsActOnlyWhileTheOwnerRuns) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  Physics::VariTarget& body = g.Body();
  auto* mode = g.t->Get<VXResourceOwner>("mode");
  body.lockTimer = 0.5f;
  mode->Pause(false);
  g.t->Call<VXVoid>("vi", "unlock");
  g.t->Call<float>("vi", "setStrength", 50.0f);
  EXPECT_EQ(body.lockTimer, 0.5f);
  EXPECT_EQ(body.strength, 200.0f);
  // Switched off by the pause; "set" true is kept for Continue.
  EXPECT_FALSE(g.vi->processEnabled);
  g.t->Call<bool>("vi", "setOff");
  g.t->Call<bool>("vi", "set", true);
  EXPECT_FALSE(g.vi->processEnabled);
  mode->Continue();
  EXPECT_TRUE(g.vi->processEnabled);
  g.t->Call<VXVoid>("vi", "unlock");
  g.t->Call<float>("vi", "setStrength", 50.0f);
  g.t->Call<float>("vi", "setLockTime", 0.25f);
  EXPECT_EQ(body.lockTimer, -1.0f);
  EXPECT_EQ(body.strength, 50.0f);
  EXPECT_EQ(body.lockTime, 0.25f);
  // The properties keep the script's values.
  EXPECT_EQ(g.vt->strength, 200.0f);
  EXPECT_EQ(g.vt->lockTime, 0.2f);
  // After a reset nothing is reported until processing is switched on.
  body.displacement = 0.01f;
  g.t->table->Reset();
  EXPECT_FALSE(g.vi->processEnabled);
  g.t->Frame();
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST(VariTargetTest, AnInterfaceWithoutItsTargetOrOwnerRefusesTheTable) {
  for (const char* line : {"vi.Resource = None", "vi.Owner = None"}) {
    Game g({line});
    EXPECT_FALSE(g.t->Ok()) << line;
    EXPECT_NE(g.t->error.find("vi\" has no"), std::string::npos) << g.t->error;
  }
}

}  // namespace
