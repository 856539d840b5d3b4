// No spot of the demo table holds a ball for good: balls dropped at seeded
// places on the playfield, at rest or rolling slowly, with the flippers
// down, all reach the drain, a kicker, or the stuck-ball barrier's escape
// (after its seven seconds of stillness) within the barrier's times; and
// the belt's upper edge lets a ball lying against it roll on.

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "rvn/barrier/StickBarrier.h"
#include "rvn/bumper/Bumper.h"
#include "rvn/bumper/SlingShot.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sensor/VXSensor.h"
#include "table/physics/Ball.h"
#include "table/physics/Kickers.h"
#include "table/physics/Mesh.h"
#include "table/physics/Scene.h"
#include "tests/rvn/play/DemoPlay.h"
#include "tools/demotable/DemoTable.h"

namespace {

using PlayTest::DemoPlay;
using PlayTest::Escapes;

struct Draw {
  std::uint32_t state;
  float operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// Whether the ray from p along d goes through the triangle.
bool Crosses(const Physics::Triangle& t, const Jy::Point3_float& p, const Jy::Vector3_float& d) {
  const Jy::Vector3_float h = Jy::cross(d, t.e2);
  const float a = Jy::dot(t.e1, h);
  if (std::fabs(a) < 1e-12f) return false;
  const Jy::Vector3_float s = p - t.p0;
  const float u = Jy::dot(s, h) / a;
  if (u < 0.0f || u > 1.0f) return false;
  const Jy::Vector3_float q = Jy::cross(s, t.e1);
  const float v = Jy::dot(d, q) / a;
  if (v < 0.0f || u + v > 1.0f) return false;
  return Jy::dot(t.e2, q) / a > 0.0f;
}

// A ball overlapping a body, or inside a closed one (the rays straight up
// and straight down from its centre both leave through an odd number of
// its faces: a floor or a glass alone is crossed one way only).
bool Blocked(const Physics::Scene& world, const Physics::Ball& ball) {
  const Jy::Vector3_float up(0.0f, 1.0f, 0.0f);
  for (std::int32_t k = 0; k < world.allBodies.count; ++k) {
    const Physics::RigidBodyBase& body = *world.allBodies[k];
    if (body.shape == nullptr || body.shape->isSphere()) continue;
    const auto& mesh = static_cast<const Physics::Mesh&>(*body.shape);
    const Jy::Vector3_float p = ball.position - body.translation();
    const Jy::Point3_float local(Jy::dot(p, body.axisX()), Jy::dot(p, body.axisY()),
                                 Jy::dot(p, body.axisZ()));
    const Jy::Vector3_float d(Jy::dot(up, body.axisX()), Jy::dot(up, body.axisY()),
                              Jy::dot(up, body.axisZ()));
    int above = 0, below = 0;
    for (const Physics::Triangle& t : mesh.triangles) {
      if (t.inert()) continue;
      // Resting on the floor is no overlap.
      if ((t.nearestPoint(local) - local).length() < ball.radius - 0.0005f) return true;
      if (Crosses(t, local, d)) ++above;
      if (Crosses(t, local, -d)) ++below;
    }
    if (above % 2 == 1 && below % 2 == 1) return true;
  }
  return false;
}

TEST(DemoTraps, SeededDropsAllReachTheDrainAKickerOrTheBarriersEscape) {
  auto g = DemoPlay::Make();
  ASSERT_TRUE(g->Ok()) << g->error;
  for (int i = 0; i < 10; ++i) g->Frame();
  Physics::Scene& world = g->table->GetHost()->physicsScene;
  auto* drain = g->Get<VXSensor>("drain");
  auto* barrier = g->Get<StickBarrier>("stick");
  const Physics::Kicker* kickers[] = {
      g->Get<VXBumper>("bumper1")->GetBody(),   g->Get<VXBumper>("bumper2")->GetBody(),
      g->Get<SlingShot>("sling_l")->GetHalf(0), g->Get<SlingShot>("sling_l")->GetHalf(1),
      g->Get<SlingShot>("sling_r")->GetHalf(0), g->Get<SlingShot>("sling_r")->GetHalf(1)};
  Escapes escapes;
  // A drop may take the table's whole game time to end, but no ball may lie
  // still (within the barrier's 3.2 mm) for longer than the barrier's
  // time-out before something frees it, give or take the time its smoothed
  // reference lags behind a ball creeping to rest.
  const int stillLimit = static_cast<int>((barrier->stickTimeOut + 1.5f) * 60.0f);
  const int dropLimit = 40 * 60;
  Draw draw{1088};
  int drained = 0, kicked = 0, escaped = 0;
  std::string held;
  // Under the sanitizers, which look for memory faults rather than balls
  // held, a quarter of the drops: the first hundred meet the drain, the
  // kickers and the barrier's escape many times over (84 drained or kicked,
  // 16 escapes).
#ifdef PINBALL_UNDER_SANITIZERS
  constexpr int kDrops = 100;
#else
  constexpr int kDrops = 400;
#endif
  for (int drop = 0; drop < kDrops; ++drop) {
    Physics::Ball& ball = g->Ball(0);
    do {
      g->Place(0, Jy::Point3_float(0.0135f + draw() * (0.52f - 0.027f), 0.0135f,
                                   0.0135f + draw() * (1.04f - 0.027f)));
    } while (Blocked(world, ball));
    // At rest, or rolling slowly any way across the table.
    const float speed = drop % 3 == 0 ? 0.0f : 0.3f * draw();
    const float angle = 6.2831853f * draw();
    ball.velocity = Jy::Vector3_float(speed * std::cos(angle), 0.0f, speed * std::sin(angle));
    const int before = escapes.count;
    const Jy::Point3_float from = ball.position;
    Jy::Point3_float lastMove = ball.position;
    int still = 0, longest = 0;
    bool done = false;
    for (int frame = 0; frame < dropLimit && !done; ++frame) {
      g->Frame();
      if ((ball.position - lastMove).lengthSquared() > StickBarrier::kMoveDistanceSq) {
        lastMove = ball.position;
        still = 0;
      } else {
        longest = std::max(longest, ++still);
      }
      if ((drain->Inside() & 1u) != 0) {
        ++drained;
        done = true;
      } else if (escapes.count != before) {
        // The escape frees the ball: the table serves it again.
        const Jy::Point3_float stuck = ball.position;
        for (int after = 0; after < 30 && (ball.position - stuck).length() < 0.05f; ++after) g->Frame();
        done = (ball.position - stuck).length() >= 0.05f;
        if (done) ++escaped;
        break;
      } else {
        for (const Physics::Kicker* kicker : kickers) done = done || kicker->hit;
        if (done) ++kicked;
      }
    }
    if (!done || longest > stillLimit) {
      held += " (" + std::to_string(from.x) + ", " + std::to_string(from.z) + ") at (" +
              std::to_string(ball.position.x) + ", " + std::to_string(ball.position.z) + ") still " +
              std::to_string(longest) + " frames;";
    }
  }
  EXPECT_EQ(held, "") << "drops that nothing freed in time";
  // The table plays: most drops find the drain or a kicker by themselves.
  EXPECT_GT(drained + kicked, kDrops * 3 / 4);
  EXPECT_GT(escaped, 0);
}

// A ball lying at rest just above the belt's upper edge rolls up onto the
// belt and on down the table; a step there held it for good.
TEST(DemoTraps, ABallAtRestAboveTheBeltRollsOnOverIt) {
  auto g = DemoPlay::Make();
  ASSERT_TRUE(g->Ok()) << g->error;
  for (int i = 0; i < 10; ++i) g->Frame();
  const Jy::Point3_float belt = g->NodePosition("belt");
  // The belt's X axis runs down the table: its upper edge is 5 cm above
  // its centre; the drop target stands on the edge's middle, so the ball
  // lies beside it.
  g->Place(0, Jy::Point3_float(belt.x - 0.035f, 0.0135f, belt.z - 0.05f - 0.0135f - 0.005f));
  for (int frame = 0; frame < 3 * 60; ++frame) g->Frame();
  EXPECT_GT(g->Ball(0).position.z, belt.z + 0.05f) << "the ball is past the belt";
}

}  // namespace
