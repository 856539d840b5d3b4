// Table loading: the demo table through the table host (its three model
// files, the ball repository, physics blocks read into bodies, nodes
// claimed and registered, static bodies for the rest, lamps, digits and
// trophies found, then shut down) beside loading the same three model
// files as plain models with their physics blocks left out, so the host's
// share of a table load can be read off the ratio.

#include <benchmark/benchmark.h>

#include <string>

#include "content/TableInfo.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/scene/Model.h"
#include "shell/Applet.h"
#include "shell/BlockObstackAllocator.h"
#include "table/Ball.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/table/TableTestSupport.h"
#include "tools/demotable/DemoTable.h"

namespace {

const std::string kGfx = "tables/demo/gfx/";

void dropPhysics(JyTool::Node& node) {
  node.appBlock.clear();
  for (JyTool::Node& child : node.children) dropPhysics(child);
}

JyTool::ModelFile withoutPhysics(JyTool::ModelFile file) {
  dropPhysics(file.root);
  return file;
}

// The demo table's files, with and without physics blocks, in memory.
class DemoFiles {
 public:
  DemoFiles() {
    Jy::TypeInfo::update();
    Jy::Log::update();
    info.dataPath = "tables/demo/";
    info.gfxPath = kGfx.c_str();
    info.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    files.put(kGfx + "table.jym", JyTool::writeModel(DemoTable::tableModel()));
    for (const DemoTable::ContentFile& file : DemoTable::lookFiles()) {
      files.put("tables/demo/" + file.path, file.bytes);
      files.put("plain/" + file.path.substr(file.path.find('/') + 1), file.bytes);
    }
    files.put(kGfx + "score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    files.put(kGfx + "ball.jym", JyTool::writeModel(DemoTable::ballModel(1)));
    files.put(kGfx + "toy.jya", JyaWriter::write(DemoTable::toyAnimation("flipper_left")));
    files.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel(3, 2)));
    files.put("data/gui.jyp|gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation()));
    files.put("plain/table.jym", JyTool::writeModel(withoutPhysics(DemoTable::tableModel())));
    files.put("plain/score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    files.put("plain/ball.jym", JyTool::writeModel(withoutPhysics(DemoTable::ballModel(1))));
  }
  JyTest::FakeFileSystem files;
  TableInfo info;
};

DemoFiles& demoFiles() {
  static DemoFiles files;
  return files;
}

void BM_TableLoad_Host(benchmark::State& state) {
  DemoFiles& demo = demoFiles();
  for (auto _ : state) {
    {
      Jy::LoadRepository loads;
      Jy::UploadRepository uploads;
      TableTest::TestTable table(&demo.info, &loads);
      table.addToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
      table.addModelRepository(Jy::PureString("ball.jym"));
      if (!loads.load_(nullptr, false)) state.SkipWithError("the demo table did not load");
      Ball ball;
      if (!table.add(Jy::PureString("ball.jym"), ball) || !table.initialize(uploads) ||
          !table.postInitialize())
        state.SkipWithError("the demo table did not initialise");
      benchmark::DoNotOptimize(table.staticBodies.count);
      table.shutdown();
    }
    // The game's allocator is emptied once its table is gone, as between
    // games.
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
    demo.files.calls.clear();
  }
}

void BM_TableLoad_PlainModels(benchmark::State& state) {
  DemoFiles& demo = demoFiles();
  for (auto _ : state) {
    Jy::LoadRepository loads;
    Jy::Fp::Model table, score, ball;
    loads.add(Jy::PureString("plain/table.jym"), table);
    loads.add(Jy::PureString("plain/score.jym"), score);
    loads.add(Jy::PureString("plain/ball.jym"), ball);
    if (!loads.load_(nullptr, false)) state.SkipWithError("the plain models did not load");
    benchmark::DoNotOptimize(table.spaces.count);
    demo.files.calls.clear();
  }
}

BENCHMARK(BM_TableLoad_Host)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableLoad_PlainModels)->Unit(benchmark::kMicrosecond);

}  // namespace
