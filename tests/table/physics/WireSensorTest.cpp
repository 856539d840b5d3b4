// The rollover wire: which balls it reports and how far they push it.

#include "table/physics/WireSensor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Ball.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

// A bar 1 cm above the x axis it turns about, 6 cm long.
class Wire : public ::testing::Test {
 protected:
  void SetUp() override {
    wire.points[0] = Jy::Point3_float(-0.03f, 0.01f, 0.0f);
    wire.points[1] = Jy::Point3_float(0.0f, 0.01f, 0.0f);
    wire.points[2] = Jy::Point3_float(0.03f, 0.01f, 0.0f);
    wire.stepCount = Physics::WireSensor::maxStepCount;
    wire.setTransformable(node);
  }

  // The first table step at which the turned bar clears a ball at (0, y, z).
  static std::int32_t firstClearStep(float y, float z, float r) {
    for (std::int32_t k = 1; k < Physics::WireSensor::maxStepCount; ++k) {
      const float angle = static_cast<float>(k) * 3.14159265f / 76.0f;
      if (std::hypot(y - 0.01f * std::cos(angle), z - 0.01f * std::sin(angle)) > r) return k;
    }
    return Physics::WireSensor::maxStepCount;
  }

  Jy::Fp::Transformable node;
  Physics::WireSensor wire;
  Physics::Ball ball;
};

TEST_F(Wire, BallOnTheWireIsReportedAndPushesItUntilItClears) {
  ball.position = Jy::Point3_float(0.0f, 0.012f, -0.012f);
  EXPECT_TRUE(wire.update(ball));
  const std::int32_t expected = firstClearStep(0.012f, -0.012f, ball.radius);
  EXPECT_GT(expected, 1);
  EXPECT_EQ(wire.step, expected);
  // The same ball again (the wire keeps its deflection): nothing deeper, not reported.
  EXPECT_FALSE(wire.update(ball));
  EXPECT_EQ(wire.step, expected);
  // A ball clear of the wire is not reported; it does not undo the deflection.
  Physics::Ball far;
  far.position = Jy::Point3_float(0.0f, 0.1f, 0.0f);
  wire.step = 0;
  EXPECT_FALSE(wire.update(far));
  EXPECT_EQ(wire.step, 0);
}

TEST_F(Wire, AlwaysReportReportsEveryMeetingBall) {
  wire.alwaysReport = true;
  ball.position = Jy::Point3_float(0.0f, 0.012f, -0.012f);
  EXPECT_TRUE(wire.update(ball));
  EXPECT_TRUE(wire.update(ball));
}

TEST_F(Wire, WireMetAtEveryStepIsPushedAllTheWay) {
  ball.radius = 0.02f;
  ball.position = Jy::Point3_float(0.0f, 0.0f, 0.0f);  // on the axis: the bar never clears
  EXPECT_TRUE(wire.update(ball));
  EXPECT_EQ(wire.step, Physics::WireSensor::maxStepCount);
  wire.actualize();
  Jy::Matrix_float turned = Jy::Matrix_float::identity;
  turned.rotateX_float(38.0f * Physics::WireSensor::stepAngle);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(node.localMatrix.m[i], turned.m[i], 1e-6f) << i;
}

TEST_F(Wire, StepCountAboveTheTableCountsAsItsEnd) {
  wire.stepCount = 1000;
  ball.radius = 0.02f;
  ball.position = Jy::Point3_float(0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(wire.update(ball));
  EXPECT_EQ(wire.step, Physics::WireSensor::maxStepCount);
}

TEST_F(Wire, SegmentWithoutLengthMeetsOnlyABallAroundIt) {
  wire.points[1] = wire.points[0];
  wire.points[2] = wire.points[0];
  ball.position = Jy::Point3_float(0.2f, 0.3f, 0.1f);
  EXPECT_FALSE(wire.update(ball));
  ball.position = Jy::Point3_float(-0.03f, 0.015f, 0.0f);
  EXPECT_TRUE(wire.update(ball));
}

TEST_F(Wire, WorldReportsABallRestingOnTheWireEveryFrame) {
  PhysicsTest::World world;
  Physics::WireSensor& w = wire;
  world.scene.add(w);
  Physics::Ball& resting = world.ball({0.0f, 0.012f, -0.012f});
  for (int frame = 0; frame < 5; ++frame) {
    world.run(1);
    EXPECT_EQ(w.inside(), resting.mask) << frame;
    EXPECT_GT(w.step, 0) << frame;
  }
  EXPECT_EQ(w.entered(), 0u);
}

}  // namespace
