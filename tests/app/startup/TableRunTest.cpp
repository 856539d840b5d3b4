// The program plays a table folder headless: the demo table's folder as
// the build writes it, a folder without a table, and a table whose script
// lacks an object every table needs.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/demotable/DemoTable.h"

namespace {

// Frames the checked-in demo game takes, its game over included.
constexpr int kDemoGameFrames = 2800;

std::string readFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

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
  int run(const std::string& table, const std::string& frames, std::string& output,
          const std::string& extra = "") {
    const std::string outFile = dir_ + "/out.txt";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 DISPLAY= WAYLAND_DISPLAY= HOME='" + dir_ +
                                "' '" + PINBALL_PROGRAM + "' --headless --frames " + frames + " --table '" +
                                table + "' " + extra + " > '" + outFile + "' 2>&1";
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

  // The demo game's recording replayed for `frames` frames with the trace
  // and the last picture written; false when the run failed.
  struct Replay {
    std::string trace;
    std::string shot;
  };
  bool replay(int index, const std::string& frames, Replay& out, std::string& output,
              const std::string& extra = "") {
    const std::string trace = dir_ + "/trace" + std::to_string(index) + ".txt";
    const std::string shot = dir_ + "/shot" + std::to_string(index) + ".png";
    const int status = run(PINBALL_DEMO_TABLE, frames, output,
                           "--size 180x320 --input '" PINBALL_DEMO_RECORDING "' --trace '" + trace +
                               "' --screenshot '" + shot + "'" + extra);
    out = {readFile(trace), readFile(shot)};
    return status == 0;
  }

  std::string dir_;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// One trace line's fields.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  for (char c : line) {
    if (c == ' ' || c == '[' || c == ']') {
      if (!field.empty()) out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) out.push_back(field);
  return out;
}

float fromBits(const std::string& hex) {
  const auto value = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
  float out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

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

// The flippers' pressures the recording holds from each frame on.
struct Presses {
  std::vector<std::pair<int, std::pair<bool, bool>>> from;
  std::pair<bool, bool> at(int frame) const {
    std::pair<bool, bool> held{false, false};
    for (const auto& [start, state] : from) {
      if (start > frame) break;
      held = state;
    }
    return held;
  }
};

Presses pressesOf(const std::string& recording) {
  Presses out;
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = fields(line);
    if (f.size() != 8 || f[0] == "#") continue;
    out.from.push_back({std::stoi(f[0]), {std::stof(f[1]) > 0.5f, std::stof(f[2]) > 0.5f}});
  }
  return out;
}

// The checked-in recording plays a whole game on the demo table: the game
// starts, the plunger sends each of the three balls up the lane, the
// slingshots and bumpers kick it, both flippers throw it back up the table,
// each ball drains, and the game ends with points. Two runs trace every
// frame and draw the last one the same, bit for bit.
TEST_F(TableRun, TheRecordedDemoGameReplaysTheSameEveryRun) {
  const std::string frames = std::to_string(kDemoGameFrames);
  Replay runs[2];
  std::string output;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(replay(i, frames, runs[i], output)) << output;
  EXPECT_EQ(runs[0].trace, runs[1].trace);
  EXPECT_FALSE(runs[0].shot.empty());
  EXPECT_EQ(runs[0].shot, runs[1].shot);
  EXPECT_NE(output.find(", game over\n"), std::string::npos) << output;

  // What the trace shows of the game: the running game counts its balls
  // down from 3 (the ball in play counts), each going up the lane at least
  // once; a flipper pressed while the ball lies on its bat throws the ball
  // up the table; the kickers score; the game ends over with points.
  const Presses presses = pressesOf(readFile(PINBALL_DEMO_RECORDING));
  // The demo table's flipper hinges, left and right, and their bats' reach.
  const float hingeX[2] = {0.17f, 0.35f};
  const float hingeZ = 0.9f;
  const float reach = 0.09f;
  int launchesPerBallsLeft[4] = {};
  int flips[2] = {};
  int kicks = 0;
  bool wasUp = false, over = false;
  float lastVz = 0.0f;
  long long lastScore = 0, finalScore = 0;
  for (const std::string& line : lines(runs[0].trace)) {
    const std::vector<std::string> f = fields(line);
    if (f.size() < 15 || f[0] == "#" || f[2] != "0") continue;
    const float x = fromBits(f[3]), z = fromBits(f[5]), vz = fromBits(f[8]);
    const bool up = x > 0.485f && z < 0.5f;
    const int ballsLeft = std::stoi(f[11]);
    if (f[10] == "1" && ballsLeft >= 1 && ballsLeft <= 3 && up && !wasUp) ++launchesPerBallsLeft[ballsLeft];
    wasUp = up;
    const std::pair<bool, bool> held = presses.at(std::stoi(f[0]));
    for (int side = 0; side < 2; ++side) {
      const bool pressed = side == 0 ? held.first : held.second;
      const float along = side == 0 ? x - hingeX[0] : hingeX[1] - x;
      const bool onBat = along > -0.01f && along < reach && z > hingeZ - 0.1f && z < hingeZ + 0.05f;
      if (pressed && onBat && lastVz > -0.5f && vz < -1.0f) ++flips[side];
    }
    lastVz = vz;
    const long long score = std::stoll(f[9]);
    // A kick scores 100; the spinner's turns and stop score less.
    if (score - lastScore >= 100) ++kicks;
    lastScore = score;
    finalScore = score;
    if (f[14] == "1") over = true;
  }
  for (int ballsLeft = 1; ballsLeft <= 3; ++ballsLeft)
    EXPECT_GE(launchesPerBallsLeft[ballsLeft], 1) << ballsLeft;
  EXPECT_GE(flips[0], 1) << "the left flipper never threw the ball";
  EXPECT_GE(flips[1], 1) << "the right flipper never threw the ball";
  EXPECT_GE(kicks, 2);
  EXPECT_GT(finalScore, 0);
  EXPECT_TRUE(over);
}

// The same run with the game-state switch's loader slowed, as on a loaded
// machine: every frame's trace and picture are the same, for the frame
// clock and the input alone decide them.
TEST_F(TableRun, TheRecordedDemoGameReplaysTheSameWithASlowLoader) {
  Replay runs[2];
  std::string output;
  ASSERT_TRUE(replay(0, "400", runs[0], output)) << output;
  ASSERT_TRUE(replay(1, "400", runs[1], output, " --slow-loader 150")) << output;
  ASSERT_FALSE(runs[0].trace.empty());
  EXPECT_EQ(runs[0].trace, runs[1].trace);
  EXPECT_EQ(runs[0].shot, runs[1].shot);
}

// The camera the player chooses with the view button is the next run's:
// the same recorded launch, played before and after a run whose player
// pressed the view button once the ball was in play, ends on another
// picture. Each run keeps the profile in the test's home folder.
TEST_F(TableRun, TheViewButtonsChoiceIsTheNextRunsCamera) {
  const std::string launch = dir_ + "/launch.txt";
  const std::string press = dir_ + "/press.txt";
  const std::string header = "pinball-input 1\n# frame left right launch nudge-x nudge-y start view\n";
  std::ofstream(launch, std::ios::binary) << header << "30 0 0 1 0 0 0 0\n40 0 0 0 0 0 0 0\n";
  std::ofstream(press, std::ios::binary) << header
                                         << "30 0 0 1 0 0 0 0\n40 0 0 0 0 0 0 0\n100 0 0 0 0 0 0 1\n"
                                            "106 0 0 0 0 0 0 0\n";
  std::string output;
  const auto launchRun = [&](const std::string& shot) {
    const int status = run(PINBALL_DEMO_TABLE, "150", output,
                           "--size 180x320 --input '" + launch + "' --screenshot '" + shot + "'");
    EXPECT_EQ(status, 0) << output;
    return readFile(shot);
  };
  // What a run keeps for the next one without a choice changes no picture.
  const std::string first = launchRun(dir_ + "/first.png");
  const std::string before = launchRun(dir_ + "/before.png");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, before);
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "150", output, "--size 180x320 --input '" + press + "'"), 0) << output;
  const std::string after = launchRun(dir_ + "/after.png");
  EXPECT_NE(before, after);
}

// Pushes from the player's input reach the table's nudge manager: each
// counts, and past its limit of three the table tilts; the run still ends
// cleanly.
TEST_F(TableRun, NudgesFromTheInputCountAndTiltTheTablePastItsLimit) {
  struct Case {
    int nudges;
    const char* line;
  };
  for (const Case c : {Case{0, "pinball: table: nudges 0\n"}, Case{2, "pinball: table: nudges 2\n"},
                       Case{6, "pinball: table: nudges 6, tilted\n"}}) {
    SCOPED_TRACE(c.nudges);
    // The ball is launched, then pushed every 30 frames, sideways and up
    // the table in turn, each push held for three frames.
    std::string recording = "pinball-input 1\n0 0 0 0 0 0 0 0\n30 0 0 1 0 0 0 0\n31 0 0 0 0 0 0 0\n";
    for (int i = 0; i < c.nudges; ++i) {
      const int frame = 60 + 30 * i;
      recording += std::to_string(frame) + (i % 2 == 0 ? " 0 0 0 1 0 0 0\n" : " 0 0 0 0 1 0 0\n");
      recording += std::to_string(frame + 3) + " 0 0 0 0 0 0 0\n";
    }
    const std::string input = dir_ + "/nudges.txt";
    std::ofstream(input, std::ios::binary) << recording;
    std::string output;
    ASSERT_EQ(run(PINBALL_DEMO_TABLE, "300", output, "--input '" + input + "'"), 0) << output;
    EXPECT_NE(output.find(c.line), std::string::npos) << output;
  }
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
