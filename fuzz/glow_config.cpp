// A table's "pe" settings from its package reach the glow every frame: any
// text either fails to load or leaves the effect built for a type of 0 to 3
// and a down-scale factor of 1 to its maximum, with the frame buffers that
// factor asks for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "host/HeadlessSurface.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/render/GlView.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/PostEffectGlow.h"

namespace {

// One headless context and one glow for the whole run: building them per
// input would be slow.
struct Gl {
  std::unique_ptr<Host::HeadlessSurface> surface;
  Jy::Display display{Jy::DisplayConfig{4, 4}};
  std::unique_ptr<Jy::GraphicsContext> context;
  Jy::PostEffect_Glow glow;
};
Gl* gl = nullptr;

void setUp() {
  gl = new Gl;
  std::string error;
  // No llvmpipe worker threads: the leak check after each input stops every
  // thread of the process, which now and then crashes its tracer.
  setenv("LP_NUM_THREADS", "0", 0);
  gl->surface = Host::HeadlessSurface::create({4, 4}, error);
  if (!gl->surface || !gl->surface->makeCurrent()) __builtin_trap();
  Jy::gWindow = gl->surface.get();
  gl->context = std::make_unique<Jy::GraphicsContext>(gl->display);
  if (!gl->glow.initialize(*gl->context, 64, 32, 8, Jy::PostEffect_Glow::Type_Glow,
                           Jy::PostEffect_Glow::OwnSource_No)) {
    __builtin_trap();
  }
}

// Slots for the factor: the empty source slot, two reduced buffers and one
// per halving step below the factor.
std::int32_t slotsFor(std::int32_t downScale) {
  std::int32_t slots = 3;
  if (downScale > 2) {
    for (std::int32_t e = 2; e < downScale; e *= 2) ++slots;
  }
  return slots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  if (gl == nullptr) setUp();
  JyFuzz::guard([&] {
    Jy::Config config;
    Jy::TextFileMessages messages;
    messages.fileName = "pe";
    if (!config.load(Jy::ConstString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)),
                     messages)) {
      return;
    }
    Jy::PostEffect_Glow& glow = gl->glow;
    glow.setConfig(config);
    if (!glow.isInitialized()) std::abort();
    if (glow.type() < 0 || glow.type() > 3) std::abort();
    if (glow.downScale() < 1 || glow.downScale() > Jy::PostEffect_Glow::maxDownScale) std::abort();
    if (glow.frameBufferCount() != slotsFor(glow.downScale())) std::abort();
    if (glow.count() != 6) std::abort();
  });
  return 0;
}
