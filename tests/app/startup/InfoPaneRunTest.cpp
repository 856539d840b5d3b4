// The real program headless with recorded input: the main menu's first
// screen shows the info pane beside it, on its plain description page
// (teal); after 20 s untouched it turns by itself to the scrollable one
// (orange); the right stick and a swipe over the pane turn it on to the
// leaderboard panes (green): the online one, offline here, and the local
// high scores; more pushes of the stick reach the friend panes (violet):
// the challenge and the king.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiInfoPaneKit.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb pageColour(const char* texture) {
  for (const GuiPack::KitTexture& kit : GuiPack::kInfoPaneTextures)
    if (std::string(kit.file) == texture) return {kit.rgba[0], kit.rgba[1], kit.rgba[2]};
  ADD_FAILURE() << "no info pane texture " << texture;
  return {};
}

// Pixels of that colour in the picture's right third, where the pane stands.
int countRight(const PictureFile& picture, const Rgb& colour) {
  return ProgramRun::countColour(picture, colour, picture.width * 2 / 3, picture.width);
}

// Frames of the run (60 a second): the main menu and the pane are up by
// kShownShot; the pane rests from about frame 330, so its first automatic
// turn comes 20 s (1200 frames) later; then the right stick and a swipe,
// and the stick again past the super-score and wizard-score boards.
constexpr int kShownShot = 420;
constexpr int kBeforeAutoShot = 1500;
constexpr int kAutoShot = 1580;
constexpr int kStick = 1600;
constexpr int kStickShot = 1660;
constexpr int kSwipe = 1700;
constexpr int kSwipeShot = 1760;
constexpr std::array<int, 4> kPushes = {1800, 1860, 1920, 2000};
constexpr int kChallengeShot = 1980;
constexpr int kKingShot = 2060;
constexpr int kFrames = 2100;

std::string stickPush(int frame) {
  const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0 0 0";
  return std::to_string(frame) + " 0 0 0 0 0 0 0 0 0 0 1 0 0\n" + std::to_string(frame + 1) + rest + "\n";
}

std::string recording() {
  std::string out = "pinball-input 2\n";
  // The right stick pushed right for one frame.
  out += stickPush(kStick);
  // A finger over the pane's right half drags to its left half and lifts.
  out += ProgramRun::swipe(kSwipe, 0.92f, 0.5f);
  for (const int push : kPushes) out += stickPush(push);
  return out;
}

class InfoPaneRun : public ProgramRun::Fixture {};

TEST_F(InfoPaneRun, ThePaneStandsBesideTheMainMenuAndTurnsByItselfAndByHand) {
  PINBALL_WHOLE_REPLAY_TEST();
  // A player who accepted the legal terms at an earlier start: no terms
  // popup covers the menu.
  ASSERT_EQ(ProgramRun::acceptTerms(dir_), 0);
  const std::string input = dir_ + "/panes.txt";
  {
    std::ofstream out(input);
    out << recording();
  }
  std::string output;
  const std::string shots = std::to_string(kShownShot) + "," + std::to_string(kBeforeAutoShot) + "," +
                            std::to_string(kAutoShot) + "," + std::to_string(kStickShot) + "," +
                            std::to_string(kSwipeShot) + "," + std::to_string(kChallengeShot) + "," +
                            std::to_string(kKingShot);
  const std::string arguments = "--headless --frames " + std::to_string(kFrames) +
                                " --size 320x200 --keep-profile --input '" + input + "' --screenshot-at " +
                                shots + " --screenshot '" + dir_ + "/panes.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/panes.out", output, dir_), 0) << output;

  const Rgb plain = pageColour("gui_info_page_a.jyt");
  const Rgb scrollable = pageColour("gui_info_page_b.jyt");
  const Rgb friends = pageColour("gui_info_page_c.jyt");
  const Rgb scores = pageColour("gui_info_page_d.jyt");
  const auto load = [&](int frame) {
    PictureFile picture;
    std::string error;
    EXPECT_TRUE(picture.load(dir_ + "/panes-" + std::to_string(frame) + ".png", error)) << error;
    return picture;
  };
  const struct {
    int frame;
    const Rgb* shown;
    const Rgb* gone;
    const char* what;
  } cases[] = {
      {kShownShot, &plain, &scrollable, "the first pane beside the menu"},
      {kBeforeAutoShot, &plain, &scrollable, "not yet 20 s"},
      {kAutoShot, &scrollable, &plain, "turned by itself after 20 s"},
      {kStickShot, &scores, &scrollable, "turned to the leaderboard by the right stick"},
      {kSwipeShot, &scores, &friends, "turned to the local high scores by a swipe"},
      {kChallengeShot, &friends, &scores, "on to the challenge"},
      {kKingShot, &friends, &plain, "on to the king"},
  };
  for (const auto& c : cases) {
    const PictureFile picture = load(c.frame);
    EXPECT_GT(countRight(picture, *c.shown), 40) << c.what;
    EXPECT_EQ(countRight(picture, *c.gone), 0) << c.what;
  }
}

}  // namespace
