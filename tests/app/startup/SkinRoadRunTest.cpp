// The checked-in skin road (data/recordings/skin_road.txt) replayed by the
// real program, by the pad alone: from a new player's start-up to the
// collection, its options, down every row to Table skin and the demo
// table's skin selector, where the night skin is chosen; the menus take its
// colours, and the choice is kept in the player's profile for the next run.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
#include "tools/guipack/GuiCollectionKit.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiMenuKit.h"
#include "tools/guipack/GuiPopupKit.h"
#include "tools/guipack/GuiStartKit.h"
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

// GUI units to picture pixels: the menus' camera shows the kit's width
// across the picture, its centre in the middle.
struct Units {
  const PictureFile& picture;
  double unit() const { return picture.width / (2.0 * GuiPack::kCameraExtent); }
  int x(float at) const { return static_cast<int>(picture.width / 2.0 + at * unit()); }
  int y(float at) const { return static_cast<int>(picture.height / 2.0 - at * unit()); }
};

int brightness(const std::array<std::uint8_t, 4>& p) { return p[0] + p[1] + p[2]; }
bool yellow(const std::array<std::uint8_t, 4>& p) { return p[0] > 180 && p[1] > 140 && p[2] < 120; }
// White text over the red face, blended along its thin strokes.
bool white(const std::array<std::uint8_t, 4>& p) { return p[0] > 200 && p[1] > 170 && p[2] > 170; }

// The mean brightness of a band of rows [top, bottom) between columns.
double meanBrightness(const PictureFile& picture, int left, int right, int top, int bottom) {
  double sum = 0.0;
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x, ++n) sum += brightness(picture.at(x, y));
  return n > 0 ? sum / n : 0.0;
}

// Whether some pixel of the rectangle [left, right) x [top, bottom) is so.
template <class Test>
bool anyIn(const PictureFile& picture, int left, int right, int top, int bottom, Test test) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (test(picture.at(x, y))) return true;
  return false;
}

// The terms box's buttons along its foot, the first focused: each wears the
// menus' painted face (lit along its top, a darker rim at its end), the
// focus glows on all four sides of the focused one alone, and both
// captions are there in their colours (the focused one's yellow).
void expectPaintedTermsButtons(const PictureFile& picture) {
  using namespace GuiPack;
  const Units u{picture};
  const float w = kMsgBoxButtonWidth / 2.0f, h = kMsgBoxButtonHeight / 2.0f;
  for (const int i : {0, 2}) {
    SCOPED_TRACE(i);
    const float cx = kPopupButtonX[static_cast<std::size_t>(i)];
    const int left = u.x(cx - w), right = u.x(cx + w), top = u.y(kPopupButtonY + h),
              bottom = u.y(kPopupButtonY - h);
    const int middle = (top + bottom) / 2, strip = (right - left) / 8;
    // Left of the caption: the lit top over the face's colour.
    const double lit = meanBrightness(picture, left + strip, left + 2 * strip, top + 2, top + 5);
    const double face = meanBrightness(picture, left + strip, left + 2 * strip, middle - 1, middle + 2);
    EXPECT_GT(lit, face + 30.0) << "a lit top";
    const bool focused = i == 0;
    // The glow covers the focused one's rim.
    if (!focused) {
      EXPECT_LT(brightness(picture.at(left + 1, middle)), face - 30.0) << "a rim";
    }
    const int m = 4;
    const bool sides[4] = {anyIn(picture, left - m, left + m, middle - 2, middle + 2, yellow),
                           anyIn(picture, right - m, right + m, middle - 2, middle + 2, yellow),
                           anyIn(picture, left + strip, left + 2 * strip, top - m, top + m, yellow),
                           anyIn(picture, left + strip, left + 2 * strip, bottom - m, bottom + m, yellow)};
    for (int side = 0; side < 4; ++side) EXPECT_EQ(sides[side], focused) << "the glow, side " << side;
    // The caption in the middle of the face.
    const int l = left + 2 * strip, r = right - 2 * strip;
    if (focused) {
      EXPECT_TRUE(anyIn(picture, l, r, middle - 4, middle + 4, yellow)) << "the focused caption";
    } else {
      EXPECT_TRUE(anyIn(picture, l, r, middle - 4, middle + 4, white)) << "the caption";
    }
  }
}

// The skin selector: its painted panel whole between the picture's left
// edge and the info pane, the kit's flat green nowhere (no empty cell shows
// the bare default), and the skins' pictures on it.
void expectSkinSelectorInItsPanel(const PictureFile& picture) {
  using namespace GuiPack;
  const Units u{picture};
  const float halfW = kSkinPanelWidth / 2.0f, halfH = kSkinPanelHeight / 2.0f;
  const int left = u.x(kSkinPanelX - halfW), right = u.x(kSkinPanelX + halfW);
  const int top = u.y(kSkinPanelY + halfH), bottom = u.y(kSkinPanelY - halfH);
  ASSERT_GE(left, 0);
  ASSERT_LT(right, u.x(kInfoPaneX - kInfoPaneWidth / 2.0f)) << "clear of the info pane";
  ASSERT_LT(bottom, picture.height);
  // The panel's blue inside both its ends and along its foot, below the
  // cells.
  const auto panelBlue = [](const std::array<std::uint8_t, 4>& p) { return p[2] > 100 && p[2] > p[0] + 60; };
  const int mid = (top + bottom) / 2;
  EXPECT_TRUE(anyIn(picture, left + 3, left + 8, mid - 2, mid + 2, panelBlue)) << "its left end";
  EXPECT_TRUE(anyIn(picture, right - 8, right - 3, mid - 2, mid + 2, panelBlue)) << "its right end";
  EXPECT_TRUE(anyIn(picture, (left + right) / 2 - 2, (left + right) / 2 + 2, bottom - 6, bottom - 2, panelBlue))
      << "its foot";
  int green = 0, all = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x, ++all) {
      const auto p = picture.at(x, y);
      green += std::abs(p[0] - 40) < 12 && std::abs(p[1] - 180) < 12 && std::abs(p[2] - 70) < 12;
    }
  }
  EXPECT_LT(green, all / 200) << "the kit's flat green cells";
  EXPECT_GT(picture.paletteIn(left, top, right, bottom).colours, 300u) << "the skins' pictures";
}

// The screen's title, the table's "... skins", in white between the
// chrome's Home and Back at the top.
void expectTitleBetweenTheCorners(const PictureFile& picture) {
  using namespace GuiPack;
  const Units u{picture};
  const float y = kCameraExtent - kMenuChromeScale * kWidgetSize / 2.0f - 0.05f;
  const int left = u.x(-kChromeTitleWidth / 2.0f), right = u.x(kChromeTitleWidth / 2.0f);
  const int top = u.y(y + kChromeTitleHeight / 2.0f), bottom = u.y(y - kChromeTitleHeight / 2.0f);
  int ink = 0, leftHalf = 0;
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px)
      if (white(picture.at(px, py))) {
        ++ink;
        leftHalf += px < (left + right) / 2 ? 1 : 0;
      }
  EXPECT_GE(ink, 60) << "no title between Home and Back";
  // A line across the middle, not a mark at one side.
  EXPECT_GT(leftHalf, ink / 5);
  EXPECT_LT(leftHalf, ink - ink / 5);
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
  for (const char* name : {"terms", "options", "selector", "chosen", "options-again", "frames"})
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
                                       std::to_string(marks["terms"]) + "," + std::to_string(before) + "," +
                                       std::to_string(marks["selector"]) + "," + std::to_string(after),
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

  // The terms box at the start and the selector, night skin focused.
  PictureFile terms, selector;
  ASSERT_TRUE(terms.load(dir_ + "/shot-" + std::to_string(marks["terms"]) + ".png", error)) << error;
  ASSERT_TRUE(selector.load(dir_ + "/shot-" + std::to_string(marks["selector"]) + ".png", error)) << error;
  EXPECT_LT(stepFrames[4], marks["terms"]);
  EXPECT_LT(marks["terms"], stepFrames[5]);
  EXPECT_LT(stepFrames[8], marks["selector"]);
  EXPECT_LT(marks["selector"], stepFrames[9]);
  {
    SCOPED_TRACE("the terms box");
    expectPaintedTermsButtons(terms);
  }
  {
    SCOPED_TRACE("the skin selector");
    expectSkinSelectorInItsPanel(selector);
    expectTitleBetweenTheCorners(selector);
  }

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
