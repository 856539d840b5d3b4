// Reading an uncompressed texture file from memory into a texture, beside
// the least any reader must do: allocate the pixel block and copy the bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "jy/render/PlaneTexture.h"
#include "jy/render/RawTextureFile.h"
#include "tools/rawtex/RawTextureWriter.h"

namespace {

std::vector<std::uint8_t> file(std::int32_t edge) {
  return JyTool::encodeRawTexture(JyTool::solidRawTexture(edge, edge, 1, {1, 2, 3, 4}));
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(16)->Arg(256)->Arg(1024); }

void BM_RawTextureRead_Jy(benchmark::State& state) {
  const auto bytes = file(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    Jy::PlaneTexture texture;
    const bool read = Jy::RawTextureFile::read(bytes.data(), static_cast<std::int32_t>(bytes.size()), texture);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(texture.pixels());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_RawTextureRead_AllocateAndCopy(benchmark::State& state) {
  const auto bytes = file(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    const std::size_t n = bytes.size() - Jy::RawTextureFile::kHeaderSize;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[n]);
    std::memcpy(pixels.get(), bytes.data() + Jy::RawTextureFile::kHeaderSize, n);
    benchmark::DoNotOptimize(pixels.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_RawTextureRead_Jy)->Apply(sizes);
BENCHMARK(BM_RawTextureRead_AllocateAndCopy)->Apply(sizes);

}  // namespace
