// Pictures of the real program along the checked-in menu road
// (data/recordings/menu_road.txt) at each of its screens: each is art, not
// a few flat boxes (hundreds of colours, no colour over half of it but a
// backdrop), no texture is missing anywhere on the road (nor its checkers
// drawn), the demo table's group shows the icon the build drew of the
// table, the loading screen says so, shows a tip and fills its bar with
// the load (the chrome's Home and Back put away), the info pane's arrows
// ride on it as it slides, the result and pause screens show over the
// dimmed table, the result's texts and table icon inside its panel's
// painted rim. The pictures stay in the build tree (PINBALL_PICTURES/menus)
// for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jy/load/FlowManager.h"
#include "tests/app/startup/InkBands.h"
#include "tests/app/startup/PanelPixels.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/TableIconMatch.h"
#include "tests/support/PictureFile.h"
#include "tools/demotable/PlayfieldArt.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiCollectionKit.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiLoadingKit.h"
#include "tools/guipack/GuiMenuKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiPauseKit.h"
#include "tools/guipack/GuiResultKit.h"
#include "tools/guipack/GuiTableScreenKit.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

// A moment of the road: its frame, the game state and topmost screen the
// trace gives it, and the name its picture is kept under.
struct Stop {
  int frame;
  const char* state;
  const char* top;
  const char* name;
  // Whether most of the picture may be one colour: a backdrop around a
  // logo.
  bool backdrop = false;
};

constexpr int kPauseFrame = 4728;
// The table screen at rest: it is on top from frame 713, and its rows
// slide in one after another, the last (its delay 0.2 s and its slide a
// third of a second) settling at frame 744.
constexpr int kTableScreenFrame = 750;
constexpr Stop kStops[] = {
    {200, "splash", "-", "splash", true},
    {420, "main menu", "StartupScreen", "main_menu"},
    {530, "main menu", "CollectionScreen", "collection"},
    {640, "main menu", "CollectionGroupScreen", "group"},
    {kTableScreenFrame, "main menu", "TableScreen", "table_screen"},
    {800, "main menu", "Tutorial", "tutorial"},
    // The welcome box at rest, then the flippers' box with its arrows in.
    {830, "main menu", "Tutorial", "tutorial_welcome"},
    {1000, "main menu", "Tutorial", "tutorial_flippers"},
    {1535, "main menu", "LoadingScreen", "loading_shown"},
    {1536, "main menu", "LoadingScreen", "loading"},
    {1700, "table", "-", "play"},
    {4400, "table", "ResultScreen", "result"},
    // Late in the pause screen's stay (Home at 4734), once its shortcuts
    // have slid in one after another.
    {kPauseFrame, "table", "PauseScreen", "pause"},
    {4860, "main menu", "CollectionScreen", "back_in_collection"},
};
constexpr int kFrames = 4884;
// Play chosen on the table screen: the chrome's Home and Back, sliding in
// again after the tutorial, are told to go and wait to slide out.
constexpr int kChromeLeavingFrame = 1503;

// The game state and topmost screen of each traced frame.
std::vector<std::pair<std::string, std::string>> screensOf(const std::string& trace) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t open = line.find('<'), close = line.find('>', open);
    if (open == std::string::npos || close == std::string::npos) {
      out.emplace_back();
      continue;
    }
    const std::string inside = line.substr(open + 1, close - open - 1);
    const std::size_t bar = inside.find(" | "), bar2 = inside.find(" | ", bar + 3);
    const std::string screens = inside.substr(bar + 3, bar2 - bar - 3);
    const std::size_t comma = screens.rfind(',');
    out.emplace_back(inside.substr(0, bar), comma == std::string::npos ? screens : screens.substr(comma + 1));
  }
  return out;
}

// A colour's hue in degrees (0 to 360) and its chroma (the spread of its
// channels, 0 to 255).
struct Hue {
  double degrees = 0.0;
  int chroma = 0;
};

Hue hueOf(int r, int g, int b) {
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  Hue out;
  out.chroma = hi - lo;
  if (out.chroma == 0) return out;
  const double c = out.chroma;
  const double sector = hi == r   ? std::fmod((g - b) / c + 6.0, 6.0)
                        : hi == g ? (b - r) / c + 2.0
                                  : (r - g) / c + 4.0;
  out.degrees = sector * 60.0;
  return out;
}

// Pixels of the demo table's playfield in the rows [top, bottom) of a
// picture: the hues between its painted far and near colours (a little
// either way for the light and a dimming backdrop), clearly coloured, so
// that neither a dark room under a backdrop nor grey counts.
int playfieldPixels(const PictureFile& picture, int top, int bottom) {
  const DemoTable::ArtLook look;
  const Hue farEnd = hueOf(look.farColour[0], look.farColour[1], look.farColour[2]);
  const Hue nearEnd = hueOf(look.nearColour[0], look.nearColour[1], look.nearColour[2]);
  const double from = std::min(farEnd.degrees, nearEnd.degrees) - 10.0;
  const double to = std::max(farEnd.degrees, nearEnd.degrees) + 10.0;
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const auto p = picture.at(x, y);
      const Hue h = hueOf(p[0], p[1], p[2]);
      if (h.chroma >= 20 && h.degrees >= from && h.degrees <= to) ++count;
    }
  return count;
}

// A box of a picture in pixels: [left, right) x [top, bottom).
struct PixelBox {
  int left, top, right, bottom;
};

// The box of a kit rectangle (centre and size in GUI units) in a picture
// of the given width, whose camera shows the kit's -extent..extent across,
// centred.
PixelBox kitBox(const PictureFile& picture, float x, float y, float width, float height) {
  const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
  const double cx = picture.width / 2.0 + x * unit, cy = picture.height / 2.0 - y * unit;
  return {static_cast<int>(std::lround(cx - width * unit / 2.0)), static_cast<int>(std::lround(cy - height * unit / 2.0)),
          static_cast<int>(std::lround(cx + width * unit / 2.0)), static_cast<int>(std::lround(cy + height * unit / 2.0))};
}

// The light pixels inside a box, every channel at least `floor`
// (captions and the chrome's symbols are white over red faces), and how
// many rows they span.
struct WhiteInk {
  int pixels = 0;
  int rows = 0;
};

// The mean of r + g + b over a box (at least its top left pixel).
int meanBrightness(const PictureFile& picture, const PixelBox& box) {
  long sum = 0, count = 0;
  for (int y = box.top; y < std::max(box.bottom, box.top + 1); ++y)
    for (int x = box.left; x < std::max(box.right, box.left + 1); ++x) {
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      const auto p = picture.at(x, y);
      sum += p[0] + p[1] + p[2];
      ++count;
    }
  return count == 0 ? 0 : static_cast<int>(sum / count);
}

WhiteInk whiteInk(const PictureFile& picture, const PixelBox& box, int floor) {
  WhiteInk out;
  int first = -1, last = -1;
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture.height); ++y)
    for (int x = std::max(box.left, 0); x < std::min(box.right, picture.width); ++x) {
      const auto p = picture.at(x, y);
      if (std::min({p[0], p[1], p[2]}) < floor) continue;
      ++out.pixels;
      if (first < 0) first = y;
      last = y;
    }
  out.rows = first < 0 ? 0 : last - first + 1;
  return out;
}

// The lines of light type inside a box (a pixel with red and green at
// least `floor`: white and the focus's yellow type).
using TypeLines = InkBands::Bands;

TypeLines typeLines(const PictureFile& picture, const PixelBox& box, int floor) {
  return InkBands::of(picture, box.left, box.top, box.right, box.bottom,
                      [floor](const auto& p) { return p[0] >= floor && p[1] >= floor; });
}

class MenuPicturesRun : public ProgramRun::Fixture {};

TEST_F(MenuPicturesRun, EveryScreenOfTheRoadIsArtAndTheGroupShowsTheTablesIcon) {
  PINBALL_WHOLE_REPLAY_TEST();
  std::string at;
  for (const Stop& stop : kStops) at += (at.empty() ? "" : ",") + std::to_string(stop.frame);
  at += "," + std::to_string(kChromeLeavingFrame);
  std::string output;
  const std::string trace = dir_ + "/road.trace";
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(kFrames) +
                                       " --size 270x480 --input '" PINBALL_MENU_ROAD "' --trace '" + trace +
                                       "' --screenshot '" + dir_ + "/road.png' --screenshot-at " + at,
                                   dir_ + "/road.txt", output, dir_ + "/home"),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);
  const auto screens = screensOf(readFile(trace));
  ASSERT_EQ(screens.size(), static_cast<std::size_t>(kFrames));

  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(stop.name);
    EXPECT_EQ(screens[static_cast<std::size_t>(stop.frame)].first, stop.state);
    EXPECT_EQ(screens[static_cast<std::size_t>(stop.frame)].second, stop.top);
    const std::string path = dir_ + "/road-" + std::to_string(stop.frame) + ".png";
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(path, error)) << error;
    EXPECT_EQ(picture.width, 270);
    EXPECT_EQ(picture.height, 480);
    const PictureFile::Palette palette = picture.palette();
    EXPECT_GE(palette.colours, 500u) << "a few flat boxes, not art";
    if (!stop.backdrop) {
      EXPECT_LT(palette.commonest, 0.5) << "one colour covers most of the picture";
    }
    EXPECT_EQ(TableIconMatch::magentaPixels(picture), 0) << "the missing texture's checkers";
    std::filesystem::copy_file(path, std::string(PINBALL_PICTURES "/menus/") + stop.name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The focused first button of the start-up screen (the upper of the two
  // in the menu panel) and of the table screen (the top row of its panel
  // left of the info pane) shows its painted face and its light caption
  // over it: neither the table's skin nor the lift of the focus hides
  // either.
  struct FocusedButton {
    int frame;
    float x, y, width, height;
  };
  for (const FocusedButton& focused :
       {FocusedButton{420, GuiPack::kMenuPanelDummies[0][0], GuiPack::kMenuPanelDummies[0][1],
                      GuiPack::kMenuButtonWidth, GuiPack::kMenuButtonHeight},
        FocusedButton{kTableScreenFrame, GuiPack::kTableScreenX, GuiPack::tableRowY(0), GuiPack::kTableButtonWidth,
                      GuiPack::kTableButtonHeight}}) {
    const int frame = focused.frame;
    SCOPED_TRACE(frame);
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/road-" + std::to_string(frame) + ".png", error)) << error;
    const PixelBox button = kitBox(picture, focused.x, focused.y, focused.width * 0.8f, focused.height * 0.8f);
    // The light caption across the middle, below the face's gloss.
    const PixelBox band = kitBox(picture, focused.x, focused.y, focused.width * 0.8f, focused.height * 0.4f);
    std::map<std::uint32_t, int> face;
    int caption = 0;
    for (int y = button.top; y < button.bottom; ++y)
      for (int x = button.left; x < button.right; ++x) {
        const auto p = picture.at(x, y);
        ++face[static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2])];
        if (y >= band.top && y < band.bottom && p[0] >= 220 && p[1] >= 150) ++caption;
      }
    EXPECT_GE(face.size(), 40u) << "a flat face, not the painted button";
    EXPECT_GE(caption, 15) << "no caption pixels inside the focused button";
  }

  // The tutorial's boxes wear the menus' painted window and buttons: the
  // window's top band lit by its bevel above its flat middle, each
  // button's face lit above its middle beside the caption. Its markers
  // show only for the control the box speaks of: none at the welcome, the
  // flippers' arrows in the bottom corners (and nothing elsewhere) at
  // theirs.
  {
    PictureFile welcome, flippers;
    std::string error;
    ASSERT_TRUE(welcome.load(dir_ + "/road-830.png", error)) << error;
    ASSERT_TRUE(flippers.load(dir_ + "/road-1000.png", error)) << error;
    const int top =
        meanBrightness(welcome, kitBox(welcome, 0.0f, GuiPack::kMsgBoxHeight / 2.0f - 0.1f, 4.0f, 0.06f));
    const int middle = meanBrightness(welcome, kitBox(welcome, 0.0f, -0.3f, 4.0f, 0.06f));
    EXPECT_GE(top, middle + 60) << "a flat window, no bevel";
    for (const float x : {GuiPack::kMsgBoxButtonX[0], GuiPack::kMsgBoxButtonX[2]})
      for (const float dx : {-0.85f, 0.85f}) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(dx));
        const int lit =
            meanBrightness(welcome, kitBox(welcome, x + dx, GuiPack::kMsgBoxButtonY + 0.28f, 0.08f, 0.06f));
        const int face =
            meanBrightness(welcome, kitBox(welcome, x + dx, GuiPack::kMsgBoxButtonY, 0.08f, 0.06f));
        EXPECT_GE(lit, face + 60) << "a flat button, no bevel";
      }
    // A marker's yellow, dimmed with the rest behind the box: outside the
    // box, in the bottom left and right corners, along the top and
    // elsewhere.
    const auto markers = [](const PictureFile& picture) {
      const PixelBox box =
          kitBox(picture, 0.0f, 0.0f, GuiPack::kMsgBoxWidth + 0.2f, GuiPack::kMsgBoxHeight + 0.2f);
      std::array<int, 4> count{};
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
          if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) continue;
          const auto p = picture.at(x, y);
          const int r = p[0], g = p[1], b = p[2];
          if (r < 60 || g * 10 < r * 7 || g * 100 > r * 98 || b * 100 > r * 45) continue;
          const bool low = y > picture.height * 4 / 5;
          ++count[low && x < picture.width / 4       ? 0
                  : low && x > picture.width * 3 / 4 ? 1
                  : y < picture.height * 3 / 20      ? 2
                                                     : 3];
        }
      return count;
    };
    // Their type is readable on a phone (16 pixels at 540 x 960, 8 here,
    // for a line with ascenders and descenders) and stays inside the box:
    // the text inside its rectangle, the captions inside their buttons.
    const std::pair<const PictureFile*, int> boxes[] = {{&welcome, 2}, {&flippers, 1}};
    for (const auto& [picture, buttons] : boxes) {
      SCOPED_TRACE(buttons);
      const TypeLines text = typeLines(
          *picture,
          kitBox(*picture, 0.0f, GuiPack::kMsgBoxTextY, GuiPack::kMsgBoxWidth - 0.3f, GuiPack::kMsgBoxTextHeight),
          170);
      EXPECT_GE(text.count, 1) << "no text in the box";
      if (buttons == 1) {
        EXPECT_GE(text.tallest, 8) << "the step's text is too small to read";
      }
      // Beside the window, across its text's rows, only the dimmed table.
      const PixelBox window = kitBox(*picture, 0.0f, 0.0f, GuiPack::kMsgBoxWidth, GuiPack::kMsgBoxHeight);
      const PixelBox rows = kitBox(*picture, 0.0f, GuiPack::kMsgBoxTextY, 0.0f, GuiPack::kMsgBoxTextHeight);
      EXPECT_EQ(typeLines(*picture, {0, rows.top, window.left, rows.bottom}, 170).count, 0);
      EXPECT_EQ(typeLines(*picture, {window.right, rows.top, picture->width, rows.bottom}, 170).count, 0);
      for (int i = 0; i < buttons; ++i) {
        SCOPED_TRACE(i);
        const float x = buttons == 1 ? GuiPack::kMsgBoxButtonX[1] : GuiPack::kMsgBoxButtonX[2 * static_cast<std::size_t>(i)];
        // The face's middle, below its gloss: only the caption is light
        // there (thin strokes, blended at this size).
        const TypeLines caption =
            typeLines(*picture,
                      kitBox(*picture, x, GuiPack::kMsgBoxButtonY - 0.05f, GuiPack::kMsgBoxButtonWidth - 0.4f,
                             GuiPack::kMsgBoxButtonHeight * 0.5f),
                      120);
        EXPECT_EQ(caption.count, 1) << "no caption, or one in pieces";
        EXPECT_GE(caption.tallest, 7) << "the caption is too small to read";
      }
    }
    const std::array<int, 4> none = markers(welcome);
    EXPECT_LT(none[0] + none[1] + none[2] + none[3], 20) << "markers at the welcome box";
    const std::array<int, 4> corners = markers(flippers);
    EXPECT_GE(corners[0], 100) << "no arrow at the left flipper";
    EXPECT_GE(corners[1], 100) << "no arrow at the right flipper";
    EXPECT_LT(corners[2] + corners[3], 20) << "markers of other controls";
  }

  // The focused group cell of the collection carries no white square (a
  // table's status badge plane, blank, on a group): no 8 x 8 block of
  // white among the grid's cells.
  {
    PictureFile collection;
    std::string error;
    ASSERT_TRUE(collection.load(dir_ + "/road-530.png", error)) << error;
    int blocks = 0;
    for (int y = collection.height * 3 / 10; y + 8 < collection.height * 7 / 10; ++y)
      for (int x = 0; x + 8 < collection.width * 6 / 10; ++x) {
        bool white = true;
        for (int dy = 0; dy < 8 && white; ++dy)
          for (int dx = 0; dx < 8 && white; ++dx) {
            const auto p = collection.at(x + dx, y + dy);
            white = std::min({p[0], p[1], p[2]}) >= 235;
          }
        blocks += white ? 1 : 0;
      }
    EXPECT_EQ(blocks, 0) << "a white square among the collection's cells";
  }

  // The table screen's five rows (Play, the three hot-seat games and
  // Features) stand in one column inside its panel once they have slid in:
  // each row's red face reaches both ends of the column's button, and no
  // face shows left of the panel's edge.
  {
    PictureFile table;
    std::string error;
    ASSERT_TRUE(table.load(dir_ + "/road-" + std::to_string(kTableScreenFrame) + ".png", error)) << error;
    const auto red = [&](float x, float y) {
      const PixelBox spot = kitBox(table, x, y, 0.0f, 0.0f);
      const auto p = table.at(spot.left, spot.top);
      return p[0] >= 150 && p[1] < 90 && p[2] < 90;
    };
    const float end = GuiPack::kTableButtonWidth / 2.0f - 0.35f;
    const float outside = GuiPack::kTableScreenX - GuiPack::kTableScreenWidth / 2.0f - 0.1f;
    for (int row = 0; row < GuiPack::kTableScreenRows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const float y = GuiPack::tableRowY(row);
      for (const float x : {GuiPack::kTableScreenX - end, GuiPack::kTableScreenX + end}) {
        // Beside its caption: the middle of the face, and a little above
        // and below it.
        int face = 0;
        for (const float dy : {-0.2f, 0.0f, 0.2f}) face += red(x, y + dy) ? 1 : 0;
        EXPECT_GE(face, 2) << "no button's face at " << x;
      }
      for (const float dy : {-0.2f, 0.0f, 0.2f}) EXPECT_FALSE(red(outside, y + dy)) << "a face left of the panel";
    }
  }

  // The info pane's page arrows ride on the pane: at rest beside the main
  // menu, and while the collection's pane slides out for the group's, the
  // left arrow (its sky-blue face) stands left of the page's name, none of
  // the name's grey type left of it and some right of it.
  for (const int frame : {420, 530}) {
    SCOPED_TRACE(frame);
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/road-" + std::to_string(frame) + ".png", error)) << error;
    const PixelBox row = kitBox(picture, 0.0f, GuiPack::kInfoArrowY, 8.0f, 0.3f);
    int arrow = picture.width;
    for (int y = row.top; y < row.bottom; ++y)
      for (int x = picture.width / 2; x < picture.width; ++x) {
        const auto p = picture.at(x, y);
        if (std::abs(p[0] - 90) <= 40 && p[1] >= 150 && p[2] >= 200) arrow = std::min(arrow, x);
      }
    ASSERT_LT(arrow, picture.width) << "no left arrow on the pane";
    int before = 0, after = 0;
    for (int y = row.top; y < row.bottom; ++y)
      for (int x = picture.width / 2; x < picture.width; ++x) {
        const auto p = picture.at(x, y);
        if (std::min({p[0], p[1], p[2]}) < 50 ||
            std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 16)
          continue;
        ++(x < arrow ? before : after);
      }
    EXPECT_EQ(before, 0) << "the left arrow lies over the page's name";
    EXPECT_GE(after, 20) << "no page name beside the arrow";
  }

  // The table screen's info pane shows its description page as a painted
  // sheet (its rims, rules, badge and light, and the description's text
  // on it), not one flat box: hundreds of colours inside the page, its
  // commonest under three quarters of it.
  {
    PictureFile table;
    std::string error;
    ASSERT_TRUE(table.load(dir_ + "/road-" + std::to_string(kTableScreenFrame) + ".png", error)) << error;
    const PixelBox page =
        kitBox(table, GuiPack::kInfoPaneX, 0.0f, GuiPack::kInfoPageQuadWidth, GuiPack::kInfoPageQuadHeight);
    const PictureFile::Palette colours = table.paletteIn(page.left, page.top, page.right, page.bottom);
    EXPECT_GE(colours.colours, 200u) << "a flat description page";
    EXPECT_LT(colours.commonest, 0.75);
    // The description's light text across the page's middle (thin strokes
    // blended over the sheet at this size).
    const WhiteInk text =
        whiteInk(table,
                 kitBox(table, GuiPack::kInfoPaneX, 0.0f, GuiPack::kInfoPageQuadWidth * 0.8f,
                        GuiPack::kInfoPageQuadHeight * 0.4f),
                 150);
    EXPECT_GE(text.pixels, 20) << "no description on the page";
    EXPECT_GE(text.rows, 5);
  }

  // The result screen's buttons (Restart, Share and Home; Leaderboards
  // waits for a sign-in) carry their captions at a readable size, and the
  // chrome's Home and Back over the pause screen their symbols.
  {
    PictureFile result;
    std::string error;
    ASSERT_TRUE(result.load(dir_ + "/road-4400.png", error)) << error;
    for (const int button : {0, 2, 3}) {
      SCOPED_TRACE(button);
      const float x = GuiPack::kResultButtonStep * (static_cast<float>(button) - 1.5f);
      // The middle half of the face, below its gloss: its red lets only a
      // caption's strokes (thin and blended at this size) through.
      const WhiteInk ink = whiteInk(result,
                                    kitBox(result, x, GuiPack::kResultButtonsY, GuiPack::kResultButtonWidth,
                                           GuiPack::kResultButtonHeight / 2.0f),
                                    100);
      EXPECT_GE(ink.pixels, 20) << "no caption on the button";
      // 16 pixels of type at 540 x 960 are 8 here, its capitals 5 or 6.
      EXPECT_GE(ink.rows, 5) << "the caption is too small to read";
    }
    // The panel keeps its texts and the table's icon inside its painted
    // rim: along the rim nothing but the panel's own blue.
    const PanelPixels::Box panel =
        PanelPixels::kitBox(result, GuiPack::kResultPanelX - GuiPack::kResultPanelWidth / 2.0f,
                            GuiPack::kResultPanelX + GuiPack::kResultPanelWidth / 2.0f,
                            GuiPack::kResultPanelTop, GuiPack::kResultPanelBottom);
    EXPECT_EQ(PanelPixels::onTheRim(result, panel), 0) << "a text or the icon stands on the panel's rim";
    // Its sign-in lines (the wizard's below the rows, the friends list's
    // across the list) read on a phone: 16 pixels at 540 x 960, 8 here,
    // for a line with ascenders and descenders; too wide for one line at
    // that size, each runs onto a second one inside the panel.
    for (const float y : {GuiPack::kResultWizardMsgY, GuiPack::kResultListY}) {
      SCOPED_TRACE(y);
      const TypeLines text = typeLines(result,
                                       kitBox(result, GuiPack::kResultPanelX, y, GuiPack::kResultLineWidth,
                                              GuiPack::kResultMsgHeight),
                                       120);
      EXPECT_EQ(text.count, 2) << "not one message on two lines";
      EXPECT_GE(text.tallest, 8) << "the panel's type is too small to read";
    }
    // The pause menu's shortcuts carry their captions under their symbols
    // at a readable size (thin light strokes blended over a blue face).
    {
      PictureFile pause;
      ASSERT_TRUE(pause.load(dir_ + "/road-" + std::to_string(kPauseFrame) + ".png", error)) << error;
      for (int i = 0; i < GuiPack::kPauseShortcuts; ++i) {
        SCOPED_TRACE(i);
        const float x = GuiPack::pauseShortcutX(i);
        const float width = GuiPack::kPauseRowShortcuts[static_cast<std::size_t>(i)].width;
        const WhiteInk ink = whiteInk(pause,
                                      kitBox(pause, x, GuiPack::kPauseShortcutRowY + GuiPack::kPauseRowCaptionY,
                                             GuiPack::kPauseShortcutCaptionShare * width,
                                             GuiPack::kShortcutCaptionHeight),
                                      120);
        EXPECT_GE(ink.pixels, 20) << "no caption under the shortcut";
        EXPECT_GE(ink.rows, 5) << "the caption is too small to read";
      }
      // Every caption stays on its face: beside each painted face, across
      // the captions' band, no light ink (the dimmed table and the gaps
      // between the faces are dark).
      {
        const float y = GuiPack::kPauseShortcutRowY + GuiPack::kPauseRowCaptionY;
        float left = -GuiPack::kCameraExtent;
        for (int i = 0; i <= GuiPack::kPauseShortcuts; ++i) {
          SCOPED_TRACE(i);
          const bool last = i == GuiPack::kPauseShortcuts;
          const float x = last ? 0.0f : GuiPack::pauseShortcutX(i);
          const float face =
              last ? 0.0f
                   : GuiPack::kShortcutFaceShare * GuiPack::kPauseRowShortcuts[static_cast<std::size_t>(i)].width;
          const float right = last ? GuiPack::kCameraExtent : x - face / 2.0f;
          const WhiteInk off = whiteInk(
              pause, kitBox(pause, (left + right) / 2.0f, y, right - left, GuiPack::kShortcutCaptionHeight), 120);
          EXPECT_EQ(off.pixels, 0) << "a caption runs off its face, between " << left << " and " << right;
          left = x + face / 2.0f;
        }
      }
      // They wear the menus' painted face: beside the symbol, left and
      // right, the bevel and gloss light the face's top band well above its
      // flat middle (a flat square is one colour).
      const float side = 0.345f * GuiPack::kShortcutSize, top = 0.37f * GuiPack::kShortcutSize;
      for (int i = 0; i < GuiPack::kPauseShortcuts; ++i) {
        const float x = GuiPack::pauseShortcutX(i);
        const float y = GuiPack::kPauseShortcutRowY;
        for (const float dx : {-side, side}) {
          SCOPED_TRACE(std::to_string(i) + " " + std::to_string(dx));
          const int lit = meanBrightness(pause, kitBox(pause, x + dx, y + top, 0.08f, 0.06f));
          const int middle = meanBrightness(pause, kitBox(pause, x + dx, y, 0.08f, 0.06f));
          EXPECT_GE(lit, middle + 40) << "a flat face, no bevel";
        }
      }
    }
    // So do the main menu's over the table's group: both whole inside the
    // picture, the menus' camera showing the kit's full width upright.
    for (const int frame : {kPauseFrame, 640}) {
      SCOPED_TRACE(frame);
      PictureFile chrome;
      ASSERT_TRUE(chrome.load(dir_ + "/road-" + std::to_string(frame) + ".png", error)) << error;
      // Half the menus' button size, in the top corners of the kit's square.
      const float corner = GuiPack::kCameraExtent - GuiPack::kWidgetSize / 4.0f - 0.05f;
      for (const float x : {-corner, corner}) {
        SCOPED_TRACE(x);
        const WhiteInk ink = whiteInk(
            chrome, kitBox(chrome, x, corner, GuiPack::kWidgetSize / 2.0f, GuiPack::kWidgetSize / 2.0f), 200);
        EXPECT_GE(ink.pixels, 40) << "a blank button, no symbol on it";
        EXPECT_GE(ink.rows, 8);
      }
    }
  }

  // The collection's and the group's grid stand on the menus' painted
  // panel: its rounded corners clear (the backdrop shows there), and along
  // its top, bottom and sides inside the edge its lit rim and bevel, well
  // lighter than the kit's flat blue.
  for (const int frame : {530, 640}) {
    SCOPED_TRACE(frame);
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/road-" + std::to_string(frame) + ".png", error)) << error;
    const float left = GuiPack::kCollectionPanelX - GuiPack::kCollectionPanelWidth / 2.0f;
    const float right = GuiPack::kCollectionPanelX + GuiPack::kCollectionPanelWidth / 2.0f;
    const float top = GuiPack::kCollectionPanelTop, bottom = GuiPack::kCollectionPanelBottom;
    const PanelPixels::Box panel = PanelPixels::kitBox(picture, left, right, top, bottom);
    const int in = PanelPixels::pixelsOf(picture, 0.06f);
    const std::pair<int, int> corners[] = {{panel.left + in, panel.top + in},
                                           {panel.right - 1 - in, panel.top + in},
                                           {panel.left + in, panel.bottom - 1 - in},
                                           {panel.right - 1 - in, panel.bottom - 1 - in}};
    for (const auto& [x, y] : corners) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_FALSE(PanelPixels::isPanelBlue(picture.at(x, y))) << "a square corner, not a rounded one";
    }
    const auto& blue = GuiPack::kKitTextures[0].rgba;
    const int flat = blue[0] + blue[1] + blue[2];
    const float middle = GuiPack::kCollectionPanelX;
    // Bands 0.08 to 0.26 units inside each edge, clear of the cells and
    // the root row.
    const struct {
      const char* edge;
      PanelPixels::Box box;
    } bands[] = {
        {"top", PanelPixels::kitBox(picture, middle - 0.5f, middle + 0.5f, top - 0.08f, top - 0.26f)},
        {"bottom", PanelPixels::kitBox(picture, middle - 0.5f, middle + 0.5f, bottom + 0.2f, bottom + 0.08f)},
        {"left", PanelPixels::kitBox(picture, left + 0.08f, left + 0.2f, 0.5f, -0.5f)},
        {"right", PanelPixels::kitBox(picture, right - 0.2f, right - 0.08f, 0.5f, -0.5f)},
    };
    for (const auto& band : bands) {
      EXPECT_GE(meanBrightness(picture, {band.box.left, band.box.top, band.box.right, band.box.bottom}), flat + 50)
          << "no lit rim or bevel along the panel's " << band.edge;
    }
    // The panel is painted at its own shape: the bevel along its top, lit
    // well above the kit's blue, is as deep as on a square panel of its
    // width (an eighth of it fading to the flat blue), not stretched with
    // the panel's height. Seen down the panel's middle, between the
    // group's two columns of cells.
    if (frame == 640) {
      const int x = (panel.left + panel.right) / 2;
      int lit = 0;
      for (int y = panel.top; y < panel.top + PanelPixels::pixelsOf(picture, 1.0f); ++y) {
        const auto p = picture.at(x, y);
        lit += p[0] + p[1] + p[2] >= flat + 40 ? 1 : 0;
      }
      EXPECT_GE(lit, 2) << "no lit bevel along the panel's top";
      EXPECT_LE(lit * 10, panel.right - panel.left) << "the panel's bevel is stretched with its height";
    }
    // The focused cell (the first, in the top left corner) keeps its frame
    // inside the rim: along the rim of the panel's upper part, above the
    // second row of cells, only the panel.
    EXPECT_EQ(PanelPixels::onTheRim(picture, PanelPixels::kitBox(picture, left, right, top, -0.3f)), 0)
        << "the focus frame or a cell lies on the panel's rim";
  }

  // While the chrome's Home and Back wait to slide out, each carries its
  // white symbol on its red face: none of the symbol left or right of the
  // face, none missing.
  {
    PictureFile chrome;
    std::string error;
    ASSERT_TRUE(chrome.load(dir_ + "/road-" + std::to_string(kChromeLeavingFrame) + ".png", error)) << error;
    const PixelBox band = kitBox(chrome, 0.0f, GuiPack::kCameraExtent - GuiPack::kWidgetSize / 4.0f,
                                 2.0f * GuiPack::kCameraExtent, GuiPack::kWidgetSize / 2.0f);
    for (const bool back : {false, true}) {
      SCOPED_TRACE(back ? "Back" : "Home");
      const int from = back ? chrome.width * 2 / 3 : 0, to = back ? chrome.width : chrome.width / 3;
      int faceLeft = chrome.width, faceRight = -1;
      for (int y = std::max(band.top, 0); y < std::min(band.bottom, chrome.height); ++y)
        for (int x = from; x < to; ++x) {
          const auto p = chrome.at(x, y);
          if (p[0] < 150 || p[1] >= 80 || p[2] >= 80) continue;
          faceLeft = std::min(faceLeft, x);
          faceRight = std::max(faceRight, x);
        }
      ASSERT_GE(faceRight, faceLeft) << "no face";
      int on = 0, off = 0;
      for (int y = std::max(band.top, 0); y < std::min(band.bottom, chrome.height); ++y)
        for (int x = from; x < to; ++x) {
          const auto p = chrome.at(x, y);
          if (std::min({p[0], p[1], p[2]}) < 200) continue;
          ++(x >= faceLeft && x <= faceRight ? on : off);
        }
      EXPECT_GE(on, 40) << "no symbol on the face";
      EXPECT_EQ(off, 0) << "the symbol stands beside the face";
    }
  }

  // The loading screen, alone once the table screen has gone: "Loading..."
  // at its top and a tip below its bar. The frame it appears the change has
  // not begun and the bar is empty; the next it hands the table over, whose
  // files and textures a headless run loads at once: the bar is filled to
  // the load's share of the change, the table's building and uploads to
  // come.
  for (const int frame : {1535, 1536}) {
    SCOPED_TRACE(frame);
    PictureFile loading;
    std::string error;
    ASSERT_TRUE(loading.load(dir_ + "/road-" + std::to_string(frame) + ".png", error)) << error;
    const WhiteInk label = whiteInk(loading,
                                    kitBox(loading, 0.0f, GuiPack::kLoadingLabelY, GuiPack::kLoadingTextWidth,
                                           GuiPack::kLoadingLabelHeight),
                                    120);
    EXPECT_GE(label.pixels, 30) << "no \"Loading...\"";
    EXPECT_GE(label.rows, 5);
    const WhiteInk tip = whiteInk(
        loading,
        kitBox(loading, 0.0f, GuiPack::kLoadingTipY, GuiPack::kLoadingTextWidth, GuiPack::kLoadingTipHeight),
        150);
    EXPECT_GE(tip.pixels, 60) << "no tip";
    EXPECT_GE(tip.rows, 5);
    // Both read on a phone (16 pixels at 540 x 960, 8 here, for a line with
    // ascenders and descenders), the tip's lines inside the window's width.
    EXPECT_GE(typeLines(loading,
                        kitBox(loading, 0.0f, GuiPack::kLoadingLabelY, GuiPack::kLoadingTextWidth,
                               GuiPack::kLoadingLabelHeight),
                        120)
                  .tallest,
              8)
        << "\"Loading...\" is too small to read";
    const PixelBox tipRows =
        kitBox(loading, 0.0f, GuiPack::kLoadingTipY, GuiPack::kLoadingTextWidth, GuiPack::kLoadingTipHeight);
    EXPECT_GE(typeLines(loading, tipRows, 150).tallest, 8) << "the tip is too small to read";
    const PixelBox window = kitBox(loading, 0.0f, 0.0f, GuiPack::kLoadingPanelWidth, 0.0f);
    EXPECT_EQ(whiteInk(loading, {0, tipRows.top, window.left, tipRows.bottom}, 150).pixels, 0);
    EXPECT_EQ(whiteInk(loading, {window.right, tipRows.top, loading.width, tipRows.bottom}, 150).pixels, 0);
    // Along the bar's middle: how far its amber fill reaches.
    const PixelBox bar =
        kitBox(loading, 0.0f, GuiPack::kLoadingBarY, GuiPack::kLoadingFillWidth, GuiPack::kLoadingFillHeight);
    const int y = (bar.top + bar.bottom) / 2;
    int reach = 0;
    for (int x = bar.left; x < bar.right; ++x) {
      const auto p = loading.at(x, y);
      if (p[0] >= 200 && p[1] >= 110 && p[1] <= 220 && p[2] <= 110) reach = x - bar.left + 1;
    }
    const double filled = static_cast<double>(reach) / (bar.right - bar.left);
    if (frame == 1535) {
      EXPECT_LT(filled, 0.05) << "the bar fills before the change begins";
    } else {
      EXPECT_NEAR(filled, Jy::FlowManager::kLoadedShare, 0.06) << "the bar does not show the load's share";
    }
    // The loading screen has put the chrome away: no Home or Back face (the
    // menus' red) left in the top corners over its window.
    const float corner = GuiPack::kCameraExtent - GuiPack::kWidgetSize / 4.0f - 0.05f;
    for (const float x : {-corner, corner}) {
      SCOPED_TRACE(x);
      const PixelBox box =
          kitBox(loading, x, corner, GuiPack::kWidgetSize / 2.0f, GuiPack::kWidgetSize / 2.0f);
      int red = 0;
      for (int py = std::max(box.top, 0); py < std::min(box.bottom, loading.height); ++py)
        for (int px = std::max(box.left, 0); px < std::min(box.right, loading.width); ++px) {
          const auto p = loading.at(px, py);
          red += p[0] >= 150 && p[1] < 80 && p[2] < 80 ? 1 : 0;
        }
      EXPECT_LT(red, 10) << "the chrome's button over the loading screen";
    }
  }

  // The result and pause screens show over the table, held as it stood and
  // dimmed: the table was drawn in their frames, and its playfield is in
  // sight above and below their panels, where a menu backdrop would hide
  // it.
  const std::vector<ProgramRun::TraceFrame> frames = ProgramRun::traceFrames(readFile(trace));
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
  for (const int frame : {4400, kPauseFrame}) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(frames[static_cast<std::size_t>(frame)].view) << "the table was not drawn behind the screen";
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/road-" + std::to_string(frame) + ".png", error)) << error;
    const int band = picture.width * 100;
    EXPECT_GE(playfieldPixels(picture, 0, 100), band / 20) << "no playfield above the panel";
    EXPECT_GE(playfieldPixels(picture, picture.height - 95, picture.height), band / 20)
        << "no playfield below the panel";
  }

  // The demo table's group shows the table by the icon the build drew (its
  // status badge covers the lower right corner).
  TableIconMatch::Icon icon;
  ASSERT_TRUE(TableIconMatch::loadIcon(icon));
  PictureFile group;
  std::string error;
  ASSERT_TRUE(group.load(dir_ + "/road-640.png", error)) << error;
  const TableIconMatch::Found found = TableIconMatch::findIcon(group, TableIconMatch::iconBlocks(icon), 5);
  EXPECT_LT(found.difference, 8.0) << "the icon's best match at (" << found.x << ", " << found.y << "), "
                                    << found.edge << " pixels";
  EXPECT_GE(found.edge, 48) << "shown as a cell of the grid, not a thumbnail";
  // Its status badge in that corner is a green button with a white play
  // symbol, not a plain square.
  {
    const PixelBox corner = {found.x + found.edge * 6 / 10, found.y + found.edge * 6 / 10,
                             found.x + found.edge * 11 / 10, found.y + found.edge * 11 / 10};
    int green = 0, white = 0;
    for (int y = std::max(corner.top, 0); y < std::min(corner.bottom, group.height); ++y)
      for (int x = std::max(corner.left, 0); x < std::min(corner.right, group.width); ++x) {
        const auto p = group.at(x, y);
        if (p[1] > p[0] + 60 && p[1] > p[2] + 40) ++green;
        if (std::min({p[0], p[1], p[2]}) > 220) ++white;
      }
    EXPECT_GE(green, found.edge * found.edge / 50) << "no green badge in the icon's corner";
    EXPECT_GE(white, found.edge * found.edge / 400) << "no play symbol on the badge";
    EXPECT_LT(white, green) << "a white square, not a green badge";
  }

  // The table's screen shows the same icon, where the missing texture's
  // checkers once were.
  {
    PictureFile screen;
    ASSERT_TRUE(screen.load(dir_ + "/road-" + std::to_string(kTableScreenFrame) + ".png", error)) << error;
    const TableIconMatch::Found shown = TableIconMatch::findIcon(screen, TableIconMatch::iconBlocks(icon));
    EXPECT_LT(shown.difference, 8.0) << "the icon's best match on the table's screen at (" << shown.x << ", "
                                     << shown.y << "), " << shown.edge << " pixels";
    EXPECT_GE(shown.edge, 24);
    // The start-up screen's info pane shows the same table, the one PLAY
    // starts, in the same place: not a blank green square.
    PictureFile startup;
    ASSERT_TRUE(startup.load(dir_ + "/road-420.png", error)) << error;
    double difference = 0.0;
    for (int y = shown.y; y < shown.y + shown.edge; ++y)
      for (int x = shown.x; x < shown.x + shown.edge; ++x)
        for (int k = 0; k < 3; ++k) difference += std::abs(startup.at(x, y)[k] - screen.at(x, y)[k]);
    EXPECT_LT(difference / (shown.edge * shown.edge * 3), 8.0) << "the start-up screen's pane shows no table";
    std::filesystem::copy_file(dir_ + "/road-" + std::to_string(kTableScreenFrame) + ".png", PINBALL_PICTURES "/menus/table_screen_icon.png",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // GUI quads that cover what lies beneath them are drawn without blending,
  // quads at the effect's defaults with its plain technique, and the
  // backdrop is left out under the panels' opaque middles: the same road
  // with every quad blended, on the whole effect and drawn whole gives every frame up to the
  // table screen (the start-up screen, the collection, the group and the
  // table screen, their slides included) bit for bit alike. The road above
  // drew only the frames it keeps; these two runs draw every frame of that
  // stretch.
  {
    constexpr int kBlendedFrames = 741;
    const ProgramRun::EveryFrameDrawn everyFrame;
    const std::string opaqueTrace = dir_ + "/opaque.trace", blendedTrace = dir_ + "/blended.trace";
    for (const bool opaque : {true, false}) {
      const std::string name = opaque ? "opaque" : "blended";
      ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(kBlendedFrames) +
                                           " --size 270x480 --input '" PINBALL_MENU_ROAD "' --trace '" +
                                           (opaque ? opaqueTrace : blendedTrace) +
                                           "' --setting render.opaque_gui_quads=" + (opaque ? "on" : "off") +
                                           " --setting render.gui_draw_cut=" + (opaque ? "on" : "off") +
                                           " --setting render.plain_gui_quads=" + (opaque ? "on" : "off"),
                                       dir_ + "/" + name + ".txt", output, dir_ + "/home-" + name),
                0)
          << output;
    }
    const std::vector<ProgramRun::TraceFrame> fast = ProgramRun::traceFrames(readFile(opaqueTrace));
    const std::vector<ProgramRun::TraceFrame> blended = ProgramRun::traceFrames(readFile(blendedTrace));
    ASSERT_EQ(blended.size(), static_cast<std::size_t>(kBlendedFrames));
    ASSERT_GE(fast.size(), blended.size());
    int differing = 0, first = -1, hashed = 0;
    for (std::size_t i = 0; i < blended.size(); ++i) {
      if (blended[i].picture.size() == 16) ++hashed;
      if (fast[i].picture == blended[i].picture) continue;
      ++differing;
      if (first < 0) first = static_cast<int>(i);
    }
    EXPECT_GE(hashed, kBlendedFrames / 2) << "the trace hashes too few of the pictures";
    EXPECT_EQ(differing, 0) << "frames drawn otherwise than blended, the first at " << first;
  }
}

}  // namespace
