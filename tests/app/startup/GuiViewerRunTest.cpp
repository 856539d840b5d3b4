// The GUI viewer end to end: the real program, headless, shows the GUI
// package's demo layer and plays a recording on it: Down twice, Return, a
// tap on the fifth button and the pointer resting on the seventh. The
// handler's log of component events, the trace's focus, the pictures of
// the selection and the tooltip, and a second identical run are checked.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace {

using Rgb = std::array<int, 3>;

// The picture is 540 x 960; the demo layer's camera spans 8 units across
// it, centred: 67.5 pixels a unit. The column of eight buttons hangs from
// y = 4 down, each 0.82 units tall and 1.02 units below the last, at x = 0.
constexpr float kPixelsPerUnit = 67.5f;
constexpr int kCentreX = 270;
constexpr int kCentreY = 480;
int buttonY(int index) {
  const float y = 4.0f - (static_cast<float>(index) * 1.02f + 0.41f);
  return kCentreY - static_cast<int>(y * kPixelsPerUnit);
}

// The kit's colours.
constexpr Rgb kButton = {200, 40, 40};
constexpr Rgb kSelection = {240, 220, 40};
constexpr Rgb kTooltip = {40, 180, 70};

void expectColour(const PictureFile& picture, int x, int y, const Rgb& expected, const char* what) {
  const std::array<std::uint8_t, 4> seen = picture.at(x, y);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], expected[k], 8) << what << " at " << x << ", " << y;
}

// Fractions of the view for the recording.
std::string place(int index) {
  char text[32];
  std::snprintf(text, sizeof text, "0.5 %.4f", static_cast<double>(buttonY(index)) / 960.0);
  return text;
}

class GuiViewerRun : public ProgramRun::Fixture {
 protected:
  // Runs the viewer on the demo layer with the recording; the output lands
  // in `output`.
  int view(const std::string& name, std::string& output) {
    const std::string recording = dir_ + "/demo_menu.txt";
    if (FILE* f = std::fopen(recording.c_str(), "wb")) {
      // Frame, the eight play fields, the gamepad word (0x10 down, 0x1
      // confirm), four axes, keys, then a finger or the pointer.
      const std::string text = std::string("pinball-input 2\n") +
                               "60 0 0 0 0 0 0 0 10 0 0 0 0 0\n"
                               "61 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "70 0 0 0 0 0 0 0 10 0 0 0 0 0\n"
                               "71 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "95 0 0 0 0 0 0 0 1 0 0 0 0 0\n"
                               "96 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "110 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 " +
                               place(4) +
                               "\n"
                               "114 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "130 0 0 0 0 0 0 0 0 0 0 0 0 0 P " +
                               place(6) + "\n";
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
    const std::string arguments = "--headless --frames 200 --view-gui gui_demo_layers.cfg --input '" +
                                  recording + "' --trace '" + dir_ + "/" + name +
                                  ".trace' --screenshot-at 105 --screenshot '" + dir_ + "/" + name + ".png'";
    return ProgramRun::runPinball(arguments, dir_ + "/" + name + ".out", output, dir_);
  }
};

TEST_F(GuiViewerRun, KeysATapAndAHoverDriveTheDemoMenu) {
  std::string output;
  ASSERT_EQ(view("first", output), 0) << output;
  // Every component event, as the demo handler logs them.
  std::vector<std::string> events;
  for (const std::string& line : ProgramRun::lines(output))
    if (line.rfind("gui demo: ", 0) == 0) events.push_back(line.substr(10));
  const std::vector<std::string> expected = {
      "event 1 component 0",                         // the first Down shows the focus
      "event 2 component 0", "event 1 component 1",  // the second moves it
      "event 0 component 1",                         // Return clicks
      "event 2 component 1", "event 1 component 4",  // the finger takes the focus
      "event 0 component 4",                         // and taps
      "event 2 component 4", "event 1 component 6",  // the pointer rests on the seventh
  };
  EXPECT_EQ(events, expected) << output;

  // The trace's focus, frame by frame.
  std::vector<std::string> focus;
  for (const std::string& line : ProgramRun::lines(ProgramRun::readFile(dir_ + "/first.trace"))) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t close = line.rfind('>');
    const std::size_t bar = line.rfind('|', close);
    if (close == std::string::npos || bar == std::string::npos) continue;
    focus.push_back(line.substr(bar + 2, close - bar - 2));
  }
  ASSERT_EQ(focus.size(), 200u);
  EXPECT_EQ(focus[59], "-");
  for (int frame : {60, 69}) EXPECT_EQ(focus[frame], "0") << frame;
  for (int frame : {70, 109}) EXPECT_EQ(focus[frame], "1") << frame;
  for (int frame : {110, 129}) EXPECT_EQ(focus[frame], "4") << frame;
  EXPECT_EQ(focus[199], "6");

  // After Return: the second button selected, the others plain.
  std::string error;
  PictureFile selected;
  ASSERT_TRUE(selected.load(dir_ + "/first-105.png", error)) << error;
  ASSERT_EQ(selected.width, 540);
  expectColour(selected, kCentreX, buttonY(1), kSelection, "the selection");
  expectColour(selected, kCentreX, buttonY(0), kButton, "the first button");
  expectColour(selected, kCentreX, buttonY(2), kButton, "the third button");
  // At the end: the seventh button's tooltip shows, no other.
  PictureFile last;
  ASSERT_TRUE(last.load(dir_ + "/first.png", error)) << error;
  expectColour(last, kCentreX, buttonY(6), kTooltip, "the tooltip");
  expectColour(last, kCentreX, buttonY(4), kButton, "the tapped button");
  expectColour(last, kCentreX, buttonY(7), kButton, "the last button");

  // The same run gives the same pictures.
  PINBALL_RELEASE_ONLY_REPEAT();
  std::string again;
  ASSERT_EQ(view("second", again), 0) << again;
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/first.png"), ProgramRun::readFile(dir_ + "/second.png"));
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/first-105.png"), ProgramRun::readFile(dir_ + "/second-105.png"));
}

}  // namespace
