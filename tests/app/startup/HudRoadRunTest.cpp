// The checked-in HUD road (data/recordings/hud_road.txt) replayed by the
// real program: through the menus into the demo table, whose HUD is drawn
// over it (its display's pixels); the pause button opens the pause
// screen over the table, which stands still; Back resumes: the table counts
// down and plays on; paused again, Home (its question answered) leaves for
// the main menu through the loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dmd/DotMatrixDevice.h"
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

// The HUD's display drawn texel for texel: at HUD unit 256 a display of size
// class 2 puts each dot's own pixel on a 2-pixel grid, in its level's exact
// colour. Counts the grid's columns in the picture's top quarter that hold
// a run of exactly the display's 32 rows of dots in one yellow (the unlit
// dots' colour; the icons hide the others), all from the same row, on the
// grid's best phase; -1 when two runs start on different rows. A display
// whose texels are blended with their neighbours shows no such run.
int wholeDotColumns(const PictureFile& picture) {
  int best = 0;
  for (int phaseY = 0; phaseY < 2; ++phaseY) {
    for (int phaseX = 0; phaseX < 2; ++phaseX) {
      int columns = 0, top = -1;
      for (int x = phaseX; x < picture.width; x += 2) {
        int run = 0;
        for (int y = phaseY;; y += 2) {
          const bool inside = y < picture.height / 4;
          const bool dot = inside && HudPixels::isDisplayYellow(picture.at(x, y));
          if (dot && run > 0 && picture.at(x, y) == picture.at(x, y - 2)) {
            ++run;
            continue;
          }
          if (run == DotMatrixDevice::kHeight) {
            const int start = y - 2 * run;
            if (top >= 0 && top != start) return -1;
            top = start;
            ++columns;
          }
          if (!inside) break;
          run = dot ? 1 : 0;
        }
      }
      best = std::max(best, columns);
    }
  }
  return best;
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
  EXPECT_GT(HudPixels::hudDisplayPixels(playing), 200) << "the HUD's display";
  // Its plane shows the display's dots in their own colours: the columns
  // beside and between the icons.
  EXPECT_GE(wholeDotColumns(playing), 16) << "the HUD's display, dot for dot";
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
