// Loading an exported effect material reads the "//JYPASS: " directive
// lines out of its effect source. The scanner over a 400-line source with
// 16 directive lines (keywords with quoted parameter names, blend and depth
// switches), beside std::regex finding the same lines and their keywords:
// the library way to the same answer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <regex>
#include <string>

#include "jy/scene/MaxDxEffectMaterial.h"

namespace {

const std::string& source() {
  static const std::string text = [] {
    std::string s;
    for (int line = 0; line < 400; ++line) {
      if (line % 25 == 0) {
        s += "//JYPASS: color \"tint\" texture \"map\" blendFunction_add\r\n";
      } else if (line % 25 == 12) {
        s += "//JYPASS: colorAlpha \"alpha\" depthTest_disabled\n";
      } else {
        s += "  float4 value" + std::to_string(line) + " = tex2D(mapSampler, uv) * tint; // shade\n";
      }
    }
    return s;
  }();
  return text;
}

// Three parameters whose names match the quoted names in the directives. The type numbers are
// passed as given.
Jy::Array<Jy::MaxDxEffectMaterial::Parameter> parameters() {
  Jy::Array<Jy::MaxDxEffectMaterial::Parameter> p;
  p.allocate(3);
  const char* names[] = {"tint", "alpha", "map"};
  const std::uint8_t types[] = {2, 1, 8};
  for (int k = 0; k < 3; ++k) {
    p[k].name = Jy::PureString(names[k]);
    p[k].type = types[k];
  }
  return p;
}

void BM_ScanDirectives(benchmark::State& state) {
  const std::string& text = source();
  const auto p = parameters();
  for (auto _ : state) {
    // A new output array in each iteration makes its growth part of the timed work.
    Jy::DynamicArray<Jy::MaxDxPassDirective> out;
    const char* why = nullptr;
    const bool read = Jy::MaxDxEffectMaterial::scanPassDirectives(
        Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())), p, out, why);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(out.count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanDirectives);

void BM_ScanDirectives_Regex(benchmark::State& state) {
  const std::string& text = source();
  // Both patterns are compiled once, outside the timed loop. The capture stops at \n, so the \r of
  // the CRLF directives stays in the body.
  const std::regex line("//JYPASS: ([^\\n]*)\\n");
  const std::regex keyword(
      "(color|colorAlpha|texture) \"([^\"]*)\"|blendFunction_blend|blendFunction_add|depthTest_disabled");
  for (auto _ : state) {
    int directives = 0;
    int keywords = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
      ++directives;
      // Copies each captured body into a string for the keyword search, which costs an allocation
      // per directive.
      const std::string body = (*it)[1].str();
      for (std::sregex_iterator k(body.begin(), body.end(), keyword); k != end; ++k) ++keywords;
    }
    benchmark::DoNotOptimize(directives);
    benchmark::DoNotOptimize(keywords);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanDirectives_Regex);

}  // namespace

BENCHMARK_MAIN();
