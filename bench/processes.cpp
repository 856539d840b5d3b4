// ProcessManager::Update over working processes beside the plainest
// counterpart: a loop of virtual calls over the same number of objects. The
// ratio is the manager's price per process and frame (time step, state
// dispatch, the reference it holds while a process runs).
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"
#include "platformlib/process/ProcessManager.h"

namespace {

std::uint64_t gWorkCalls = 0;

class BusyProcess : public PlatformLib::Process {
 public:
  BusyProcess() : Process("busy", true) {}

 protected:
  bool OnWork(double dt) override {
    (void)dt;
    ++gWorkCalls;
    return false;
  }
};

void processManagerUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<PlatformLib::PPtr<BusyProcess>> processes;
  for (int i = 0; i < n; ++i) processes.emplace_back(new BusyProcess);
  PlatformLib::gProcessManager.Update();  // every process reaches Work
  for (auto _ : state) {
    PlatformLib::gProcessManager.Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  for (auto& p : processes) p->Unregister();
  benchmark::DoNotOptimize(gWorkCalls);
}

class Worker {
 public:
  virtual ~Worker() = default;
  virtual bool OnWork(double dt) = 0;
};

class BusyWorker : public Worker {
 public:
  bool OnWork(double dt) override {
    (void)dt;
    ++gWorkCalls;
    return false;
  }
};

void virtualCallLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Worker>> workers;
  for (int i = 0; i < n; ++i) workers.push_back(std::make_unique<BusyWorker>());
  for (auto _ : state) {
    for (auto& w : workers) benchmark::DoNotOptimize(w->OnWork(0.016));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(gWorkCalls);
}

BENCHMARK(processManagerUpdate)->Arg(10)->Arg(1000);
BENCHMARK(virtualCallLoop)->Arg(10)->Arg(1000);

}  // namespace
