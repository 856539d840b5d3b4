// The ball-pair parameters, the speed keepers and the ball utilities on the
// demo table's running game: real balls, real physics.

#include <cmath>
#include <cstring>

#include "rvn/balls/BallCollisionParameters.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/BallUtilities.h"
#include "rvn/balls/SpeedKeepers.h"
#include "table/physics/Scene.h"
#include "tests/rvn/balls/BallHelpersTestTable.h"

namespace {

using BallsTest::DemoGame;
using BallsTest::HelperGame;
using Strings = std::vector<std::string>;

constexpr float kRadius = 0.0135f;

Physics::BallPairProperties& Pair(DemoGame& g, std::int32_t a, std::int32_t b) {
  // Pair (a, b) sits at a + ballMaterialCount * b in the scene's flat table, so (1, 2) and (2, 1)
  // are two different entries.
  return g.table->GetHost()->physicsScene.ballPairs[a + Physics::ballMaterialCount * b];
}

std::vector<Physics::Sfx> Sounds(const Physics::BallPairProperties& pair) {
  // Copies only the first soundCount entries, so unused slots never take part in a comparison.
  return std::vector<Physics::Sfx>(pair.sounds, pair.sounds + pair.soundCount);
}

// Parks every ball far apart on the playfield, at rest.
void Park(DemoGame& g) {
  // Puts balls 0, 1 and 2 at x = 0.1, 0.25 and 0.4, all at z = 0.15 and at rest, so no two of them
  // touch before a test moves one.
  for (std::int64_t i = 0; i < 3; ++i)
    g.Place(i, Jy::Point3_float(0.1f + 0.15f * static_cast<float>(i), kRadius, 0.15f));
}

// ---------------------------------------------------------------- pairs

std::unique_ptr<DemoGame> PairGame() {
  // Sets up one pair object for materials 1 and 2, with the sample "clack" as its collision sound.
  return HelperGame({{"clack", "Sample"}, {"pair", "BallCollisionParameters"}},
                    {"clack.sample = \"clack\"", "pair.material_0 = 1", "pair.material_1 = 2",
                     "pair.collisionSfx = clack"});
}

TEST(BallCollisionParameters, WritesThePairAndItsMirrorWithTheSampleSound) {
  auto g = PairGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  const Physics::Sfx clack = g->Get<SampleBase>("clack")->GetSfx();
  ASSERT_GE(clack, 0);
  // Both orders are checked because the object writes the mirror entry as well as the pair it
  // names.
  for (const auto& [a, b] : {std::pair{1, 2}, std::pair{2, 1}}) {
    const Physics::BallPairProperties& pair = Pair(*g, a, b);
    EXPECT_FLOAT_EQ(pair.restitution, 0.9f);
    EXPECT_FLOAT_EQ(pair.SfxMinVelocity, 0.05f);
    EXPECT_FLOAT_EQ(pair.SfxMaxVelocity, 2.0f);
    EXPECT_FLOAT_EQ(pair.SfxMinVolume, 0.05f);
    EXPECT_EQ(Sounds(pair), std::vector<Physics::Sfx>{clack}) << a << b;
  }
  // Pair (1, 1) is not named, so it keeps the scene's own values: no sounds and a maximum velocity
  // of 1.0.
  EXPECT_EQ(Pair(*g, 1, 1).soundCount, 0) << "other pairs keep the scene's defaults";
  EXPECT_FLOAT_EQ(Pair(*g, 1, 1).SfxMaxVelocity, 1.0f);
}

TEST(BallCollisionParameters, TwoBallsOfThePairHitWithItsSoundInEitherOrder) {
  struct Case {
    std::int64_t first, second;  // the materials of the moving ball and the one it hits
    float speed;                 // closing speed, m/s
    bool sound;
    float volume;
  };
  // The expected volume is the minimum volume 0.05 plus 0.95/1.95. At 1.0 m/s the ball has covered
  // 0.95 of the 1.95 m/s span between SfxMinVelocity 0.05 and SfxMaxVelocity 2.0.
  const Case cases[] = {
      {1, 2, 1.0f, true, 0.05f + 0.95f / 1.95f},  // about 0.537
      {2, 1, 1.0f, true, 0.05f + 0.95f / 1.95f},
      {1, 2, 0.05f, false, 0.0f},  // at the minimum speed: silent
      {1, 1, 1.0f, false, 0.0f},   // another pair: no sounds
  };
  for (const Case& c : cases) {
    auto g = PairGame();
    ASSERT_TRUE(g->Ok()) << g->error;
    Park(*g);
    Physics::Ball& a = g->Ball(0);
    Physics::Ball& b = g->Ball(1);
    a.material = static_cast<std::int32_t>(c.first);
    b.material = static_cast<std::int32_t>(c.second);
    // The gap between the two surfaces is 0.0002 m, so even at 0.05 m/s the balls meet within one
    // frame.
    g->Place(0, Jy::Point3_float(0.2f, kRadius, 0.5f));
    g->Place(1, Jy::Point3_float(0.2f + 2.0f * kRadius + 0.0002f, kRadius, 0.5f));
    a.velocity = Jy::Vector3_float(c.speed, 0.0f, 0.0f);
    g->Frame();
    // Which ball carries the request is not fixed, so the louder of the two is the one checked.
    const Physics::Ball& loud = a.collisionRequest.volume > b.collisionRequest.volume ? a : b;
    // A check that ball b was pushed along x, so a silent case is silent because of its pair or
    // speed, not because the balls missed.
    EXPECT_GT(b.velocity.x, 0.3f * c.speed) << "the balls met";
    if (!c.sound) {
      EXPECT_EQ(a.collisionRequest.sound, Physics::noSfx) << c.first << c.second << c.speed;
      EXPECT_EQ(b.collisionRequest.sound, Physics::noSfx) << c.first << c.second << c.speed;
      continue;
    }
    EXPECT_EQ(loud.collisionRequest.sound, g->Get<SampleBase>("clack")->GetSfx()) << c.first << c.second;
    EXPECT_NEAR(loud.collisionRequest.volume, c.volume, 0.01f) << c.first << c.second;
  }
}

TEST(BallCollisionParameters, SlotsRewriteTheCurrentPairWithoutDoublingItsSound) {
  auto g = PairGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* pair = g->Get<BallCollisionParameters>("pair");
  const Physics::Sfx clack = g->Get<SampleBase>("clack")->GetSfx();
  StockTest::Call(pair, "setRestitutionCoefficient", 0.5f);
  EXPECT_FLOAT_EQ(Pair(*g, 1, 2).restitution, 0.5f);
  EXPECT_FLOAT_EQ(Pair(*g, 2, 1).restitution, 0.5f);
  EXPECT_EQ(Sounds(Pair(*g, 1, 2)), std::vector<Physics::Sfx>{clack});

  // Changing a material moves the object to the new pair (2, 2) and writes it there. The pair it
  // wrote before is not touched.
  StockTest::Call(pair, "setMaterial_0", std::int64_t{2});
  EXPECT_FLOAT_EQ(Pair(*g, 1, 2).restitution, 0.5f) << "the earlier pair stays as it was";
  EXPECT_EQ(Sounds(Pair(*g, 1, 2)), std::vector<Physics::Sfx>{clack});
  EXPECT_FLOAT_EQ(Pair(*g, 2, 2).restitution, 0.5f);
  // The mirror of (2, 2) is the same entry, so its sound must not be added twice.
  EXPECT_EQ(Sounds(Pair(*g, 2, 2)), std::vector<Physics::Sfx>{clack}) << "one entry, one copy";

  // Material numbers outside 0..3 write nothing at all.
  Physics::BallPairProperties before[Physics::ballPairCount];
  std::memcpy(before, g->table->GetHost()->physicsScene.ballPairs, sizeof before);
  // 1 << 32 keeps nothing in its low 32 bits, so it also checks that the value is not cut down to
  // 0, which is a valid material.
  for (const std::int64_t wrong : {std::int64_t{4}, std::int64_t{-1}, std::int64_t{1} << 32}) {
    StockTest::Call(pair, "setMaterial_1", wrong);
    // Setting a number after the bad material would write a pair if the bad material had been
    // taken; the memcmp shows that nothing was written.
    StockTest::Call(pair, "setSfxMinVolume", 0.7f);
    EXPECT_EQ(std::memcmp(before, g->table->GetHost()->physicsScene.ballPairs, sizeof before), 0) << wrong;
  }
}

TEST(BallCollisionParameters, APairHoldsSixteenSoundsAtMost) {
  auto g = PairGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  Physics::Scene& scene = g->table->GetHost()->physicsScene;
  // Fills pair (0, 3) with sixteen sound ids, 100 to 115, straight through the scene, before the
  // object selects that pair.
  for (Physics::Sfx id = 100; id < 116; ++id) ASSERT_TRUE(scene.addBallSfx(0, 3, id));
  auto* pair = g->Get<BallCollisionParameters>("pair");
  StockTest::Call(pair, "setMaterial_0", std::int64_t{0});
  StockTest::Call(pair, "setMaterial_1", std::int64_t{3});
  // After the object selects (0, 3) the list still holds sixteen sounds and ends at 115, so the
  // clack sound was not added to the full list.
  EXPECT_EQ(Pair(*g, 0, 3).soundCount, 16);
  EXPECT_EQ(Pair(*g, 0, 3).sounds[15], 115);
  EXPECT_FLOAT_EQ(Pair(*g, 3, 0).SfxMinVolume, 0.05f) << "the numbers are written all the same";
  EXPECT_FLOAT_EQ(Pair(*g, 3, 0).SfxMaxVelocity, 2.0f);
}

// ---------------------------------------------------------------- speed keepers

std::unique_ptr<DemoGame> KeeperGame(const std::vector<std::string>& lines = {}) {
  std::vector<std::pair<std::string, std::string>> objects = {
      {"keeper", "WackySpeedKeeper"}, {"info", "BallInformator"}, {"along", "DirectionalSpeed"}};
  std::vector<std::string> all = {"along.geometry = \"belt\""};
  all.insert(all.end(), lines.begin(), lines.end());
  // Watching the two speed signals makes their values show up as log lines such as "ballSpeed
  // 2.23607".
  BallsTest::Watch("info", {{"ballSpeed", "f"}}, objects, all);
  BallsTest::Watch("along", {{"speed", "f"}}, objects, all);
  return HelperGame(objects, all);
}

// The speed of ball 0 after one queue-4 pass of the keeper, which starts
// the pass at `speed` along (0.6, 0, 0.8).
float KeptSpeed(DemoGame& g, WackySpeedKeeper& keeper, float speed) {
  // (0.6, 0, 0.8) is a unit vector, so the ball starts the pass with a speed of exactly `speed`.
  g.Ball(0).velocity = Jy::Vector3_float(0.6f * speed, 0.0f, 0.8f * speed);
  keeper.Process(0.0f);
  return g.Ball(0).velocity.length();
}

TEST(WackySpeedKeeper, BallsOutsideTheBandGetTheSpeedAlongTheirOwnWay) {
  auto g = KeeperGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* keeper = g->Get<WackySpeedKeeper>("keeper");
  StockTest::Call(keeper, "attach", std::int64_t{0});
  ASSERT_TRUE(keeper->processEnabled);
  struct Case {
    float speed, kept;
  };
  // Speeds of 3, 5 and 0.2 are inside the band and come back unchanged. Speeds of 6 and 0.1 are
  // outside it and are set to the base speed 0.3.
  for (const Case c :
       {Case{6.0f, 0.3f}, Case{3.0f, 3.0f}, Case{0.1f, 0.3f}, Case{5.0f, 5.0f}, Case{0.2f, 0.2f}}) {
    EXPECT_NEAR(KeptSpeed(*g, *keeper, c.speed), c.kept, 1e-5f) << c.speed;
    const Jy::Vector3_float v = g->Ball(0).velocity;
    EXPECT_NEAR(v.x / v.length(), 0.6f, 1e-5f) << "the direction stays";
  }
  // A ball with no velocity has no direction to keep, so it is given the base speed along a fixed
  // diagonal in x and y.
  g->Ball(0).velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  keeper->Process(0.0f);
  EXPECT_NEAR(g->Ball(0).velocity.x, 0.3f * 0.70710678f, 1e-6f) << "a resting ball leaves diagonally";
  EXPECT_NEAR(g->Ball(0).velocity.y, 0.3f * 0.70710678f, 1e-6f);
  EXPECT_EQ(g->Ball(0).velocity.z, 0.0f);
}

TEST(WackySpeedKeeper, SmoothChangeKeepsAShareOfTheBallsSpeedAndResetsTakeTheSpeed) {
  auto g = KeeperGame({"keeper.smooth_change = 0.5"});
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* keeper = g->Get<WackySpeedKeeper>("keeper");
  StockTest::Call(keeper, "attach", std::int64_t{0});
  // With smooth_change 0.5 the result is 0.5 × 7 + 0.5 × 0.3 = 3.65: half the ball's own speed
  // plus half the base speed.
  EXPECT_NEAR(KeptSpeed(*g, *keeper, 7.0f), 3.65f, 1e-5f);
  EXPECT_NEAR(KeptSpeed(*g, *keeper, 3.65f), 3.65f, 1e-5f) << "inside the band now";
  // The new speed is not used until a reset, so the next pass still mixes toward the base 0.3 and
  // gives 3.65 again.
  keeper->speed = 1.0f;  // not taken before a reset
  EXPECT_NEAR(KeptSpeed(*g, *keeper, 7.0f), 3.65f, 1e-5f);
}

TEST(WackySpeedKeeper, BeforeAnyResetABallOutsideTheBandStops) {
  auto g = KeeperGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  // The table's reset has already given this keeper its base speed of 0.3.
  EXPECT_FLOAT_EQ(g->Get<WackySpeedKeeper>("keeper")->GetBaseSpeed(), 0.3f) << "the table's reset took it";
  // One made after the table's reset has had none.
  auto* late = static_cast<WackySpeedKeeper*>(
      g->table->AddObject("WackySpeedKeeper", VXStr::Ref("late"), VXStr::Ref("Table.late"), false));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->GetBaseSpeed(), 0.0f);
  late->Balls.add(0);
  EXPECT_EQ(KeptSpeed(*g, *late, 6.0f), 0.0f);
  EXPECT_NEAR(KeptSpeed(*g, *late, 3.0f), 3.0f, 1e-5f) << "inside the band: left alone";
}

TEST(WackySpeedKeeper, AttachDetachAndTheQueue) {
  auto g = KeeperGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* keeper = g->Get<WackySpeedKeeper>("keeper");
  // With no ball attached, enableProcess does not switch processing on.
  StockTest::Call(keeper, "enableProcess");
  EXPECT_FALSE(keeper->processEnabled) << "no ball: stays out";
  StockTest::Call(keeper, "attach", std::int64_t{1});
  // Attaching the same ball a second time does not add it again.
  StockTest::Call(keeper, "attach", std::int64_t{1});
  EXPECT_EQ(keeper->Balls.count, 1);
  EXPECT_TRUE(keeper->processEnabled);
  StockTest::Call(keeper, "detach", std::int64_t{1});
  EXPECT_EQ(keeper->Balls.count, 0);
  EXPECT_FALSE(keeper->processEnabled);
  StockTest::Call(keeper, "attach", std::int64_t{0});
  StockTest::Call(keeper, "attach", std::int64_t{2});
  // disableProcess also empties the ball list, so the next enableProcess finds no ball and stays
  // off.
  StockTest::Call(keeper, "disableProcess");
  EXPECT_EQ(keeper->Balls.count, 0);
  StockTest::Call(keeper, "enableProcess");
  EXPECT_FALSE(keeper->processEnabled);
  // Indices that name no ball are skipped, the others kept.
  StockTest::Call(keeper, "attach", std::int64_t{31});
  StockTest::Call(keeper, "attach", std::int64_t{-4});
  StockTest::Call(keeper, "attach", std::int64_t{0});
  g->Ball(0).velocity = Jy::Vector3_float(9.0f, 0.0f, 0.0f);
  keeper->Process(0.0f);
  EXPECT_NEAR(g->Ball(0).velocity.length(), 0.3f, 1e-6f);
}

TEST(WackySpeedKeeper, ASavedStateWithTwoBallsRunsAgainWhenLoaded) {
  // The types are registered by hand here because this test builds a plain table rather than going
  // through HelperGame.
  RegisterBallHelperTypes();
  BallsTest::Table t({{"keeper", "WackySpeedKeeper"}}, {});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* keeper = t.Get<WackySpeedKeeper>("keeper");
  StockTest::Call(keeper, "attach", std::int64_t{0});
  StockTest::Call(keeper, "attach", std::int64_t{2});
  const auto saved = t.Save();
  StockTest::Call(keeper, "disableProcess");
  ASSERT_FALSE(keeper->processEnabled);
  // Loading brings back both balls in their order and puts the keeper back into processing, even
  // though it was disabled after the save.
  ASSERT_TRUE(t.Load(saved));
  ASSERT_EQ(keeper->Balls.count, 2);
  EXPECT_EQ(keeper->Balls[0], 0);
  EXPECT_EQ(keeper->Balls[1], 2);
  EXPECT_TRUE(keeper->processEnabled);
  EXPECT_TRUE(keeper->IsActive()) << "back in queue 4";
}

TEST(BallInformatorAndDirectionalSpeed, AnswerTheBallsSpeedAndItsPartAlongTheNodesXAxis) {
  auto g = KeeperGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  BallsTest::TakeLog();
  // Ball 1's speed is √(1² + 2²) ≈ 2.23607. DirectionalSpeed logs -2 for the same ball.
  g->Ball(1).velocity = Jy::Vector3_float(1.0f, 0.0f, -2.0f);
  StockTest::Call(g->Get<BallInformator>("info"), "getSpeed", std::int64_t{1});
  StockTest::Call(g->Get<DirectionalSpeed>("along"), "getSpeed", std::int64_t{1});
  // Calls for ball 7 and ball -1 add no log lines, which the final list checks.
  StockTest::Call(g->Get<BallInformator>("info"), "getSpeed", std::int64_t{7});  // no such ball
  StockTest::Call(g->Get<DirectionalSpeed>("along"), "getSpeed", std::int64_t{-1});
  EXPECT_EQ(BallsTest::TakeLog(), (Strings{"ballSpeed 2.23607", "speed -2"}));
}

// ---------------------------------------------------------------- utilities

std::unique_ptr<DemoGame> UtilityGame() {
  std::vector<std::pair<std::string, std::string>> objects = {{"meter", "DistanceMeter"},
                                                              {"capture", "BallCaptureInterface"},
                                                              {"ride", "AttachBallToSpline"},
                                                              {"shade", "ShadowBox"},
                                                              {"trail", "VapourTail"}};
  // The lines name the model nodes and spline the utilities use, plus the trail's effect and its
  // velocity threshold of 2.5.
  std::vector<std::string> lines = {"meter.geometry = \"pendulum_centre\"", "ride.spline = \"guide\"",
                                    "shade.geometry = \"ramp_shadow\"", "trail.fxname = \"spark0\"",
                                    "trail.thresholdVelocity = 2.5"};
  BallsTest::Watch("meter", {{"distance", "f"}, {"distanceSquared", "f"}}, objects, lines);
  BallsTest::Watch("capture", {{"ballCaptured", "b"}}, objects, lines);
  return HelperGame(objects, lines);
}

TEST(BallUtilities, DistanceMeterMeasuresFromTheNode) {
  auto g = UtilityGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  const Jy::Point3_float centre = g->NodePosition("pendulum_centre");
  g->Place(0, centre);
  // Ball 1 is offset by 0.3 and 0.4 from the node, so its distance is 0.5 and the squared distance
  // is 0.25. Ball 9 logs nothing.
  g->Place(1, Jy::Point3_float(centre.x + 0.3f, centre.y, centre.z + 0.4f));
  BallsTest::TakeLog();
  auto* meter = g->Get<DistanceMeter>("meter");
  StockTest::Call(meter, "getDistance", std::int64_t{0});
  StockTest::Call(meter, "getDistance", std::int64_t{1});
  StockTest::Call(meter, "getDistanceSquared", std::int64_t{1});
  StockTest::Call(meter, "getDistance", std::int64_t{9});
  EXPECT_EQ(BallsTest::TakeLog(), (Strings{"distance 0", "distance 0.5", "distanceSquared 0.25"}));
}

TEST(BallUtilities, ANodeOrSplineTheModelLacksRefusesTheTable) {
  RegisterBallHelperTypes();
  // The extras are appended while the demo game is built, so a bad node shows up as the game's
  // error rather than as an ASSERT failure on a table.
  BallsTest::PendingExtras() = {{{"meter", "DistanceMeter"}}, {"meter.geometry = \"nowhere\""}};
  DemoGame g(&BallsTest::AppendExtras);
  EXPECT_EQ(g.error, "the distance meter \"Table.meter\" has no node \"nowhere\" in the table model");
}

TEST(BallUtilities, CaptureTakesTheBallOutOfTheBallManagersCount) {
  auto g = UtilityGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* capture = g->Get<BallCaptureInterface>("capture");
  auto* manager = g->Get<BallManager>("bm");
  // Resets the manager's field to kNotCalculated before the baseline is read.
  manager->ActualyCalculatedBallsLeftOnThePlayfiled = BallManager::kNotCalculated;
  const std::int32_t before = manager->GetBallsLeftOnThePlayfield();
  BallsTest::TakeLog();
  StockTest::Call(capture, "setCaptured", std::int64_t{1});
  StockTest::Call(capture, "getCaptured", std::int64_t{1});
  // Capturing ball 1 lowers the count of balls on the playfield by one, and releasing it restores
  // the count. Asking about ball 12 logs nothing.
  EXPECT_EQ(manager->GetBallsLeftOnThePlayfield(), before - 1);
  EXPECT_TRUE(g->Ball(1).captured);
  StockTest::Call(capture, "unSetCaptured", std::int64_t{1});
  StockTest::Call(capture, "getCaptured", std::int64_t{1});
  StockTest::Call(capture, "getCaptured", std::int64_t{12});
  EXPECT_EQ(manager->GetBallsLeftOnThePlayfield(), before);
  EXPECT_EQ(BallsTest::TakeLog(), (Strings{"ballCaptured true", "ballCaptured false"}));
}

TEST(BallUtilities, ABallRidesTheSplineCapturedOnlyWhenAsked) {
  for (const bool captured : {false, true}) {
    auto g = UtilityGame();
    ASSERT_TRUE(g->Ok()) << g->error;
    auto* ride = g->Get<AttachBallToSpline>("ride");
    ride->setCaptured = captured;
    StockTest::Call(ride, "attach", std::int64_t{0});
    // Bit 0 of the in-game mask is cleared only when setCaptured is set; detach sets it again
    // either way.
    EXPECT_EQ((g->table->GetInGameMask() & 1u) == 0, captured);
    EXPECT_NE(g->Ball(0).spline, nullptr);
    StockTest::Call(ride, "detach", std::int64_t{0});
    EXPECT_EQ(g->Ball(0).spline, nullptr);
    EXPECT_NE(g->table->GetInGameMask() & 1u, 0u);
  }
}

TEST(BallUtilities, ShadowBoxMovesTheShadowAndTheDefaultBringsItBack) {
  auto g = UtilityGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* shade = g->Get<ShadowBox>("shade");
  StockTest::Call(shade, "setShadowLevel", std::int64_t{2});
  // setShadowLevel gives a height of 0.05, and resetShadowLevel brings back the ball's default of
  // 0.001.
  EXPECT_FLOAT_EQ(g->Ball(2).shadowHeight, 0.05f);
  StockTest::Call(shade, "resetShadowLevel", std::int64_t{2});
  EXPECT_FLOAT_EQ(g->Ball(2).shadowHeight, 0.001f);
  // A ball without a default keeps the height it was given.
  g->table->GetBall(2)->defaultShadowLevel = VXStr();
  StockTest::Call(shade, "setShadowLevel", std::int64_t{2});
  StockTest::Call(shade, "resetShadowLevel", std::int64_t{2});
  EXPECT_FLOAT_EQ(g->Ball(2).shadowHeight, 0.05f);
}

TEST(BallUtilities, AVapourTrailShowsOnlyWhileTheProfileHasTrailsOn) {
  auto g = UtilityGame();
  ASSERT_TRUE(g->Ok()) << g->error;
  auto* trail = g->Get<VapourTrail>("trail");
  const auto threshold = [&](std::int64_t ball) {
    Physics::Ball& b = g->Ball(ball);
    return b.particleSlots[b.particleIndex(Jy::PureString("spark0"))].threshold;
  };
  // Trails are switched off, and one frame runs before the ball is added, so the flag is already
  // in effect when applyToBall is called.
  g->table->SetArcadeFxRequest(0);
  g->Frame();
  StockTest::Call(trail, "applyToBall", std::int64_t{1});
  // States keeps one bit per ball, so ball 1 alone gives 2.
  EXPECT_EQ(trail->States, 2);
  EXPECT_EQ(threshold(1), VapourTrail::kOffThreshold) << "trails are off";
  g->table->SetArcadeFxRequest(ArcadeFX::kBallTrails);
  g->Frame();
  // Once trails are on, the next frame gives every applied ball the threshold 2.5. Ball 0 was
  // never applied and stays off.
  EXPECT_EQ(threshold(1), 2.5f);
  EXPECT_EQ(threshold(0), VapourTrail::kOffThreshold);
  StockTest::Call(trail, "applyToBall", std::int64_t{33});  // ball 1 again (bit 33 mod 32)
  EXPECT_EQ(trail->States, 2);
  StockTest::Call(trail, "applyToBall", std::int64_t{2});
  EXPECT_EQ(threshold(2), 2.5f);
  StockTest::Call(trail, "removeFromBall", std::int64_t{1});
  EXPECT_EQ(threshold(1), VapourTrail::kOffThreshold);
  // A table reset clears States and turns off the threshold for every ball that had been applied.
  g->table->Reset();
  EXPECT_EQ(trail->States, 0);
  EXPECT_EQ(threshold(2), VapourTrail::kOffThreshold);
}

}  // namespace
