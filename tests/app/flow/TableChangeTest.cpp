// A change from one table to another through the game's switch: the next
// table loads while the current one still runs, then the current one goes.
// Each table's dot-matrix pictures live in its own device's store, so the
// old table's store goes with it once the new one has loaded, and neither
// table's pictures ever point into freed blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/flow/GameFlowObject_Table.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixImageRepository.h"
#include "dmd/DotMatrixMovie.h"
#include "jy/core/EngineClock.h"
#include "jy/core/TypeInfo.h"
#include "rvn/RVNInterface.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "table/PlayTable.h"
#include "tools/demotable/DemoTable.h"
#include "tools/dmd/DotMatrixFileWriter.h"

namespace {

// The demo table's launch show with every lit dot half lit: other pictures.
JyTool::DotMatrixMovieArt dimmedLaunch() {
  JyTool::DotMatrixMovieArt movie = DemoTable::launchMovie();
  for (JyTool::DotMatrixPicture& frame : movie.frames) {
    for (std::uint8_t& dot : frame.dots) dot = dot == 2 ? 1 : dot;
  }
  return movie;
}

// A demo table below the test's temporary folder with that launch show:
// written, or copied from the root of one written before (writing the
// table's pictures again would take as long again).
std::string WriteDemoTable(const std::string& name, const JyTool::DotMatrixMovieArt& launch,
                           const std::string& copyOf = "") {
  const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / name;
  if (copyOf.empty()) {
    std::string error;
    EXPECT_TRUE(DemoTable::writeDemoTable(root.string(), error)) << error;
  } else {
    std::error_code failed;
    std::filesystem::remove_all(root, failed);
    std::filesystem::copy(std::filesystem::path(copyOf).parent_path(), root,
                          std::filesystem::copy_options::recursive, failed);
    EXPECT_FALSE(failed) << "the demo table copies to " << root << ": " << failed.message();
  }
  const std::vector<std::uint8_t> bytes = JyTool::encodeMovie(launch);
  std::ofstream(root / "table" / "dotmatrix" / "launch.dmm", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return (root / "table").string();
}

const DotMatrixDevice& DeviceOfCurrentTable() {
  auto* state = static_cast<GameFlowObject_Table*>(gameFlow.current());
  return state->GetTable(0)->GetHost()->dotMatrixDevice;
}

// The device's launch show shows the art, dot for dot.
void ExpectLaunchShow(const DotMatrixDevice& device, const JyTool::DotMatrixMovieArt& art) {
  const DotMatrixMovie* launch = nullptr;
  for (std::int32_t i = 0; i < device.movieCount(); ++i) {
    if (device.movie(i).frameCount() == DemoTable::launchFrames) launch = &device.movie(i);
  }
  ASSERT_NE(launch, nullptr);
  for (std::int32_t f = 0; f < launch->frameCount(); ++f) {
    const DotMatrixImage& frame = launch->frame(f);
    const JyTool::DotMatrixPicture& picture = art.frames[static_cast<std::size_t>(f)];
    ASSERT_EQ(frame.width(), picture.width);
    ASSERT_EQ(frame.height(), picture.height);
    std::int32_t differing = 0;
    for (std::int32_t y = 0; y < picture.height; ++y) {
      for (std::int32_t x = 0; x < picture.width; ++x)
        differing += frame.dot(x, y) != picture.at(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "frame " << f;
  }
}

class TableChange : public ::testing::Test {
 protected:
  void SetUp() override {
    Jy::TypeInfo::update();
    RegisterTableScriptTypes();
    gApplet.mGameDataPath = "";
    gameFlow.setCompleteChangesAtOnce(true);
  }
  void TearDown() override {
    gameFlow.release();
    gameFlow.setCompleteChangesAtOnce(false);
  }

  // Changes to the table in the folder and runs frames until it is current.
  void ChangeTo(const std::string& folder) {
    GameFlowObject_Table* next = GameFlowObject_Table::CreateForFolder(folder);
    gameFlow.changeTo(next);
    for (int frame = 0; frame < 20 && gameFlow.current() != next; ++frame) gameFlow.process(1.0f / 60.0f);
    ASSERT_EQ(gameFlow.current(), next);
    ASSERT_EQ(next->GetLoadError().length, 0);
  }

  Jy::ScopedVirtualClock clock{Jy::BigTime::fromSeconds(5)};
  // The program's host interface, as its start-up makes it: the ball
  // manager writes the game's score on the display through it.
  struct HostInterface {
    HostInterface() { VXInterface::CreateInterface<RVNInterface>(); }
    ~HostInterface() { VXInterface::DestroyInterface(); }
  } hostInterface;
};

TEST_F(TableChange, EachTablesPicturesStayWholeAndTheOldTablesStoreGoesWithIt) {
  const JyTool::DotMatrixMovieArt bright = DemoTable::launchMovie();
  const JyTool::DotMatrixMovieArt dim = dimmedLaunch();
  const std::string first = WriteDemoTable("table_change_first", bright);
  const std::string second = WriteDemoTable("table_change_second", dim, first);
  const std::int32_t before = DotMatrixImageRepository::blocksInAllStores();

  ChangeTo(first);
  const std::int32_t firstBlocks = DeviceOfCurrentTable().imageStore().blockCount();
  EXPECT_GT(firstBlocks, DemoTable::launchFrames);
  EXPECT_EQ(DotMatrixImageRepository::blocksInAllStores(), before + firstBlocks);
  ExpectLaunchShow(DeviceOfCurrentTable(), bright);

  for (const auto& [folder, art] : {std::pair{second, dim}, std::pair{first, bright}}) {
    SCOPED_TRACE(folder);
    ChangeTo(folder);
    // The old table's store is gone; the new one holds only its own blocks.
    EXPECT_EQ(DotMatrixImageRepository::blocksInAllStores(),
              before + DeviceOfCurrentTable().imageStore().blockCount());
    ExpectLaunchShow(DeviceOfCurrentTable(), art);
    for (int frame = 0; frame < 5; ++frame) gameFlow.process(1.0f / 60.0f);
  }
  EXPECT_EQ(DeviceOfCurrentTable().imageStore().blockCount(), firstBlocks);
  gameFlow.release();
  EXPECT_EQ(DotMatrixImageRepository::blocksInAllStores(), before);
}

}  // namespace
