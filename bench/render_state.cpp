// The graphics context's cached state setters repeated with unchanged
// values, beside the raw GL calls they stand for, on a headless Mesa
// (llvmpipe) context. A frame sets the same states many times; the cache
// turns each repeat into a comparison.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "host/HeadlessSurface.h"
#include "jy/render/Display.h"
#include "jy/render/GraphicsContext.h"

namespace {

struct Gl {
  std::unique_ptr<Host::HeadlessSurface> surface;
  std::unique_ptr<Jy::Display> display;
  std::unique_ptr<Jy::GraphicsContext> context;

  Gl() {
    std::string error;
    Host::HeadlessSurface::Settings settings;
    settings.width = 16;
    settings.height = 16;
    surface = Host::HeadlessSurface::create(settings, error);
    if (!surface || !surface->makeCurrent()) return;
    Jy::gWindow = surface.get();
    display = std::make_unique<Jy::Display>(Jy::DisplayConfig{16, 16});
    context = std::make_unique<Jy::GraphicsContext>(*display);
  }
};

Gl& gl() {
  static Gl instance;
  return instance;
}

// One draw's worth of state: culling, depth test and writes, blending and its
// function, and two attribute arrays.
void BM_RenderState_Cached(benchmark::State& state) {
  Jy::GraphicsContext* context = gl().context.get();
  if (context == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    context->setFaceCulling_(Jy::FaceCulling::back);
    context->setDepthTest(true);
    context->setDepthWrites(true);
    context->setBlending(true);
    context->setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    context->setVertexAttribArrayEnable(3);
    benchmark::ClobberMemory();
  }
}

void BM_RenderState_RawGl(benchmark::State& state) {
  if (gl().context == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
  }
}

// A frame start: every cached state pushed to GL.
void BM_RenderState_Sync(benchmark::State& state) {
  Jy::GraphicsContext* context = gl().context.get();
  if (context == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) context->syncCachedStates();
}

}  // namespace

BENCHMARK(BM_RenderState_Cached);
BENCHMARK(BM_RenderState_RawGl);
BENCHMARK(BM_RenderState_Sync);
