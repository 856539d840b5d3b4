// The platform library's events and hash map beside their standard
// counterparts, measured in the same run so the ratio can be read. Global
// operator new is replaced to count allocations: a trigger must allocate
// nothing once the thread's scratch stack has grown.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/AllocationCounter.h"

#include "platformlib/core/Event.h"
#include "platformlib/core/HashMap.h"

namespace {

// ------------------------------------------------------------ events

struct Listener {
  std::uint64_t sum = 0;
  void OnEvent(int value) { sum += static_cast<std::uint64_t>(value); }
};

// Registers n listeners on one event, then times Trigger alone. The counter divides the
// allocations made during the timed loop by the iteration count, so, for example, 0 allocations
// over 1,000,000 iterations reports 0.
void platformEventTrigger(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PlatformLib::Event<void(int)> event;
  std::vector<Listener> listeners(static_cast<size_t>(n));
  // Each handler sits behind a unique_ptr, so it keeps one address while the vector grows. All
  // handlers stay alive until the function returns, past the timed loop.
  std::vector<std::unique_ptr<PlatformLib::EventHandler<void(int)>>> handlers;
  for (Listener& l : listeners) {
    handlers.push_back(std::make_unique<PlatformLib::EventHandler<void(int)>>(
        event, Jy::Delegate<void(int)>::create<Listener, &Listener::OnEvent>(l)));
  }
  // This call must come before the baseline is read, so that the one-time growth is left out of
  // allocs_per_trigger.
  event.Trigger(1);  // warm-up: the scratch stack grows once
  // The baseline is read after registration and warm-up, so only allocations made inside the timed
  // loop are charged to triggers.
  const std::uint64_t before = JyTest::allocationCount();
  int value = 0;
  for (auto _ : state) {
    // The argument changes every iteration, so each call delivers a fresh value to every listener.
    event.Trigger(++value);
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_trigger"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
  // One item is one listener call. For example, 1000 iterations with n = 64 count 64000 items.
  state.SetItemsProcessed(state.iterations() * n);
  // Keeps the listeners' accumulated sums observable after the loop.
  benchmark::DoNotOptimize(listeners.data());
}

// Baseline for platformEventTrigger: the same listeners called through a plain vector of
// std::function. It reports the same allocation counter for comparison.
void stdFunctionVectorTrigger(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Listener> listeners(static_cast<size_t>(n));
  std::vector<std::function<void(int)>> handlers;
  // Each lambda captures its listener by reference. The listeners vector is sized once and never
  // grown, so the references stay valid.
  for (Listener& l : listeners) handlers.emplace_back([&l](int v) { l.OnEvent(v); });
  const std::uint64_t before = JyTest::allocationCount();
  int value = 0;
  for (auto _ : state) {
    ++value;
    for (const auto& h : handlers) h(value);
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_trigger"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(listeners.data());
}

BENCHMARK(platformEventTrigger)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(stdFunctionVectorTrigger)->Arg(1)->Arg(8)->Arg(64);

// ------------------------------------------------------------ hash map

// The platform map's hash for 64-bit keys, given to the standard map too.
struct OneAtATime64 {
  // Giving both maps the same hash means the comparison measures the containers, not the hash
  // functions.
  std::size_t operator()(std::uint64_t key) const {
    return PlatformLib::HashMapKey<std::uint64_t>::Hash(key);
  }
};
struct OneAtATimeText {
  std::size_t operator()(const std::string& key) const {
    // Hashes exactly key.size() bytes of the string's data, viewed as unsigned char.
    return PlatformLib::OneAtATimeHash(reinterpret_cast<const unsigned char*>(key.data()), key.size());
  }
};

// A fixed seed gives the same keys on every run. Seed 1 is used for inserts, seed 2 for stored
// lookup keys, and seed 3 for the miss set.
std::vector<std::uint64_t> randomKeys(int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> keys(static_cast<size_t>(n));
  for (auto& k : keys) k = random();
  return keys;
}

std::vector<std::string> textKeys(int n) {
  std::vector<std::string> keys;
  // The multiplier spreads the numbers while keeping them distinct. For example, i = 2 gives
  // "table/resource_15838.jyt".
  for (int i = 0; i < n; ++i) keys.push_back("table/resource_" + std::to_string(i * 7919) + ".jyt");
  return keys;
}

void platformMapInsert(benchmark::State& state) {
  const auto keys = randomKeys(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    // The map is built inside the loop, so every iteration times growth from empty, including its
    // allocations and its destruction at scope end.
    PlatformLib::HashMap<std::uint64_t, std::uint64_t> map;
    for (std::uint64_t k : keys) map[k] = k;
    benchmark::DoNotOptimize(map.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void stdMapInsert(benchmark::State& state) {
  const auto keys = randomKeys(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    std::unordered_map<std::uint64_t, std::uint64_t, OneAtATime64> map;
    for (std::uint64_t k : keys) map[k] = k;
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void platformMapLookup(benchmark::State& state) {
  const auto keys = randomKeys(static_cast<int>(state.range(0)), 2);
  PlatformLib::HashMap<std::uint64_t, std::uint64_t> map;
  for (std::uint64_t k : keys) map[k] = k;
  // Keys from a different seed, so the second pass measures lookups expected to fail.
  const auto misses = randomKeys(static_cast<int>(state.range(0)), 3);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    std::uint64_t value = 0;
    // value is added only when Find returns true; a miss adds 0.
    for (std::uint64_t k : keys) sum += map.Find(k, value) ? value : 0;
    for (std::uint64_t k : misses) sum += map.Find(k, value) ? value : 0;
    benchmark::DoNotOptimize(sum);
  }
  // Both passes count. For example, a range of 1000 gives 2000 lookups per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
void stdMapLookup(benchmark::State& state) {
  const auto keys = randomKeys(static_cast<int>(state.range(0)), 2);
  std::unordered_map<std::uint64_t, std::uint64_t, OneAtATime64> map;
  for (std::uint64_t k : keys) map[k] = k;
  const auto misses = randomKeys(static_cast<int>(state.range(0)), 3);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::uint64_t k : keys) {
      auto it = map.find(k);
      sum += it != map.end() ? it->second : 0;
    }
    for (std::uint64_t k : misses) {
      auto it = map.find(k);
      sum += it != map.end() ? it->second : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void platformMapTextLookup(benchmark::State& state) {
  const auto keys = textKeys(static_cast<int>(state.range(0)));
  PlatformLib::HashMap<Jy::String, int> map;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Each key is stored as a Jy::String built from a PureString over the std::string's bytes,
    // with an explicit length cast to int32.
    map[Jy::String(Jy::PureString(keys[i].data(), static_cast<std::int32_t>(keys[i].size())))] =
        static_cast<int>(i);
  }
  for (auto _ : state) {
    long sum = 0;
    int value = 0;
    for (const std::string& k : keys) {
      // Lookups pass a PureString over the existing bytes rather than constructing a Jy::String
      // for each probe.
      if (map.Find(Jy::PureString(k.data(), static_cast<std::int32_t>(k.size())), value)) sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void stdMapTextLookup(benchmark::State& state) {
  const auto keys = textKeys(static_cast<int>(state.range(0)));
  std::unordered_map<std::string, int, OneAtATimeText> map;
  // Each value is the key's index. When every key is found with a range of 1000, each iteration
  // sums 0 + 1 + ... + 999 = 499500, the same total as the platform version.
  for (size_t i = 0; i < keys.size(); ++i) map[keys[i]] = static_cast<int>(i);
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& k : keys) {
      auto it = map.find(k);
      if (it != map.end()) sum += it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(platformMapInsert)->Arg(1000)->Arg(100000);
BENCHMARK(stdMapInsert)->Arg(1000)->Arg(100000);
BENCHMARK(platformMapLookup)->Arg(1000)->Arg(100000);
BENCHMARK(stdMapLookup)->Arg(1000)->Arg(100000);
BENCHMARK(platformMapTextLookup)->Arg(1000);
BENCHMARK(stdMapTextLookup)->Arg(1000);

}  // namespace
