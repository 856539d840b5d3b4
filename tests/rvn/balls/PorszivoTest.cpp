// Ball vacuums on the demo game: the tail at (0.26, 0.0135, 0.8), the head
// 0.6 m up the table at (0.26, 0.0135, 0.2).

#include "rvn/balls/Porszivo.h"

#include <cmath>
#include <tuple>

#include "telemetry/BallTrackingTelemetry.h"
#include "tests/rvn/balls/BallHelpersTestTable.h"

namespace {

using BallsTest::DemoGame;
using BallsTest::HelperGame;
using Strings = std::vector<std::string>;

constexpr float kDegree = 3.14159265f / 180.0f;

// The server's factor for one test, put back after it.
class ServerFactor {
 public:
  explicit ServerFactor(float value) : saved_(PlatformLib::ParameterPorszivoFactor().Get()) {
    PlatformLib::ParameterPorszivoFactor().Set(value);
  }
  ~ServerFactor() { PlatformLib::ParameterPorszivoFactor().Set(saved_); }

 private:
  float saved_;
};

std::unique_ptr<DemoGame> VacuumGame(const std::vector<std::string>& extra = {}) {
  std::vector<std::pair<std::string, std::string>> objects = {{"vac", "Porszivo"}};
  std::vector<std::string> lines = {"vac.Head = \"vacuum_head\"", "vac.Tail = \"vacuum_tail\"",
                                    "vac.processEnabled = True"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  BallsTest::Watch("vac", {{"corrected", "i"}}, objects, lines);
  return HelperGame(objects, lines);
}

// Puts ball 1 1.0 m from the tail, 1° off the tail-to-head line as seen
// from the head, moving at `speed` with a direction `off` degrees further
// round from the direction to the head (so off + 1 degrees from the line).
// Answers the unit direction to the head.
Jy::Vector3_float Aim(DemoGame& g, float speed, float off) {
  const Jy::Point3_float head = g.NodePosition("vacuum_head");
  const float l = 0.6f * std::cos(kDegree) + std::sqrt(0.36f * std::cos(kDegree) * std::cos(kDegree) + 0.64f);
  const Jy::Point3_float at(head.x + l * std::sin(kDegree), head.y, head.z + l * std::cos(kDegree));
  g.Place(1, at);
  const float angle = (1.0f + off) * kDegree;
  g.Ball(1).velocity = Jy::Vector3_float(-std::sin(angle) * speed, 0.0f, -std::cos(angle) * speed);
  return Jy::Vector3_float(-std::sin(kDegree), 0.0f, -std::cos(kDegree));
}

TEST(Porszivo, TurnsANearlyAimedFastBallExactlyAtTheHead) {
  struct Case {
    float speed;
    float off;  // degrees from the direction to the head (the line is 1° further)
    bool handled;
    bool corrected;
  };
  const Case cases[] = {
      {3.0f, 2.0f, true, true},     // 2° and 3°: turned
      {3.0f, -1.0f, true, false},   // 1° off the head (0° off the line): already aimed, the pass ends
      {1.5f, 2.0f, false, false},   // not faster than the limit
      {1.51f, 2.0f, true, true},    //
      {3.0f, 2.6f, false, false},   // outside the tail cone
      {3.0f, -4.5f, false, false},  // within the tail cone of the head's direction, not of the line
  };
  for (const Case& c : cases) {
    auto g = VacuumGame();
    ASSERT_TRUE(g->Ok()) << g->error;
    const Jy::Vector3_float toHead = Aim(*g, c.speed, c.off);
    const Jy::Vector3_float before = g->Ball(1).velocity;
    BallsTest::TakeLog();
    EXPECT_EQ(g->Get<Porszivo>("vac")->Process(), c.handled) << c.speed << " " << c.off;
    const Jy::Vector3_float after = g->Ball(1).velocity;
    if (c.corrected) {
      EXPECT_NEAR(after.x, toHead.x * c.speed, 1e-5f);
      EXPECT_NEAR(after.z, toHead.z * c.speed, 1e-5f);
      EXPECT_EQ(BallsTest::TakeLog(), Strings{"corrected 1"});
    } else {
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.z, before.z);
      EXPECT_TRUE(BallsTest::TakeLog().empty());
    }
  }
}

TEST(Porszivo, TheDistanceBandIsStrict) {
  // Limits whose squares are exact, as the defaults' are not in floats.
  auto g = VacuumGame({"vac.minDistance = 12.5", "vac.maxDistance = 50.0"});
  ASSERT_TRUE(g->Ok()) << g->error;
  const Jy::Point3_float tail = g->NodePosition("vacuum_tail");
  for (const float offset : {0.125f, -0.5f}) {
    g->Place(1, Jy::Point3_float(tail.x, tail.y, tail.z + offset));
    g->Ball(1).velocity = Jy::Vector3_float(0.1f, 0.0f, -3.0f);
    EXPECT_FALSE(g->Get<Porszivo>("vac")->Process()) << offset;
  }
  g->Place(1, Jy::Point3_float(tail.x, tail.y, tail.z - 0.25f));
  g->Ball(1).velocity = Jy::Vector3_float(0.1f, 0.0f, -3.0f);
  EXPECT_TRUE(g->Get<Porszivo>("vac")->Process()) << "inside the band";
}

TEST(Porszivo, TheServerFactorScalesTheTailConesAndAResetReadsItAgain) {
  struct Case {
    float server;
    float factor;
  };
  for (const Case c : {Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{2.5f, 1.0f}, Case{0.5f, 0.5f}}) {
    ServerFactor server(c.server);
    auto g = VacuumGame();
    ASSERT_TRUE(g->Ok()) << g->error;
    auto* vac = g->Get<Porszivo>("vac");
    EXPECT_EQ(vac->GetFactor(), c.factor) << c.server;
    Aim(*g, 3.0f, 2.0f);
    EXPECT_EQ(vac->Process(), c.factor == 1.0f) << "2° is inside only the full cone";
    Aim(*g, 3.0f, -1.0f);
    EXPECT_TRUE(vac->Process()) << "an aimed ball ends the pass whatever the factor";
  }
  auto g = VacuumGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* vac = g->Get<Porszivo>("vac");
  StockTest::Call(vac, "setFactor", 0.0f);
  Aim(*g, 3.0f, 2.0f);
  EXPECT_FALSE(vac->Process()) << "the slot closes the cones at once";
  StockTest::Call(vac, "disableProcess");
  g->table->Reset();
  EXPECT_EQ(vac->GetFactor(), 1.0f);
  EXPECT_TRUE(vac->processEnabled) << "back to its value at initialisation";
  EXPECT_TRUE(vac->Process());
}

TEST(Porszivo, APropertySetLaterIsConvertedToo) {
  auto g = VacuumGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* vac = g->Get<Porszivo>("vac");
  vac->HeadAngleThreshold = 0.5f;  // degrees, as the script writes it
  BallsTest::TakeLog();
  Aim(*g, 3.0f, -1.0f);  // 1° off the head: no longer counts as aimed
  EXPECT_TRUE(vac->Process());
  EXPECT_EQ(BallsTest::TakeLog(), Strings{"corrected 1"});
}

TEST(Porszivo, ABallExactlyAtTheHeadEndsThePass) {
  auto g = VacuumGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  // What earlier tests left in the log is not this pass's.
  BallsTest::TakeLog();
  g->Place(1, g->NodePosition("vacuum_head"));
  g->Ball(1).velocity = Jy::Vector3_float(0.0f, 0.0f, -3.0f);
  EXPECT_TRUE(g->Get<Porszivo>("vac")->Process());
  EXPECT_EQ(g->Ball(1).velocity.z, -3.0f);
  EXPECT_TRUE(BallsTest::TakeLog().empty());
}

TEST(Porszivo, TheTableAsksItsVacuumsInPriorityOrderUntilOneHandlesTheFrame) {
  std::vector<std::pair<std::string, std::string>> objects = {{"late", "Porszivo"},
                                                              {"early", "Porszivo"},
                                                              {"off", "Porszivo"},
                                                              {"late_hit", "Rec"},
                                                              {"early_hit", "Rec"}};
  std::vector<std::string> lines;
  for (const auto& [name, priority, on] : {std::tuple{"late", "5", "True"}, std::tuple{"early", "-3", "True"},
                                           std::tuple{"off", "-9", "False"}}) {
    const std::string n = name;
    lines.insert(lines.end(), {n + ".Head = \"vacuum_head\"", n + ".Tail = \"vacuum_tail\"",
                               n + ".priority = " + priority, n + ".processEnabled = " + on});
  }
  lines.push_back("late.connect(\"corrected\", late_hit, \"i\")");
  lines.push_back("early.connect(\"corrected\", early_hit, \"i\")");
  auto g = HelperGame(objects, lines);
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* late = g->Get<Porszivo>("late");
  auto* early = g->Get<Porszivo>("early");
  auto* off = g->Get<Porszivo>("off");
  const auto& list = g->table->GetPorszivoList();
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list[0], static_cast<TableVacuum*>(off));
  EXPECT_EQ(list[1], static_cast<TableVacuum*>(early));
  EXPECT_EQ(list[2], static_cast<TableVacuum*>(late));
  EXPECT_EQ(early->GetVacuumIndex(), off->GetVacuumIndex() + 1);
  EXPECT_EQ(late->GetVacuumIndex(), early->GetVacuumIndex() + 1);

  BallsTest::TakeLog();
  Aim(*g, 3.0f, 2.0f);
  g->table->ProcessPorszivo();
  EXPECT_EQ(BallsTest::TakeLog(), Strings{"early_hit 1"}) << "the first to handle the frame ends it";
  StockTest::Call(early, "disableProcess");
  Aim(*g, 3.0f, 2.0f);
  g->table->ProcessPorszivo();
  EXPECT_EQ(BallsTest::TakeLog(), Strings{"late_hit 1"});
  StockTest::Call(late, "disableProcess");
  Aim(*g, 3.0f, 2.0f);
  const Jy::Vector3_float velocity = g->Ball(1).velocity;
  for (int frame = 0; frame < 3; ++frame) g->table->ProcessPorszivo();
  EXPECT_EQ(g->Ball(1).velocity.x, velocity.x) << "no vacuum works";
  EXPECT_TRUE(BallsTest::TakeLog().empty());
}

}  // namespace
