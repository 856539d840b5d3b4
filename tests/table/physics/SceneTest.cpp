// The world stepping balls on generated meshes: bounces, rolling, the speed
// cap, ball against ball, sensors across frames, magnets, splines, the
// passes' switches and registration rules.

#include "table/physics/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::floorQuad;
using PhysicsTest::tableGravity;
using PhysicsTest::World;

// A frame of the world's passes, one substep at a time, for tests that look
// between substeps.
void beginFrame(Physics::Scene& scene, float dt) {
  // Passes run in this order: body velocities come from their nodes first, then reset(false) rolls
  // sensor masks over (current into previous, as ResetKeepsOrClearsThePreviousMask checks), then
  // the coarse pass runs for the whole frame.
  scene.updateRigidBodyVelocitiesAccordingToTransformables(dt);
  scene.reset(false);
  scene.coarseProcess(dt);
}

void substep(Physics::Scene& scene, float h) {
  // The eleven passes of one substep run in fixed order. process4 is the integration where the
  // speed cap applies, which is why ContactMayLeaveTheBallFasterUntilTheNextIntegration calls it
  // again on its own.
  scene.process0(h);
  scene.process1(h);
  scene.process2(h);
  scene.process3(h);
  scene.process4(h);
  scene.process5(h);
  scene.process6(h);
  scene.process7(h);
  scene.process8(h);
  scene.process9(h);
  scene.processA(h);
}

TEST(SceneStep, SubstepCount) {
  struct Case {
    float dt;
    std::int32_t substeps;
  };
  // Counts are dt over the maximum step, rounded up: (1/60) / 0.0012 = 13.9 gives 14, 0.05 /
  // 0.0012 = 41.7 gives 42, and a hair over one step already needs two. Zero, negative and NaN
  // give no substep, and infinity is clamped to 10000.
  const Case cases[] = {
      {0.0012f, 1}, {0.0012001f, 2}, {1.0f / 60.0f, 14}, {0.05f, 42},
      {0.0f, 0},    {-0.01f, 0},     {std::nanf(""), 0}, {std::numeric_limits<float>::infinity(), 10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Physics::substepCount(c.dt, Physics::defaultMaximumStep), c.substeps) << c.dt;
  }
  World world;
  EXPECT_EQ(world.scene.step(0.0012f), 1);
  EXPECT_EQ(world.scene.step(0.0012001f), 2);
  // A smaller maximum step raises the count: (1/60) / 0.001 = 16.7, so 17.
  world.scene.maximumStep = 0.001f;
  EXPECT_EQ(world.scene.step(1.0f / 60.0f), 17);
}

// A ball dropped on a long incline: it bounces, then rolls down it without
// sliding, staying on the surface.
TEST(SceneBall, BouncesThenRollsDownAnIncline) {
  World world;
  // The floor is level at y = 0, so the slope comes from tableGravity, which must pull along +z
  // for the ball to gain speed in z.
  world.scene.setGravity(tableGravity);
  world.scene.materials[2].RestitutionCoefficient = 0.5f;
  world.scene.materials[2].StaticFriction = 0.6f;
  world.scene.materials[2].KineticFriction = 0.3f;
  world.body(floorQuad(-0.2f, 0.0f, 0.2f, 3.0f, 2, 6));
  Physics::Ball& ball = world.ball({0.0f, 0.08f, 0.1f});
  bool bounced = false;
  float lowest = 1.0f;
  for (int frame = 0; frame < 90; ++frame) {
    world.run(1);
    // Since the ball is dropped at rest, a rise faster than 0.05 m/s after the first frame counts
    // as a bounce.
    bounced |= frame > 0 && ball.velocity.y > 0.05f;
    lowest = std::fmin(lowest, ball.position.y);
  }
  EXPECT_TRUE(bounced);
  EXPECT_GT(lowest, ball.radius - 0.002f);  // never sinks far into the floor
  // By the end the ball rests one radius above the floor with almost no vertical speed, and it
  // keeps to x = 0.
  EXPECT_NEAR(ball.position.y, ball.radius, 0.0005f);
  EXPECT_NEAR(ball.velocity.y, 0.0f, 0.02f);
  EXPECT_GT(ball.velocity.z, 0.3f);
  EXPECT_NEAR(ball.position.x, 0.0f, 5e-4f);
  // Rolling: the contact point is still, ω.x = v.z / r.
  EXPECT_NEAR(ball.angularVelocity.x * ball.radius, ball.velocity.z, 0.05f * ball.velocity.z);
  EXPECT_TRUE(PhysicsTest::finite(ball.position) && PhysicsTest::finite(ball.angularVelocity));
}

TEST(SceneBall, SpeedIsCappedInTheIntegrationOnly) {
  World world;
  world.scene.setGravity(tableGravity);
  world.body(floorQuad(-0.2f, 0.0f, 0.2f, 8.0f, 2, 8));
  // The ball starts resting on the floor (its radius is 0.0135) and already moving close to the
  // cap, so gravity along the slope soon brings it to the cap.
  Physics::Ball& ball = world.ball({0.0f, 0.0135f, 0.1f}, {0.0f, 0.0f, 3.9f});
  float fastest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    world.run(1);
    fastest = std::fmax(fastest, ball.velocity.length());
  }
  // Without the cap gravity along the incline would have passed 4.5 m/s.
  EXPECT_GT(fastest, 3.99f);
  EXPECT_LT(fastest, 4.02f);
}

TEST(SceneBall, ContactMayLeaveTheBallFasterUntilTheNextIntegration) {
  World world;
  // Restitution above 1 returns the ball faster than it arrived: 3.9 m/s in gives up to about 4.7
  // m/s out, above the 4.0 m/s cap.
  world.scene.materials[2].RestitutionCoefficient = 1.2f;
  world.body(floorQuad(-0.2f, -0.2f, 0.2f, 0.2f));
  // Starting 1 mm above resting height at 3.9 m/s, the ball moves 0.00468 in one 0.0012 s substep,
  // so it makes contact within that substep.
  Physics::Ball& ball = world.ball({0.0f, 0.0135f + 0.001f, 0.0f}, {0.0f, -3.9f, 0.0f});
  const float h = 0.0012f;
  beginFrame(world.scene, h);
  substep(world.scene, h);
  // The collision is resolved after the integration within the substep, so the excess speed lasts
  // until process4 runs again and clamps it to 4.0.
  EXPECT_GT(ball.velocity.length(), 4.2f);
  world.scene.process4(h);
  EXPECT_NEAR(ball.velocity.length(), 4.0f, 1e-5f);
}

TEST(SceneBall, EqualBallsExchangeMomentum) {
  struct Case {
    float restitution;
    float afterA, afterB;
  };
  // For equal masses the struck ball leaves with (1 + e) / 2 of the speed and the striker keeps (1
  // − e) / 2, so e = 0.9 gives 0.95 and 0.05.
  for (const Case& c : {Case{1.0f, 0.0f, 1.0f}, Case{0.9f, 0.05f, 0.95f}}) {
    World world;
    world.scene.ballPairs[0].restitution = c.restitution;
    Physics::Ball& a = world.ball({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    // Centres 0.03 apart leave a 0.003 gap before the balls, 0.027 across together, touch.
    Physics::Ball& b = world.ball({0.03f, 0.0f, 0.0f});
    world.run(6);
    EXPECT_NEAR(a.velocity.x, c.afterA, 1e-4f) << c.restitution;
    EXPECT_NEAR(b.velocity.x, c.afterB, 1e-4f) << c.restitution;
    EXPECT_NEAR(a.velocity.x + b.velocity.x, 1.0f, 1e-5f);
    // After the hit the centres are at least two radii apart, so the resolution leaves no overlap.
    EXPECT_GE(b.position.x - a.position.x, 0.027f - 1e-4f);
  }
}

TEST(SceneBall, OverlappingBallsMovingApartDoNotCollide) {
  World world;
  // The centres are 0.02 apart, inside two radii, but the balls are separating, so no impulse is
  // applied and no contact is recorded.
  Physics::Ball& a = world.ball({0.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f});
  Physics::Ball& b = world.ball({0.02f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f});
  world.run(1);
  EXPECT_EQ(a.velocity, Jy::Vector3_float(-0.5f, 0.0f, 0.0f));
  EXPECT_EQ(b.velocity, Jy::Vector3_float(0.5f, 0.0f, 0.0f));
  EXPECT_EQ(a.ballContacts.count, 0);
}

// A ball material outside the pair table's rows takes row 0; balls
// without mass push nothing and stay finite.
TEST(SceneBall, OddBallMaterialsAndMassesStayInTheirTables) {
  World world;
  world.scene.ballPairs[0].restitution = 1.0f;
  for (Physics::BallPairProperties& pair : world.scene.ballPairs) {
    if (&pair != &world.scene.ballPairs[0]) pair.restitution = 0.0f;
  }
  Physics::Ball& a = world.ball({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Physics::Ball& b = world.ball({0.03f, 0.0f, 0.0f});
  // Row 0 is fully elastic and every other row inelastic, so the exact exchange of velocities
  // below shows that both out-of-range materials fell back to row 0.
  a.material = 9;
  b.material = -3;
  world.run(6);
  EXPECT_NEAR(a.velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(b.velocity.x, 1.0f, 1e-4f);

  World massless;
  Physics::Ball& c = massless.ball({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Physics::Ball& d = massless.ball({0.02f, 0.0f, 0.0f});
  // Two overlapping balls with no inverse mass give a total inverse mass of zero in the response;
  // only finite results are demanded.
  c.inverseMass = d.inverseMass = 0.0f;
  massless.run(3);
  EXPECT_TRUE(PhysicsTest::finite(c.position) && PhysicsTest::finite(c.velocity));
  EXPECT_TRUE(PhysicsTest::finite(d.position) && PhysicsTest::finite(d.velocity));
}

TEST(SceneBall, BallsAtOneCentreStayFinite) {
  for (const Jy::Vector3_float& vb :
       {Jy::Vector3_float(0.3f, 0.0f, 0.0f), Jy::Vector3_float(0.0f, 0.0f, 0.0f)}) {
    World world;
    Physics::Ball& a = world.ball({0.1f, 0.1f, 0.1f});
    Physics::Ball& b = world.ball({0.1f, 0.1f, 0.1f}, vb);
    world.run(3);
    EXPECT_TRUE(PhysicsTest::finite(a.position) && PhysicsTest::finite(a.velocity));
    EXPECT_TRUE(PhysicsTest::finite(b.position) && PhysicsTest::finite(b.velocity));
  }
}

TEST(SceneBall, CentreOnTheSurfaceIsPushedOutTheWayItCame) {
  World world;
  world.body(floorQuad(-0.2f, -0.2f, 0.2f, 0.2f));
  // After the substep's integration the centre lies exactly in the floor's
  // plane: the nearest point is the centre itself.
  Physics::Ball& ball = world.ball({0.01f, 0.0006f, 0.01f}, {0.0f, -0.5f, 0.0f});
  // At 0.5 m/s for 0.0012 s the ball covers exactly the 0.0006 it starts above the plane. A single
  // substep is asserted so that this one integration is the one tested.
  ASSERT_EQ(world.scene.step(0.0012f), 1);
  EXPECT_TRUE(PhysicsTest::finite(ball.position) && PhysicsTest::finite(ball.velocity));
  // The ball is pushed back up along +y, the direction it came from, to about its radius above the
  // floor.
  EXPECT_GT(ball.position.y, 0.013f);
}

TEST(SceneBall, DeeperBallContactIsResolvedBeforeAShallowerBodyContact) {
  World world;
  world.body(floorQuad(-0.2f, -0.2f, 0.2f, 0.2f));
  // Ball a sinks 0.0001 into the floor, while the second ball's centre is about 0.0164 from a's,
  // an overlap near 0.0106 and so much deeper.
  Physics::Ball& a = world.ball({0.0f, 0.0134f, 0.0f}, {0.0f, -0.01f, 0.0f});
  world.ball({0.015f, 0.02f, 0.0f}, {-0.2f, 0.0f, 0.0f});
  const float h = 0.0012f;
  beginFrame(world.scene, h);
  world.scene.process4(h);
  world.scene.process5(h);
  ASSERT_EQ(a.nearBodies.count, 1);
  // One iteration at factor 1 must resolve the deeper ball pair and leave a's floor contact
  // untouched.
  ASSERT_TRUE(world.scene.doIteration(h, 1.0f));
  EXPECT_EQ(a.ballContacts.count, 1);
  EXPECT_EQ(a.maxContactSpeed, 0.0f);  // no body contact of a was resolved
}

TEST(SceneBodies, ShapeWithANonSurfaceMaterialNeverJoins) {
  struct Case {
    std::uint8_t oddMaterial;
    bool joins;
  };
  // The floor uses material 3, and one triangle gets the odd material. With 0 or 1, add refuses
  // the whole body and the ball falls through y = 0; with 2 or 9 the body is accepted.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{9, true}}) {
    World world;
    world.scene.setGravity(tableGravity);
    std::vector<PhysTool::Triangle> floor = floorQuad(-0.2f, -0.2f, 0.2f, 0.2f, 3);
    floor[5].material = c.oddMaterial;
    bool added = false;
    world.body(floor, {0, 0, 0}, &added);
    EXPECT_EQ(added, c.joins);
    Physics::Ball& ball = world.ball({0.0f, 0.05f, 0.0f});
    world.run(30);
    // A positive height after 30 frames means the floor held the ball.
    EXPECT_EQ(ball.position.y > 0.0f, c.joins) << int{c.oddMaterial};
  }
}

// The contact search reads triangles and a grid: a body shaped by a sphere
// joins the world but no ball ever touches it.
TEST(SceneBodies, SphereShapedBodyIsNeverTouched) {
  World world;
  world.scene.setGravity(PhysicsTest::tableGravity);
  Physics::Sphere sphere(0.05f, 2);
  Physics::RigidBody body;
  body.setTransformable(world.node());
  body.setCollidable(sphere);
  ASSERT_TRUE(world.scene.add(body));
  Physics::Ball& ball = world.ball({0.0f, 0.1f, 0.0f});
  world.run(30);
  // Dropped from 0.1 onto a sphere of radius 0.05 at the origin, the ball still falls below −0.1.
  EXPECT_LT(ball.position.y, -0.1f);
  EXPECT_TRUE(PhysicsTest::finite(ball.position));
}

TEST(SceneBodies, DisabledBodyIsNotTouchedButStillSaved) {
  World world;
  world.scene.setGravity(tableGravity);
  Physics::RigidBody& floor = world.body(floorQuad(-0.2f, -0.2f, 0.2f, 0.2f));
  // Disabling after registration keeps the body in the scene, so the saved state keeps its size,
  // while no ball touches the body and it does not follow its node.
  floor.enabled = false;
  Physics::Ball& ball = world.ball({0.0f, 0.05f, 0.0f});
  const std::vector<std::uint8_t> before = world.save();
  // The node shifts 0.05 in x and is marked dirty, yet the body's translation stays at 0.
  world.nodes[0]->localMatrix.m[12] = 0.05f;
  world.nodes[0]->setDirty(Jy::Fp::Space::dirtyTransform);
  world.run(30);
  EXPECT_LT(ball.position.y, 0.0f);
  EXPECT_EQ(floor.translation().x, 0.0f);
  EXPECT_EQ(world.save().size(), before.size());
}

// A body follows its animated node, and a ball resting on it is carried by
// friction.
TEST(SceneBodies, MovingBodyCarriesAStandingBall) {
  World world;
  world.scene.setGravity(Jy::Vector3_float(0.0f, -9.81f, 0.0f));
  world.scene.materials[2].StaticFriction = 0.6f;
  world.scene.materials[2].KineticFriction = 0.4f;
  Physics::RigidBody& floor = world.body(floorQuad(-1.0f, -0.2f, 1.0f, 0.2f));
  Physics::Ball& ball = world.ball({0.0f, 0.0135f, 0.0f});
  Jy::Fp::Transformable& node = *world.nodes[0];
  for (int frame = 1; frame <= 40; ++frame) {
    // The node advances 0.005 per frame, which is the 0.3 m/s expected below, and setDirty makes
    // each move visible to the body.
    node.localMatrix.m[12] = 0.3f * static_cast<float>(frame) / 60.0f;
    node.setDirty(Jy::Fp::Space::dirtyTransform);
    world.run(1);
  }
  EXPECT_NEAR(floor.velocity.x, 0.3f, 1e-3f);
  EXPECT_EQ(floor.translation().x, node.localMatrix.m[12]);  // snapped to the node after the frame
  // A solid sphere rolling on a plank that moves at v settles at 2/7 of v.
  EXPECT_NEAR(ball.velocity.x, 0.3f * 2.0f / 7.0f, 0.005f);
  EXPECT_NEAR(ball.position.y, ball.radius, 0.001f);
}

TEST(SceneBodies, VelocitiesFromTheNodesMotion) {
  World world;
  Physics::RigidBody& body = world.body(floorQuad(-0.1f, -0.1f, 0.1f, 0.1f));
  Jy::Fp::Transformable& node = *world.nodes[0];
  const float dt = 0.02f;

  body.updateVelocitiesAccordingToTransformable_(dt);  // unchanged: exactly still
  EXPECT_EQ(body.velocity, Jy::Vector3_float(0, 0, 0));
  EXPECT_EQ(body.angularVelocity, Jy::Vector3_float(0, 0, 0));
  EXPECT_EQ(body.motionFlags & (Physics::RigidBodyBase::moving | Physics::RigidBodyBase::rotating), 0);

  node.localMatrix.m[12] = std::nextafter(0.0f, 1.0f);  // the smallest step still moves it
  node.setDirty(Jy::Fp::Space::dirtyTransform);
  body.updateVelocitiesAccordingToTransformable_(dt);
  EXPECT_GT(body.velocity.x, 0.0f);
  // A pure translation must not raise the rotating flag.
  EXPECT_EQ(body.motionFlags & Physics::RigidBodyBase::rotating, 0);
  // This is cleared without setDirty; the identity assigned next overwrites it anyway.
  node.localMatrix.m[12] = 0.0f;

  // Turns about y, small (the half-angle form) and large (the acos form).
  for (float angle : {0.1f, 0.6f}) {
    // Each angle starts from identity, so the body sees a single turn of angle about y within dt,
    // expected as angle / dt: 5 rad/s for 0.1 and 30 rad/s for 0.6.
    node.localMatrix = Jy::Matrix_float::identity;
    node.localMatrix.rotateY_float(angle);
    node.setDirty(Jy::Fp::Space::dirtyTransform);
    body.updateVelocitiesAccordingToTransformable_(dt);
    EXPECT_NEAR(body.angularVelocity.y, angle / dt, 0.01f * angle / dt) << angle;
    EXPECT_NEAR(body.angularVelocity.x, 0.0f, 1e-3f);
    EXPECT_EQ(body.velocity, Jy::Vector3_float(0, 0, 0));
    // Advancing the pose over the frame lands on the node.
    const Jy::Matrix3x4c_float start = body.pose;
    // Ten tenth-steps must bring the pose to the node's rotation, checked on two rotation entries.
    // The pose is then restored so the next angle starts from the same state.
    for (int i = 0; i < 10; ++i) body.updateMatrixAccordingToTransformable_(dt / 10.0f);
    EXPECT_NEAR(body.pose.c[8], node.worldMatrix().m[10], 2e-3f) << angle;
    EXPECT_NEAR(body.pose.c[6], node.worldMatrix().m[8], 2e-3f) << angle;
    body.pose = start;
  }
}

// Counts the scene's calls instead of simulating; the node-following hooks do nothing, and this
// body is never given a transformable.
class CountingResponsiveBody : public Physics::ResponsiveRigidBody {
 public:
  void setGravity(const Jy::Vector3_float& g) override {
    ++gravityCalls;
    lastGravity = g;
  }
  void reset() override { ++resets; }
  void restart() override { ++restarts; }
  void updateVelocitiesAccordingToTransformable(float) override {}
  void setMatrixAccordingToTransformable() override {}
  void process(float) override { ++processes; }

  int gravityCalls = 0, resets = 0, restarts = 0, processes = 0;
  Jy::Vector3_float lastGravity{0, 0, 0};
};

TEST(SceneBodies, ResponsiveBodiesHearGravityOnlyWhenItChanges) {
  World world;
  world.scene.setGravity(tableGravity);
  CountingResponsiveBody body;
  body.setCollidable(world.mesh(floorQuad(-0.1f, -0.1f, 0.1f, 0.1f)));
  ASSERT_TRUE(world.scene.add(body));
  // add hands the current gravity to the body once.
  EXPECT_EQ(body.gravityCalls, 1);
  EXPECT_EQ(body.lastGravity, tableGravity);
  // Setting the same gravity again is not passed on; a different value is.
  world.scene.setGravity(tableGravity);
  EXPECT_EQ(body.gravityCalls, 1);
  world.scene.setGravity(Jy::Vector3_float(0, -9.81f, 0));
  EXPECT_EQ(body.gravityCalls, 2);

  world.run(1);
  EXPECT_EQ(body.resets, 1);
  EXPECT_EQ(body.restarts, 0);
  // One run frame resets once and processes once per substep: 14, the count SubstepCount gives for
  // 1/60 s.
  EXPECT_EQ(body.processes, 14);
  world.scene.reset(true);
  // Only reset(true) reaches restart.
  EXPECT_EQ(body.restarts, 1);
}

TEST(ScenePasses, WithoutCollisionIterationsTheBallStopsWithoutBouncing) {
  for (std::int32_t iterations : {0, 3}) {
    World world;
    // With zero iterations no rebound happens, yet the ball still never sinks more than 3 mm below
    // resting height, so some other pass keeps it on the floor.
    world.scene.collisionIterations = iterations;
    world.scene.setGravity(Jy::Vector3_float(0, -9.81f, 0));
    world.scene.materials[2].RestitutionCoefficient = 0.8f;
    world.body(floorQuad(-0.2f, -0.2f, 0.2f, 0.2f));
    Physics::Ball& ball = world.ball({0.0f, 0.1f, 0.0f});
    float highestRise = 0.0f, lowest = 1.0f;
    for (int frame = 0; frame < 40; ++frame) {
      world.run(1);
      highestRise = std::fmax(highestRise, ball.velocity.y);
      lowest = std::fmin(lowest, ball.position.y);
    }
    // A fall from 0.1 to resting height (0.0865) hits at about 1.3 m/s, and e = 0.8 returns about
    // 1.04 m/s, well above the 0.5 threshold when iterations run.
    EXPECT_EQ(highestRise > 0.5f, iterations > 0) << iterations;
    EXPECT_GT(lowest, ball.radius - 0.003f) << iterations;
  }
}

TEST(SceneRegistration, AThirtyThirdBallIsRefused) {
  World world;
  for (int i = 0; i < 32; ++i) {
    Physics::Ball& ball = world.ball({0.1f * static_cast<float>(i), 0.0f, 0.0f});
    // Each ball takes the next bit of a 32-bit mask, so bit i identifies ball i.
    EXPECT_EQ(ball.mask, 1u << i);
  }
  Physics::Ball extra;
  // With every bit taken, the 33rd add fails and leaves the ball with an empty mask.
  EXPECT_FALSE(world.scene.add(extra));
  EXPECT_EQ(world.scene.balls.count, 32);
  EXPECT_EQ(extra.mask, 0u);
}

// ---------------------------------------------------------------- sensors

struct Transitions {
  // Frame numbers, counted from 0, on which each flag had the watched bit.
  std::vector<int> entered, inside, leaved;
};

// Samples the sensor's flags after each single-frame run, so each list records exactly which
// frames showed the bit.
Transitions watch(World& world, const Physics::SensorBase& sensor, std::uint32_t bit, int frames) {
  Transitions t;
  for (int frame = 0; frame < frames; ++frame) {
    world.run(1);
    if ((sensor.entered() & bit) != 0) t.entered.push_back(frame);
    if ((sensor.inside() & bit) != 0) t.inside.push_back(frame);
    if ((sensor.leaved() & bit) != 0) t.leaved.push_back(frame);
  }
  return t;
}

TEST(SceneSensors, SphereSensorSeesABallEnterStayAndLeave) {
  World world;
  const Physics::Sensor& sensor = world.sphereSensor({0.0f, 0.1f, 0.5f}, 0.05f);
  const Physics::Ball& ball = world.ball({0.0f, 0.1f, 0.3f}, {0.0f, 0.0f, 1.0f});
  const Transitions t = watch(world, sensor, ball.mask, 30);
  // Inside while |z − 0.5| < 0.0635; frame k takes z from 0.3 + k / 60 to
  // 0.3 + (k + 1) / 60, and any substep inside counts.
  ASSERT_EQ(t.entered.size(), 1u);
  ASSERT_EQ(t.leaved.size(), 1u);
  // Frame 8 spans z 0.4333 to 0.45 and crosses 0.4365. Frame 15 starts inside at 0.55, and frame
  // 16, starting at 0.5667, is the first wholly outside, so leaved is reported there.
  EXPECT_EQ(t.entered[0], 8);
  EXPECT_EQ(t.leaved[0], 16);
  EXPECT_EQ(t.inside, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(SceneSensors, MeshSensorSeesABallCrossIt) {
  World world;
  std::vector<PhysTool::Triangle> gate;
  PhysTool::appendQuad(gate, {-0.05f, 0, 0}, {0.05f, 0, 0}, {0.05f, 0.2f, 0}, {-0.05f, 0.2f, 0}, 2, 2, 1);
  const Physics::Sensor& sensor = world.meshSensor(gate, {0.0f, 0.0f, 0.5f});
  const Physics::Ball& ball = world.ball({0.0f, 0.1f, 0.3f}, {0.0f, 0.0f, 1.0f});
  const Transitions t = watch(world, sensor, ball.mask, 30);
  ASSERT_EQ(t.entered.size(), 1u);
  ASSERT_EQ(t.leaved.size(), 1u);
  // Touching while |z − 0.5| <= r: frames 11 (z up to 0.4967) and 12.
  EXPECT_EQ(t.entered[0], 11);
  // Frame 13 starts at 0.5167, past 0.5 + 0.0135, so it is the first frame without a touch.
  EXPECT_EQ(t.leaved[0], 13);
}

TEST(SceneSensors, ResetKeepsOrClearsThePreviousMask) {
  World world;
  Physics::Sensor& sensor = world.sphereSensor({0.0f, 0.0f, 0.0f}, 0.05f);
  world.ball({0.0f, 0.0f, 0.0f});
  world.run(1);
  ASSERT_EQ(sensor.currentMask, 1u);
  // reset(false) moves the current mask into previous and empties current; reset(true) clears
  // both.
  world.scene.reset(false);
  EXPECT_EQ(sensor.previousMask, 1u);
  EXPECT_EQ(sensor.currentMask, 0u);
  world.run(1);
  world.scene.reset(true);
  EXPECT_EQ(sensor.previousMask, 0u);
  EXPECT_EQ(sensor.currentMask, 0u);
}

// A ball on a guide path is carried through a wall (bodies never see it)
// and still trips a sensor on its way.
TEST(SceneSensors, SplineBallTriggersSensorsButNeverBodies) {
  World world;
  std::vector<PhysTool::Triangle> wall;
  // The wall at z = 0.3 crosses the ball's path at its height, so a free ball would meet it.
  PhysTool::appendQuad(wall, {-0.1f, 0, 0.3f}, {0.1f, 0, 0.3f}, {0.1f, 0.2f, 0.3f}, {-0.1f, 0.2f, 0.3f}, 2, 2,
                       2);
  world.body(wall);
  const Physics::Sensor& sensor = world.sphereSensor({0.0f, 0.05f, 0.5f}, 0.03f);
  Physics::BallSpline spline;
  const Jy::Point3_float path[] = {{0, 0.05f, 0}, {0, 0.05f, 1.0f}};
  ASSERT_TRUE(spline.setPoints(path, 2));
  spline.node = &world.node();
  world.scene.add(spline);
  Physics::Ball& ball = world.ball({0.0f, 0.05f, 0.1f}, {0.0f, 0.0f, 1.5f});
  // On the spline the ball runs from z 0.1 at 1.5 m/s, reaching about 0.7 after 24 frames.
  ball.setSpline(&spline);
  const Transitions t = watch(world, sensor, ball.mask, 24);
  EXPECT_GT(ball.position.z, 0.6f);
  EXPECT_NEAR(ball.position.x, 0.0f, 1e-6f);
  EXPECT_EQ(t.entered.size(), 1u);
  // A spline ball still counts as active but is not among the free balls.
  EXPECT_EQ(world.scene.activeBalls.count, 1);
  EXPECT_EQ(world.scene.freeBalls.count, 0);
}

// ---------------------------------------------------------------- magnets

TEST(SceneMagnets, PullTowardTheMagnetOnlyWhenSelectedAndStrong) {
  struct Case {
    float strength;
    std::uint32_t mask;
    Jy::Point3_float ballAt;
    bool pulled;
  };
  // The ball's mask is bit 0, so 0xFFFFFFFE leaves it out. A ball at the magnet's own position has
  // no direction to be pulled in and must stay still and finite.
  const Case cases[] = {
      {0.001f, 0xFFFFFFFFu, {0, 0, 0}, true},
      {0.0f, 0xFFFFFFFFu, {0, 0, 0}, false},
      {0.001f, 0xFFFFFFFEu, {0, 0, 0}, false},     // the ball's bit is clear
      {0.001f, 0xFFFFFFFFu, {0, 0, 0.1f}, false},  // at the magnet itself
  };
  for (const Case& c : cases) {
    World world;
    Physics::PointMagnet magnet;
    magnet.node = &world.node({0.0f, 0.0f, 0.1f});
    magnet.strength = c.strength;
    magnet.ballMask = c.mask;
    world.scene.add(magnet);
    Physics::Ball& ball = world.ball(c.ballAt);
    world.run(1);
    // The magnet sits at z = 0.1, so a pull raises both the velocity and the position along z.
    EXPECT_EQ(ball.velocity.z > 0.0f, c.pulled) << c.strength << " " << c.mask;
    EXPECT_EQ(ball.position.z > c.ballAt.z, c.pulled);
    EXPECT_TRUE(PhysicsTest::finite(ball.velocity));
    if (!c.pulled) {
      EXPECT_EQ(ball.velocity, Jy::Vector3_float(0, 0, 0));
    }
  }
}

}  // namespace
