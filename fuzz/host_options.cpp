// The host's command line: arbitrary argument vectors must give either a
// clean error or options within their documented ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "host/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JyFuzz::guard([&] {
    if (size == 0) return;
    const bool display = (data[0] & 1) != 0;
    // The rest is the arguments, separated by NUL bytes.
    std::vector<std::string> args{"pinball"};
    std::string current;
    for (size_t i = 1; i < size && args.size() < 64; ++i) {
      if (data[i] == 0) {
        args.push_back(current);
        current.clear();
      } else {
        current.push_back(static_cast<char>(data[i]));
      }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());

    const Host::OptionsResult result =
        Host::parseOptions(static_cast<int>(argv.size()), argv.data(), display);
    if (!result.ok) {
      if (result.error.empty()) __builtin_trap();
      return;
    }
    const Host::Options& o = result.options;
    if (o.width < 1 || o.height < 1 || o.width > Host::kMaxSurfaceEdge || o.height > Host::kMaxSurfaceEdge) {
      __builtin_trap();
    }
    if (!display && !o.headless) __builtin_trap();
    // A headless run without a limit is only ever asked for (--frames 0).
    if (o.headless && o.frames == 0 && !o.frameLimitGiven) __builtin_trap();
    // Every path is taken from the working directory: absolute.
    for (const std::string* path :
         {&o.screenshotPath, &o.viewModelPath, &o.tablePath, &o.inputPath, &o.recordPath, &o.tracePath}) {
      if (!path->empty() && path->front() != '/') __builtin_trap();
    }
    if (!o.screenshotPath.empty() && o.screenshotPath.size() <= 4) __builtin_trap();
    if (!o.screenshotFrames.empty() && o.screenshotPath.empty()) __builtin_trap();
    if (o.screenshotFrames.size() > Host::kMaxScreenshotFrames) __builtin_trap();
    for (std::size_t i = 1; i < o.screenshotFrames.size(); ++i) {
      if (o.screenshotFrames[i - 1] >= o.screenshotFrames[i]) __builtin_trap();
    }
    // A headless replay without --frames learns its length from the
    // recording, which the run checks the pictures against once read.
    const bool lengthKnown = o.frameLimitGiven || o.inputPath.empty();
    if (o.headless && lengthKnown && !o.screenshotFrames.empty() && o.screenshotFrames.back() >= o.frames)
      __builtin_trap();
    if (o.frameTimesMicroseconds.size() > Host::kMaxFrameTimes) __builtin_trap();
    if (!o.frameTimesMicroseconds.empty() && !o.headless) __builtin_trap();
    for (std::uint32_t us : o.frameTimesMicroseconds) {
      if (us > Host::kMaxFrameTimeMilliseconds * 1000) __builtin_trap();
    }
  });
  return 0;
}
