// The recorded roads and games of the real program, each as far as a
// sanitizer build needs to meet every screen and mechanism it passes, at a
// small picture: the sanitizers report a memory fault or undefined
// behaviour on standard error and end the run. The release tree replays
// the same recordings whole and checks what they show.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/ServerProcess.h"

namespace {

// What a sanitizer says when it stops a run.
bool SanitizerSpoke(const std::string& output) {
  return output.find("AddressSanitizer") != std::string::npos ||
         output.find("LeakSanitizer") != std::string::npos ||
         output.find("runtime error:") != std::string::npos;
}

class SanitizerRoads : public ProgramRun::Fixture {
 protected:
  void SetUp() override {
    if (!ProgramRun::kUnderSanitizers) GTEST_SKIP() << "the release tree replays these whole";
    Fixture::SetUp();
  }

  // Replays `recording` for `frames` frames on the player's own data folder,
  // whose terms are accepted first, against pinball-server serving
  // `downloads`, its clock where the headless program's starts.
  void ReplayAgainstServer(const char* downloads, const char* recording, int frames) {
    ASSERT_EQ(ProgramRun::acceptTerms(dir_, " --setting GameServerAddress=localhost:1"), 0);
    const std::string clock = dir_ + "/clock.cfg";
    FILE* file = std::fopen(clock.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("Time = { Base = 1600000000 }\n", file);
    ASSERT_EQ(std::fclose(file), 0);
    ProgramRun::ServerProcess server;
    std::string listening;
    ASSERT_TRUE(server.Start(dir_ + "/server-state", dir_ + "/server.log", listening, std::string(),
                             std::string(), {"--downloads", downloads, "--scenario", clock}));
    const std::string port = ProgramRun::ListeningPort(listening);
    ASSERT_FALSE(port.empty()) << listening;
    const std::string key = "downloads at ";
    const std::size_t at = listening.find(key);
    ASSERT_NE(at, std::string::npos) << listening;
    const std::string web = listening.substr(at + key.size(), listening.find(',', at) - at - key.size());
    Replay(recording, frames, "",
           " --keep-profile --setting GameServerAddress=localhost:" + port + " --setting 'GameServerCAFile=" +
               dir_ + "/server-state/ca.pem' --setting CatalogueDownloadURL=" + web +
               " --setting TableDownloadURL=" + web +
               "/dlc/ --setting InternetCheckAddress=localhost:" + port);
    EXPECT_EQ(server.Stop(), 0);
  }

  // Replays `recording` for `frames` frames at 90 x 160; `table` plays a
  // table folder directly, "" starts the menus.
  void Replay(const char* recording, int frames, const std::string& table = "",
              const std::string& extra = "") {
    std::string output;
    const std::string arguments = "--headless --size 90x160 --frames " + std::to_string(frames) +
                                  (table.empty() ? "" : " --table '" + table + "'") + " --input '" +
                                  recording + "'" + extra;
    const int status = ProgramRun::runPinball(arguments, dir_ + "/out.txt", output, dir_);
    EXPECT_FALSE(SanitizerSpoke(output)) << output;
    EXPECT_EQ(status, 0) << output;
  }
};

// The menu road passes the splash, the terms, the main menu, the collection
// and its group, the table screen, the tutorial and the loading screen into
// the demo table, then its result screen, a restart, the pause menu and
// Home; the HUD road adds the HUD and the pause screen's question.
TEST_F(SanitizerRoads, TheMenuAndHudRoads) {
  Replay(PINBALL_MENU_ROAD, 4884);
  Replay(PINBALL_HUD_ROAD, 2601);
}

// A hot-seat game of two to its result screen and Home.
TEST_F(SanitizerRoads, TheHotseatRoad) { Replay(PINBALL_HOTSEAT_ROAD, 5810); }

// The options, the skin selector and the night skin chosen.
TEST_F(SanitizerRoads, TheSkinRoad) { Replay(PINBALL_SKIN_ROAD, 1120); }

// The collection's Help: the how-to-play book and a page turned.
TEST_F(SanitizerRoads, TheHelpRoad) { Replay(PINBALL_HELP_ROAD, 1000); }

// The options and their four settings screens, as far as the main menu's
// last of them: the pause menu opens the same screens.
TEST_F(SanitizerRoads, TheOptionsTour) {
  const std::map<std::string, long long> marks =
      ProgramRun::recordingMarks(ProgramRun::readFile(PINBALL_OPTIONS_TOUR));
  ASSERT_EQ(marks.count("ControlsScreen"), 1u);
  Replay(PINBALL_OPTIONS_TOUR, static_cast<int>(marks.at("ControlsScreen")) + 30);
}

// The terms refused, asked again from the legal links and accepted.
TEST_F(SanitizerRoads, TheLegalRoad) {
  const std::map<std::string, long long> marks =
      ProgramRun::recordingMarks(ProgramRun::readFile(PINBALL_LEGAL_ROAD));
  ASSERT_EQ(marks.count("frames"), 1u);
  Replay(PINBALL_LEGAL_ROAD, static_cast<int>(marks.at("frames")));
}

// The demo game as far as its second ball, and with the pause menu, the
// guide and the statistics over it.
TEST_F(SanitizerRoads, TheDemoGameWithItsPauseAndGuide) {
  Replay(PINBALL_DEMO_RECORDING, 1200, PINBALL_DEMO_TABLE);
  Replay(PINBALL_DEMO_GUIDE, 1100, PINBALL_DEMO_TABLE);
}

// A new player accepts the terms and signs in over TLS to our own server.
TEST_F(SanitizerRoads, TheSignInToOurServer) {
  ProgramRun::ServerProcess server;
  std::string listening;
  ASSERT_TRUE(server.Start(dir_ + "/server-state", dir_ + "/server.log", listening));
  const std::string port = ProgramRun::ListeningPort(listening);
  ASSERT_FALSE(port.empty()) << listening;
  std::string output;
  const int status = ProgramRun::runPinball(
      "--headless --size 90x160 --frames 900 --setting GameServerAddress=localhost:" + port +
          " --setting 'GameServerCAFile=" + dir_ + "/server-state/ca.pem'" +
          ProgramRun::termsAnswer(dir_, true),
      dir_ + "/out.txt", output, dir_);
  EXPECT_FALSE(SanitizerSpoke(output)) << output;
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("pinball: game server: SignedIn"), std::string::npos) << output;
  EXPECT_EQ(server.Stop(), 0);
}

// From a home whose terms were accepted, against our own server: the second
// table downloaded and installed through the menus and its first frames of
// play under the HUD.
TEST_F(SanitizerRoads, TheDownloadRoad) {
  const std::map<std::string, long long> marks =
      ProgramRun::recordingMarks(ProgramRun::readFile(PINBALL_DOWNLOAD_ROAD));
  ASSERT_EQ(marks.count("hud"), 1u);
  ReplayAgainstServer(PINBALL_SERVER_DOWNLOADS, PINBALL_DOWNLOAD_ROAD, static_cast<int>(marks.at("hud")) + 1);
}

// The second table installed as a download leaves it; against the server's
// next version, its update and its deletion, as far as the deletion
// confirmed.
TEST_F(SanitizerRoads, TheDownloadUpdateRoad) {
  const std::string library = dir_ + "/.local/share/pinball/Library";
  std::filesystem::create_directories(library);
  std::filesystem::copy_file(PINBALL_SERVER_DOWNLOADS "/NightShift.jyp", library + "/NightShift.jyp");
  ReplayAgainstServer(PINBALL_SERVER_DOWNLOADS_UPDATE, PINBALL_DOWNLOAD_UPDATE_ROAD, 1700);
}

}  // namespace
