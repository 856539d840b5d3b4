// The how-to-play book in the real program, headless, through the GUI
// viewer with the generated GUI package: it opens on its first chapter,
// whose illustration shows in the window at the top of the book's card,
// and its page shows the page's text; the pad's right turns to the
// chapter's second page (the same illustration stays, another text), and a
// swipe over the page turns on into the second chapter, whose illustration
// takes the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiBookKit.h"
#include "tools/guipack/GuiPack.h"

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

// The page's rectangle in the picture's pixels: the card stands at the
// screen's centre, the camera spans kCameraExtent units each way along the
// longer side.
struct PageRect {
  int x0, y0, x1, y1;
};
PageRect pageRect(const PictureFile& picture) {
  const float perUnit =
      static_cast<float>(std::max(picture.width, picture.height)) / (2.0f * GuiPack::kCameraExtent);
  const float cx = static_cast<float>(picture.width) / 2.0f;
  const float cy = static_cast<float>(picture.height) / 2.0f - GuiPack::kBookPageY * perUnit;
  const float hw = GuiPack::kBookPageWidth / 2.0f * perUnit, hh = GuiPack::kBookPageHeight / 2.0f * perUnit;
  return {static_cast<int>(cx - hw), static_cast<int>(cy - hh), static_cast<int>(cx + hw),
          static_cast<int>(cy + hh)};
}

// The page's text pixels: light on the page's dark colour; the
// illustrations have none.
std::vector<bool> textPixels(const PictureFile& picture) {
  const PageRect r = pageRect(picture);
  std::vector<bool> text;
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      const auto p = picture.at(x, y);
      text.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
    }
  }
  return text;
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
  std::vector<std::vector<bool>> texts;
  for (const auto& c : cases) {
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/book-" + std::to_string(c.frame) + ".png", error)) << error;
    EXPECT_GT(ProgramRun::countColour(picture, *c.shown, 0, picture.width / 2), 40) << c.what;
    EXPECT_EQ(ProgramRun::countColour(picture, *c.gone, 0, picture.width / 2), 0) << c.what;
    // The page shows a text of a few lines: a hundred and more light pixels,
    // far from all of the page.
    texts.push_back(textPixels(picture));
    const auto lit = std::count(texts.back().begin(), texts.back().end(), true);
    EXPECT_GT(lit, 100) << c.what;
    EXPECT_LT(lit, static_cast<long>(texts.back().size() / 4)) << c.what;
  }
  // Each turn shows another page's text: its light pixels lie elsewhere.
  for (std::size_t i = 1; i < texts.size(); ++i) {
    long moved = 0;
    for (std::size_t p = 0; p < texts[i].size(); ++p) moved += texts[i][p] != texts[i - 1][p];
    EXPECT_GT(moved, 100) << cases[i].what;
  }
}

}  // namespace
