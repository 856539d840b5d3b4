// Table skeletons and saved states beside their plain counterparts: reading a
// generated skeleton of 8k objects, 30k property lines and 6k connections as
// text and as .bvx, beside splitting the same text into words with
// std::getline and std::istringstream; saving and loading the 8k objects'
// state beside a memcpy of its bytes; the schema hash beside OpenSSL SHA-256
// of the bytes it hashes.
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "tests/support/SkeletonTypes.h"
#include "tools/bvx/BvxWriter.h"
#include "tools/bvx/SkeletonGenerator.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

// Holds the generated skeleton text and its .bvx encoding. Both parse benchmarks and the
// word-splitting baseline therefore read the same input. If generation or conversion fails, the
// whole run aborts rather than timing an empty input.
struct Fixture {
  std::string text;
  std::vector<std::uint8_t> bvx;

  Fixture() {
    BvxTool::GeneratorOptions options;
    options.types = {"Lamp", "Panel", "PanelX4"};
    std::string error;
    if (!BvxTool::GenerateSkeleton(options, text, error) || !BvxTool::WriteBvx(text, bvx, error))
      std::abort();
  }
};

// The function-local static builds the fixture on first use only, so generating the skeleton is
// never inside a timed loop. Every benchmark that calls this shares the one copy.
const Fixture& Skeleton() {
  static const Fixture fixture;
  return fixture;
}

void BM_ParseTxt(benchmark::State& state) {
  const std::string& text = Skeleton().text;
  for (auto _ : state) {
    // Each iteration builds a fresh engine, so every parse starts from an empty engine.
    // Constructing it is part of the timed cost.
    VXEngine engine(10000, 10, 1);
    Jy::MemoryInputStream stream(text.data(), static_cast<std::int32_t>(text.size()));
    if (!engine.ParseTxt(stream)) std::abort();
    // Keeping the object count observable stops the compiler from discarding the parse.
    benchmark::DoNotOptimize(engine.GetObjectCount());
  }
  // Reporting the input size lets the text and .bvx timings be compared per byte.
  state.counters["text bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseTxt)->Unit(benchmark::kMillisecond);

void BM_ParseBin(benchmark::State& state) {
  const std::vector<std::uint8_t>& bvx = Skeleton().bvx;
  for (auto _ : state) {
    VXEngine engine(10000, 10, 1);
    Jy::MemoryInputStream stream(bvx.data(), static_cast<std::int32_t>(bvx.size()));
    if (!engine.ParseBin(stream)) std::abort();
    benchmark::DoNotOptimize(engine.GetObjectCount());
  }
  state.counters["bvx bytes"] = static_cast<double>(bvx.size());
}
BENCHMARK(BM_ParseBin)->Unit(benchmark::kMillisecond);

// Lines and blank-separated words only: no objects, no values.
void BM_StdGetlineWords(benchmark::State& state) {
  const std::string& text = Skeleton().text;
  for (auto _ : state) {
    std::istringstream in(text);
    std::string line;
    std::string word;
    std::size_t words = 0;
    while (std::getline(in, line)) {
      // A new stream per line splits that line on blanks, so `words` ends as the total number of
      // blank-separated words in the text.
      std::istringstream split(line);
      while (split >> word) ++words;
    }
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(BM_StdGetlineWords)->Unit(benchmark::kMillisecond);

// Parses the text once and saves it at version 44 into a 4 MiB buffer. `bytes` keeps the saved
// length, which the memcpy baseline copies and the counters report.
struct Loaded {
  VXEngine engine{10000, 10, 1};
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer{new PlatformLib::DataBuffer(4 << 20)};
  std::uint32_t bytes = 0;

  Loaded() {
    const std::string& text = Skeleton().text;
    Jy::MemoryInputStream stream(text.data(), static_cast<std::int32_t>(text.size()));
    if (!engine.ParseTxt(stream)) std::abort();
    // The save version must be set before Save. The hash benchmarks below use the same 44, so all
    // of them measure one schema.
    engine.SetSaveVersion(44);
    DataBufferIOHandler out(buffer);
    engine.Save(out);
    // After Save, the handler's position is the number of bytes written.
    bytes = out.GetPosition();
  }
};

// One loaded engine, shared by the save/load, memcpy and hash benchmarks.
Loaded& State() {
  static Loaded loaded;
  return loaded;
}

void BM_SaveLoad(benchmark::State& state) {
  Loaded& loaded = State();
  for (auto _ : state) {
    // Each iteration saves again from the start of the shared buffer. It then loads from a handler
    // over that buffer, cut by Sub at the position the save reached.
    DataBufferIOHandler out(loaded.buffer);
    loaded.engine.Save(out);
    DataBufferIOHandler in = DataBufferIOHandler(loaded.buffer).Sub(out.GetPosition());
    if (!loaded.engine.Load(in, true)) std::abort();
  }
  state.counters["state bytes"] = loaded.bytes;
}
BENCHMARK(BM_SaveLoad)->Unit(benchmark::kMicrosecond);

// The same bytes copied out and back.
void BM_MemcpyState(benchmark::State& state) {
  Loaded& loaded = State();
  // The scratch copy is sized to the saved length, so each iteration moves exactly the state bytes
  // out and back.
  std::vector<std::uint8_t> copy(loaded.bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), loaded.buffer->GetData(), loaded.bytes);
    benchmark::ClobberMemory();
    std::memcpy(loaded.buffer->GetData(), copy.data(), loaded.bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyState)->Unit(benchmark::kMicrosecond);

void BM_SaveGameHash(benchmark::State& state) {
  Loaded& loaded = State();
  for (auto _ : state) {
    // Hashes at the same version 44 used for the save.
    const VXHash hash = loaded.engine.GetSaveGameHash(44);
    benchmark::DoNotOptimize(hash.Digest()[0]);
  }
}
BENCHMARK(BM_SaveGameHash)->Unit(benchmark::kMicrosecond);

// The bytes the schema hash feeds, hashed in one call.
void BM_OpenSslSha256OfHashedBytes(benchmark::State& state) {
  VXEngine& engine = State().engine;
  // Built once, outside the timing. For each object it appends "NextObject", then the signature of
  // every property that counts as serializable at version 44. For example, objects with 2 and 0
  // such properties give "NextObject", sig, sig, "NextObject".
  std::string fed;
  for (std::int32_t i = 0; i < engine.GetObjectCount(); ++i) {
    const VXTargetDesc* desc = engine.GetObject(static_cast<std::uint32_t>(i))->GetDesc();
    fed += "NextObject";
    for (const VXPropertyDesc& property : desc->properties) {
      if (VXTarget::IsPropertySerializableStatic(desc, property, 44))
        fed.append(property.signature.data, property.signature.length);
    }
  }
  unsigned char digest[32];
  unsigned int n = 0;
  for (auto _ : state) {
    // A one-shot SHA-256 over the whole string; `n` receives the digest length, 32.
    EVP_Digest(fed.data(), fed.size(), digest, &n, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest[0]);
  }
  // Reporting the hashed length puts the throughput beside the schema hash's.
  state.counters["hashed bytes"] = static_cast<double>(fed.size());
}
BENCHMARK(BM_OpenSslSha256OfHashedBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
