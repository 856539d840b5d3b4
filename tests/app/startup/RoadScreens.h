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

// data/recordings/download_road.txt, from a home whose terms were accepted,
// against pinball-server: PLAY opens the collection, whose second table's
// screen downloads it; Back to the collection.
inline const std::vector<std::string> kDownloadRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu TableScreen",
    "main menu CollectionScreen",
};

// data/recordings/download_update_road.txt, from the same home against the
// server's next version: the second table's screen updates it, deletes
// it, and Back leads to the collection.
inline const std::vector<std::string> kDownloadUpdateRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu TableScreen",
    "main menu CollectionScreen",
};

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
