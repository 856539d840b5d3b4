// The checked-in menu road (data/recordings/menu_road.txt) replayed by the
// real program with no table named: from a new player's start-up through
// the splash, the legal terms (accepted), the main menu, the table
// collection, the demo table's group and the table's screen into the demo
// table by the loading screen, then the demo game, which ends with the
// score it has when played on its own with --table, then its result screen,
// which counts that score up and whose Restart starts the table again, and
// the pause menu's Home, which leads back to the collection. Two
// runs trace every frame alike; a picture is kept at each step of the road
// and of the count-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/support/PictureFile.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

// The last frame line of a recording.
long long lastFrameOf(const std::string& recording) {
  long long last = -1;
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = ProgramRun::fields(line);
    if (f.size() >= 8 && !f[0].empty() && f[0][0] >= '0' && f[0][0] <= '9') last = std::stoll(f[0]);
  }
  return last;
}

// One traced frame's menus: the game state and the topmost active screen.
struct Menus {
  std::string state, top;
};

std::vector<Menus> menusOf(const std::string& trace) {
  std::vector<Menus> out;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t open = line.find('<'), close = line.find('>', open);
    if (open == std::string::npos || close == std::string::npos) {
      out.push_back({});
      continue;
    }
    const std::string inside = line.substr(open + 1, close - open - 1);
    const std::size_t bar = inside.find(" | "), bar2 = inside.find(" | ", bar + 3);
    Menus m;
    m.state = inside.substr(0, bar);
    const std::string screens = inside.substr(bar + 3, bar2 - bar - 3);
    m.top = screens.substr(screens.rfind(',') == std::string::npos ? 0 : screens.rfind(',') + 1);
    out.push_back(m);
  }
  return out;
}

// The frames the road runs, from its "# frames N" line; -1 without.
long long framesOf(const std::string& recording) {
  const std::string key = "\n# frames ";
  const std::size_t at = recording.find(key);
  return at == std::string::npos ? -1 : std::stoll(recording.substr(at + key.size()));
}

// The frames of the road's pad presses (a non-zero button word).
std::vector<long long> pressesOf(const std::string& recording) {
  std::vector<long long> out;
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = ProgramRun::fields(line);
    if (f.size() >= 9 && f[0][0] >= '0' && f[0][0] <= '9' && f[8] != "0") out.push_back(std::stoll(f[0]));
  }
  return out;
}

// A traced table frame's game: the score and whether the game is over.
struct Game {
  long long score = -1;
  bool over = false;
};

Game gameOf(const std::string& line) {
  const std::size_t menus = line.find('<');
  std::string body = line.substr(0, std::min(line.find('{'), menus));
  const std::size_t balls = body.rfind(']');
  const std::vector<std::string> f =
      ProgramRun::fields(balls == std::string::npos ? std::string() : body.substr(balls + 1));
  // The score, run, balls left, player, players and game over.
  if (f.size() < 6) return {};
  return {std::stoll(f[0]), f[5] == "1"};
}

std::vector<std::string> frameLines(const std::string& trace) {
  std::vector<std::string> out;
  for (const std::string& line : lines(trace))
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

class MenuRoadRun : public ProgramRun::Fixture {};

TEST_F(MenuRoadRun, TheRoadThroughTheCollectionPlaysTheDemoGameRestartsAndComesBackHome) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string road = readFile(PINBALL_MENU_ROAD);
  const std::string demo = readFile(PINBALL_DEMO_RECORDING);
  ASSERT_EQ(road.rfind("pinball-input 2\n", 0), 0u);
  ASSERT_NE(road.find("\nseed "), std::string::npos) << "the demo game's seed";
  // The demo game and the result screen after it run to the road's end.
  const long long frames = framesOf(road);
  ASSERT_GT(frames, lastFrameOf(road));
  ASSERT_GT(lastFrameOf(road), lastFrameOf(demo));
  ASSERT_GT(frames, ProgramRun::kDemoGameFrames);

  // The demo game on its own.
  std::string output;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(ProgramRun::kDemoGameFrames), output,
                "--size 90x160 --input '" PINBALL_DEMO_RECORDING "'"),
            0)
      << output;
  const std::size_t scoreAt = output.find("pinball: table: score ");
  ASSERT_NE(scoreAt, std::string::npos) << output;
  const std::string alone = output.substr(scoreAt, output.find('\n', scoreAt) - scoreAt);
  EXPECT_NE(alone.find(", game over"), std::string::npos) << alone;
  const long long score = std::stoll(alone.substr(std::string("pinball: table: score ").size()));

  // Both runs from the same home: a replay plays as a new player, on a
  // data folder of its own, and leaves the player's files in the home
  // alone. Without
  // --frames (runFrames 0) the run is as long as the recording names.
  const std::string home = dir_ + "/home";
  const auto roadRun = [&](int index, long long runFrames, const std::string& extra, std::string& out) {
    const std::string length = runFrames > 0 ? " --frames " + std::to_string(runFrames) : std::string();
    return ProgramRun::runPinball("--headless" + length +
                                      " --size 90x160 --input '" PINBALL_MENU_ROAD "' --trace '" + dir_ +
                                      "/road" + std::to_string(index) + ".trace'" + extra,
                                  dir_ + "/road.out", out, home);
  };
  std::string first;
  ASSERT_EQ(roadRun(0, 0, "", first), 0) << first;
  EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/pinball"));
  EXPECT_FALSE(std::filesystem::exists(home + "/.cache/pinball"));
  // Every text and texture the road and its pause menu asked for was there.
  ProgramRun::expectNothingMissing(first);
  const std::string trace = readFile(dir_ + "/road0.trace");
  const std::vector<Menus> menus = menusOf(trace);
  ASSERT_EQ(menus.size(), static_cast<std::size_t>(frames));

  // The road's steps in order, each once: the game states with their
  // topmost screens.
  std::vector<std::string> steps;
  std::vector<long long> stepFrames;
  for (std::size_t i = 0; i < menus.size(); ++i) {
    const std::string step = menus[i].state + " " + menus[i].top;
    if (steps.empty() || steps.back() != step) {
      steps.push_back(step);
      stepFrames.push_back(static_cast<long long>(i));
    }
  }
  // The road starts from a new player's home: the legal terms are asked
  // over the main menu's first screen and accepted before PLAY.
  // PLAY opens the collection on the demo table's group, whose own
  // collection opens on the demo table, whose screen starts it after the
  // controls tutorial a new player's first game begins with.
  EXPECT_EQ(steps, RoadScreens::kMenuRoad);
  ASSERT_EQ(stepFrames.size(), 18u);
  // The demo game ends as it does on its own, and the result screen opens
  // on it.
  const std::vector<std::string> traced = frameLines(trace);
  const long long resultAt = stepFrames[13];
  const Game ended = gameOf(traced[static_cast<std::size_t>(resultAt - 1)]);
  EXPECT_EQ(ended.score, score);
  EXPECT_TRUE(ended.over);
  // Confirm on the result screen started a new game, which the pause
  // menu's Home left for the collection.
  const Game restarted = gameOf(traced[static_cast<std::size_t>(stepFrames[15] - 1)]);
  EXPECT_EQ(restarted.score, 0);
  EXPECT_FALSE(restarted.over);
  EXPECT_EQ(menus.back().state, "main menu");
  EXPECT_EQ(menus.back().top, "CollectionScreen");

  // The same road again, from the same home, up to the result screen's
  // first press, a picture kept a little into each step before it and
  // during the count-up: the same trace so far, a picture of each step unlike the others, and the
  // result screen counted the game's score.
  long long press = -1;
  for (const long long frame : pressesOf(road))
    if (frame > resultAt && press < 0) press = frame;
  ASSERT_GT(press, resultAt + 60);
  std::vector<long long> shotFrames(stepFrames.begin(), stepFrames.begin() + 12);
  for (long long& frame : shotFrames) frame += 10;
  // The count-up under way, then its end with the friends list.
  shotFrames.push_back(resultAt + 60);
  shotFrames.push_back(press - 1);
  std::string shots;
  for (std::size_t i = 0; i < shotFrames.size(); ++i)
    shots += (i == 0 ? "" : ",") + std::to_string(shotFrames[i]);
  std::string second;
  ASSERT_EQ(roadRun(1, press, " --screenshot-at " + shots + " --screenshot '" + dir_ + "/road.png'", second),
            0)
      << second;
  const std::string secondTrace = readFile(dir_ + "/road1.trace");
  // The same frames, but for the pictures each run drew.
  const std::string secondFrames = ProgramRun::withoutPictures(secondTrace);
  EXPECT_EQ(secondFrames, ProgramRun::withoutPictures(trace).substr(0, secondFrames.size()));
  EXPECT_EQ(frameLines(secondTrace).size(), static_cast<std::size_t>(press));
  const std::string counted = "pinball: result screen: score " + std::to_string(score) +
                              "\npinball: result screen: counted " + std::to_string(score) + " of " +
                              std::to_string(score) + "\n";
  EXPECT_NE(second.find(counted), std::string::npos) << second;
  std::set<std::string> pictures;
  for (const long long frame : shotFrames) {
    const std::string path = dir_ + "/road-" + std::to_string(frame) + ".png";
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(path, error)) << error;
    pictures.insert(readFile(path));
  }
  // Start-up and the menu starter show the same black; every other step
  // and the count-up's two moments show their own picture.
  EXPECT_GE(pictures.size(), shotFrames.size() - 1);
}

}  // namespace
