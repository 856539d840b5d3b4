// The how-to-play book in the real program, headless, through the GUI
// viewer with the generated GUI package and the main menu's camera (the
// kit's square across a phone held upright, its height on its side): it
// opens on its first chapter, whose drawn illustration shows at the top of
// the book's card, and its page shows the page's text at a size a player
// reads, inside the page; the pad's right turns to the chapter's second
// page (the same illustration stays, another text), and a swipe over the
// page turns on into the second chapter, whose illustration takes its
// place. The page arrows are drawn arrows on round buttons. On its side
// the card fits the screen's height and reads as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/startup/InkBands.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiBookKit.h"
#include "tools/guipack/GuiPack.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb colourOf(const GuiPack::KitTexture& kit) { return {kit.rgba[0], kit.rgba[1], kit.rgba[2]}; }

// Frames (60 a second): the book is open and its picture faded in by
// kOpenShot; the pad's right at kPad; a swipe from the page's right towards
// its middle at kSwipe.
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
  out += ProgramRun::swipe(kSwipe, 0.75f, 0.55f);
  return out;
}

// A box of the picture in pixels: [x0, x1) x [y0, y1).
struct Box {
  int x0, y0, x1, y1;
};

// A box of the card (centre and size in GUI units from the screen's
// centre, y up): the main menu's camera shows the kit's square,
// kCameraExtent units each way, across the picture's shorter side.
Box kitBox(const PictureFile& picture, float x, float y, float width, float height) {
  const float perUnit =
      static_cast<float>(std::min(picture.width, picture.height)) / (2.0f * GuiPack::kCameraExtent);
  const float cx = static_cast<float>(picture.width) / 2.0f + x * perUnit;
  const float cy = static_cast<float>(picture.height) / 2.0f - y * perUnit;
  const float hw = width / 2.0f * perUnit, hh = height / 2.0f * perUnit;
  return {static_cast<int>(cx - hw), static_cast<int>(cy - hh), static_cast<int>(cx + hw),
          static_cast<int>(cy + hh)};
}

Box pageBox(const PictureFile& picture) {
  return kitBox(picture, 0.0f, GuiPack::kBookPageY, GuiPack::kBookPageWidth, GuiPack::kBookPageHeight);
}

bool light(const std::array<std::uint8_t, 4>& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// Ink of the type, its blended edges too: well lighter than the page.
bool ink(const std::array<std::uint8_t, 4>& p) { return std::min({p[0], p[1], p[2]}) > 130; }

// The page's text pixels: its ink on the page's dark colour.
std::vector<bool> textPixels(const PictureFile& picture) {
  const Box r = pageBox(picture);
  std::vector<bool> text;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) text.push_back(ink(picture.at(x, y)));
  return text;
}

// The lines of text on the page: the bands of rows holding light pixels,
// their height, and how near the page's sides the ink comes.
using Lines = InkBands::Bands;

Lines linesOf(const PictureFile& picture) {
  const Box r = pageBox(picture);
  return InkBands::of(picture, r.x0, r.y0, r.x1, r.y1, [](const auto& p) { return ink(p); });
}

// What a player must find on the open book, whatever the screen's shape:
// the card inside the picture, its text a readable size (a line at least
// 16 pixels high on a 540-pixel-wide phone, in proportion elsewhere) with
// a margin to the page's sides, the chapter's illustration drawn (a scene
// with white strokes in many colours, not a flat field) and the arrows
// drawn (a dark head on a round face).
void expectReadableOpenBook(const PictureFile& picture) {
  const Box card = kitBox(picture, 0.0f, 0.0f, GuiPack::kBookCardWidth, GuiPack::kBookCardHeight);
  EXPECT_GE(card.x0, 0);
  EXPECT_GE(card.y0, 0);
  EXPECT_LE(card.x1, picture.width);
  EXPECT_LE(card.y1, picture.height);

  const Lines lines = linesOf(picture);
  const int shorter = std::min(picture.width, picture.height);
  EXPECT_GE(lines.count, 2) << "a few lines of text";
  EXPECT_GE(lines.tallest * 540, 16 * shorter) << "the page's type is too small to read";
  EXPECT_GE(lines.nearestSide * 100, 2 * (pageBox(picture).x1 - pageBox(picture).x0))
      << "the text runs to the page's edge";

  const Box strip = kitBox(picture, 0.0f, GuiPack::kBookCardPictureY, GuiPack::kBookCardPictureWidth * 0.9f,
                           GuiPack::kBookCardPictureHeight * 0.9f);
  std::set<std::uint32_t> colours;
  int white = 0;
  for (int y = strip.y0; y < strip.y1; ++y)
    for (int x = strip.x0; x < strip.x1; ++x) {
      const auto p = picture.at(x, y);
      colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
      white += light(p) ? 1 : 0;
    }
  EXPECT_GE(colours.size(), 40u) << "the illustration is a flat field";
  EXPECT_GE(white, 20) << "no drawn strokes in the illustration";

  const float arrowX = GuiPack::kBookIndicatorWidth / 2.0f + 0.35f * GuiPack::kBookScale;
  for (const float x : {-arrowX, arrowX}) {
    SCOPED_TRACE(x);
    const Box arrow =
        kitBox(picture, x, GuiPack::kBookIndicatorY, GuiPack::kBookArrowSize, GuiPack::kBookArrowSize);
    const Rgb face = {GuiPack::kArrowFaceColour[0], GuiPack::kArrowFaceColour[1],
                      GuiPack::kArrowFaceColour[2]};
    int faced = 0, dark = 0, cornersFaced = 0;
    for (int y = arrow.y0; y < arrow.y1; ++y)
      for (int px = arrow.x0; px < arrow.x1; ++px) {
        const auto p = picture.at(px, y);
        const bool isFace = std::abs(p[0] - face[0]) <= 30 && std::abs(p[1] - face[1]) <= 30 &&
                            std::abs(p[2] - face[2]) <= 30;
        faced += isFace ? 1 : 0;
        dark += std::max({p[0], p[1], p[2]}) < 90 && p[0] >= p[2] ? 1 : 0;
      }
    for (const int cy : {arrow.y0 + 1, arrow.y1 - 2})
      for (const int cx : {arrow.x0 + 1, arrow.x1 - 2}) {
        const auto p = picture.at(cx, cy);
        cornersFaced +=
            std::abs(p[0] - face[0]) <= 30 && std::abs(p[1] - face[1]) <= 30 && std::abs(p[2] - face[2]) <= 30
                ? 1
                : 0;
      }
    const int area = (arrow.x1 - arrow.x0) * (arrow.y1 - arrow.y0);
    EXPECT_GE(faced * 6, area) << "no arrow button";
    EXPECT_GE(dark * 30, area) << "no arrow head on the button";
    EXPECT_EQ(cornersFaced, 0) << "a square, not a round button";
  }
}

class HelpBookRun : public ProgramRun::Fixture {};

TEST_F(HelpBookRun, TheBookTurnsByPadAndSwipeAndReadsOnAPhone) {
  const std::string input = dir_ + "/book.txt";
  {
    std::ofstream out(input);
    out << recording();
  }
  std::string output;
  const std::string arguments = "--headless --frames " + std::to_string(kFrames) +
                                " --size 270x480 --view-gui gui_demo_help_layers.cfg --input '" + input +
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
    SCOPED_TRACE(c.what);
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/book-" + std::to_string(c.frame) + ".png", error)) << error;
    EXPECT_GT(ProgramRun::countColour(picture, *c.shown, 0, picture.width), 40);
    EXPECT_EQ(ProgramRun::countColour(picture, *c.gone, 0, picture.width), 0);
    // The page shows a text of a few lines: a hundred and more light pixels,
    // far from all of the page.
    texts.push_back(textPixels(picture));
    const auto lit = std::count(texts.back().begin(), texts.back().end(), true);
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, static_cast<long>(texts.back().size() / 4));
    expectReadableOpenBook(picture);
  }
  // Each turn shows another page's text: its light pixels lie elsewhere.
  for (std::size_t i = 1; i < texts.size(); ++i) {
    long moved = 0;
    for (std::size_t p = 0; p < texts[i].size(); ++p) moved += texts[i][p] != texts[i - 1][p];
    EXPECT_GT(moved, 100) << cases[i].what;
  }
}

TEST_F(HelpBookRun, OnItsSideTheCardFitsAndReads) {
  std::string output;
  const std::string arguments = "--headless --frames " + std::to_string(kOpenShot + 1) +
                                " --size 960x540 --view-gui gui_demo_help_layers.cfg --screenshot-at " +
                                std::to_string(kOpenShot) + " --screenshot '" + dir_ + "/side.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/side.out", output, dir_), 0) << output;
  PictureFile picture;
  std::string error;
  ASSERT_TRUE(picture.load(dir_ + "/side-" + std::to_string(kOpenShot) + ".png", error)) << error;
  expectReadableOpenBook(picture);
}

}  // namespace
