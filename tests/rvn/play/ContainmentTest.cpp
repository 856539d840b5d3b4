// No ball leaves the demo table's playfield: thousands of seeded shots at
// every speed up to the cap, in every direction (up into the glass too),
// aimed at every body of the table (walls, posts, kickers, flippers) with
// one, two and three balls, the bumpers and slingshots kicking their
// hardest and the flippers flapping, keep every ball inside the playfield's
// volume; and no contact with a fixed body gives a ball energy.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/arm/VXArm.h"
#include "rvn/balls/VXBall.h"
#include "rvn/balls/VelocityEffects.h"
#include "rvn/bumper/Bumper.h"
#include "rvn/bumper/SlingShot.h"
#include "rvn/runtime/VXTable.h"
#include "table/physics/Arm.h"
#include "table/physics/Ball.h"
#include "table/physics/Mesh.h"
#include "table/physics/Scene.h"
#include "tests/rvn/play/DemoPlay.h"
#include "tools/demotable/DemoTable.h"

namespace {

using PlayTest::DemoPlay;

// The seeded generator of the shots: s ← s·1664525 + 1013904223, a draw
// the top 24 bits as a fraction.
struct Draw {
  std::uint32_t state;
  float operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// The kinetic energy of a ball (linear and spin, a solid sphere's inertia).
double Energy(const Physics::Ball& b) {
  return 0.5 / b.inverseMass *
         (b.velocity.lengthSquared() + 0.4 * b.radius * b.radius * b.angularVelocity.lengthSquared());
}

// Every contact of a ball with a body that does not move or kick is checked:
// the response may take energy, never give it.
struct EnergyCheck {
  static inline Physics::ContactResponse fixed = nullptr;
  static inline std::int64_t contacts = 0;
  static inline std::int64_t gains = 0;
  static inline double worst = 1.0;
  static void Checked(Physics::RigidBodyBase& body, Physics::Scene& world, Physics::Contact& c, float h,
                      float e) {
    const double before = Energy(*c.ball);
    fixed(body, world, c, h, e);
    const double after = Energy(*c.ball);
    ++contacts;
    if (after > before * (1.0 + 1e-4) + 1e-9) {
      ++gains;
      worst = std::max(worst, before > 0.0 ? after / before : after);
    }
  }
  static void Install(Physics::Scene& world) {
    fixed = Physics::resolveStaticContact;
    contacts = gains = 0;
    worst = 1.0;
    for (std::int32_t k = 0; k < world.allBodies.count; ++k) {
      Physics::RigidBodyBase* body = world.allBodies[k];
      const bool still =
          body->velocity.lengthSquared() == 0.0f && body->angularVelocity.lengthSquared() == 0.0f;
      if (body->contactResponse == Physics::resolveStaticContact && still) body->contactResponse = Checked;
    }
  }
};

// A point on the surface of a body: the centre of one of its triangles, in
// the world.
Jy::Point3_float SurfacePoint(const Physics::RigidBodyBase& body, Draw& draw) {
  const auto& mesh = static_cast<const Physics::Mesh&>(*body.shape);
  for (int tries = 0; tries < 8; ++tries) {
    const auto i = static_cast<std::int32_t>(draw() * static_cast<float>(mesh.triangles.count));
    const Physics::Triangle& t = mesh.triangles[std::min(i, mesh.triangles.count - 1)];
    if (t.inert()) continue;
    const Jy::Point3_float local = t.p0 + (t.e1 + t.e2) * (1.0f / 3.0f);
    return Jy::Point3_float(body.translation() + body.axisX() * local.x + body.axisY() * local.y +
                            body.axisZ() * local.z);
  }
  return body.translation();
}

// The deepest a ball lies inside any body, as the contact search sees it.
float Penetration(const Physics::Scene& world, const Physics::Ball& ball) {
  float deepest = 0.0f;
  for (std::int32_t k = 0; k < world.allBodies.count; ++k) {
    const Physics::RigidBodyBase* body = world.allBodies[k];
    if (body->shape == nullptr || body->shape->isSphere()) continue;
    const Jy::Vector3_float p = ball.position - world.additionalPosition - body->translation();
    const Jy::Point3_float local(Jy::dot(p, body->axisX()), Jy::dot(p, body->axisY()),
                                 Jy::dot(p, body->axisZ()));
    const std::uint16_t* list = body->mesh.lookup(local);
    if (list == nullptr) continue;
    for (std::uint16_t j = 1; j <= list[0]; ++j) {
      const Physics::Triangle& t = body->mesh.triangles[list[j]];
      if (t.inert()) continue;
      deepest = std::max(deepest, ball.radius - (t.nearestPoint(local) - local).length());
    }
  }
  return deepest;
}

TEST(DemoContainment, SeededShotsAtEveryBodyKeepEveryBallInsideThePlayfield) {
  auto g = DemoPlay::Make<3>();
  ASSERT_TRUE(g->Ok()) << g->error;
  for (int i = 0; i < 10; ++i) g->Frame();
  Physics::Scene& world = g->table->GetHost()->physicsScene;
  // The kickers at their hardest: the bumpers at 1.5 with their full
  // spread, the slingshots' faces at 1.5 both ways.
  for (const char* name : {"bumper1", "bumper2"}) g->Get<VXBumper>(name)->GetBody()->strength = 1.5f;
  for (const char* name : {"sling_l", "sling_r"}) {
    for (std::int32_t i = 0; i < 2; ++i) {
      Physics::HalfSlingShot* half = g->Get<SlingShot>(name)->GetHalf(i);
      half->strength = half->baseStrength = 1.5f;
    }
  }
  Physics::Arm* flippers[2] = {g->Get<VXArm>("left")->GetBody(), g->Get<VXArm>("right")->GetBody()};
  auto* blast = g->Get<Explosion>("blast");
  EnergyCheck::Install(world);
  std::vector<Physics::RigidBodyBase*> targets;
  for (std::int32_t k = 0; k < world.allBodies.count; ++k) {
    Physics::RigidBodyBase* body = world.allBodies[k];
    if (body->shape != nullptr && !body->shape->isSphere()) targets.push_back(body);
  }
  ASSERT_GT(targets.size(), 20u);

  const float top = DemoTable::glassHeight;
  Draw draw{88};
  // Under the sanitizers, which look for memory faults rather than balls
  // astray, each body is aimed at three times (132 shots, not 2,400): every
  // kind of contact still runs, with one, two and three balls.
#ifdef PINBALL_UNDER_SANITIZERS
  const int shots = static_cast<int>(6 * targets.size());
#else
  const int shots = 2400;
#endif
  constexpr int kFrames = 45;
  int out = 0, deep = 0, firstOut = -1;
  float deepest = 0.0f;
  for (int shot = 0; shot < shots; ++shot) {
    const int balls = 1 + shot % 3;
    for (int b = 0; b < 3; ++b) {
      g->table->GetBall(b)->BallCaptured(false);
      g->Place(b, Jy::Point3_float(-1.0f - static_cast<float>(b), 0.0135f, 0.0f));
      g->Ball(b).physicsOn = false;
    }
    for (int b = 0; b < balls; ++b) {
      Physics::Ball& ball = g->Ball(b);
      // A free place on the playfield, away from the other balls.
      for (int tries = 0; tries < 50; ++tries) {
        g->Place(b, Jy::Point3_float(0.0135f + draw() * (0.52f - 0.027f), 0.0135f + draw() * (top - 0.027f),
                                     0.0135f + draw() * (1.04f - 0.027f)));
        bool clear = Penetration(world, ball) <= 0.0f;
        for (int o = 0; o < b; ++o) clear = clear && (g->Ball(o).position - ball.position).length() > 0.028f;
        if (clear) break;
      }
      // Aimed at a body (every body in turn) or anywhere, at any speed up
      // to the cap, a quarter at the cap itself.
      Jy::Vector3_float direction(draw() - 0.5f, draw() - 0.5f, draw() - 0.5f);
      if (shot % 2 == 0) {
        const Physics::RigidBodyBase& target = *targets[static_cast<std::size_t>(shot / 2) % targets.size()];
        direction = Jy::Vector3_float(SurfacePoint(target, draw) - ball.position) + direction * 0.2f;
      }
      const float length = direction.length();
      const float speed = shot % 4 == 1 ? Physics::Ball::maxSpeed : Physics::Ball::maxSpeed * draw();
      ball.velocity = length > 0.0f ? direction * (speed / length) : Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    }
    if (shot % 7 == 0) blast->Onexplode();
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame % 8 == 0) {
        for (Physics::Arm* flipper : flippers) flipper->setPower(draw() < 0.5f ? 1.0f : 0.0f);
      }
      g->Frame();
      for (int b = 0; b < balls; ++b) {
        const Physics::Ball& ball = g->Ball(b);
        if (!ball.physicsOn) continue;
        const Jy::Point3_float& p = ball.position;
        const bool inside =
            p.x >= 0.0f && p.x <= 0.52f && p.z >= 0.0f && p.z <= 1.04f && p.y >= 0.0f && p.y <= top;
        if (!inside) {
          ++out;
          if (firstOut < 0) firstOut = shot;
        }
        const float depth = Penetration(world, ball);
        deepest = std::max(deepest, depth);
        if (depth > ball.radius * 0.5f) ++deep;
      }
    }
  }
  for (Physics::Arm* flipper : flippers) flipper->setPower(0.0f);
  EXPECT_EQ(out, 0) << "balls outside the playfield, first in shot " << firstOut;
  EXPECT_EQ(deep, 0) << "a ball half inside a body; deepest " << deepest;
  // The shots meet the bodies: a shot makes thousands of contacts.
  EXPECT_GT(EnergyCheck::contacts, 1000 * static_cast<std::int64_t>(shots));
  EXPECT_EQ(EnergyCheck::gains, 0) << "worst gain x" << EnergyCheck::worst;
}

}  // namespace
