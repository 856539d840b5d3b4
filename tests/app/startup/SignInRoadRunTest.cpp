// The checked-in sign-in road (data/recordings/signin_road.txt) replayed by
// the real program against a real pinball-server: a new player refuses the
// legal terms at the start; the collection's Leaderboards sign the device's
// account in to the game server and ask the terms again; accepted, the
// leaderboards open, then the trophies, then Your personal data, whose
// page is asked of the browser with a token from the server; then the demo
// table, paused, whose pause screen opens the leaderboards and the trophies
// of the signed-in player. The pictures of both menus' trophy screens show
// the trophy as a player sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "menu/widgets/TableSwitch.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/app/startup/ServerProcess.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiLBKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiStartKit.h"
#include "tools/guipack/GuiTrophyKit.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

// A rectangle of a picture in the GUI kit's units: the camera spans -4..4
// across the picture's width, centred on it, with y upwards.
struct UnitBox {
  float left, top, right, bottom;
};

struct PixelBox {
  int x0, y0, x1, y1;
};

PixelBox pixelsOf(const PictureFile& picture, const UnitBox& box) {
  const float unit = static_cast<float>(picture.width) / (2.0f * GuiPack::kCameraExtent);
  const float cx = static_cast<float>(picture.width) / 2.0f, cy = static_cast<float>(picture.height) / 2.0f;
  return {std::max(0, static_cast<int>(cx + box.left * unit)),
          std::max(0, static_cast<int>(cy - box.top * unit)),
          std::min(picture.width, static_cast<int>(cx + box.right * unit)),
          std::min(picture.height, static_cast<int>(cy - box.bottom * unit))};
}

// The pixels of the box that `wanted` takes, leaving out those of `hole`.
int countPixels(const PictureFile& picture, const UnitBox& box,
                const std::function<bool(int, int, int)>& wanted, const UnitBox* hole = nullptr) {
  const PixelBox b = pixelsOf(picture, box);
  const PixelBox h = hole != nullptr ? pixelsOf(picture, *hole) : PixelBox{0, 0, 0, 0};
  int count = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      if (x >= h.x0 && x < h.x1 && y >= h.y0 && y < h.y1) continue;
      const auto p = picture.at(x, y);
      count += wanted(p[0], p[1], p[2]) ? 1 : 0;
    }
  return count;
}

// The trophy screen below its table strip as a player sees it: a painted
// panel (not one flat box); the demo table's one trophy, still locked, in
// the middle of the row: a greyed cup (no colour in it) on its tile, in the
// focus glow's yellow ring as the chosen trophy; its name in the kit's gold
// inside the box of texts, and its description in white below it.
void expectTrophyScreen(const PictureFile& picture) {
  using namespace GuiPack;
  const float halfWidth = kTrophyInnerWidth / 2.0f;
  const UnitBox below = {-halfWidth, kTrophyRowY + kTrophyIconSize / 2.0f, halfWidth,
                         kTrophyPanelY - kTrophyPanelHeight / 2.0f + 0.1f};
  const PixelBox b = pixelsOf(picture, below);
  const PictureFile::Palette palette = picture.paletteIn(b.x0, b.y0, b.x1, b.y1);
  EXPECT_GE(palette.colours, 300u) << "a flat panel, not art";
  EXPECT_LT(palette.commonest, 0.5) << "one colour over half of it";

  const float half = kTrophyIconSize / 2.0f;
  const UnitBox tile = {-half, kTrophyRowY + half, half, kTrophyRowY - half};
  const UnitBox cup = {-half * 0.8f, kTrophyRowY + half * 0.8f, half * 0.8f, kTrophyRowY - half * 0.8f};
  const int grey = countPixels(picture, cup, [](int r, int g, int bl) {
    const int hi = std::max({r, g, bl}), lo = std::min({r, g, bl});
    return hi - lo <= 24 && hi >= 70 && hi <= 215;
  });
  EXPECT_GE(grey, 80) << "no greyed cup on the locked trophy's tile";
  const UnitBox ring = {-half - 0.2f, kTrophyRowY + half + 0.2f, half + 0.2f, kTrophyRowY - half - 0.2f};
  const int glow = countPixels(
      picture, ring, [](int r, int g, int bl) { return r >= 200 && g >= 150 && bl <= 110; }, &tile);
  EXPECT_GE(glow, 40) << "no focus glow around the chosen trophy";

  // The texts are thin at this size: their strokes are smoothed into the
  // box's colour, so they are found by their hue, the name warm and the
  // description light and grey, in the rectangles the kit gives them.
  const UnitBox name = {-3.3f, kTrophyInfoY + 1.0f, 3.3f, kTrophyInfoY + 0.4f};
  const int warm = countPixels(picture, name, [](int r, int, int bl) { return r - bl >= 50 && r >= 110; });
  EXPECT_GE(warm, 30) << "no name in gold in the box of texts";
  const UnitBox description = {-3.3f, kTrophyInfoY + 0.25f, 3.3f, kTrophyInfoY - 0.95f};
  const int light = countPixels(picture, description, [](int r, int g, int bl) {
    return std::min({r, g, bl}) >= 110 && std::max({r, g, bl}) - std::min({r, g, bl}) <= 40;
  });
  EXPECT_GE(light, 60) << "no description in the box of texts";

  // The panel stands below the chrome's Home and Back: between the
  // buttons' feet and the panel's top the backdrop shows across the
  // corners (no panel rim there, which is lit blue).
  const float corner = kCameraExtent - kMenuChromeScale * kWidgetSize / 2.0f - 0.05f;
  const float foot = corner - kMenuChromeScale * kWidgetSize / 2.0f;
  const float panelTop = kTrophyPanelY + kTrophyPanelHeight / 2.0f;
  ASSERT_GT(foot, panelTop + 0.05f);
  for (const float x : {-kCameraExtent + 0.6f, kCameraExtent - 0.6f}) {
    const UnitBox gap = {x - 0.4f, foot - 0.02f, x + 0.4f, panelTop + 0.05f};
    const int rim =
        countPixels(picture, gap, [](int r, int g, int bl) { return bl >= 150 && bl > r + 40 && g >= 90; });
    EXPECT_LT(rim, 3) << "the panel's rim under a corner button at " << x;
  }

  // The social trophy groups' entries in the strip, left of the chosen
  // table: each the cup drawn in white on a raised face of the group's
  // colour, not a flat square.
  const float step = kLBSlotSize + cTableSwitchComponent::kSpacing;
  for (const int slot : {-2, -1}) {
    SCOPED_TRACE(slot);
    const float x = step * static_cast<float>(slot), icon = kLBSlotIcon / 2.0f;
    const UnitBox face = {x - icon * 0.8f, kTrophySwitchY + icon * 0.8f, x + icon * 0.8f,
                          kTrophySwitchY - icon * 0.8f};
    const PixelBox f = pixelsOf(picture, face);
    EXPECT_GE(picture.paletteIn(f.x0, f.y0, f.x1, f.y1).colours, 40u) << "a flat square";
    const int white =
        countPixels(picture, face, [](int r, int g, int bl) { return std::min({r, g, bl}) >= 215; });
    EXPECT_GE(white, 20) << "no cup on the group's face";
    const int tinted = countPixels(picture, face, [](int r, int, int bl) { return r >= 150 && r - bl >= 90; });
    EXPECT_GE(tinted, 20) << "no face of the group's colour";
  }
}

class SignInRoadRun : public ProgramRun::Fixture {
 protected:
  // The server's log lines holding `text`, from it on.
  std::vector<std::string> Logged(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines(readFile(dir_ + "/server.log"))) {
      const std::size_t at = line.find(text);
      if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
  }
  ProgramRun::ServerProcess server;
};

TEST_F(SignInRoadRun, ALeaderboardsPressSignsInAsksTheTermsAndOpensThePersonalDataPage) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_SIGNIN_ROAD);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  for (const char* name : {"refused", "accepted", "picked", "leaderboards", "trophies", "table-leaderboards",
                           "table-trophies", "frames"})
    ASSERT_EQ(marks.count(name), 1u) << name;
  std::string listening;
  ASSERT_TRUE(server.Start(dir_ + "/server-state", dir_ + "/server.log", listening));
  const std::string port = ProgramRun::ListeningPort(listening);
  ASSERT_FALSE(port.empty()) << listening;
  const std::string trace = dir_ + "/trace.txt";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(
                "--headless --frames " + std::to_string(marks["frames"]) +
                    " --size 270x480 --input '" PINBALL_SIGNIN_ROAD "' --trace '" + trace +
                    "' --screenshot-at " + std::to_string(marks["leaderboards"]) + "," +
                    std::to_string(marks["trophies"]) + "," + std::to_string(marks["table-leaderboards"]) +
                    "," + std::to_string(marks["table-trophies"]) + " --screenshot '" + dir_ + "/road.png'" +
                    " --setting GameServerAddress=localhost:" + port + " --setting 'GameServerCAFile=" +
                    dir_ + "/server-state/ca.pem' --setting InternetCheckAddress=localhost:" + port,
                dir_ + "/out.txt", output, dir_),
            0)
      << output;
  EXPECT_EQ(server.Stop(), 0);
  ProgramRun::expectNothingMissing(output);

  std::vector<long long> stepFrames;
  const std::vector<std::string> steps = ProgramRun::roadSteps(readFile(trace), stepFrames);
  EXPECT_EQ(steps, RoadScreens::kSignInRoad);
  ASSERT_EQ(steps.size(), RoadScreens::kSignInRoad.size());
  // The terms refused at the start; asked again by the Leaderboards' sign-in
  // and accepted there, before the leaderboards; the picker answered before
  // the legal links come back.
  EXPECT_LT(stepFrames[4], marks["refused"]);
  EXPECT_LT(marks["refused"], stepFrames[5]);
  EXPECT_LT(stepFrames[7], marks["accepted"]);
  EXPECT_LT(marks["accepted"], stepFrames[8]);
  EXPECT_LT(stepFrames[14], marks["picked"]);
  EXPECT_LT(marks["picked"], stepFrames[15]);
  // The pictures: the main menu's and the pause menu's leaderboards and
  // trophies, settled.
  ASSERT_EQ(RoadScreens::kSignInRoad[8], "main menu LBScreen");
  EXPECT_LT(stepFrames[8], marks["leaderboards"]);
  EXPECT_LT(marks["leaderboards"], stepFrames[9]);
  ASSERT_EQ(RoadScreens::kSignInRoad[10], "main menu TrophyScreen");
  EXPECT_LT(stepFrames[10], marks["trophies"]);
  EXPECT_LT(marks["trophies"], stepFrames[11]);
  ASSERT_EQ(RoadScreens::kSignInRoad[25], "table LBScreen");
  EXPECT_LT(stepFrames[25], marks["table-leaderboards"]);
  EXPECT_LT(marks["table-leaderboards"], stepFrames[26]);
  ASSERT_EQ(RoadScreens::kSignInRoad[27], "table TrophyScreen");
  EXPECT_LT(stepFrames[27], marks["table-trophies"]);
  EXPECT_LT(marks["table-trophies"], stepFrames[28]);

  // The refusal kept the device's account from signing in; the Leaderboards
  // registered and signed it in once, and the page's token was asked for it.
  const std::vector<std::string> registered = Logged("U 0 register auth-type=9 ");
  ASSERT_EQ(registered.size(), 1u) << readFile(dir_ + "/server.log");
  EXPECT_EQ(Logged(" -> 0 user=1").size(), 1u);
  std::vector<std::string> signedIn;
  for (const std::string& line : Logged("U 1 sign-in user=1 "))
    if (line.find("-> 0") != std::string::npos) signedIn.push_back(line);
  EXPECT_EQ(signedIn.size(), 1u) << readFile(dir_ + "/server.log");
  EXPECT_EQ(Logged("P 21 web token type=9 -> 0").size(), 1u) << readFile(dir_ + "/server.log");
  EXPECT_NE(output.find("\npinball: game server: SignedIn, account DeviceID 1\n"), std::string::npos)
      << output;

  // The page was asked of the browser (headless there is none); the
  // address shown stops before its query, which holds the one-time token.
  std::vector<std::string> asked;
  for (const std::string& line : lines(output))
    if (line.rfind("pinball: browser asked to open ", 0) == 0) asked.push_back(line.substr(31));
  EXPECT_EQ(asked, std::vector<std::string>{"https://localhost/privacy/manage, not opened"}) << output;

  // Both menus' leaderboards and trophies stand alone: the table's info
  // pane, which stands beside the collection and the pause screen, made way
  // for their lists and rows (none of its pages shows anywhere in the
  // pictures).
  for (const char* mark : {"leaderboards", "trophies", "table-leaderboards", "table-trophies"}) {
    SCOPED_TRACE(mark);
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/road-" + std::to_string(marks[mark]) + ".png", error)) << error;
    for (const GuiPack::KitTexture& kit : GuiPack::kInfoPaneTextures) {
      const std::string name = kit.file;
      if (name.rfind("gui_info_page_", 0) != 0) continue;
      const std::array<int, 3> colour = {kit.rgba[0], kit.rgba[1], kit.rgba[2]};
      EXPECT_EQ(ProgramRun::countColour(picture, colour, 0, picture.width), 0) << name;
    }
    if (std::string(mark).find("trophies") != std::string::npos) expectTrophyScreen(picture);
  }

  // The leaderboards as a player sees them, in both menus. The menus'
  // camera shows the kit's -4..4 across, centred; the board rests there.
  for (const char* mark : {"leaderboards", "table-leaderboards", "trophies", "table-trophies"}) {
    SCOPED_TRACE(mark);
    const std::string path = dir_ + "/road-" + std::to_string(marks[mark]) + ".png";
    // Kept for a person to look at.
    std::filesystem::create_directories(PINBALL_PICTURES "/menus");
    std::filesystem::copy_file(path, PINBALL_PICTURES "/menus/signin_" + std::string(mark) + ".png",
                               std::filesystem::copy_options::overwrite_existing);
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(path, error)) << error;
    const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
    const auto pixel = [&](float kx, float ky) {
      const int px = static_cast<int>(picture.width / 2.0 + kx * unit);
      const int py = static_cast<int>(picture.height / 2.0 - ky * unit);
      return picture.contains(px, py) ? picture.at(px, py) : std::array<std::uint8_t, 4>{};
    };
    // The plain highlight block (a yellow square over the selected table's
    // icon, or the extra board's icon) is gone from the strip.
    const std::array<std::uint8_t, 4> highlight = {240, 220, 40, 255};
    const auto isHighlight = [&](const std::array<std::uint8_t, 4>& c) {
      for (int k = 0; k < 3; ++k)
        if (std::abs(c[k] - highlight[k]) > 8) return false;
      return true;
    };
    const bool board = std::string(mark).find("leaderboards") != std::string::npos;
    // The strip's row: the leaderboard board's, or the trophy panel's.
    const float stripY = board ? GuiPack::kLBSwitchY : GuiPack::kTrophySwitchY;
    int blocks = 0;
    for (float ky = stripY - GuiPack::kLBStripHeight / 2.0f; ky < stripY + GuiPack::kLBStripHeight / 2.0f;
         ky += 0.03f)
      for (float kx = -GuiPack::kLBStripWidth / 2.0f; kx < GuiPack::kLBStripWidth / 2.0f; kx += 0.03f)
        blocks += isHighlight(pixel(kx, ky)) ? 1 : 0;
    EXPECT_LT(blocks, 10) << "a highlight block in the strip";
    // The selected slot in the middle is framed by the focus glow, just
    // outside its icon, on all four sides.
    const auto glowNear = [&](float kx, float ky, float dx, float dy) {
      for (float t = -0.08f; t <= 0.08f; t += 0.01f) {
        const std::array<std::uint8_t, 4> c = pixel(kx + dx * t, ky + dy * t);
        if (c[0] > 140 && c[1] > 120 && c[2] < 100 && c[0] > c[2] + 80) return true;
      }
      return false;
    };
    const float ring = 0.41f * GuiPack::kLBSlotFrame;
    EXPECT_TRUE(glowNear(-ring, stripY, 1.0f, 0.0f)) << "no glow left of the selected icon";
    EXPECT_TRUE(glowNear(ring, stripY, 1.0f, 0.0f)) << "no glow right of the selected icon";
    EXPECT_TRUE(glowNear(0.0f, stripY + ring, 0.0f, 1.0f)) << "no glow above the selected icon";
    EXPECT_TRUE(glowNear(0.0f, stripY - ring, 0.0f, 1.0f)) << "no glow below the selected icon";
    if (!board) continue;
    // The round arrows beside the panel: their sky-blue faces below the
    // heads (left and right of the panel, up and down on its right).
    const auto skyBlue = [](const std::array<std::uint8_t, 4>& c) {
      return c[2] > 180 && c[1] > 140 && c[0] < 150;
    };
    for (const float kx : {-GuiPack::kLBArrowX, GuiPack::kLBArrowX})
      EXPECT_TRUE(skyBlue(pixel(kx, GuiPack::kLBPanelY - 0.14f))) << "no arrow at " << kx;
    for (const float dy : {-1.2f, 1.2f})
      EXPECT_TRUE(skyBlue(pixel(GuiPack::kLBArrowX - 0.15f, GuiPack::kLBPanelY + dy)))
          << "no arrow at " << dy;
    // The Filter and Dashboard buttons: painted red faces with their white
    // captions on them (they were plain squares hiding their captions).
    for (const float bx : {-GuiPack::kLBButtonX, GuiPack::kLBButtonX}) {
      SCOPED_TRACE(bx);
      int ink = 0;
      for (float kx = bx - 1.2f; kx < bx + 1.2f; kx += 0.02f)
        for (float ky = GuiPack::kLBButtonY - 0.2f; ky < GuiPack::kLBButtonY + 0.2f; ky += 0.02f) {
          const std::array<std::uint8_t, 4> c = pixel(kx, ky);
          // The small caption's strokes blend into the red face; the
          // face's own gloss stays far redder.
          ink += c[0] > 200 && c[1] > 150 && c[2] > 150 ? 1 : 0;
        }
      EXPECT_GE(ink, 10) << "no caption on the button";
      const std::array<std::uint8_t, 4> face =
          pixel(bx - GuiPack::kLBButtonWidth / 2.0f + 0.3f, GuiPack::kLBButtonY);
      EXPECT_TRUE(face[0] > 150 && face[1] < 90 && face[2] < 90) << "no painted face";
      // The board's window goes on under the button's foot: the button
      // stands inside it.
      const std::array<std::uint8_t, 4> below =
          pixel(bx, GuiPack::kLBButtonY - GuiPack::kLBButtonHeight / 2.0f - 0.2f);
      EXPECT_LT(below[0] + below[1] + below[2], 200) << "no board under the button";
    }
  }
}

}  // namespace
