// The checked-in HUD road (data/recordings/hud_road.txt) replayed by the
// real program: through the menus into the demo table, whose HUD is drawn
// over it (its display's pixels); the pause button opens the pause
// screen over the table, which stands still; Back resumes: the table counts
// down and plays on; paused again, Home (its question answered) leaves for
// the main menu through the loading screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/app/startup/HudPixels.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

// A traced frame: the game state, the topmost active screen ("-" none) and
// the table's clock ("-" without a table).
struct Frame {
  std::string state, top, clock;
};

std::vector<Frame> framesOf(const std::string& trace) {
  std::vector<Frame> out;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    Frame f;
    const std::vector<std::string> head = ProgramRun::fields(line.substr(0, line.find('<')));
    if (head.size() > 1) f.clock = head[1];
    const std::size_t open = line.find('<'), close = line.find('>', open);
    if (open != std::string::npos && close != std::string::npos) {
      const std::string inside = line.substr(open + 1, close - open - 1);
      const std::size_t bar = inside.find(" | "), bar2 = inside.find(" | ", bar + 3);
      f.state = inside.substr(0, bar);
      const std::string screens = inside.substr(bar + 3, bar2 - bar - 3);
      const std::size_t comma = screens.rfind(',');
      f.top = comma == std::string::npos ? screens : screens.substr(comma + 1);
    }
    out.push_back(f);
  }
  return out;
}

// The last row of the HUD's camera and pause icons (their art's orange,
// exactly) in the HUD's rows; -1 when none shows.
int iconsFoot(const PictureFile& picture) {
  int foot = -1;
  for (int y = 0; y < HudPixels::hudRows(picture); ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto p = picture.at(x, y);
      if (p[0] == 255 && p[1] == 170 && p[2] == 60) foot = y;
    }
  }
  return foot;
}

class HudRoadRun : public ProgramRun::Fixture {};

TEST_F(HudRoadRun, TheHudShowsOverTheTableThePauseScreenHoldsItAndHomeLeavesForTheMainMenu) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_HUD_ROAD);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  for (const char* name : {"hud", "paused", "resumed", "frames"}) ASSERT_EQ(marks.count(name), 1u) << name;
  const long long hud = marks["hud"], paused = marks["paused"], resumed = marks["resumed"];
  const std::string trace = dir_ + "/trace.txt", shot = dir_ + "/shot.png";
  std::string output;
  const int status = ProgramRun::runPinball(
      "--headless --frames " + std::to_string(marks["frames"]) + " --size 180x320 --input '" +
          PINBALL_HUD_ROAD + "' --trace '" + trace + "' --screenshot '" + shot + "' --screenshot-at " +
          std::to_string(hud) + "," + std::to_string(paused),
      dir_ + "/out.txt", output, dir_);
  ASSERT_EQ(status, 0) << output;
  ProgramRun::expectNothingMissing(output);
  const std::vector<Frame> frames = framesOf(readFile(trace));
  ASSERT_EQ(static_cast<long long>(frames.size()), marks["frames"]);

  // The table plays under its HUD: no screen, the icons drawn over it.
  EXPECT_EQ(frames[hud].state, "table");
  EXPECT_EQ(frames[hud].top, "-");
  PictureFile playing, pausedPicture;
  std::string error;
  ASSERT_TRUE(playing.load(dir_ + "/shot-" + std::to_string(hud) + ".png", error)) << error;
  // The screen is too narrow for a display beside the icons: the small one
  // shows below them, its lit dots (the score, "BALL 1") clear of the icons'
  // art; unlit, its dots let the table show through.
  const int foot = iconsFoot(playing);
  ASSERT_GE(foot, 0) << "the HUD's icons";
  EXPECT_GT(HudPixels::hudDisplayPixels(playing, foot + 1), 100) << "the HUD's display, below the icons";
  // Among the icons' rows only a few yellow pixels of the table's lanes.
  EXPECT_LT(HudPixels::hudDisplayPixels(playing, 0, foot + 1), 40) << "the HUD's display, among the icons";
  // The pause screen covers the table, which stands still under it.
  EXPECT_EQ(frames[paused].top, "PauseScreen");
  EXPECT_EQ(frames[paused].clock, frames[paused - 30].clock);
  ASSERT_TRUE(pausedPicture.load(dir_ + "/shot-" + std::to_string(paused) + ".png", error)) << error;
  EXPECT_NE(pausedPicture.rgba, playing.rgba);
  EXPECT_LT(HudPixels::hudDisplayPixels(pausedPicture), 20) << "the HUD goes with the pause";
  // Resumed: no screen, and after the countdown the table's clock runs.
  EXPECT_EQ(frames[resumed].top, "-");
  EXPECT_EQ(frames[resumed].state, "table");
  EXPECT_NE(frames[resumed].clock, frames[resumed - 30].clock) << "play goes on";
  // Home: the loading screen, then the main menu, where the run ends.
  long long loading = -1, menu = -1;
  for (long long f = resumed; f < static_cast<long long>(frames.size()); ++f) {
    if (loading < 0 && frames[f].state == "table" && frames[f].top == "LoadingScreen") loading = f;
    if (menu < 0 && frames[f].state == "main menu") menu = f;
  }
  EXPECT_GT(loading, resumed);
  EXPECT_GT(menu, loading);
  EXPECT_EQ(frames.back().state, "main menu");
}

}  // namespace
