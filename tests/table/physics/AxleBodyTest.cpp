// The spinner, the diverter flap and the variable target: their own motion
// per substep (gravity, friction, springs, stops, locks, turn counting) and
// their contact responses, including where they answer as walls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "table/physics/Axle.h"
#include "table/physics/Diverter.h"
#include "table/physics/Scene.h"
#include "table/physics/Spinner.h"
#include "table/physics/VariTarget.h"
#include "tests/table/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::World;

// 9.81 along −y; the spinner, diverter and save worlds set it, and TargetWorld never does.
const Jy::Vector3_float down{0.0f, -9.81f, 0.0f};

using PhysicsTest::contactAt;

// The ball's velocity after the static response to the same contact.
Jy::Vector3_float wallAnswer(Physics::RigidBodyBase& body, World& w, const Jy::Point3_float& point,
                             const Jy::Vector3_float& n, const Jy::Vector3_float& v) {
  // A separate ball takes the static response, so the world's ball that the test then hits keeps
  // its own velocity.
  Physics::Ball reference;
  Physics::Contact c = contactAt(reference, body, point, n, v);
  Physics::resolveStaticContact(body, w.scene, c, 0.0012f, 1.0f);
  return reference.velocity;
}

// A body on a node at the origin, its axes the world's; a plate 4 cm wide
// along x hanging 3 cm along −y... and up along +y.
template <class Body>
void mount(World& w, Body& body) {
  body.setTransformable(w.node({0, 0.05f, 0}));
  // The plate is 4 mm thick along z, so a contact at z = ±0.002 lies on one of its broad faces.
  body.setCollidable(w.mesh(PhysicsTest::box({-0.02f, -0.03f, -0.002f}, {0.02f, 0.03f, 0.002f})));
  // ASSERT in a void helper only returns from mount: if add fails, the body is never initialized
  // and the test is marked failed.
  ASSERT_TRUE(w.scene.add(body));
  body.initialize();
}

TEST(AxleMath, FrictionAndAngleWrap) {
  struct Case {
    float omega, f0, f1, f2, result;
  };
  const float h = 0.01f;
  // Case one: the drag is f0 + f1·|ω| + f2·ω² = 1 + 0.5·2 + 0.25·4 = 3, so ω drops by 3·0.01 to
  // 1.97; case two mirrors it for a negative spin.
  const Case cases[] = {{2.0f, 1.0f, 0.5f, 0.25f, 2.0f - (1.0f + 1.0f + 1.0f) * h},
                        {-2.0f, 1.0f, 0.5f, 0.25f, -2.0f + (1.0f + 1.0f + 1.0f) * h},
                        {0.0f, 1.0f, 0.0f, 0.0f, 0.01f},  // at rest the constant term overshoots
                        {0.005f, 1.0f, 0.0f, 0.0f, -0.005f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Physics::applyFriction(c.omega, h, c.f0, c.f1, c.f2), c.result) << c.omega;
  }
  // Angles wrap by one full turn: 4 becomes about −2.283 and −4 about 2.283, while 3 is below π
  // and stays.
  EXPECT_FLOAT_EQ(Physics::wrapAngle(4.0f), 4.0f - 2.0f * Physics::pi);
  EXPECT_FLOAT_EQ(Physics::wrapAngle(-4.0f), -4.0f + 2.0f * Physics::pi);
  EXPECT_EQ(Physics::wrapAngle(3.0f), 3.0f);
  Jy::Matrix3x4c_float turned = Jy::Matrix3x4c_float::identity;
  Physics::setAxesTurned(turned, Jy::Matrix3x4c_float::identity, 0.7f);
  EXPECT_NEAR(Physics::axleAngle(turned, Jy::Matrix3x4c_float::identity), 0.7f, 1e-6f);
  // c[5] is the z component of the turned Y axis.
  EXPECT_NEAR(turned.c[5], std::sin(0.7f), 1e-6f) << "Y turns toward Z";
}

struct SpinnerWorld {
  World w;
  Physics::Spinner spinner;
  SpinnerWorld() {
    w.scene.setGravity(down);
    mount(w, spinner);
  }
  // turnTo writes the pose straight from the rest pose and an angle, and angle() reads it back the
  // same way.
  void turnTo(float a) { Physics::setAxesTurned(spinner.pose, spinner.restPose, a); }
  float angle() const { return Physics::axleAngle(spinner.pose, spinner.restPose); }
};

TEST(Spinner, CountsEveryTurnEitherWayAndReportsItsRotation) {
  SpinnerWorld s;
  EXPECT_EQ(s.spinner.rotation(), 0.0f);
  const float h = 0.001f;
  s.spinner.angularVelocity = Jy::Vector3_float(2.0f * Physics::pi, 0, 0);  // a turn a second
  // At 2π rad/s, 990 substeps of 0.001 s make 0.99 of a turn; the count is already 1 and
  // rotation() reads between 0.98 and 1.
  for (int i = 0; i < 990; ++i) s.spinner.process(h);
  EXPECT_EQ(s.spinner.turnCount, 1);
  EXPECT_GT(s.spinner.rotation(), 0.98f);
  EXPECT_LT(s.spinner.rotation(), 1.0f);
  // After 20 more substeps, 1.01 turns: rotation() wraps below 0.02 while the count stays at 1.
  for (int i = 0; i < 20; ++i) s.spinner.process(h);
  EXPECT_EQ(s.spinner.turnCount, 1);
  EXPECT_LT(s.spinner.rotation(), 0.02f);
  // Back through the same position: counted again.
  s.spinner.angularVelocity = Jy::Vector3_float(-2.0f * Physics::pi, 0, 0);
  // 1010 substeps backward carry it 1.01 turns back through its start, and the count rises rather
  // than falls.
  for (int i = 0; i < 1010; ++i) s.spinner.process(h);
  EXPECT_EQ(s.spinner.turnCount, 2);
  // The X axis never moves.
  EXPECT_EQ(s.spinner.axisX(), Jy::Vector3_float(1, 0, 0));
}

TEST(Spinner, SpringsPullTowardTheirAnglesAcrossTheWrap) {
  struct Case {
    float angle, springAngle, speed;
  };
  const float h = 0.001f, k = 50.0f;
  // Speed is wrapped (springAngle − angle)·k·h. Case one gives −0.5·50·0.001 = −0.025. In case two
  // the raw gap of −6 wraps to 2π − 6 ≈ 0.283, so the pull is forward, about +0.0142. Case three
  // gives +0.025.
  const Case cases[] = {{0.5f, 0.0f, -0.5f * k * h},
                        {3.0f, -3.0f, -(6.0f - 2.0f * Physics::pi) * k * h},
                        {-0.2f, 0.3f, 0.5f * k * h}};
  for (const Case& c : cases) {
    SpinnerWorld s;
    s.spinner.springs[0] = {c.springAngle, k};
    // springBit(0) switches on springs[0]; the flags are replaced, so no other spring, limit or
    // lock is on.
    s.spinner.spinnerFlags = Physics::Spinner::springBit(0);
    s.turnTo(c.angle);
    s.spinner.process(h);
    EXPECT_NEAR(Jy::dot(s.spinner.angularVelocity, s.spinner.axisX()), c.speed, 1e-6f) << c.angle;
  }
  // Without its bit the spring does nothing.
  SpinnerWorld off;
  off.spinner.springs[0] = {0.0f, k};
  off.turnTo(0.5f);
  off.spinner.process(h);
  EXPECT_EQ(off.spinner.angularVelocity.length(), 0.0f);
}

TEST(Spinner, GravityTurnsTheHeavySideDown) {
  SpinnerWorld s;
  s.spinner.mass = 0.01f;
  // A mass 1 cm off the axle with inverse inertia 1000, turned 0.4 rad from upright.
  s.spinner.momentOfInertiaInverse = 1000.0f;
  s.spinner.centerOfMass = 0.01f;
  s.turnTo(0.4f);
  s.spinner.process(0.001f);
  EXPECT_LT(Jy::dot(s.spinner.angularVelocity, s.spinner.axisX()), 0.0f) << "back toward upright";
  EXPECT_LT(s.angle(), 0.4f);
}

TEST(Spinner, LimitsPutItBackWithTheBounce) {
  struct Case {
    std::uint32_t bits;
    float from, speed;
    bool stopped;
    float putAt;
  };
  using S = Physics::Spinner;
  // Limit 0 sits at 0.2 with bounce 0.5. Case one starts at 0.205 moving −1 rad/s for 0.01 s,
  // reaching 0.195 across the limit from above. It is put back just above 0.2 with its speed
  // reversed and halved to 0.5. A limit set for only one direction ignores a crossing the other
  // way.
  const Case cases[] = {
      {S::limitFromAboveBit(0), 0.005f, -1.0f, true, 0.2f + 0.0001f},  // coming down onto it
      {S::limitFromBelowBit(0), -0.005f, 1.0f, true, 0.2f - 0.0001f},  // coming up onto it
      {S::limitFromAboveBit(0), -0.005f, 1.0f, false, 0.0f},           // going away
      {S::limitFromBelowBit(0), 0.005f, -1.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SpinnerWorld s;
    s.spinner.limits[0] = {0.2f, 0.5f};
    s.spinner.spinnerFlags = c.bits;
    s.turnTo(0.2f + c.from);
    s.spinner.angularVelocity = Jy::Vector3_float(c.speed, 0, 0);
    s.spinner.process(0.01f);
    if (c.stopped) {
      EXPECT_NEAR(s.angle(), c.putAt, 2e-6f) << c.bits;
      EXPECT_FLOAT_EQ(s.spinner.angularVelocity.x, -0.5f * c.speed);
    } else {
      EXPECT_FLOAT_EQ(s.spinner.angularVelocity.x, c.speed);
    }
  }
  // A crossing of the far side (more than a quarter turn away) is no crossing.
  SpinnerWorld far;
  far.spinner.limits[0] = {Physics::pi, 0.5f};
  far.spinner.spinnerFlags = S::limitFromAboveBit(0) | S::limitFromBelowBit(0);
  // Near 0, the wrapped gap to a limit at π jumps from about −π to +π, a sign change that is not a
  // real crossing.
  far.turnTo(0.005f);
  far.spinner.angularVelocity = Jy::Vector3_float(-1.0f, 0, 0);
  far.spinner.process(0.01f);
  EXPECT_FLOAT_EQ(far.spinner.angularVelocity.x, -1.0f);
}

TEST(Spinner, LockedSpinnerHoldsItsPoseAndIsAWall) {
  SpinnerWorld s;
  Physics::Ball& ball = s.w.ball({0, 0, 0});
  s.w.scene.materials[2].RestitutionCoefficient = 0.6f;
  s.turnTo(0.3f);
  s.spinner.angularVelocity = Jy::Vector3_float(4.0f, 0, 0);
  s.spinner.spinnerFlags = Physics::Spinner::locked;
  const Jy::Matrix3x4c_float before = s.spinner.pose;
  s.spinner.process(0.001f);
  // Bytewise: a locked spinner's pose is untouched even with 4 rad/s of angular velocity.
  EXPECT_EQ(std::memcmp(before.c, s.spinner.pose.c, sizeof before.c), 0);
  const Jy::Point3_float at(0.01f, 0.03f, -0.002f);
  const Jy::Vector3_float wall = wallAnswer(s.spinner, s.w, at, {0, 0, 1}, {0, 0, 1.0f});
  Physics::Contact c = contactAt(ball, s.spinner, at, {0, 0, 1}, {0, 0, 1.0f});
  Physics::Spinner::resolveContact(s.spinner, s.w.scene, c, 0.001f, 1.0f);
  EXPECT_EQ(ball.velocity, wall);
  // Unlocked, the same hit turns it and the ball keeps more of its way.
  s.spinner.spinnerFlags = 0;
  s.spinner.momentOfInertiaInverse = 1000.0f;
  s.spinner.angularVelocity = Jy::Vector3_float(0, 0, 0);
  // One substep with the lock off and zero spin comes before the same hit is tried again.
  s.spinner.process(0.001f);
  c = contactAt(ball, s.spinner, at, {0, 0, 1}, {0, 0, 1.0f});
  Physics::Spinner::resolveContact(s.spinner, s.w.scene, c, 0.001f, 1.0f);
  EXPECT_GT(ball.velocity.z, wall.z);
  // Pushed below the axle along +z: the bottom swings away, Y tips toward −z.
  EXPECT_LT(Jy::dot(s.spinner.angularVelocity, s.spinner.axisX()), 0.0f);
  // A full reset turns springs, limits and the lock off and puts it back.
  s.spinner.spinnerFlags = Physics::Spinner::locked | Physics::Spinner::springBit(2);
  s.spinner.turnCount = 4;
  // restart also zeroes the turn count and puts the pose back at its rest angle.
  s.spinner.restart();
  EXPECT_EQ(s.spinner.spinnerFlags, 0u);
  EXPECT_EQ(s.spinner.turnCount, 0);
  EXPECT_EQ(s.angle(), 0.0f);
}

struct DiverterWorld {
  World w;
  Physics::Diverter flap;
  DiverterWorld() {
    w.scene.setGravity(down);
    mount(w, flap);
  }
  float angle() const { return flap.angle(); }
};

TEST(Diverter, OpenFlapSwingsToJustShortOfAQuarterTurn) {
  for (float speed : {30.0f, -30.0f}) {
    DiverterWorld d;
    d.flap.angularVelocity = Jy::Vector3_float(speed, 0, 0);
    // 0.2 s at 30 rad/s would go far past a quarter turn, so the flap ends held at ±maxSwing with
    // no speed left.
    for (int i = 0; i < 200; ++i) d.flap.process(0.001f);
    EXPECT_NEAR(d.angle(), speed > 0 ? Physics::Diverter::maxSwing : -Physics::Diverter::maxSwing, 1e-5f);
    EXPECT_EQ(d.flap.angularVelocity.length(), 0.0f);
  }
}

TEST(Diverter, BlockedSideSnapsBackToUprightAndTheOtherSwings) {
  DiverterWorld d;
  d.flap.side0Blocked = true;
  d.flap.angularVelocity = Jy::Vector3_float(-5.0f, 0, 0);
  // Blocked on the negative side, within 5 ms it is back at upright and stopped.
  for (int i = 0; i < 5; ++i) d.flap.process(0.001f);
  EXPECT_NEAR(d.angle(), 0.0f, 1e-6f);
  EXPECT_EQ(d.flap.angularVelocity.length(), 0.0f);
  d.flap.angularVelocity = Jy::Vector3_float(5.0f, 0, 0);
  for (int i = 0; i < 5; ++i) d.flap.process(0.001f);
  // The open side still swings: 5 rad/s over 0.005 s is 0.025 rad.
  EXPECT_GT(d.angle(), 0.02f);
}

TEST(Diverter, BallAgainstABlockedOrStoppedFlapBouncesAsOffAWall) {
  // The ball pushes the upright flap toward negative angles (at the top,
  // along −z): blocked, and at the end of its swing, it is a wall; open, it gives way.
  const Jy::Point3_float at(0.0f, 0.075f, 0.002f);
  const Jy::Vector3_float n(0, 0, -1), v(0, 0, -1.5f);
  for (int blockedOrEnd = 0; blockedOrEnd < 3; ++blockedOrEnd) {
    DiverterWorld d;
    d.w.scene.materials[2].RestitutionCoefficient = 0.5f;
    d.flap.momentOfInertiaInverse = 3000.0f;
    Physics::Ball& ball = d.w.ball({0, 0, 0});
    if (blockedOrEnd == 0) d.flap.side0Blocked = true;
    // Case one sets the pose directly near the negative end of its swing instead of swinging
    // there.
    if (blockedOrEnd == 1) Physics::setAxesTurned(d.flap.pose, d.flap.reference, -1.5697f);
    // Every case takes one substep before the hit, whatever pose or block it was given.
    d.flap.process(0.001f);
    // The wall answer is taken before the real contact changes the flap.
    const Jy::Vector3_float wall = wallAnswer(d.flap, d.w, at, n, v);
    Physics::Contact c = contactAt(ball, d.flap, at, n, v);
    Physics::Diverter::resolveContact(d.flap, d.w.scene, c, 0.001f, 1.0f);
    if (blockedOrEnd < 2) {
      EXPECT_EQ(ball.velocity, wall) << blockedOrEnd;
      EXPECT_EQ(d.flap.angularVelocity.length(), 0.0f);
    } else {
      EXPECT_LT(ball.velocity.z, wall.z) << "the open flap gives way";
      EXPECT_LT(Jy::dot(d.flap.angularVelocity, d.flap.axisX()), 0.0f);
    }
  }
}

struct TargetWorld {
  World w;
  Physics::VariTarget target;
  Physics::Ball* ball;
  TargetWorld() {
    mount(w, target);
    target.strength = 200.0f;
    // Spring strength 200, inverse mass 20, travel up to 2 cm, held for 0.05 s after a push.
    target.massInverse = 20.0f;
    target.maxDistance = 0.02f;
    target.lockTime = 0.05f;
    w.scene.materials[2].RestitutionCoefficient = 0.3f;
    ball = &w.ball({0, 0, 0});
  }
  Jy::Vector3_float hit(const Jy::Vector3_float& n, float speed) {
    // The contact sits on the plate's edge at x = −0.02·n.x, so the ball faces the push direction
    // n.
    const Jy::Point3_float at(-0.02f * n.x, 0.05f, 0);
    const Jy::Vector3_float wall = wallAnswer(target, w, at, n, n * speed);
    Physics::Contact c = contactAt(*ball, target, at, n, n * speed);
    Physics::VariTarget::resolveContact(target, w.scene, c, 0.001f, 1.0f);
    return wall;
  }
};

TEST(VariTarget, HitMovesItBackHoldsItThenTheSpringReturnsIt) {
  TargetWorld t;
  t.target.process(0.001f);
  const Jy::Vector3_float wall = t.hit({1, 0, 0}, 1.0f);
  EXPECT_GT(t.ball->velocity.x, wall.x) << "the target gives way";
  EXPECT_GT(t.target.speed, 0.0f);
  // The hit starts the hold timer at exactly lockTime.
  EXPECT_EQ(t.target.lockTimer, 0.05f);
  float deepest = 0.0f;
  int substep = 0;
  // 49 substeps total 0.049 s, inside the 0.05 s hold, so the target never moves back. Its final
  // displacement equals the deepest it reached.
  for (; substep < 49; ++substep) {
    t.target.process(0.001f);
    deepest = std::max(deepest, t.target.displacement);
    EXPECT_GE(t.target.speed, 0.0f) << "held while the lock runs";
  }
  EXPECT_GT(deepest, 0.0f);
  EXPECT_LE(deepest, 0.02f);
  EXPECT_EQ(t.target.displacement, deepest);
  // Once the hold ends, the spring brings it fully home within 2 s, and its translation is exactly
  // the rest position again.
  for (int i = 0; i < 2000 && t.target.displacement > 0.0f; ++i) t.target.process(0.001f);
  EXPECT_EQ(t.target.displacement, 0.0f);
  EXPECT_EQ(t.target.translation(), t.target.restPosition);
}

TEST(VariTarget, PullingAtRestOrPushingAtTheEndIsAWall) {
  TargetWorld pull;
  pull.target.process(0.001f);
  Jy::Vector3_float wall = pull.hit({-1, 0, 0}, 1.0f);
  EXPECT_EQ(pull.ball->velocity, wall);
  // −1.001 is one 0.001 substep below −1, so pulling at rest started no hold.
  EXPECT_EQ(pull.target.lockTimer, -1.0f - 0.001f);

  TargetWorld end;
  // Already at 99.99% of its 2 cm travel, a deeper push is met as a wall and leaves it with no
  // speed.
  end.target.displacement = 0.9999f * 0.02f;
  wall = end.hit({1, 0, 0}, 1.0f);
  EXPECT_EQ(end.ball->velocity, wall);
  EXPECT_EQ(end.target.speed, 0.0f);
}

TEST(AxleBodies, SavedStatesRoundTrip) {
  World w;
  w.scene.setGravity(down);
  Physics::Spinner spinner;
  Physics::Diverter flap;
  Physics::VariTarget target;
  mount(w, spinner);
  mount(w, flap);
  mount(w, target);
  // The ball sits well away from the three bodies mounted at the origin.
  w.ball({0.5f, 0.0135f, 0.5f});
  spinner.spinnerFlags = Physics::Spinner::springBit(1);
  spinner.turnCount = 3;
  flap.side1Blocked = true;
  target.displacement = 0.01f;
  target.lockTimer = 0.2f;
  const std::vector<std::uint8_t> saved = w.save();
  // Every saved field is changed before loading, so each match below must come from the record.
  spinner.spinnerFlags = 0;
  spinner.turnCount = 0;
  flap.side1Blocked = false;
  target.displacement = 0.0f;
  target.lockTimer = -1.0f;
  ASSERT_TRUE(w.load(saved));
  EXPECT_EQ(spinner.spinnerFlags, Physics::Spinner::springBit(1));
  EXPECT_EQ(spinner.turnCount, 3);
  EXPECT_TRUE(flap.side1Blocked);
  EXPECT_EQ(target.displacement, 0.01f);
  EXPECT_EQ(target.lockTimer, 0.2f);
}

}  // namespace
