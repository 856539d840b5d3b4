// The "%n" formatter beside snprintf and std::to_chars on identical texts, and
// configuration loading in MB/s beside a std::istringstream reader of the same
// flat "key = value" lines into a std::map.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jy/core/Config.h"
#include "jy/core/Format.h"

namespace {

// ---------------------------------------------------------------- one integer

void Int_JyPrint(benchmark::State& state) {
  char buffer[64];
  std::int32_t value = -1234567;
  for (auto _ : state) {
    // A fresh stream over the same buffer each pass starts at count 0, so output never piles up
    // past the 64 bytes.
    Jy::ArrayOutputStream<Jy::StaticArray<char>, char> out(buffer, sizeof buffer);
    Jy::fs32(value).print(out);
    benchmark::DoNotOptimize(out.array.count);
    // ClobberMemory makes the writes into buffer count as observable, so the formatting can't be
    // dropped as dead stores.
    benchmark::ClobberMemory();
    // Stepping the value changes its digits each pass so the result can't be folded to a constant.
    // From -1234567 in steps of 7 it turns non-negative after 176367 passes, and from then on the
    // sign branch differs.
    value += 7;
  }
}
BENCHMARK(Int_JyPrint);

void Int_Snprintf(benchmark::State& state) {
  char buffer[64];
  std::int32_t value = -1234567;
  for (auto _ : state) {
    // The timed result is snprintf's return, the length of the formatted text.
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d", value));
    benchmark::ClobberMemory();
    value += 7;
  }
}
BENCHMARK(Int_Snprintf);

void Int_ToChars(benchmark::State& state) {
  char buffer[64];
  std::int32_t value = -1234567;
  for (auto _ : state) {
    // to_chars writes no terminating null and uses no locale. The kept ptr points just past the
    // last digit.
    benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    benchmark::ClobberMemory();
    value += 7;
  }
}
BENCHMARK(Int_ToChars);

// ---------------------------------------------------------------- zero-filled hexadecimal word

void Hex_JyPrint(benchmark::State& state) {
  char buffer[64];
  // 0x1F2E3D has six hex digits, so filling to eight gives "001f2e3d". The formatter arguments
  // mirror the "%08x" of Hex_Snprintf: width 8, zero fill, base 16.
  std::uint32_t value = 0x1F2E3D;
  for (auto _ : state) {
    Jy::ArrayOutputStream<Jy::StaticArray<char>, char> out(buffer, sizeof buffer);
    Jy::fu32(value, 8, Jy::alignZero, 16).print(out);
    benchmark::DoNotOptimize(out.array.count);
    benchmark::ClobberMemory();
    value += 0x101;
  }
}
BENCHMARK(Hex_JyPrint);

void Hex_Snprintf(benchmark::State& state) {
  char buffer[64];
  std::uint32_t value = 0x1F2E3D;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%08x", value));
    benchmark::ClobberMemory();
    value += 0x101;
  }
}
BENCHMARK(Hex_Snprintf);

// ---------------------------------------------------------------- a float with three decimals

void Float_JyPrint(benchmark::State& state) {
  char buffer[64];
  float value = 1234.5678f;
  // The ".3f" conversion is built once outside the timed loop. Each pass copies it and sets only
  // its value.
  const Jy::ffloat conversion(0.0f, ".3f");
  for (auto _ : state) {
    Jy::ArrayOutputStream<Jy::StaticArray<char>, char> out(buffer, sizeof buffer);
    Jy::ffloat f = conversion;
    f.value = value;
    f.print(out);
    benchmark::DoNotOptimize(out.array.count);
    benchmark::ClobberMemory();
    value += 0.25f;
  }
}
BENCHMARK(Float_JyPrint);

void Float_Snprintf(benchmark::State& state) {
  char buffer[64];
  float value = 1234.5678f;
  for (auto _ : state) {
    // The float is widened to double, as a variadic argument must be. Float_ToChars widens it the
    // same way, so all three runs format the same number.
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value)));
    benchmark::ClobberMemory();
    value += 0.25f;
  }
}
BENCHMARK(Float_Snprintf);

void Float_ToChars(benchmark::State& state) {
  char buffer[64];
  float value = 1234.5678f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 3)
            .ptr);
    benchmark::ClobberMemory();
    value += 0.25f;
  }
}
BENCHMARK(Float_ToChars);

// ---------------------------------------------------------------- a message with texts and numbers

// "scene/table_07.jym: 12 nodes, 3 lights" in both.
void Message_JyStaticString(benchmark::State& state) {
  char buffer[128];
  const Jy::PureString folder("scene");
  const Jy::PureString name("table");
  std::int32_t nodes = 12;
  const std::int32_t lights = 3;
  for (auto _ : state) {
    // The string writes into the stack buffer, so unlike Message_JyString no allocation is timed.
    Jy::StaticString s(buffer, sizeof buffer);
    // fs32(7, 2, alignZero) prints 7 at width 2 with zero fill, giving "07" like the "%02d" below.
    // The first pass yields "scene/table_07.jym: 12 nodes, 3 lights", 38 characters, well inside
    // 128.
    s.format("%n/%n_%n.jym: %n nodes, %n lights", folder, name, Jy::fs32(7, 2, Jy::alignZero), nodes, lights);
    benchmark::DoNotOptimize(s.length);
    benchmark::ClobberMemory();
    // Incrementing nodes makes each pass format a different number.
    ++nodes;
  }
}
BENCHMARK(Message_JyStaticString);

void Message_Snprintf(benchmark::State& state) {
  char buffer[128];
  const char* folder = "scene";
  const char* name = "table";
  std::int32_t nodes = 12;
  const std::int32_t lights = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%s/%s_%02d.jym: %d nodes, %d lights",
                                           folder, name, 7, nodes, lights));
    benchmark::ClobberMemory();
    ++nodes;
  }
}
BENCHMARK(Message_Snprintf);

// The owned-string form allocates its result, as std::string does.
void Message_JyString(benchmark::State& state) {
  const Jy::PureString folder("scene");
  const Jy::PureString name("table");
  std::int32_t nodes = 12;
  const std::int32_t lights = 3;
  for (auto _ : state) {
    // A new owned string each pass, so every iteration pays for the allocation and release of its
    // result.
    Jy::String s;
    s.format("%n/%n_%n.jym: %n nodes, %n lights", folder, name, Jy::fs32(7, 2, Jy::alignZero), nodes, lights);
    benchmark::DoNotOptimize(s.data);
    ++nodes;
  }
}
BENCHMARK(Message_JyString);

void Message_SnprintfToStdString(benchmark::State& state) {
  const char* folder = "scene";
  const char* name = "table";
  std::int32_t nodes = 12;
  const std::int32_t lights = 3;
  for (auto _ : state) {
    // n is the formatted length. This text stays far below 128, so all of it is in buffer when the
    // std::string copies it.
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, "%s/%s_%02d.jym: %d nodes, %d lights", folder, name, 7,
                                nodes, lights);
    std::string s(buffer, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(s.data());
    ++nodes;
  }
}
BENCHMARK(Message_SnprintfToStdString);

// ---------------------------------------------------------------- configuration text

// About 100 KB of flat "key = value" lines with comments, the subset both
// readers understand.
std::string flatConfig() {
  std::string s;
  // Whole lines are appended until the text reaches 100000, so it ends slightly past that. After
  // lines i = 0, 10, 20 and so on comes a "#" comment line, which the istringstream reader skips
  // by its first character.
  for (int i = 0; s.size() < 100000; ++i) {
    s += "param_" + std::to_string(i) + " = value_" + std::to_string(i * 7) + "\n";
    if (i % 10 == 0) s += "# section " + std::to_string(i) + "\n";
  }
  return s;
}

// The same size with the language's structure: nested blocks, arrays, quotes.
std::string structuredConfig() {
  std::string s;
  for (int i = 0; s.size() < 100000; ++i) {
    const std::string n = std::to_string(i);
    // Each block carries a quoted title with an escaped \n and a trailing comment, a bracketed
    // array and a nested block. The line after it appends to a dotted key with +=, structure the
    // flat text never uses.
    s += "screen_" + n + " = {\n  title = \"Screen " + n + "\\n\"  # shown on top\n  size = [ 640 480 ]\n";
    s += "  button = { x = " + n + " y = 12 image = gui/button_" + n + ".jyt }\n}\n";
    s += "screen_" + n + ".layers += [ back front ]\n";
  }
  return s;
}

void ConfigLoad_Flat(benchmark::State& state) {
  const std::string text = flatConfig();
  for (auto _ : state) {
    // A new Config and message list each pass, so every load starts empty.
    Jy::Config config;
    Jy::TextFileMessages messages;
    const bool ok =
        config.load(Jy::ConstString(text.data(), static_cast<std::int32_t>(text.size())), messages);
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(config.nodes.count);
  }
  // Bytes are counted as the text length per iteration, giving the MB/s rate the std::map reader
  // is compared by.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ConfigLoad_Flat)->Unit(benchmark::kMillisecond);

void ConfigLoad_FlatIstringstreamMap(benchmark::State& state) {
  const std::string text = flatConfig();
  for (auto _ : state) {
    std::map<std::string, std::string> config;
    std::istringstream in(text);
    std::string line;
    // Blank and "#" lines are skipped. Each other line splits on whitespace into key, "=" and
    // value, so a value with a space would be cut at it; the flat text has none. A repeated key
    // keeps its last value.
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string key;
      std::string op;
      std::string value;
      words >> key >> op >> value;
      config[key] = value;
    }
    benchmark::DoNotOptimize(config.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ConfigLoad_FlatIstringstreamMap)->Unit(benchmark::kMillisecond);

void ConfigLoad_Structured(benchmark::State& state) {
  const std::string text = structuredConfig();
  for (auto _ : state) {
    Jy::Config config;
    Jy::TextFileMessages messages;
    const bool ok =
        config.load(Jy::ConstString(text.data(), static_cast<std::int32_t>(text.size())), messages);
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(config.nodes.count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ConfigLoad_Structured)->Unit(benchmark::kMillisecond);

// Many keys in one structure: loading must stay linear in their number.
std::vector<std::pair<std::string, std::string>> manyPairs(std::int64_t count) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::int64_t i = 0; i < count; ++i) {
    std::string key = "key_";
    key += std::to_string(i);
    std::string value = "value_";
    value += std::to_string(i * 7);
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

void ConfigLoad_ManyKeys(benchmark::State& state) {
  std::string text;
  // The text is built before the timed loop, with range(0) lines: 1000 or 10000.
  for (const auto& [key, value] : manyPairs(state.range(0))) text += key + " = " + value + "\n";
  for (auto _ : state) {
    Jy::Config config;
    Jy::TextFileMessages messages;
    const bool ok =
        config.load(Jy::ConstString(text.data(), static_cast<std::int32_t>(text.size())), messages);
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(config.nodes.count);
  }
  // Items are keys per iteration. Equal per-key rates at 1000 and 10000 keys show the load stays
  // linear.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ConfigLoad_ManyKeys)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The counterpart: the same pairs, already split, put into a hash map.
void ConfigLoad_ManyKeysUnorderedMap(benchmark::State& state) {
  // The pairs are split before timing, so only insertion is measured. Each assignment copies both
  // strings into the map.
  const auto pairs = manyPairs(state.range(0));
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> config;
    for (const auto& [key, value] : pairs) config[key] = value;
    benchmark::DoNotOptimize(config.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ConfigLoad_ManyKeysUnorderedMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
