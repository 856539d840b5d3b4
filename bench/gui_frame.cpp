// One GUI frame over 16 layers, 12 of them active: the GUI root's Process
// (every active layer's Process, the input pump over an idle gamepad, the
// rebuild of the active list from every layer's IsActive) beside the same
// virtual calls on the same layers held in
// std::vector<std::shared_ptr<GUI::cGUILayer>>: the active layers' Process,
// then the active list cleared and refilled from IsActive.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/GUI.h"
#include "jy/input/Gamepad.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "tests/gui/GUITestParams.h"

namespace {

constexpr int kLayers = 16;

// A layer that adds up its frame time; every fourth is of a second, idle
// kind, so neither side can call the one kind it knows directly.
class BenchLayer : public GUITest::PlainLayer {
 public:
  explicit BenchLayer(int index) { mPriority = static_cast<std::int16_t>(index); }
  void Process(float dt) override { mTime += dt; }

  float mTime = 0.0f;
};

class IdleLayer final : public BenchLayer {
 public:
  using BenchLayer::BenchLayer;
  void Process(float) override {}
  bool IsActive() const override { return false; }
};

BenchLayer* makeLayer(int index) { return index % 4 == 3 ? new IdleLayer(index) : new BenchLayer(index); }

void guiProcess(benchmark::State& state) {
  Jy::gamepads[0] = Jy::Gamepad();
  GUI::cGUI root;
  root.Initialize(new GUITest::TestParams);
  for (int i = 0; i < kLayers; ++i) root.AddGUILayer(makeLayer(i));
  root.Process(0.016f);
  for (auto _ : state) {
    root.Process(0.016f);
    benchmark::DoNotOptimize(root.GetActiveLayers().count);
  }
}
BENCHMARK(guiProcess);

void vectorOfSharedLayers(benchmark::State& state) {
  std::vector<std::shared_ptr<GUI::cGUILayer>> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back(std::shared_ptr<GUI::cGUILayer>(makeLayer(i)));
  std::vector<std::shared_ptr<GUI::cGUILayer>> active;
  for (auto _ : state) {
    for (const auto& layer : active) layer->Process(0.016f);
    active.clear();
    for (const auto& layer : layers) {
      if (layer->IsActive()) active.push_back(layer);
    }
    benchmark::DoNotOptimize(active.data());
  }
}
BENCHMARK(vectorOfSharedLayers);

}  // namespace

BENCHMARK_MAIN();
