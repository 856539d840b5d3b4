// The chain's position-based rope (links, anchors, glued balls, damping),
// balls pushing its nodes and the contacts it reports, its transforms on the
// model nodes and its saved state; the pendulum constraint in pivot and
// partner mode.

#include "table/physics/Chain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jy/scene/Space.h"
#include "table/physics/Pendulum.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::World;

constexpr float h = 0.001f;

TEST(Chain, SingleNodeChainHasNoMotion) {
  Physics::Chain chain;
  chain.initialize(1, 1.0f, 0.01f);
  chain.nodes[0].velocity = Jy::Vector3_float(1.0f, 0, 0);
  chain.actualize();
  EXPECT_EQ(chain.motion, 0.0f);
}

TEST(Chain, DampingTakesAFixedSpeedAndStopsSlowNodes) {
  struct Case {
    float speed, after;
  };
  // 0.1·h = 1e-4 per substep; below 1e-5 after it the node stops.
  const Case cases[] = {{1.0f, 1.0f - 1.0e-4f}, {1.0e-4f + 2.0e-5f, 2.0e-5f}, {1.0e-4f + 0.5e-5f, 0.0f}};
  for (const Case& c : cases) {
    Physics::Chain chain;
    chain.initialize(1, 1.0f, 0.01f);
    chain.nodes[0].velocity = Jy::Vector3_float(0, 0, c.speed);
    chain.apply(h, 1.0f / h, 1.0f / h);
    EXPECT_NEAR(chain.nodes[0].velocity.z, c.after, 1e-9f) << c.speed;
  }
}

TEST(Chain, LinksKeepTheirLengthAndBothEndsMoveAlike) {
  Physics::Chain chain;
  chain.initialize(2, 1.0f, 0.01f);
  chain.nodes[1].inverseMass = 5.0f;  // masses do not matter to a link
  chain.nodes[0].position = Jy::Point3_float(0, 0, 0);
  chain.nodes[1].position = Jy::Point3_float(0.03f, 0, 0);
  chain.apply(h, 0.0f, 0.0f);
  EXPECT_NEAR(chain.nodes[0].position.x, 0.01f, 1e-6f);
  EXPECT_NEAR(chain.nodes[1].position.x, 0.02f, 1e-6f);
}

TEST(Chain, GluedBallAndNodeMeetAtTheirMassCentre) {
  struct Case {
    float nodeInverseMass, ballInverseMass, meet;
  };
  // Node at 0, ball at 0.04: (0.04·mN + 0·mB) / (mN + mB).
  const Case cases[] = {{1.0f, 1.0f, 0.02f}, {1.0f, 3.0f, 0.01f}, {0.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    World w;
    Physics::Ball& ball = w.ball({0.04f, 0, 0});
    ball.inverseMass = c.ballInverseMass;
    Physics::Chain chain;
    chain.initialize(1, c.nodeInverseMass, 0.01f);
    ASSERT_TRUE(chain.addBall(0, ball));
    EXPECT_FALSE(chain.addBall(1, ball));
    chain.apply(h, 1.0f / h, 1.0f / h);
    EXPECT_NEAR(chain.nodes[0].position.x, c.meet, 1e-6f);
    EXPECT_NEAR(ball.position.x, c.meet, 1e-6f);
    EXPECT_NEAR(ball.velocity.x, (c.meet - 0.04f) / h, 1e-2f);
    // A glued ball is never pushed by the chain's collision step.
    chain.processCollision(h, 0, ball, 1.0f);
    EXPECT_NEAR(ball.position.x, c.meet, 1e-6f);
  }
}

// A chain of `count` nodes `link` apart from `top` along `step` (a unit
// direction), its first node pinned to an anchor at `top`.
void Hang(World& w, Physics::Chain& chain, std::int32_t count, float inverseMass, float link,
          const Jy::Point3_float& top, const Jy::Vector3_float& step) {
  chain.initialize(count, inverseMass, link);
  for (std::int32_t i = 0; i < count; ++i) {
    ASSERT_TRUE(
        chain.initializeNode(i, w.node(Jy::Vector3_float(top + step * (link * static_cast<float>(i))))));
  }
  ASSERT_TRUE(chain.addAnchor(0, w.node(Jy::Vector3_float(top))));
}

TEST(Chain, HangsFromItsAnchorUnderGravity) {
  World w;
  Physics::Chain chain;
  Hang(w, chain, 4, 1.0f, 0.01f, {0, 0.1f, 0}, {1, 0, 0});
  for (int i = 0; i < 3000; ++i) chain.process(h, {0, -9.81f, 0});
  EXPECT_EQ(chain.nodes[0].position, Jy::Point3_float(0, 0.1f, 0)) << "pinned";
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((chain.nodes[k + 1].position - chain.nodes[k].position).length(), 0.01f, 1e-4f);
  }
  EXPECT_LT(chain.nodes[3].position.y, 0.1f - 0.025f) << "it hangs down";
  EXPECT_TRUE(PhysicsTest::finite(chain.nodes[3].velocity));
}

// A chain of ten links (the script's default) hung still from its anchor
// counts as still: its motion stays below the script's default limit of
// 0.001, however long it hangs.
TEST(Chain, AChainHangingStillHasNoMotionLeft) {
  World w;
  Physics::Chain chain;
  Hang(w, chain, 10, 0.1f, 0.015f, {0, 0.2f, 0}, {0, -1, 0});
  float most = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    for (int i = 0; i < 14; ++i) chain.process(h, {0, -9.81f, 0});
    chain.actualize();
    if (frame >= 60) most = std::fmax(most, chain.motion);
  }
  EXPECT_LT(most, 0.001f);
  EXPECT_NEAR(chain.nodes[9].position.y, 0.2f - 9 * 0.015f, 1e-3f) << "it hangs as it was hung";
}

TEST(Chain, BallPushReportsItsSpeedUpToTheCapacity) {
  World w;
  Physics::Ball& a = w.ball({0, 0, 0});
  Physics::Ball& b = w.ball({1, 0, 0});
  Physics::Chain chain;
  chain.initialize(2, 1.0f, 1.0f);
  const float r = a.radius;
  chain.nodes[0].position = Jy::Point3_float(r - 0.006f, 0, 0);
  chain.nodes[1].position = Jy::Point3_float(1.0f, 0.0f, 0.0f);  // on b's centre: no direction
  Physics::ChainBallContact out[Physics::maxBalls];
  EXPECT_EQ(chain.getBallContacts(out, Physics::maxBalls), 0);
  chain.processCollision(h, 0, a, 1.0f);
  // Equal inverse masses: the 6 mm overlap is shared, the node moves 3 mm.
  EXPECT_NEAR(chain.nodes[0].position.x, r - 0.003f, 1e-6f);
  EXPECT_NEAR(a.position.x, -0.003f, 1e-6f);
  EXPECT_NEAR(a.velocity.x, -3.0f, 1e-3f);
  chain.processCollision(h, 20, b, 1.0f);
  EXPECT_TRUE(PhysicsTest::finite(b.position));
  EXPECT_EQ(chain.nodes[1].position, Jy::Point3_float(1.0f, 0.0f, 0.0f));
  ASSERT_EQ(chain.getBallContacts(out, Physics::maxBalls), 1);
  EXPECT_EQ(out[0].ball, &a);
  EXPECT_NEAR(out[0].speed, 3.0f, 1e-3f);
  // A ball of any world index has its slot, and the capacity is honoured.
  chain.nodes[1].position = Jy::Point3_float(1.0f + r - 0.002f, 0, 0);
  chain.processCollision(h, 31, b, 1.0f);
  EXPECT_EQ(chain.getBallContacts(out, Physics::maxBalls), 2);
  EXPECT_EQ(out[1].ball, &b);
  Physics::ChainBallContact one[1];
  EXPECT_EQ(chain.getBallContacts(one, 1), 1);
  chain.reset();
  EXPECT_EQ(chain.getBallContacts(out, Physics::maxBalls), 0);
}

TEST(Chain, ActualizePointsEachLinkAtTheNextNode) {
  World w;
  Jy::Fp::Transformable& parent = w.node({0, 0.5f, 0});
  Physics::Chain chain;
  chain.initialize(3, 1.0f, 0.01f);
  for (int i = 0; i < 3; ++i) {
    Jy::Fp::Transformable& n = w.node({0.01f * static_cast<float>(i), 0, 0});
    parent.appendChild(n);
    ASSERT_TRUE(chain.initializeNode(i, n));
  }
  EXPECT_EQ(chain.nodes[1].position, Jy::Point3_float(0.01f, 0.5f, 0));
  // A chain lying as it rests keeps its rest transforms.
  chain.actualize();
  for (int k = 0; k < 2; ++k) {
    const Jy::Matrix_float& m = chain.nodes[k].node->localMatrix;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m.m[i], Jy::Matrix_float::identity.m[i], 1e-6f) << k << " " << i;
    EXPECT_NEAR(m.m[12], 0.01f * static_cast<float>(k), 1e-6f);
  }
  chain.nodes[1].position = Jy::Point3_float(0.0f, 0.49f, 0.0f);  // hanging straight down
  chain.nodes[0].velocity = Jy::Vector3_float(0, 0, 2.0f);
  chain.nodes[2].velocity = Jy::Vector3_float(0, 0, 5.0f);  // the last node's speed is not counted
  chain.actualize();
  EXPECT_FLOAT_EQ(chain.motion, 4.0f);
  const Jy::Matrix_float& m = chain.nodes[0].node->localMatrix;
  EXPECT_NEAR(m.m[1], -1.0f, 1e-6f) << "X along the link, down";
  EXPECT_NEAR(m.m[10], 1.0f, 1e-6f) << "Z kept from the rest frame";
  EXPECT_NEAR(m.m[13], 0.0f, 1e-6f) << "in the parent's frame";

  EXPECT_EQ(chain.nodes[2].node->localMatrix.m[12], 0.02f) << "the last node keeps its transform";
}

TEST(Chain, SavedStateRestoresNodesAndShowsThem) {
  World w;
  Physics::Chain chain;
  chain.initialize(2, 1.0f, 0.01f);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(chain.initializeNode(i, w.node({0.01f * static_cast<float>(i), 0, 0})));
  w.scene.add(chain);
  w.ball({0.5f, 0.0135f, 0.5f});
  chain.nodes[1].position = Jy::Point3_float(0.01f, 0.0f, 0.01f);
  chain.nodes[0].velocity = Jy::Vector3_float(0.1f, 0, 0);
  const std::vector<std::uint8_t> saved = w.save();
  chain.nodes[1].position = Jy::Point3_float(0, 0, 0);
  chain.nodes[0].velocity = Jy::Vector3_float(0, 0, 0);
  ASSERT_TRUE(w.load(saved));
  EXPECT_EQ(chain.nodes[1].position, Jy::Point3_float(0.01f, 0.0f, 0.01f));
  EXPECT_EQ(chain.nodes[0].velocity, Jy::Vector3_float(0.1f, 0, 0));
  EXPECT_NEAR(chain.nodes[0].node->localMatrix.m[2], std::sqrt(0.5f), 1e-6f) << "shown at once";
}

struct PendulumWorld {
  World w;
  Physics::PendulumBallConstraint pendulum;
  Physics::Ball* ball;
  PendulumWorld() {
    pendulum.setCenter(w.node({0, 0.2f, 0}));
    pendulum.minLength = 0.05f;
    pendulum.maxLength = 0.1f;
    ball = &w.ball({0, 0.2f - 0.08f, 0});
  }
  float distance() const { return (ball->position - Jy::Point3_float(0, 0.2f, 0)).length(); }
};

TEST(Pendulum, BallInsideTheBoundsKeepsItsVelocityButTurnsAway) {
  PendulumWorld p;
  p.ball->velocity = Jy::Vector3_float(0.3f, 0.1f, 0);
  p.ball->angularVelocity = Jy::Vector3_float(4.0f, 0, 0);
  p.pendulum.apply(*p.ball);
  EXPECT_EQ(p.ball->velocity, Jy::Vector3_float(0.3f, 0.1f, 0));
  EXPECT_EQ(p.ball->angularVelocity, Jy::Vector3_float(0, 0, 0));
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  p.ball->orientation.setRotationTo(m);
  EXPECT_NEAR(m.m[1], -1.0f, 1e-6f) << "X points from the pivot to the ball";
  // The pivot turns its Z toward the ball, its Y as near its old up as it can.
  const Jy::Matrix_float& pivot = p.pendulum.pivot->localMatrix;
  EXPECT_NEAR(pivot.m[9], -1.0f, 1e-6f);
  EXPECT_EQ(pivot.m[13], 0.2f) << "its place is kept";
}

TEST(Pendulum, BoundsPutTheBallOnThemWithOnlyTangentialVelocity) {
  struct Case {
    float y;  // ball height; the pivot is at 0.2
    float distance;
  };
  const Case cases[] = {{0.2f - 0.15f, 0.1f}, {0.2f - 0.02f, 0.05f}, {0.2f, 0.05f}};
  for (const Case& c : cases) {
    PendulumWorld p;
    p.ball->position = Jy::Point3_float(0, c.y, 0);
    p.ball->velocity = Jy::Vector3_float(0.2f, -0.5f, 0);
    p.pendulum.apply(*p.ball);
    EXPECT_NEAR(p.distance(), c.distance, 1e-6f) << c.y;
    EXPECT_TRUE(PhysicsTest::finite(p.ball->velocity));
    if (c.y != 0.2f) {
      EXPECT_EQ(p.ball->velocity, Jy::Vector3_float(0.2f, 0, 0)) << c.y;
    }
  }
}

TEST(Pendulum, PartnerModeKeepsTwoBallsApart) {
  World w;
  Physics::Ball& a = w.ball({0, 0, 0}, {1.0f, 0.2f, 0});
  Physics::Ball& b = w.ball({0.2f, 0, 0}, {-1.0f, 0, 0.3f});
  Physics::PendulumBallConstraint link;
  link.partner = &b;
  link.minLength = 0.03f;
  link.maxLength = 0.1f;
  link.apply(a);
  EXPECT_NEAR((a.position - b.position).length(), 0.1f, 1e-6f);
  EXPECT_NEAR(a.position.x, 0.05f, 1e-6f) << "about their middle";
  EXPECT_EQ(a.velocity, Jy::Vector3_float(0, 0.2f, 0));
  EXPECT_EQ(b.velocity, Jy::Vector3_float(0, 0, 0.3f));
  b.position = a.position;  // on one spot
  link.apply(a);
  EXPECT_NEAR((a.position - b.position).length(), 0.03f, 1e-6f);
  EXPECT_TRUE(PhysicsTest::finite(a.position));
}

}  // namespace
