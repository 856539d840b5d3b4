// The particle simulation step. A looping emitter of 16,384 particles at
// steady state (fixed seed, 1/60 s steps, about 180 births and deaths a
// step) beside the same integration written as a plain loop over a
// std::vector: ageing with swap-with-last removal, the acceleration and
// speed-factor curves, motion. The plain loop revives its dead in place, so
// it spawns nothing. Before timing, one step of the emitter with emission
// stopped is checked against the plain loop: the particles must match bit
// for bit.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jy/core/SharedPointer.h"
#include "jy/scene/ParticleEmitter.h"

namespace {

using Jy::Fp::ParticleEmitter;
using Jy::Fp::ParticleParameter;
using E = ParticleEmitter;

constexpr float dt = 1.0f / 60.0f;
constexpr std::int32_t capacity = 16384;

ParticleParameter line(float a, float b) {
  ParticleParameter p;
  p.start = a;
  p.end = b;
  return p;
}

Jy::SharedPointer<ParticleEmitter> steadyEmitter() {
  Jy::SharedPointer<ParticleEmitter> e(new ParticleEmitter);
  e->cycleDuration = 2.0f;
  e->flags = E::flagLoop;
  e->seed = 2026;
  e->reset();
  e->allocatePool(capacity);
  auto* sphere = new Jy::Fp::ParticleEmitterShape_Sphere;
  sphere->radius1 = 1.0f;
  sphere->spread1 = 0.5f;
  e->setShape(sphere);
  // Lives of 1 to 2 s at 10,900 a second keep the pool nearly full.
  e->parameters[E::curveRate] = line(10900.0f, 10900.0f);
  e->parameters[E::curveLifeLower] = line(1.0f, 1.0f);
  e->parameters[E::curveLifeUpper] = line(2.0f, 2.0f);
  e->parameters[E::curveSpeedLower] = line(1.0f, 1.0f);
  e->parameters[E::curveSpeedUpper] = line(3.0f, 3.0f);
  e->parameters[E::curveSizeLower] = e->parameters[E::curveSizeUpper] = line(1.0f, 1.0f);
  e->parameters[E::curveSpeedFactor] = line(1.0f, 0.5f);
  e->parameters[E::curveAccelerationY] = line(-9.8f, -4.0f);
  for (int i = 0; i < 240; ++i) e->process(dt, Jy::Matrix_float::identity);
  return e;
}

struct Plain {
  float px, py, pz, vx, vy, vz, age, life;
};

float at(const ParticleParameter& p, float x) { return p.start + (p.end - p.start) * x; }

// One step of the plain loop; revive keeps the count steady.
void plainStep(std::vector<Plain>& ps, const ParticleParameter* c, bool revive) {
  const ParticleParameter& ax = c[E::curveAccelerationX];
  const ParticleParameter& ay = c[E::curveAccelerationY];
  const ParticleParameter& az = c[E::curveAccelerationZ];
  const ParticleParameter& sf = c[E::curveSpeedFactor];
  for (std::size_t i = 0; i < ps.size();) {
    Plain& p = ps[i];
    p.age += dt / p.life;
    if (p.age > 1.0f) {
      if (revive) {
        p.age = 0.0f;
      } else {
        p = ps.back();
        ps.pop_back();
        continue;
      }
    }
    ++i;
  }
  for (Plain& p : ps) {
    p.vx += at(ax, p.age) * dt;
    p.vy += at(ay, p.age) * dt;
    p.vz += at(az, p.age) * dt;
    const float s = at(sf, p.age) * dt;
    p.px += p.vx * s;
    p.py += p.vy * s;
    p.pz += p.vz * s;
  }
}

std::vector<Plain> plainCopy(const ParticleEmitter& e) {
  std::vector<Plain> out;
  for (std::int32_t i = 0; i < e.count; ++i) {
    const Jy::Fp::Particle& p = e.particles()[i];
    out.push_back(
        {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z, p.age, p.life});
  }
  return out;
}

// One stopped step of the emitter against the plain loop, bit for bit.
void compareFirst() {
  auto e = steadyEmitter();
  std::vector<Plain> plain = plainCopy(*e);
  e->flags |= E::flagEmissionStopped;
  e->process(dt, Jy::Matrix_float::identity);
  plainStep(plain, e->parameters, false);
  const std::vector<Plain> ours = plainCopy(*e);
  if (ours.size() != plain.size() ||
      std::memcmp(ours.data(), plain.data(), ours.size() * sizeof(Plain)) != 0) {
    std::fprintf(stderr, "particles: the emitter and the plain loop disagree\n");
    std::abort();
  }
}

void BM_EmitterStep(benchmark::State& state) {
  compareFirst();
  auto e = steadyEmitter();
  for (auto _ : state) {
    e->process(dt, Jy::Matrix_float::identity);
    benchmark::DoNotOptimize(e->particles()[0].position.x);
  }
  state.SetItemsProcessed(state.iterations() * e->count);
}
BENCHMARK(BM_EmitterStep);

void BM_PlainLoopStep(benchmark::State& state) {
  auto e = steadyEmitter();
  std::vector<Plain> plain = plainCopy(*e);
  for (auto _ : state) {
    plainStep(plain, e->parameters, true);
    benchmark::DoNotOptimize(plain[0].px);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
}
BENCHMARK(BM_PlainLoopStep);

}  // namespace

BENCHMARK_MAIN();
