// Bumpers and slingshot faces: the bounce, the kick's threshold, direction
// and strength, the random spread from the world's generator, and the hit
// flag through a frame and a saved state.

#include "table/physics/Kickers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jy/core/Random.h"
#include "table/physics/Scene.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::World;

// The substep length handed to every resolver call below; these tests check velocities and flags,
// not positions.
constexpr float h = 0.0012f;

using PhysicsTest::contactAt;

struct BumperWorld {
  World w;
  Physics::Bumper bumper;
  Physics::Ball* ball;
  BumperWorld() {
    bumper.setTransformable(w.node({0.1f, 0.0f, 0.2f}));
    bumper.setCollidable(w.mesh(PhysicsTest::box({-0.02f, 0, -0.02f}, {0.02f, 0.03f, 0.02f})));
    w.scene.add(bumper);
    bumper.kickThreshold = bumper.reportThreshold = 0.3f;
    bumper.strength = 1.5f;
    bumper.initialize();
    w.scene.materials[2].RestitutionCoefficient = 0.5f;
    ball = &w.ball({0, 0.0135f, 0});
  }
};

// Each case resolves the same contact twice: on a spare ball through the plain static resolver,
// and on the world's ball through the bumper's. The velocity difference is therefore the kick
// alone: strength times the horizontal direction away from the centre, which is −normal here. For
// the third case, normal (−0.6, 0, −0.8) gives (0.9, 0, 1.2).
TEST(Bumper, KickPointsAwayFromTheCentreAndKeepsTheVerticalSpeed) {
  struct Case {
    Jy::Point3_float point;
    Jy::Vector3_float normal;  // from the ball into the bumper
  };
  const Case cases[] = {{{0.08f, 0.01f, 0.2f}, {1, 0, 0}},
                        {{0.1f, 0.02f, 0.22f}, {0, 0, -1}},
                        {{0.1f + 0.02f * 0.6f, 0.015f, 0.2f + 0.02f * 0.8f}, {-0.6f, 0, -0.8f}}};
  for (const Case& k : cases) {
    BumperWorld b;
    b.bumper.randomness = 0.0f;
    // 0.8 along the normal clears the 0.3 threshold; the downward 0.4 must come through untouched,
    // so kick.y is exactly 0.
    const Jy::Vector3_float v = k.normal * 0.8f + Jy::Vector3_float(0, -0.4f, 0);
    Physics::Contact c = contactAt(*b.ball, b.bumper, k.point, k.normal, v);
    Physics::Ball reference;
    Physics::Contact plain = contactAt(reference, b.bumper, k.point, k.normal, v);
    Physics::resolveStaticContact(b.bumper, b.w.scene, plain, h, 1.0f);
    Physics::Bumper::resolveContact(b.bumper, b.w.scene, c, h, 1.0f);
    EXPECT_TRUE(b.bumper.hit);
    const Jy::Vector3_float kick = b.ball->velocity - reference.velocity;
    const Jy::Vector3_float away(-k.normal.x * 1.5f, 0.0f, -k.normal.z * 1.5f);
    EXPECT_NEAR(kick.x, away.x, 1e-5f);
    EXPECT_EQ(kick.y, 0.0f);
    EXPECT_NEAR(kick.z, away.z, 1e-5f);
  }
}

// An approach of 0.2, below the 0.3 threshold, gets only the restitution bounce, −0.5 · 0.2 =
// −0.1, and draws nothing from the scene's generator. An approach of 0.5 kicks and sets hit, which
// the scene's reset clears.
TEST(Bumper, SlowTouchOnlyBouncesAndTheFrameClearsTheHit) {
  BumperWorld b;
  const std::uint32_t before = b.w.scene.random.state;
  Physics::Contact c = contactAt(*b.ball, b.bumper, {0.08f, 0.01f, 0.2f}, {1, 0, 0}, {0.2f, 0, 0});
  Physics::Bumper::resolveContact(b.bumper, b.w.scene, c, h, 1.0f);
  EXPECT_FALSE(b.bumper.hit);
  EXPECT_NEAR(b.ball->velocity.x, -0.1f, 1e-5f) << "the plain bounce at restitution 0.5";
  EXPECT_EQ(b.w.scene.random.state, before) << "no spread drawn";
  c = contactAt(*b.ball, b.bumper, {0.08f, 0.01f, 0.2f}, {1, 0, 0}, {0.5f, 0, 0});
  Physics::Bumper::resolveContact(b.bumper, b.w.scene, c, h, 1.0f);
  EXPECT_TRUE(b.bumper.hit);
  b.w.scene.reset(false);
  EXPECT_FALSE(b.bumper.hit);
}

// A generator seeded like the scene's yields the same unit float u, so s = 0.5 · (2u − 1) and the
// kick is 1.5 · (−1, 0, s). Equal states afterwards show exactly one number was drawn.
TEST(Bumper, SpreadComesFromTheWorldGenerator) {
  BumperWorld b;
  b.bumper.randomness = 0.5f;
  b.w.scene.random.state = 12345u;
  Jy::FastRandom mirror(12345u);
  const float s = 0.5f * (2.0f * mirror.getUnitFloat() - 1.0f);
  Physics::Ball reference;
  Physics::Contact plain = contactAt(reference, b.bumper, {0.08f, 0.01f, 0.2f}, {1, 0, 0}, {1.0f, 0, 0});
  Physics::resolveStaticContact(b.bumper, b.w.scene, plain, h, 1.0f);
  Physics::Contact c = contactAt(*b.ball, b.bumper, {0.08f, 0.01f, 0.2f}, {1, 0, 0}, {1.0f, 0, 0});
  Physics::Bumper::resolveContact(b.bumper, b.w.scene, c, h, 1.0f);
  // d = (−1, 0, 0): the kick is strength · (−1, 0, s).
  const Jy::Vector3_float kick = b.ball->velocity - reference.velocity;
  EXPECT_NEAR(kick.x, -1.5f, 1e-5f);
  EXPECT_NEAR(kick.z, 1.5f * s, 1e-5f);
  EXPECT_EQ(b.w.scene.random.state, mirror.state);
}

// The contact sits on the top face straight above the post's centre, so the horizontal direction
// away from the centre has no length. The ball must get no sideways kick and no NaN, yet the
// approach of 1.0 still counts as a hit.
TEST(Bumper, HitOnTheAxisGivesNoKickAndNoNaN) {
  BumperWorld b;
  Physics::Contact c = contactAt(*b.ball, b.bumper, {0.1f, 0.03f, 0.2f}, {0, -1, 0}, {0, -1.0f, 0});
  Physics::Bumper::resolveContact(b.bumper, b.w.scene, c, h, 1.0f);
  EXPECT_TRUE(b.bumper.hit);
  EXPECT_TRUE(PhysicsTest::finite(b.ball->velocity));
  EXPECT_NEAR(b.ball->velocity.x, 0.0f, 1e-6f);
  EXPECT_NEAR(b.ball->velocity.z, 0.0f, 1e-6f);
}

// A face from x = 0 to 0.1 in the plane z = 0.3, with base strength 0.5 and strength 10, and a
// threshold of 0.01 that gates both the kick and the report.
struct SlingWorld {
  World w;
  Physics::HalfSlingShot sling;
  Physics::Ball* ball;
  SlingWorld() {
    // The face runs along world x from its node; it kicks along +z.
    sling.setTransformable(w.node({0.0f, 0.0f, 0.3f}));
    sling.setCollidable(w.mesh(PhysicsTest::box({0, 0, -0.01f}, {0.1f, 0.03f, 0.0f})));
    w.scene.add(sling);
    sling.kickThreshold = sling.reportThreshold = 0.01f;
    sling.baseStrength = 0.5f;
    sling.strength = 10.0f;
    sling.initialize();
    ball = &w.ball({0, 0.0135f, 0});
  }
};

// The expected kicks read as baseStrength + strength · f, e.g. 0.5 + 10 · 0.09 = 1.4 far along.
// The threshold reads as applying to f · vn: 0.004 · 2 = 0.008 falls short of 0.01, while 0.02 · 1
// clears it. The x speed is never changed.
TEST(HalfSlingShot, KickGrowsAlongTheFaceAndNeedsAPositiveHitPosition) {
  struct Case {
    float f;     // hit position along the face
    float vn;    // approach speed
    float kick;  // expected speed added along +z, 0 for none
  };
  const Case cases[] = {{0.0f, 2.0f, 0.0f},           // at the origin: never for a positive threshold
                        {-0.01f, 2.0f, 0.0f},         // behind it
                        {0.004f, 2.0f, 0.0f},         // 0.008 < 0.01
                        {0.02f, 1.0f, 0.5f + 0.2f},   // near the origin
                        {0.09f, 1.0f, 0.5f + 0.9f}};  // far along: harder
  for (const Case& k : cases) {
    SlingWorld s;
    s.sling.randomness = 0.0f;
    const Jy::Point3_float at(k.f, 0.015f, 0.3f);
    Physics::Ball reference;
    // The normal (0, 0, −1) points from the ball into the face, so the ball comes in from the +z
    // side at −vn and any kick sends it back along +z.
    Physics::Contact plain = contactAt(reference, s.sling, at, {0, 0, -1}, {0, 0, -k.vn});
    Physics::resolveStaticContact(s.sling, s.w.scene, plain, h, 1.0f);
    Physics::Contact c = contactAt(*s.ball, s.sling, at, {0, 0, -1}, {0, 0, -k.vn});
    Physics::HalfSlingShot::resolveContact(s.sling, s.w.scene, c, h, 1.0f);
    EXPECT_EQ(s.sling.hit, k.kick > 0.0f) << k.f;
    EXPECT_NEAR(s.ball->velocity.z - reference.velocity.z, k.kick, 1e-5f) << k.f;
    EXPECT_NEAR(s.ball->velocity.x, reference.velocity.x, 1e-6f);
  }
}

// The ball at (0.5, 0, 0.5) is clear of both kickers. Only the bumper's flag, set by hand after
// the frame, is saved, so loading must bring back both flags as saved, the sling's false one
// included.
TEST(Kickers, HitFlagsSurviveASavedState) {
  World w;
  Physics::Bumper bumper;
  Physics::HalfSlingShot sling;
  bumper.setTransformable(w.node({0.1f, 0, 0.1f}));
  bumper.setCollidable(w.mesh(PhysicsTest::box({-0.02f, 0, -0.02f}, {0.02f, 0.03f, 0.02f})));
  sling.setTransformable(w.node({0.3f, 0, 0.1f}));
  sling.setCollidable(w.mesh(PhysicsTest::box({0, 0, -0.01f}, {0.1f, 0.03f, 0.0f})));
  w.scene.add(bumper);
  w.scene.add(sling);
  bumper.initialize();
  sling.initialize();
  w.ball({0.5f, 0.0135f, 0.5f});
  w.run(1);
  bumper.hit = true;
  const std::vector<std::uint8_t> saved = w.save();
  bumper.hit = false;
  sling.hit = true;
  ASSERT_TRUE(w.load(saved));
  EXPECT_TRUE(bumper.hit);
  EXPECT_FALSE(sling.hit);
}

}  // namespace
