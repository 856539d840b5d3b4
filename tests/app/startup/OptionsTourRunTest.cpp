// The checked-in options tour (data/recordings/options_tour.txt) replayed by
// the real program: the collection's options and each settings screen in
// turn by the pad, then the same options from the pause menu of the demo
// table, back to the pause screen, the pad's way along its row of
// shortcuts to Help (the how-to-play book, a page turned) and back until
// the table plays again. Pictures of the main menu's options and of each
// settings screen, taken in the same run, show that each screen draws its
// own rows, not the options' it was opened from; pictures of the pause
// menu's book before and after the turn show its whole page, with a text,
// and not the same; the collection's root button and the pause screen's
// button the pad focuses show their focus frames, the latter's whole
// caption inside it. The options' rows and the settings screens' buttons
// wear the menus' painted face (a bevel lighter at the top and darker at
// the bottom) with a centred caption and a focus frame; the controls
// screen is the settings screens' panel with its six rows, the sliders
// drawn as a sunken track and a light knob, and no plain white square.
// The info pane beside the options shows the table group's description.
// The pictures of the options and the settings screens stay in the build
// tree (PINBALL_PICTURES/menus) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/app/startup/BookPicture.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiBookKit.h"
#include "tools/guipack/GuiCollectionKit.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiPauseKit.h"
#include "tools/guipack/GuiWidgetKit.h"

namespace {

using ProgramRun::readFile;

// The settings screens the tour opens, in the options' order; each names
// the recording's mark of its picture.
const char* const kSettings[] = {"AudioSettingsScreen", "VisualSettingsScreen", "AFXSettingScreen",
                                 "ControlsScreen"};

// The share (0 to 1) of a picture's pixels in the menu buttons' red: the
// options are a column of buttons, a settings screen has sliders and
// choosers and at most one button (its reset).
double buttonShare(const PictureFile& picture) {
  int n = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const auto p = picture.at(x, y);
      n += p[0] == 200 && p[1] == 40 && p[2] == 40;
    }
  return static_cast<double>(n) / static_cast<double>(picture.width * picture.height);
}

// The focus frame's yellow, also where a thin line of it is blended with
// the face or panel under it.
bool yellow(const std::array<std::uint8_t, 4>& p) {
  return p[0] >= 170 && p[1] >= 130 && p[2] <= 90 && p[1] - p[2] >= 70;
}

// Pixels of a picture inside a kit rectangle (centre and size in GUI
// units; the camera shows the kit's -extent..extent across, centred) that
// `match` takes.
struct Span {
  int left, right, top, bottom;
};

// The pixels a kit rectangle covers, cut to the picture.
Span spanOf(const PictureFile& picture, float x, float y, float width, float height) {
  const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
  const double cx = picture.width / 2.0 + x * unit, cy = picture.height / 2.0 - y * unit;
  return {std::max(0, static_cast<int>(cx - width * unit / 2.0)),
          std::min(picture.width, static_cast<int>(cx + width * unit / 2.0)),
          std::max(0, static_cast<int>(cy - height * unit / 2.0)),
          std::min(picture.height, static_cast<int>(cy + height * unit / 2.0))};
}

template <class Match>
int countIn(const PictureFile& picture, float x, float y, float width, float height, Match match) {
  const Span span = spanOf(picture, x, y, width, height);
  int n = 0;
  for (int py = span.top; py < span.bottom; ++py)
    for (int px = span.left; px < span.right; ++px) n += match(picture.at(px, py)) ? 1 : 0;
  return n;
}

// The mean of the three channels over a kit rectangle.
double brightnessIn(const PictureFile& picture, float x, float y, float width, float height) {
  long sum = 0;
  const int n = countIn(picture, x, y, width, height, [&sum](const std::array<std::uint8_t, 4>& p) {
    sum += p[0] + p[1] + p[2];
    return true;
  });
  return n > 0 ? static_cast<double>(sum) / (3.0 * n) : 0.0;
}

// The centre of a settings row, from the top.
float rowY(int row) { return GuiPack::kSettingsFirstRowY - GuiPack::kSettingsRowStep * static_cast<float>(row); }

// The captions' and the knobs' light, also where a thin stroke is blended.
bool light(const std::array<std::uint8_t, 4>& p) { return std::min({p[0], p[1], p[2]}) >= 160; }

// A slider's sunken track.
bool trough(const std::array<std::uint8_t, 4>& p) { return std::max({p[0], p[1], p[2]}) <= 70; }

// The number of 4 x 4 blocks of plain white inside a kit rectangle: a
// widget drawn on a bare white texture, not its art.
int whiteBlocksIn(const PictureFile& picture, float x, float y, float width, float height) {
  const auto [left, right, top, bottom] = spanOf(picture, x, y, width, height);
  int blocks = 0;
  for (int py = top; py + 4 <= bottom; ++py)
    for (int px = left; px + 4 <= right; ++px) {
      bool white = true;
      for (int dy = 0; dy < 4 && white; ++dy)
        for (int dx = 0; dx < 4 && white; ++dx) {
          const auto p = picture.at(px + dx, py + dy);
          white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
      blocks += white ? 1 : 0;
    }
  return blocks;
}

class OptionsTourRun : public ProgramRun::Fixture {};

TEST_F(OptionsTourRun, EverySettingsScreenOpensFromBothMenusOptionsAndThePadReachesThePausesHelp) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_OPTIONS_TOUR);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  ASSERT_EQ(marks.count("frames"), 1u);
  ASSERT_EQ(marks.count("options"), 1u);
  std::string at = std::to_string(marks["options"]);
  for (const char* screen : kSettings) {
    ASSERT_EQ(marks.count(screen), 1u) << screen;
    ASSERT_EQ(marks.count(std::string("table-") + screen), 1u) << screen;
    at += "," + std::to_string(marks[screen]);
  }
  // The options with the pad's focus on their first row: between the
  // first press after the options' mark (Down) and the next (Confirm).
  long long focused = 0;
  {
    std::vector<long long> inputs;
    for (const std::string& line : ProgramRun::lines(recording)) {
      if (line.empty() || line[0] < '0' || line[0] > '9') continue;
      const long long frame = std::stoll(line);
      if (frame > marks["options"]) inputs.push_back(frame);
    }
    // Each press is a line and its release the line on the next frame.
    ASSERT_GE(inputs.size(), 3u);
    focused = (inputs[0] + inputs[2]) / 2;
    ASSERT_GT(inputs[2], inputs[0] + 10);
    at += "," + std::to_string(focused);
  }
  for (const char* mark : {"collection-focus", "table-pause-focus", "table-book", "table-turned"}) {
    ASSERT_EQ(marks.count(mark), 1u) << mark;
    at += "," + std::to_string(marks[mark]);
  }
  const std::string trace = dir_ + "/trace.txt";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(marks["frames"]) +
                                       " --size 270x480 --input '" PINBALL_OPTIONS_TOUR "' --trace '" +
                                       trace + "' --screenshot '" + dir_ + "/shot.png' --screenshot-at " + at,
                                   dir_ + "/out.txt", output, dir_),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);

  // Every screen of the tour in order, each settings screen of both menus
  // between two visits of their options.
  std::vector<long long> stepFrames;
  const std::vector<std::string> steps = ProgramRun::roadSteps(readFile(trace), stepFrames);
  EXPECT_EQ(steps, RoadScreens::kOptionsTour);
  ASSERT_EQ(stepFrames.size(), steps.size());
  // Each picture is of the screen it is named after.
  auto stepAt = [&](long long frame) {
    std::size_t i = 0;
    while (i + 1 < stepFrames.size() && stepFrames[i + 1] <= frame) ++i;
    return steps[i];
  };
  EXPECT_EQ(stepAt(marks["options"]), "main menu OptionsScreen");
  EXPECT_EQ(stepAt(focused), "main menu OptionsScreen");
  for (const char* screen : kSettings) {
    EXPECT_EQ(stepAt(marks[screen]), std::string("main menu ") + screen);
    EXPECT_EQ(stepAt(marks[std::string("table-") + screen]), std::string("table ") + screen);
  }
  EXPECT_EQ(stepAt(marks["collection-focus"]), "main menu CollectionScreen");
  EXPECT_EQ(stepAt(marks["table-pause-focus"]), "table PauseScreen");
  EXPECT_EQ(stepAt(marks["table-book"]), "table HelpScreen");
  EXPECT_EQ(stepAt(marks["table-turned"]), "table HelpScreen");

  // The pictures: each settings screen differs from the options and from
  // every other settings screen, and none shows the options' column of
  // buttons.
  std::vector<PictureFile> pictures(1 + std::size(kSettings));
  std::string error;
  ASSERT_TRUE(pictures[0].load(dir_ + "/shot-" + std::to_string(marks["options"]) + ".png", error)) << error;
  for (std::size_t i = 0; i < std::size(kSettings); ++i)
    ASSERT_TRUE(pictures[i + 1].load(dir_ + "/shot-" + std::to_string(marks[kSettings[i]]) + ".png", error))
        << error;
  // The kit's red stays flat over the middle band of each painted face.
  // Kept in the build tree for a person to look at.
  {
    const char* const kept[] = {"options", "sound_settings", "display_settings", "arcade_effects_settings",
                                "controls"};
    static_assert(std::size(kept) == std::size(kSettings) + 1);
    std::filesystem::create_directories(PINBALL_PICTURES "/menus");
    const long long shots[] = {marks["options"], marks[kSettings[0]], marks[kSettings[1]], marks[kSettings[2]],
                               marks[kSettings[3]]};
    for (std::size_t i = 0; i < std::size(kept); ++i)
      std::filesystem::copy_file(dir_ + "/shot-" + std::to_string(shots[i]) + ".png",
                                 std::string(PINBALL_PICTURES "/menus/") + kept[i] + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  const double options = buttonShare(pictures[0]);
  EXPECT_GT(options, 0.025) << "the options' buttons";
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    SCOPED_TRACE(kSettings[i - 1]);
    EXPECT_LT(buttonShare(pictures[i]), options / 3.0);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(pictures[i].rgba, pictures[j].rgba) << j;
  }

  // The options' seven rows: each a painted face, lit along its top and
  // shaded along its bottom (beside its caption, clear of its rounded
  // ends), with its caption in its middle; the pad's focus frames the
  // first row alone.
  {
    const PictureFile& picture = pictures[0];
    PictureFile withFocus;
    ASSERT_TRUE(withFocus.load(dir_ + "/shot-" + std::to_string(focused) + ".png", error)) << error;
    const float w = GuiPack::kPauseButtonWidth, h = GuiPack::kPauseButtonHeight;
    const float side = GuiPack::kSettingsX - w / 2.0f + 0.3f;
    const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
    for (int row = 0; row < 7; ++row) {
      SCOPED_TRACE("options row " + std::to_string(row + 1));
      const float y = rowY(row);
      const double top = brightnessIn(picture, side, y + h / 2.0f - 0.1f, 0.1f, 0.06f);
      const double middle = brightnessIn(picture, side, y, 0.1f, 0.06f);
      const double bottom = brightnessIn(picture, side, y - h / 2.0f + 0.1f, 0.1f, 0.06f);
      EXPECT_GT(top, middle + 25.0) << "no light along the face's top";
      EXPECT_LT(bottom, middle - 15.0) << "no shade along the face's bottom";
      // The caption's light strokes, centred on the face.
      double sumX = 0.0;
      const int lit = countIn(picture, GuiPack::kSettingsX, y, w * 0.8f, h * 0.5f,
                              [&](const std::array<std::uint8_t, 4>& p) { return light(p); });
      EXPECT_GE(lit, 15) << "no caption";
      const double cx = picture.width / 2.0 + GuiPack::kSettingsX * unit;
      for (int py = static_cast<int>(picture.height / 2.0 - (y + h / 4.0f) * unit);
           py < static_cast<int>(picture.height / 2.0 - (y - h / 4.0f) * unit); ++py)
        for (int px = static_cast<int>(cx - w * 0.4f * unit); px < static_cast<int>(cx + w * 0.4f * unit); ++px)
          if (light(picture.at(px, py))) sumX += px - cx;
      if (lit > 0) {
        EXPECT_LT(std::abs(sumX / lit), 0.25 * unit) << "the caption is not centred";
      }
      const float margin = GuiPack::kPauseFocusMargin;
      const int frame = countIn(withFocus, GuiPack::kSettingsX - w / 2.0f, y, margin, h, yellow) +
                        countIn(withFocus, GuiPack::kSettingsX + w / 2.0f, y, margin, h, yellow) +
                        countIn(withFocus, GuiPack::kSettingsX, y + h / 2.0f, w * 0.6f, margin, yellow);
      EXPECT_GE(countIn(withFocus, GuiPack::kSettingsX, y, w * 0.8f, h * 0.5f,
                        [](const std::array<std::uint8_t, 4>& p) { return light(p); }),
                8)
          << "no caption on the row with the focus";
      if (row == 0) {
        EXPECT_GE(frame, 8) << "no focus frame on the focused row";
      } else {
        EXPECT_EQ(frame, 0) << "a focus frame on a row without the focus";
      }
    }
  }

  // The info pane beside the options, on the collection's group: its
  // description page shows the group's text (light strokes on the page's
  // teal between its rules).
  EXPECT_GE(countIn(pictures[0], GuiPack::kInfoPaneX, 0.0f, GuiPack::kInfoPageWidth - 0.6f, 1.6f,
                    [](const std::array<std::uint8_t, 4>& p) { return p[0] >= 120; }),
            100)
      << "no description on the group's info pane";

  // The controls screen: the settings screens' panel behind its six rows
  // (nudge, nudge sensitivity, flipper sensitivity, vibration, vibration
  // strength, defaults); each row's name; the three sliders each a sunken
  // track with a light knob in their value part; the defaults a painted
  // face; no widget a bare white square. The sound screen's sliders look
  // the same.
  {
    const PictureFile& controls = pictures[4];
    const float panelY = (GuiPack::kSettingsPanelTop + GuiPack::kSettingsPanelBottom) / 2.0f;
    const float panelHeight = GuiPack::kSettingsPanelTop - GuiPack::kSettingsPanelBottom;
    const auto panelBlue = [](const std::array<std::uint8_t, 4>& p) {
      return std::abs(p[0] - 30) <= 12 && std::abs(p[1] - 40) <= 12 && std::abs(p[2] - 140) <= 12;
    };
    const int panel =
        countIn(controls, GuiPack::kSettingsX, panelY, GuiPack::kSettingsPanelWidth, panelHeight, panelBlue);
    const int all = countIn(controls, GuiPack::kSettingsX, panelY, GuiPack::kSettingsPanelWidth, panelHeight,
                            [](const std::array<std::uint8_t, 4>&) { return true; });
    EXPECT_GT(panel, all / 3) << "no panel behind the controls";
    EXPECT_EQ(whiteBlocksIn(controls, GuiPack::kSettingsX, panelY, GuiPack::kSettingsPanelWidth, panelHeight), 0)
        << "a plain white square on the controls screen";
    const float valueX = GuiPack::kSettingsX + GuiPack::kChooserWidth / 2.0f - GuiPack::kSettingValueWidth / 2.0f;
    const float nameX = GuiPack::kSettingsX - GuiPack::kChooserWidth / 2.0f + GuiPack::kSettingNameWidth / 2.0f;
    const struct {
      const PictureFile* picture;
      int row;
      bool slider;
      const char* name;
    } rows[] = {
        {&controls, 0, false, "nudge"},          {&controls, 1, true, "nudge sensitivity"},
        {&controls, 2, true, "flipper sensitivity"}, {&controls, 3, false, "vibration"},
        {&controls, 4, true, "vibration strength"}, {&pictures[1], 0, true, "effects volume"},
        {&pictures[1], 1, true, "table sounds volume"}, {&pictures[1], 2, true, "music volume"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      const float y = rowY(row.row);
      EXPECT_GE(countIn(*row.picture, nameX, y, GuiPack::kSettingNameWidth, GuiPack::kChooserHeight,
                        [](const std::array<std::uint8_t, 4>& p) { return light(p); }),
                5)
          << "no name";
      const int lit = countIn(*row.picture, valueX, y, GuiPack::kSettingValueWidth, GuiPack::kChooserHeight,
                              [](const std::array<std::uint8_t, 4>& p) { return light(p); });
      // A knob is a light disc, a value a short word.
      EXPECT_GE(lit, row.slider ? 40 : 5) << (row.slider ? "no knob" : "no value");
      if (row.slider) {
        EXPECT_GE(countIn(*row.picture, valueX, y, GuiPack::kSettingValueWidth, GuiPack::kChooserHeight, trough),
                  60)
            << "no track";
      }
    }
    // The defaults: a painted face on the sixth row.
    const float side = GuiPack::kSettingsX - GuiPack::kPauseButtonWidth / 2.0f + 0.3f;
    const float y = rowY(5), h = GuiPack::kPauseButtonHeight;
    EXPECT_GT(brightnessIn(controls, side, y + h / 2.0f - 0.1f, 0.1f, 0.06f),
              brightnessIn(controls, side, y - h / 2.0f + 0.1f, 0.1f, 0.06f) + 50.0)
        << "the defaults' face is flat";
  }

  // The pause screen's Resume (the column's second button) under the pad's
  // focus: its light caption is whole inside the face, no stroke of the
  // yellow frame crosses it, and the frame shows along both ends and both
  // edges, around the whole face.
  {
    PictureFile pause;
    ASSERT_TRUE(pause.load(dir_ + "/shot-" + std::to_string(marks["table-pause-focus"]) + ".png", error))
        << error;
    const float x = GuiPack::pauseColumnX();
    const float y = GuiPack::kPauseFirstButtonY - GuiPack::kPauseButtonStep;
    const float w = GuiPack::kPauseButtonWidth, h = GuiPack::kPauseButtonHeight;
    // At this size the caption's strokes and the frame's line are a pixel
    // wide, blended with what lies under them.
    const auto light = [](const std::array<std::uint8_t, 4>& p) {
      return std::min({p[0], p[1], p[2]}) >= 160;
    };
    EXPECT_GE(countIn(pause, x, y, w * 0.8f, h * 0.6f, light), 15) << "no caption on the focused button";
    EXPECT_EQ(countIn(pause, x, y, w * 0.8f, h * 0.5f, yellow), 0) << "the focus frame crosses the caption";
    const float margin = GuiPack::kPauseFocusMargin;
    const struct {
      float x, y, width, height;
      const char* side;
    } sides[] = {
        {x - w / 2.0f, y, margin, h, "left end"},
        {x + w / 2.0f, y, margin, h, "right end"},
        {x, y + h / 2.0f, w * 0.6f, margin, "top edge"},
        {x, y - h / 2.0f, w * 0.6f, margin, "bottom edge"},
    };
    for (const auto& side : sides)
      EXPECT_GE(countIn(pause, side.x, side.y, side.width, side.height, yellow), 4) << side.side;
    // The next button down has no frame.
    EXPECT_EQ(countIn(pause, x, y - GuiPack::kPauseButtonStep, w, h * 0.8f, yellow), 0) << "a second frame";
  }

  // The collection's root row with the pad's focus on Options: its frame
  // glows on the row, where no other yellow is drawn.
  {
    PictureFile collection;
    ASSERT_TRUE(collection.load(dir_ + "/shot-" + std::to_string(marks["collection-focus"]) + ".png", error))
        << error;
    EXPECT_GE(countIn(collection, -GuiPack::kCameraExtent / 2.0f, GuiPack::kRootRowY, GuiPack::kCameraExtent,
                      GuiPack::kRootButtonSize * 1.2f, yellow),
              8)
        << "no focus frame on the root row";
  }

  // The pause menu's book: a page with a text of a few lines before and
  // after the turn, and another text after it.
  std::vector<std::vector<bool>> texts;
  for (const char* book : {"table-book", "table-turned"}) {
    SCOPED_TRACE(book);
    PictureFile picture;
    ASSERT_TRUE(picture.load(dir_ + "/shot-" + std::to_string(marks[book]) + ".png", error)) << error;
    texts.push_back(BookPicture::pageText(picture));
    const auto lit = std::count(texts.back().begin(), texts.back().end(), true);
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, static_cast<long>(texts.back().size() / 4));
    // Nearly the page's whole width: the table's info pane, beside the
    // pause screen, makes way for the book.
    EXPECT_GT(BookPicture::pageShare(picture, GuiPack::kBookPageWidth / 2.0f - 0.1f), 0.9)
        << "the whole page, not covered by the info pane";
  }
  long moved = 0;
  for (std::size_t p = 0; p < texts[0].size(); ++p) moved += texts[0][p] != texts[1][p];
  EXPECT_GT(moved, 100) << "the turned page shows the same text";
}

}  // namespace
