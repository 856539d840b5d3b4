// The checked-in hot-seat road (data/recordings/hotseat_road.txt) replayed
// by the real program: through the menus to the demo table's screen, whose
// rows keep clear of the info pane beside them, its second row starts a
// game of two players; both take their turns, and the game ends on the hot-seat result screen: under
// its title on the menus' painted panel, a painted row per player, best first with its medal, standing
// whole left of the info pane; its Home leads back to the collection. Through both
// turns the HUD shows the players' race line, an arrow a player on it, each
// moving with its player's share of the best score.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/startup/HudPixels.h"
#include "tests/app/startup/PanelPixels.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiHSResultKit.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiTableScreenKit.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

// A traced frame: "state screen" of its topmost screen, the table's
// current player and players (-1 without a table), the race arrows the
// HUD shows and each one's place along the line in percent.
struct Frame {
  std::string step;
  int player = -1;
  int players = -1;
  int racers = 0;
  std::vector<int> along;
};

std::vector<Frame> framesOf(const std::string& trace) {
  std::vector<Frame> out;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    Frame f;
    f.step = ProgramRun::stepOf(line);
    // The run counters follow the balls and the score: run, balls left,
    // player, players, game over.
    const std::vector<std::string> head =
        ProgramRun::fields(line.substr(0, std::min(line.find('{'), line.find('<'))));
    if (head.size() >= 8 && head[1] != "-") {
      f.player = std::stoi(head[head.size() - 3]);
      f.players = std::stoi(head[head.size() - 2]);
    }
    const std::size_t race = line.find(" | race ");
    if (race != std::string::npos) {
      const std::string tail = line.substr(race + 8, line.find('>', race) - race - 8);
      const std::vector<std::string> words = ProgramRun::fields(tail);
      f.racers = std::stoi(words.at(0));
      for (std::size_t i = 1; i < words.size(); ++i) f.along.push_back(std::stoi(words[i]));
    }
    out.push_back(f);
  }
  return out;
}

using Pixel = std::array<std::uint8_t, 4>;
bool white(const Pixel& p, int floor) { return std::min({p[0], p[1], p[2]}) >= floor; }
// The info pane's dark body, and a button's red face.
bool paneDark(const Pixel& p) { return std::max({p[0], p[1], p[2]}) < 45; }
bool faceRed(const Pixel& p) { return p[0] >= 120 && p[1] < 90 && p[2] < 90; }
// A medal's gold and silver.
bool gold(const Pixel& p) { return p[0] >= 180 && p[1] >= 140 && p[2] <= 90; }
bool silver(const Pixel& p) {
  return std::min({p[0], p[1], p[2]}) >= 150 &&
         std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) <= 30;
}
// The second player's race arrow, in its player's green, lit or shaded;
// the first player's in its red (not the table's brown walls).
bool arrowGreen(const Pixel& p) { return p[1] >= 80 && p[1] > p[0] + 50 && p[1] > p[2] + 40; }
bool arrowRed(const Pixel& p) { return p[0] >= 150 && p[0] > p[1] + 90 && p[0] > p[2] + 90; }
// A hot-seat row's bar: a player's strong colour.
bool playerColour(const Pixel& p) {
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 80;
}

// Bands of rows holding light caption ink between the columns [from, to):
// [top, bottom) each, at least `minRows` high. Small type at this size is
// blended into its face, so light is every channel from 170.
std::vector<std::pair<int, int>> inkBands(const PictureFile& picture, int from, int to, int minRows) {
  std::vector<std::pair<int, int>> bands;
  int top = -1;
  for (int y = 0; y <= picture.height; ++y) {
    int ink = 0;
    if (y < picture.height)
      for (int x = from; x < to; ++x) ink += white(picture.at(x, y), 170) ? 1 : 0;
    if (ink >= 2 && top < 0) top = y;
    if (ink < 2 && top >= 0) {
      if (y - top >= minRows) bands.emplace_back(top, y);
      top = -1;
    }
  }
  return bands;
}

class HotseatRoadRun : public ProgramRun::Fixture {};

TEST_F(HotseatRoadRun, TwoPlayersTakeTheirTurnsAndEndOnTheHotSeatResult) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_HOTSEAT_ROAD);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  for (const char* name : {"table-screen", "first-player", "second-player", "result", "frames"})
    ASSERT_EQ(marks.count(name), 1u) << name;
  const std::string trace = dir_ + "/trace.txt", shot = dir_ + "/shot.png";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(
                "--headless --frames " + std::to_string(marks["frames"]) +
                    " --size 270x480 --input '" PINBALL_HOTSEAT_ROAD "' --trace '" + trace +
                    "' --screenshot '" + shot + "' --screenshot-at " + std::to_string(marks["table-screen"]) +
                    "," + std::to_string(marks["second-player"]) + "," + std::to_string(marks["result"]),
                dir_ + "/out.txt", output, dir_ + "/home"),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);
  const std::string traced = readFile(trace);
  const std::vector<Frame> frames = framesOf(traced);
  ASSERT_EQ(static_cast<long long>(frames.size()), marks["frames"]);

  // Every screen of the road in order, each once.
  std::vector<long long> starts;
  EXPECT_EQ(ProgramRun::roadSteps(traced, starts), RoadScreens::kHotseatRoad);

  // A game of two: the first player's turn, then the second player's with
  // their own balls; the result screen ends it.
  const Frame& first = frames[static_cast<std::size_t>(marks["first-player"])];
  EXPECT_EQ(first.step, "table -");
  EXPECT_EQ(first.players, 2);
  EXPECT_EQ(first.player, 0);
  const Frame& second = frames[static_cast<std::size_t>(marks["second-player"])];
  EXPECT_EQ(second.step, "table -");
  EXPECT_EQ(second.players, 2);
  EXPECT_EQ(second.player, 1);
  EXPECT_LT(marks["first-player"], marks["second-player"]);
  EXPECT_EQ(frames[static_cast<std::size_t>(marks["result"])].step, "table HSResultScreen");
  // The HUD draws the race line through both turns, an arrow a player.
  EXPECT_EQ(first.racers, 2);
  EXPECT_EQ(second.racers, 2);
  int racing = 0;
  for (long long f = marks["first-player"]; f < marks["result"]; ++f)
    racing += frames[static_cast<std::size_t>(f)].racers == 2 ? 1 : 0;
  EXPECT_GT(racing, (marks["result"] - marks["first-player"]) / 2) << "the race is shown only now and then";
  // The arrows move with the scores, the best player's at the line's end:
  // both at the start before anyone scores; when the second player's turn
  // begins, the first player's (all the points so far) at the end and the
  // second player's at the start; later the second player's between.
  EXPECT_EQ(first.along, (std::vector<int>{0, 0}));
  ASSERT_EQ(second.along.size(), 2u);
  EXPECT_GE(second.along[0], 95);
  EXPECT_EQ(second.along[1], 0);
  bool between = false;
  for (long long f = marks["second-player"]; f < marks["result"]; ++f) {
    const std::vector<int>& along = frames[static_cast<std::size_t>(f)].along;
    between = between || (along.size() == 2 && along[1] > 0 && along[1] < 100);
  }
  EXPECT_TRUE(between) << "the second player's arrow never leaves the start";
  EXPECT_EQ(frames[static_cast<std::size_t>(marks["table-screen"])].step, "main menu TableScreen");

  // The table screen: each of its five rows shows its caption on its red
  // face, and along the caption's line the face ends before the info pane
  // begins.
  std::string error;
  PictureFile menu;
  ASSERT_TRUE(menu.load(dir_ + "/shot-" + std::to_string(marks["table-screen"]) + ".png", error)) << error;
  // Across the panel's width only (the chrome's symbols stand above it):
  // the menus' camera shows the kit's square across the picture's width.
  const double unit = menu.width / (2.0 * GuiPack::kCameraExtent);
  const auto px = [&](float x) { return static_cast<int>(menu.width / 2.0 + x * unit); };
  // The bands across a row's middle: the screen's title stands above the
  // panel, between the chrome's buttons.
  const auto rowPixel = [&](float y) { return static_cast<int>(menu.height / 2.0 - y * unit); };
  std::vector<std::pair<int, int>> captions;
  for (const auto& band : inkBands(menu, px(GuiPack::kTableScreenX - GuiPack::kTableScreenWidth / 2.0f),
                                   px(GuiPack::kTableScreenRightEdge), 4)) {
    bool onRow = false;
    for (int row = 0; row < GuiPack::kTableScreenRows; ++row) {
      const int middle = rowPixel(GuiPack::tableRowY(row));
      onRow = onRow || (band.first <= middle + 2 && middle - 2 < band.second);
    }
    if (onRow) captions.push_back(band);
  }
  ASSERT_EQ(captions.size(), 5u) << "five captions left of the pane";
  for (const auto& [top, bottom] : captions) {
    SCOPED_TRACE(top);
    const int y = (top + bottom) / 2;
    int lastFace = -1, firstPane = menu.width;
    for (int x = 0; x < menu.width; ++x) {
      if (faceRed(menu.at(x, y))) lastFace = x;
      // A run of the pane's dark (its frame, beside its picture), not a
      // caption's dark edge.
      bool run = x + 4 <= menu.width;
      for (int k = 0; run && k < 4; ++k) run = paneDark(menu.at(x + k, y));
      if (run && firstPane == menu.width && lastFace >= 0) firstPane = x;
    }
    EXPECT_GE(lastFace, 0) << "no button face on the caption's line";
    EXPECT_LT(firstPane, menu.width) << "no info pane beside the row";
    EXPECT_LT(lastFace, firstPane) << "the info pane covers the button";
  }

  // The race line in the picture of the second player's turn: it starts
  // under the display at the left (on this narrow screen the display stands
  // below the icons), where the second player's arrow (in its player's
  // colour) still stands, the only such green.
  PictureFile turn;
  ASSERT_TRUE(turn.load(dir_ + "/shot-" + std::to_string(marks["second-player"]) + ".png", error)) << error;
  int arrow = 0;
  for (int y = 0; y < turn.height * 2 / 5; ++y)
    for (int x = 0; x < turn.width * 15 / 100; ++x) {
      arrow += arrowGreen(turn.at(x, y)) ? 1 : 0;
    }
  EXPECT_GE(arrow, 50) << "no race arrow under the display";
  // The line itself: light rows across the display's width from the
  // picture's left edge (only interrupted by the arrows), through the
  // arrows' rows.
  int lineTop = -1, lineBottom = -1;
  for (int y = 0; y < turn.height * 2 / 5; ++y) {
    int light = 0, leftmost = turn.width;
    for (int x = 0; x < turn.width; ++x)
      if (white(turn.at(x, y), 200)) {
        ++light;
        leftmost = std::min(leftmost, x);
      }
    if (light < turn.width * 3 / 4 || leftmost > turn.width / 6) continue;
    if (lineTop < 0) lineTop = y;
    lineBottom = y;
  }
  ASSERT_GE(lineTop, 0) << "no race line under the display";
  EXPECT_GE(lineBottom - lineTop, 1) << "the race line is a hairline";
  int arrowOnLine = 0;
  for (int y = lineTop; y <= lineBottom; ++y)
    for (int x = 0; x < turn.width * 15 / 100; ++x) {
      arrowOnLine += arrowGreen(turn.at(x, y)) ? 1 : 0;
    }
  EXPECT_GT(arrowOnLine, 0) << "the arrow is not on the line";
  // Drawn as an arrow pointing along the line: a shaft at its left, a head
  // twice as high, narrowing to its tip at the right; not a square.
  {
    std::vector<int> height(static_cast<std::size_t>(turn.width * 15 / 100), 0);
    int left = -1, right = -1;
    for (int x = 0; x < static_cast<int>(height.size()); ++x) {
      for (int y = std::max(0, lineTop - 15); y <= lineBottom + 15; ++y)
        height[static_cast<std::size_t>(x)] += arrowGreen(turn.at(x, y)) ? 1 : 0;
      if (height[static_cast<std::size_t>(x)] == 0) continue;
      if (left < 0) left = x;
      right = x;
    }
    ASSERT_GE(left, 0);
    const int head = *std::max_element(height.begin(), height.end());
    const int shaft = height[static_cast<std::size_t>(left + (right - left) / 4)];
    EXPECT_GE(right - left, 8) << "the arrow is too small to see";
    // Readable at the phone's size (16 pixels long here, 32 at 540 x 960)
    // and clear of the display above it: its top below the display's last
    // row of dots.
    EXPECT_GE(right - left, 16) << "the arrow is too small to read";
    int arrowTop = -1, displayFoot = -1;
    for (int y = 0; y <= lineBottom + 15; ++y) {
      for (int x = 0; x < static_cast<int>(height.size()) && arrowTop < 0; ++x)
        if (arrowGreen(turn.at(x, y))) arrowTop = y;
      if (y < lineTop && HudPixels::hudDisplayPixels(turn, y, y + 1) >= 5) displayFoot = y;
    }
    ASSERT_GE(displayFoot, 0) << "no display above the line";
    EXPECT_GT(arrowTop, displayFoot) << "the arrow overlaps the display";
    EXPECT_GT(shaft, 0) << "no shaft";
    EXPECT_GE(head, 2 * shaft) << "no head broader than the shaft";
    EXPECT_LE(height[static_cast<std::size_t>(right)] * 2, head) << "the head does not narrow to its tip";
  }
  // The first player's arrow in red at the line's right end.
  int red = 0;
  for (int y = std::max(0, lineTop - 15); y <= lineBottom + 15; ++y)
    for (int x = turn.width * 85 / 100; x < turn.width; ++x) red += arrowRed(turn.at(x, y)) ? 1 : 0;
  EXPECT_GE(red, 10) << "no red arrow at the line's end";

  // The result screen: two rows, each with its player's name and score in
  // light type.
  PictureFile result;
  ASSERT_TRUE(result.load(dir_ + "/shot-" + std::to_string(marks["result"]) + ".png", error)) << error;
  const std::vector<std::pair<int, int>> rows = inkBands(result, 0, result.width, 6);
  int textRows = 0;
  for (const auto& [top, bottom] : rows) textRows += bottom - top <= result.height / 8 ? 1 : 0;
  EXPECT_GE(textRows, 2) << "a row of type per player";

  // Each row stands whole left of the info pane: the bar of the player's
  // colour reaches its own right end, and the pane begins right of it.
  {
    const double u = result.width / (2.0 * GuiPack::kCameraExtent);
    const auto rx = [&](float x) { return static_cast<int>(result.width / 2.0 + x * u); };
    const auto ry = [&](float y) { return static_cast<int>(result.height / 2.0 - y * u); };
    const float paneLeft = GuiPack::kInfoPaneX - GuiPack::kInfoPaneWidth / 2.0f;
    // Two players take the third and the fifth slot.
    for (const int slot : {3, 5}) {
      SCOPED_TRACE(slot);
      const float y = GuiPack::kHSResultPanelY + GuiPack::hsResultSlotY(slot);
      const int top = ry(y + GuiPack::kHSResultRowHeight / 2.0f - 0.05f);
      const int bottom = ry(y - GuiPack::kHSResultRowHeight / 2.0f + 0.05f);
      // The bar's colour near either end, across the row's height.
      const auto barPixels = [&](float x) {
        int count = 0;
        for (int py = top; py < bottom; ++py) count += playerColour(result.at(rx(x), py)) ? 1 : 0;
        return count;
      };
      const float left = GuiPack::kHSResultPanelX - GuiPack::kHSResultRowWidth / 2.0f;
      const float right = GuiPack::kHSResultPanelX + GuiPack::kHSResultRowWidth / 2.0f;
      EXPECT_GE(rx(left), 0) << "the row runs off the picture's left";
      EXPECT_GE(barPixels(left + 0.08f), (bottom - top) / 2) << "no bar at the row's left end";
      EXPECT_GE(barPixels(right - 0.08f), (bottom - top) / 2) << "the row's right end is covered";
      EXPECT_LT(right, paneLeft) << "the row reaches under the pane";
      int dark = 0;
      for (int x = rx(paneLeft) + 2; x < std::min(result.width, rx(paneLeft) + 10); ++x)
        dark += paneDark(result.at(x, (top + bottom) / 2)) ? 1 : 0;
      EXPECT_GE(dark, 4) << "no info pane beside the row";

      // A painted bar: lit along its top and shaded along its bottom,
      // between the name and the score.
      const float x = GuiPack::kHSResultPanelX + 0.5f;
      const auto mean = [&](float at) {
        int sum = 0, n = 0;
        for (int py = ry(at + 0.03f); py < ry(at - 0.03f); ++py)
          for (int cx = rx(x - 0.04f); cx < rx(x + 0.04f); ++cx, ++n) {
            const Pixel p = result.at(cx, py);
            sum += p[0] + p[1] + p[2];
          }
        return n == 0 ? 0 : sum / n;
      };
      const float half = GuiPack::kHSResultRowHeight / 2.0f;
      EXPECT_GE(mean(y + half - 0.1f), mean(y) + 20) << "a flat bar, no bevel at its top";
      EXPECT_LE(mean(y - half + 0.1f), mean(y) - 40) << "a flat bar, no shade at its bottom";
      EXPECT_TRUE(playerColour(result.at(rx(x), ry(y)))) << "the bar is not its player's colour";

      // The medal at the row's left: the winner's gold, the second's
      // silver, hanging from its blue ribbon (seen over the red bar of the
      // second), a digit struck in it: its middle darker here and there.
      const float mx = GuiPack::kHSResultPanelX + GuiPack::kHSResultRankX,
                  r = GuiPack::kHSResultRankSize / 2.0f;
      int metal = 0, ribbon = 0;
      for (int py = ry(y + r); py < ry(y - r); ++py)
        for (int cx = rx(mx - r); cx < rx(mx + r); ++cx) {
          const Pixel p = result.at(cx, py);
          metal += (slot == 3 ? gold(p) : silver(p)) ? 1 : 0;
          if (py < ry(y + r / 3.0f)) ribbon += p[2] >= p[0] + 60 ? 1 : 0;
        }
      EXPECT_GE(metal, 15) << (slot == 3 ? "no gold medal for the winner" : "no silver medal for the second");
      if (slot == 5) {
        EXPECT_GE(ribbon, 5) << "a plain disc, no ribbon";
      }
      int brightest = 0, darkest = 3 * 255;
      for (int py = ry(y - 0.06f + 0.07f); py < ry(y - 0.06f - 0.07f); ++py)
        for (int cx = rx(mx - 0.05f); cx < rx(mx + 0.05f); ++cx) {
          const Pixel p = result.at(cx, py);
          brightest = std::max(brightest, p[0] + p[1] + p[2]);
          darkest = std::min(darkest, p[0] + p[1] + p[2]);
        }
      EXPECT_LE(darkest * 10, brightest * 8) << "a plain disc, no place struck in it";
    }

    // The rows stand on the menus' painted panel: its blue between them and
    // along its rim, where no row, text or medal reaches; its title in
    // light type above the rows.
    const PanelPixels::Box panel =
        PanelPixels::kitBox(result, GuiPack::kHSResultPanelX - GuiPack::kHSResultPanelWidth / 2.0f,
                            GuiPack::kHSResultPanelX + GuiPack::kHSResultPanelWidth / 2.0f,
                            GuiPack::kHSResultPanelY + GuiPack::kHSResultPanelTop,
                            GuiPack::kHSResultPanelY + GuiPack::kHSResultPanelBottom);
    EXPECT_EQ(PanelPixels::onTheRim(result, panel), 0) << "no panel around the rows, or something on its rim";
    const float gap = GuiPack::kHSResultPanelY + GuiPack::hsResultSlotY(4);
    const float apart =
        (GuiPack::hsResultSlotY(3) - GuiPack::hsResultSlotY(5) - GuiPack::kHSResultRowHeight) / 2.0f - 0.05f;
    EXPECT_GE(PanelPixels::blueShare(
                  result, PanelPixels::kitBox(result, GuiPack::kHSResultPanelX - 1.8f,
                                              GuiPack::kHSResultPanelX + 1.8f, gap + apart, gap - apart)),
              0.95)
        << "no panel between the rows";
    // The two rows stand together, as a list of two, each bar (its dark rim
    // included) in a colour the panel's blue does not swallow: down the
    // bars' middle (between the name and the score), the panel between the
    // winner's bar and the second's is less high than a bar.
    {
      const int x = rx(GuiPack::kHSResultPanelX + 0.5f);
      std::vector<std::pair<int, int>> bars;
      for (int py = ry(GuiPack::kHSResultPanelY + GuiPack::kHSResultSlotTop);
           py < ry(GuiPack::kHSResultPanelY - GuiPack::kHSResultSlotTop); ++py) {
        if (PanelPixels::isPanelBlue(result.at(x, py))) continue;
        if (bars.empty() || py > bars.back().second + 1)
          bars.emplace_back(py, py);
        else
          bars.back().second = py;
      }
      ASSERT_EQ(bars.size(), 2u) << "a bar per player down the panel";
      const int barHeight = std::min(bars[0].second - bars[0].first, bars[1].second - bars[1].first) + 1;
      EXPECT_GE(barHeight, PanelPixels::pixelsOf(result, GuiPack::kHSResultRowHeight) * 3 / 4);
      EXPECT_LT(bars[1].first - bars[0].second - 1, barHeight) << "a gap of more than a row between the two";
    }
    const float title = GuiPack::kHSResultPanelY + GuiPack::kHSResultTitleY;
    int ink = 0, titleTop = -1, titleBottom = -1;
    for (int py = ry(title + GuiPack::kHSResultTitleHeight / 2.0f);
         py < ry(title - GuiPack::kHSResultTitleHeight / 2.0f); ++py)
      for (int cx = rx(GuiPack::kHSResultPanelX - 1.8f); cx < rx(GuiPack::kHSResultPanelX + 1.8f); ++cx) {
        const Pixel p = result.at(cx, py);
        if (p[0] < 140 || p[0] <= p[2] + 30) continue;
        ++ink;
        if (titleTop < 0) titleTop = py;
        titleBottom = py;
      }
    EXPECT_GE(ink, 30) << "no title over the rows";
    EXPECT_GE(titleBottom - titleTop + 1, 5) << "the title is too small to read";
  }

  // The result's picture stays in the build tree for a person to look at.
  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  std::filesystem::copy_file(dir_ + "/shot-" + std::to_string(marks["result"]) + ".png",
                             PINBALL_PICTURES "/menus/hotseat_result.png",
                             std::filesystem::copy_options::overwrite_existing);

  // Home: the collection, where the run ends.
  EXPECT_EQ(frames.back().step, "main menu CollectionScreen");
}

}  // namespace
