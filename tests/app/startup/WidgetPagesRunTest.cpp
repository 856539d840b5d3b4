// The viewer's settings and collection pages end to end: the real program,
// headless, plays a recording on each page (the difficulty chooser stepped
// twice past its unavailable option, the volume slider dragged to half;
// the table grid's focus moved down and right). The handlers' logs of
// component events and of the chooser's localised texts, sampled pixels of the result and a second identical
// run are checked.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/catalogue/CatalogueWriter.h"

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
           std::string& output, int frames = 200, const std::string& extra = "") {
    const std::string file = dir_ + "/" + name + ".txt";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      std::fputs(recording.c_str(), f);
      std::fclose(f);
    }
    const std::string arguments = "--headless --frames " + std::to_string(frames) + " --view-gui " + layers +
                                  " --input '" + file + "' --screenshot '" + dir_ + "/" + name + ".png'" +
                                  extra;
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
  // The frame fills the margin its cell leaves round the picture (from
  // 0.258 to 0.3 units either side of the cell's middle).
  expectColour(picture, px(-1.85f - 0.28f), py(1.5f), kHighlight, "the focus frame");
  expectColour(picture, px(-2.55f - 0.28f), py(2.3f), kPanel, "no frame on the first icon");
  // The blank column before the view is not drawn.
  expectColour(picture, px(-3.25f), py(2.3f), Rgb{24, 28, 44}, "the blank column");

  std::string again;
  ASSERT_EQ(view("gui_demo_collection_layers.cfg", kCollectionRecording, "collection_again", again), 0)
      << again;
  EXPECT_EQ(ProgramRun::readFile(dir_ + "/collection.png"),
            ProgramRun::readFile(dir_ + "/collection_again.png"));
}

// Where the grid's focus stood at each focus move: the band's first visible
// column and the focused cell's table.
struct GridStep {
  int firstColumn = 0;
  int table = -1;
};

std::vector<GridStep> gridSteps(const std::string& output) {
  std::vector<GridStep> steps;
  for (const std::string& line : ProgramRun::lines(output)) {
    int first = 0, row = 0, column = 0, table = 0;
    if (std::sscanf(line.c_str(), "gui demo grid: first column %d focus %d,%d table %d", &first, &row,
                    &column, &table) == 4)
      steps.push_back({first, table});
  }
  return steps;
}

// A catalogue of many tables (a newer one in the player's library folder,
// as a download leaves it) makes the grid several pages wide: Right on the
// pad walks the focus to the view's last column and then scrolls the band
// a column at a time, and a flick of the finger across the grid carries it
// on by several columns.
TEST_F(WidgetPagesRun, TheCollectionScrollsThroughSeveralPagesWithThePadAndAFlick) {
  CatalogueTool::Options catalogue;
  catalogue.version = 50;
  catalogue.shelfTables = 30;
  const std::string library = dir_ + "/.local/share/pinball/Library";
  std::filesystem::create_directories(library);
  std::string error;
  ASSERT_TRUE(JypTool::writeJypFile(library + "/VODData.jyp", CatalogueTool::catalogueEntries(catalogue),
                                    JypTool::Options(), error))
      << error;
  // Right (0x20) eight times, 20 frames apart; then a finger across the
  // grid's window (centred at (-1.5, 1.5) units) to the left.
  std::string recording = "pinball-input 2\n";
  for (int i = 0; i < 8; ++i) {
    const int frame = 40 + 20 * i;
    recording += std::to_string(frame) + " 0 0 0 0 0 0 0 20 0 0 0 0 0\n" + std::to_string(frame + 1) +
                 " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  constexpr int kFlick = 240;
  recording += ProgramRun::swipe(kFlick, static_cast<float>(px(-0.6f)) / 540.0f,
                                 static_cast<float>(py(1.5f)) / 960.0f);
  std::string output;
  // The player's own data folder, where the catalogue lies; no picture is
  // checked, so a small one.
  ASSERT_EQ(view("gui_demo_collection_layers.cfg", recording, "pages", output, kFlick + 60,
                 " --keep-profile --size 270x480"),
            0)
      << output;
  const std::vector<GridStep> steps = gridSteps(output);
  // The focus shown at activation and three moves within the view; then
  // each Right scrolls the band one column on (the focus leaves and comes
  // back) until the fifth scroll shows column 6 first.
  ASSERT_GE(steps.size(), 4u) << output;
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(steps[i].firstColumn, 1) << i << output;
  std::size_t padEnd = 0;
  while (padEnd < steps.size() && steps[padEnd].firstColumn < 6) {
    if (padEnd > 0) {
      EXPECT_LE(steps[padEnd].firstColumn - steps[padEnd - 1].firstColumn, 1) << padEnd;
    }
    ++padEnd;
  }
  ASSERT_LT(padEnd, steps.size()) << "the pad did not scroll the band five columns on" << output;
  EXPECT_EQ(steps[padEnd].firstColumn, 6);
  // That far along, the icons hold the catalogue's shelf tables.
  EXPECT_GE(steps[padEnd].table, CatalogueTool::kShelfFirstContextId) << output;
  // The flick carried the band on by more than a column at once.
  EXPECT_GE(steps.back().firstColumn, 8) << output;
}

}  // namespace
