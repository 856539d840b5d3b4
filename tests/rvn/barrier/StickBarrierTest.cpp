/*
 * Checks the stick barrier: a free ball that moves less than a few millimetres for the time-out (7
 * s here) is reported through Escaped and, while autoEscapeHandle is on, hidden and replaced
 * through bm.hideBall and launcher.autoLaunchNeed, with its position sent to the ballSearch
 * telemetry event. The fixture builds a table of two balls, the barrier, an aura sensor, a legal
 * sensor and an arm, adds watches that write each of those script calls into the BallsTest log,
 * and steps the table in 20 ms frames. A ball inside a legal sensor, touching a StickExempt body,
 * captured or with physics off is never timed, while a ball that leaves the aura escapes at once.
 * Sensor masks carry one bit per ball index, so 0x1 is ball 0 and 0x2 is ball 1.
 */
#include "rvn/barrier/StickBarrier.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/balls/VXBall.h"
#include "table/physics/Ball.h"
#include "table/physics/RigidBody.h"
#include "telemetry/TelemetryHandler.h"
#include "tests/rvn/balls/BallsTestTable.h"
#include "vornix/stock/Timer.h"

namespace {

using BallsTest::FakeSensor;
using BallsTest::Table;

// A flipper whose body's contacts of the frame the test sets.
class Arm : public VXTargetClass<Arm, VXTarget>, public StickExempt {
 public:
  // The body reported as exempt; a ball in its contact list is not timed, which the flipper case
  // sets up every frame.
  Physics::RigidBody body;
  static void DescribeType(VXTypeBuilder<Arm>& type) { type.Name("Arm").Implements<StickExempt>(); }
  Physics::RigidBodyBase* GetStickExemptBody() override { return &body; }
};

// Notes every ball-search position.
struct Searches {
  std::vector<Jy::Vector3_float> positions;
  // Subscribed for as long as the object lives, and bound to this object, so every search position
  // ends up in its own list.
  PlatformLib::EventHandler<void(const Jy::Vector3_float&)> handler{
      TelemetryHandler::Get()->ballSearch,
      Jy::Delegate<void(const Jy::Vector3_float&)>::create<Searches, &Searches::On>(*this)};
  void On(const Jy::Vector3_float& p) { positions.push_back(p); }
};

// Seconds per frame: 50 frames a second, so the 7 s time-out is 350 frames.
constexpr float kFrame = 0.02f;

class StickBarrierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBarrierTypes();
    VXRegisterTypes<Arm>();
  }

  // Two balls, the barrier "stick", the sensors "aura" and "legal", and the
  // escapes noted; balls placed at rest, not captured.
  Table Make(const std::vector<std::string>& more = {}) {
    std::vector<std::pair<std::string, std::string>> objects = {
        {"b0", "Ball"},         {"b1", "Ball"},          {"stick", "StickBarrier"},
        {"aura", "FakeSensor"}, {"legal", "FakeSensor"}, {"arm", "Arm"}};
    // Binds the aura and the legal sensor to the barrier; a test's extra lines come after these,
    // for example to turn autoEscapeHandle off.
    std::vector<std::string> lines = {"stick.Aura = aura", "stick.LegalSensor_2 = legal"};
    lines.insert(lines.end(), more.begin(), more.end());
    // Each watch logs the named call with its argument, as in "Escaped 0".
    BallsTest::Watch("stick", {{"Escaped", "i"}}, objects, lines);
    BallsTest::Watch("bm", {{"hideBall", "i"}}, objects, lines);
    BallsTest::Watch("launcher", {{"autoLaunchNeed", "v"}}, objects, lines);
    Table t(objects, lines);
    EXPECT_TRUE(t.Ok()) << t.error;
    if (!t.Ok()) return t;
    for (const char* name : {"b0", "b1"}) {
      VXBall* ball = t.Get<VXBall>(name);
      // Uncaptured and with physics on, both balls can be timed; TakeLog then clears whatever was
      // logged during loading.
      ball->BallCaptured(false);
      ball->GetPhysicsBall()->physicsOn = true;
    }
    Ball(t, 0).position = Jy::Point3_float(0.1f, 0.2f, 0.0f);
    Ball(t, 1).position = Jy::Point3_float(0.3f, 0.4f, 0.0f);
    BallsTest::TakeLog();
    return t;
  }
  static Physics::Ball& Ball(Table& t, int i) { return *t.table->GetBall(i)->GetPhysicsBall(); }
  // Frames until the first log entry, at most limit; -1 for none.
  static int FramesUntilLog(Table& t, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      t.Frame(kFrame);
      if (!BallsTest::Log().empty()) return frame;
    }
    return -1;
  }
};

TEST_F(StickBarrierTest, ABallStillForTheTimeOutEscapesAndIsReplaced) {
  Searches searches;
  Table t = Make();
  // Ball 1 keeps moving; ball 0 rests.
  int frame = 0;
  for (; frame < 400 && BallsTest::Log().empty(); ++frame) {
    // Moving 10 mm every frame keeps ball 1 from ever counting as still.
    Ball(t, 1).position.x += 0.01f;
    t.Frame(kFrame);
  }
  // The smoothed position settles within a few tenths of a second first.
  EXPECT_GE(frame * kFrame, 7.0f);
  // 7.0 to 7.5 s is frames 350 to 375.
  EXPECT_LE(frame * kFrame, 7.5f);
  EXPECT_EQ(BallsTest::TakeLog(), (std::vector<std::string>{"Escaped 0", "hideBall 0", "autoLaunchNeed"}));
  ASSERT_EQ(searches.positions.size(), 1u);
  // The search is sent for the point where ball 0 rested.
  EXPECT_FLOAT_EQ(searches.positions[0].x, 0.1f);
  EXPECT_FLOAT_EQ(searches.positions[0].y, 0.2f);
}

TEST_F(StickBarrierTest, WithoutAutoEscapeTheScriptAloneHearsItAndTheBallEscapesAgain) {
  Table t = Make({"stick.autoEscapeHandle = False"});
  // With ball 1 frozen, ball 0 is timed again after its first escape, so the second escape comes
  // one time-out later, 7 s give or take three frames.
  Ball(t, 1).physicsOn = false;
  const int first = FramesUntilLog(t, 400);
  // With auto-escape off, only Escaped is logged: no hideBall and no autoLaunchNeed.
  EXPECT_EQ(BallsTest::TakeLog(), std::vector<std::string>{"Escaped 0"});
  const int second = FramesUntilLog(t, 400);
  EXPECT_EQ(BallsTest::TakeLog(), std::vector<std::string>{"Escaped 0"});
  EXPECT_NEAR(second * kFrame, 7.0f, 3 * kFrame);
  EXPECT_GT(first, 0);
}

TEST_F(StickBarrierTest, ExemptBallsAreNeverTimed) {
  struct Case {
    const char* what;
    void (*each)(Table&);
  };
  const Case cases[] = {
      {"inside a legal sensor", [](Table& t) { t.Get<FakeSensor>("legal")->Put(0x1); }},
      {"touching a flipper every frame",
       [](Table& t) {
         Physics::RigidBody& body = t.Get<Arm>("arm")->body;
         body.contacts.removeAll();
         body.contacts.add().ball = &Ball(t, 0);
       }},
      {"captured", [](Table& t) { t.Get<VXBall>("b0")->Captured = true; }},
      {"physics off", [](Table& t) { Ball(t, 0).physicsOn = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t = Make();
    Ball(t, 1).physicsOn = false;
    // 500 frames is 10 s, past the time-out, and the exemption is applied again before every
    // frame.
    for (int frame = 0; frame < 500; ++frame) {
      c.each(t);
      t.Frame(kFrame);
    }
    EXPECT_TRUE(BallsTest::TakeLog().empty());
  }
}

TEST_F(StickBarrierTest, EnteringALegalSensorCancelsARunningTimer) {
  Table t = Make();
  Ball(t, 1).physicsOn = false;
  // 100 frames is 2 s, so ball 0's timer is running but has not yet fired.
  for (int frame = 0; frame < 100; ++frame) t.Frame(kFrame);
  Timer* timer = t.Get<StickBarrier>("stick")->GetStickTimer(0);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->processEnabled);
  t.Get<FakeSensor>("legal")->Put(0x1);
  t.Frame(kFrame);
  // Entering the sensor clears the alarm time to 0, and the legal mask records bit 0, ball 0.
  EXPECT_EQ(timer->GetAlarmTime(), 0.0f);
  EXPECT_EQ(t.Get<StickBarrier>("stick")->GetLegalMask(), 0x1u);
}

TEST_F(StickBarrierTest, LeavingTheAuraEscapesAtOnceEvenInsideALegalSensor) {
  Table t = Make();
  // Ball 1 is in the legal sensor and both balls are in the aura; clearing bit 1 from the aura
  // escapes ball 1 in the next frame, with no time-out and despite the legal sensor.
  t.Get<FakeSensor>("legal")->Put(0x2);
  t.Get<FakeSensor>("aura")->Put(0x3);
  t.Frame(kFrame);
  t.Get<FakeSensor>("aura")->Put(0x1);
  t.Frame(kFrame);
  EXPECT_EQ(BallsTest::TakeLog(), (std::vector<std::string>{"Escaped 1", "hideBall 1", "autoLaunchNeed"}));
}

TEST_F(StickBarrierTest, CreepingLessThanThreeMillimetresEscapes) {
  Table t = Make();
  Ball(t, 1).physicsOn = false;
  // Where the smoothing starts, so nothing settles first; then the ball
  // creeps 3 mm over the whole time-out.
  Ball(t, 0).position = Jy::Point3_float(0.0f, 0.0f, 0.0f);
  int frame = 0;
  for (; frame < 400 && BallsTest::Log().empty(); ++frame) {
    // 0.003 / 350 m per frame adds up to 3 mm over the 350 frames of the time-out, too little to
    // restart the timer.
    Ball(t, 0).position.x += 0.003f / 350.0f;
    t.Frame(kFrame);
  }
  const std::vector<std::string> log = BallsTest::TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Escaped 0");
}

TEST_F(StickBarrierTest, ANewTimeOutRestartsRunningTimersOnly) {
  Table t = Make();
  Ball(t, 1).physicsOn = false;
  for (int frame = 0; frame < 250; ++frame) t.Frame(kFrame);  // 5 s timed
  auto* stick = t.Get<StickBarrier>("stick");
  // Ball 0's running timer restarts at 2 s and fires about 2 s later, while ball 1's idle timer,
  // named after the object and the ball index, stays off.
  stick->OnsetStickTimeout(2.0f);
  Timer* idle = stick->GetStickTimer(1);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(StockTest::Text(idle->GetName()), "Table.stick_BallStickTimer1");
  EXPECT_FALSE(idle->processEnabled);
  const int frames = FramesUntilLog(t, 400);
  EXPECT_NEAR(frames * kFrame, 2.0f, 2 * kFrame);
  // The table's reset restores the configured time-out.
  t.table->Reset();
  EXPECT_EQ(stick->stickTimeOut, 7.0f);
}

TEST_F(StickBarrierTest, ResettingABallOutsideTheListIsIgnored) {
  Table t = Make();
  auto* stick = t.Get<StickBarrier>("stick");
  // The table has two balls, so each of these indices lies outside the list; none of the calls
  // disturbs ball 0, which still escapes.
  for (const std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{31}, INT64_MAX}) {
    stick->OnresetBallStickTimer(index);
  }
  Ball(t, 1).physicsOn = false;
  EXPECT_GT(FramesUntilLog(t, 400), 0);
}

}  // namespace

namespace {

TEST(StickBarrierRequired, ATableWithoutOneIsRefused) {
  RegisterBarrierTypes();
  BallsTest::Game game;
  // With the game's required flag false and no StickBarrier in the script, loading fails with this
  // error.
  game.required = false;
  BallsTest::Table t({{"b0", "Ball"}}, {}, nullptr, game);
  EXPECT_EQ(t.error, "the table script has no \"StickBarrier\" object");
}

}  // namespace
