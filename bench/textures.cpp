// Reading a block-split DXT5 engine texture file from memory into a texture,
// beside the least any reader must do: allocate the pixel array and copy the
// same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

namespace {

// A DXT5 texture of every level down to 1 x 1, its bytes counting up.
std::vector<std::uint8_t> dxt5File(std::int32_t edge) {
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  texture->createPixels(edge, edge, Jy::PixelFormat::Dxt5, Jy::fullMipChainLength(edge, edge));
  for (std::int64_t i = 0; i < texture->pixelsSizeInBytes(); ++i)
    texture->pixels[i] = static_cast<std::uint8_t>(i * 7);
  return JyTool::encodeJyt(*texture);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(256)->Arg(2048); }

void BM_JytDxt5Read_Jy(benchmark::State& state) {
  const auto bytes = dxt5File(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    Jy::SharedPointer<Jy::Texture> texture(Jy::bitmapLoader_jy.loadTexture(stream, nullptr, nullptr));
    benchmark::DoNotOptimize(texture.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_JytDxt5Read_AllocateAndMemcpy(benchmark::State& state) {
  const auto bytes = dxt5File(static_cast<std::int32_t>(state.range(0)));
  constexpr std::size_t kHeader = 24;
  for (auto _ : state) {
    const std::size_t n = bytes.size() - kHeader;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[n]);
    std::memcpy(pixels.get(), bytes.data() + kHeader, n);
    benchmark::DoNotOptimize(pixels.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_JytDxt5Read_Jy)->Apply(sizes);
BENCHMARK(BM_JytDxt5Read_AllocateAndMemcpy)->Apply(sizes);

}  // namespace
