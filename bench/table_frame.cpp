// One frame of the demo table: the host's whole step (animations, lamps,
// the model's effects, the shake, the physics substeps, the display, the
// scores and the attachments) beside the bare physics step of the same
// world, with 1 and 8 balls rolling, so the host's cost per frame can be
// read off the ratio.

#include <benchmark/benchmark.h>

#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "tests/table/DemoTableRig.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The demo table loaded with `ballCount` balls spread over the playfield and
// a node turning after the first.
class DemoTableWorld {
 public:
  explicit DemoTableWorld(int ballCount) {
    Jy::TypeInfo::update();
    Jy::Log::update();
    ok = rig.load(ballCount) && rig.initialize() &&
         rig.table->attachToBall(0, Jy::PureString("tilt"), Table::attachFaceBall, 0.5f);
    restart();
  }

  // Every ball back high on the playfield, rolling.
  void restart() {
    for (int i = 0; i < 8 && rig.balls[i] != nullptr; ++i) {
      rig.balls[i]->position = Jy::Point3_float(0.05f + 0.05f * static_cast<float>(i), 0.0135f, 0.15f);
      rig.balls[i]->velocity = Jy::Vector3_float(0.3f, 0.0f, 0.5f);
    }
  }
  Table& table() { return *rig.table; }

  TableTest::DemoTableRig rig;
  bool ok = false;
};

void BM_TableFrame_Host(benchmark::State& state) {
  DemoTableWorld world(static_cast<int>(state.range(0)));
  if (!world.ok) state.SkipWithError("the demo table did not load");
  int frames = 0;
  for (auto _ : state) {
    bool stepped = false;
    bool frozen = false;
    world.table().process(kFrame, false, stepped, frozen);
    benchmark::DoNotOptimize(stepped);
    if (++frames == 120) {
      frames = 0;
      world.restart();
    }
  }
}

void BM_TableFrame_BarePhysics(benchmark::State& state) {
  DemoTableWorld world(static_cast<int>(state.range(0)));
  if (!world.ok) state.SkipWithError("the demo table did not load");
  int frames = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.table().physicsScene.step(kFrame));
    if (++frames == 120) {
      frames = 0;
      world.restart();
    }
  }
}

BENCHMARK(BM_TableFrame_Host)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFrame_BarePhysics)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
