// The how-to-play book in the real program, headless, through the GUI
// viewer with the generated GUI package: it opens on its first chapter,
// whose illustration shows in the window left of the book; the pad's right
// turns to the chapter's second page (the same illustration stays), and a
// swipe over the page turns on into the second chapter, whose illustration
// takes the window.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiBookKit.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb colourOf(const GuiPack::KitTexture& kit) { return {kit.rgba[0], kit.rgba[1], kit.rgba[2]}; }

// Frames (60 a second): the book is open and its picture faded in by
// kOpenShot; the pad's right at kPad; a swipe from the page's right to its
// left at kSwipe.
constexpr int kOpenShot = 150;
constexpr int kPad = 180;
constexpr int kPadShot = 260;
constexpr int kSwipe = 300;
constexpr int kSwipeShot = 420;
constexpr int kFrames = 440;

std::string recording() {
  const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0 0 0";
  std::string out = "pinball-input 2\n";
  // The gamepad word's 0x20: right.
  out += std::to_string(kPad) + " 0 0 0 0 0 0 0 20 0 0 0 0 0\n";
  out += std::to_string(kPad + 2) + rest + "\n";
  out += ProgramRun::swipe(kSwipe, 0.92f, 0.5f);
  return out;
}

class HelpBookRun : public ProgramRun::Fixture {};

TEST_F(HelpBookRun, TheBookTurnsByPadAndSwipeAndTheWindowShowsEachChaptersPicture) {
  const std::string input = dir_ + "/book.txt";
  {
    std::ofstream out(input);
    out << recording();
  }
  std::string output;
  const std::string arguments = "--headless --frames " + std::to_string(kFrames) +
                                " --size 480x300 --view-gui gui_demo_help_layers.cfg --input '" + input +
                                "' --screenshot-at " + std::to_string(kOpenShot) + "," +
                                std::to_string(kPadShot) + "," + std::to_string(kSwipeShot) +
                                " --screenshot '" + dir_ + "/book.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/book.out", output, dir_), 0) << output;

  const Rgb first = colourOf(GuiPack::kBookIllustrations[0]);
  const Rgb second = colourOf(GuiPack::kBookIllustrations[1]);
  const struct {
    int frame;
    const Rgb* shown;
    const Rgb* gone;
    const char* what;
  } cases[] = {
      {kOpenShot, &first, &second, "opened on the first chapter"},
      {kPadShot, &first, &second, "the pad turned to its second page"},
      {kSwipeShot, &second, &first, "the swipe turned into the second chapter"},
  };
  for (const auto& c : cases) {
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/book-" + std::to_string(c.frame) + ".png", error)) << error;
    EXPECT_GT(ProgramRun::countColour(picture, *c.shown, 0, picture.width / 2), 40) << c.what;
    EXPECT_EQ(ProgramRun::countColour(picture, *c.gone, 0, picture.width / 2), 0) << c.what;
  }
}

}  // namespace
