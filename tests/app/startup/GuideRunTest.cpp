// The program pauses the demo table in the middle of the recorded game,
// opens the rule sheet over the live table (the table guide, whose table
// plays its own pages), turns a page, goes back, opens the statistics of
// the table's audits, goes back and resumes: once the resume countdown has
// run, every game frame shows the balls and the score of the same game
// frame of the run without the pause.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiPauseKit.h"

namespace {

using ProgramRun::fields;
using ProgramRun::gameOf;

// The guide's recording: Start at kPauseFrame, the last Back at
// kResumeFrame; the game steps again at kPauseFrame + kStall, and its later
// input is shifted so.
constexpr int kPauseFrame = 450;
constexpr int kResumeFrame = 1040;
constexpr int kStall = 819;
constexpr int kBaseFrames = 1151;
// Frames at which the guide, a page of it and the statistics show.
constexpr int kGuideFrame = 600;
constexpr int kStatisticsFrame = 930;

// The active screens of a trace line ("PauseScreen,TableGuide").
std::string screensOf(const std::string& line) {
  const std::size_t open = line.find('<');
  if (open == std::string::npos) return "";
  const std::size_t first = line.find('|', open);
  const std::size_t second = first == std::string::npos ? first : line.find('|', first + 1);
  if (second == std::string::npos) return "";
  const std::vector<std::string> words = fields(line.substr(first + 1, second - first - 1));
  return words.empty() ? "" : words[0];
}

using GuideRun = ProgramRun::ReplayFixture;

TEST_F(GuideRun, TheGuideAndTheStatisticsLeaveTheGameAsItStoodAndResumeContinuesIt) {
  PINBALL_WHOLE_REPLAY_TEST();
  std::string output;
  const std::string shot = dir_ + "/guide.png";
  const std::vector<std::string> base = replay(PINBALL_DEMO_RECORDING, kBaseFrames, "", output, kTraceSize);
  const std::vector<std::string> guided =
      replay(PINBALL_DEMO_GUIDE, kBaseFrames + kStall,
             " --screenshot '" + shot + "' --screenshot-at " + std::to_string(kPauseFrame - 1) + "," +
                 std::to_string(kGuideFrame) + "," + std::to_string(kStatisticsFrame),
             output);
  ASSERT_EQ(base.size(), static_cast<std::size_t>(kBaseFrames));
  ASSERT_EQ(guided.size(), static_cast<std::size_t>(kBaseFrames + kStall));

  for (int f = 0; f < kPauseFrame; ++f) ASSERT_EQ(gameOf(guided[f]), gameOf(base[f])) << f;
  // The guide shows, alone, and its table plays its pages: the game's
  // state differs from the paused one while it shows.
  EXPECT_EQ(screensOf(guided[kGuideFrame]), RoadScreens::ScreenOf(RoadScreens::kDemoGuide[0])) << guided[kGuideFrame];
  bool guideTableMoved = false;
  for (int f = kGuideFrame; f < kGuideFrame + 100; ++f)
    guideTableMoved = guideTableMoved || gameOf(guided[f]) != gameOf(base[kPauseFrame - 1]);
  EXPECT_TRUE(guideTableMoved) << "the table held by the guide shows its own pages";
  EXPECT_EQ(screensOf(guided[kStatisticsFrame]), RoadScreens::ScreenOf(RoadScreens::kDemoGuide[1]))
      << guided[kStatisticsFrame];
  // From the statistics on the game stands exactly where it was paused,
  // until the countdown after the resume ends.
  for (int f = kStatisticsFrame; f < kPauseFrame + kStall; ++f)
    ASSERT_EQ(gameOf(guided[f]), gameOf(base[kPauseFrame - 1])) << f;
  EXPECT_EQ(screensOf(guided[kResumeFrame + 60]), "-") << guided[kResumeFrame + 60];
  // Then every game frame is the one of the run without the pause.
  for (int f = kPauseFrame; f < kBaseFrames; ++f) ASSERT_EQ(gameOf(guided[f + kStall]), gameOf(base[f])) << f;

  // The pictures: the table, the guide, the statistics.
  PictureFile before;
  PictureFile guide;
  PictureFile statistics;
  std::string error;
  ASSERT_TRUE(before.load(dir_ + "/guide-" + std::to_string(kPauseFrame - 1) + ".png", error)) << error;
  ASSERT_TRUE(guide.load(dir_ + "/guide-" + std::to_string(kGuideFrame) + ".png", error)) << error;
  ASSERT_TRUE(statistics.load(dir_ + "/guide-" + std::to_string(kStatisticsFrame) + ".png", error)) << error;
  EXPECT_NE(before.rgba, guide.rgba);
  EXPECT_NE(guide.rgba, statistics.rgba);
  // The table is drawn into the guide's window: the viewport of that frame
  // (the trace's view ends with x y width height) holds the table's many
  // colours, where the pause screen had its plain backdrop.
  const std::string line = guided[kGuideFrame];
  const std::size_t open = line.find('{');
  const std::size_t close = line.find('}', open);
  ASSERT_NE(close, std::string::npos) << line;
  const std::vector<std::string> view = fields(line.substr(open + 1, close - open - 1));
  ASSERT_GE(view.size(), 4u);
  const int x = std::stoi(view[view.size() - 4]);
  const int y = std::stoi(view[view.size() - 3]);
  const int width = std::stoi(view[view.size() - 2]);
  const int height = std::stoi(view[view.size() - 1]);
  EXPECT_GT(width, 20);
  EXPECT_GT(height, width) << "the window is as tall as the table";
  std::set<std::uint32_t> colours;
  for (int py = y; py < y + height; py += 2) {
    for (int px = x; px < x + width; px += 2) {
      if (!guide.contains(px, py)) continue;
      const std::array<std::uint8_t, 4> c = guide.at(px, py);
      colours.insert(static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2]);
    }
  }
  EXPECT_GT(colours.size(), 50u) << "the live table shows in the window";

  // The statistics' Filter and Reset buttons wear the menus' painted face:
  // lit along the top, dark along the bottom (a flat face is one colour).
  // The menus' camera shows the kit's -4..4 across, centred.
  const double unit = statistics.width / (2.0 * GuiPack::kCameraExtent);
  const auto pixel = [&](float kx, float ky) {
    const int px = static_cast<int>(statistics.width / 2.0 + kx * unit);
    const int py = static_cast<int>(statistics.height / 2.0 - ky * unit);
    return statistics.contains(px, py) ? statistics.at(px, py) : std::array<std::uint8_t, 4>{};
  };
  const auto brightness = [&](float kx, float ky) {
    const std::array<std::uint8_t, 4> c = pixel(kx, ky);
    return c[0] + c[1] + c[2];
  };
  const float band = 0.34f * GuiPack::kPauseButtonHeight;
  const float inside = GuiPack::kStatisticsButtonWidth / 2.0f - 0.4f;
  for (const float bx : {-GuiPack::kStatisticsButtonX, GuiPack::kStatisticsButtonX}) {
    for (const float dx : {-inside, inside}) {
      SCOPED_TRACE(std::to_string(bx) + " " + std::to_string(dx));
      EXPECT_GE(brightness(bx + dx, GuiPack::kStatisticsButtonY + band),
                brightness(bx + dx, GuiPack::kStatisticsButtonY - band) + 60)
          << "a flat face";
      // Under the button the panel's blue goes on: the buttons stand
      // inside its lower edge.
      const std::array<std::uint8_t, 4> below =
          pixel(bx + dx, GuiPack::kStatisticsButtonY - GuiPack::kPauseButtonHeight / 2.0f - 0.15f);
      EXPECT_GE(below[2], below[0] + 40) << "no panel under the button";
    }
  }
  // The list's rows are the leaderboard's painted bars: each lit along its
  // top and shaded along its bottom (between the texts, in the row's
  // middle), the focused first one in the lit bar's yellow, the others in
  // the dark one's navy; a row's caption and value read on it in both
  // looks, dark on the lit bar, white on the dark one.
  const auto near = [](const std::array<std::uint8_t, 4>& c, const std::array<std::uint8_t, 4>& kit, int by) {
    for (int i = 0; i < 3; ++i)
      if (c[i] + by < kit[i] || c[i] > kit[i] + by) return false;
    return true;
  };
  const auto rowY = [](int row) {
    return GuiPack::kStatisticsListY + GuiPack::kStatisticsListHeight / 2.0f -
           GuiPack::kStatisticsRowStep * (static_cast<float>(row) + 0.5f);
  };
  const float rowBand = 0.28f * GuiPack::kStatisticsRowHeight;
  for (int row = 0; row < GuiPack::kStatisticsRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const float ky = rowY(row);
    for (const float kx : {GuiPack::kStatisticsListX - 0.6f, GuiPack::kStatisticsListX + 0.3f}) {
      EXPECT_GE(brightness(kx, ky + rowBand), brightness(kx, ky - rowBand) + 90) << "a flat row at " << kx;
      const std::array<std::uint8_t, 4> face = pixel(kx, ky);
      EXPECT_TRUE(near(face, row == 0 ? GuiPack::kStatisticsRowOnTexture.rgba : GuiPack::kStatisticsRowTexture.rgba,
                       30))
          << "not the row's face: " << int(face[0]) << " " << int(face[1]) << " " << int(face[2]);
    }
  }
  // The focused row "Games" and the next one "Balls": their captions from
  // the row's left end, their values at its right end, clearly darker
  // (on the lit bar) or lighter (on the dark one) than the bar's middle.
  const auto inks = [&](int row, float left, float right, bool dark) {
    const int face = brightness(GuiPack::kStatisticsListX, rowY(row));
    int count = 0;
    for (float kx = left; kx < right; kx += 0.03f) {
      for (float ky = rowY(row) - 0.18f; ky < rowY(row) + 0.18f; ky += 0.03f) {
        const int b = brightness(kx, ky);
        if (dark ? b + 150 <= face : b >= face + 150) ++count;
      }
    }
    return count;
  };
  const float nameLeft = GuiPack::kStatisticsRowLeft + 0.15f, valueRight = GuiPack::kStatisticsRowRight - 0.15f;
  for (const int row : {0, 1}) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_GE(inks(row, nameLeft, nameLeft + 1.2f, row == 0), 12) << "no caption to read";
    EXPECT_GE(inks(row, valueRight - 0.4f, valueRight, row == 0), 2) << "no value to read";
  }
  // The rows' bars keep left of the arrows' column, all down the list: the
  // arrows do not cover the rows.
  const auto rowFace = [&](const std::array<std::uint8_t, 4>& c) {
    return near(c, GuiPack::kStatisticsRowTexture.rgba, 22) || near(c, GuiPack::kStatisticsRowOnTexture.rgba, 40);
  };
  for (float ky = GuiPack::kStatisticsListY - GuiPack::kStatisticsListHeight / 2.0f;
       ky < GuiPack::kStatisticsListY + GuiPack::kStatisticsListHeight / 2.0f; ky += 0.05f) {
    for (const float kx : {GuiPack::kStatisticsArrowX - GuiPack::kStatisticsArrowSize / 2.0f + 0.05f,
                           GuiPack::kStatisticsArrowX}) {
      EXPECT_FALSE(rowFace(pixel(kx, ky))) << "a row under the arrows at " << kx << " " << ky;
    }
  }
  // The arrows are drawn there: their sky-blue faces (left of the arrow
  // head, below the gloss).
  for (const float ky : {1.0f, -1.0f}) {
    const std::array<std::uint8_t, 4> c = pixel(
        GuiPack::kStatisticsArrowX - 0.33f * GuiPack::kStatisticsArrowSize,
        GuiPack::kStatisticsListY + ky * (GuiPack::kStatisticsListHeight - GuiPack::kStatisticsArrowSize) / 2.0f);
    EXPECT_TRUE(c[2] > 180 && c[1] > 140 && c[0] < 150) << "no arrow " << ky;
  }
  // The filter's chooser stands on its dark face: no light square over
  // it, only the thin strokes of its name and option.
  int light = 0, all = 0;
  for (float kx = -GuiPack::kStatisticsChooserWidth / 2.0f + 0.2f; kx < GuiPack::kStatisticsChooserWidth / 2.0f - 0.2f;
       kx += 0.04f) {
    for (float ky = -GuiPack::kStatisticsChooserHeight / 2.0f + 0.1f; ky < GuiPack::kStatisticsChooserHeight / 2.0f - 0.1f;
         ky += 0.04f) {
      ++all;
      if (brightness(GuiPack::kStatisticsChooserX + kx, GuiPack::kStatisticsChooserY + ky) > 600) ++light;
    }
  }
  EXPECT_LT(light * 8, all) << "a light square over the chooser";
  for (const float kx : {-0.8f, 0.8f}) {
    const std::array<std::uint8_t, 4> face =
        pixel(GuiPack::kStatisticsChooserX + kx * GuiPack::kStatisticsChooserWidth / 2.0f, GuiPack::kStatisticsChooserY);
    EXPECT_LT(face[0] + face[1] + face[2], 200) << "no chooser's face at " << kx;
    EXPECT_LT(face[2], 100) << "the panel's blue where the chooser's face should be";
  }
  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  std::filesystem::copy_file(dir_ + "/guide-" + std::to_string(kStatisticsFrame) + ".png",
                             PINBALL_PICTURES "/menus/statistics.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
