// A dial of 100 options turned through 10,000 small position changes: the
// switch's window update, which adds and removes options only at the
// window's ends, beside rebuilding the whole visible list with AddOptionsTo
// at every change.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "gui/components/DialSwitch.h"

namespace {

// GetOptionInfo places option i at i + 0.5 with 1.0 as its second value, so the 100 options run
// from 0.5 to 99.5.
constexpr std::int32_t kOptions = 100;
constexpr int kChanges = 10000;
// Change i sets the position to i times 0.05, so one iteration sweeps from 0 to 499.95, about five
// turns of the period.
constexpr float kStep = 0.05f;
constexpr float kWindow = 6.0f;

class Dial : public cDialSwitchComponent {
 public:
  Dial() : cDialSwitchComponent(nullptr, 0) {
    // The period is the option count, so one turn spans the option positions 0.5 to 99.5.
    mPeriod = static_cast<float>(kOptions);
    mDialLength = kWindow;
  }
  void InitOptions() override {}
  void DeactivateVisibleOptions(bool) override {}
  // Only removals are counted, and SetupVisibleOption stores the counter's address so each added
  // option holds a non-null object.
  void DeactivateVisibleOption(std::int32_t) override { ++removed; }
  void SetupVisibleOption(sVisibleOption& option, float) override { option.object = &removed; }
  // Summing the relative positions gives both benchmarks a value that depends on every update,
  // which DoNotOptimize keeps.
  void UpdateVisibleOption(sVisibleOption&, float relative, float) override { sum += relative; }
  std::int32_t GetOptionNum() const override { return kOptions; }
  sOptionInfo GetOptionInfo(std::int32_t i) const override { return {static_cast<float>(i) + 0.5f, 1.0f}; }

  void MoveTo(float position) {
    mPosition = position;
    OnDialPositionChanged();
  }
  // The same window, built from nothing.
  void Rebuild(float position) {
    mPosition = position;
    // The window begins half its length before the position and wraps below zero by one period:
    // position 1.0 gives -2.0, then 98.0.
    float start = position - kWindow / 2.0f;
    if (start < 0.0f) start += mPeriod;
    AddOptionsTo(mVisible, start, kWindow);
    // Each option is updated with its offset from the window's centre, start plus 3.
    for (std::int32_t i = 0; i < mVisible.count; ++i)
      UpdateVisibleOption(mVisible[i], mVisible[i].position - start - kWindow / 2.0f, position);
  }

  std::int64_t removed = 0;
  float sum = 0.0f;
};

void WindowUpdate(benchmark::State& state) {
  Dial dial;
  for (auto _ : state) {
    // The dial is never reset, so each iteration after the first jumps from 499.95 back to 0 on
    // its first change.
    for (int i = 0; i < kChanges; ++i) dial.MoveTo(static_cast<float>(i) * kStep);
    benchmark::DoNotOptimize(dial.sum);
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(WindowUpdate);

void RebuildWithAddOptionsTo(benchmark::State& state) {
  Dial dial;
  for (auto _ : state) {
    for (int i = 0; i < kChanges; ++i) dial.Rebuild(static_cast<float>(i) * kStep);
    benchmark::DoNotOptimize(dial.sum);
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(RebuildWithAddOptionsTo);

}  // namespace

BENCHMARK_MAIN();
