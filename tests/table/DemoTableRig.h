#pragma once

// The demo table's files in a fake file system and one host that loads them
// headless, for the tests and benchmarks of the running host (frame,
// cameras, rendering, gadgets).

#include <memory>
#include <string>

#include "content/TableInfo.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "shell/Applet.h"
#include "shell/BlockObstackAllocator.h"
#include "table/Ball.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/table/TableTestSupport.h"
#include "tools/demotable/DemoTable.h"

namespace TableTest {

// The host type is the plain test host unless a test needs another one.
template <class Host>
class DemoTableRigOf {
 public:
  static constexpr const char* gfx = "tables/demo/gfx/";

  DemoTableRigOf() {
    info.dataPath = "tables/demo/";
    info.gfxPath = gfx;
    info.name = "demo";
    info.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    const std::string folder = gfx;
    files.put(folder + "table.jym", JyTool::writeModel(DemoTable::tableModel()));
    for (const DemoTable::ContentFile& file : DemoTable::lookFiles())
      files.put(std::string("tables/demo/") + file.path, file.bytes);
    files.put(folder + "score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    files.put(folder + "ball.jym", JyTool::writeModel(DemoTable::ballModel(1)));
    files.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel(3, 2)));
    files.put("data/gui.jyp|gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation()));
    table = std::make_unique<Host>(&info, &loads);
  }
  ~DemoTableRigOf() {
    for (std::unique_ptr<Ball>& ball : balls) ball.reset();
    table.reset();
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
  }
  DemoTableRigOf(const DemoTableRigOf&) = delete;
  DemoTableRigOf& operator=(const DemoTableRigOf&) = delete;

  // Loads the files; registers `ballCount` balls (kept here) before the host
  // initialises.
  bool load(int ballCount = 0) {
    table->addToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    table->addModelRepository(Jy::PureString("ball.jym"));
    if (!loads.load_(nullptr, false)) return false;
    // The textures after the files, as the game flow's change loads them.
    if (!Jy::bitmapRepository.loadTextures_(nullptr, true)) return false;
    for (int i = 0; i < ballCount; ++i) {
      balls[i] = std::make_unique<Ball>();
      if (!table->add(Jy::PureString("ball.jym"), *balls[i])) return false;
    }
    return true;
  }
  bool initialize() { return table->initialize(uploads) && table->postInitialize(); }

  Jy::Fp::Space& node(const char* name) const {
    return table->tableModel.getSpaceByName(Jy::PureString(name));
  }

  JyTest::FakeFileSystem files;
  TableInfo info;
  Jy::LoadRepository loads;
  Jy::UploadRepository uploads;
  std::unique_ptr<Ball> balls[8];
  std::unique_ptr<Host> table;
};

using DemoTableRig = DemoTableRigOf<TestTable>;

}  // namespace TableTest
