// The running demo game's stored state: writing the whole record (the host's
// physics, every player's script state, the buttons, the tweaks and the
// statistics) and restoring it, beside a memcpy of the same bytes, so the
// cost of suspend and resume over the bare copy can be read off the ratio.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platformlib/io/DataBuffer.h"
#include "rvn/runtime/TableSystemTypes.h"
#include "rvn/runtime/VXTable.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

// The demo game with its ball in play.
class StoredGame {
 public:
  StoredGame()
      : rig((RegisterTableSystemTypes(), std::filesystem::temp_directory_path() / "bench_stored_state")) {
    if (!rig.Ok()) return;
    rig.Frame();
    rig.Place(0, Jy::Point3_float(0.3f, 0.05f, 0.4f));
    for (int frame = 0; frame < 30; ++frame) rig.Frame();
    DataBufferIOHandler out(buffer);
    ok = rig.table->GetStoredState(out, true);
    length = out.GetPosition();
  }
  BallsTest::DemoGameRig rig;
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer{new PlatformLib::DataBuffer(512 * 1024)};
  std::uint32_t length = 0;
  bool ok = false;
};

StoredGame& Game() {
  static StoredGame game;
  return game;
}

void BM_StoredState_Store(benchmark::State& state) {
  StoredGame& game = Game();
  if (!game.ok) state.SkipWithError("the demo game did not store");
  for (auto _ : state) {
    DataBufferIOHandler out(game.buffer);
    benchmark::DoNotOptimize(game.rig.table->GetStoredState(out, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * game.length);
}

void BM_StoredState_Restore(benchmark::State& state) {
  StoredGame& game = Game();
  if (!game.ok) state.SkipWithError("the demo game did not store");
  for (auto _ : state) {
    DataBufferIOHandler in = DataBufferIOHandler::ForReading(game.buffer->GetData(), game.length);
    benchmark::DoNotOptimize(game.rig.table->SetStoredState(in, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * game.length);
}

void BM_StoredState_Memcpy(benchmark::State& state) {
  StoredGame& game = Game();
  std::vector<std::uint8_t> copy(game.length);
  for (auto _ : state) {
    std::memcpy(copy.data(), game.buffer->GetData(), game.length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * game.length);
}

BENCHMARK(BM_StoredState_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoredState_Restore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoredState_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
