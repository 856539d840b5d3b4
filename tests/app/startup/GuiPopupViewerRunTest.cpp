// A special message box in the real program: the GUI viewer shows the popup
// demo, whose layer opens the box over the main menu's background as it
// activates; the popup layer draws its window with the normal button in the
// middle of its foot and the list buttons in a column, the backdrop darkens
// the menu, and a recorded Back on the pad ends the box with 8.
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiPopupKit.h"

namespace {

using Rgb = std::array<int, 3>;

// The picture is 540 x 960 (portrait); the popup layer's camera is fitted
// across: 8 units over the width, centred, 67.5 pixels a unit.
constexpr float kPixelsPerUnit = 67.5f;
int px(float x) { return 270 + static_cast<int>(x * kPixelsPerUnit); }
int py(float y) { return 480 - static_cast<int>(y * kPixelsPerUnit); }

Rgb at(const PictureFile& picture, int x, int y) {
  const std::array<std::uint8_t, 4> seen = picture.at(x, y);
  return {seen[0], seen[1], seen[2]};
}
void expectColour(const PictureFile& picture, float x, float y, const Rgb& expected, const char* what) {
  const Rgb seen = at(picture, px(x), py(y));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], expected[k], 8) << what << " at " << x << ", " << y;
}

class GuiPopupViewerRun : public ProgramRun::Fixture {};

TEST_F(GuiPopupViewerRun, TheSpecialBoxShowsOverTheMenuAndBackEndsItWithEight) {
  const std::string recording = dir_ + "/back.txt";
  {
    // Frame, the eight play fields, the gamepad word (0x2 back), four axes,
    // keys.
    const std::string text = std::string("pinball-input 2\n") +
                             "60 0 0 0 0 0 0 0 2 0 0 0 0 0\n"
                             "61 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    FILE* f = std::fopen(recording.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string output;
  const std::string arguments = "--headless --frames 120 --view-gui gui_demo_popup_layers.cfg --input '" +
                                recording + "' --screenshot-at 50 --screenshot '" + dir_ + "/popup.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/popup.out", output, dir_), 0) << output;
  EXPECT_NE(output.find("gui demo: special box ended 8\n"), std::string::npos) << output;

  using namespace GuiPack;
  std::string error;
  PictureFile shown;
  ASSERT_TRUE(shown.load(dir_ + "/popup-50.png", error)) << error;
  ASSERT_EQ(shown.width, 540);
  const Rgb window = {60, 60, 90};
  const Rgb red = {200, 40, 40};
  // Inside the window's painted rim, beside its buttons' area.
  const float windowX = -kPopupWindowWidth / 2.0f + 0.6f, windowY = -0.5f;
  expectColour(shown, windowX, windowY, window, "the window");
  // One normal button: in the middle of the foot (across the middle of its
  // painted face), the left dummy empty.
  expectColour(shown, kPopupButtonX[1] + 0.6f, kPopupButtonY, red, "the normal button");
  expectColour(shown, kPopupButtonX[0] - 0.6f, kPopupButtonY, window, "the empty left dummy");
  // Two list buttons in a column in the button area (0.05 apart), their
  // faces red inside the painted rim at their right ends, and below them
  // the window.
  const float top = kPopupButtonAreaY + (2.0f * kPopupListButtonHeight + 0.05f) / 2.0f;
  const float right = kPopupListButtonWidth / 2.0f - 0.3f;
  expectColour(shown, right, top - kPopupListButtonHeight / 2.0f, red, "the first list button");
  expectColour(shown, right, top - 1.5f * kPopupListButtonHeight - 0.05f, red, "the second list button");
  expectColour(shown, right, top - 3.0f * kPopupListButtonHeight, window, "no third list button");
  // The menu's backdrop darkened in the top left corner.
  const Rgb dark = at(shown, px(-3.5f), py(5.5f));
  for (int k = 0; k < 3; ++k) EXPECT_LT(dark[k], 45) << "darkened " << k;

  PictureFile after;
  ASSERT_TRUE(after.load(dir_ + "/popup.png", error)) << error;
  // The menu's painted backdrop shows there again, no longer darkened.
  const Rgb light = at(after, px(-3.5f), py(5.5f));
  EXPECT_GT(light[1], dark[1] + 20) << "the backdrop's green";
  EXPECT_GT(light[2], dark[2] + 20) << "the backdrop's blue";
  const Rgb gone = at(after, px(windowX), py(windowY));
  EXPECT_FALSE(gone[0] == 60 && gone[1] == 60 && gone[2] == 90) << "the window has gone";
}

}  // namespace
