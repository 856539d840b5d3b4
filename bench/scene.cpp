// Scene sorting: a frame's 10,000 render nodes keyed as the scene keys them
// (opaque surfaces by program and slot, blended ones far first by depth) and
// sorted by the core quicksort with the scene's signed-difference order,
// beside std::sort with the same order on the same keys. Keying is measured
// with the sort, as the scene does it every frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "jy/containers/DynamicArray.h"
#include "jy/scene/Scene.h"

namespace {

struct Input {
  std::int32_t priority;
  float z;
  std::uint32_t hint;
  std::int32_t slot;
};

struct Node {
  std::uint64_t key;
  std::int32_t index;
  void* surface;
};

constexpr int nodeCount = 10000;

std::vector<Input> inputs() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> priority(0, 9);
  std::uniform_real_distribution<float> z(-120.0f, -1.0f);
  std::uniform_int_distribution<std::uint32_t> program(1, 40);
  std::uniform_int_distribution<std::int32_t> slot(0, 400);
  std::vector<Input> out(nodeCount);
  // Most surfaces opaque (priority 0 or 4), a fifth blended.
  for (Input& in : out) in = {priority(rng) < 8 ? 0 : 5, z(rng), program(rng), slot(rng)};
  return out;
}

void keyInto(const std::vector<Input>& in, Node* nodes) {
  for (int i = 0; i < nodeCount; ++i) {
    const Input& s = in[static_cast<std::size_t>(i)];
    nodes[i] = Node{Jy::sceneSortKey(s.priority, 0, s.z, i, s.hint, s.slot), i, nullptr};
  }
}

void BM_SceneKeyAndQuickSort(benchmark::State& state) {
  const auto in = inputs();
  Jy::DynamicArray<Node> nodes;
  nodes.resize(nodeCount);
  struct ByKey {
    std::int32_t compare(const Node& a, const Node& b) const {
      return Jy::sceneKeyBefore(a.key, b.key) ? -1 : (Jy::sceneKeyBefore(b.key, a.key) ? 1 : 0);
    }
  };
  for (auto _ : state) {
    keyInto(in, nodes.items);
    nodes.quickSort(0, nodes.count - 1, ByKey{});
    benchmark::DoNotOptimize(nodes.items);
  }
  state.SetItemsProcessed(state.iterations() * nodeCount);
}
BENCHMARK(BM_SceneKeyAndQuickSort);

void BM_SceneKeyAndStdSort(benchmark::State& state) {
  const auto in = inputs();
  std::vector<Node> nodes(nodeCount);
  for (auto _ : state) {
    keyInto(in, nodes.data());
    std::sort(nodes.begin(), nodes.end(),
              [](const Node& a, const Node& b) { return Jy::sceneKeyBefore(a.key, b.key); });
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetItemsProcessed(state.iterations() * nodeCount);
}
BENCHMARK(BM_SceneKeyAndStdSort);

}  // namespace
