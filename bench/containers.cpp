// The engine's arrays, sort and searches beside their standard counterparts,
// measured in the same run so the ratio can be read.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/StaticArray.h"

namespace {

struct IntOrder {
  // Returns -1, 0 or 1, the three-way order the engine's sort and searches take.
  std::int32_t compare(int a, int b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};
// The same comparison for the standard algorithms.
const auto intLess = [](int a, int b) { return IntOrder().compare(a, b) < 0; };

// Values run 0..range - 1. A fixed seed makes each input the same on every run.
std::vector<int> randomInts(int n, int range, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> v(static_cast<size_t>(n));
  for (int& x : v) x = static_cast<int>(random() % static_cast<unsigned>(range));
  return v;
}

// ------------------------------------------------------------ appending

void jyAddInts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Jy::DynamicArray<int> a;
    for (int i = 0; i < n; ++i) a.add(i);
    // Keeps the array's storage alive so the adds are not optimised away.
    benchmark::DoNotOptimize(a.items);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void stdPushBackInts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(jyAddInts)->Arg(1 << 16);
BENCHMARK(stdPushBackInts)->Arg(1 << 16);

// std::string is a general element here: growth copies and destroys each one,
// where std::vector moves it.
void jyAddStrings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text(40, 'x');
  for (auto _ : state) {
    Jy::DynamicArray<std::string> a;
    // Each add copies the 40-character string into the array.
    for (int i = 0; i < n; ++i) a.add(text);
    benchmark::DoNotOptimize(a.items);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void stdPushBackStrings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text(40, 'x');
  for (auto _ : state) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(text);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(jyAddStrings)->Arg(1 << 12);
BENCHMARK(stdPushBackStrings)->Arg(1 << 12);

// ------------------------------------------------------------ insertion and removal

void jyAddAtRemoveAt(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Positions run 0..2^30 - 1 and are reduced modulo the current size when used.
  const std::vector<int> positions = randomInts(n, 1 << 30, 3);
  for (auto _ : state) {
    Jy::DynamicArray<int> a;
    // The insert index is 0..count. For example, position 10 with count 3 gives 10 % 4 = 2,
    // inserting before the third element.
    for (int i = 0; i < n; ++i) a.addAt(positions[static_cast<size_t>(i)] % (a.count + 1), i);
    // Removal i happens with n - i elements left, so the divisor is never zero.
    for (int i = 0; i < n; ++i) a.removeAt(positions[static_cast<size_t>(i)] % a.count);
    benchmark::DoNotOptimize(a.items);
  }
  // n inserts plus n removals count as 2n items.
  state.SetItemsProcessed(state.iterations() * n * 2);
}
void stdInsertErase(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> positions = randomInts(n, 1 << 30, 3);
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) {
      // Same positions and the same modulo rule as the engine version, so both do identical edits.
      v.insert(v.begin() + positions[static_cast<size_t>(i)] % static_cast<int>(v.size() + 1), i);
    }
    for (int i = 0; i < n; ++i)
      v.erase(v.begin() + positions[static_cast<size_t>(i)] % static_cast<int>(v.size()));
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(jyAddAtRemoveAt)->Arg(4096);
BENCHMARK(stdInsertErase)->Arg(4096);

// ------------------------------------------------------------ sorting

enum Pattern { randomKeys, ascending, descending, allEqual };

std::vector<int> sortInput(int pattern, int n) {
  switch (pattern) {
    case ascending: {
      std::vector<int> v(static_cast<size_t>(n));
      // Already sorted: 0, 1, 2 and so on.
      for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
      return v;
    }
    case descending: {
      std::vector<int> v(static_cast<size_t>(n));
      // Strictly decreasing from n down to 1.
      for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = n - i;
      return v;
    }
    case allEqual:
      // Every key equal, the duplicate-heavy case.
      return std::vector<int>(static_cast<size_t>(n), 7);
    default:
      return randomInts(n, 1 << 30, 11);
  }
}

// The copy of the input is inside the timed loop for both sides alike.
void jyQuickSort(benchmark::State& state) {
  // The Arg selects the pattern. Each pattern sorts 100000 ints.
  const std::vector<int> input = sortInput(static_cast<int>(state.range(0)), 100000);
  for (auto _ : state) {
    std::vector<int> v = input;
    Jy::StaticArray<int>(v.data(), static_cast<std::int32_t>(v.size()))
        .quickSort(0, static_cast<std::int32_t>(v.size()) - 1, IntOrder());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
void stdSort(benchmark::State& state) {
  const std::vector<int> input = sortInput(static_cast<int>(state.range(0)), 100000);
  for (auto _ : state) {
    std::vector<int> v = input;
    std::sort(v.begin(), v.end(), intLess);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
// DenseRange runs patterns 0 to 3: random, ascending, descending, all equal.
BENCHMARK(jyQuickSort)->ArgName("pattern")->DenseRange(randomKeys, allEqual);
BENCHMARK(stdSort)->ArgName("pattern")->DenseRange(randomKeys, allEqual);

// ------------------------------------------------------------ searching

struct SearchData {
  std::vector<int> sorted;
  std::vector<int> keys;
  // 100000 sorted values in 0..199999, with duplicates allowed. A key from the same range is
  // present with probability about 1 - e^-0.5, roughly 39%, so hits and misses both occur.
  SearchData() : sorted(randomInts(100000, 200000, 5)), keys(randomInts(4096, 200000, 6)) {
    std::sort(sorted.begin(), sorted.end());
  }
};
const SearchData& searchData() {
  // Built on first use and shared by all four searches, so setup stays out of the timings.
  static const SearchData data;
  return data;
}

template <class Search>
void runSearch(benchmark::State& state, Search search) {
  const SearchData& d = searchData();
  // A view over the same sorted data the std search receives. The const_cast is there only because
  // the view takes a non-const pointer.
  Jy::StaticArray<int> view(const_cast<int*>(d.sorted.data()), static_cast<std::int32_t>(d.sorted.size()));
  for (auto _ : state) {
    std::int64_t sum = 0;
    // Summing the results keeps them alive. The searches may answer a missing key differently, so
    // the sums need not match.
    for (int key : d.keys) sum += search(view, d.sorted, key);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.keys.size()));
}

void jyLazyBinarySearch(benchmark::State& state) {
  runSearch(state, [](const Jy::StaticArray<int>& v, const std::vector<int>&, int key) {
    return v.lazyBinarySearch(key, IntOrder());
  });
}
void jyBinarySearchFirst(benchmark::State& state) {
  runSearch(state, [](const Jy::StaticArray<int>& v, const std::vector<int>&, int key) {
    return v.binarySearchFirst(key, IntOrder());
  });
}
void jyNearestGreaterOrEqual(benchmark::State& state) {
  runSearch(state, [](const Jy::StaticArray<int>& v, const std::vector<int>&, int key) {
    // Searches the whole array, from index 0 to count - 1 inclusive.
    return v.binarySearch_nearestGreaterOrEqual(key, 0, v.count - 1, IntOrder());
  });
}
void stdLowerBound(benchmark::State& state) {
  runSearch(state, [](const Jy::StaticArray<int>&, const std::vector<int>& s, int key) {
    // Converts the iterator to an int32 index, the same type as the engine searches return.
    return static_cast<std::int32_t>(std::lower_bound(s.begin(), s.end(), key, intLess) - s.begin());
  });
}
BENCHMARK(jyLazyBinarySearch);
BENCHMARK(jyBinarySearchFirst);
BENCHMARK(jyNearestGreaterOrEqual);
BENCHMARK(stdLowerBound);

}  // namespace
