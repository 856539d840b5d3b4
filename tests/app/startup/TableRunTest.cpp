// The program plays a table folder headless: the demo table's folder as
// the build writes it, a folder without a table, and a table whose script
// lacks an object every table needs.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/demotable/DemoTable.h"

namespace {

class TableRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pinball_table_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the program headless on the table folder; its output lands in
  // `output`.
  int run(const std::string& table, const std::string& frames, std::string& output) {
    const std::string outFile = dir_ + "/out.txt";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 DISPLAY= WAYLAND_DISPLAY= HOME='" + dir_ +
                                "' '" + PINBALL_PROGRAM + "' --headless --frames " + frames + " --table '" +
                                table + "' > '" + outFile + "' 2>&1";
    const int status = std::system(command.c_str());
    output.clear();
    if (FILE* f = std::fopen(outFile.c_str(), "rb")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) output.append(buffer, n);
      std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(TableRun, TheDemoTablePlaysItsGameTheSameWayEveryRun) {
  std::string first;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "240", first), 0) << first;
  EXPECT_NE(first.find("pinball: game state: table"), std::string::npos) << first;
  // The table starts a one-player game of three balls; nothing launches.
  EXPECT_NE(first.find("pinball: table: score 0, balls left 3, players 1\n"), std::string::npos) << first;
  std::string second;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "240", second), 0) << second;
  EXPECT_EQ(first, second);
}

TEST_F(TableRun, AFolderWithoutATableEndsTheRunWithTheReason) {
  std::string output;
  EXPECT_EQ(run(dir_ + "/none", "30", output), 1) << output;
  EXPECT_NE(output.find("has no readable meta/table.cfg"), std::string::npos) << output;
  EXPECT_EQ(output.find("game state: table"), std::string::npos) << output;
}

TEST_F(TableRun, AScriptWithoutARequiredObjectEndsTheRunWithTheReason) {
  std::string error;
  ASSERT_TRUE(DemoTable::writeDemoTable(dir_ + "/demo", error)) << error;
  // The game's script without the playfield lacks the stuck-ball barrier.
  std::ofstream(dir_ + "/demo/table/game/VX/skeleton_00.py", std::ios::binary)
      << DemoTable::gameScript(3, false);
  std::string output;
  EXPECT_EQ(run(dir_ + "/demo/table", "30", output), 1) << output;
  EXPECT_NE(output.find("the table script has no \"StickBarrier\" object"), std::string::npos) << output;
}

}  // namespace
