// The velocity effects and the pendulum on the demo table's running game:
// real model nodes, real physics.

#include "rvn/balls/VelocityEffects.h"

#include <cmath>

#include "tests/rvn/balls/DemoGameTable.h"

namespace {

using BallsTest::DemoGame;

float Distance(const Jy::Point3_float& a, const Jy::Point3_float& b) { return (a - b).length(); }

// Each of the demo table's three balls has radius 0.0135, an inverse mass of 1000 / 120, and a
// shadow height of 0.001.
TEST(DemoGame, TheBallsTakeTheirValuesAndShadowFromTheSkeletonAndTheModel) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  EXPECT_EQ(g.table->GetPhysicsBallCount(), 3);
  for (std::int64_t i = 0; i < 3; ++i) {
    const Physics::Ball& ball = g.Ball(i);
    EXPECT_FLOAT_EQ(ball.radius, 0.0135f) << i;
    EXPECT_FLOAT_EQ(ball.inverseMass, 1000.0f / 120.0f) << i;
    EXPECT_FLOAT_EQ(g.table->GetBall(i)->GetShadowHeight(), 0.001f) << i;
  }
}

TEST(DemoGame, ANodeTheModelLacksRefusesTheTableNamingTheObject) {
  struct Case {
    std::string (*edit)(std::string);
    const char* refusal;
  };
  // Each edit rewrites the table's script text; 6 and 8 are the lengths of "\"belt\"" and
  // "\"bumper\"" with their quotes, so the whole quoted name is replaced. The refusal names the
  // object and the missing node.
  const Case cases[] = {
      {[](std::string s) { return s.replace(s.find("\"belt\""), 6, "\"nowhere\""); },
       "the moving surface \"Table.belt\" has no node \"nowhere\" in the table model"},
      {[](std::string s) { return s.replace(s.find("\"bumper\""), 8, "\"nowhere\""); },
       "the explosion \"Table.blast\" has no centre \"nowhere\" in the table model"},
  };
  for (const Case& c : cases) {
    DemoGame g(c.edit);
    EXPECT_EQ(g.error, c.refusal);
  }
}

TEST(DemoGame, SetVelocityGivesTheSurfaceASpeedAlongItsOwnXAxis) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  auto* belt = g.Get<RawVelocityController>("belt");
  Physics::Collider& body = *belt->GetBody();
  EXPECT_EQ(body.reportThreshold, 0.0f) << "every contact is registered";
  const Jy::Matrix3x4c_float modelPose = body.pose;
  struct Case {
    Jy::Vector3_float axisX;  // the body's X column
    float value;
    Jy::Vector3_float velocity;
  };
  // The set velocity is 2 · value along the normalised X column. For example, an axis of (2, 0, 0)
  // normalises to (1, 0, 0), and a value of -1 gives (-2, 0, 0). A zero axis leaves the body
  // following its node, with no velocity.
  const Case cases[] = {
      {{0.0f, 0.0f, 1.0f}, 0.5f, {0.0f, 0.0f, 1.0f}},    // the model's belt
      {{0.0f, 0.0f, 3.0f}, 0.5f, {0.0f, 0.0f, 1.0f}},    // a scaled node: the axis is normalised
      {{2.0f, 0.0f, 0.0f}, -1.0f, {-2.0f, 0.0f, 0.0f}},  // backwards
      {{0.0f, 0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}},    // no axis: left alone
  };
  for (const Case& c : cases) {
    // Onreset clears the previous case's velocity and node following before the pose is edited.
    belt->Onreset();
    body.pose.c[0] = c.axisX.x;
    body.pose.c[1] = c.axisX.y;
    body.pose.c[2] = c.axisX.z;
    StockTest::Call(belt, "setVelocity", c.value);
    EXPECT_FLOAT_EQ(body.velocity.x, c.velocity.x) << c.axisX.z;
    EXPECT_FLOAT_EQ(body.velocity.y, c.velocity.y) << c.axisX.z;
    EXPECT_FLOAT_EQ(body.velocity.z, c.velocity.z) << c.axisX.z;
    EXPECT_EQ(body.followsNode, c.axisX.length() == 0.0f);
  }
  // With the model's pose back, a reset returns the body to following its node with zero velocity.
  body.pose = modelPose;
  StockTest::Call(belt, "reset");
  EXPECT_TRUE(body.followsNode);
  EXPECT_EQ(body.velocity.length(), 0.0f);
}

// The speed down the table (+Z, the way the table slopes) of a ball set on
// the belt after 10 frames with the belt at that setVelocity value.
float SpeedOnTheBelt(float value) {
  DemoGame g;
  EXPECT_TRUE(g.Ok()) << g.error;
  if (!g.Ok()) return 0.0f;
  auto* belt = g.Get<RawVelocityController>("belt");
  const Jy::Point3_float centre = g.NodePosition("belt");
  g.Place(0, Jy::Point3_float(centre.x, DemoTable::beltHeight + 0.0135f, centre.z));
  StockTest::Call(belt, "setVelocity", value);
  for (int frame = 0; frame < 10; ++frame) g.Frame();
  EXPECT_NEAR(g.Ball(0).position.y, DemoTable::beltHeight + 0.0135f, 0.001f) << "the ball stays on the belt";
  // The node never moved: the surface kept its own speed.
  EXPECT_FLOAT_EQ(belt->GetBody()->velocity.z, value * 2.0f);
  EXPECT_EQ(belt->GetBody()->followsNode, false);
  g.table->Reset();
  EXPECT_EQ(belt->GetBody()->velocity.length(), 0.0f);
  EXPECT_TRUE(belt->GetBody()->followsNode);
  return g.Ball(0).velocity.z;
}

TEST(DemoGame, AMovingSurfaceCarriesARestingBallAlongItsXAxisUntilReset) {
  // With the belt still, the ball rolls down the slope at more than 0.05. A value of 0.5 drives
  // the belt at 1 and must add over 0.1, and -0.5 must take as much away.
  const float still = SpeedOnTheBelt(0.0f);
  EXPECT_GT(still, 0.05f) << "the ball rolls down the table";
  EXPECT_GT(SpeedOnTheBelt(0.5f), still + 0.1f);
  EXPECT_LT(SpeedOnTheBelt(-0.5f), still - 0.1f);
}

TEST(DemoGame, AnExplosionPushesBallsInItsReachAwayFromItsCentre) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  auto* blast = g.Get<Explosion>("blast");  // radius 0.2 m, power 10 about the bumper
  const Jy::Point3_float c = g.NodePosition("bumper");
  struct Case {
    float maxZ;
    Jy::Vector3_float offsets[3];  // of the three balls from the centre
    Jy::Vector3_float pushes[3];   // the velocities they gain
  };
  // The push is 10 · (0.2 − d) away from the centre for a ball at distance d: 0.05 gives 1.5, and
  // 0.1 gives 1.0, split 0.6/0.8 for the offset (−0.06, 0.08). A ball at the centre, at exactly
  // 0.2, or at 0.3 gains nothing. With MaxZ_distance 0.01, the Z offsets 0.05 and −0.02 are out of
  // reach but 0.005 is not, and Z velocities are then left unchecked.
  const Case cases[] = {
      {999.0f,
       {{0.05f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.0f}},
       {{1.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}},
      {999.0f,
       {{0.0f, 0.0f, -0.1f}, {-0.06f, 0.0f, 0.08f}, {0.3f, 0.0f, 0.0f}},
       {{0.0f, 0.0f, -1.0f}, {-0.6f, 0.0f, 0.8f}, {0.0f, 0.0f, 0.0f}}},
      {0.01f,
       {{0.0f, 0.0f, 0.05f}, {0.05f, 0.0f, 0.005f}, {0.1f, 0.0f, -0.02f}},
       {{0.0f, 0.0f, 0.0f},
        {1.5f * 0.05f / std::sqrt(0.05f * 0.05f + 0.005f * 0.005f) *
             (0.2f - std::sqrt(0.05f * 0.05f + 0.005f * 0.005f)) / 0.15f,
         0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f}}},
  };
  for (const Case& k : cases) {
    blast->MaxZ_distance = k.maxZ;
    for (int i = 0; i < 3; ++i) g.Place(i, c + k.offsets[i]);
    StockTest::Call(blast, "explode");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(g.Ball(i).velocity.x, k.pushes[i].x, 1e-5f) << k.maxZ << " " << i;
      EXPECT_NEAR(g.Ball(i).velocity.y, k.pushes[i].y, 1e-5f) << k.maxZ << " " << i;
      if (k.maxZ > 1.0f) {
        EXPECT_NEAR(g.Ball(i).velocity.z, k.pushes[i].z, 1e-5f) << k.maxZ << " " << i;
      }
    }
  }
  // A pushed ball shakes the controller's left motor.
  g.table->GetController()->StopVibration();
  g.Place(0, c + Jy::Vector3_float(0.05f, 0.0f, 0.0f));
  StockTest::Call(blast, "explode");
  EXPECT_EQ(g.table->GetController()->GetLeftStrength(), 65535u);
}

TEST(DemoGame, APendulumHoldsABallBetweenItsLengths) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  auto* pendulum = g.Get<VXPendulumBallConstraint>("pendulum");  // 5 to 8 cm
  const Jy::Point3_float centre = g.NodePosition("pendulum_centre");
  // The ball starts once outside the 5 to 8 cm range (12 cm) and once inside it (2 cm). Every
  // frame must keep it within 1 mm of the range, and detaching puts it back into the in-game mask.
  for (const float start : {0.12f, 0.02f}) {
    g.Place(0, centre + Jy::Vector3_float(start, 0.0f, 0.0f));
    StockTest::Call(pendulum, "attach", std::int64_t{0});
    EXPECT_EQ(g.table->GetInGameMask() & 1u, 0u) << "a hanging ball is captured";
    for (int frame = 0; frame < 60; ++frame) {
      g.Frame();
      const float d = Distance(g.Ball(0).position, centre);
      ASSERT_GE(d, 0.05f - 1e-3f) << start << " " << frame;
      ASSERT_LE(d, 0.08f + 1e-3f) << start << " " << frame;
    }
    StockTest::Call(pendulum, "detach", std::int64_t{0});
    EXPECT_EQ(g.table->GetInGameMask() & 1u, 1u);
  }
}

TEST(DemoGame, ASlowBoxBringsAFloatingBallToExactlyZero) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  auto* slow = g.Get<SlowBox>("slow");
  // With v0 at 0.5 and gravity off for ball 1, the ball loses 0.5 of speed per second. Its 3-4-5
  // velocity of 0.01 falls to 0.005 after 0.01 s and reaches exactly zero within the 0.02 s frame.
  slow->v0 = 0.5f;
  slow->angular_v2 = 0.0f;
  StockTest::Call(slow, "setup", std::int64_t{1});
  StockTest::Call(g.table->GetBall(1), "setGravityMultiplier", 0.0f);
  // High above everything on the table.
  g.Place(1, Jy::Point3_float(0.26f, 0.5f, 0.5f));
  g.Ball(1).velocity = Jy::Vector3_float(0.006f, 0.0f, 0.008f);  // 1 cm/s: gone in 0.02 s
  g.Frame(0.01f);
  EXPECT_GT(g.Ball(1).velocity.length(), 0.0f);
  EXPECT_NEAR(g.Ball(1).velocity.length(), 0.005f, 2e-4f);
  g.Frame(0.02f);
  EXPECT_EQ(g.Ball(1).velocity.x, 0.0f);
  EXPECT_EQ(g.Ball(1).velocity.y, 0.0f);
  EXPECT_EQ(g.Ball(1).velocity.z, 0.0f);
  const Jy::Point3_float rest = g.Ball(1).position;
  // Once stopped, the ball must not move at all, so its position is compared for exact equality.
  g.Frame(0.02f);
  EXPECT_EQ(Distance(g.Ball(1).position, rest), 0.0f);
}

}  // namespace
