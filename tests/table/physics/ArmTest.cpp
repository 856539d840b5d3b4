// The flipper: its motor step and random power factor, the stroke after a
// tap, the held flipper as a wall, the contact impulse that throws a ball up
// the table, and its saved state.

#include "table/physics/Arm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "table/physics/Scene.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::World;

constexpr float h = 0.0012f;

// A flipper node at `at` turning about world +y: its local X runs along the
// bar (world +x), local Y up the table (world −z), local Z up (world +y).
Jy::Fp::Transformable& flipperNode(World& w, const Jy::Vector3_float& at) {
  Jy::Fp::Transformable& n = w.node(at);
  const float axes[12] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 12; ++i) n.localMatrix.m[i] = axes[i];
  return n;
}

// A bar 8 cm long, 2 cm thick and 3 cm high in the node's frame.
std::unique_ptr<Physics::Arm> makeFlipper(World& w, const Jy::Vector3_float& at) {
  auto arm = std::make_unique<Physics::Arm>();
  arm->setTransformable(flipperNode(w, at));
  arm->setCollidable(w.mesh(PhysicsTest::box({0.0f, -0.01f, 0.0f}, {0.08f, 0.01f, 0.03f})));
  EXPECT_TRUE(w.scene.add(*arm));
  arm->maxAngle = 0.9f;
  arm->accelerationUp = 3000.0f;
  arm->accelerationDown = 100.0f;
  arm->velocityMax = 40.0f;
  arm->momentOfInertiaInverse = 400.0f;
  arm->setInertiaTensorInverse();
  arm->reportThreshold = 0.0f;
  arm->initialize();
  return arm;
}

TEST(Arm, RestingFlipperDrawsItsPowerFactorFromTheGenerator) {
  World w;
  auto arm = makeFlipper(w, {0, 0, 0});
  arm->accelerationUpRandomness = 1.0f;
  struct Step {
    std::uint32_t state;
    float draw;
  };
  const Step steps[] = {{0x3C6EF35Fu, 0.23606789f}, {0x47502932u, 0.27856684f}, {0xD1CCF6E9u, 0.81953371f}};
  for (const Step& s : steps) {
    arm->process(h);
    EXPECT_EQ(arm->randomSeed.state, s.state);
    EXPECT_FLOAT_EQ(arm->powerFactor, 1.0f + s.draw);
    EXPECT_EQ(arm->angle, 0.0f);
    EXPECT_EQ(arm->angularSpeed, 0.0f);
    EXPECT_EQ(arm->angularVelocity, Jy::Vector3_float(0, 0, 0));
  }
}

TEST(Arm, PoweredFlipperLeavesItsRestAtTheMotorRate) {
  World w;
  auto arm = makeFlipper(w, {0, 0, 0});
  arm->accelerationUp = 1000.0f;
  arm->accelerationUpDelta = 0.0f;
  arm->accelerationDown = 100.0f;
  arm->setPower(1.0f);
  arm->process(h);
  EXPECT_FLOAT_EQ(arm->angularSpeed, 1.08f);
  EXPECT_FLOAT_EQ(arm->angle, 0.001296f);
  EXPECT_FLOAT_EQ(arm->angularVelocity.y, 1.08f);
  // The pose is the rest turned by the angle about the axis: the bar's tip
  // swings up the table (toward −z).
  EXPECT_NEAR(arm->pose.c[0], std::cos(0.001296f), 1e-6f);
  EXPECT_NEAR(arm->pose.c[2], -std::sin(0.001296f), 1e-6f);
  EXPECT_NE(arm->motionFlags & Physics::RigidBodyBase::writePoseToNode, 0);
}

TEST(Arm, MotorAccelerationFollowsTheStrokeAndTheSpeedLimit) {
  struct Case {
    float angle, delta, velocityMax, speed;
  };
  // ω = −down·h + (up + θ/max·delta)·h, capped by velocityMax.
  const Case cases[] = {{0.45f, 2000.0f, 100.0f, (-100.0f + 3000.0f + 1000.0f) * h},
                        {0.0f, 2000.0f, 100.0f, (-100.0f + 3000.0f) * h},
                        {0.45f, 0.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    World w;
    auto arm = makeFlipper(w, {0, 0, 0});
    arm->angle = c.angle;
    arm->accelerationUpDelta = c.delta;
    arm->velocityMax = c.velocityMax;
    arm->setPower(1.0f);
    arm->process(h);
    EXPECT_FLOAT_EQ(arm->angularSpeed, c.speed) << c.angle << " " << c.delta;
  }
}

TEST(Arm, TapCompletesTheStrokeAndFallsBack) {
  World w;
  auto arm = makeFlipper(w, {0, 0, 0});
  arm->setPower(1.0f);
  arm->process(h);
  arm->setPower(0.0f);  // released after one substep
  EXPECT_TRUE(arm->powered);
  float highest = 0.0f;
  int substeps = 0;
  while (arm->angle < arm->maxAngle && substeps < 1000) {
    arm->process(h);
    highest = std::max(highest, arm->angle);
    ++substeps;
  }
  EXPECT_EQ(arm->angle, arm->maxAngle);
  EXPECT_EQ(arm->angularSpeed, 0.0f);
  EXPECT_FALSE(arm->powered);
  for (int i = 0; i < 2000 && arm->angle > 0.0f; ++i) arm->process(h);
  EXPECT_EQ(arm->angle, 0.0f);
  EXPECT_EQ(arm->angularSpeed, 0.0f);
}

TEST(Arm, HeldFlipperStaysUpAndWithoutStrokeStaysAtRest) {
  World w;
  auto arm = makeFlipper(w, {0, 0, 0});
  arm->setPower(1.0f);
  for (int i = 0; i < 2000; ++i) arm->process(h);
  EXPECT_EQ(arm->angle, arm->maxAngle);
  EXPECT_TRUE(arm->powered);

  // A stroke of 0 must not divide by it: the flipper stays at rest.
  auto flat = makeFlipper(w, {0.5f, 0, 0});
  flat->maxAngle = 0.0f;
  flat->setPower(1.0f);
  for (int i = 0; i < 10; ++i) {
    flat->process(h);
    EXPECT_EQ(flat->angle, 0.0f);
    EXPECT_TRUE(std::isfinite(flat->angularSpeed));
  }
}

// The response of `arm` to a ball hitting it at `point` along `normal`,
// beside the static response to the same contact.
struct Responses {
  Jy::Vector3_float arm, wall;
};

Responses respond(Physics::Arm& arm, World& w, const Jy::Vector3_float& v, const Jy::Point3_float& point,
                  const Jy::Vector3_float& normal) {
  Responses out;
  for (int pass = 0; pass < 2; ++pass) {
    Physics::Ball& b = *w.balls.back();
    Physics::Contact c = PhysicsTest::contactAt(b, arm, point, normal, v);
    if (pass == 0) {
      Physics::Arm::resolveContact(arm, w.scene, c, h, 1.0f);
      out.arm = b.velocity;
    } else {
      Physics::resolveStaticContact(arm, w.scene, c, h, 1.0f);
      out.wall = b.velocity;
    }
  }
  return out;
}

TEST(Arm, FlipperOnAStopAnswersAsAWall) {
  World w;
  w.scene.materials[2].RestitutionCoefficient = 0.5f;
  w.scene.materials[2].StaticFriction = 0.3f;
  w.scene.materials[2].KineticFriction = 0.2f;
  w.ball({0.04f, 0.0135f, -0.03f});
  auto arm = makeFlipper(w, {0, 0, 0});
  // Held at the top.
  arm->setPower(1.0f);
  for (int i = 0; i < 2000; ++i) arm->process(h);
  const float c = std::cos(arm->maxAngle), s = std::sin(arm->maxAngle);
  const Jy::Vector3_float toBar(s, 0.0f, c);  // the bar's up-table face normal, from the ball
  Responses r =
      respond(*arm, w, toBar * 1.5f, {0.04f * c - 0.01f * s, 0.0135f, -0.04f * s - 0.01f * c}, toBar);
  EXPECT_EQ(r.arm, r.wall);
  EXPECT_EQ(arm->angle, arm->maxAngle);

  // A ball landing on a resting flipper from up the table would push it
  // below its stop: the flipper stays and the ball bounces as off a wall.
  auto rest = makeFlipper(w, {0.5f, 0, 0});
  rest->process(h);
  r = respond(*rest, w, {0, 0, 1.2f}, {0.54f, 0.0135f, -0.01f}, {0, 0, 1});
  EXPECT_EQ(r.arm, r.wall);
  EXPECT_EQ(rest->angle, 0.0f);
  EXPECT_EQ(rest->angularVelocity, Jy::Vector3_float(0, 0, 0));
}

TEST(Arm, SwingingFlipperThrowsTheBallAndSlowsDown) {
  World w;
  w.scene.materials[2].RestitutionCoefficient = 0.4f;
  w.scene.materials[2].StaticFriction = 0.3f;
  w.scene.materials[2].KineticFriction = 0.2f;
  w.ball({0.06f, 0.0135f, -0.0235f});
  auto arm = makeFlipper(w, {0, 0, 0});
  arm->setPower(1.0f);
  for (int i = 0; i < 5; ++i) arm->process(h);
  const float speedBefore = arm->angularSpeed;
  const float angleBefore = arm->previousAngle;
  ASSERT_GT(speedBefore, 0.0f);
  // The ball rests against the up-table face near the tip.
  const float c = std::cos(arm->angle), s = std::sin(arm->angle);
  const Jy::Vector3_float face(s, 0.0f, c);
  const Jy::Point3_float point(0.06f * c - 0.01f * s, 0.0135f, -0.06f * s - 0.01f * c);
  const Jy::Vector3_float tipVelocity =
      Jy::cross(arm->angularVelocity, Jy::Vector3_float(point.x, 0.0f, point.z));
  // A resting ball against the moving face.
  Physics::Ball& b = *w.balls.back();
  Physics::Contact contact = PhysicsTest::contactAt(b, *arm, point, face, {0, 0, 0});
  contact.relativeVelocity = -tipVelocity;
  contact.normalSpeed = Jy::dot(contact.relativeVelocity, face);
  ASSERT_GT(contact.normalSpeed, 0.0f);
  Physics::Arm::resolveContact(*arm, w.scene, contact, h, 1.0f);
  EXPECT_LT(b.velocity.z, -0.5f);             // thrown up the table
  EXPECT_LT(arm->angularSpeed, speedBefore);  // the flipper paid for it
  EXPECT_GT(arm->angularSpeed, 0.0f);
  EXPECT_FLOAT_EQ(arm->angle, angleBefore + arm->angularSpeed * h);
}

TEST(Arm, FlipperStrikesABallUpTheTableAndItsHitsAskForSounds) {
  World w;
  w.scene.setGravity(PhysicsTest::tableGravity);
  for (int m = 2; m <= 3; ++m) {
    w.scene.materials[m].RestitutionCoefficient = 0.3f;
    w.scene.materials[m].StaticFriction = 0.4f;
    w.scene.materials[m].KineticFriction = 0.2f;
  }
  // The far wall sounds when the thrown ball reaches it.
  w.scene.materials[3].setSfxVelocities(0.1f, 2.0f);
  w.scene.materials[3].contactSounds[0] = 7;
  w.scene.materials[3].contactSoundCount = 1;
  // The ball leaves the flipper's tip up and to the left.
  w.body(PhysicsTest::floorQuad(-0.8f, -0.5f, 0.8f, 0.3f, 2, 8));
  w.body(PhysicsTest::box({-0.8f, 0.0f, -0.01f}, {0.8f, 0.05f, 0.01f}, 3), {0.0f, 0.0f, -0.51f});
  auto arm = makeFlipper(w, {-0.02f, 0.0f, 0.1f});
  Physics::Ball& ball = w.ball({0.03f, 0.0135f, -0.3f});
  bool struck = false;
  bool wallSounded = false;
  float fastestUp = 0.0f;
  for (int frame = 0; frame < 180; ++frame) {
    if (!struck && ball.position.z > 0.1f - 0.035f) {
      arm->setPower(1.0f);
      struck = true;
    }
    w.scene.preSfx();
    w.run(1);
    fastestUp = std::min(fastestUp, ball.velocity.z);
    if (ball.collisionRequest.sound == 7) {
      wallSounded = true;
      EXPECT_LT(ball.collisionRequest.position.z, -0.45f);
      EXPECT_GT(ball.collisionRequest.volume, 0.0f);
    }
  }
  EXPECT_TRUE(struck);
  EXPECT_LT(fastestUp, -1.0f) << "thrown up the table";
  EXPECT_TRUE(wallSounded);
  EXPECT_TRUE(PhysicsTest::finite(ball.position));
}

TEST(Arm, SavedStateRestoresTheStroke) {
  World w;
  auto arm = makeFlipper(w, {0, 0, 0});
  w.ball({0.3f, 0.0135f, 0.3f});
  arm->setPower(1.0f);
  w.run(1, 0.006f);
  const std::vector<std::uint8_t> saved = w.save();
  const float angle = arm->angle, speed = arm->angularSpeed;
  arm->setPower(0.0f);
  w.run(20);
  ASSERT_NE(arm->angle, angle);
  ASSERT_TRUE(w.load(saved));
  EXPECT_EQ(arm->angle, angle);
  EXPECT_EQ(arm->angularSpeed, speed);
  EXPECT_TRUE(arm->held);
  EXPECT_TRUE(arm->powered);
  // A cut record is refused and changes nothing.
  const std::vector<std::uint8_t> cut(saved.begin(), saved.end() - 3);
  EXPECT_FALSE(w.load(cut));
  EXPECT_EQ(arm->angle, angle);
}

}  // namespace
