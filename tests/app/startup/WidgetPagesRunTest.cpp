// The viewer's settings and collection pages end to end: the real program,
// headless, plays a recording on each page (the difficulty chooser stepped
// twice past its unavailable option, the volume slider dragged to half;
// the table grid's focus moved down and right). The handlers' logs of
// component events and of the chooser's localised texts, sampled pixels of the result and a second identical
// run are checked.
#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace {

using Rgb = std::array<int, 3>;

// The picture is 540 x 960; the camera spans 8 units across it, centred:
// 67.5 pixels a unit.
constexpr float kPixelsPerUnit = 67.5f;
int px(float x) { return 270 + static_cast<int>(x * kPixelsPerUnit); }
int py(float y) { return 480 - static_cast<int>(y * kPixelsPerUnit); }

// The kit's colours.
constexpr Rgb kPanel = {30, 40, 140};
constexpr Rgb kHighlight = {240, 220, 40};
constexpr Rgb kIcon = {40, 180, 70};

bool near(const PictureFile& picture, int x, int y, const Rgb& expected) {
  const std::array<std::uint8_t, 4> seen = picture.at(x, y);
  for (int k = 0; k < 3; ++k)
    if (seen[k] < expected[k] - 8 || seen[k] > expected[k] + 8) return false;
  return true;
}

void expectColour(const PictureFile& picture, int x, int y, const Rgb& expected, const char* what) {
  EXPECT_TRUE(near(picture, x, y, expected)) << what << " at " << x << ", " << y;
}

std::vector<std::string> demoEvents(const std::string& output) {
  std::vector<std::string> events;
  for (const std::string& line : ProgramRun::lines(output))
    if (line.rfind("gui demo: ", 0) == 0) events.push_back(line.substr(10));
  return events;
}

class WidgetPagesRun : public ProgramRun::Fixture {
 protected:
  // Runs the viewer on a page's layers with a recording; the output lands
  // in `output`, the last picture in NAME.png.
  int view(const std::string& layers, const std::string& recording, const std::string& name,
           std::string& output) {
    const std::string file = dir_ + "/" + name + ".txt";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      std::fputs(recording.c_str(), f);
      std::fclose(f);
    }
    const std::string arguments = "--headless --frames 200 --view-gui " + layers + " --input '" + file +
                                  "' --screenshot '" + dir_ + "/" + name + ".png'";
    return ProgramRun::runPinball(arguments, dir_ + "/" + name + ".out", output, dir_);
  }
};

// Frame, the eight play fields, the gamepad word (0x10 down, 0x20 right),
// four axes, keys, then a finger.
const char* const kSettingsRecording =
    "pinball-input 2\n"
    "60 0 0 0 0 0 0 0 20 0 0 0 0 0\n"
    "61 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "70 0 0 0 0 0 0 0 20 0 0 0 0 0\n"
    "71 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "80 0 0 0 0 0 0 0 20 0 0 0 0 0\n"
    "81 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    // The slider's row lies at y = -0.65: a finger on its middle.
    "120 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.5 0.5457\n"
    "130 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

TEST_F(WidgetPagesRun, TheSettingsPageStepsItsChooserAndTakesTheSliderToHalf) {
  std::string output;
  ASSERT_EQ(view("gui_demo_settings_layers.cfg", kSettingsRecording, "settings", output), 0) << output;
  const std::vector<std::string> events = demoEvents(output);
  ASSERT_GE(events.size(), 6u) << output;
  // The first Right shows the focus on the chooser; two more step it (the
  // second past the unavailable option).
  EXPECT_EQ(events[0], "event 1 component 0");
  EXPECT_EQ(events[1], "event 4 component 0");
  EXPECT_EQ(events[2], "event 4 component 0");
  // Each step shows its option's text from the program's string table.
  std::vector<std::string> shown;
  for (const std::string& line : ProgramRun::lines(output))
    if (line.rfind("gui demo shows: ", 0) == 0) shown.push_back(line.substr(16));
  EXPECT_EQ(shown, (std::vector<std::string>{"Normal", "Hard"})) << output;
  // The finger focuses the slider, moves it and lets go.
  EXPECT_EQ(events[3], "event 1 component 5");
  for (std::size_t i = 4; i + 1 < events.size(); ++i) EXPECT_EQ(events[i], "event 4 component 5") << i;
  EXPECT_EQ(events.back(), "event 5 component 5");

  std::string error;
  PictureFile picture;
  ASSERT_TRUE(picture.load(dir_ + "/settings.png", error)) << error;
  ASSERT_EQ(picture.width, 540);
  // Hard is page 3 of 4: the page bar's highlight (its strip 2 wide around
  // x = -2.2) stands on the third slot, not the first two.
  expectColour(picture, px(-1.95f), py(-3.0f), kHighlight, "the page bar on the third page");
  expectColour(picture, px(-2.95f), py(-3.0f), kPanel, "the first page's slot");
  expectColour(picture, px(-2.45f), py(-3.0f), kPanel, "the second page's slot");
  // The slider's picture left its start (0.3 of its way) for the middle.
  expectColour(picture, px(-0.672f), py(-0.65f), kPanel, "the slider's start");
  EXPECT_FALSE(near(picture, px(0.0f), py(-0.65f), kPanel)) << "the slider at half";
  // The menu-set slider's thumb at 0.6 of its bar.
  expectColour(picture, px(0.4f), py(-1.5f), kHighlight, "the menu-set slider's thumb");

  std::string again;
  ASSERT_EQ(view("gui_demo_settings_layers.cfg", kSettingsRecording, "settings_again", again), 0) << again;
  EXPECT_EQ(demoEvents(again), events);
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/settings.png"), ProgramRun::readFile(dir_ + "/settings_again.png"));
}

const char* const kCollectionRecording =
    "pinball-input 2\n"
    "60 0 0 0 0 0 0 0 10 0 0 0 0 0\n"
    "61 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "70 0 0 0 0 0 0 0 20 0 0 0 0 0\n"
    "71 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

TEST_F(WidgetPagesRun, TheCollectionPagesFocusFollowsTheDirectionButtons) {
  std::string output;
  ASSERT_EQ(view("gui_demo_collection_layers.cfg", kCollectionRecording, "collection", output), 0) << output;
  // The focus shown at activation, then moved down and right.
  const std::vector<std::string> expected(3, "event 3 component 0");
  EXPECT_EQ(demoEvents(output), expected) << output;

  std::string error;
  PictureFile picture;
  ASSERT_TRUE(picture.load(dir_ + "/collection.png", error)) << error;
  // The grid's window (2.8 x 2.4 around (-1.5, 1.5)): columns 0.7 apart
  // from x = -2.55, rows 0.8 apart from y = 2.3. The icons show; the
  // frame stands around the focused one (row 1, the view's column 1).
  // Each icon shows its own table's picture: neither the panel nor the
  // kit's default green.
  for (const auto& [x, y, what] : {std::tuple{-2.55f, 2.3f, "the first icon"}, {-1.85f, 1.5f, "the focused icon"}}) {
    EXPECT_FALSE(near(picture, px(x), py(y), kIcon)) << what;
    EXPECT_FALSE(near(picture, px(x), py(y), kPanel)) << what;
  }
  expectColour(picture, px(-1.85f - 0.325f), py(1.5f), kHighlight, "the focus frame");
  expectColour(picture, px(-2.55f - 0.325f), py(2.3f), kPanel, "no frame on the first icon");
  // The blank column before the view is not drawn.
  expectColour(picture, px(-3.25f), py(2.3f), Rgb{24, 28, 44}, "the blank column");

  std::string again;
  ASSERT_EQ(view("gui_demo_collection_layers.cfg", kCollectionRecording, "collection_again", again), 0)
      << again;
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/collection.png"),
            ProgramRun::readFile(dir_ + "/collection_again.png"));
}

}  // namespace
