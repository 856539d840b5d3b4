// Lookups in the script framework's sorted map beside std::map, with integer
// keys and with text keys (names as the type registry and component registry
// hold them).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vornix/VXMap.h"

namespace {

// Name i is "ScriptObject_" followed by i·7919 mod 100003, so the names do not arrive in sorted
// order: i=13 gives 102947 mod 100003 = 2944, so "ScriptObject_2944" is added after i=1's
// "ScriptObject_7919".
std::vector<std::string> makeNames(std::int64_t n) {
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < n; ++i) names.push_back("ScriptObject_" + std::to_string(i * 7919 % 100003));
  return names;
}

void BM_VXMap_IntFind(benchmark::State& state) {
  VXMap<std::int32_t, std::int32_t> map;
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (std::int32_t i = 0; i < n; ++i) map.Add(i * 37 % 1009, i);
  // This first Find pays for the map's one sort of its additions, so the timed loop below measures
  // lookups only.
  map.Find(0);
  std::int32_t key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.Find(key));
    // Probes follow the same sequence, 37·j mod 1009, as the added keys and return to 0 after 1009
    // steps. So of every 1009 probes the first n hit and the rest miss: 16 hits for Arg(16), 256
    // for Arg(256).
    key = (key + 37) % 1009;
  }
}

void BM_StdMap_IntFind(benchmark::State& state) {
  std::map<std::int32_t, std::int32_t> map;
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (std::int32_t i = 0; i < n; ++i) map[i * 37 % 1009] = i;
  std::int32_t key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(key));
    key = (key + 37) % 1009;
  }
}

void BM_VXMap_TextFind(benchmark::State& state) {
  const std::vector<std::string> names = makeNames(state.range(0));
  VXMap<VXStr, std::int32_t> map;
  for (std::size_t i = 0; i < names.size(); ++i) {
    map.Add(VXStr(names[i].data(), static_cast<std::int32_t>(names[i].size())), static_cast<std::int32_t>(i));
  }
  // Probes are separate copies, as names coming from a script are.
  const std::vector<std::string> probes = names;
  // As in the integer case, this lookup before the loop only makes the map sort outside the
  // timing.
  map.Find(VXStr::Ref(""));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& p = probes[i];
    // The VXStr is built from the probe's bytes inside the timed part, and i wraps to 0 after the
    // last name, so every probe is a hit.
    benchmark::DoNotOptimize(map.Find(VXStr(p.data(), static_cast<std::int32_t>(p.size()))));
    i = i + 1 == probes.size() ? 0 : i + 1;
  }
}

void BM_StdMap_TextFind(benchmark::State& state) {
  const std::vector<std::string> names = makeNames(state.range(0));
  // std::less<> lets find below take a std::string_view without building a std::string.
  std::map<std::string, std::int32_t, std::less<>> map;
  for (std::size_t i = 0; i < names.size(); ++i) map[names[i]] = static_cast<std::int32_t>(i);
  const std::vector<std::string> probes = names;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(std::string_view(probes[i])));
    i = i + 1 == probes.size() ? 0 : i + 1;
  }
}

// A run of additions followed by one lookup: the map's single sort against
// the tree's inserts.
void BM_VXMap_BuildThenFind(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    // The map is new in each iteration, so the timing holds the n additions and the sort that the
    // Find then brings about.
    VXMap<std::int32_t, std::int32_t> map;
    for (std::int32_t i = 0; i < n; ++i) map.Add(i * 37 % 1009, i);
    benchmark::DoNotOptimize(map.Find(5));
  }
}

void BM_StdMap_BuildThenFind(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    std::map<std::int32_t, std::int32_t> map;
    for (std::int32_t i = 0; i < n; ++i) map.emplace(i * 37 % 1009, i);
    benchmark::DoNotOptimize(map.find(5));
  }
}

}  // namespace

BENCHMARK(BM_VXMap_IntFind)->Arg(16)->Arg(256);
BENCHMARK(BM_StdMap_IntFind)->Arg(16)->Arg(256);
BENCHMARK(BM_VXMap_TextFind)->Arg(16)->Arg(256);
BENCHMARK(BM_StdMap_TextFind)->Arg(16)->Arg(256);
BENCHMARK(BM_VXMap_BuildThenFind)->Arg(16)->Arg(256);
BENCHMARK(BM_StdMap_BuildThenFind)->Arg(16)->Arg(256);
