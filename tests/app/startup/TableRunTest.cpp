// The program plays a table folder headless: the demo table's folder as
// the build writes it, a folder without a table, and a table whose script
// lacks an object every table needs.
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/demotable/DemoTable.h"
#include "tools/guipack/GuiMenuKit.h"

namespace {

using ProgramRun::kDemoGameFrames;

using ProgramRun::fields;
using ProgramRun::fromBits;
using ProgramRun::hex;
using ProgramRun::lines;
using ProgramRun::readFile;
using ProgramRun::TraceFrame;
using ProgramRun::traceFrames;

// The size of the runs whose pictures nobody looks at: their closing lines
// and trace are the same at every size, and the smallest picture is the
// cheapest to draw.
const std::string kTraceOnly = "--size 90x160";

class TableRun : public ProgramRun::Fixture {
 protected:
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
                           "--size 90x160 --input '" PINBALL_DEMO_RECORDING "' --trace '" + trace +
                               "' --screenshot '" + shot + "'" + extra);
    out = {readFile(trace), readFile(shot)};
    return status == 0;
  }
};

// The statistics line of a run's summary that starts with the name.
std::string statisticOf(const std::string& output, const std::string& name) {
  for (const std::string& line : lines(output)) {
    if (line.rfind("pinball: table: " + name + ": ", 0) == 0) return line.substr(16);
  }
  return "";
}

// A run's summary without its statistics lines.
std::string withoutStatistics(const std::string& output) {
  std::string out;
  for (const std::string& line : lines(output)) {
    if (line.find(" (all-time ") == std::string::npos) out += line + "\n";
  }
  return out;
}

TEST_F(TableRun, TheDemoTablePlaysItsGameTheSameWayEveryRun) {
  PINBALL_WHOLE_REPLAY_TEST();
  std::string first;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "240", first, kTraceOnly), 0) << first;
  EXPECT_NE(first.find("pinball: game state: table"), std::string::npos) << first;
  // The table starts a one-player game of three balls; nothing launches.
  EXPECT_NE(first.find("pinball: table: score 0, balls left 3, players 1\n"), std::string::npos) << first;
  std::string second;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "240", second, kTraceOnly), 0) << second;
  // The same but for the audits, which the profile keeps: one game more.
  EXPECT_EQ(withoutStatistics(first), withoutStatistics(second));
  EXPECT_EQ(statisticOf(first, "Games"), "Games: 1 (all-time 1)");
  EXPECT_EQ(statisticOf(second, "Games"), "Games: 2 (all-time 2)");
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
  PINBALL_WHOLE_REPLAY_TEST();
  // Every frame's picture is compared, not only the kept ones.
  const ProgramRun::EveryFrameDrawn everyFrame;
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
  PINBALL_WHOLE_REPLAY_TEST();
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
  // What a run keeps for the next one without a choice changes no picture
  // (the release tree checks it; under the sanitizers the repeat meets no
  // code the pressing run, which also starts from a kept profile, does not).
  const std::string first = launchRun(dir_ + "/first.png");
  ASSERT_FALSE(first.empty());
  std::string before = first;
  if (!ProgramRun::kUnderSanitizers) {
    before = launchRun(dir_ + "/before.png");
    EXPECT_EQ(first, before);
  }
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "150", output, kTraceOnly + " --input '" + press + "'"), 0) << output;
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
  const std::vector<Case> cases = {Case{0, "pinball: table: nudges 0\n"},
                                   Case{2, "pinball: table: nudges 2\n"},
                                   Case{6, "pinball: table: nudges 6, tilted\n"}};
  // Under the sanitizers the tilting run alone: it counts its nudges on the
  // way to the tilt, through the code the others pass.
  for (const Case& c : ProgramRun::kUnderSanitizers ? std::vector<Case>{cases.back()} : cases) {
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
    ASSERT_EQ(run(PINBALL_DEMO_TABLE, "300", output, kTraceOnly + " --input '" + input + "'"), 0) << output;
    EXPECT_NE(output.find(c.line), std::string::npos) << output;
  }
}

// The trace's view projects the world onto each frame's picture: the
// pictures --screenshot-at writes are the traced frames'; the view fills
// the picture and the default camera has the playfield's middle on screen
// and its corners in front of it; and holding the left flipper changes the
// picture only where the trace projects the left flipper's sweep, nowhere
// near the right one's.
TEST_F(TableRun, TheTracedViewProjectsTheTableOntoTheFramesPicture) {
  // The runs compare the pictures of every frame before the flipper moves
  // (in the release tree: under the sanitizers the same code runs undrawn).
  std::optional<ProgramRun::EveryFrameDrawn> everyFrame;
  if (!ProgramRun::kUnderSanitizers) everyFrame.emplace();
  constexpr int kWidth = 270, kHeight = 480;
  const std::string size = "--size " + std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string launch = "pinball-input 1\n19 0 0 1 0 0 0 0\n29 0 0 0 0 0 0 0\n";
  std::ofstream(dir_ + "/launch.txt", std::ios::binary) << launch;
  std::string output;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "320", output,
                size + " --input '" + dir_ + "/launch.txt' --trace '" + dir_ + "/look.txt'"),
            0)
      << output;
  const std::vector<TraceFrame> look = traceFrames(readFile(dir_ + "/look.txt"));
  ASSERT_EQ(look.size(), 320u);

  // The flippers' hinges, and a box about each hinge that holds its bat's
  // sweep (a bat reaches DemoTable::flipperLength from its hinge).
  const float hingeX[2] = {0.17f, 0.35f};
  const float hingeZ = 0.9f;
  const float sweep = DemoTable::flipperLength + 0.015f;
  struct Box {
    float x0, y0, x1, y1;
    bool contains(float x, float y, float margin) const {
      return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
  };
  const auto sweepBox = [&](const TraceFrame& frame, int side, Box& box) {
    box = {1e9f, 1e9f, -1e9f, -1e9f};
    for (float dx : {-sweep, sweep})
      for (float dz : {-sweep, sweep})
        for (float y : {0.0f, 0.06f}) {
          float px = 0.0f, py = 0.0f;
          if (!frame.project(hingeX[side] + dx, y, hingeZ + dz, kHeight, px, py)) return false;
          box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px), std::max(box.y1, py)};
        }
    return box.x0 >= 0.0f && box.y0 >= 0.0f && box.x1 < kWidth && box.y1 < kHeight;
  };
  // A frame where both sweeps are on screen and the ball, up the table, has
  // been far from the flippers for the frames the held one takes to rise.
  constexpr int kRise = 6;
  int chosen = -1;
  for (int f = 60 + kRise; f < static_cast<int>(look.size()) && chosen < 0; ++f) {
    bool fits = true;
    for (int g = f - kRise; g <= f && fits; ++g) {
      Box box;
      fits = look[g].ball && look[g].view && sweepBox(look[g], 0, box) && sweepBox(look[g], 1, box);
      for (int side = 0; side < 2 && fits; ++side)
        fits = std::hypot(look[g].ballX - hingeX[side], look[g].ballZ - hingeZ) > 0.2f;
    }
    if (fits) chosen = f;
  }
  ASSERT_GE(chosen, 0) << "no frame shows both flippers with the ball away from them";
  const TraceFrame& at = look[chosen];
  for (const TraceFrame& frame : look) {
    if (!frame.view) continue;
    EXPECT_EQ(frame.viewport[0], 0);
    EXPECT_EQ(frame.viewport[1], 0);
    EXPECT_EQ(frame.viewport[2], kWidth);
    EXPECT_EQ(frame.viewport[3], kHeight);
  }
  float px = 0.0f, py = 0.0f;
  ASSERT_TRUE(at.project(0.26f, 0.0f, 0.52f, kHeight, px, py));
  EXPECT_TRUE(px >= 0.0f && px < kWidth && py >= 0.0f && py < kHeight) << px << ", " << py;
  for (float x : {0.0f, 0.52f})
    for (float z : {0.0f, 1.04f}) EXPECT_TRUE(at.project(x, 0.0f, z, kHeight, px, py)) << x << ", " << z;

  // The same launch, with and without the left flipper held from a few
  // frames before the chosen one, each writing the chosen frame's picture.
  PictureFile pictures[2];
  for (int held = 0; held < 2; ++held) {
    const std::string name = held ? "held" : "idle";
    std::string recording = launch;
    if (held) recording += std::to_string(chosen - kRise) + " 1 0 0 0 0 0 0\n";
    std::ofstream(dir_ + "/" + name + ".txt", std::ios::binary) << recording;
    const std::string shot = dir_ + "/" + name + ".png";
    ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(chosen + 1), output,
                  size + " --input '" + dir_ + "/" + name + ".txt' --trace '" + dir_ + "/" + name +
                      ".trace' --screenshot '" + shot + "' --screenshot-at " + std::to_string(chosen)),
              0)
        << output;
    const std::string frameShot = dir_ + "/" + name + "-" + std::to_string(chosen) + ".png";
    EXPECT_NE(output.find("pinball: screenshot: " + frameShot + "\n"), std::string::npos) << output;
    std::string error;
    ASSERT_TRUE(pictures[held].load(frameShot, error)) << error;
    ASSERT_EQ(pictures[held].width, kWidth);
    ASSERT_EQ(pictures[held].height, kHeight);
    const std::vector<TraceFrame> trace = traceFrames(readFile(dir_ + "/" + name + ".trace"));
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(chosen + 1));
    EXPECT_EQ(trace[chosen].picture, hex(pictures[held].traceHash()));
    // Until the flipper moves, the runs are the first one.
    if (!ProgramRun::kUnderSanitizers) {
      for (int f = 0; f < chosen - kRise; ++f) EXPECT_EQ(trace[f].picture, look[f].picture) << f;
    }
  }
  Box left, right;
  ASSERT_TRUE(sweepBox(at, 0, left));
  ASSERT_TRUE(sweepBox(at, 1, right));
  int changed = 0, stray = 0, nearRight = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (pictures[0].at(x, y) == pictures[1].at(x, y)) continue;
      ++changed;
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      if (!left.contains(cx, cy, 2.0f)) ++stray;
      if (right.contains(cx, cy, 0.0f) && !left.contains(cx, cy, 2.0f)) ++nearRight;
    }
  }
  EXPECT_GT(changed, 0) << "holding the left flipper changed nothing at frame " << chosen;
  EXPECT_EQ(stray, 0) << changed << " pixels changed at frame " << chosen;
  EXPECT_EQ(nearRight, 0);
}

// The demo table's launcher has a touch plunger where its table.cfg puts
// it, and the table launches when its launch is pressed: a finger pulled
// down the plunger past the launch pressure in one stroke shoots the ball
// up the plunger lane, past the lane sensor; the same stroke beside the
// plunger leaves the ball in the ball house.
TEST_F(TableRun, ATouchPlungerPulledDownLaunchesTheBall) {
  constexpr int kElsewhere = 30, kOnPlunger = 90, kFrames = 180;
  const float* rect = DemoTable::touchPlunger;
  // Down at the top of the rectangle, the next frame near its foot, held
  // there for five frames, then lifted.
  const auto pull = [&](int frame, float x) {
    const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0 0 0";
    const std::string top = std::to_string(rect[1] + 0.05f * rect[3]);
    const std::string foot = std::to_string(rect[1] + 0.95f * rect[3]);
    std::string out = std::to_string(frame) + rest + " T 1 " + std::to_string(x) + " " + top + "\n";
    for (int i = 1; i <= 5; ++i)
      out += std::to_string(frame + i) + rest + " T 1 " + std::to_string(x) + " " + foot + "\n";
    return out + std::to_string(frame + 6) + rest + "\n";
  };
  std::ofstream(dir_ + "/pull.txt", std::ios::binary)
      << "pinball-input 2\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      << pull(kElsewhere, rect[0] / 2.0f) << pull(kOnPlunger, rect[0] + rect[2] / 2.0f);
  std::string output;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(kFrames), output,
                kTraceOnly + " --input '" + dir_ + "/pull.txt' --trace '" + dir_ + "/trace.txt'"),
            0)
      << output;
  const std::vector<TraceFrame> trace = traceFrames(readFile(dir_ + "/trace.txt"));
  ASSERT_EQ(trace.size(), static_cast<std::size_t>(kFrames));
  // The ball house's slab lies from 0.9 to 0.95 down the table, the lane
  // sensor at 0.6.
  const auto inHouse = [](const TraceFrame& f) { return f.ball && f.ballZ > 0.85f && f.ballX > 0.48f; };
  ASSERT_TRUE(inHouse(trace[kElsewhere - 1])) << "the ball is not waiting in the ball house";
  for (int f = kElsewhere; f < kOnPlunger; ++f)
    ASSERT_TRUE(inHouse(trace[f])) << "a pull beside the plunger moved the ball, frame " << f;
  int launched = -1;
  for (int f = kOnPlunger; f < kFrames && launched < 0; ++f)
    if (trace[f].ball && trace[f].ballZ < 0.6f) launched = f;
  EXPECT_GE(launched, 0) << "the pull on the plunger did not launch the ball";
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

// The demo game's recording in the newer format (no gamepad, no keys),
// then `more` (lines of that format).
std::string demoGameThen(const std::string& more) {
  std::string out = "pinball-input 2\n";
  for (const std::string& line : lines(readFile(PINBALL_DEMO_RECORDING))) {
    const std::vector<std::string> f = fields(line);
    if (f.size() != 8 || f[0] == "#") continue;
    out += line + " 0 0 0 0 0 0\n";
  }
  return out + more;
}

// The all-time value of a statistics line "NAME: n (all-time m)".
long long allTimeOf(const std::string& statistic) {
  const std::size_t at = statistic.find("(all-time ");
  return at == std::string::npos ? -1 : std::stoll(statistic.substr(at + 10));
}

// The operator's adjustments hold in the next run: after the recorded game
// the debug key opens the operator menu, its adjustments folder sets the
// balls of a game from 3 to 5, the menu is left and a new game starts; that
// game and the game of the next run (from the profile) have five balls,
// and the audits the games fed count on from the first run's.
// From frame `start` on, the debug key opens the operator menu, its
// adjustments folder sets the balls of a game from 3 to 5, the menu is left
// and a new game starts, all within kAdjustFrames.
constexpr int kAdjustFrames = 420;
std::string ballsToFiveFrom(int start) {
  const auto at = [start](int offset, const char* buttons, const char* keys) {
    return std::to_string(start + offset) + " 0 0 0 0 0 0 0 " + buttons + " 0 0 0 0 " + keys + "\n";
  };
  std::string menu = at(0, "0", "200") + at(1, "0", "0");
  // Right four times to the adjustments, enter them, edit, step to 5, save.
  const int presses[][2] = {{30, 0x10},  {40, 0x10}, {50, 0x10}, {60, 0x10}, {80, 1}, {100, 1},
                            {120, 0x10}, {140, 1},   {300, 2},   {320, 2},   {340, 2}};
  for (const auto& [offset, button] : presses) {
    char hexButtons[16];
    std::snprintf(hexButtons, sizeof hexButtons, "%x", button);
    menu += at(offset, hexButtons, "0") + at(offset + 1, "0", "0");
  }
  // Then a new game.
  menu += std::to_string(start + 380) + " 0 0 0 0 0 1 0 0 0 0 0 0 0\n" + at(381, "0", "0");
  return menu;
}

// The demo game's recording, then the adjustment. Runs for kAdjustedFrames.
constexpr int kAdjustStart = kDemoGameFrames + 20;
constexpr int kAdjustedFrames = kAdjustStart + kAdjustFrames;
std::string adjustBallsToFive() { return demoGameThen(ballsToFiveFrom(kAdjustStart)); }

TEST_F(TableRun, AnAdjustmentMadeInTheOperatorMenuHoldsInTheNextRun) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string input = dir_ + "/adjust.txt";
  std::ofstream(input, std::ios::binary) << adjustBallsToFive();

  std::string first;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(kAdjustedFrames), first,
                "--size 90x160 --input '" + input + "'"),
            0)
      << first;
  EXPECT_NE(first.find("pinball: table: score 0, balls left 5, players 1\n"), std::string::npos) << first;
  // The recorded game and the new one; the recorded game's three balls.
  const long long gamesBefore = allTimeOf(statisticOf(first, "Games"));
  EXPECT_EQ(gamesBefore, 2) << first;
  EXPECT_EQ(allTimeOf(statisticOf(first, "Balls")), 3) << first;
  EXPECT_GT(allTimeOf(statisticOf(first, "Top score")), 0) << first;

  std::string second;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "240", second, "--size 90x160"), 0) << second;
  EXPECT_NE(second.find("pinball: table: score 0, balls left 5, players 1\n"), std::string::npos) << second;
  EXPECT_EQ(allTimeOf(statisticOf(second, "Games")), gamesBefore + 1) << second;
  EXPECT_EQ(allTimeOf(statisticOf(second, "Top score")), allTimeOf(statisticOf(first, "Top score")));
}

// A table not on its factory settings asks about them as it shows: the box
// is drawn over the running table by the table menu's message-box layer
// (window and both buttons sampled), recorded confirms on the pad show the
// focus on "OK" and choose it, and the box is gone while the table plays on.
TEST_F(TableRun, TheFactorySettingsQuestionIsDrawnOverTheTableAndAnswered) {
  // The table leaves its factory settings by the same adjustment, made as
  // soon as the table stands: no game needs to be played before it.
  constexpr int kEarlyStart = 120;
  const std::string adjust = dir_ + "/adjust.txt";
  std::ofstream(adjust, std::ios::binary) << "pinball-input 2\n" + ballsToFiveFrom(kEarlyStart);
  std::string output;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(kEarlyStart + kAdjustFrames), output,
                kTraceOnly + " --input '" + adjust + "'"),
            0)
      << output;
  EXPECT_NE(output.find("pinball: table: score 0, balls left 5, players 1\n"), std::string::npos) << output;

  const std::string answer = dir_ + "/answer.txt";
  std::ofstream(answer, std::ios::binary) << "pinball-input 2\n"
                                             "150 0 0 0 0 0 0 0 1 0 0 0 0 0\n"
                                             "151 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                             "160 0 0 0 0 0 0 0 1 0 0 0 0 0\n"
                                             "161 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, "200", output,
                "--input '" + answer + "' --screenshot-at 100 --screenshot '" + dir_ + "/box.png'"),
            0)
      << output;
  // The operator menu was not chosen: the table plays its five balls.
  EXPECT_NE(output.find("pinball: table: score 0, balls left 5, players 1\n"), std::string::npos) << output;

  using Rgb = std::array<int, 3>;
  // The 270 x 480 picture: the box's camera is fitted across, 8 units over
  // the width, centred.
  const auto px = [](float x) { return 135 + static_cast<int>(x * 270.0f / 8.0f); };
  const auto py = [](float y) { return 240 - static_cast<int>(y * 270.0f / 8.0f); };
  const auto near = [](const PictureFile& picture, int x, int y, const Rgb& expected) {
    const std::array<std::uint8_t, 4> seen = picture.at(x, y);
    for (int k = 0; k < 3; ++k) {
      if (std::abs(seen[k] - expected[k]) > 8) return false;
    }
    return true;
  };
  const Rgb window{60, 60, 90};
  const Rgb button{200, 40, 40};
  // Inside the window's and the buttons' painted rims, beside the
  // buttons' captions.
  const std::array<int, 2> corner{px(-GuiPack::kMsgBoxWidth / 2.0f + 0.4f),
                                  py(GuiPack::kMsgBoxHeight / 2.0f - 0.6f)};
  const std::array<int, 2> ok{px(GuiPack::kMsgBoxButtonX[0] - 0.9f), py(GuiPack::kMsgBoxButtonY)};
  const std::array<int, 2> settings{px(GuiPack::kMsgBoxButtonX[2] + 0.9f), py(GuiPack::kMsgBoxButtonY)};

  std::string error;
  PictureFile during;
  ASSERT_TRUE(during.load(dir_ + "/box-100.png", error)) << error;
  ASSERT_EQ(during.width, 270);
  EXPECT_TRUE(near(during, corner[0], corner[1], window)) << "the window";
  EXPECT_TRUE(near(during, ok[0], ok[1], button)) << "the OK button";
  EXPECT_TRUE(near(during, settings[0], settings[1], button)) << "the settings button";
  EXPECT_TRUE(near(during, px(0.0f), py(GuiPack::kMsgBoxButtonY), window)) << "between the buttons";

  PictureFile after;
  ASSERT_TRUE(after.load(dir_ + "/box.png", error)) << error;
  for (const std::array<int, 2>& place : {corner, ok, settings}) {
    EXPECT_FALSE(near(after, place[0], place[1], window) || near(after, place[0], place[1], button))
        << "the box has gone at " << place[0] << ", " << place[1];
  }
}

}  // namespace
