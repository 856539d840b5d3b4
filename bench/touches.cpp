// The view's touch list (a growable engine array with linear lookup by
// handle) beside the same list kept in a std::vector, over a frame's worth
// of touch traffic: ten fingers begin, move twice and end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "jy/input/ViewInput.h"

namespace {

constexpr int kFingers = 10;

void BM_ViewTouches(benchmark::State& state) {
  Jy::EAGLTouchList list;
  for (auto _ : state) {
    for (int i = 0; i < kFingers; ++i)
      Jy::viewTouchBegan(list, static_cast<std::uint64_t>(i + 1), 0.1f, 0.2f);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < kFingers; ++i)
        Jy::viewTouchMoved(list, static_cast<std::uint64_t>(i + 1), 0.3f, 0.4f);
    }
    for (int i = 0; i < kFingers; ++i) Jy::viewTouchEnded(list, static_cast<std::uint64_t>(i + 1));
    benchmark::DoNotOptimize(list.count);
  }
}
BENCHMARK(BM_ViewTouches);

void BM_StdVectorTouches(benchmark::State& state) {
  std::vector<Jy::EAGLTouch> list;
  std::int32_t nextId = 0;
  auto find = [&list](std::uint64_t handle) {
    return std::find_if(list.begin(), list.end(),
                        [handle](const Jy::EAGLTouch& t) { return t.handle == handle; });
  };
  for (auto _ : state) {
    for (int i = 0; i < kFingers; ++i) {
      const std::uint64_t handle = static_cast<std::uint64_t>(i + 1);
      if (find(handle) == list.end()) list.push_back({handle, nextId++, 0.1f, 0.2f});
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < kFingers; ++i) {
        auto it = find(static_cast<std::uint64_t>(i + 1));
        if (it != list.end()) {
          it->x = 0.3f;
          it->y = 0.4f;
        }
      }
    }
    for (int i = 0; i < kFingers; ++i) {
      auto it = find(static_cast<std::uint64_t>(i + 1));
      if (it != list.end()) list.erase(it);
    }
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_StdVectorTouches);

}  // namespace
