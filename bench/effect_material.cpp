// Comparing effect materials the way the scene does between surfaces: the
// instance hash over a 64-parameter material (vec4 colours, floats and
// texture references) and the word-by-word instance comparison, beside
// std::hash over the same words and memcmp of them: the floor of any hash and
// comparison by value.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"

namespace {

constexpr int kParameters = 64;

// Every fourth parameter a texture, the others vec4 colours and floats.
void fill(Jy::EffectMaterial& m, std::vector<Jy::SharedPointer<Jy::PlaneTexture>>& textures) {
  m.parameters.allocate(kParameters);
  for (int k = 0; k < kParameters; ++k) {
    Jy::EffectMaterial::Parameter& p = m.parameters[k];
    if (k % 4 == 3) {
      p.type = Jy::EffectMaterial::typeTexture;
      p.texture = textures[static_cast<std::size_t>(k / 4)].get();
      p.textureResolved = true;
    } else {
      p.type = k % 4 == 0 ? Jy::EffectMaterial::typeFloat : Jy::EffectMaterial::typeFloat4;
      for (int w = 0; w < 4; ++w)
        p.value[w] = std::bit_cast<std::uint32_t>(0.25f * static_cast<float>(k + w));
    }
  }
}

// The words the hash and the comparison read, laid out flat.
std::vector<std::uint32_t> wordsOf(const Jy::EffectMaterial& m) {
  std::vector<std::uint32_t> words;
  for (const Jy::EffectMaterial::Parameter& p : m.parameters) {
    if (p.type == Jy::EffectMaterial::typeTexture) {
      const auto address = reinterpret_cast<std::uintptr_t>(p.texture.get());
      words.push_back(static_cast<std::uint32_t>(address));
      words.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(address) >> 32));
    } else {
      const int n = p.type == Jy::EffectMaterial::typeFloat ? 1 : 4;
      words.insert(words.end(), p.value, p.value + n);
    }
  }
  return words;
}

struct Pair {
  std::vector<Jy::SharedPointer<Jy::PlaneTexture>> textures;
  Jy::EffectMaterial a;
  Jy::EffectMaterial b;
  Pair() {
    for (int i = 0; i < kParameters / 4; ++i) textures.emplace_back(new Jy::PlaneTexture());
    fill(a, textures);
    fill(b, textures);
  }
};

void BM_InstanceHash(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) benchmark::DoNotOptimize(pair.a.calculateInstanceHash());
}
BENCHMARK(BM_InstanceHash);

void BM_StdHashOfTheWords(benchmark::State& state) {
  Pair pair;
  const std::vector<std::uint32_t> words = wordsOf(pair.a);
  const std::string_view bytes(reinterpret_cast<const char*>(words.data()), words.size() * 4);
  for (auto _ : state) benchmark::DoNotOptimize(std::hash<std::string_view>{}(bytes));
}
BENCHMARK(BM_StdHashOfTheWords);

void BM_InstanceEquals(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) benchmark::DoNotOptimize(pair.a.instanceEquals_hashSame(pair.b));
}
BENCHMARK(BM_InstanceEquals);

void BM_MemcmpOfTheWords(benchmark::State& state) {
  Pair pair;
  const std::vector<std::uint32_t> a = wordsOf(pair.a);
  const std::vector<std::uint32_t> b = wordsOf(pair.b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size() * 4));
  }
}
BENCHMARK(BM_MemcmpOfTheWords);

}  // namespace

BENCHMARK_MAIN();
