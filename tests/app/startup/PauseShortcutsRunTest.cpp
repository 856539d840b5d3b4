// The pause menu's row of shortcuts as a player sees it on a phone held
// upright (540 x 960), a tablet (600 x 800) and a phone lying (960 x 540):
// the demo table paused by its recording, pictured once the row has slid
// in. Every caption reads at a phone's size (a line with a capital and a
// descender 16 pixels high at 540 x 960, and more where the menus' camera
// has more pixels), all at one size, each a single line inside its painted
// face: no ink beside the faces, none on a face's dark lower rim. The
// pictures stay in the build tree (PINBALL_PICTURES/menus) for a person to
// look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/startup/InkBands.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiPauseKit.h"

namespace {

// The paused recording: Start at frame 450, Back at 570; the row's last
// shortcut has slid in well before this frame.
constexpr int kShotFrame = 560;

// The row's captions, left to right, and whether each reaches below the
// baseline (a descender: the line's full height).
struct Caption {
  const char* text;
  bool descends;
};
constexpr Caption kCaptions[GuiPack::kPauseShortcuts] = {
    {"Options", true}, {"Trophies", true}, {"Leaderboards", false}, {"Help", true}, {"Dashboard", false}};

struct Screen {
  int width, height;
};

// Where the menus' camera puts the kit: its -4..4 square fitted inside
// the picture, centred.
struct Kit {
  double unit, cx, cy;
  explicit Kit(const PictureFile& picture)
      : unit(std::min(picture.width, picture.height) / (2.0 * GuiPack::kCameraExtent)),
        cx(picture.width / 2.0),
        cy(picture.height / 2.0) {}
  int x(float at) const { return static_cast<int>(std::lround(cx + at * unit)); }
  int y(float at) const { return static_cast<int>(std::lround(cy - at * unit)); }
};

// Captions and symbols are white over the faces' red; the faces' red,
// their dark rims and the dimmed table hold no pixel this light in both
// red and green.
bool light(const std::array<std::uint8_t, 4>& p) { return p[0] >= 120 && p[1] >= 120; }

class PauseShortcutsRun : public ProgramRun::Fixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(PauseShortcutsRun, TheRowsCaptionsReadAtAPhonesSizeInsideTheirFaces) {
  PINBALL_WHOLE_REPLAY_TEST();
  const Screen screen = GetParam();
  const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  std::string output;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(kShotFrame + 1), output,
                "--size " + size + " --input '" PINBALL_DEMO_PAUSED "' --trace '" + dir_ +
                    "/trace.txt' --screenshot '" + dir_ + "/pause.png' --screenshot-at " +
                    std::to_string(kShotFrame)),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);
  const std::vector<std::string> frames = ProgramRun::lines(ProgramRun::readFile(dir_ + "/trace.txt"));
  ASSERT_GT(frames.size(), static_cast<std::size_t>(kShotFrame));
  EXPECT_NE(frames[kShotFrame].find("PauseScreen"), std::string::npos) << frames[kShotFrame];
  const std::string path = dir_ + "/pause-" + std::to_string(kShotFrame) + ".png";
  PictureFile picture;
  std::string error;
  ASSERT_TRUE(picture.load(path, error)) << error;
  ASSERT_EQ(picture.width, screen.width);
  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  std::filesystem::copy_file(path, PINBALL_PICTURES "/menus/pause_shortcuts_" + size + ".png",
                             std::filesystem::copy_options::overwrite_existing);

  const Kit kit(picture);
  // 16 pixels at 540 across, as many more as the camera gives the kit; a
  // line without descenders (a capital or ascender down to the baseline)
  // four fifths of that.
  const double scale = kit.unit / (540.0 / (2.0 * GuiPack::kCameraExtent));
  const int line = static_cast<int>(std::floor(16.0 * scale));
  const int shortLine = static_cast<int>(std::floor(13.0 * scale));
  const float row = GuiPack::kPauseShortcutRowY;
  // The captions' band: from the caption rectangle's top (the symbol ends
  // above it) down to the face's dark lower rim, which no caption may
  // reach.
  const float rim = 0.06f;
  const int top = kit.y(row + GuiPack::kPauseRowCaptionY + GuiPack::kShortcutCaptionHeight / 2.0f);
  const int bottom = kit.y(row - GuiPack::kShortcutSize / 2.0f + rim);
  const int faceBottom = kit.y(row - GuiPack::kShortcutSize / 2.0f);
  // Beside the faces only within the kit's square: a lying phone shows
  // more of the table left and right of it.
  int left = kit.x(-GuiPack::kCameraExtent);
  for (int i = 0; i < GuiPack::kPauseShortcuts; ++i) {
    const Caption& caption = kCaptions[i];
    SCOPED_TRACE(caption.text);
    const float x = GuiPack::pauseShortcutX(i);
    const float face =
        GuiPack::kShortcutFaceShare * GuiPack::kPauseRowShortcuts[static_cast<std::size_t>(i)].width;
    const int faceLeft = kit.x(x - face / 2.0f), faceRight = kit.x(x + face / 2.0f);
    const InkBands::Bands bands = InkBands::of(picture, faceLeft, top, faceRight, bottom, light);
    EXPECT_EQ(bands.count, 1) << "no caption, or one in pieces or on two lines";
    EXPECT_GE(bands.tallest, caption.descends ? line : shortLine) << "the caption is too small to read";
    EXPECT_GE(bands.nearestSide, 1) << "the caption reaches its face's side";
    EXPECT_EQ(InkBands::of(picture, faceLeft, bottom, faceRight, faceBottom, light).count, 0)
        << "the caption runs onto the face's lower rim";
    // Left of this face, across the captions' band: the gap to the face
    // before it (or the picture's edge), dark.
    EXPECT_EQ(InkBands::of(picture, left, top, faceLeft, bottom, light).count, 0)
        << "ink beside the face, left of it";
    left = faceRight;
  }
  EXPECT_EQ(InkBands::of(picture, left, top, kit.x(GuiPack::kCameraExtent), bottom, light).count, 0)
      << "ink right of the row's last face";
}

INSTANTIATE_TEST_SUITE_P(Screens, PauseShortcutsRun,
                         ::testing::Values(Screen{540, 960}, Screen{600, 800}, Screen{960, 540}),
                         [](const ::testing::TestParamInfo<Screen>& shown) {
                           return std::to_string(shown.param.width) + "x" +
                                  std::to_string(shown.param.height);
                         });

}  // namespace
