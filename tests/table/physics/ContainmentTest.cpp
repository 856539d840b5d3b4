// No ball leaves through a wall: a kick faster than the speed cap moves the
// ball no farther in its substep than the cap allows, and a ball whose
// centre would pass through a face within a substep (a thin wall, a long
// substep) is turned back on the side it came from.

#include <gtest/gtest.h>

#include <cmath>

#include "table/physics/Ball.h"
#include "table/physics/Kickers.h"
#include "table/physics/Scene.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::floorQuad;
using PhysicsTest::tableGravity;
using PhysicsTest::World;

constexpr float r = Physics::defaultBallRadius;

// A wall of no thickness across x at `x`, standing on the floor.
std::vector<PhysTool::Triangle> thinWall(float x) {
  std::vector<PhysTool::Triangle> out;
  PhysTool::appendQuad(out, {x, 0, -0.2f}, {x, 0, 0.2f}, {x, 0.05f, 0.2f}, {x, 0.05f, -0.2f}, 4, 1, 3);
  return out;
}

// A bumper post 4 cm wide about x = 0 on a floor, kicking with `strength`
// straight away from its centre, and a thin wall at x = wallX.
struct KickWorld {
  World w;
  Physics::Bumper bumper;
  KickWorld(float strength, float wallX) {
    w.scene.setGravity(tableGravity);
    w.scene.materials[2].RestitutionCoefficient = 0.2f;
    w.scene.materials[3].RestitutionCoefficient = 0.5f;
    w.body(floorQuad(-0.3f, -0.3f, 0.3f, 0.3f));
    w.body(thinWall(wallX));
    bumper.setTransformable(w.node({0.0f, 0.0f, 0.0f}));
    bumper.setCollidable(w.mesh(PhysicsTest::box({-0.02f, 0, -0.02f}, {0.02f, 0.03f, 0.02f}, 3)));
    w.scene.add(bumper);
    bumper.kickThreshold = 0.01f;
    bumper.reportThreshold = 0.01f;
    bumper.strength = strength;
    bumper.randomness = 0.0f;
    bumper.initialize();
  }
};

TEST(Containment, AKickFasterThanTheCapMovesTheBallNoFartherThanTheCapInItsSubstep) {
  KickWorld k(9.0f, 0.25f);
  Physics::Ball& ball = k.w.ball({0.02f + r + 0.0005f, r, 0.0f}, {-1.0f, 0.0f, 0.0f});
  const float h = Physics::defaultMaximumStep;
  float farthest = 0.0f;
  bool kicked = false;
  for (int i = 0; i < 20; ++i) {
    k.w.scene.step(h);
    farthest = std::fmax(farthest, (ball.position - ball.previousPosition).length());
    kicked |= k.bumper.hit;
  }
  ASSERT_TRUE(kicked);
  EXPECT_GT(ball.velocity.x, 3.9f) << "the kick is kept";
  // The cap's step, and what gravity adds within one substep.
  EXPECT_LE(farthest, Physics::Ball::maxSpeed * h + 10.0f * h * h);
}

// Kicks of every strength at a wall of no thickness close by, and long
// substeps at the cap toward it: the ball ends on its own side every time.
TEST(Containment, NoKickOrSubstepCarriesTheBallThroughAThinWall) {
  for (const float strength : {2.0f, 5.0f, 9.0f, 15.0f, 30.0f}) {
    for (const float gap : {0.0f, 0.001f, 0.003f}) {
      SCOPED_TRACE(testing::Message() << "strength " << strength << ", gap " << gap);
      const float face = 0.02f + 2.0f * r + gap;
      KickWorld k(strength, face);
      Physics::Ball& ball = k.w.ball({0.02f + r + 0.0002f, r, 0.0f}, {-0.5f, 0.0f, 0.0f});
      for (int i = 0; i < 30; ++i) {
        k.w.run(1);
        ASSERT_LT(ball.position.x, face) << "frame " << i;
      }
    }
  }
  for (const float step : {0.002f, 0.004f, 0.006f}) {
    SCOPED_TRACE(testing::Message() << "substep " << step);
    World w;
    w.body(floorQuad(-0.3f, -0.3f, 0.3f, 0.3f));
    w.body(thinWall(0.1f));
    w.scene.setGravity(Jy::Vector3_float(0.0f, -9.8f, 0.0f));
    w.scene.materials[3].RestitutionCoefficient = 0.5f;
    w.scene.maximumStep = step;
    Physics::Ball& ball = w.ball({0.1f - r - 0.001f, r, 0.0f}, {4.0f, 0.0f, 0.0f});
    float back = 0.0f;
    for (int i = 0; i < 30; ++i) {
      w.run(1);
      ASSERT_LT(ball.position.x, 0.1f) << "frame " << i;
      back = std::fmin(back, ball.velocity.x);
    }
    EXPECT_LT(back, -1.0f) << "it bounced back";
  }
}

}  // namespace
