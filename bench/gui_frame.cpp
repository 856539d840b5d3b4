// One GUI frame over 16 layers, 12 of them active: the GUI root's Process
// (every active layer's Process, the input pump over an idle gamepad, the
// rebuild of the active list from every layer's IsActive) beside the same
// virtual calls over std::vector<std::shared_ptr<Layer>>: the active
// layers' Process, then the active list cleared and refilled from IsActive.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/GUI.h"
#include "jy/input/Gamepad.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"

namespace {

constexpr int kLayers = 16;

class Params final : public GUI::cGUIParamHolder {
 public:
  std::int32_t GetDisplayWidth() const override { return 540; }
  std::int32_t GetDisplayHeight() const override { return 960; }
  std::int32_t GetOrientation() const override { return 1; }
  Jy::GraphicsContext* GetGraphicsContext() const override { return nullptr; }
  Jy::Graphics* GetGraphics() const override { return nullptr; }
  const Jy::Ucs2& GetText(const Jy::PureString&) const override { return text_; }
  const Jy::Ucs2& GetEmptyText() const override { return text_; }
  Jy::String GetConfigPath() const override { return Jy::String(); }
  Jy::String GetFontPath() const override { return Jy::String(); }
  Jy::String GetGFxPath() const override { return Jy::String(); }
  Jy::String GetInitCfgName() const override { return Jy::String(); }
  Jy::String GetLanguage() const override { return Jy::String("eng"); }
  Jy::LoadRepository& GetLoadRepository() const override { return loads_; }
  Jy::UploadRepository& GetUploadRepository() const override { return uploads_; }

 private:
  Jy::Ucs2 text_;
  mutable Jy::LoadRepository loads_;
  mutable Jy::UploadRepository uploads_;
};

// A layer that adds up its frame time; every fourth is inactive.
class BenchLayer final : public GUI::cGUILayer {
 public:
  explicit BenchLayer(int index) : mActive(index % 4 != 3) { mPriority = static_cast<std::int16_t>(index); }
  void Destroy() override {}
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override {}
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override {}
  void Process(float dt) override { mTime += dt; }
  bool IsActive() const override { return mActive; }
  bool HandleInput() const override { return true; }
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}
  void OnResolutionChanged() override {}

  bool mActive;
  float mTime = 0.0f;
};

// The same layer for the std form.
class PlainLayer {
 public:
  explicit PlainLayer(int index) : mActive(index % 4 != 3) {}
  virtual ~PlainLayer() = default;
  virtual void Process(float dt) { mTime += dt; }
  virtual bool IsActive() const { return mActive; }

  bool mActive;
  float mTime = 0.0f;
};

void guiProcess(benchmark::State& state) {
  Jy::gamepads[0] = Jy::Gamepad();
  GUI::cGUI root;
  root.Initialize(new Params);
  for (int i = 0; i < kLayers; ++i) root.AddGUILayer(new BenchLayer(i));
  root.Process(0.016f);
  for (auto _ : state) {
    root.Process(0.016f);
    benchmark::DoNotOptimize(root.GetActiveLayers().count);
  }
}
BENCHMARK(guiProcess);

void vectorOfSharedLayers(benchmark::State& state) {
  std::vector<std::shared_ptr<PlainLayer>> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back(std::make_shared<PlainLayer>(i));
  std::vector<std::shared_ptr<PlainLayer>> active;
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
