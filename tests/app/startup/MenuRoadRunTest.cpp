// The checked-in menu road (data/recordings/menu_road.txt) replayed by the
// real program with no table named: from a new player's start-up through
// the splash, the legal terms (accepted) and the main menu into the demo
// table by the loading screen, then the demo game, which ends with the
// score it has when played on its own with --table. Two runs trace every
// frame alike; a picture is kept at each step of the road.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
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

class MenuRoadRun : public ProgramRun::Fixture {};

TEST_F(MenuRoadRun, TheRoadThroughTheMenusEndsInTheDemoGameWithItsOwnScore) {
  const std::string road = readFile(PINBALL_MENU_ROAD);
  const std::string demo = readFile(PINBALL_DEMO_RECORDING);
  ASSERT_EQ(road.rfind("pinball-input 2\n", 0), 0u);
  ASSERT_NE(road.find("\nseed "), std::string::npos) << "the demo game's seed";
  // The demo game is the road's tail: the road runs as many frames longer
  // as its game starts later.
  const long long frames = lastFrameOf(road) - lastFrameOf(demo) + ProgramRun::kDemoGameFrames;
  ASSERT_GT(frames, ProgramRun::kDemoGameFrames);

  // The demo game on its own.
  std::string output;
  ASSERT_EQ(run(PINBALL_DEMO_TABLE, std::to_string(ProgramRun::kDemoGameFrames), output,
                "--size 180x320 --input '" PINBALL_DEMO_RECORDING "'"),
            0)
      << output;
  const std::size_t scoreAt = output.find("pinball: table: score ");
  ASSERT_NE(scoreAt, std::string::npos) << output;
  const std::string alone = output.substr(scoreAt, output.find('\n', scoreAt) - scoreAt);
  EXPECT_NE(alone.find(", game over"), std::string::npos) << alone;

  const auto roadRun = [&](int index, const std::string& extra, std::string& out) {
    return ProgramRun::runPinball("--headless --frames " + std::to_string(frames) +
                                      " --size 180x320 --input '" PINBALL_MENU_ROAD "' --trace '" + dir_ +
                                      "/road" + std::to_string(index) + ".trace'" + extra,
                                  dir_ + "/road.out", out, dir_ + "/home" + std::to_string(index));
  };
  std::string first;
  ASSERT_EQ(roadRun(0, "", first), 0) << first;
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
  EXPECT_EQ(steps,
            (std::vector<std::string>{"start-up -", "menu starter -", "splash -", "main menu StartupScreen",
                                      "main menu SpecialMsgBoxPopup", "main menu StartupScreen",
                                      "main menu LoadingScreen", "table -"}));
  // The demo game ends as it does on its own.
  EXPECT_NE(first.find(alone + "\n"), std::string::npos) << alone << "\n" << first;
  EXPECT_NE(first.find("pinball: table: \"Demo Table\"\n"), std::string::npos) << first;

  // The same road again, a picture kept a little into each step: the same
  // trace, and a picture of each step unlike the others.
  std::string shots;
  for (std::size_t i = 0; i < stepFrames.size(); ++i)
    shots += (i == 0 ? "" : ",") + std::to_string(stepFrames[i] + 10);
  std::string second;
  ASSERT_EQ(roadRun(1, " --screenshot-at " + shots + " --screenshot '" + dir_ + "/road.png'", second), 0)
      << second;
  EXPECT_EQ(readFile(dir_ + "/road1.trace"), trace);
  std::set<std::string> pictures;
  for (const long long frame : stepFrames) {
    const std::string path = dir_ + "/road-" + std::to_string(frame + 10) + ".png";
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(path, error)) << error;
    pictures.insert(readFile(path));
  }
  // Start-up and the menu starter show the same black; every other step
  // shows its own picture.
  EXPECT_GE(pictures.size(), stepFrames.size() - 1);
}

}  // namespace
