// A message box in the real program: the GUI viewer shows the message-box
// demo, whose layer asks "Leave the table?" through the service as it
// activates; the standard message-box layer draws the box over the panel
// with the backdrop darkening the rest, recorded confirms on the pad show
// the focus and answer "OK", and the box is gone from the last picture.
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiMenuKit.h"

namespace {

using Rgb = std::array<int, 3>;

// The picture is 540 x 960 (portrait); the box's camera is fitted across:
// 8 units over the width, centred, 67.5 pixels a unit.
constexpr float kPixelsPerUnit = 67.5f;
int px(float x) { return 270 + static_cast<int>(x * kPixelsPerUnit); }
int py(float y) { return 480 - static_cast<int>(y * kPixelsPerUnit); }

std::array<int, 3> at(const PictureFile& picture, int x, int y) {
  const std::array<std::uint8_t, 4> seen = picture.at(x, y);
  return {seen[0], seen[1], seen[2]};
}
void expectColour(const PictureFile& picture, int x, int y, const Rgb& expected, const char* what) {
  const Rgb seen = at(picture, x, y);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], expected[k], 8) << what << " at " << x << ", " << y;
}

class GuiMsgBoxViewerRun : public ProgramRun::Fixture {};

TEST_F(GuiMsgBoxViewerRun, RecordedConfirmsAnswerTheDrawnBox) {
  const std::string recording = dir_ + "/confirm.txt";
  {
    // Frame, the eight play fields, the gamepad word (0x1 confirm), four
    // axes, keys. The box navigates: the first confirm shows the focus on
    // "OK", the second chooses it.
    const std::string text = std::string("pinball-input 2\n") +
                             "60 0 0 0 0 0 0 0 1 0 0 0 0 0\n"
                             "61 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                             "70 0 0 0 0 0 0 0 1 0 0 0 0 0\n"
                             "71 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    FILE* f = std::fopen(recording.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string output;
  const std::string arguments = "--headless --frames 120 --view-gui gui_demo_msgbox_layers.cfg --input '" +
                                recording + "' --screenshot-at 50,68 --screenshot '" + dir_ + "/box.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/box.out", output, dir_), 0) << output;
  EXPECT_NE(output.find("gui demo: message box chose 0\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("gui demo: message box chose 1"), std::string::npos) << output;

  std::string error;
  PictureFile shown;
  ASSERT_TRUE(shown.load(dir_ + "/box-50.png", error)) << error;
  ASSERT_EQ(shown.width, 540);
  // Inside the window's painted rim, left of its text.
  const int windowX = px(-GuiPack::kMsgBoxWidth / 2.0f + 0.4f);
  const int windowY = py(GuiPack::kMsgBoxHeight / 2.0f - 0.6f);
  expectColour(shown, windowX, windowY, {60, 60, 90}, "the window");
  expectColour(shown, px(GuiPack::kMsgBoxButtonX[0] - 1.0f), py(GuiPack::kMsgBoxButtonY), {200, 40, 40},
               "the OK button");
  expectColour(shown, px(GuiPack::kMsgBoxButtonX[2] + 1.0f), py(GuiPack::kMsgBoxButtonY), {200, 40, 40},
               "the Cancel button");
  // Between the buttons the window shows.
  expectColour(shown, px(0.0f), py(GuiPack::kMsgBoxButtonY), {60, 60, 90}, "between the buttons");
  // The viewer's clear colour (24, 28, 44) under the backdrop.
  const Rgb dark = at(shown, 270, 100);
  for (int k = 0; k < 3; ++k) EXPECT_LT(dark[k], 20) << "darkened " << k;

  // Focused by the first confirm, "OK" lifts towards the viewer with its
  // caption in the selection colour: the caption stays in front of its
  // plate all the way up.
  PictureFile lifted;
  ASSERT_TRUE(lifted.load(dir_ + "/box-68.png", error)) << error;
  int caption = 0;
  const float halfWidth = GuiPack::kMsgBoxButtonWidth / 2.0f,
              halfHeight = GuiPack::kMsgBoxButtonHeight / 2.0f;
  for (int y = py(GuiPack::kMsgBoxButtonY + halfHeight); y < py(GuiPack::kMsgBoxButtonY - halfHeight); ++y) {
    for (int x = px(GuiPack::kMsgBoxButtonX[0] - halfWidth); x < px(GuiPack::kMsgBoxButtonX[0] + halfWidth);
         ++x) {
      const Rgb seen = at(lifted, x, y);
      caption += seen[0] > 150 && seen[1] > 130 && seen[2] < 110 ? 1 : 0;
    }
  }
  EXPECT_GT(caption, 20) << "the focused button's caption while it lifts";
  expectColour(lifted, px(GuiPack::kMsgBoxButtonX[0] - 1.0f), py(GuiPack::kMsgBoxButtonY), {200, 40, 40},
               "the lifted OK button");

  PictureFile after;
  ASSERT_TRUE(after.load(dir_ + "/box.png", error)) << error;
  expectColour(after, 270, 100, {24, 28, 44}, "the clear colour, no backdrop");
  const Rgb panel = at(after, windowX, windowY);
  EXPECT_FALSE(panel[0] == 60 && panel[1] == 60 && panel[2] == 90) << "the window has gone";
}

TEST_F(GuiMsgBoxViewerRun, ARecordedTapOnCancelAnswersTheBox) {
  const std::string recording = dir_ + "/tap.txt";
  {
    // A finger down on "Cancel" (fractions of the view) and lifted.
    char place[64];
    std::snprintf(place, sizeof place, "%.4f %.4f", px(GuiPack::kMsgBoxButtonX[2]) / 540.0,
                  py(GuiPack::kMsgBoxButtonY) / 960.0);
    const std::string text = std::string("pinball-input 2\n") + "60 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 " + place +
                             "\n"
                             "64 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    FILE* f = std::fopen(recording.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string output;
  const std::string arguments = "--headless --frames 100 --view-gui gui_demo_msgbox_layers.cfg --input '" +
                                recording + "' --screenshot '" + dir_ + "/tap.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/tap.out", output, dir_), 0) << output;
  EXPECT_NE(output.find("gui demo: message box chose 1\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("gui demo: message box chose 0"), std::string::npos) << output;
}

}  // namespace
