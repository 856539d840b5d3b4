#pragma once

// The screens the recorded roads pass, in order: each entry is the game
// state and the topmost active screen of a stretch of frames ("-" none),
// as the trace names them. The replay tests assert that their run passes
// exactly these; the screen check compares them with the screens the menus
// register.

#include <initializer_list>
#include <string>
#include <vector>

namespace RoadScreens {

// A new player's start: the terms accepted (or refused) over the start-up
// screen, then PLAY into the collection; a road's own steps follow.
inline std::vector<std::string> NewPlayerTo(std::initializer_list<const char*> rest) {
  std::vector<std::string> out = {
      "start-up -",
      "menu starter -",
      "splash -",
      "main menu StartupScreen",
      "main menu SpecialMsgBoxPopup",
      "main menu StartupScreen",
      "main menu CollectionScreen",
  };
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// data/recordings/menu_road.txt: a new player accepts the terms, PLAY opens
// the collection, then the demo table's group and its screen, whose Play
// starts the table after the controls tutorial; the result screen's Restart,
// the pause menu and Home back to the collection.
inline const std::vector<std::string> kMenuRoad = NewPlayerTo({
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
});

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
inline const std::vector<std::string> kSkinRoad = NewPlayerTo({
    "main menu OptionsScreen",
    "main menu SkinSelectorScreen",
    "main menu OptionsScreen",
    "main menu CollectionScreen",
});

// data/recordings/help_road.txt: a new player accepts the terms, PLAY opens
// the collection, the pad its Help (along the row of buttons): the
// how-to-play book, where a page is turned, and Back; then the options and
// their Tutorial, whose boxes are confirmed to its end, which goes back to
// the options, and Back to the collection.
inline const std::vector<std::string> kHelpRoad = NewPlayerTo({
    "main menu HelpScreen",
    "main menu CollectionScreen",
    "main menu OptionsScreen",
    "main menu Tutorial",
    "main menu OptionsScreen",
    "main menu CollectionScreen",
});

// data/recordings/options_tour.txt: a new player accepts the terms, PLAY
// opens the collection, the pad its options and each settings screen in
// turn, back to the options after each and back to the collection; then the
// demo table's group, its screen and Play through the controls tutorial to
// the table, where the pause screen's Options shortcut opens the same
// options over the paused table, each settings screen once more and Back
// to the pause screen; the pad's way down to its row of shortcuts and
// along it to Help opens the how-to-play book, where a page is turned, and
// Back twice plays the table again.
inline std::vector<std::string> OptionsTourSettings(const std::string& state) {
  std::vector<std::string> out;
  for (const char* screen :
       {"AudioSettingsScreen", "VisualSettingsScreen", "AFXSettingScreen", "ControlsScreen"}) {
    out.push_back(state + " OptionsScreen");
    out.push_back(state + " " + screen);
  }
  out.push_back(state + " OptionsScreen");
  return out;
}
inline const std::vector<std::string> kOptionsTour = [] {
  std::vector<std::string> out = NewPlayerTo({});
  for (const std::string& step : OptionsTourSettings("main menu")) out.push_back(step);
  for (const char* step : {"main menu CollectionScreen", "main menu CollectionGroupScreen",
                           "main menu TableScreen", "main menu Tutorial", "main menu TableScreen",
                           "main menu LoadingScreen", "table -", "table PauseScreen"})
    out.push_back(step);
  for (const std::string& step : OptionsTourSettings("table")) out.push_back(step);
  for (const char* step : {"table PauseScreen", "table HelpScreen", "table PauseScreen", "table -"})
    out.push_back(step);
  return out;
}();

// data/recordings/legal_road.txt: a new player refuses the terms, PLAY
// opens the collection, the pad its options, their Legal row the legal
// links, whose Your personal data asks the terms again; accepted, Back
// through the legal links and the options to the collection.
inline const std::vector<std::string> kLegalRoad = NewPlayerTo({
    "main menu OptionsScreen",
    "main menu LegalResourcesScreen",
    "main menu SpecialMsgBoxPopup",
    "main menu LegalResourcesScreen",
    "main menu OptionsScreen",
    "main menu CollectionScreen",
});

// data/recordings/hotseat_road.txt: a new player accepts the terms, PLAY
// opens the collection, then the demo table's group and its screen, whose
// second row starts a hot-seat game of two after the controls tutorial; the
// game ends on the hot-seat result screen, whose Home leads back to the
// collection.
inline const std::vector<std::string> kHotseatRoad = NewPlayerTo({
    "main menu CollectionGroupScreen",
    "main menu TableScreen",
    "main menu Tutorial",
    "main menu TableScreen",
    "main menu LoadingScreen",
    "table -",
    "table HSResultScreen",
    "table LoadingScreen",
    "main menu CollectionScreen",
});

// data/recordings/signin_road.txt, against pinball-server: a new player
// refuses the terms, PLAY opens the collection, whose Leaderboards sign in
// to the game server and ask the terms again; accepted, the leaderboards,
// Back, the Trophies, Back, the options, their Legal row and the legal
// links' Your personal data, whose account picker takes the device's
// account; the page is asked of the browser. Back to the collection and
// into the demo table: paused, the pause screen's Leaderboards, Back, its
// Trophies, Back, and the table resumed.
inline const std::vector<std::string> kSignInRoad = NewPlayerTo({
    "main menu SpecialMsgBoxPopup",
    "main menu LBScreen",
    "main menu CollectionScreen",
    "main menu TrophyScreen",
    "main menu CollectionScreen",
    "main menu OptionsScreen",
    "main menu LegalResourcesScreen",
    "main menu SpecialMsgBoxPopup",
    "main menu LegalResourcesScreen",
    "main menu OptionsScreen",
    "main menu CollectionScreen",
    "main menu CollectionGroupScreen",
    "main menu TableScreen",
    "main menu Tutorial",
    "main menu TableScreen",
    "main menu LoadingScreen",
    "table -",
    "table PauseScreen",
    "table LBScreen",
    "table PauseScreen",
    "table TrophyScreen",
    "table PauseScreen",
    "table -",
});

// data/recordings/download_road.txt, from a home whose terms were accepted,
// against pinball-server: PLAY opens the collection, the demo table's group
// beside it the second table, whose screen downloads it, then plays it
// after the controls tutorial; the pause menu's Home leads back to the
// collection.
inline const std::vector<std::string> kDownloadRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu CollectionGroupScreen",
    "main menu TableScreen",
    "main menu Tutorial",
    "main menu TableScreen",
    "main menu LoadingScreen",
    "table -",
    "table PauseScreen",
    "table LoadingScreen",
    "main menu CollectionScreen",
};

// data/recordings/download_update_road.txt, from the same home against the
// server's next version: the second table's screen (in the group) updates
// it, deletes it, and Back leads through the group to the collection.
inline const std::vector<std::string> kDownloadUpdateRoad = {
    "start-up -",
    "menu starter -",
    "splash -",
    "main menu StartupScreen",
    "main menu CollectionScreen",
    "main menu CollectionGroupScreen",
    "main menu TableScreen",
    "main menu CollectionGroupScreen",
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
