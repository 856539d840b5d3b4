// The particle simulation step. A looping emitter of 16,384 particles at
// steady state (fixed seed, 1/60 s steps, about 180 births and deaths a
// step) beside the same integration written as a plain loop over a
// std::vector: ageing with swap-with-last removal, the acceleration and
// speed-factor curves, motion. The plain loop revives its dead in place, so
// it spawns nothing. Before timing, one step of the emitter with emission
// stopped is checked against the plain loop: the particles must match bit
// for bit.
//
// The sprite vertex fill: 16,384 live particles of emitters set up for each
// specialised fill loop, filled by that loop beside the general loop (the
// two outputs are checked equal first). And writing the 2.3 MB of vertices
// into a GL buffer on llvmpipe: through a write-only mapping beside
// glBufferSubData from main memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <memory>
#include <string>

#include "host/HeadlessSurface.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/Display.h"
#include "jy/render/GlApi.h"
#include "jy/render/GraphicsContext.h"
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

// A looping emitter of 16,384 particles at steady state; configure changes
// it before it runs.
template <class Configure>
Jy::SharedPointer<ParticleEmitter> steadyEmitter(std::uint32_t flags, Configure configure) {
  Jy::SharedPointer<ParticleEmitter> e(new ParticleEmitter);
  e->cycleDuration = 2.0f;
  e->flags = flags;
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
  configure(*e);
  for (int i = 0; i < 240; ++i) e->process(dt, Jy::Matrix_float::identity);
  return e;
}

Jy::SharedPointer<ParticleEmitter> steadyEmitter() {
  return steadyEmitter(E::flagLoop, [](ParticleEmitter&) {});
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

// ---------------------------------------------------------------- fill

// A steady emitter whose curves, kind and colours qualify it for the fill
// loop of that variant.
Jy::SharedPointer<ParticleEmitter> fillEmitter(std::int32_t variant) {
  const bool stretched = variant == 4 || variant == 6;
  const std::uint32_t flags =
      E::flagLoop | E::flagRandomSpin | (stretched ? E::kindStretched << E::kindShift : 0u);
  return steadyEmitter(flags, [variant](ParticleEmitter& e) {
    e.parameters[E::curveSpinUpper] = line(2.0f, 2.0f);
    e.parameters[E::curveRotation] = line(0.0f, 3.0f);
    e.stretch[1] = 0.25f;
    for (int c :
         {E::curveSizeAcross, E::curveSizeUp, E::curveRed, E::curveGreen, E::curveBlue, E::curveAlpha})
      e.parameters[c] = line(1.0f, 1.0f);
    ParticleParameter fade;
    for (const auto& k : {ParticleParameter::Key{0, 1}, {0.3f, 0.6f}, {0.7f, 0.2f}, {1, 0}}) fade.keys.add(k);
    if (variant >= 3) e.parameters[E::curveAlpha] = fade;
    if (variant == 2) e.parameters[E::curveSizeAcross] = e.parameters[E::curveSizeUp] = fade;
    if (variant == 5 || variant == 6) e.parameters[E::curveRed] = line(0.2f, 0.9f);
    e.setOptimizeType();
    if (e.fillVariant != variant) {
      std::fprintf(stderr, "particles: the emitter for fill loop %d chose %d\n", variant, e.fillVariant);
      std::abort();
    }
  });
}

Jy::Matrix_float turnedCamera() {
  Jy::Matrix_float camera = Jy::Matrix_float::identity;
  camera.rotate_float(Jy::Vector3_float{0.6f, 0.0f, 0.8f}, 0.7f);
  return camera;
}

// Arguments: the variant, and 1 for its own loop or 0 for the general one.
void BM_Fill(benchmark::State& state) {
  const auto variant = static_cast<std::int32_t>(state.range(0));
  auto e = fillEmitter(variant);
  const Jy::Matrix_float camera = turnedCamera();
  std::vector<float> out(static_cast<std::size_t>(e->count) * 36), check(out.size());
  e->fillSpriteVertices(out.data(), Jy::Matrix_float::identity, camera, 0, variant, 0, e->count);
  e->fillSpriteVertices(check.data(), Jy::Matrix_float::identity, camera, 0, 0, 0, e->count);
  if (std::memcmp(out.data(), check.data(), out.size() * sizeof(float)) != 0) {
    std::fprintf(stderr, "particles: fill loop %d and the general loop disagree\n", variant);
    std::abort();
  }
  const std::int32_t used = state.range(1) != 0 ? variant : 0;
  for (auto _ : state) {
    e->fillSpriteVertices(out.data(), Jy::Matrix_float::identity, camera, 0, used, 0, e->count);
    benchmark::DoNotOptimize(out[0]);
  }
  state.SetItemsProcessed(state.iterations() * e->count);
}
BENCHMARK(BM_Fill)->ArgsProduct({{1, 2, 3, 4, 5, 6}, {1, 0}});

// ---------------------------------------------------------------- upload

struct GlBuffer {
  std::unique_ptr<Host::HeadlessSurface> surface;
  std::unique_ptr<Jy::Display> display;
  std::unique_ptr<Jy::GraphicsContext> context;
  GLuint buffer = 0;
  std::vector<std::uint8_t> vertices = std::vector<std::uint8_t>(std::size_t{capacity} * 144, 0x3C);

  GlBuffer() {
    std::string error;
    Host::HeadlessSurface::Settings settings;
    settings.width = 16;
    settings.height = 16;
    surface = Host::HeadlessSurface::create(settings, error);
    if (!surface || !surface->makeCurrent()) return;
    Jy::gWindow = surface.get();
    display = std::make_unique<Jy::Display>(Jy::DisplayConfig{16, 16});
    context = std::make_unique<Jy::GraphicsContext>(*display);
    Jy::glGenBuffers(1, &buffer);
    Jy::glBindBuffer(GL_ARRAY_BUFFER, buffer);
    Jy::glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), nullptr, GL_DYNAMIC_DRAW);
  }
  ~GlBuffer() {
    if (context) Jy::glDeleteBuffers(1, &buffer);
    context.reset();
    Jy::gWindow = nullptr;
  }
};

// Arguments: 1 writes through the mapping, 0 hands the bytes to
// glBufferSubData.
void BM_VertexUpload(benchmark::State& state) {
  GlBuffer gl;
  if (!gl.context || (state.range(0) != 0 && !gl.context->hasMapBuffer())) {
    state.SkipWithError("no headless GL context with GL_OES_mapbuffer");
    return;
  }
  const auto bytes = static_cast<GLsizeiptr>(gl.vertices.size());
  for (auto _ : state) {
    if (state.range(0) != 0) {
      void* out = Jy::glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
      std::memcpy(out, gl.vertices.data(), gl.vertices.size());
      Jy::glUnmapBufferOES(GL_ARRAY_BUFFER);
    } else {
      Jy::glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, gl.vertices.data());
    }
    Jy::glFinish();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_VertexUpload)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
