// Every screen the program's menus register (the screen layers of the main
// menu and of the pause menu) is passed by a recorded road whose replay
// test asserts it, or is named in the README's list of screens no road
// reaches, with the reason; that list names no screen a road reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"

namespace {

namespace fs = std::filesystem;

std::string ProjectFile(const std::string& relative) {
  return (fs::path(PINBALL_STARTUP_TEST_SOURCE_DIR) / ".." / ".." / ".." / relative).string();
}

// The screens of a menu file: the entries two spaces in whose block has a
// "Handler" (layers and their settings have none).
std::set<std::string> ScreensOf(const std::string& text, const std::string& state) {
  std::set<std::string> out;
  const std::vector<std::string> lines = ProgramRun::lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ' || line[2] == '#') continue;
    const std::size_t equals = line.find(" = {");
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(2, equals - 2);
    bool handler = line.find("Handler = ", equals + 4) != std::string::npos;
    // A block on lines of its own: its first entry is the handler.
    if (!handler && line.find('}', equals) == std::string::npos && i + 1 < lines.size())
      handler = lines[i + 1].find("    Handler") == 0;
    if (handler) out.insert(state + " " + name);
  }
  return out;
}

// The README's list: its lines "- `state Screen`: reason" under the
// heading "### Screens no road reaches".
std::set<std::string> UnreachedInReadme(const std::string& readme) {
  std::set<std::string> out;
  bool inside = false;
  for (const std::string& line : ProgramRun::lines(readme)) {
    if (line.rfind("#", 0) == 0) inside = line == "### Screens no road reaches";
    if (!inside || line.rfind("- `", 0) != 0) continue;
    const std::size_t close = line.find('`', 3);
    if (close == std::string::npos || line.compare(close + 1, 2, ": ") != 0 || line.size() <= close + 3) {
      ADD_FAILURE() << "a README entry without its reason: " << line;
      continue;
    }
    out.insert(line.substr(3, close - 3));
  }
  return out;
}

TEST(ScreenCoverage, EveryRegisteredScreenIsOnARoadOrNamedInTheReadme) {
  std::set<std::string> registered =
      ScreensOf(ProgramRun::readFile(ProjectFile("data/gui/main_menu.cfg")), "main menu");
  const std::set<std::string> table =
      ScreensOf(ProgramRun::readFile(ProjectFile("data/gui/pause_menu.cfg")), "table");
  registered.insert(table.begin(), table.end());
  // The reader finds the screens both menus are known to have.
  for (const char* known : {"main menu StartupScreen", "main menu TableScreen",
                            "main menu SpecialMsgBoxPopup", "table PauseScreen", "table HSResultScreen"})
    EXPECT_EQ(registered.count(known), 1u) << known;

  std::set<std::string> reached;
  for (const std::vector<std::string>* road :
       {&RoadScreens::kMenuRoad, &RoadScreens::kDemoGuide, &RoadScreens::kSkinRoad, &RoadScreens::kHelpRoad,
        &RoadScreens::kOptionsTour, &RoadScreens::kLegalRoad, &RoadScreens::kHotseatRoad,
        &RoadScreens::kSignInRoad, &RoadScreens::kDownloadRoad, &RoadScreens::kDownloadUpdateRoad})
    for (const std::string& entry : *road)
      if (registered.count(entry) != 0) reached.insert(entry);

  const std::set<std::string> unreached = UnreachedInReadme(ProgramRun::readFile(ProjectFile("README.md")));
  ASSERT_FALSE(unreached.empty()) << "the README's list of screens no road reaches";
  for (const std::string& screen : registered) {
    if (reached.count(screen) == 0) {
      EXPECT_EQ(unreached.count(screen), 1u)
          << screen << ": no road reaches it and the README does not say why";
    }
  }
  for (const std::string& screen : unreached) {
    EXPECT_EQ(registered.count(screen), 1u)
        << screen << ": the README names a screen the menus do not register";
    EXPECT_EQ(reached.count(screen), 0u) << screen << ": the README says no road reaches it, but one does";
  }
}

// The reader: a screen on one line or in a block of its own counts; a layer
// and a layer's own settings do not.
TEST(ScreenCoverage, TheReaderTakesScreensAndLeavesLayersAndSettings) {
  const std::string text =
      "Screens = {\n"
      "  Class = cLOMScreenLayer\n"
      "  Handler = { Class = cTabletScreenLayerHandler }\n"
      "  OneLine = { Handler = cA  Movie = \"a.cfg\" }\n"
      "  Block = {\n"
      "    Handler = {\n"
      "      Class = cB\n"
      "    }\n"
      "    Movie = \"b.cfg\"\n"
      "  }\n"
      "  Settings = {\n"
      "    Value = 1\n"
      "  }\n"
      "  # Commented = { Handler = cC }\n"
      "}\n"
      "Skin = { Class = cTabletKZSkinLayer  Priority = 5 }\n";
  EXPECT_EQ(ScreensOf(text, "s"), (std::set<std::string>{"s OneLine", "s Block"}));
}

}  // namespace
