// The real program from start-up to a table, headless with recorded pad
// input: the starter waits its two seconds, the splash plays its clips,
// the main menu opens on the start-up screen with the focus on PLAY, Down
// moves it to QUIT, Up back, and confirming PLAY opens the table
// collection on the demo table's group; the group's own collection chooses
// the demo table, whose screen loads it through the loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiStartKit.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb kitColour(const char* texture) {
  for (const GuiPack::KitTexture& kit : GuiPack::kKitTextures)
    if (std::string(kit.file) == texture) return {kit.rgba[0], kit.rgba[1], kit.rgba[2]};
  for (const GuiPack::KitTexture& kit : GuiPack::kStartKitTextures)
    if (std::string(kit.file) == texture) return {kit.rgba[0], kit.rgba[1], kit.rgba[2]};
  ADD_FAILURE() << "no kit texture " << texture;
  return {};
}

bool near(const std::array<std::uint8_t, 4>& seen, const Rgb& expected) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(seen[k] - expected[k]) > 8) return false;
  return true;
}

// The pictures are 320 x 200; the menus' camera shows the kit's whole
// height, 25 pixels a unit, its centre in the middle.
constexpr int kUnit = 200 / (2 * static_cast<int>(GuiPack::kCameraExtent));
constexpr int pixelX(float x) { return 160 + static_cast<int>(x * kUnit); }
constexpr int pixelY(float y) { return 100 - static_cast<int>(y * kUnit); }

// A menu button's half width and height in the pictures.
constexpr int kButtonHalf[2] = {static_cast<int>(GuiPack::kMenuButtonWidth * kUnit / 2),
                                static_cast<int>(GuiPack::kMenuButtonHeight * kUnit / 2)};

// Whether the focus's glow frames a button (kButtonHalf pixels each way
// from its centre): its colour between the button's face and a little
// beyond its edge.
bool glowAround(const PictureFile& picture, int x, int y, const Rgb& glow) {
  const int hw = kButtonHalf[0], hh = kButtonHalf[1];
  for (int dy = -hh - 8; dy <= hh + 8; ++dy)
    for (int dx = -hw - 8; dx <= hw + 8; ++dx) {
      if (std::abs(dx) < hw - 14 && std::abs(dy) < hh - 6) continue;
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
      const std::array<std::uint8_t, 4> seen = picture.at(px, py);
      bool close = true;
      for (int k = 0; k < 3; ++k) close = close && std::abs(seen[k] - glow[k]) <= 40;
      if (close) return true;
    }
  return false;
}

std::string text(const std::array<std::uint8_t, 4>& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Frames of the run: the pad's Up shows the focus (on PLAY), Down moves it
// to QUIT, Up back to PLAY, and confirm presses PLAY.
// Pictures are taken once a button's "select" clip (a third of a second,
// which lifts it in front of its highlight) has played.
constexpr int kShowFocus = 330;
constexpr int kPlayShot = 360;
constexpr int kDown = 370;
constexpr int kQuitShot = 400;
constexpr int kUp = 410;
constexpr int kConfirm = 440;
// In the collection a press shows the focus (on the group's icon), the next
// opens the group; there the same on the demo table; on its screen Up shows
// the focus on Play and confirm presses it.
constexpr int kCollectionPresses[] = {500, 530, 620, 650};
constexpr int kCollectionShot = 525;
constexpr int kTableScreenUp = 710;
constexpr int kPlay = 740;
// A new player's first game starts with the controls tutorial: confirm
// takes it box by box (a box's first press shows its focus); presses left
// over fall on the loading screen, which swallows them.
constexpr int kTutorialFirst = kPlay + 60;
constexpr int kTutorialPresses = 24;
constexpr int kSplashShot = 200;
constexpr int kFrames = kTutorialFirst + 30 * kTutorialPresses + 150;

// The menu's camera shows PLAY above QUIT on the panel's dummies, each
// kButtonHalf pixels each way from its centre; kFace pixels right of the
// centre lies its face beside its caption.
constexpr int kPlayX = pixelX(GuiPack::kMenuPanelDummies[0][0]), kPlayY = pixelY(GuiPack::kMenuPanelDummies[0][1]);
constexpr int kQuitX = pixelX(GuiPack::kMenuPanelDummies[1][0]), kQuitY = pixelY(GuiPack::kMenuPanelDummies[1][1]);
constexpr int kFace = static_cast<int>(1.1f * kUnit);

std::string recording() {
  std::string out = "pinball-input 2\n";
  const char* none = " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  // The gamepad word: 0x80 up, 0x10 down, 0x1 confirm.
  std::vector<std::pair<int, const char*>> presses = {
      {kShowFocus, "80"}, {kDown, "10"}, {kUp, "80"}, {kConfirm, "1"}};
  for (const int frame : kCollectionPresses) presses.emplace_back(frame, "1");
  presses.emplace_back(kTableScreenUp, "80");
  presses.emplace_back(kPlay, "1");
  for (int i = 0; i < kTutorialPresses; ++i) presses.emplace_back(kTutorialFirst + 30 * i, "1");
  for (const std::pair<int, const char*>& press : presses) {
    out += std::to_string(press.first) + " 0 0 0 0 0 0 0 " + press.second + " 0 0 0 0 0\n";
    out += std::to_string(press.first + 1) + none;
  }
  return out;
}

struct TraceLine {
  int frame = -1;
  std::string state, screens, focus;
};

std::vector<TraceLine> readTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t open = line.find('<'), close = line.find('>');
    if (open == std::string::npos || close == std::string::npos) continue;
    TraceLine entry;
    entry.frame = std::atoi(line.c_str());
    std::stringstream fields(line.substr(open + 1, close - open - 1));
    std::getline(fields, entry.state, '|');
    std::getline(fields, entry.screens, '|');
    std::getline(fields, entry.focus, '|');
    for (std::string* s : {&entry.state, &entry.screens, &entry.focus}) {
      while (!s->empty() && s->front() == ' ') s->erase(s->begin());
      while (!s->empty() && s->back() == ' ') s->pop_back();
    }
    lines.push_back(entry);
  }
  return lines;
}

class MainMenuRun : public ProgramRun::Fixture {};

TEST_F(MainMenuRun, FromTheStarterThroughTheSplashAndTheMainMenuIntoTheDemoTable) {
  PINBALL_WHOLE_REPLAY_TEST();
  // A player who accepted the legal terms at an earlier start: the main
  // menu asks nothing first.
  ASSERT_EQ(ProgramRun::acceptTerms(dir_), 0);
  const std::string input = dir_ + "/menu.txt";
  {
    std::ofstream out(input);
    out << recording();
  }
  std::string output;
  const std::string arguments = "--headless --frames " + std::to_string(kFrames) +
                                " --size 320x200 --keep-profile --input '" + input + "' --trace '" + dir_ +
                                "/menu.trace' --screenshot-at " + std::to_string(kSplashShot) + "," +
                                std::to_string(kPlayShot) + "," + std::to_string(kQuitShot) + "," +
                                std::to_string(kCollectionShot) + " --screenshot '" + dir_ + "/menu.png'";
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/menu.out", output, dir_), 0) << output;

  // The game states in order, each once.
  const std::vector<TraceLine> trace = readTrace(dir_ + "/menu.trace");
  ASSERT_EQ(trace.size(), static_cast<std::size_t>(kFrames));
  std::vector<std::string> states;
  int starterFrames = 0;
  for (const TraceLine& line : trace) {
    if (states.empty() || states.back() != line.state) states.push_back(line.state);
    if (line.state == "menu starter") ++starterFrames;
  }
  EXPECT_EQ(states, (std::vector<std::string>{"start-up", "menu starter", "splash", "main menu", "table"}));
  // The profile is there at once: the starter waits its two seconds.
  EXPECT_EQ(starterFrames, 120);

  const auto at = [&trace](int frame) { return trace[static_cast<std::size_t>(frame)]; };
  EXPECT_EQ(at(kSplashShot).state, "splash");
  EXPECT_EQ(at(kPlayShot).state, "main menu");
  EXPECT_EQ(at(kPlayShot).screens, "StartupScreen");
  EXPECT_EQ(at(kPlayShot).focus, "0") << "PLAY";
  EXPECT_EQ(at(kQuitShot).focus, "1") << "QUIT after Down";
  EXPECT_EQ(at(kConfirm - 1).focus, "0") << "PLAY after Up";
  // The screens on the way, each once, in order.
  std::vector<std::string> screens;
  for (const TraceLine& line : trace) {
    if (line.state != "main menu") continue;
    const std::string top =
        line.screens.substr(line.screens.rfind(',') == std::string::npos ? 0 : line.screens.rfind(',') + 1);
    if (screens.empty() || screens.back() != top) screens.push_back(top);
  }
  EXPECT_EQ(screens, (std::vector<std::string>{"StartupScreen", "CollectionScreen", "CollectionGroupScreen",
                                               "TableScreen", "Tutorial", "TableScreen", "LoadingScreen"}));
  EXPECT_EQ(at(kCollectionShot).screens, "CollectionScreen");

  // The closing lines name the played table.
  EXPECT_NE(output.find("pinball: game state: table"), std::string::npos) << output;
  EXPECT_NE(output.find("pinball: table: \"Demo Table\"\n"), std::string::npos) << output;

  std::string error;
  PictureFile splash, play, quit, collection, table;
  ASSERT_TRUE(splash.load(dir_ + "/menu-" + std::to_string(kSplashShot) + ".png", error)) << error;
  ASSERT_TRUE(play.load(dir_ + "/menu-" + std::to_string(kPlayShot) + ".png", error)) << error;
  ASSERT_TRUE(quit.load(dir_ + "/menu-" + std::to_string(kQuitShot) + ".png", error)) << error;
  ASSERT_TRUE(collection.load(dir_ + "/menu-" + std::to_string(kCollectionShot) + ".png", error)) << error;
  ASSERT_TRUE(table.load(dir_ + "/menu.png", error)) << error;

  // The splash: its logo (the game's name and frame in the logo's orange)
  // in the middle on the dark backdrop.
  const Rgb logo = kitColour("gui_splash.jyt");
  int logoPixels = 0;
  for (int y = 0; y < splash.height; ++y)
    for (int x = splash.width / 4; x < splash.width * 3 / 4; ++x) logoPixels += near(splash.at(x, y), logo) ? 1 : 0;
  EXPECT_GT(logoPixels, 200);
  EXPECT_TRUE(near(splash.at(4, 4), kitColour("gui_splash_back.jyt"))) << text(splash.at(4, 4));

  // The main menu: the backdrop at the side, PLAY focused, then QUIT. The
  // focus glows around the button and leaves its face (and caption) in
  // sight.
  const Rgb highlight = kitColour("gui_highlight.jyt");
  const Rgb button = kitColour("gui_button.jyt");
  EXPECT_TRUE(near(play.at(4, 100), kitColour("gui_menu_bg.jyt"))) << text(play.at(4, 100));
  EXPECT_TRUE(near(play.at(kPlayX + kFace, kPlayY), button)) << text(play.at(kPlayX + kFace, kPlayY));
  EXPECT_TRUE(glowAround(play, kPlayX, kPlayY, highlight));
  EXPECT_TRUE(near(play.at(kQuitX + kFace, kQuitY), button)) << text(play.at(kQuitX + kFace, kQuitY));
  EXPECT_FALSE(glowAround(play, kQuitX, kQuitY, highlight));
  EXPECT_TRUE(near(quit.at(kPlayX + kFace, kPlayY), button)) << text(quit.at(kPlayX + kFace, kPlayY));
  EXPECT_FALSE(glowAround(quit, kPlayX, kPlayY, highlight));
  EXPECT_TRUE(near(quit.at(kQuitX + kFace, kQuitY), button)) << text(quit.at(kQuitX + kFace, kQuitY));
  EXPECT_TRUE(glowAround(quit, kQuitX, kQuitY, highlight));

  // The collection: its tables' pictures (many colours, not the kit's flat
  // green cell repeated), the selected one framed in the highlight.
  const Rgb icon = kitColour("gui_table_icon.jyt");
  int iconPixels = 0, framePixels = 0;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < collection.height; ++y) {
    for (int x = 0; x < collection.width; ++x) {
      const std::array<std::uint8_t, 4> seen = collection.at(x, y);
      iconPixels += near(seen, icon) ? 1 : 0;
      framePixels += near(seen, highlight) ? 1 : 0;
      colours.insert(static_cast<std::uint32_t>(seen[0] << 16 | seen[1] << 8 | seen[2]));
    }
  }
  EXPECT_LT(iconPixels, collection.width * collection.height / 100);
  EXPECT_GT(colours.size(), 300u);
  EXPECT_GT(framePixels, 20);

  // The demo table: nothing of the menus' colours is left in the middle.
  const std::array<std::uint8_t, 4> middle = table.at(table.width / 2, table.height / 2);
  EXPECT_FALSE(near(middle, kitColour("gui_menu_bg.jyt"))) << text(middle);
  EXPECT_FALSE(near(middle, kitColour("gui_panel.jyt"))) << text(middle);
}

}  // namespace
