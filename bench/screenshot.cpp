// The screenshot writer (row flip, encode, checked write, rename) beside the
// stb library's own PNG file writer with its vertical flip, on a frame of the
// default size.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "host/Screenshot.h"

namespace {

// Something like a rendered frame: smooth gradients with a few hard edges.
Host::FrameImage sampleFrame() {
  Host::FrameImage frame;
  frame.resizeTo(540, 960);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * frame.width + x) * 4;
      const bool ball = (x - 270) * (x - 270) + (y - 600) * (y - 600) < 40 * 40;
      frame.rgba[i] = ball ? 230 : static_cast<std::uint8_t>(x * 255 / frame.width);
      frame.rgba[i + 1] = ball ? 230 : static_cast<std::uint8_t>(y * 255 / frame.height);
      frame.rgba[i + 2] = static_cast<std::uint8_t>(((x / 60) + (y / 60)) % 2 ? 40 : 90);
      frame.rgba[i + 3] = 255;
    }
  }
  return frame;
}

const std::string kOurs = "/tmp/bench_screenshot_ours.png";
const std::string kStb = "/tmp/bench_screenshot_stb.png";

void BM_HostWritePng(benchmark::State& state) {
  const Host::FrameImage frame = sampleFrame();
  std::string error;
  for (auto _ : state) {
    if (!Host::writePng(frame, kOurs, error)) state.SkipWithError(error.c_str());
  }
  std::remove(kOurs.c_str());
}
BENCHMARK(BM_HostWritePng)->Unit(benchmark::kMillisecond);

void BM_StbWritePngFlipped(benchmark::State& state) {
  const Host::FrameImage frame = sampleFrame();
  stbi_flip_vertically_on_write(1);
  for (auto _ : state) {
    if (!stbi_write_png(kStb.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4)) {
      state.SkipWithError("stbi_write_png failed");
    }
  }
  stbi_flip_vertically_on_write(0);
  std::remove(kStb.c_str());
}
BENCHMARK(BM_StbWritePngFlipped)->Unit(benchmark::kMillisecond);

}  // namespace
