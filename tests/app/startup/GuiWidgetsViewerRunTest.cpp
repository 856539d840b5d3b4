// The GUI viewer's widgets demo end to end: the real program, headless,
// shows the menu widgets and plays a recording on them: Down through the
// menu buttons (skipping the one its script disabled) to the switch, Right
// to step the switch, a tap on the first menu button and the pointer on
// the plane button. The handler's log of component events and pictures of
// the dimmed button, the switch's lit side and the row of prompts are
// checked, and a second run gives the same pictures.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace {

using Rgb = std::array<int, 3>;

// The picture is 540 x 960; the camera spans 8 units across it, centred:
// 67.5 pixels a unit.
constexpr float kPixelsPerUnit = 67.5f;
constexpr float kCentreX = 270.0f;
constexpr float kCentreY = 480.0f;
int PixelX(float x) { return static_cast<int>(kCentreX + x * kPixelsPerUnit); }
int PixelY(float y) { return static_cast<int>(kCentreY - y * kPixelsPerUnit); }

// Where the demo puts things (scene units): the menu buttons' column, the
// switch's two sides and the prompts' row.
constexpr float kColumnX = -2.6f;
float ButtonY(int index) { return 3.2f - 1.2f * static_cast<float>(index); }
constexpr float kSwitchY = 1.4f;
constexpr float kSwitchLeftX = 0.3f;
constexpr float kSwitchRightX = 2.1f;
constexpr float kRowY = -3.3f;

// The kit's colours.
constexpr Rgb kButton = {200, 40, 40};
constexpr Rgb kLit = {240, 220, 40};
constexpr Rgb kUnlit = {255, 255, 255};
constexpr Rgb kPadIcon = {40, 180, 70};

bool Near(const std::array<std::uint8_t, 4>& seen, const Rgb& expected) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(static_cast<int>(seen[k]) - expected[k]) > 8) return false;
  return true;
}

void ExpectColour(const PictureFile& picture, float x, float y, const Rgb& expected, const char* what) {
  const std::array<std::uint8_t, 4> seen = picture.at(PixelX(x), PixelY(y));
  EXPECT_TRUE(Near(seen, expected)) << what << ": " << int(seen[0]) << " " << int(seen[1]) << " "
                                    << int(seen[2]);
}

// A point of a menu button's quad clear of its caption.
float QuadX() { return kColumnX + 0.4f; }
float QuadY(int index) { return ButtonY(index) - 0.4f; }

std::string Place(float x, float y) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f %.4f", static_cast<double>(PixelX(x)) / 540.0,
                static_cast<double>(PixelY(y)) / 960.0);
  return text;
}

class GuiWidgetsViewerRun : public ProgramRun::Fixture {
 protected:
  int View(const std::string& name, std::string& output) {
    const std::string recording = dir_ + "/widgets.txt";
    if (FILE* f = std::fopen(recording.c_str(), "wb")) {
      // Frame, the eight play fields, the gamepad word (0x10 down, 0x20
      // right), four axes, keys, then a finger or the pointer.
      std::string text = "pinball-input 2\n";
      for (int frame : {60, 70, 80, 90, 100}) {
        text += std::to_string(frame) + " 0 0 0 0 0 0 0 10 0 0 0 0 0\n";
        text += std::to_string(frame + 2) + " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
      }
      text += "110 0 0 0 0 0 0 0 20 0 0 0 0 0\n";
      text += "112 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
      text += "130 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 " + Place(QuadX() - 0.6f, ButtonY(0)) + "\n";
      text += "134 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
      text += "150 0 0 0 0 0 0 0 0 0 0 0 0 0 P " + Place(1.2f, -1.0f) + "\n";
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
    const std::string arguments = "--headless --frames 200 --view-gui gui_demo_widgets_layers.cfg --input '" +
                                  recording + "' --screenshot-at 105 --screenshot '" + dir_ + "/" + name +
                                  ".png'";
    return ProgramRun::runPinball(arguments, dir_ + "/" + name + ".out", output, dir_);
  }
};

TEST_F(GuiWidgetsViewerRun, ScriptsKeysATapAndThePointerDriveTheWidgetsDemo) {
  std::string output;
  ASSERT_EQ(View("first", output), 0) << output;
  std::vector<std::string> events;
  for (const std::string& line : ProgramRun::lines(output))
    if (line.rfind("gui widgets demo: ", 0) == 0) events.push_back(line.substr(18));
  const std::vector<std::string> expected = {
      "event 1 component 0",   // the first Down shows the focus
      "event 1 component 1",   // the second moves it
      "event 1 component 3",   // the third skips the disabled button
      "event 1 component 4",   //
      "event 1 component -1",  // the switch
      "event 4 component -1",  // Right steps it
      "event 1 component 0",   // the finger on the first button
      "event 0 component 0",   // and its tap
  };
  EXPECT_EQ(events, expected) << output;

  std::string error;
  PictureFile before;
  ASSERT_TRUE(before.load(dir_ + "/first-105.png", error)) << error;
  ASSERT_EQ(before.width, 540);
  ExpectColour(before, kSwitchLeftX, kSwitchY, kLit, "the switch's first side before the step");
  ExpectColour(before, kSwitchRightX, kSwitchY, kUnlit, "the switch's second side before the step");
  ExpectColour(before, 1.2f, -1.0f, kButton, "the plane button without the pointer");

  PictureFile last;
  ASSERT_TRUE(last.load(dir_ + "/first.png", error)) << error;
  ExpectColour(last, kSwitchLeftX, kSwitchY, kUnlit, "the switch's first side");
  ExpectColour(last, kSwitchRightX, kSwitchY, kLit, "the switch's chosen side");
  ExpectColour(last, 1.2f, -1.0f, kLit, "the plane button's highlight under the pointer");
  // The script-disabled button is grey; its neighbours keep their colour.
  for (int index : {1, 3}) ExpectColour(last, QuadX(), QuadY(index), kButton, "an enabled button");
  const std::array<std::uint8_t, 4> dimmed = last.at(PixelX(QuadX()), PixelY(QuadY(2)));
  EXPECT_NEAR(dimmed[0], dimmed[1], 10);
  EXPECT_NEAR(dimmed[1], dimmed[2], 10);
  EXPECT_LT(dimmed[0], 150);
  // The prompts' row: three pad icons side by side from the row's start.
  ExpectColour(last, -3.55f, kRowY, kPadIcon, "the first prompt's icon");
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < 540; ++x) {
    const bool icon = Near(last.at(x, PixelY(kRowY)), kPadIcon);
    if (icon && !inRun) ++runs;
    inRun = icon;
  }
  EXPECT_EQ(runs, 3);

  // The same run gives the same pictures.
  PINBALL_RELEASE_ONLY_REPEAT();
  std::string again;
  ASSERT_EQ(View("second", again), 0) << again;
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/first.png"), ProgramRun::readFile(dir_ + "/second.png"));
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/first-105.png"), ProgramRun::readFile(dir_ + "/second-105.png"));
}

}  // namespace
