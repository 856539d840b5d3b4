// The real program online against a real pinball-server on loopback, driven
// by recorded input: the server's catalogue offering the second table, its
// download, update and deletion through the menus, a finished game's score
// on the server's board and in a friend's result and leaderboard screens,
// and the telemetry of two runs from one home.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/HudPixels.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/app/startup/ServerProcess.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiResultKit.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

class OnlineRun : public ProgramRun::Fixture {
 protected:
  // The port the server listens on, or "" when it did not start. extra:
  // more arguments; the first line's downloads address lands in `downloads`.
  std::string StartServer(const std::vector<std::string>& extra = {}) {
    std::string listening;
    if (!server.Start(dir_ + "/server-state", log(), listening, std::string(), std::string(), extra))
      return std::string();
    const std::string key = "downloads at ";
    const std::size_t at = listening.find(key);
    if (at != std::string::npos)
      downloads = listening.substr(at + key.size(), listening.find(',', at) - at - key.size());
    return ProgramRun::ListeningPort(listening);
  }
  std::string log() const { return dir_ + "/server.log"; }
  std::string ServerSettings(const std::string& port) const {
    return " --setting GameServerAddress=localhost:" + port + " --setting 'GameServerCAFile=" + dir_ +
           "/server-state/ca.pem'";
  }
  // The log lines holding `text`, with the connection's number cut off.
  std::vector<std::string> Logged(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines(readFile(log()))) {
      const std::size_t at = line.find(text);
      if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
  }

  // Every address the program uses pointed at the server.
  std::string AllSettings(const std::string& port) const {
    return ServerSettings(port) + " --setting CatalogueDownloadURL=" + downloads +
           " --setting NotificationDownloadURL=" + downloads + " --setting TableDownloadURL=" + downloads +
           "/dlc/ --setting InternetCheckAddress=localhost:" + port;
  }

  ProgramRun::ServerProcess server;
  std::string downloads;
};

// Each traced frame's game state and topmost active screen, one entry per
// stretch.
std::vector<std::string> roadSteps(const std::string& trace) {
  std::vector<std::string> steps;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t open = line.find('<'), close = line.find('>', open);
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string inside = line.substr(open + 1, close - open - 1);
    const std::size_t bar = inside.find(" | "), bar2 = inside.find(" | ", bar + 3);
    const std::string screens = inside.substr(bar + 3, bar2 - bar - 3);
    const std::size_t comma = screens.rfind(',');
    const std::string step =
        inside.substr(0, bar) + " " + (comma == std::string::npos ? screens : screens.substr(comma + 1));
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  return steps;
}

// The closing line that starts with `prefix`, without it; "<none>" without one.
std::string closingLine(const std::string& output, const std::string& prefix) {
  for (const std::string& line : lines(output))
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return "<none>";
}

// The player's press frames of a recording (its button column set).
std::vector<long long> pressesOf(const std::string& recording) {
  std::vector<long long> out;
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = ProgramRun::fields(line);
    if (f.size() >= 9 && f[0][0] >= '0' && f[0][0] <= '9' && f[8] != "0") out.push_back(std::stoll(f[0]));
  }
  return out;
}

// The pixels of the result screen's friends-list row (0 the first) whose
// red and green stand out of the panel's deep blue: the row's texts.
int rowInk(const PictureFile& picture, int row) {
  const double unit = picture.width / (2.0 * GuiPack::kCameraExtent);
  const float listTop = GuiPack::kResultListY + GuiPack::kResultRowHeight * GuiPack::kResultListRows / 2.0f;
  const float y = listTop - GuiPack::kResultRowHeight * (static_cast<float>(row) + 0.5f);
  const double cx = picture.width / 2.0 + GuiPack::kResultPanelX * unit, cy = picture.height / 2.0 - y * unit;
  const double halfWidth = GuiPack::kResultLineWidth * unit / 2.0,
               halfHeight = GuiPack::kResultRowHeight * unit / 2.0;
  int ink = 0;
  for (int py = static_cast<int>(std::lround(cy - halfHeight)); py < std::lround(cy + halfHeight); ++py)
    for (int px = static_cast<int>(std::lround(cx - halfWidth)); px < std::lround(cx + halfWidth); ++px) {
      if (!picture.contains(px, py)) continue;
      const auto p = picture.at(px, py);
      if (p[0] > 100 && p[1] > 100) ++ink;
    }
  return ink;
}

// The middle of a picture below the HUD's rows (on a narrow screen the HUD's
// display covers the playfield's top), where the playfield lies under the
// view: its pixels whose red stands well over their blue (and green), and
// those whose blue stands well over their red.
struct Warmth {
  int warm = 0, cool = 0;
};
Warmth playfieldWarmth(const PictureFile& picture) {
  Warmth out;
  for (int y = HudPixels::hudRows(picture); y < 3 * picture.height / 4; ++y)
    for (int x = picture.width / 4; x < 3 * picture.width / 4; ++x) {
      const auto p = picture.at(x, y);
      if (p[0] > p[2] + 24 && p[0] > p[1]) ++out.warm;
      if (p[2] > p[0] + 24) ++out.cool;
    }
  return out;
}

// The demo game on the table, signed in as a platform player: its score goes
// to the demo table's all-time board on the server (9000; -9000 in the
// game), once, as the game's end names it, and nothing scores after it.
// A friend of that player then plays the menu road's game: the result
// screen's friends list and the leaderboard screen hold the server's rows,
// the first player's among them. The first player's trophy, earned in that
// game, shows unlocked when the program starts again.
TEST_F(OnlineRun, ADemoGamesScoreReachesTheServersBoardOnce) {
  PINBALL_WHOLE_REPLAY_TEST();
  // The table's all-time board (9000 on the server) holds more players
  // than a page of the leaderboard screen.
  const std::string port = StartServer({"--seed-board", "9000:130"});
  ASSERT_FALSE(port.empty());
  const std::string tilt =
      " --setting PlayerAccountSignedIn=1 --setting PlayerAccountId=G:77 --setting "
      "PlayerAccountAlias=Tilt";
  std::string output;
  ASSERT_EQ(ProgramRun::acceptTerms(dir_, " --setting GameServerAddress=localhost:1" + tilt), 0);
  ASSERT_EQ(
      ProgramRun::runPinball("--headless --frames " + std::to_string(ProgramRun::kDemoGameFrames + 800) +
                                 " --size 90x160 --table '" PINBALL_DEMO_TABLE "' --keep-profile --input '" +
                                 std::string(PINBALL_DEMO_RECORDING) + "'" + ServerSettings(port) + tilt,
                             dir_ + "/tilt.txt", output, dir_),
      0)
      << output;
  EXPECT_EQ(closingLine(output, "pinball: game server: "), "SignedIn, account DeviceID 1") << output;
  // The game's end names its score (its fifth value); the server took that
  // score once, on the table's board.
  const std::vector<std::string> ends = Logged("M event 1466 ");
  ASSERT_EQ(ends.size(), 1u) << readFile(log());
  const std::vector<std::string> endValues = ProgramRun::fields(ends[0]);
  ASSERT_GE(endValues.size(), 9u) << ends[0];
  ASSERT_EQ(endValues[8].rfind("i:", 0), 0u) << ends[0];
  const std::string score = endValues[8].substr(2);
  ASSERT_GT(std::stoll(score), 0) << ends[0];
  EXPECT_EQ(Logged("S 1 "), std::vector<std::string>{"S 1 board 9000 score " + score + " data 0"})
      << readFile(log());
  // Long after game over (the drained ball resting past the stuck-ball
  // time-out) the table's score is still the one the game ended with.
  EXPECT_EQ(closingLine(output, "pinball: table: score "), score + ", balls left 0, players 1, game over")
      << output;

  // A friend (online: the internet check probes the server) plays the same
  // game on the menu road up to the result screen's first press. The
  // server is told of the friend's friends and answers the board's rows.
  const std::string online = ServerSettings(port) + " --setting InternetCheckAddress=localhost:" + port;
  const std::string road = readFile(PINBALL_MENU_ROAD);
  const std::vector<long long> presses = pressesOf(road);
  // After the game: the result screen's two presses, pause and Home.
  ASSERT_GE(presses.size(), 4u);
  const long long resultPress = presses[presses.size() - 4];
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(resultPress) +
                                       " --size 180x320 --input '" PINBALL_MENU_ROAD "'" + online +
                                       " --setting PlayerAccountSignedIn=1 --setting PlayerAccountId=G:80"
                                       " --setting PlayerAccountAlias=Flap"
                                       " --setting 'PlayerAccountFriends=G:77|Tilt;G:78|Nudge'"
                                       " --screenshot '" +
                                       dir_ + "/flap.png'",
                                   dir_ + "/flap.txt", output, dir_),
            0)
      << output;
  // The first player has no friends; the friend's two, one of them known.
  EXPECT_EQ(Logged("S 0 "), (std::vector<std::string>{"S 0 friends 0 known 0", "S 0 friends 2 known 1"}))
      << readFile(log());
  EXPECT_NE(output.find("pinball: result screen: score " + score + "\n"), std::string::npos) << output;
  std::vector<std::string> rows;
  for (const std::string& line : lines(output))
    if (line.rfind("pinball: result screen: row ", 0) == 0) rows.push_back(line.substr(28));
  // Equal scores: the one the board held first ranks first.
  EXPECT_EQ(rows, (std::vector<std::string>{"0: 1 Tilt " + score, "1: 2 Flap " + score + ", the player"}))
      << output;
  // The picture shows the two rows and nothing in the two below them (the
  // last rows touch the painted frame of the panel).
  PictureFile picture;
  std::string error;
  ASSERT_TRUE(picture.load(dir_ + "/flap.png", error)) << error;
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    if (row < 2) {
      EXPECT_GE(rowInk(picture, row), 5) << "no text in the row";
    } else {
      EXPECT_LE(rowInk(picture, row), 1) << "text in a row past the list's end";
    }
  }

  // The same friend again, now taking the result screen's shortcut to the
  // leaderboards (the pad's button 0x4) once its focus shows: the
  // leaderboard screen opens on the table's all-time board among friends
  // (filter 2), the server's rows in it: over loopback they arrive long
  // before the run's last 400 frames have been drawn.
  // The road up to the result screen, then the given inputs (frame, the
  // row's fields after the frame), each held one frame, written to `name`
  // in the run's folder.
  const auto writeRoad = [&](const std::string& name,
                             const std::vector<std::pair<long long, std::string>>& extra) {
    std::string text = "pinball-input 2\n";
    for (const std::string& line : lines(road)) {
      const std::vector<std::string> f = ProgramRun::fields(line);
      const bool frame = !f.empty() && f[0][0] >= '0' && f[0][0] <= '9';
      if (line.rfind("pinball-input", 0) == 0 || line.rfind("# frames", 0) == 0) continue;
      if (!frame || std::stoll(f[0]) < resultPress) text += line + "\n";
    }
    for (const auto& [frame, fields] : extra) {
      text += std::to_string(frame) + " " + fields + "\n";
      text += std::to_string(frame + 1) + " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    }
    FILE* file = std::fopen((dir_ + "/" + name).c_str(), "wb");
    if (file == nullptr) return false;
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0;
  };
  // A row pressing pad buttons (a word).
  const auto pad = [](const char* word) { return std::string("0 0 0 0 0 0 0 ") + word + " 0 0 0 0 0"; };
  const std::vector<std::pair<long long, std::string>> toBoards = {{resultPress, pad("1")},
                                                                   {resultPress + 30, pad("4")}};
  ASSERT_TRUE(writeRoad("boards.txt", toBoards));
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(resultPress + 400) +
                                       " --size 90x160 --input '" + dir_ + "/boards.txt'" + online +
                                       " --setting PlayerAccountSignedIn=1 --setting PlayerAccountId=G:80"
                                       " --setting PlayerAccountAlias=Flap"
                                       " --setting 'PlayerAccountFriends=G:77|Tilt;G:78|Nudge'",
                                   dir_ + "/boards.out", output, dir_),
            0)
      << output;
  std::vector<std::string> boardRows;
  for (const std::string& line : lines(output))
    if (line.rfind("pinball: leaderboard screen: ", 0) == 0) boardRows.push_back(line.substr(29));
  // The list's cursor rests on the player's row.
  EXPECT_EQ(boardRows,
            (std::vector<std::string>{"board -9000, filter 2", "list: top 0, cursor 1 of 2",
                                      "row 1: 1 Tilt " + score, "row 2: 2 Flap " + score + ", the player"}))
      << output << readFile(log());

  // The board holds more players than a page of the screen (the server
  // seeded 130 below the two): the same friend turns the filter to
  // overall (the pad's button 0x8) once the friends' rows are in. The
  // screen asks for its one page, the board's first 100 ranks, and its
  // list holds them all, from the first.
  // Then the right stick, pushed down three times, walks the list's cursor
  // down three rows: the table's info pane made way for the screen and does
  // not take the stick.
  std::vector<std::pair<long long, std::string>> paging = toBoards;
  paging.emplace_back(resultPress + 150, pad("8"));
  for (const long long push : {resultPress + 220, resultPress + 240, resultPress + 260})
    paging.emplace_back(push, "0 0 0 0 0 0 0 0 0 0 0 -1 0");
  ASSERT_TRUE(writeRoad("paging.txt", paging));
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(resultPress + 300) +
                                       " --size 90x160 --input '" + dir_ + "/paging.txt'" + online +
                                       " --setting PlayerAccountSignedIn=1 --setting PlayerAccountId=G:80"
                                       " --setting PlayerAccountAlias=Flap"
                                       " --setting 'PlayerAccountFriends=G:77|Tilt;G:78|Nudge'",
                                   dir_ + "/paging.out", output, dir_),
            0)
      << output;
  EXPECT_EQ(Logged("S 2 "), std::vector<std::string>{"S 2 board 9000 first 1 count 100"}) << readFile(log());
  std::vector<std::string> pageRows;
  std::string listLine;
  for (const std::string& line : lines(output)) {
    if (line.rfind("pinball: leaderboard screen: row ", 0) == 0) pageRows.push_back(line.substr(29));
    if (line.rfind("pinball: leaderboard screen: list: ", 0) == 0) listLine = line.substr(35);
  }
  EXPECT_NE(output.find("pinball: leaderboard screen: board -9000, filter 0\n"), std::string::npos) << output;
  ASSERT_EQ(pageRows.size(), 100u) << output;
  // The real games first (the friend's runs each played one), then the
  // seeded players below them, ranked 1 to 100 in the page's order.
  EXPECT_EQ(pageRows[0], "row 1: 1 Tilt " + score);
  const auto seeded = static_cast<std::size_t>(
      std::find_if(pageRows.begin(), pageRows.end(),
                   [](const std::string& row) { return row.find(" Seeded 001 1300") != std::string::npos; }) -
      pageRows.begin());
  ASSERT_LT(seeded, 10u) << output;
  for (std::size_t i = 0; i < pageRows.size(); ++i)
    EXPECT_EQ(pageRows[i].rfind("row " + std::to_string(i + 1) + ": " + std::to_string(i + 1) + " ", 0), 0u)
        << pageRows[i];
  char last[64];
  std::snprintf(last, sizeof last, " Seeded %03zu %zu", 100 - seeded, 10 * (131 - (100 - seeded)));
  EXPECT_NE(pageRows[99].find(last), std::string::npos) << pageRows[99];
  EXPECT_EQ(listLine, "top 3, cursor 0 of 100") << output;

  // The first player starts the program again, into the collection: the
  // demo table's icon asks for its trophies, and the platform account
  // remembers the one the game earned.
  ASSERT_EQ(ProgramRun::runPinball(
                "--headless --frames 700 --size 90x160 --keep-profile --input '" PINBALL_MENU_ROAD "'" +
                    online + tilt,
                dir_ + "/again.txt", output, dir_),
            0)
      << output;
  EXPECT_EQ(closingLine(output, "pinball: trophies: "), "9001 unlocked, 9002 locked") << output;
  EXPECT_EQ(server.Stop(), 0);
}

// Two runs from one home against the server: each run's session reaches the
// server whole, its begin, its end and its exit event in that order, each
// once, the first run's before the second's, and no packet arrives twice.
TEST_F(OnlineRun, TwoRunsFromOneHomeSendEverySessionsEventsInOrderEachOnce) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string port = StartServer();
  ASSERT_FALSE(port.empty());
  const std::string arguments = "--headless --frames 1500 --size 90x160" + ServerSettings(port);
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(arguments + ProgramRun::termsAnswer(dir_, true), dir_ + "/first.txt",
                                   output, dir_),
            0)
      << output;
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/second.txt", output, dir_), 0) << output;
  EXPECT_EQ(server.Stop(), 0);

  // Per connection, in the log's order: session begin (1321), session end
  // (1002) and the exit (1756 ... t:EXIT).
  std::vector<std::string> order;
  std::set<std::string> packets;
  for (const std::string& line : lines(readFile(log()))) {
    const std::string connection = line.substr(0, line.find(']') + 1);
    if (line.find("] M event 1321 ") != std::string::npos) order.push_back(connection + " begin");
    if (line.find("] M event 1002 ") != std::string::npos) order.push_back(connection + " end");
    if (line.find("] M event 1756 ") != std::string::npos && line.find("t:EXIT") != std::string::npos)
      order.push_back(connection + " exit");
    const std::size_t packet = line.find("M packet ");
    if (packet != std::string::npos) {
      EXPECT_TRUE(packets.insert(line.substr(packet)).second) << line;
    }
  }
  ASSERT_EQ(order.size(), 6u) << readFile(log());
  const std::string first = order[0].substr(0, order[0].find(' '));
  const std::string second = order[3].substr(0, order[3].find(' '));
  EXPECT_NE(first, second) << "one connection a run";
  EXPECT_EQ(order, (std::vector<std::string>{first + " begin", first + " end", first + " exit",
                                             second + " begin", second + " end", second + " exit"}))
      << readFile(log());
}

// pinball-server serving what the build writes for it: a new player's
// program takes the server's catalogue, newer than its own, keeps it as the
// server sent it, and lists the second table from it, not installed and
// ready to download, its icons drawn.
TEST_F(OnlineRun, TheServersCatalogueReachesTheProgramAndOffersTheSecondTable) {
  const std::string port = StartServer({"--downloads", PINBALL_SERVER_DOWNLOADS});
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(downloads.rfind("http://127.0.0.1:", 0), 0u) << downloads;
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames 600 --size 90x160" + ServerSettings(port) +
                                       " --setting CatalogueDownloadURL=" + downloads +
                                       " --setting TableDownloadURL=" + downloads + "/dlc/",
                                   dir_ + "/run.txt", output, dir_),
            0)
      << output;
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(Logged("HTTP POST /iOS_lom/VODData/ ").size(), 1u) << readFile(log());
  const std::string served = readFile(PINBALL_SERVER_DOWNLOADS "/VODData.jyp");
  ASSERT_FALSE(served.empty());
  EXPECT_EQ(readFile(dir_ + "/.local/share/pinball/Library/VODData.jyp"), served);
  EXPECT_NE(output.find("pinball: table list: 92 \"Night Shift\" state 3 "), std::string::npos) << output;
  // The icons the new catalogue brought are drawn however often the menus
  // let go of them and take them up again.
  ProgramRun::expectNothingMissing(output);
}

// The second table, from the files its package is packed from, plays in the
// program under its own name, and every text and texture it asks for is there.
TEST_F(OnlineRun, TheSecondTablePlaysUnderItsOwnNameWithNothingMissing) {
  std::string output;
  ASSERT_EQ(run(PINBALL_SECOND_TABLE, "300", output, "--size 90x160"), 0) << output;
  EXPECT_NE(output.find("pinball: table: \"Night Shift\"\n"), std::string::npos) << output;
  ProgramRun::expectNothingMissing(output);
}

// The second table's package, as a download leaves it in the library, plays
// from the command line, named with the bar that opens it (the package's
// other names are the same root: TableRoot).
TEST_F(OnlineRun, TheSecondTablesPackagePlaysFromTheCommandLine) {
  std::string output;
  ASSERT_EQ(run(PINBALL_SERVER_DOWNLOADS "/NightShift.jyp|", "120", output, "--size 90x160"), 0) << output;
  EXPECT_NE(output.find("pinball: table: \"Night Shift\"\n"), std::string::npos) << output;
  ProgramRun::expectNothingMissing(output);
}

// The second table installed as a finished download leaves it (its package
// in the player's library): the server's catalogue lists it installed; once
// the server offers the table's next version, the same home sees the update.
TEST_F(OnlineRun, AnInstalledSecondTableIsOfferedTheServersNextVersion) {
  const std::string library = dir_ + "/.local/share/pinball/Library";
  std::filesystem::create_directories(library);
  std::filesystem::copy_file(PINBALL_SERVER_DOWNLOADS "/NightShift.jyp", library + "/NightShift.jyp");
  const std::string installed = "pinball: table list: 92 \"Night Shift\" state 6 ";
  for (const char* folder : {PINBALL_SERVER_DOWNLOADS, PINBALL_SERVER_DOWNLOADS_UPDATE}) {
    SCOPED_TRACE(folder);
    const bool next = std::string(folder) == PINBALL_SERVER_DOWNLOADS_UPDATE;
    const std::string port = StartServer({"--downloads", folder});
    ASSERT_FALSE(port.empty());
    std::string output;
    ASSERT_EQ(ProgramRun::runPinball("--headless --frames 600 --size 90x160" + ServerSettings(port) +
                                         " --setting CatalogueDownloadURL=" + downloads,
                                     dir_ + "/run.txt", output, dir_),
              0)
        << output;
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(readFile(library + "/VODData.jyp"), readFile(std::string(folder) + "/VODData.jyp"));
    const std::size_t line = output.find(installed);
    ASSERT_NE(line, std::string::npos) << output;
    const std::string rest = output.substr(line, output.find('\n', line) - line);
    EXPECT_NE(rest.find("installed, in the catalogue"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("update available") != std::string::npos, next) << rest;
  }
}

// A player downloads the second table through the menus: the demo table's
// group offers it, its table screen's Download (a yes to the size question, the
// progress box) installs the server's package, and Play, where Download stood,
// plays it from the package under its HUD; the pause menu's Home leads back to
// the collection; it stays installed. With the server offering its next
// version, the same home's table screen updates it, and Delete (confirmed)
// returns it to downloadable. Each download is one request; the package
// lands whole and goes again.
TEST_F(OnlineRun, TheSecondTableIsDownloadedUpdatedAndDeletedThroughTheMenus) {
  PINBALL_WHOLE_REPLAY_TEST();
  ASSERT_EQ(ProgramRun::acceptTerms(dir_, " --setting GameServerAddress=localhost:1"), 0);
  const std::string library = dir_ + "/.local/share/pinball/Library";
  const std::string package = library + "/NightShift.jyp";
  const std::string line92 = "pinball: table list: 92 \"Night Shift\" state ";
  // The server's clock where the headless program's starts, as the roads
  // were recorded.
  const std::string clock = dir_ + "/clock.cfg";
  if (FILE* file = std::fopen(clock.c_str(), "wb")) {
    std::fputs("Time = { Base = 1600000000 }\n", file);
    std::fclose(file);
  }

  std::map<std::string, long long> marks = ProgramRun::recordingMarks(readFile(PINBALL_DOWNLOAD_ROAD));
  ASSERT_EQ(marks.count("hud"), 1u);
  const long long hud = marks["hud"];

  std::string port = StartServer({"--downloads", PINBALL_SERVER_DOWNLOADS, "--scenario", clock});
  ASSERT_FALSE(port.empty());
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(
                "--headless --size 180x320 --keep-profile --input '" PINBALL_DOWNLOAD_ROAD "' --trace '" +
                    dir_ + "/first.trace' --screenshot '" + dir_ + "/first.png' --screenshot-at " +
                    std::to_string(hud) + AllSettings(port),
                dir_ + "/first.txt", output, dir_),
            0)
      << output;
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(Logged("HTTP POST /dlc/ ").size(), 1u) << readFile(log());
  EXPECT_EQ(readFile(package), readFile(PINBALL_SERVER_DOWNLOADS "/NightShift.jyp"));
  EXPECT_FALSE(std::filesystem::exists(package + ".tmp"));
  EXPECT_NE(output.find(line92 + "6 index 3, installed, in the catalogue\n"), std::string::npos) << output;
  EXPECT_EQ(roadSteps(readFile(dir_ + "/first.trace")), RoadScreens::kDownloadRoad);
  ProgramRun::expectNothingMissing(output);
  // The downloaded table played on its own (no hot-seat race), from its
  // package, under its HUD, in its own colours: its amber playfield, where
  // the demo table's is blue (below the HUD's rows at this size the second
  // table shows about 1.2 warm pixels a cool one, the demo table 0.5).
  const std::vector<std::string> traced = lines(readFile(dir_ + "/first.trace"));
  long long frame = 0;
  for (const std::string& line : traced) {
    if (line.empty() || line[0] == '#') continue;
    if (frame++ == hud) {
      EXPECT_NE(line.find("<table | - |"), std::string::npos) << line;
      EXPECT_EQ(line.find(" | race "), std::string::npos) << line;
    }
  }
  PictureFile playing;
  std::string error;
  ASSERT_TRUE(playing.load(dir_ + "/first-" + std::to_string(hud) + ".png", error)) << error;
  EXPECT_GT(HudPixels::hudDisplayPixels(playing), 200) << "the HUD's display";
  const Warmth warmth = playfieldWarmth(playing);
  EXPECT_GT(warmth.warm, warmth.cool) << "warm " << warmth.warm << ", cool " << warmth.cool;

  port = StartServer({"--downloads", PINBALL_SERVER_DOWNLOADS_UPDATE, "--scenario", clock});
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(
      ProgramRun::runPinball("--headless --size 180x320 --keep-profile --input '" PINBALL_DOWNLOAD_UPDATE_ROAD
                             "' --trace '" +
                                 dir_ + "/second.trace'" + AllSettings(port),
                             dir_ + "/second.txt", output, dir_),
      0)
      << output;
  EXPECT_EQ(server.Stop(), 0);
  // One more request, the update's: a failed one would leave Update in the
  // row Delete is pressed in, and a second request.
  EXPECT_EQ(Logged("HTTP POST /dlc/ ").size(), 2u) << readFile(log());
  EXPECT_FALSE(std::filesystem::exists(package));
  EXPECT_FALSE(std::filesystem::exists(package + ".tmp"));
  EXPECT_NE(output.find(line92 + "3 index 2051, in the catalogue\n"), std::string::npos) << output;
  EXPECT_EQ(roadSteps(readFile(dir_ + "/second.trace")), RoadScreens::kDownloadUpdateRoad);
  ProgramRun::expectNothingMissing(output);
}

}  // namespace
