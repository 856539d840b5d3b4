// Compiling effect source: a cold compile of a 25 KB effect (preprocessing,
// the compile, interning) and a cache hit on the same text, beside hashing
// the text with std::hash, the least any cache lookup by content must pay.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "jy/render/EffectMaterialCompiler.h"

namespace {

// About 25 KB in the shape of the effects the models carry: GLSL functions
// under platform blocks, comments, samplers, then techniques with passes.
std::string sampleEffect() {
  // The header comment comes first, then eight pairs of declarations for n = 0 to 7: a plain
  // sampler2D map<n> and a sampler_state block bound to register s<n>.
  std::string text = "// Generated effect: lit, blended and shadowed variants.\n";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    text += "uniform sampler2D map" + n + ";\n";
    text += "sampler2D state" + n + ": register(s" + n +
            ") = sampler_state { AddressU = Wrap; AddressV = Clamp; MinFilter = Linear; MipMapLodBias = "
            "-0.5; };\n";
  }
  // The size is checked only after a whole light block has been appended, so this part ends a
  // little past 20000 characters. The counter i keeps every generated function name unique:
  // light0, light1 and so on.
  for (int i = 0; text.size() < 20000; ++i) {
    const std::string n = std::to_string(i);
    text += "/* Light term " + n + ": diffuse plus a specular lobe,\n   clamped to the visible range. */\n";
    text += "#ifdef JY_GLSL\n";
    text += "vec4 light" + n + "(vec3 normal, vec3 toLight, vec4 colour) {\n";
    text += "  float d = max(dot(normal, toLight), 0.0); // diffuse\n";
    text += "  vec3 h = normalize(toLight + vec3(0.0, 0.0, 1.0));\n";
    text += "  float s = pow(max(dot(normal, h), 0.0), 16.0);\n";
    text += "  return vec4(colour.rgb * d + vec3(s), colour.a);\n";
    text += "}\n";
    text += "#else\n";
    text += "float4 light" + n + "(float3 normal : NORMAL) : COLOR { return float4(normal, 1); }\n";
    text += "#endif\n";
    text += "#ifdef JY_PS3\n#pragma unroll\n#endif\n";
  }
  // The technique loop starts i again at 0, so technique names run variant0, variant1 and so on,
  // separate from the light functions, and it stops once the text passes 25000 characters.
  for (int i = 0; text.size() < 25000; ++i) {
    const std::string n = std::to_string(i);
    text += "technique variant" + n + " < string group = \"lit\"; > {\n";
    text +=
        "  pass base {\n    VertexShader = compile glsl mainVS();\n    PixelShader = compile glsl "
        "mainPS();\n";
    text += "    JyBlend = blend; JyCullFace = back; DepthFunc = LEqual; JyAlphaRef = 0.25;\n  }\n";
    text += "  pass glow {\n    BlendFunc = int2(SrcAlpha, One); AlphaFunc = float2(Greater, 0.5);\n";
    text +=
        "    DepthMask = false; VertexShader = compile glsl glowVS(); PixelShader = compile glsl glowPS();\n "
        " }\n";
    text += "}\n";
  }
  return text;
}

// Each call starts from empty outputs. A failed compile, or one that yields no techniques, aborts
// the whole run, so a broken compile can never be timed as a fast one. DoNotOptimize on the
// technique items keeps the result from being discarded.
void compileOnce(Jy::EffectMaterialCompiler& compiler, const std::string& text) {
  Jy::ConstString header;
  Jy::StaticArray<Jy::EffectRecords::Sampler> samplers;
  Jy::StaticArray<Jy::EffectRecords::Technique> techniques;
  Jy::TextFileMessages messages;
  const bool ok = compiler.eparse(Jy::ConstString(text.data(), static_cast<std::int32_t>(text.size())),
                                  "bench.fx", header, samplers, techniques, messages);
  if (!ok || techniques.count == 0) std::abort();
  benchmark::DoNotOptimize(techniques.items);
}

void EffectCompile_Cold(benchmark::State& state) {
  const std::string text = sampleEffect();
  Jy::EffectMaterialCompiler compiler;
  for (auto _ : state) {
    // Calling destroy before every compile is the only difference from EffectCompile_CacheHit,
    // which never calls it between compiles.
    compiler.destroy();
    compileOnce(compiler, text);
  }
  // Bytes are counted as the source length per iteration, so the reported rate is source text
  // compiled per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(EffectCompile_Cold);

void EffectCompile_CacheHit(benchmark::State& state) {
  const std::string text = sampleEffect();
  Jy::EffectMaterialCompiler compiler;
  // One untimed compile before the loop means every timed call sees text this compiler has already
  // compiled.
  compileOnce(compiler, text);
  for (auto _ : state) compileOnce(compiler, text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(EffectCompile_CacheHit);

void EffectText_StdHash(benchmark::State& state) {
  const std::string text = sampleEffect();
  // Hashing a string_view reads the bytes in place, so no std::string copy is timed.
  const std::hash<std::string_view> hash;
  for (auto _ : state) benchmark::DoNotOptimize(hash(std::string_view(text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(EffectText_StdHash);

}  // namespace
