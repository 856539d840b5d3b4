// The GUI viewer's list demo end to end: the real program, headless, shows
// the list screen of the GUI package and plays a recording on it (the
// input recording's format 2): a finger drags the list up a little, the
// wheel steps it on over the list, then a finger flicks the dial. The
// pictures show the rows the list rests on faded at the clip's edges and
// the dial resting centred on another option; a second run gives the same
// pictures.
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiListKit.h"

namespace {

using Rgb = std::array<int, 3>;

// The picture is 540 x 960; the list screen's camera spans 8 units across
// it, centred: 67.5 pixels a unit, y up.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kPixelsPerUnit = kWidth / (2.0f * GuiPack::kCameraExtent);
int pixelX(float x) { return static_cast<int>(std::lround(kWidth / 2.0f + x * kPixelsPerUnit)); }
int pixelY(float y) { return static_cast<int>(std::lround(kHeight / 2.0f - y * kPixelsPerUnit)); }
// Where a point of the screen lies as a fraction of the view, for the
// recording.
std::string place(float x, float y) {
  char text[40];
  std::snprintf(text, sizeof text, "%.5f %.5f", (kWidth / 2.0 + x * kPixelsPerUnit) / kWidth,
                (kHeight / 2.0 - y * kPixelsPerUnit) / kHeight);
  return text;
}

Rgb kitColour(const char* texture) {
  for (const GuiPack::KitTexture& kit : GuiPack::kKitTextures)
    if (std::string(kit.file) == texture) return {kit.rgba[0], kit.rgba[1], kit.rgba[2]};
  ADD_FAILURE() << "no kit texture " << texture;
  return {};
}
const Rgb kPanel = kitColour("gui_panel.jyt");
const Rgb kWhite = kitColour("gui_white.jyt");
const Rgb kYellow = kitColour("gui_highlight.jyt");
const Rgb kGreen = kitColour("gui_table_icon.jyt");
// Row N's swatch (counted from 1): white, yellow, green in turn.
Rgb swatch(int row) { return kitColour(GuiPack::kSwatchTextures[static_cast<std::size_t>((row - 1) % 3)]); }

Rgb colourAt(const PictureFile& picture, float x, float y) {
  const std::array<std::uint8_t, 4> seen = picture.at(pixelX(x), pixelY(y));
  return {seen[0], seen[1], seen[2]};
}
bool near(const Rgb& seen, const Rgb& expected) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(seen[k] - expected[k]) > 8) return false;
  return true;
}
std::string text(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}
// How much of `over` a blend of it over the panel shows, by one channel
// where the two differ most.
float share(const Rgb& seen, const Rgb& over) {
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(over[i] - kPanel[i]) > std::abs(over[k] - kPanel[k])) k = i;
  return static_cast<float>(seen[k] - kPanel[k]) / static_cast<float>(over[k] - kPanel[k]);
}

// The list's column and its window (rows 1 unit tall, their swatches 0.9).
constexpr float kListX = GuiPack::kListCentre[0];
constexpr float kWindowTop = GuiPack::kListCentre[1] + GuiPack::kListRows * GuiPack::kRowHeight / 2.0f;
// The centre of the window's row `slot` (0 at the top) with the list at rest.
float rowY(int slot) { return kWindowTop - GuiPack::kRowHeight * (static_cast<float>(slot) + 0.5f); }

// The pixel row of the bottom edge of the swatch in the window's first
// row: scanning down from the row's centre, the first pixel of another
// colour.
int firstRowBottom(const PictureFile& picture, const Rgb& colour) {
  const int x = pixelX(kListX);
  for (int y = pixelY(rowY(0)); y < pixelY(rowY(1)); ++y) {
    const std::array<std::uint8_t, 4> seen = picture.at(x, y);
    if (!near({seen[0], seen[1], seen[2]}, colour)) return y;
  }
  return -1;
}

// Frames of the recording.
constexpr int kRestFrame = 15;
constexpr int kListAtRestFrame = 390;
constexpr int kDialTurningFrame = 412;
constexpr int kFrames = 480;

std::string recording() {
  const std::string none = " 0 0 0 0 0 0 0 0 0 0 0 0 0";
  std::string out = "pinball-input 2\n";
  // A finger drags the list up by about a row, 0.08 units a frame, holds
  // still and lets go.
  for (int i = 0; i <= 12; ++i)
    out +=
        std::to_string(20 + i) + none + " T 1 " + place(kListX, -0.8f + 0.08f * static_cast<float>(i)) + "\n";
  out += "38" + none + "\n";
  // The pointer over the list, and wheel notches toward the end: one, one,
  // two at once and one.
  const std::string pointer = " P " + place(kListX, 0.0f);
  for (const std::array<int, 2>& step : {std::array<int, 2>{120, -1}, {180, -1}, {240, -2}, {300, -1}}) {
    out += std::to_string(step[0]) + none + pointer + " W " + std::to_string(step[1]) + "\n";
    out += std::to_string(step[0] + 1) + none + pointer + "\n";
  }
  out += "360" + none + "\n";
  // A quick swipe left over the dial, let go while moving.
  for (int i = 0; i <= 8; ++i)
    out += std::to_string(400 + i) + none + " T 1 " +
           place(GuiPack::kDialAt[0] + 0.4f - 0.17f * static_cast<float>(i), GuiPack::kDialAt[1]) + "\n";
  out += "409" + none + "\n";
  return out;
}

class GuiViewerListRun : public ProgramRun::Fixture {
 protected:
  int view(const std::string& name, std::string& output) {
    const std::string input = dir_ + "/list.txt";
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
      std::fputs(recording().c_str(), f);
      std::fclose(f);
    }
    const std::string arguments =
        "--headless --frames " + std::to_string(kFrames) + " --view-gui gui_demo_list_layers.cfg --input '" +
        input + "' --trace '" + dir_ + "/" + name + ".trace' --screenshot-at " + std::to_string(kRestFrame) +
        "," + std::to_string(kListAtRestFrame) + " --screenshot '" + dir_ + "/" + name + ".png'";
    // The first run's checks read the trace's picture of every frame (in
    // the release tree: under the sanitizers the same code runs undrawn).
    std::optional<ProgramRun::EveryFrameDrawn> everyFrame;
    if (name == "first" && !ProgramRun::kUnderSanitizers) everyFrame.emplace();
    return ProgramRun::runPinball(arguments, dir_ + "/" + name + ".out", output, dir_);
  }
  PictureFile load(const std::string& file) {
    PictureFile picture;
    std::string error;
    EXPECT_TRUE(picture.load(dir_ + "/" + file, error)) << error;
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    return picture;
  }
  // The trace's picture hash of every frame.
  std::vector<std::string> pictures(const std::string& name) {
    std::vector<std::string> out;
    for (const ProgramRun::TraceFrame& frame :
         ProgramRun::traceFrames(ProgramRun::readFile(dir_ + "/" + name)))
      out.push_back(frame.picture);
    return out;
  }
};

TEST_F(GuiViewerListRun, ADragAndWheelStepsScrollTheListAndAFlickTurnsTheDial) {
  std::string output;
  ASSERT_EQ(view("first", output), 0) << output;
  const PictureFile rest = load("first-" + std::to_string(kRestFrame) + ".png");
  const PictureFile scrolled = load("first-" + std::to_string(kListAtRestFrame) + ".png");
  const PictureFile last = load("first.png");
  ASSERT_FALSE(HasFailure());

  // At rest: rows 1 to 4 fill the window.
  for (int slot = 0; slot < GuiPack::kListRows; ++slot) {
    const Rgb seen = colourAt(rest, kListX, rowY(slot));
    EXPECT_TRUE(near(seen, swatch(slot + 1))) << "row " << slot + 1 << ": " << text(seen);
  }

  // The list rests a little past row 5, between items: its first row's
  // swatch has moved up by a fraction of a row.
  const int restEdge = firstRowBottom(rest, swatch(1));
  const int scrolledEdge = firstRowBottom(scrolled, swatch(5));
  ASSERT_GT(restEdge, 0);
  ASSERT_GT(scrolledEdge, 0);
  const float fraction = static_cast<float>(restEdge - scrolledEdge) / kPixelsPerUnit;
  EXPECT_GT(fraction, 0.05f);
  EXPECT_LT(fraction, 0.3f);
  // Rows 5 to 8 in the window, moved up by that fraction.
  for (int slot = 0; slot < GuiPack::kListRows; ++slot) {
    const Rgb seen = colourAt(scrolled, kListX, rowY(slot) + fraction);
    EXPECT_TRUE(near(seen, swatch(slot + 5))) << "row " << slot + 5 << ": " << text(seen);
  }
  // Row 9 peeks in below the window and fades out in the clip's ramp:
  // its green shows there, weaker the further out.
  const Rgb inner = colourAt(scrolled, kListX, -kWindowTop - 0.1f);
  const Rgb outer = colourAt(scrolled, kListX, -kWindowTop - 0.3f);
  EXPECT_GT(share(inner, kGreen), 0.2f) << text(inner);
  EXPECT_LT(share(inner, kGreen), 0.9f) << text(inner);
  EXPECT_LT(share(outer, kGreen), share(inner, kGreen) - 0.1f) << text(outer);
  EXPECT_GT(share(outer, kGreen), 0.0f) << text(outer);
  // Row 4 has left above the window's top edge and fades out the same way.
  const Rgb top = colourAt(scrolled, kListX, kWindowTop + 0.25f);
  EXPECT_GT(share(top, kWhite), 0.1f) << text(top);
  EXPECT_LT(share(top, kWhite), 0.9f) << text(top);
  EXPECT_TRUE(near(colourAt(scrolled, kListX, kWindowTop + 0.45f), kPanel));
  // The scroll bar's thumb follows, from the top of its bar at rest to a
  // quarter of the way down.
  const float barX = GuiPack::kBarCentre[0];
  const float barTop = GuiPack::kBarCentre[1] + kWindowTop;
  EXPECT_TRUE(near(colourAt(rest, barX, barTop), kWhite));
  const float moved = (4.0f + fraction) / static_cast<float>(20 - GuiPack::kListRows);
  const float thumb = barTop - moved * 2.0f * kWindowTop;
  EXPECT_TRUE(near(colourAt(scrolled, barX, thumb), kWhite)) << thumb;
  EXPECT_TRUE(near(colourAt(scrolled, barX, barTop), kPanel));

  // The dial came to rest twice: on its first option when it was shown,
  // then on another one after the flick, centred on it.
  std::vector<std::string> rests;
  for (const std::string& line : ProgramRun::lines(output))
    if (line.rfind("gui list demo: dial rests on option ", 0) == 0) rests.push_back(line.substr(36));
  ASSERT_EQ(rests.size(), 2u) << output;
  EXPECT_EQ(rests[0], "0 at 0.500");
  int option = -1;
  float position = 0.0f;
  ASSERT_EQ(std::sscanf(rests[1].c_str(), "%d at %f", &option, &position), 2) << rests[1];
  EXPECT_NE(option, 0);
  EXPECT_NEAR(position - std::floor(position), 0.5f, 0.001f);
  EXPECT_EQ(static_cast<int>(std::floor(position)) % 5, option);
  // The picture: an option under the dial's centre, the gaps between
  // options half an option's pitch to either side.
  const float dialX = GuiPack::kDialAt[0], dialY = GuiPack::kDialAt[1];
  EXPECT_TRUE(near(colourAt(last, dialX, dialY), kYellow)) << text(colourAt(last, dialX, dialY));
  EXPECT_TRUE(near(colourAt(last, dialX - 0.5f, dialY), kPanel));
  EXPECT_TRUE(near(colourAt(last, dialX + 0.5f, dialY), kPanel));

  // The pictures stand still once the list and then the dial have settled,
  // and move while the dial turns.
  const std::vector<std::string> hashes = pictures("first.trace");
  ASSERT_EQ(hashes.size(), static_cast<std::size_t>(kFrames));
  if (!ProgramRun::kUnderSanitizers) {
    for (int frame = 340; frame < 400; ++frame) EXPECT_EQ(hashes[frame], hashes[399]) << frame;
    for (int frame = 440; frame < kFrames; ++frame) EXPECT_EQ(hashes[frame], hashes[kFrames - 1]) << frame;
    EXPECT_NE(hashes[kDialTurningFrame], hashes[kFrames - 1]);
    EXPECT_NE(hashes[kDialTurningFrame], hashes[399]);
  }

  // The same run gives the same pictures.
  PINBALL_RELEASE_ONLY_REPEAT();
  std::string again;
  ASSERT_EQ(view("second", again), 0) << again;
  for (const char* suffix : {".png", "-15.png", "-390.png"})
    EXPECT_EQ(ProgramRun::readFile(dir_ + "/first" + suffix), ProgramRun::readFile(dir_ + "/second" + suffix))
        << suffix;
}

}  // namespace
