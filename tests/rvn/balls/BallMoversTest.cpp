/*
 * Tests the three ball mover classes, BallMoverNG, BallMover and DBG_BallMover, on one Table that
 * holds all of them. Each test calls their script slots with a ball index and then checks ball 0's
 * position, velocity and angular velocity, and the controller's left vibration strength. The
 * Movers fixture starts the game, runs two frames, then places ball 0 off any node with a known
 * velocity and spin and stops vibration. So each test starts from the same ball state, and any
 * vibration it sees comes from the slot it called.
 */
#include "rvn/balls/BallMovers.h"

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;

// The y used for every placed ball, so expected positions can repeat it.
constexpr float kR = 0.0135f;

struct Movers {
  std::unique_ptr<Table> t;
  // Both node movers stand on the playfield's node unless a line says else.
  explicit Movers(std::vector<std::string> lines) {
    // The default Geometry lines go first, so a test's own line for the same property comes later
    // and wins, as "mover_scaled" does below.
    lines.insert(lines.begin(),
                 {"ng.Geometry = \"mover_playfield\"", "mover.Geometry = \"mover_playfield\""});
    t = std::make_unique<Table>(
        std::vector<std::pair<std::string, std::string>>{
            {"ng", "BallMoverNG"}, {"mover", "BallMover"}, {"dbg", "DBG_BallMover"}},
        lines, 2);
    // On a refused table the constructor stops here but keeps t, so a test can still read
    // t->error.
    if (!t->Ok()) return;
    t->StartGame();
    t->Frames(2);
    // Ball 0 starts at (0.1, kR, 0.3) moving at (0.2, 0, 0.4). Tests compare against these numbers
    // to tell whether a slot moved, replaced or added to the velocity.
    t->Put(0, {0.1f, kR, 0.3f}, {0.2f, 0.0f, 0.4f});
    t->Ball().angularVelocity = Jy::Vector3_float(5.0f, 0.0f, 1.0f);
    // Clears whatever the game start set, so a later nonzero strength can only come from the slot
    // under test.
    t->table->GetController()->StopVibration();
  }
  // 65535 means a full-strength launch vibration and 0 means none, in every expectation below.
  std::uint32_t Vibration() const { return t->table->GetController()->GetLeftStrength(); }
};

// Compares each component to within 1e-5; `what` names the failing step.
void ExpectVector(const Jy::Tuple3_float& got, const Jy::Tuple3_float& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// With defaults, move puts the ball at the node at rest, with no spin and no vibration. Launch
// first does the same move, then sets 1 m/s along the node's X and vibrates at full strength.
TEST(BallMoversTest, BallMoverNGWithItsDefaultsPlacesAndLaunchesAlongTheNodesXAxis) {
  Movers m({"ng.Geometry = \"mover_playfield\""});
  ASSERT_TRUE(m.t->Ok()) << m.t->error;
  const Jy::Point3_float node = m.t->NodeAt("mover_playfield");
  m.t->Call("ng", "move", std::int64_t{0});
  ExpectVector(m.t->Ball().position, node, "move: at the node");
  ExpectVector(m.t->Ball().velocity, {0, 0, 0}, "move: at rest");
  ExpectVector(m.t->Ball().angularVelocity, {0, 0, 0}, "move: no spin");
  EXPECT_EQ(m.Vibration(), 0u);
  // Puts the ball back off the node, so the launch's own move to the node is visible.
  m.t->Put(0, {0.1f, kR, 0.3f}, {0.2f, 0.0f, 0.4f});
  m.t->Call("ng", "launch", std::int64_t{0});
  ExpectVector(m.t->Ball().position, node, "launch: from the node");
  ExpectVector(m.t->Ball().velocity, {1, 0, 0}, "launch: 1 m/s along X");
  EXPECT_EQ(m.Vibration(), 65535u);
  // The launch is the physics' from there.
  m.t->Frame();
  // One frame later the ball has moved on along +X, so the physics carries the launch.
  EXPECT_GT(m.t->Ball().position.x, node.x);
}

// With autoMoveBeforeLaunch off, the ball stays where it is. With autoStopVelocity off, the launch
// adds (1, 0, 0) to (0.2, 0, 0.4), giving (1.2, 0, 0.4). The spin is zeroed anyway, and
// launchVibration off leaves the strength at 0.
TEST(BallMoversTest, BallMoverNGCanAddToTheVelocityWhereTheBallIs) {
  Movers m({"ng.Geometry = \"mover_playfield\"", "ng.autoStopVelocity = False",
            "ng.autoMoveBeforeLaunch = False", "ng.launchVibration = False"});
  ASSERT_TRUE(m.t->Ok()) << m.t->error;
  m.t->Call("ng", "launch", std::int64_t{0});
  ExpectVector(m.t->Ball().position, {0.1f, kR, 0.3f}, "stays");
  ExpectVector(m.t->Ball().velocity, {1.2f, 0.0f, 0.4f}, "added");
  ExpectVector(m.t->Ball().angularVelocity, {0, 0, 0}, "spin stopped");
  EXPECT_EQ(m.Vibration(), 0u);
  // stopVelocity and stopAngularVelocity touch only their own velocity.
  m.t->Ball().angularVelocity = Jy::Vector3_float(1.0f, 2.0f, 3.0f);
  m.t->Call("ng", "stopVelocity", std::int64_t{0});
  ExpectVector(m.t->Ball().velocity, {0, 0, 0}, "stopVelocity");
  ExpectVector(m.t->Ball().angularVelocity, {1, 2, 3}, "spin kept");
  m.t->Call("ng", "stopAngularVelocity", std::int64_t{0});
  ExpectVector(m.t->Ball().angularVelocity, {0, 0, 0}, "stopAngularVelocity");
}

// On the scaled node the speed is exactly launchPower 2 or Power 3, so the axis's scale does not
// change the speed.
TEST(BallMoversTest, AScaledAxisStillLaunchesAtTheGivenSpeed) {
  Movers m({"ng.Geometry = \"mover_scaled\"", "ng.launchPower = 2.0", "mover.Geometry = \"mover_scaled\"",
            "mover.Power = 3.0"});
  ASSERT_TRUE(m.t->Ok()) << m.t->error;
  m.t->Call("ng", "launch", std::int64_t{0});
  ExpectVector(m.t->Ball().velocity, {2, 0, 0}, "BallMoverNG");
  m.t->Call("mover", "launch", std::int64_t{0});
  ExpectVector(m.t->Ball().velocity, {3, 0, 0}, "BallMover");
}

// setLaunchPower 3 replaces launchPower 1.5 for the launch, and Reset brings 1.5 back. On
// "mover_lane" the launch axis points along -Z.
TEST(BallMoversTest, SetLaunchPowerLastsUntilTheNextReset) {
  Movers m({"ng.Geometry = \"mover_lane\"", "ng.launchPower = 1.5"});
  ASSERT_TRUE(m.t->Ok()) << m.t->error;
  m.t->Call<float>("ng", "setLaunchPower", 3.0f);
  m.t->Call("ng", "launch", std::int64_t{0});
  ExpectVector(m.t->Ball().velocity, {0, 0, -3}, "up the lane");
  m.t->table->Reset();
  EXPECT_FLOAT_EQ(m.t->Get<BallMoverNG>("ng")->launchPower, 1.5f);
}

TEST(BallMoversTest, BallMoverJustLaunchLeavesTheBallWhereItIsOnlyWithPower) {
  struct Case {
    const char* name;
    bool justLaunch;
    float power;
    const char* slot;
    bool atNode;
    bool vibrates;
  };
  // justLaunch keeps the ball in place only for launch with power; move still goes to the node
  // without vibrating. With Power 0, launch acts like move, at the node with no vibration, whether
  // or not justLaunch is set.
  const Case cases[] = {
      {"justLaunch launch", true, 2.0f, "launch", false, true},
      {"justLaunch move", true, 2.0f, "move", true, false},
      {"plain launch", false, 2.0f, "launch", true, true},
      {"launch without power", false, 0.0f, "launch", true, false},
      {"justLaunch without power", true, 0.0f, "launch", true, false},
  };
  for (const Case& c : cases) {
    Movers m({"mover.Geometry = \"mover_playfield\"",
              std::string("mover.justLaunch = ") + (c.justLaunch ? "True" : "False"),
              "mover.Power = " + std::to_string(c.power)});
    ASSERT_TRUE(m.t->Ok()) << m.t->error;
    m.t->Call("mover", c.slot, std::int64_t{0});
    const Jy::Point3_float at = c.atNode ? m.t->NodeAt("mover_playfield") : Jy::Point3_float(0.1f, kR, 0.3f);
    ExpectVector(m.t->Ball().position, at, c.name);
    // Launch expects Power along X; move expects rest.
    const float speed = std::string(c.slot) == "launch" ? c.power : 0.0f;
    ExpectVector(m.t->Ball().velocity, {speed, 0, 0}, c.name);
    ExpectVector(m.t->Ball().angularVelocity, {0, 0, 0}, c.name);
    EXPECT_EQ(m.Vibration(), c.vibrates ? 65535u : 0u) << c.name;
  }
}

// DBG_BallMover reads Pos_X, Pos_Y and Pos_Z in centimetres, so 10, 5 and -20 place the ball at
// (0.1, 0.05, -0.2). It clears velocity and spin, keeps the orientation, and vibrates only when
// Power is above 0.
TEST(BallMoversTest, DebugMoverPutsTheBallAtCentimetreCoordinatesAtRest) {
  for (const float power : {0.0f, 1.0f}) {
    Movers m(
        {"dbg.Pos_X = 10.0", "dbg.Pos_Y = 5.0", "dbg.Pos_Z = -20.0", "dbg.Power = " + std::to_string(power)});
    ASSERT_TRUE(m.t->Ok()) << m.t->error;
    // The orientation before the launch, so the check can show the launch keeps it.
    const Jy::Quaternion_float turned = m.t->Ball().orientation;
    m.t->Call("dbg", "launch", std::int64_t{0});
    ExpectVector(m.t->Ball().position, {0.1f, 0.05f, -0.2f}, "placed");
    ExpectVector(m.t->Ball().velocity, {0, 0, 0}, "no velocity");
    ExpectVector(m.t->Ball().angularVelocity, {0, 0, 0}, "no spin");
    EXPECT_EQ(m.t->Ball().orientation.w, turned.w);
    EXPECT_EQ(m.Vibration(), power > 0.0f ? 65535u : 0u);
  }
}

// Indices -1, 2 and 40 make every move and launch slot, and stopVelocity, leave ball 0's put state
// alone and start no vibration.
TEST(BallMoversTest, SlotsNamingNoBallDoNothing) {
  Movers m({"ng.Geometry = \"mover_playfield\"", "mover.Geometry = \"mover_playfield\"", "mover.Power = 1.0",
            "dbg.Power = 1.0"});
  ASSERT_TRUE(m.t->Ok()) << m.t->error;
  for (const std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{40}}) {
    for (const char* object : {"ng", "mover", "dbg"}) {
      for (const char* slot : {"move", "launch"}) m.t->Call(object, slot, index);
    }
    m.t->Call("ng", "stopVelocity", index);
  }
  ExpectVector(m.t->Ball().position, {0.1f, kR, 0.3f}, "untouched");
  ExpectVector(m.t->Ball().velocity, {0.2f, 0.0f, 0.4f}, "untouched");
  EXPECT_EQ(m.Vibration(), 0u);
}

// A Geometry naming a node the model lacks refuses the table with this exact message.
TEST(BallMoversTest, ANodeTheModelLacksRefusesTheTable) {
  Movers m({"ng.Geometry = \"mover_nowhere\""});
  EXPECT_EQ(m.t->error, "the ball mover \"Table.ng\" has no node \"mover_nowhere\" in the table model");
}

}  // namespace
