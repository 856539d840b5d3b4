// The shell's texts beside their standard counterparts, in the same run:
// formatting into pooled buffered strings against snprintf into std::string,
// copying a shared buffered string against copying a std::string, and
// string-table lookups against std::unordered_map. Global operator new is
// replaced to count allocations: steady-state formatting must allocate
// nothing once its size class has a free buffer.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/AllocationCounter.h"

#include "jy/io/InputStream.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

namespace {

// ------------------------------------------------------------ formatting

void formatBuffered(benchmark::State& state) {
  // The string pool is set up before any BufferedString is used in this benchmark.
  gStringBufferHolder.Init();
  BufferedString text;
  const Jy::PureString name("Player One");
  std::int32_t score = 0;
  text.format("%n scored %n points", name, score);  // warm-up: the size class gets its buffer
  // The count is taken after the warm-up, so only allocations made during the timed loop enter
  // allocs/op.
  const std::uint64_t before = JyTest::allocationCount();
  for (auto _ : state) {
    ++score;
    text.format("%n scored %n points", name, score);
    benchmark::DoNotOptimize(text.data);
  }
  state.counters["allocs/op"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(formatBuffered);

void formatSnprintf(benchmark::State& state) {
  std::string text;
  const char* name = "Player One";
  std::int32_t score = 0;
  for (auto _ : state) {
    ++score;
    char buffer[64];
    // 64 bytes fits "Player One scored " plus an int32 with its sign and " points".
    const int n = std::snprintf(buffer, sizeof buffer, "%s scored %d points", name, score);
    // After the first pass, text keeps its capacity, so steady-state assigns need not reallocate.
    text.assign(buffer, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(formatSnprintf);

// The score text of the HUD.
void scoreTextBuffered(benchmark::State& state) {
  gStringBufferHolder.Init();
  BufferedUcs2 text;
  // The score is incremented before formatting, so the first value formatted is 1234567891, which
  // has 10 digits.
  std::int64_t score = 1234567890;
  for (auto _ : state) {
    getScoreString(++score, text, INT64_MAX);
    benchmark::DoNotOptimize(text.data);
  }
}
BENCHMARK(scoreTextBuffered);

void scoreTextSnprintf(benchmark::State& state) {
  std::u16string text;
  long long score = 1234567890;
  for (auto _ : state) {
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%lld", ++score);
    // Grouping by hand: the C locale has no thousands separator.
    text.clear();
    for (int i = 0; i < n; ++i) {
      // A comma goes before digit i when the digits left are a multiple of three. For n = 10 that
      // is before i = 1, 4 and 7, giving 1,234,567,891.
      if (i > 0 && (n - i) % 3 == 0) text.push_back(u',');
      text.push_back(static_cast<char16_t>(digits[i]));
    }
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(scoreTextSnprintf);

// ------------------------------------------------------------ copies

void copyBuffered(benchmark::State& state) {
  gStringBufferHolder.Init();
  // The length comes from the Arg: 16 or 200 characters of 'x'.
  const std::string source(static_cast<std::size_t>(state.range(0)), 'x');
  // The original is built once outside the loop, so only the copy is timed.
  const BufferedString original(Jy::PureString(source.data(), static_cast<std::int32_t>(source.size())));
  for (auto _ : state) {
    BufferedString copy(original);
    benchmark::DoNotOptimize(copy.data);
  }
}
BENCHMARK(copyBuffered)->Arg(16)->Arg(200);

void copyStdString(benchmark::State& state) {
  const std::string original(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    std::string copy(original);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(copyStdString)->Arg(16)->Arg(200);

// ------------------------------------------------------------ lookups

std::vector<std::string> tableKeys() {
  std::vector<std::string> keys;
  // 7919 has no common factor with 100000, so i * 7919 % 100000 is distinct for all 2000 values of
  // i. The keys are unique and in scattered order.
  for (int i = 0; i < 2000; ++i) keys.push_back("MENU_ITEM_" + std::to_string(i * 7919 % 100000));
  return keys;
}

void lookupStringTable(benchmark::State& state) {
  const std::vector<std::string> keys = tableKeys();
  std::string file = "<UTF-8>\n";
  // Each entry is one line of the form [KEY]{text}, after the encoding line at the top.
  for (const std::string& key : keys) file.append("[").append(key).append("]{Some text of the menu}\n");
  StringTable table;
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  table.readFile(stream, "bench");
  // The table is sorted once, after reading and before any lookup.
  table.sort();
  std::size_t i = 0;
  for (auto _ : state) {
    // Keys cycle in a fixed order, and every key is in the table, so every lookup is a hit.
    const std::string& key = keys[i++ % keys.size()];
    benchmark::DoNotOptimize(
        table.getData(Jy::PureString(key.data(), static_cast<std::int32_t>(key.size()))));
  }
}
BENCHMARK(lookupStringTable);

void lookupUnorderedMap(benchmark::State& state) {
  const std::vector<std::string> keys = tableKeys();
  std::unordered_map<std::string, std::u16string> table;
  for (const std::string& key : keys) table[key] = u"Some text of the menu";
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    // find returns an iterator. No text is copied, in line with getData above.
    benchmark::DoNotOptimize(table.find(key));
  }
}
BENCHMARK(lookupUnorderedMap);

}  // namespace
