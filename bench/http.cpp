// The JSON builder beside snprintf writing the same flat object (without
// escaping) into a buffer of the same size: one error report of 12 pairs,
// texts and numbers mixed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platformlib/http/JSONBuilder.h"

namespace {

const char* const kNames[] = {"ReportVersion", "Device", "System", "Build",  "Table",   "Score",
                              "Ball",          "Player", "Frame",  "Memory", "Message", "Time"};
// Even pairs take texts by i % 5: i = 0, 2, 4, 6, 8, 10 picks texts 0, 2, 4, 1, 3, 0.
const char* const kTexts[] = {"iPad7,3", "17.1", "1.2.3 (456)", "Tales of Anthology",
                              "Assertion failed: index < count"};

void Report_JSONBuilder(benchmark::State& state) {
  // Bumped every iteration so that the numbers written change from run to run.
  std::int64_t number = 123456789;
  for (auto _ : state) {
    PlatformLib::JSONBuilder json;
    for (int i = 0; i < 12; ++i) {
      if (i % 2 == 0) {
        json.AddValue(kNames[i], Jy::PureString(kTexts[i % 5]));
      } else {
        json.AddValue(kNames[i], number + i);
      }
    }
    benchmark::DoNotOptimize(json.GetData().length);
    ++number;
  }
}
BENCHMARK(Report_JSONBuilder);

void Report_snprintf(benchmark::State& state) {
  char text[4096];
  long long number = 123456789;
  for (auto _ : state) {
    // Starts at 1 because text[0] already holds the opening brace.
    int length = 1;
    text[0] = '{';
    for (int i = 0; i < 12; ++i) {
      const char* separator = i == 0 ? "" : ",";
      int n = 0;
      if (i % 2 == 0) {
        n = std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                          "%s\n\t\"%s\":\"%s\"", separator, kNames[i], kTexts[i % 5]);
      } else {
        // The number is written inside quotes, so on this side every value comes out as a JSON
        // string.
        n = std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                          "%s\n\t\"%s\":\"%lld\"", separator, kNames[i], number + i);
      }
      // A negative return from snprintf means an error and is not added to the length.
      if (n > 0) length += n;
    }
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "\n}");
    benchmark::DoNotOptimize(length);
    // Makes the writes into text count as observed, so the formatting work cannot be dropped.
    benchmark::ClobberMemory();
    ++number;
  }
}
BENCHMARK(Report_snprintf);

}  // namespace
