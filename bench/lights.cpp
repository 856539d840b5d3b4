// A frame of the table's lamps: 300 native lamps under 60 running native
// controllers (five lamps each, blinking with staggered starts), every lamp
// also under the table-wide controller. Ours steps the controllers and the
// lamps as the host does, selecting each lamp's controller from its cache
// and writing materials only on a change; the counterpart is a plain loop
// computing the same lamp levels from flat pattern arrays, with no
// selection and no material. A second pair measures steady lamps, which
// must write nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/ModelMeta.h"
#include "light/Light1.h"
#include "light/LightController.h"
#include "tests/support/EffectMaterialFixtures.h"

namespace {

constexpr int kLamps = 300;
constexpr int kControllers = 60;
constexpr int kPerController = kLamps / kControllers;
constexpr float kFrame = 1.0f / 60.0f;

struct Table {
  std::vector<std::unique_ptr<Jy::EffectMaterial>> materials;
  std::vector<std::unique_ptr<Light1>> lamps;
  std::unique_ptr<SimpleLightController> all;
  std::vector<std::unique_ptr<SimpleLightController>> controllers;

  explicit Table(bool running) {
    Jy::TypeInfo::update();
    JyTool::EffectMaterialRecord record;
    record.name = "lamp";
    record.techniques.emplace_back().name = "T";
    record.parameters.push_back(JyTool::EffectParameter::floats("amount", {0.0f}));
    all = std::make_unique<SimpleLightController>();
    for (int i = 0; i < kLamps; ++i) {
      Jy::ModelMeta meta;
      materials.emplace_back(JyTest::readEffectMaterial(record, meta));
      lamps.push_back(std::make_unique<Light1>());
      lamps.back()->setMaterial(*materials.back());
      lamps.back()->riseSpeed = 20.0f;
      lamps.back()->fallSpeed = 10.0f;
      all->addLight(lamps.back().get());
    }
    all->priority = 1;
    all->initialize();
    all->setRunningLight_idx(0, 0, 0, false, 0, true);
    for (int c = 0; c < kControllers; ++c) {
      controllers.push_back(std::make_unique<SimpleLightController>());
      SimpleLightController& controller = *controllers.back();
      for (int k = 0; k < kPerController; ++k) controller.addLight(lamps[c * kPerController + k].get());
      controller.priority = 7;
      controller.initialize();
      if (running)
        controller.setRunningLight_idx(0.1f, 0.1f, -1, true, 0.05f, true);
      else
        controller.setRunningLight_idx(0, 0, 0, true, 0, true);
    }
  }
  void frame() {
    all->process(kFrame);
    for (auto& c : controllers) c->process(kFrame);
    for (auto& l : lamps) l->process(kFrame);
  }
};

// The same levels from flat arrays.
struct Plain {
  std::vector<float> phase, delay, level;
  std::vector<std::uint8_t> on;
  explicit Plain(bool running) : phase(kLamps), delay(kLamps), level(kLamps), on(kLamps) {
    for (int i = 0; i < kLamps; ++i) {
      delay[i] = running ? 0.05f * static_cast<float>(i % kPerController) : 0.0f;
      on[i] = running ? 0 : 1;
    }
  }
  void frame(bool running) {
    for (int i = 0; i < kLamps; ++i) {
      if (running) {
        if (delay[i] > 0.0f) {
          delay[i] -= kFrame;
          if (delay[i] > 0.0f) continue;
          phase[i] = -delay[i] - kFrame;
          delay[i] = 0.0f;
          on[i] ^= 1;
        }
        phase[i] += kFrame;
        while (phase[i] >= 0.1f) {
          phase[i] -= 0.1f;
          on[i] ^= 1;
        }
      }
      const float target = on[i] ? 1.0f : 0.0f;
      if (level[i] < target) {
        level[i] = std::min(level[i] + 20.0f * kFrame, target);
      } else {
        level[i] = std::max(level[i] - 10.0f * kFrame, target);
      }
    }
  }
};

void BM_LampFrame(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  Table table(running);
  for (auto _ : state) table.frame();
  state.SetItemsProcessed(state.iterations() * kLamps);
}

void BM_PlainLoop(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  Plain plain(running);
  for (auto _ : state) {
    plain.frame(running);
    benchmark::DoNotOptimize(plain.level.data());
  }
  state.SetItemsProcessed(state.iterations() * kLamps);
}

}  // namespace

BENCHMARK(BM_LampFrame)->Arg(1)->Arg(0);
BENCHMARK(BM_PlainLoop)->Arg(1)->Arg(0);
