// The checked-in skin road (data/recordings/skin_road.txt) replayed by the
// real program, by the pad alone: from a new player's start-up to the
// collection, its options, down every row to Table skin and the demo
// table's skin selector, where the night skin is chosen; the menus take its
// colours, and the choice is kept in the player's profile for the next run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/support/PictureFile.h"
#include "tools/demotable/DemoTable.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiWidgetKit.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

// The share (0 to 1) of the pixels on the options' buttons, which the
// table's skin paints, that are within `tolerance` of `rgb` in each
// channel.
double shareNear(const PictureFile& picture, std::int32_t rgb, int tolerance) {
  const int want[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
  // The options' column of buttons, inside their faces: the menus' camera
  // shows the kit's width across the picture, its centre in the middle.
  const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
  const auto px = [&](float x) { return static_cast<int>(picture.width / 2.0 + x * unit); };
  const auto py = [&](float y) { return static_cast<int>(picture.height / 2.0 - y * unit); };
  const float lastRow = GuiPack::kSettingsFirstRowY - 5.0f * GuiPack::kSettingsRowStep;
  int n = 0, all = 0;
  for (int y = py(GuiPack::kSettingsFirstRowY + 0.3f); y < py(lastRow - 0.3f); ++y) {
    for (int x = px(GuiPack::kSettingsX - 1.2f); x < px(GuiPack::kSettingsX + 1.2f); ++x) {
      const auto p = picture.at(x, y);
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - want[c]) <= tolerance;
      n += near;
      ++all;
    }
  }
  return all > 0 ? static_cast<double>(n) / static_cast<double>(all) : 0.0;
}

// The closing line of the demo table in the table list.
std::string demoTableLine(const std::string& output) {
  const std::string key = "pinball: table list: 90 ";
  const std::size_t at = output.find(key);
  return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

class SkinRoadRun : public ProgramRun::Fixture {};

TEST_F(SkinRoadRun, TheOptionsLeadToTheSkinSelectorWhoseNightSkinColoursTheMenusAndIsKept) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_SKIN_ROAD);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  for (const char* name : {"options", "chosen", "options-again", "frames"})
    ASSERT_EQ(marks.count(name), 1u) << name;
  // The pad walks the whole road: no row of the recording touches the
  // screen (a touch row carries four fields more).
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = ProgramRun::fields(line);
    if (!f.empty() && f[0] != "#" && f[0] != "pinball-input" && f[0] != "seed") {
      EXPECT_EQ(f.size(), 14u) << line;
    }
  }
  const long long before = marks["options"], after = marks["options-again"];
  // The player's own profile in the test's home, so that the next run sees
  // the choice.
  const std::string home = dir_ + "/home";
  ASSERT_TRUE(std::filesystem::create_directories(home));
  const std::string trace = dir_ + "/trace.txt", shot = dir_ + "/shot.png";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball("--headless --keep-profile --frames " + std::to_string(marks["frames"]) +
                                       " --size 270x480 --input '" PINBALL_SKIN_ROAD "' --trace '" + trace +
                                       "' --screenshot '" + shot + "' --screenshot-at " +
                                       std::to_string(before) + "," + std::to_string(after),
                                   dir_ + "/out.txt", output, home),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);

  // Every screen of the road in order, each once.
  std::vector<long long> stepFrames;
  const std::vector<std::string> steps = ProgramRun::roadSteps(readFile(trace), stepFrames);
  EXPECT_EQ(steps, RoadScreens::kSkinRoad);
  ASSERT_EQ(stepFrames.size(), RoadScreens::kSkinRoad.size());
  // The pictures are of the options, before the selector and after it.
  EXPECT_LT(stepFrames[7], before);
  EXPECT_LT(before, stepFrames[8]);
  EXPECT_LT(stepFrames[9], after);
  EXPECT_LT(after, stepFrames[10]);
  // The choice: the demo table plays its night skin from now on.
  EXPECT_NE(demoTableLine(output).find("(active " + std::to_string(DemoTable::kNightSkinContextId) + ")"),
            std::string::npos)
      << output;

  // The same options in the night skin's colours: its first colour fills
  // the menus' accents, which it did not before. The rows' painted art
  // (the bevel's light and shade, the rim) lies over the skin's colour
  // along their edges, so it shows over the middle band of each row.
  PictureFile first, second;
  std::string error;
  ASSERT_TRUE(first.load(dir_ + "/shot-" + std::to_string(before) + ".png", error)) << error;
  ASSERT_TRUE(second.load(dir_ + "/shot-" + std::to_string(after) + ".png", error)) << error;
  EXPECT_NE(first.rgba, second.rgba);
  const double nightBefore = shareNear(first, DemoTable::kNightSkinColor1, 24);
  const double nightAfter = shareNear(second, DemoTable::kNightSkinColor1, 24);
  EXPECT_LT(nightBefore, 0.05);
  EXPECT_GT(nightAfter, 0.3) << "the night skin's colour behind the options";

  // The next run from the same home starts with the night skin chosen; a
  // new player's starts with the classic one.
  std::string next;
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames 20 --size 90x160", dir_ + "/next.txt", next, home), 0)
      << next;
  EXPECT_NE(demoTableLine(next).find("(active " + std::to_string(DemoTable::kNightSkinContextId) + ")"),
            std::string::npos)
      << next;
  std::string fresh;
  ASSERT_TRUE(std::filesystem::create_directories(dir_ + "/fresh_home"));
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames 20 --size 90x160", dir_ + "/fresh.txt", fresh,
                                   dir_ + "/fresh_home"),
            0)
      << fresh;
  EXPECT_NE(demoTableLine(fresh).find("(active " + std::to_string(DemoTable::kClassicSkinContextId) + ")"),
            std::string::npos)
      << fresh;
}

}  // namespace
