// DXT1 and DXT5 encoding and decoding of a 1024 x 1024 picture by the
// engine's codec (through the texture tools) beside libsquish (cluster fit,
// its default). Counters: rmse is the error of the decoded result against
// the picture per channel; differing counts the pixels where the two
// decoders disagree on the same blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <squish.h>

#include "jy/render/Dxt.h"
#include "jy/render/Texture.h"

namespace {

// 1024 x 1024 pixels make 256 x 256 blocks of 4 x 4.
constexpr std::int32_t kEdge = 1024;

// Smooth gradients, hard edges and some noise, with a varying alpha.
const std::vector<std::uint8_t>& picture() {
  // Built by the lambda on first call and shared by every encoder, decoder and error measure.
  static const std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(kEdge) * kEdge * 4);
    std::uint32_t seed = 12345;
    for (std::int32_t y = 0; y < kEdge; ++y) {
      for (std::int32_t x = 0; x < kEdge; ++x) {
        // A linear congruential step; its top 4 bits, 0 to 15, minus 8 give noise from -8 to 7.
        seed = seed * 1664525u + 1013904223u;
        const std::int32_t noise = static_cast<std::int32_t>(seed >> 28) - 8;
        // Checkerboard of 64-pixel squares: x = 70, y = 10 gives 1 + 0, odd, so green 40.
        const bool square = ((x / 64) + (y / 64)) % 2 == 0;
        std::uint8_t* q = &p[(static_cast<std::size_t>(y) * kEdge + x) * 4];
        q[0] = static_cast<std::uint8_t>(std::clamp(x / 4 + noise, 0, 255));
        q[1] = static_cast<std::uint8_t>(std::clamp((square ? 200 : 40) + noise, 0, 255));
        q[2] = static_cast<std::uint8_t>(std::clamp(y / 4 + noise, 0, 255));
        // (x + y) / 8 reaches at most 2046 / 8 = 255, so alpha fits a byte.
        q[3] = static_cast<std::uint8_t>((x + y) / 8);
      }
    }
    return p;
  }();
  return pixels;
}

std::unique_ptr<Jy::PlaneTexture> texture(Jy::PixelFormat format) {
  auto t = std::make_unique<Jy::PlaneTexture>();
  t->createPixels(kEdge, kEdge, format, 1);
  const auto& p = picture();
  // RGB textures take 3 of each 4 source bytes, dropping alpha.
  if (format == Jy::PixelFormat::R8G8B8) {
    for (std::size_t i = 0; i < p.size() / 4; ++i) std::memcpy(t->pixels + 3 * i, &p[4 * i], 3);
  } else {
    std::memcpy(t->pixels, p.data(), p.size());
  }
  return t;
}

// RGBA decoded by libsquish from engine blocks (or its own).
std::vector<std::uint8_t> squishDecode(const std::uint8_t* blocks, bool dxt5) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kEdge) * kEdge * 4);
  squish::DecompressImage(rgba.data(), kEdge, kEdge, blocks, dxt5 ? squish::kDxt5 : squish::kDxt1);
  return rgba;
}

double rmse(const std::vector<std::uint8_t>& rgba, bool withAlpha) {
  const auto& p = picture();
  double sum = 0;
  std::int64_t n = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Without alpha every fourth byte is skipped, so n counts 3 bytes per pixel for DXT1 and 4 for
    // DXT5.
    if (i % 4 == 3 && !withAlpha) continue;
    const double d = static_cast<double>(rgba[i]) - p[i];
    sum += d * d;
    ++n;
  }
  return std::sqrt(sum / static_cast<double>(n));
}

void BM_DxtEncode_Jy(benchmark::State& state) {
  // Argument 5 selects DXT5 from the RGBA texture; any other, here 1, selects DXT1 from RGB.
  const bool dxt5 = state.range(0) == 5;
  Jy::Dxt::initialize();
  std::unique_ptr<Jy::PlaneTexture> last;
  for (auto _ : state) {
    // Building and filling the texture is timed along with compressToDxt.
    last = texture(dxt5 ? Jy::PixelFormat::R8G8B8A8 : Jy::PixelFormat::R8G8B8);
    last->compressToDxt();
    benchmark::DoNotOptimize(last->pixels);
  }
  // Only the last iteration's blocks are measured, and libsquish decodes them, so both encoders
  // are judged by one decoder.
  state.counters["rmse"] = rmse(squishDecode(last->pixels, dxt5), dxt5);
}

void BM_DxtEncode_Squish(benchmark::State& state) {
  const bool dxt5 = state.range(0) == 5;
  const int flags = dxt5 ? squish::kDxt5 : squish::kDxt1;
  std::vector<std::uint8_t> rgba = picture();
  if (!dxt5) {
    // Alpha is set to 255 so that, as with the engine's RGB texture, it varies nowhere in the DXT1
    // input.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  }
  std::vector<std::uint8_t> blocks(
      static_cast<std::size_t>(squish::GetStorageRequirements(kEdge, kEdge, flags)));
  for (auto _ : state) {
    squish::CompressImage(rgba.data(), kEdge, kEdge, blocks.data(), flags);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["rmse"] = rmse(squishDecode(blocks.data(), dxt5), dxt5);
}

// Engine blocks of the picture, for the decoders.
const std::vector<std::uint8_t>& blocksOf(bool dxt5) {
  // One cache for each format, index 1 for DXT5; an empty vector means that format is not encoded
  // yet.
  static std::vector<std::uint8_t> cache[2];
  auto& blocks = cache[dxt5 ? 1 : 0];
  if (blocks.empty()) {
    Jy::Dxt::initialize();
    auto t = texture(dxt5 ? Jy::PixelFormat::R8G8B8A8 : Jy::PixelFormat::R8G8B8);
    t->compressToDxt();
    // After compressToDxt, pixelsSizeInBytes gives the block size copied here.
    blocks.assign(t->pixels, t->pixels + t->pixelsSizeInBytes());
  }
  return blocks;
}

void BM_DxtDecode_Jy(benchmark::State& state) {
  const bool dxt5 = state.range(0) == 5;
  const auto& blocks = blocksOf(dxt5);
  std::unique_ptr<Jy::PlaneTexture> last;
  for (auto _ : state) {
    last = std::make_unique<Jy::PlaneTexture>();
    // The blocks go into a fresh texture each iteration, and decompress converts them there.
    last->createPixels(kEdge, kEdge, dxt5 ? Jy::PixelFormat::Dxt5 : Jy::PixelFormat::Dxt1, 1);
    std::memcpy(last->pixels, blocks.data(), blocks.size());
    last->decompress();
    benchmark::DoNotOptimize(last->pixels);
  }
  const std::vector<std::uint8_t> theirs = squishDecode(blocks.data(), dxt5);
  std::int64_t differing = 0;
  // Engine pixels are compared as 3 bytes for DXT1 and 4 for DXT5, against the first bytes of each
  // 4-byte libsquish pixel.
  const std::int32_t size = dxt5 ? 4 : 3;
  for (std::int64_t i = 0; i < std::int64_t{kEdge} * kEdge; ++i) {
    if (std::memcmp(last->pixels + i * size, &theirs[static_cast<std::size_t>(i) * 4],
                    static_cast<std::size_t>(size)) != 0)
      ++differing;
  }
  state.counters["differing"] = static_cast<double>(differing);
}

void BM_DxtDecode_Squish(benchmark::State& state) {
  const bool dxt5 = state.range(0) == 5;
  const auto& blocks = blocksOf(dxt5);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kEdge) * kEdge * 4);
  for (auto _ : state) {
    // Decodes into one buffer allocated before the loop; no counter is reported.
    squish::DecompressImage(rgba.data(), kEdge, kEdge, blocks.data(), dxt5 ? squish::kDxt5 : squish::kDxt1);
    benchmark::DoNotOptimize(rgba.data());
  }
}

}  // namespace

// Arguments 1 and 5 select DXT1 and DXT5 in each benchmark.
BENCHMARK(BM_DxtEncode_Jy)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxtEncode_Squish)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxtDecode_Jy)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxtDecode_Squish)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
