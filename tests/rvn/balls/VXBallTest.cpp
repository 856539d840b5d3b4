/*
 * Checks VXBall and its related objects on small tables built from script lines: index assignment
 * and load refusals, the values passed to the physics ball, setMass, resets with slow boxes,
 * pendulum constraints, saved states and collision effects. Balls makes b0, b1 and so on with
 * optional index lines; Table loads the objects and lines, and error holds the refusal text when
 * loading fails. Most checks read the fields of the physics ball that each VXBall returns through
 * GetPhysicsBall.
 */
#include "rvn/balls/VXBall.h"

#include <cmath>
#include <limits>

#include "rvn/balls/VelocityEffects.h"
#include "table/physics/Ball.h"
#include "tests/rvn/balls/BallsTestTable.h"

namespace {

using BallsTest::Table;
using Objects = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Balls b0, b1, ... with the index lines given ("" for no index).
Table Balls(const std::vector<std::string>& indices, Objects more = {}, Lines lines = {}) {
  // lines is taken by value and extended with one index line per non-empty entry; an empty entry
  // writes no line, so that ball is left to take an index from the table.
  Objects objects;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::string name = "b" + std::to_string(i);
    objects.emplace_back(name, "Ball");
    if (!indices[i].empty()) lines.push_back(name + ".index = " + indices[i]);
  }
  objects.insert(objects.end(), more.begin(), more.end());
  return Table(objects, lines);
}

// In the case {"1", ""}, the ball without an index takes the free index 0. A gap (0 and 2), a
// duplicate and 32 are refused with the texts given. On success, every ball is found at its index,
// has a physics ball, and sets one bit of the in-game mask; three balls make a mask of (1 << 3) -
// 1 = 7.
TEST(VXBall, IndicesAreGivenInOrderAndPhysicsBallsComeOnlyWithoutGaps) {
  struct Case {
    std::vector<std::string> indices;
    std::vector<std::int64_t> expected;  // the index each ball ends with
    const char* refusal;                 // empty: the table loads
  };
  const Case cases[] = {
      {{"", "", ""}, {0, 1, 2}, ""},
      {{"2", "0", "1"}, {2, 0, 1}, ""},
      {{"1", ""}, {1, 0}, ""},
      {{"0", "2"}, {0, 2}, "no ball has the index 1, so the balls above it never join the game"},
      {{"1", "1"}, {1, 1}, "two balls have the index 1"},
      {{"32"}, {32}, "a ball's index 32 is outside 0 to 31"},
  };
  for (const Case& c : cases) {
    Table t = Balls(c.indices);
    EXPECT_EQ(t.error, c.refusal) << c.indices.size();
    if (!t.Ok()) continue;
    for (std::size_t i = 0; i < c.indices.size(); ++i) {
      auto* ball = t.Get<VXBall>(("b" + std::to_string(i)).c_str());
      EXPECT_EQ(ball->index, c.expected[i]);
      EXPECT_EQ(t.table->GetBall(ball->index), ball);
      EXPECT_NE(ball->GetPhysicsBall(), nullptr);
    }
    EXPECT_EQ(t.table->GetPhysicsBallCount(), static_cast<std::int32_t>(c.indices.size()));
    EXPECT_EQ(t.table->GetInGameMask(), (1u << c.indices.size()) - 1u);
  }
}

// Mass 200 gives an inverse mass of 1000 / 200 = 5, and radius 0.02 gives an inverse inertia of 1
// / (0.4 · 0.02²). b1's negative mass and zero radius leave the default values of a freshly
// constructed Physics::Ball.
TEST(VXBall, ThePhysicsBallTakesTheBallsValuesAndItsOwnForUnusableOnes) {
  Table t = Balls({"", ""}, {},
                  {"b0.Mass = 200.0", "b0.Radius = 0.02", "b0.ballMaterialID = 3",
                   "b0.defaultRestitutionCoefficient = 0.5", "b0.gravityMultiplier = 2.0", "b1.Mass = -1.0",
                   "b1.Radius = 0.0"});
  ASSERT_TRUE(t.Ok()) << t.error;
  const Physics::Ball& a = *t.Get<VXBall>("b0")->GetPhysicsBall();
  EXPECT_FLOAT_EQ(a.inverseMass, 5.0f);
  EXPECT_FLOAT_EQ(a.radius, 0.02f);
  EXPECT_FLOAT_EQ(a.inverseInertia, 1.0f / (0.4f * 0.02f * 0.02f));
  EXPECT_EQ(a.material, 3);
  EXPECT_FLOAT_EQ(a.restitutionMultiplier, 0.5f);
  EXPECT_FLOAT_EQ(a.gravityMultiplier, 2.0f);
  const Physics::Ball& b = *t.Get<VXBall>("b1")->GetPhysicsBall();
  const Physics::Ball fresh;
  EXPECT_EQ(b.inverseMass, fresh.inverseMass);
  EXPECT_EQ(b.radius, fresh.radius);
  EXPECT_EQ(b.inverseInertia, fresh.inverseInertia);
}

// getMass reports through the "mass" signal, which recorder m logs with one float. After 0.08 is
// set, zero, negative, NaN and infinite values are all ignored and 0.08 stays. The Mass property
// keeps 120, and a table reset leaves the reported 0.08 in place.
TEST(VXBall, SetMassChangesThePhysicsBallUntilTheNextRegistrationNotTheProperty) {
  Objects more;
  Lines lines = {"b0.connect(\"mass\", m, \"f\")"};
  more.emplace_back("m", "Rec");
  Table t = Balls({""}, more, lines);
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* ball = t.Get<VXBall>("b0");
  const struct {
    float value;
    const char* mass;
  } cases[] = {{0.08f, "m 0.08"},
               {0.0f, "m 0.08"},
               {-2.0f, "m 0.08"},
               {std::numeric_limits<float>::quiet_NaN(), "m 0.08"},
               {std::numeric_limits<float>::infinity(), "m 0.08"}};
  for (const auto& c : cases) {
    BallsTest::TakeLog();
    StockTest::Call(ball, "setMass", c.value);
    StockTest::Call(ball, "getMass");
    EXPECT_EQ(BallsTest::TakeLog(), std::vector<std::string>{c.mass}) << c.value;
  }
  EXPECT_EQ(ball->Mass, 120.0f);
  t.table->Reset();
  StockTest::Call(ball, "getMass");
  EXPECT_EQ(BallsTest::TakeLog(), std::vector<std::string>{"m 0.08"});
}

// On reset, b0 takes its default slow box's v0 to v2 as linear damping, with physics on. b1 has no
// slow box and physics off; its hand-set linear damping goes back to 0, while the angular damping
// it was given stays at 7.
TEST(VXBall, AResetTakesTheDefaultSlowOrNoDampingAndThePhysicsDefault) {
  Table t = Balls({"", ""}, {{"slow", "SlowBox"}},
                  {"slow.v0 = 0.5", "slow.v1 = 0.25", "slow.v2 = 0.125", "b0.defaultSlow = slow",
                   "b1.defaultPhysics = False"});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* a = t.Get<VXBall>("b0");
  auto* b = t.Get<VXBall>("b1");
  b->GetPhysicsBall()->linearDamping[1] = 9.0f;
  b->GetPhysicsBall()->angularDamping[2] = 7.0f;
  t.table->Reset();
  EXPECT_EQ(a->GetPhysicsBall()->linearDamping[0], 0.5f);
  EXPECT_EQ(a->GetPhysicsBall()->linearDamping[1], 0.25f);
  EXPECT_EQ(a->GetPhysicsBall()->linearDamping[2], 0.125f);
  EXPECT_TRUE(a->GetPhysicsBall()->physicsOn);
  EXPECT_EQ(b->GetPhysicsBall()->linearDamping[1], 0.0f);
  EXPECT_EQ(b->GetPhysicsBall()->angularDamping[2], 7.0f) << "the spin damping is the script's";
  EXPECT_FALSE(b->GetPhysicsBall()->physicsOn);
}

// Indices -1, 2 and 2^40 name no ball and change nothing. Index 1 sets up b1 from v0 and
// angular_v1, and angular_v2, not set by the script, gives 0.025.
TEST(VXBall, ASlowBoxSetsUpTheBallOfItsIndexAndIgnoresOthers) {
  Table t = Balls({"", ""}, {{"slow", "SlowBox"}}, {"slow.v0 = 0.5", "slow.angular_v1 = 0.75"});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* slow = t.Get<SlowBox>("slow");
  for (const std::int64_t missing : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{1} << 40})
    StockTest::Call(slow, "setup", missing);
  StockTest::Call(slow, "setup", std::int64_t{1});
  const Physics::Ball& untouched = *t.Get<VXBall>("b0")->GetPhysicsBall();
  const Physics::Ball& set = *t.Get<VXBall>("b1")->GetPhysicsBall();
  EXPECT_EQ(untouched.linearDamping[0], 0.0f);
  EXPECT_EQ(set.linearDamping[0], 0.5f);
  EXPECT_EQ(set.angularDamping[1], 0.75f);
  EXPECT_EQ(set.angularDamping[2], 0.025f);
}

// Attaching ball 1 twice and then the missing ball 7 leaves one constraint on ball 1; Attached
// reads 2 for ball 1 and 0 when nothing hangs. A captured ball drops out of the in-game mask,
// leaving 1 (b0 only). The ball takes at most four constraints, so p5 is refused. p1's reset
// removes one constraint and uncaptures the ball, restoring the mask to 3 while three constraints
// remain.
TEST(VXBall, APendulumCapturesItsBallsUpToFourConstraintsAndItsResetReleasesThem) {
  Table t = Balls({"", ""}, {{"p1", "PendulumBallConstraint"},
                             {"p2", "PendulumBallConstraint"},
                             {"p3", "PendulumBallConstraint"},
                             {"p4", "PendulumBallConstraint"},
                             {"p5", "PendulumBallConstraint"}});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* p1 = t.Get<VXPendulumBallConstraint>("p1");
  auto* ball = t.Get<VXBall>("b1");
  StockTest::Call(p1, "attach", std::int64_t{1});
  StockTest::Call(p1, "attach", std::int64_t{1});  // already hanging
  StockTest::Call(p1, "attach", std::int64_t{7});  // no such ball
  EXPECT_EQ(p1->Attached, 2);
  EXPECT_TRUE(ball->Captured);
  EXPECT_TRUE(ball->GetPhysicsBall()->captured);
  EXPECT_EQ(ball->GetPhysicsBall()->constraintCount, 1);
  EXPECT_EQ(t.table->GetInGameMask(), 1u);
  for (const char* name : {"p2", "p3", "p4", "p5"})
    StockTest::Call(t.Get<VXPendulumBallConstraint>(name), "attach", std::int64_t{1});
  EXPECT_EQ(ball->GetPhysicsBall()->constraintCount, 4);
  EXPECT_EQ(t.Get<VXPendulumBallConstraint>("p5")->Attached, 0) << "a fifth constraint is refused";
  StockTest::Call(p1, "reset");
  EXPECT_EQ(p1->Attached, 0);
  EXPECT_EQ(ball->GetPhysicsBall()->constraintCount, 3);
  EXPECT_FALSE(ball->Captured);
  EXPECT_EQ(t.table->GetInGameMask(), 3u);
}

// A normal Save and Load bring back physics off, the pendulum's ball, its capture and the mask. In
// hot-seat save mode, the loaded state leaves these as they were changed after saving.
TEST(VXBall, AStateKeepsPhysicsCaptureAndPendulumExceptInHotseatSaveMode) {
  Table t = Balls({"", ""}, {{"p", "PendulumBallConstraint"}});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* a = t.Get<VXBall>("b0");
  auto* p = t.Get<VXPendulumBallConstraint>("p");
  a->Onphysics(false);
  StockTest::Call(p, "attach", std::int64_t{1});
  const auto saved = t.Save();
  a->Onphysics(true);
  StockTest::Call(p, "reset");
  ASSERT_TRUE(t.Load(saved));
  EXPECT_FALSE(a->GetPhysicsBall()->physicsOn);
  EXPECT_EQ(p->Attached, 2);
  EXPECT_TRUE(t.Get<VXBall>("b1")->Captured);
  EXPECT_EQ(t.table->GetInGameMask(), 1u);

  // A player's state in a hot-seat game leaves the table's balls alone.
  t.table->SetHotseatSaveMode(true);
  const auto player = t.Save();
  a->Onphysics(true);
  StockTest::Call(p, "reset");
  ASSERT_TRUE(t.Load(player));
  EXPECT_TRUE(a->GetPhysicsBall()->physicsOn);
  EXPECT_EQ(p->Attached, 0);
  EXPECT_FALSE(t.Get<VXBall>("b1")->Captured);
}

// Used as the table's third argument, it moves the "spark" descriptor to material index 3, so its
// effect is expected in slot 3 of each ball's effect slots.
void NameEffects(VXTable& table) {
  auto* spark = static_cast<MaterialPhysicsDescriptor*>(table.FindObjectByShortID(VXStr::Ref("spark")));
  spark->materialIndex = 3;
}

// The first frame gives slot 3 the descriptor's 0.7 threshold. A request without ball trails turns
// it to kEffectsOffThreshold on the next frame, and asking for kBallTrails again brings back 0.7;
// slot 0, which no descriptor names, keeps the default slot threshold.
TEST(VXBall, CollisionEffectsFollowTheBallTrailsFlag) {
  Table t({{"b", "Ball"}, {"spark", "MaterialPhysicsDescriptor"}, {"plain", "MaterialPhysicsDescriptor"}},
          {"spark.collisionParticleFxName = \"sparks\"", "spark.collisionParticleThresholdVelocity = 0.7"},
          &NameEffects);
  ASSERT_TRUE(t.Ok()) << t.error;
  const Physics::Ball& ball = *t.Get<VXBall>("b")->GetPhysicsBall();
  t.Frame();  // the first frame hands out the profile's flags
  EXPECT_FLOAT_EQ(ball.materialFxSlots[3].threshold, 0.7f);
  t.table->SetArcadeFxRequest(0);
  t.Frame();
  EXPECT_EQ(ball.materialFxSlots[3].threshold, VXBall::kEffectsOffThreshold);
  EXPECT_EQ(ball.materialFxSlots[0].threshold, Physics::Ball::EffectSlot().threshold) << "no effect named";
  t.table->SetArcadeFxRequest(ArcadeFX::kBallTrails);
  t.Frame();
  EXPECT_FLOAT_EQ(ball.materialFxSlots[3].threshold, 0.7f);
}

}  // namespace
