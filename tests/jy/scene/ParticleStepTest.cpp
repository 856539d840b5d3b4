// The simulation step: emission per step from the cycle and the rate curve,
// looping and the non-looping freeze, ageing, the full pool, interpolated
// spawn transforms, force fields and the pre-warm, all deterministic.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/SharedPointer.h"
#include "jy/scene/ForceField.h"
#include "jy/scene/ParticleEmitter.h"
#include "tests/jy/scene/ParticleTestSupport.h"

using namespace Jy;
using namespace Jy::Fp;
using SceneTest::sameParticles;

namespace {

using E = ParticleEmitter;

using SceneTest::constant;

// A looping emitter from the origin at rest: particles live `life` seconds,
// have size 1 and no speed.
SharedPointer<ParticleEmitter> emitter(float cycle, float rate, std::int32_t capacity, float life = 100.0f,
                                       std::uint32_t flags = E::flagLoop) {
  SharedPointer<ParticleEmitter> e(new ParticleEmitter);
  e->cycleDuration = cycle;
  e->flags = flags;
  e->allocatePool(capacity);
  e->setShape(new ParticleEmitterShape_OmniZ);
  e->parameters[E::curveRate] = constant(rate);
  e->parameters[E::curveLifeLower] = e->parameters[E::curveLifeUpper] = constant(life);
  e->parameters[E::curveSizeLower] = e->parameters[E::curveSizeUpper] = constant(1.0f);
  e->parameters[E::curveSpeedFactor] = constant(1.0f);
  return e;
}

Matrix_float translated(float x, float y, float z) {
  Matrix_float m = Matrix_float::identity;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

TEST(ParticleStepTest, TheRateIntegralOverTheStepDecidesTheSpawns) {
  struct Case {
    float dt;
    std::vector<int> spawned;
  };
  // Cycle 2 s at 10 per second; the half particle of a quarter-second step
  // carries over.
  const Case cases[] = {{0.5f, {5, 5, 5, 5}}, {0.25f, {2, 3, 2, 3}}};
  for (const Case& c : cases) {
    auto e = emitter(2.0f, 10.0f, 1000);
    for (const int expected : c.spawned) {
      const std::int32_t before = e->count;
      e->process(c.dt, Matrix_float::identity);
      EXPECT_EQ(e->count - before, expected) << c.dt;
    }
  }
}

TEST(ParticleStepTest, AStepLongerThanTheCycleEmitsOneCycle) {
  auto longLived = emitter(2.0f, 10.0f, 1000);
  longLived->process(5.0f, Matrix_float::identity);
  EXPECT_EQ(longLived->count, 20);
  // With a life of 1 s only the spawns of the step's last second survive to
  // be made, each already aged by its time in the step.
  auto shortLived = emitter(2.0f, 10.0f, 1000, 1.0f);
  shortLived->process(5.0f, Matrix_float::identity);
  EXPECT_GT(shortLived->count, 0);
  EXPECT_LT(shortLived->count, 20);
  for (std::int32_t i = 0; i < shortLived->count; ++i) {
    EXPECT_GT(shortLived->particles()[i].age, 0.0f);
    EXPECT_LT(shortLived->particles()[i].age, 1.0f);
  }
}

TEST(ParticleStepTest, ALoopingCycleWrapsAndIntegratesAcrossTheWrap) {
  // Rate 100·x over a 1 s cycle: 0.9 to 1 and 0 to 0.1 owe 9.5 + 0.5.
  auto e = emitter(1.0f, 0.0f, 1000);
  e->parameters[E::curveRate].end = 100.0f;
  e->cyclePosition = 0.9f;
  e->process(0.2f, Matrix_float::identity);
  EXPECT_NEAR(e->cyclePosition, 0.1f, 1e-6f);
  EXPECT_EQ(e->completedCycles, 1);
  EXPECT_EQ(e->count, 10);
}

TEST(ParticleStepTest, ANonLoopingCycleEndsAndThenFreezesItsParticles) {
  auto e = emitter(1.0f, 0.0f, 1000, 100.0f, 0);
  e->parameters[E::curveRate].end = 100.0f;
  e->parameters[E::curveSpeedLower] = e->parameters[E::curveSpeedUpper] = constant(1.0f);
  e->cyclePosition = 0.9f;
  e->process(0.2f, Matrix_float::identity);
  EXPECT_EQ(e->cyclePosition, 1.0f);
  EXPECT_EQ(e->count, 9);  // 9.5 owed over 0.9 to 1
  EXPECT_NEAR(e->emissionRemainder, 0.5f, 1e-4f);
  // The spawn moments fell within the 0.1 s left of the cycle.
  for (std::int32_t i = 0; i < e->count; ++i) EXPECT_LE(e->particles()[i].age * 100.0f, 0.1f + 1e-5f);

  auto frozen = emitter(1.0f, 0.0f, 1000, 100.0f, 0);
  e->cloneInto(false, *frozen);
  for (int i = 0; i < 3; ++i) e->process(0.2f, translated(1, 2, 3));
  EXPECT_TRUE(sameParticles(*e, *frozen));
  EXPECT_EQ(e->cyclePosition, 1.0f);
}

TEST(ParticleStepTest, StoppedEmissionAgesAndMovesButSpawnsNothing) {
  auto e = emitter(2.0f, 10.0f, 1000);
  e->parameters[E::curveSpeedLower] = e->parameters[E::curveSpeedUpper] = constant(1.0f);
  e->process(0.5f, Matrix_float::identity);
  ASSERT_EQ(e->count, 5);
  const Particle before = e->particles()[0];
  e->flags |= E::flagEmissionStopped;
  e->process(0.25f, Matrix_float::identity);
  EXPECT_EQ(e->count, 5);
  EXPECT_FLOAT_EQ(e->particles()[0].age, before.age + 0.25f / 100.0f);
  EXPECT_NE(e->particles()[0].position.z, before.position.z);
  EXPECT_NEAR(e->emissionRemainder, 0.5f, 1e-5f);  // 2.5 owed: the whole ones are dropped
  EXPECT_NEAR(e->cyclePosition, 0.375f, 1e-6f);
  // Resumed, it emits from where the cycle stands.
  e->flags &= ~E::flagEmissionStopped;
  e->process(0.25f, Matrix_float::identity);
  EXPECT_EQ(e->count, 8);
}

TEST(ParticleStepTest, AnIdleStoppedEmitterOnlyRunsItsCycle) {
  struct Case {
    std::uint32_t flags;
    float position;
    std::int32_t cycles;
  };
  const Case cases[] = {{E::flagLoop | E::flagEmissionStopped, 0.2f, 1}, {E::flagEmissionStopped, 1.0f, 0}};
  for (const Case& c : cases) {
    auto e = emitter(1.0f, 10.0f, 10, 100.0f, c.flags);
    e->cyclePosition = 0.9f;
    e->process(0.3f, Matrix_float::identity);
    EXPECT_NEAR(e->cyclePosition, c.position, 1e-6f);
    EXPECT_EQ(e->completedCycles, c.cycles);
    EXPECT_EQ(e->count, 0);
  }
}

TEST(ParticleStepTest, AnAgeOfExactlyOneSurvivesOneStep) {
  auto e = emitter(1.0f, 0.0f, 4, 1.0f, E::flagLoop | E::flagEmissionStopped);
  e->count = 1;
  e->particles()[0] = Particle{};
  e->particles()[0].life = 1.0f;
  e->particles()[0].age = 0.5f;
  e->process(0.5f, Matrix_float::identity);
  ASSERT_EQ(e->count, 1);
  EXPECT_EQ(e->particles()[0].age, 1.0f);
  e->process(0.001f, Matrix_float::identity);
  EXPECT_EQ(e->count, 0);
}

TEST(ParticleStepTest, TheDeadAreReplacedByTheLastAndExaminedInTurn) {
  auto e = emitter(1.0f, 0.0f, 4, 1.0f, E::flagLoop | E::flagEmissionStopped);
  const float ages[] = {0.95f, 0.2f, 0.97f, 0.96f};  // the last two die and move into the first slot in turn
  e->count = 4;
  for (int i = 0; i < 4; ++i) {
    e->particles()[i] = Particle{};
    e->particles()[i].life = 1.0f;
    e->particles()[i].age = ages[i];
    e->particles()[i].size = static_cast<float>(i);
  }
  e->process(0.1f, Matrix_float::identity);
  ASSERT_EQ(e->count, 1);
  EXPECT_EQ(e->particles()[0].size, 1.0f);
  EXPECT_FLOAT_EQ(e->particles()[0].age, 0.3f);
}

TEST(ParticleStepTest, AFullPoolDropsTheSpawnsAndKeepsThePreviousMatrix) {
  auto e = emitter(1.0f, 16.0f, 3);
  e->process(0.25f, Matrix_float::identity);  // owes 4, makes 3
  ASSERT_EQ(e->count, 3);
  const std::uint32_t state = e->random.state;
  e->process(0.25f, translated(9, 0, 0));
  EXPECT_EQ(e->count, 3);
  EXPECT_EQ(e->random.state, state);  // no spawn attempt was made
  EXPECT_NEAR(e->cyclePosition, 0.5f, 1e-6f);
  EXPECT_EQ(e->previousWorld.m[12], 0.0f);
}

TEST(ParticleStepTest, InterpolatedSpawnsWalkFromThePreviousToTheCurrentTransform) {
  auto e = emitter(1.0f, 16.0f, 100, 100.0f, E::flagLoop | E::flagInterpolateSpawn);
  e->process(0.25f, Matrix_float::identity);
  ASSERT_EQ(e->count, 4);
  e->process(0.25f, translated(4, 0, 8));
  ASSERT_EQ(e->count, 8);
  for (int k = 0; k < 4; ++k) {
    const Particle& p = e->particles()[4 + k];
    EXPECT_FLOAT_EQ(p.position.x, static_cast<float>(k + 1)) << k;
    EXPECT_FLOAT_EQ(p.position.z, 2.0f * static_cast<float>(k + 1)) << k;
  }
  // Without interpolation every spawn of the step starts at the current
  // transform.
  auto plain = emitter(1.0f, 16.0f, 100);
  plain->process(0.25f, Matrix_float::identity);
  plain->process(0.25f, translated(4, 0, 8));
  for (int k = 4; k < 8; ++k) EXPECT_EQ(plain->particles()[k].position.x, 4.0f);
}

TEST(ParticleStepTest, SizesFollowTheWorldScaleUnlessParticlesAreLocal) {
  Matrix_float scaled = Matrix_float::identity;
  scaled.setScale(3, 3, 3);
  auto world = emitter(1.0f, 8.0f, 10);
  world->process(0.25f, scaled);
  auto local = emitter(1.0f, 8.0f, 10, 100.0f, E::flagLoop | E::flagLocalSpace);
  local->process(0.25f, scaled);
  ASSERT_EQ(world->count, 2);
  ASSERT_EQ(local->count, 2);
  EXPECT_FLOAT_EQ(world->particles()[0].size, 3.0f);
  EXPECT_FLOAT_EQ(local->particles()[0].size, 1.0f);
}

TEST(ParticleStepTest, ForceFieldsPushSpawnsAndTheLiving) {
  ForceField_Constant gravity;
  gravity.vector = {0, 0, -10};
  auto e = emitter(1.0f, 8.0f, 100);
  e->forceFields.add(&gravity);
  for (int i = 0; i < 4; ++i) e->process(0.25f, Matrix_float::identity);
  ASSERT_EQ(e->count, 8);
  // Each particle has been pushed for the time it has lived.
  for (std::int32_t i = 0; i < e->count; ++i) {
    const Particle& p = e->particles()[i];
    EXPECT_NEAR(p.velocity.z, -10.0f * p.age * p.life, 1e-3f) << i;
  }
}

TEST(ParticleStepTest, AccelerationCurvesActOnTheLivingOnly) {
  auto e = emitter(1.0f, 4.0f, 100);
  e->parameters[E::curveAccelerationY] = constant(2.0f);
  e->process(0.25f, Matrix_float::identity);
  ASSERT_EQ(e->count, 1);
  EXPECT_EQ(e->particles()[0].velocity.y, 0.0f);
  e->flags |= E::flagEmissionStopped;
  e->process(0.5f, Matrix_float::identity);
  EXPECT_FLOAT_EQ(e->particles()[0].velocity.y, 1.0f);
}

TEST(ParticleStepTest, TextureFramesAdvanceAndWrap) {
  struct Case {
    std::uint32_t mode;
    float rate;
    std::int32_t runs;
    float expected;  // after a spawn at the step's end and one step of 0.5 s
  };
  // Mode 1: 8 frames a second over frames 0 to 3, wrapping to frame 1:
  // 4 → 1. Mode 2: twice per 1 s life over 4 frames: 4 → 0.
  // Runs of 2^30 put the frame at 2^31, where subtracting 4 changes nothing:
  // the wrap takes the remainder instead.
  const Case cases[] = {{1, 8.0f, 0, 1.0f}, {2, 0.0f, 2, 0.0f}, {2, 0.0f, 1 << 30, 0.0f}};
  for (const Case& c : cases) {
    auto e = emitter(1.0f, 1.0f, 4, 1.0f, E::flagLoop | (c.mode << E::textureModeShift));
    e->frameCount = 4;
    e->loopStartFrame = 1;
    e->frameRate = c.rate;
    e->runsPerLife = c.runs;
    e->count = 1;
    e->particles()[0] = Particle{};
    e->particles()[0].life = 1.0f;
    e->flags |= E::flagEmissionStopped;
    e->process(0.5f, Matrix_float::identity);
    ASSERT_EQ(e->count, 1);
    EXPECT_FLOAT_EQ(e->particles()[0].frame, c.expected) << c.mode;
  }
}

TEST(ParticleStepTest, KeySegmentsFollowTheAge) {
  auto e = emitter(1.0f, 0.0f, 4, 1.0f, E::flagLoop | E::flagEmissionStopped);
  ParticleParameter& alpha = e->parameters[E::curveAlpha];
  for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) alpha.keys.add({t, t});
  e->count = 1;
  e->particles()[0] = Particle{};
  e->particles()[0].life = 1.0f;
  const int expected[] = {0, 1, 1, 2};  // after ages 0.15, 0.3, 0.45, 0.6
  for (const int segment : expected) {
    e->process(0.15f, Matrix_float::identity);
    EXPECT_EQ(e->particles()[0].segments[0], segment);
    EXPECT_EQ(e->particles()[0].segments[0], alpha.segmentAt(e->particles()[0].age));
  }
}

TEST(ParticleStepTest, TheSameSeedAndStepsReproduceTheParticles) {
  const auto build = [] {
    auto e = emitter(1.5f, 40.0f, 200, 0.8f, E::flagLoop | E::flagRandomSpin | E::flagMirrorAcross);
    e->setShape(new ParticleEmitterShape_Sphere);
    auto& sphere = static_cast<ParticleEmitterShape_Sphere&>(const_cast<ParticleEmitterShape&>(*e->shape()));
    sphere.radius1 = 2;
    sphere.radius0 = 1;
    sphere.spread1 = 0.4f;
    e->parameters[E::curveSpeedLower] = constant(1);
    e->parameters[E::curveSpeedUpper] = constant(3);
    e->parameters[E::curveLifeLower] = constant(0.2f);
    e->parameters[E::curveSpinUpper] = constant(2);
    e->startAngleRange[1] = 1;
    e->seed = 1234;
    e->reset();
    return e;
  };
  const auto run = [](ParticleEmitter& e) {
    for (int i = 0; i < 40; ++i) e.process(1.0f / 60.0f, translated(0.01f * static_cast<float>(i), 0, 0));
  };
  auto a = build();
  auto b = build();
  run(*a);
  run(*b);
  ASSERT_GT(a->count, 10);
  EXPECT_TRUE(sameParticles(*a, *b));
  // Restarted, the same steps give the same particles again.
  SharedPointer<ParticleEmitter> first(new ParticleEmitter);
  a->cloneInto(false, *first);
  a->reset();
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->random.state, 1234u);
  run(*a);
  EXPECT_TRUE(sameParticles(*a, *first));
}

TEST(ParticleStepTest, ThePrewarmStepsUpToItsTime) {
  auto warmed = emitter(10.0f, 20.0f, 500);
  warmed->prewarmTime = 1.2f;
  warmed->prewarmStep = 0.5f;
  warmed->prewarm(translated(1, 0, 0));
  auto stepped = emitter(10.0f, 20.0f, 500);
  for (const float dt : {0.5f, 0.5f, 1.2f - 1.0f}) stepped->process(dt, translated(1, 0, 0));
  EXPECT_TRUE(sameParticles(*warmed, *stepped));
  EXPECT_NEAR(warmed->cyclePosition, 0.12f, 1e-6f);
  // No pre-warm time, no steps.
  auto cold = emitter(10.0f, 20.0f, 500);
  cold->prewarm(Matrix_float::identity);
  EXPECT_EQ(cold->count, 0);
  EXPECT_EQ(cold->cyclePosition, 0.0f);
}

}  // namespace

namespace {

TEST(ParticleStepTest, TheSineTableIsFilledByTheFirstEmitter) {
  const SharedPointer<ParticleEmitter> any(new ParticleEmitter);
  ASSERT_TRUE(psSinTableInitialized);
  EXPECT_EQ(psSinTable[0], 0.0f);
  EXPECT_NEAR(psSinTable[256], 1.0f, 1e-6f);
  EXPECT_NEAR(psSinTable[512], 0.0f, 1e-6f);
  EXPECT_NEAR(psSinTable[768], -1.0f, 1e-6f);
  EXPECT_NEAR(psSinTable[100], std::sin(100 * 6.28318530718 / 1024), 1e-6f);
  EXPECT_EQ(any->fillVariant, -1);
}

}  // namespace

namespace {

TEST(ParticleStepTest, TheFillVariantFollowsTheCurvesKindAndTextureMode) {
  struct Case {
    const char* what;
    std::vector<int> keyed;
    bool redChanges;
    std::uint32_t kind, mode;
    std::int32_t variant;
  };
  const Case cases[] = {
      {"constant colour, nothing keyed", {}, false, 0, 0, 1},
      {"both sizes keyed", {13, 14}, false, 0, 0, 2},
      {"one size keyed", {13}, false, 0, 0, 0},
      {"alpha keyed", {19}, false, 0, 0, 3},
      {"alpha keyed, colour a line", {19}, true, 0, 0, 5},
      {"alpha and red keyed", {19, 16}, false, 0, 0, 0},
      {"alpha and rotation keyed", {19, 15}, false, 0, 0, 0},
      {"stretched, alpha keyed", {19}, false, 1, 0, 4},
      {"stretched, alpha and rotation keyed", {19, 15}, false, 1, 0, 6},
      {"stretched, alpha keyed, colour a line", {19}, true, 3, 0, 6},
      {"stretched, alpha and speed keyed", {19, 20}, false, 1, 0, 0},
      {"stretched, nothing keyed", {}, false, 1, 0, 0},
      {"texture frames", {}, false, 0, 1, 0},
  };
  for (const Case& c : cases) {
    auto e = emitter(1.0f, 1.0f, 4, 1.0f, (c.kind << E::kindShift) | (c.mode << E::textureModeShift));
    e->parameters[E::curveRed] = c.redChanges ? ParticleParameter{0.0f, 1.0f, {}} : constant(1.0f);
    for (const int k : c.keyed) e->parameters[k].keys.add({0.0f, 1.0f});
    e->setOptimizeType();
    EXPECT_EQ(e->fillVariant, c.variant) << c.what;
  }
}

}  // namespace

namespace {

TEST(ParticleStepTest, AResetEmitterDrawsFromItsSeed) {
  // Seed 0: the first state is 1013904223 and the first draw its top 23
  // bits, 1980281 / 8388608; the spawn offset is that draw times h.
  auto e = emitter(1.0f, 4.0f, 8, 100.0f);
  e->seed = 0;
  e->reset();
  e->process(0.25f, Matrix_float::identity);
  ASSERT_EQ(e->count, 1);
  const float u = 1980281.0f / 8388608.0f * 0.25f;
  EXPECT_FLOAT_EQ(e->particles()[0].age, (0.25f - u) / 100.0f);
  FastRandom first(0);
  first.step();
  EXPECT_EQ(first.state, 1013904223u);
}

}  // namespace

namespace {

TEST(ParticleStepTest, OwedParticlesAreBoundedPerStep) {
  // An absurd rate owes more than can be counted: at most 2^20 attempts a
  // step, two draws each when the particle would not outlive the step.
  auto flood = emitter(1.0f, 1e30f, 8, 0.0f);
  flood->seed = 5;
  flood->reset();
  flood->process(0.5f, Matrix_float::identity);
  EXPECT_EQ(flood->count, 0);
  FastRandom expected(5);
  for (int i = 0; i < 2 * E::maxOwedPerStep; ++i) expected.step();
  EXPECT_EQ(flood->random.state, expected.state);
  // A rate that is not a number owes nothing.
  auto broken = emitter(1.0f, std::nanf(""), 8);
  broken->process(0.5f, Matrix_float::identity);
  EXPECT_EQ(broken->count, 0);
  EXPECT_EQ(broken->emissionRemainder, 0.0f);
}

}  // namespace
