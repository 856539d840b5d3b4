// Script signals, processing queues and object creation beside their plain
// C++ counterparts: a raised signal delivered to its slot (connected,
// unconnected, a chain of 100) beside std::function calls; one queue pass
// over 1k and 10k processables, with none or a tenth of them leaving and
// joining each pass, beside a vector of std::function; 8k objects created by
// type name beside new through a factory map. Heap allocations inside the
// timed loops are counted ("allocs" per iteration).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "vornix/VXEngine.h"
#include "vornix/VXTargetClass.h"

namespace {

class Link : public VXTargetClass<Link, VXTarget> {
 public:
  // Holds the signal ID that Signal returns when the type is described, and -1 until then. In and
  // the benchmarks raise through it.
  static inline std::int32_t sOut = -1;
  std::int64_t received = 0;
  static void DescribeType(VXTypeBuilder<Link>& type) {
    type.Name("BenchLink");
    type.Property<&Link::received>("received", VX_PROVIDER(VXInt64PVP, 0));
    type.Slot<&Link::In>("in");
    sOut = type.Signal<std::int64_t>("out");
  }
  // Adds the value and then raises out again, so in a connected chain one raise travels to the
  // end.
  void In(const std::int64_t& value) {
    received += value;
    Raise(sOut, value);
  }
};

class Worker : public VXTargetClass<Worker, VXProcessableTarget<kProcessTimers>> {
 public:
  std::int64_t work = 0;
  static void DescribeType(VXTypeBuilder<Worker>& type) {
    type.Name("BenchWorker");
    type.OverrideProvider("processEnabled", VX_PROVIDER(VXBoolPVP, true));
  }
  // The overridden provider makes processEnabled true by default, so each worker joins the queue
  // when initialized.
  void Initialize() override {
    RegisterProcessable();
    if (processEnabled) EnableProcess();
  }
  // Adds dt in milliseconds, truncated to an integer.
  void Process(float dt) override { work += static_cast<std::int64_t>(dt * 1000.0f); }
};

VX_REGISTER_TARGET(Link);
VX_REGISTER_TARGET(Worker);

// Takes the count when constructed, so it is created just before each timed loop to leave setup
// out. Report stores the growth divided by the number of iterations.
struct Allocations {
  std::uint64_t start = JyTest::allocationCount();
  void Report(benchmark::State& state) const {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(JyTest::allocationCount() - start),
                                                  benchmark::Counter::kAvgIterations);
  }
};

// A chain of n links; the first one's "out" raised delivers to all.
std::vector<Link*> MakeChain(VXEngine& engine, std::int32_t n) {
  // Makes n + 1 links, and link i's out is connected to link i + 1, so n is the number of
  // deliveries per raise. n = 0 gives a single unconnected link.
  std::vector<Link*> links;
  for (std::int32_t i = 0; i <= n; ++i) {
    links.push_back(static_cast<Link*>(engine.AddObject("BenchLink", VXStr(), VXStr::Ref("link"), false)));
  }
  for (std::int32_t i = 0; i < n; ++i) VXTarget::Connect(links[i], Link::sOut, links[i + 1], 0, i);
  return links;
}

void BM_Signal_Raise(benchmark::State& state) {
  VXEngine engine(256, 10, 1);
  const auto depth = static_cast<std::int32_t>(state.range(0));  // 0: unconnected
  std::vector<Link*> links = MakeChain(engine, depth);
  // One raise outside the measured region, before the allocation count starts.
  links[0]->Raise<std::int64_t>(Link::sOut, 1);
  const Allocations allocations;
  for (auto _ : state) links[0]->Raise<std::int64_t>(Link::sOut, 1);
  allocations.Report(state);
  benchmark::DoNotOptimize(links.back()->received);
}
BENCHMARK(BM_Signal_Raise)->Arg(0)->Arg(1)->Arg(100);

// The same chain built with std::function: element i adds to received[i] and calls element i + 1,
// capturing the vector by reference. Starting at chain[1] mirrors links[0] raising to links[1], so
// depth 1 makes one call and depth 100 makes 100.
void BM_StdFunction_Call(benchmark::State& state) {
  const auto depth = static_cast<std::int32_t>(state.range(0));
  std::vector<std::int64_t> received(static_cast<std::size_t>(depth) + 1, 0);
  std::vector<std::function<void(std::int64_t)>> chain(static_cast<std::size_t>(depth) + 1);
  for (std::int32_t i = depth; i >= 0; --i) {
    chain[static_cast<std::size_t>(i)] = [&received, &chain, i, depth](std::int64_t value) {
      received[static_cast<std::size_t>(i)] += value;
      if (i < depth) chain[static_cast<std::size_t>(i) + 1](value);
    };
  }
  // Depth 0 tests for a target and calls nothing, as an unconnected signal.
  std::function<void(std::int64_t)>* first = depth == 0 ? nullptr : &chain[1];
  benchmark::DoNotOptimize(first);
  const Allocations allocations;
  for (auto _ : state) {
    if (first != nullptr) (*first)(1);
    // Keeps the writes to received from being dropped or merged across iterations.
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  benchmark::DoNotOptimize(received.back());
}
BENCHMARK(BM_StdFunction_Call)->Arg(0)->Arg(1)->Arg(100);

// Arguments: processables, and the tenth of them that leave and rejoin each
// pass (0 or 1).
void BM_ProcessQueue(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const bool churn = state.range(1) != 0;
  VXEngine engine(n + 16, 10, 1);
  std::vector<Worker*> workers;
  for (std::int32_t i = 0; i < n; ++i) {
    workers.push_back(static_cast<Worker*>(engine.AddObject("BenchWorker", VXStr(), VXStr::Ref("w"), false)));
  }
  engine.Initialize();
  // With churn and n = 1000 the step is 100. Without churn both loops in pass are empty.
  const std::int32_t step = churn ? n / 10 : 0;
  std::int32_t next = 0;
  // With n = 1000, the first pass re-enables 0 to 99 (still enabled) and disables 100 to 199. The
  // next pass re-enables 100 to 199 and disables 200 to 299, so 900 workers run in each pass.
  const auto pass = [&] {
    // The tenth disabled last pass comes back at the end; another tenth goes.
    for (std::int32_t k = 0; k < step; ++k)
      workers[static_cast<std::size_t>((next + k) % n)]->EnableProcess();
    next = (next + step) % n;
    for (std::int32_t k = 0; k < step; ++k)
      workers[static_cast<std::size_t>((next + k) % n)]->DisableProcess();
    engine.ProcessQueue(kProcessTimers, 0.016f);
  };
  // 20 passes run before timing, so the measured passes start from the rotating state.
  for (int warm = 0; warm < 20; ++warm) pass();
  const Allocations allocations;
  for (auto _ : state) pass();
  allocations.Report(state);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProcessQueue)->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1});

// The plain counterpart: re-enabling appends a new entry and disabling only clears the flag.
// Disabled entries are skipped and then erased after the pass.
void BM_StdFunctionVector_Pass(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const bool churn = state.range(1) != 0;
  std::vector<std::int64_t> work(static_cast<std::size_t>(n), 0);
  struct Entry {
    std::int32_t id;
    std::function<void(float)> process;
  };
  std::vector<Entry> active;
  const auto make = [&work](std::int32_t id) {
    return Entry{id, [&work, id](float dt) {
                   work[static_cast<std::size_t>(id)] += static_cast<std::int64_t>(dt * 1000.0f);
                 }};
  };
  for (std::int32_t i = 0; i < n; ++i) active.push_back(make(i));
  std::vector<char> enabled(static_cast<std::size_t>(n), 1);
  const std::int32_t step = churn ? n / 10 : 0;
  std::int32_t next = 0;
  const auto pass = [&] {
    for (std::int32_t k = 0; k < step; ++k) {
      const std::int32_t id = (next + k) % n;
      enabled[static_cast<std::size_t>(id)] = 1;
      // On the first pass ids 0 to step-1 are still active, so they gain a second entry and run
      // twice. When their window is disabled ten passes later, both entries are erased, and the 20
      // warm passes cover that.
      active.push_back(make(id));
    }
    next = (next + step) % n;
    for (std::int32_t k = 0; k < step; ++k) enabled[static_cast<std::size_t>((next + k) % n)] = 0;
    for (Entry& entry : active) {
      if (enabled[static_cast<std::size_t>(entry.id)] != 0) entry.process(0.016f);
    }
    std::erase_if(active,
                  [&enabled](const Entry& e) { return enabled[static_cast<std::size_t>(e.id)] == 0; });
  };
  for (int warm = 0; warm < 20; ++warm) pass();
  const Allocations allocations;
  for (auto _ : state) pass();
  allocations.Report(state);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdFunctionVector_Pass)->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1});

constexpr std::int32_t kCreated = 8192;

// Freed blocks stay in the heap: otherwise every engine faults its pages in
// again, a kernel cost that the factory's recycled small objects never pay.
const bool gHeapKept = mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1 && mallopt(M_MMAP_THRESHOLD, 64 << 20) == 1;

// Each iteration builds and destroys an engine sized for exactly kCreated objects, so teardown is
// timed along with the 8192 creations by type name.
void BM_Engine_CreateByTypeName(benchmark::State& state) {
  if (!gHeapKept) state.SkipWithError("the heap's trim threshold could not be set");
  for (auto _ : state) {
    VXEngine engine(kCreated, 10, 1);
    for (std::int32_t i = 0; i < kCreated; ++i) {
      benchmark::DoNotOptimize(engine.AddObject("BenchLink", VXStr(), VXStr::Ref("link"), false));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCreated);
}
BENCHMARK(BM_Engine_CreateByTypeName)->Unit(benchmark::kMicrosecond);

// The virtual destructor lets unique_ptr<PlainBase> delete a PlainLink through the base pointer.
struct PlainBase {
  virtual ~PlainBase() = default;
  std::string name;
  std::int64_t received = 0;
};
struct PlainLink : PlainBase {};

// Only the BenchLink entry is looked up, and each find builds a std::string key from the literal.
// The vector of unique_ptr frees every object at the end of each iteration, just as the engine is
// torn down in the other benchmark.
void BM_FactoryMap_New(benchmark::State& state) {
  using Factory = PlainBase* (*)();
  std::unordered_map<std::string, Factory> factories;
  factories["BenchLink"] = []() -> PlainBase* { return new PlainLink(); };
  factories["BenchWorker"] = []() -> PlainBase* { return new PlainLink(); };
  for (auto _ : state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    // Reserving keeps vector growth out of the timed work.
    objects.reserve(kCreated);
    for (std::int32_t i = 0; i < kCreated; ++i) {
      PlainBase* object = factories.find("BenchLink")->second();
      object->name = "link";
      objects.emplace_back(object);
    }
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations() * kCreated);
}
BENCHMARK(BM_FactoryMap_New)->Unit(benchmark::kMicrosecond);

}  // namespace
