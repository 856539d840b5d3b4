#pragma once

// The screens the recorded roads pass, in order: each entry is the game
// state and the topmost active screen of a stretch of frames ("-" none),
// as the trace names them. The replay tests assert that their run passes
// exactly these; the screen check compares them with the screens the menus
// register.

#include <string>
#include <vector>

namespace RoadScreens {

// data/recordings/menu_road.txt: a new player accepts the terms, PLAY opens
// the collection, then the demo table's group and its screen, whose Play
// starts the table after the controls tutorial; the result screen's Restart,
// the pause menu and Home back to the collection.
inline const std::vector<std::string> kMenuRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu SpecialMsgBoxPopup",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu CollectionGroupScreen",
    "main menu TableScreen",
    "main menu Tutorial",
    "main menu TableScreen",
    "main menu LoadingScreen",
    "table -",
    "table ResultScreen",
    "table -",
    "table PauseScreen",
    "table LoadingScreen",
    "main menu CollectionScreen",
};

// data/recordings/demo_game_guide.txt, played on the demo table: the pause
// menu's rule sheet over the running table, then its statistics, each
// asserted alone at its frame.
inline const std::vector<std::string> kDemoGuide = {
    "table TableGuide",
    "table StatisticsScreen",
};

// data/recordings/skin_road.txt: a new player accepts the terms, PLAY opens
// the collection, the pad its options (left along the row of buttons) and,
// Down alone through every row, their Table skin row the demo table's skin
// selector, where the night skin is chosen, which goes back to
// the options, and Back to the collection.
inline const std::vector<std::string> kSkinRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu SpecialMsgBoxPopup",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu OptionsScreen",
    "main menu SkinSelectorScreen",
    "main menu OptionsScreen",
    "main menu CollectionScreen",
};

// data/recordings/help_road.txt: a new player accepts the terms, PLAY opens
// the collection, the pad its Help (along the row of buttons): the
// how-to-play book, where a page is turned, and Back; then the options and
// their Tutorial, whose boxes are confirmed to its end, which goes back to
// the options, and Back to the collection.
inline const std::vector<std::string> kHelpRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu SpecialMsgBoxPopup",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu HelpScreen",
    "main menu CollectionScreen",
    "main menu OptionsScreen",
    "main menu Tutorial",
    "main menu OptionsScreen",
    "main menu CollectionScreen",
};

// A trace's stretches as the lists above name them: each traced frame's
// game state and topmost active screen ("-" none), one entry per change,
// with the frame each starts on.
inline std::vector<std::string> StepsOf(const std::string& trace, std::vector<long long>& stepFrames) {
  std::vector<std::string> steps;
  long long frame = 0;
  std::size_t at = 0;
  while (at < trace.size()) {
    std::size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t open = line.find('<'), close = line.find('>', open);
    std::string step;
    if (open != std::string::npos && close != std::string::npos) {
      const std::string inside = line.substr(open + 1, close - open - 1);
      const std::size_t bar = inside.find(" | "), bar2 = inside.find(" | ", bar + 3);
      const std::string screens = inside.substr(bar + 3, bar2 - bar - 3);
      const std::size_t comma = screens.rfind(',');
      step = inside.substr(0, bar) + " " + (comma == std::string::npos ? screens : screens.substr(comma + 1));
    }
    if (steps.empty() || steps.back() != step) {
      steps.push_back(step);
      stepFrames.push_back(frame);
    }
    ++frame;
  }
  return steps;
}

// The game state and screen of an entry.
inline std::string StateOf(const std::string& entry) {
  const std::size_t space = entry.rfind(' ');
  return space == std::string::npos ? std::string() : entry.substr(0, space);
}
inline std::string ScreenOf(const std::string& entry) {
  const std::size_t space = entry.rfind(' ');
  return space == std::string::npos ? entry : entry.substr(space + 1);
}

}  // namespace RoadScreens
