// The ball on its own: rotation, integration with its speed cap, damping,
// the speed-driven emitters, writing to its nodes, spline guidance.

#include "table/physics/Ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jy/scene/Space.h"
#include "table/physics/BallSpline.h"
#include "table/physics/Material.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

const Jy::Vector3_float noGravity{0, 0, 0};

using PhysicsTest::RecordingEmitter;

float angleOf(const Jy::Quaternion_float& q) { return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w))); }

TEST(BallRotate, TurnsAboutTheWorldAxisAndStaysUnit) {
  Jy::Quaternion_float q{0, 0, 0, 1};
  const Jy::Vector3_float w{0, 0, 3.0f};  // 3 rad/s about z
  for (int i = 0; i < 1000; ++i) q = Physics::rotate(q, w, 0.0005f);
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
  EXPECT_NEAR(angleOf(q), 1.5f, 2e-3f);
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_GT(q.z, 0.0f);
  // A world-frame spin composes on the left: after a quarter turn about x,
  // a spin about world z still turns the world's x axis toward y.
  Jy::Quaternion_float turned{std::sin(0.7853982f), 0, 0, std::cos(0.7853982f)};
  turned = Physics::rotate(turned, Jy::Vector3_float(0, 0, 1.0f), 0.01f);
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  turned.setRotationTo(m);
  EXPECT_NEAR(m.m[1], 0.01f, 1e-4f);
}

TEST(BallUpdate, SlowsAFastBallToFourMetresPerSecond) {
  struct Case {
    Jy::Vector3_float velocity;
    float speedAfter;
  };
  const Case cases[] = {
      {{3, 0, 4}, 4.0f}, {{0, -6, 8}, 4.0f}, {{1, 1, 1}, std::sqrt(3.0f)}, {{0, 0, 0}, 0.0f}};
  for (const Case& c : cases) {
    Physics::Ball ball;
    ball.velocity = c.velocity;
    ball.update(0.001f, noGravity);
    EXPECT_NEAR(ball.velocity.length(), c.speedAfter, 1e-5f);
    EXPECT_NEAR(ball.position.length(), c.speedAfter * 0.001f, 1e-7f);
  }
}

TEST(BallUpdate, GravityMovesThePositionButNotTheVelocity) {
  Physics::Ball ball;
  ball.gravityMultiplier = 0.5f;
  ball.velocity = Jy::Vector3_float(1, 0, 0);
  ball.update(0.01f, Jy::Vector3_float(0, -10, 0));
  EXPECT_EQ(ball.velocity, Jy::Vector3_float(1, 0, 0));
  EXPECT_NEAR(ball.position.x, 0.01f, 1e-7f);
  EXPECT_NEAR(ball.position.y, -0.0005f, 1e-7f);
}

TEST(BallProcess, DampsSpeedsAndNeverDividesByZero) {
  struct Case {
    float a, b, c;
    Jy::Vector3_float velocity;
    float speedAfter;
  };
  const float h = 0.01f;
  const Case cases[] = {
      {0, 0, 0, {0, 0, 2}, 2.0f},
      {1, 0, 0, {0, 0, 2}, 2.0f - 1.0f * h},
      {0, 0.5f, 0.25f, {0, 2, 0}, 2.0f - (0.5f * 2 + 0.25f * 4) * h},
      {1, 0, 0, {0, 0, 0}, 0.0f},
      {5, 0, 0, {0.01f, 0, 0}, 0.0f},  // damped below zero: stops
  };
  for (const Case& c : cases) {
    Physics::Ball ball;
    ball.linearDamping[0] = ball.angularDamping[0] = c.a;
    ball.linearDamping[1] = ball.angularDamping[1] = c.b;
    ball.linearDamping[2] = ball.angularDamping[2] = c.c;
    ball.velocity = c.velocity;
    ball.angularVelocity = c.velocity;
    Physics::MaterialProperties materials[Physics::materialCount];
    ball.process(h, noGravity, noGravity, materials);
    EXPECT_NEAR(ball.velocity.length(), c.speedAfter, 1e-5f);
    EXPECT_NEAR(ball.angularVelocity.length(), c.speedAfter, 1e-5f);
    EXPECT_TRUE(std::isfinite(ball.velocity.x) && std::isfinite(ball.angularVelocity.x));
    EXPECT_TRUE(ball.needsCheck);
  }
}

TEST(BallProcess, EmittersRunWhileTheBallIsFastUpToTheFirstEmptySlot) {
  RecordingEmitter trail("trail"), sparks("sparks"), unreached("unreached");
  Physics::Ball ball;
  ball.particleSlots[0] = {&trail, 1.0f};
  ball.particleSlots[1] = {&sparks, 3.0f};
  ball.particleSlots[3] = {&unreached, 0.0f};  // after the empty slot 2
  Physics::MaterialProperties materials[Physics::materialCount];
  ball.velocity = Jy::Vector3_float(0, 0, 2.0f);
  ball.process(0.002f, noGravity, noGravity, materials);
  ball.velocity = Jy::Vector3_float(0, 0, 0.5f);
  ball.process(0.002f, noGravity, noGravity, materials);
  EXPECT_EQ(trail.emitted, std::vector<float>{0.002f});
  EXPECT_TRUE(sparks.emitted.empty());
  EXPECT_TRUE(unreached.emitted.empty());

  EXPECT_EQ(ball.particleIndex("sparks"), 1);
  EXPECT_EQ(ball.particleIndex("trail"), 0);
  EXPECT_EQ(ball.particleIndex("unreached"), 0);  // the search ends at the empty slot
  EXPECT_EQ(ball.particleIndex("smoke"), 0);
}

TEST(BallActualize, RestingBallKeepsTheNodeOrientation) {
  Jy::Fp::Transformable ballNode;
  Physics::Ball ball;
  ball.ballNode = &ballNode;
  ball.position = Jy::Point3_float(0.1f, 0.2f, 0.3f);
  const Jy::Quaternion_float spun{0, std::sin(0.4f), 0, std::cos(0.4f)};
  spun.setRotationTo(ballNode.localMatrix);
  ball.orientation = {0, 0, 0, 1};
  ball.actualize();  // at rest: the node's turn wins
  EXPECT_NEAR(ball.orientation.y, spun.y, 1e-6f);
  EXPECT_EQ(ballNode.localMatrix.translation(), ball.position);

  ball.velocity = Jy::Vector3_float(0.5f, 0, 0);  // moving: the ball's turn wins
  ball.orientation = {0, 0, 0, 1};
  ball.actualize();
  EXPECT_FLOAT_EQ(ballNode.localMatrix.m[0], 1.0f);
  EXPECT_FLOAT_EQ(ballNode.localMatrix.m[8], 0.0f);
}

TEST(BallActualize, ShadowShowsOnlyAboveItsHeight) {
  Jy::Fp::Transformable shadow, centre;
  Physics::Ball ball;
  ball.shadowNode = &shadow;
  ball.centerNode = &centre;
  ball.shadowHeight = 0.01f;
  struct Case {
    float y;
    bool visible;
  };
  for (const Case& c : {Case{0.02f, true}, Case{0.01f, false}, Case{0.0f, false}}) {
    ball.position = Jy::Point3_float(0.1f, c.y, 0.3f);
    ball.actualize();
    EXPECT_EQ(shadow.visible, c.visible) << c.y;
    EXPECT_EQ(centre.localMatrix.translation(), ball.position);
  }
  ball.position.y = 0.05f;
  ball.actualize();
  EXPECT_EQ(shadow.localMatrix.translation(), Jy::Point3_float(0.1f, 0.01f, 0.3f));
  EXPECT_FLOAT_EQ(shadow.localMatrix.m[6], -1.0f);  // lies flat: y row (0, 0, −1)
}

class BallOnSpline : public ::testing::Test {
 protected:
  void SetUp() override {
    const Jy::Point3_float points[] = {{0, 0, 0}, {0, 0, 0.2f}, {0.1f, 0, 0.2f}};
    ASSERT_TRUE(spline.setPoints(points, 3));
    spline.node = &node;
    spline.material = 5;
    materials[5].RestitutionCoefficient = 0.5f;
    node.localMatrix.m[13] = 0.1f;  // the path lies 10 cm up
    ball.setSpline(&spline);
  }

  Jy::Fp::Transformable node;
  Physics::BallSpline spline;
  Physics::MaterialProperties materials[Physics::materialCount];
  Physics::Ball ball;
};

TEST_F(BallOnSpline, SitsOnThePathMovingAlongIt) {
  ball.position = Jy::Point3_float(0.01f, 0.12f, 0.05f);
  ball.velocity = Jy::Vector3_float(0.3f, -0.2f, 1.0f);
  ball.applySpline_(noGravity, materials);
  EXPECT_NEAR(ball.position.x, 0.0f, 1e-6f);
  EXPECT_NEAR(ball.position.y, 0.1f, 1e-6f);
  EXPECT_NEAR(ball.position.z, 0.05f, 1e-6f);
  EXPECT_NEAR(ball.velocity.x, 0.0f, 1e-6f);
  EXPECT_NEAR(ball.velocity.z, 1.0f, 1e-6f);
  // Rolling without sliding: |ω| = |v| / r, about up × v.
  EXPECT_NEAR(ball.angularVelocity.x, 1.0f / ball.radius, 1e-2f);
}

TEST_F(BallOnSpline, ReversesPastEitherEndWithTheMaterialRestitution) {
  ball.position = Jy::Point3_float(0.15f, 0.1f, 0.2f);  // beyond the last point
  ball.velocity = Jy::Vector3_float(2.0f, 0, 0);
  ball.applySpline_(noGravity, materials);
  EXPECT_NEAR(ball.velocity.x, -1.0f, 1e-6f);
  EXPECT_NEAR(ball.position.x, 0.1f, 1e-6f);

  ball.position = Jy::Point3_float(0, 0.1f, -0.05f);  // before the first
  ball.velocity = Jy::Vector3_float(0, 0, -2.0f);
  ball.applySpline_(noGravity, materials);
  EXPECT_NEAR(ball.velocity.z, 1.0f, 1e-6f);
}

TEST_F(BallOnSpline, TakesTheNextSegmentsDirectionPastACorner) {
  ball.position = Jy::Point3_float(0, 0.1f, 0.21f);  // past the end of the first segment, before the second
  ball.velocity = Jy::Vector3_float(0, 0, 1.0f);
  ball.applySpline_(noGravity, materials);
  // Nearest is the corner; on the first segment past its end, so the velocity
  // projected on the first direction turns onto the second (x), which it
  // does not share: nothing is left.
  EXPECT_NEAR(ball.position.z, 0.2f, 1e-6f);
  EXPECT_NEAR(ball.velocity.length(), 0.0f, 1e-6f);
}

}  // namespace
