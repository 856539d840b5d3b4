// The real programs together: pinball-server over TLS with its own CA, and
// pinball headless signing in as the device's guest, twice with one home
// folder, then once more with the server gone.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/ServerProcess.h"
#include "tests/support/PictureFile.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

using ProgramRun::ServerProcess;

// The 'U' requests of the server's log, in order: "5 0 1".
std::string Requests(const std::string& log) {
  std::string out;
  for (const std::string& line : lines(log)) {
    const std::size_t at = line.find("] U ");
    if (at == std::string::npos) continue;
    const char type = line[at + 4];
    if (type != '0' && type != '1' && type != '5') continue;
    if (!out.empty()) out += ' ';
    out += type;
  }
  return out;
}

std::string ClosingLine(const std::string& output) {
  for (const std::string& line : lines(output)) {
    if (line.rfind("pinball: game server: ", 0) == 0) return line;
  }
  return std::string();
}

// The login the player's profile held at the end, or "".
std::string ProfileLogin(const std::string& output) {
  const std::string prefix = "pinball: game server: profile login ";
  for (const std::string& line : lines(output)) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return std::string();
}

class GameServerRun : public ProgramRun::Fixture {
 protected:
  // Starts the server with its state and log in the test's folder; the
  // port it listens on, or "" when it did not start.
  // scenario: a scenario file for the server ("" none).
  std::string StartServer(const std::string& port = std::string(),
                          const std::string& scenario = std::string(),
                          const std::vector<std::string>& extra = {}) {
    std::string listening;
    if (!server.Start(state(), log(), listening, port, scenario, extra)) return std::string();
    if (listening.find("TLS 1.2") == std::string::npos) return std::string();
    return ProgramRun::ListeningPort(listening);
  }

  std::string TermsAnswer(bool accept) { return ProgramRun::termsAnswer(dir_, accept); }
  void AcceptTerms(const std::string& arguments) { ASSERT_EQ(ProgramRun::acceptTerms(dir_, arguments), 0); }

  std::string state() const { return dir_ + "/server-state"; }
  std::string log() const { return dir_ + "/server.log"; }
  ServerProcess server;
};

TEST_F(GameServerRun, TheProgramSignsInAsADeviceGuestOverTLSAndAgainWithTheStoredLogin) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string port = StartServer();
  ASSERT_FALSE(port.empty());

  // Under 31 virtual seconds of play: the run ends before any silence
  // could, however fast the frames go.
  const std::string arguments =
      "--headless --frames 1500 --size 90x160 --setting GameServerAddress=localhost:" + port +
      " --setting 'GameServerCAFile=" + state() + "/ca.pem'";
  std::string output;
  // A new player is asked for the legal terms before anyone signs in: left
  // unanswered, only the title is announced.
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/unanswered.txt", output, dir_), 0) << output;
  EXPECT_EQ(ClosingLine(output), "pinball: game server: Connected, no account") << output;
  EXPECT_EQ(Requests(readFile(log())), "5") << readFile(log());

  // Accepted: the device's guest registers and signs in.
  ASSERT_EQ(ProgramRun::runPinball(arguments + TermsAnswer(true), dir_ + "/first.txt", output, dir_), 0)
      << output;
  EXPECT_EQ(ClosingLine(output), "pinball: game server: SignedIn, account DeviceID 1") << output;
  EXPECT_EQ(Requests(readFile(log())), "5 5 0 1") << readFile(log());
  EXPECT_NE(readFile(log()).find("connected over TLS as localhost"), std::string::npos);
  EXPECT_NE(readFile(log()).find("U 0 register auth-type=9 "), std::string::npos) << readFile(log());
  // Signing in put the login into the profile.
  EXPECT_EQ(ProfileLogin(output), "1") << output;

  // The next start signs in with the login kept in Misc.dat, the terms
  // being accepted.
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/second.txt", output, dir_), 0) << output;
  EXPECT_EQ(ClosingLine(output), "pinball: game server: SignedIn, account DeviceID 1") << output;
  EXPECT_EQ(Requests(readFile(log())), "5 5 0 1 5 1") << readFile(log());

  EXPECT_EQ(server.Stop(), 0);
  // Without the server the run still ends as it should, not signed in.
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/third.txt", output, dir_), 0) << output;
  const std::string closing = ClosingLine(output);
  EXPECT_TRUE(closing == "pinball: game server: Connecting, no account" ||
              closing == "pinball: game server: Disconnected, no account")
      << output;
  // Not signed in this time: the login comes from the profile file the
  // earlier runs saved.
  EXPECT_EQ(ProfileLogin(output), "1") << output;
}

// A headless run without a recording runs its frames as fast as the
// machine allows; a refused connection is still noticed on the frame that
// makes it, so a short run ends the same however busy the machine is. (It
// used to end "Connecting" or "Disconnected" as the load had it, a few
// frames after the attempt.)
TEST_F(GameServerRun, AShortHeadlessRunMeetsARefusedConnectionOnTheSameFrameEveryTime) {
  std::set<std::string> closings;
  for (int i = 0; i < 4; ++i) {
    const std::string home = dir_ + "/home" + std::to_string(i);
    ASSERT_TRUE(std::filesystem::create_directories(home));
    std::string output;
    ASSERT_EQ(ProgramRun::runPinball("--headless --frames 18 --size 90x160 --setting GameServerAddress=localhost:1",
                                     home + "/out.txt", output, home),
              0)
        << output;
    closings.insert(ClosingLine(output));
  }
  EXPECT_EQ(closings, std::set<std::string>{"pinball: game server: Disconnected, no account"});
}

// Refusing the terms at the first start signs nobody in, in this run or
// the next.
TEST_F(GameServerRun, ANewPlayerWhoRefusesTheTermsIsNotSignedIn) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string port = StartServer();
  ASSERT_FALSE(port.empty());
  const std::string arguments =
      "--headless --frames 900 --size 270x480 --setting GameServerAddress=localhost:" + port +
      " --setting 'GameServerCAFile=" + state() + "/ca.pem'";
  // The terms' popup window at the middle of the picture, seen above and
  // below its privacy-policy button (which stands at the very middle): up
  // before the answer, gone after it; asked again at the next start.
  auto boxShown = [&](const std::string& name, int frame) {
    PictureFile picture;
    std::string error;
    const std::string path = dir_ + "/" + name + "-" + std::to_string(frame) + ".png";
    if (!picture.load(path, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    const auto window = [&](int y) {
      const std::array<std::uint8_t, 4> seen = picture.at(135, y);
      return seen[0] == 60 && seen[1] == 60 && seen[2] == 90;
    };
    return window(215) && window(270);
  };
  const std::string pictures = " --screenshot-at 440,540 --screenshot '" + dir_ + "/";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(arguments + TermsAnswer(false) + pictures + "refused.png'",
                                   dir_ + "/refused.txt", output, dir_),
            0)
      << output;
  EXPECT_EQ(ClosingLine(output).find("SignedIn"), std::string::npos) << output;
  EXPECT_TRUE(boxShown("refused", 440));
  EXPECT_FALSE(boxShown("refused", 540)) << "answered";
  ASSERT_EQ(ProgramRun::runPinball(arguments + pictures + "next.png'", dir_ + "/next.txt", output, dir_), 0)
      << output;
  EXPECT_EQ(ClosingLine(output).find("SignedIn"), std::string::npos) << output;
  EXPECT_TRUE(boxShown("next", 540)) << "asked again";
  EXPECT_EQ(Requests(readFile(log())), "5 5") << readFile(log());
}

// A game configuration set on the server reaches the player: the server
// names it in the telemetry configuration, the program downloads it and
// keeps it for the signed-in user and as the last one; the next start finds
// it cached and downloads nothing.
TEST_F(GameServerRun, AConfigurationSetOnTheServerIsDownloadedAndCachedForTheSignedInUser) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string body = "Greeting = \"set on the server\"\n";
  const std::string config = dir_ + "/game.cfg";
  {
    FILE* file = std::fopen(config.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(body.c_str(), file);
    std::fclose(file);
  }
  const std::string port = StartServer(std::string(), std::string(), {"--game-config", config});
  ASSERT_FALSE(port.empty());
  const std::string arguments =
      "--headless --frames 900 --size 90x160 --setting GameServerAddress=localhost:" + port +
      " --setting 'GameServerCAFile=" + state() + "/ca.pem'";
  auto downloads = [&] {
    int count = 0;
    for (const std::string& line : lines(readFile(log())))
      if (line.rfind("HTTP GET /gameconfig_", 0) == 0) ++count;
    return count;
  };
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(arguments + TermsAnswer(true), dir_ + "/first.txt", output, dir_), 0)
      << output;
  EXPECT_EQ(ClosingLine(output), "pinball: game server: SignedIn, account DeviceID 1") << output;
  EXPECT_GE(downloads(), 1) << readFile(log());
  // The cache files hold the body (behind their digest).
  const std::string documents = dir_ + "/.local/share/pinball/Documents/";
  for (const char* name : {"GameConfigCache_1.dat", "GameConfigCache_Last.dat"})
    EXPECT_NE(readFile(documents + name).find(body), std::string::npos) << name;

  const int before = downloads();
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/second.txt", output, dir_), 0) << output;
  EXPECT_EQ(ClosingLine(output), "pinball: game server: SignedIn, account DeviceID 1") << output;
  EXPECT_EQ(downloads(), before) << "the cached copy is the server's";
}

TEST_F(GameServerRun, AServerWhoseCertificateTheProgramDoesNotTrustIsNotSignedInTo) {
  std::string listening;
  ASSERT_TRUE(server.Start(state(), log(), listening));
  const std::string port = ProgramRun::ListeningPort(listening);
  ASSERT_FALSE(port.empty()) << listening;
  const std::size_t reports = listening.find("reports to ");
  ASSERT_NE(reports, std::string::npos) << listening;
  const std::string reportAddress = listening.substr(reports + 11, listening.find_first_of(" \n", reports + 11) - reports - 11);
  // The system's trust store knows nothing of the server's own CA.
  std::string output, err;
  ASSERT_EQ(ProgramRun::runPinballApart(
                "--headless --frames 600 --size 90x160 --setting GameServerAddress=localhost:" + port +
                    " --setting 'GameServerErrorReportURL=" + reportAddress + "'",
                dir_, output, err),
            0)
      << output << err;
  EXPECT_EQ(ClosingLine(output).find("SignedIn"), std::string::npos) << output;
  // Standard error says why, once, however often the connection is tried;
  // standard output keeps the closing lines alone.
  const std::string said =
      "pinball: warning: game server localhost:" + port + ": certificate verify failed: ";
  const std::size_t at = err.find(said);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
  EXPECT_EQ(output.find("warning"), std::string::npos) << output;
  EXPECT_EQ(Requests(readFile(log())), "") << readFile(log());
  // The error report says why, in the TLS layer's words.
  const std::string serverLog = readFile(log());
  EXPECT_NE(serverLog.find("HTTP POST /error_postback/error.php"), std::string::npos) << serverLog;
  EXPECT_NE(serverLog.find("\"Details\":\"IOError: certificate verify failed"), std::string::npos) << serverLog;
  // A report for every try: the warning above was said once over several.
  std::size_t posts = 0;
  for (const std::string& line : lines(serverLog))
    if (line.rfind("HTTP POST /error_postback/error.php", 0) == 0) ++posts;
  EXPECT_GE(posts, 2u) << serverLog;
}

// What telemetry records while the server is down is kept at the end of the
// run and arrives once the server is there at the next start.
TEST_F(GameServerRun, TelemetryRecordedWhileTheServerIsDownArrivesAtTheNextStart) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string port = StartServer();
  ASSERT_FALSE(port.empty());
  EXPECT_EQ(server.Stop(), 0);
  const std::string arguments =
      "--headless --frames 1500 --size 90x160 --setting GameServerAddress=localhost:" + port +
      " --setting 'GameServerCAFile=" + state() + "/ca.pem'";
  std::string output;
  // The terms are asked without the server too.
  ASSERT_EQ(ProgramRun::runPinball(arguments + TermsAnswer(true), dir_ + "/first.txt", output, dir_), 0)
      << output;

  ASSERT_EQ(StartServer(port), port);
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/second.txt", output, dir_), 0) << output;
  EXPECT_EQ(ClosingLine(output), "pinball: game server: SignedIn, account DeviceID 1") << output;
  EXPECT_EQ(server.Stop(), 0);
  // The first run's end, saved for nobody signed in (user 0), reaches the
  // server in the second.
  bool first = false;
  for (const std::string& line : lines(readFile(log())))
    if (line.find("M event 1756 ") != std::string::npos && line.find(" t:0 ") != std::string::npos &&
        line.find("t:EXIT") != std::string::npos)
      first = true;
  EXPECT_TRUE(first) << readFile(log());
  EXPECT_NE(readFile(log()).find("M ack Accept"), std::string::npos) << readFile(log());
}

// The demo game played on the table against the server: its session begins,
// its game session starts, the game begins and ends, all with the one stamp
// of the game session; the session's end, the profile's settings, the table
// list and the frame-rate reports arrive too; the generated analytics groups
// write their events. The game earns the table's achievement, which reaches
// the local platform player's file once.
TEST_F(GameServerRun, TheDemoGamesTelemetryReachesTheServerAndTheAnalyticsLog) {
  PINBALL_WHOLE_REPLAY_TEST();
  // The server asks for a frame-rate report every 10 seconds.
  const std::string scenario = dir_ + "/scenario.cfg";
  {
    std::FILE* file = std::fopen(scenario.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "Telemetry = { Config = \"T:TelemetryClient = { GameParameters = [ FPS_report_window_length = "
        "\\\"10\\\" ] }\" }\n",
        file);
    std::fclose(file);
  }
  const std::string port = StartServer(std::string(), scenario);
  ASSERT_FALSE(port.empty());
  // The player accepted the terms in the menus once, the server not there
  // (a signed-in run before it would hold back the next run's telemetry);
  // the table run signs in.
  const std::string player =
      " --setting PlayerAccountSignedIn=1 --setting PlayerAccountId=G:77 --setting PlayerAccountAlias=Tilt";
  AcceptTerms(" --setting GameServerAddress=localhost:1" + player);
  const std::size_t mark = readFile(log()).size();
  auto tableLog = [&] { return readFile(log()).substr(std::min(mark, readFile(log()).size())); };
  const std::string arguments = "--headless --frames 6000 --size 90x160 --table '" PINBALL_DEMO_TABLE
                                "' --keep-profile --input '" PINBALL_DEMO_RECORDING
                                "' --setting GameServerAddress=localhost:" +
                                port + " --setting 'GameServerCAFile=" + state() + "/ca.pem'" + player;
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/run.txt", output, dir_), 0) << output;
  // The player's account file ("G:77" in hex) holds the achievement once.
  const std::string account = readFile(dir_ + "/.local/share/pinball/Library/Account/473a3737.profile");
  const std::string trophy = "\nachievement JX_ACH_9001 100\n";
  int earned = 0;
  for (std::size_t from = account.find(trophy); from != std::string::npos;
       from = account.find(trophy, from + 1))
    ++earned;
  EXPECT_EQ(earned, 1) << account;
  EXPECT_EQ(server.Stop(), 0);
  // "M event <type> #<n> values": the values of each type's first event.
  auto first = [&](const std::string& type) {
    for (const std::string& line : lines(tableLog())) {
      const std::size_t at = line.find("M event " + type + " #");
      if (at == std::string::npos) continue;
      const std::size_t values = line.find(' ', at + 9 + type.size());
      return values == std::string::npos ? std::string() : line.substr(values + 1);
    }
    return std::string("<none>");
  };
  const std::string start = first("1283");
  ASSERT_NE(start, "<none>") << tableLog();
  // GameStart: table, stamp, players, table type, the table's folder name.
  const std::string table = start.substr(0, start.find(' '));
  const std::string stamp =
      start.substr(table.size() + 1, start.find(' ', table.size() + 1) - table.size() - 1);
  EXPECT_EQ(start, table + " " + stamp + " i:1 i:2 t:table");
  EXPECT_EQ(first("1589"), table + " " + stamp + " i:1 i:2") << "GameBegin";
  const std::string end = first("1466");
  EXPECT_EQ(end.rfind(table + " " + stamp + " i:1 i:2 i:", 0), 0u) << "GameEnd: " << end;
  // The run ends at the table: its exit is sent before telemetry's last
  // flush.
  EXPECT_EQ(first("1105").rfind(table + " " + stamp + " i:1 i:2 b:", 0), 0u) << "ExitGameSession: "
                                                                             << first("1105");
  // Each packet arrives once.
  std::set<std::string> packets;
  for (const std::string& line : lines(tableLog())) {
    const std::size_t at = line.find("M packet ");
    if (at == std::string::npos) continue;
    EXPECT_TRUE(packets.insert(line.substr(at)).second) << line;
  }
  // The application's session: the end carries the begin's stamp.
  const std::string begin = first("1321");
  ASSERT_NE(begin, "<none>") << "SessionBegin";
  const std::string sessionStamp = begin.substr(0, begin.find(' '));
  EXPECT_EQ(first("1002").rfind(sessionStamp + " f:", 0), 0u) << "SessionEnd: " << first("1002");
  // States go as type 1: the id, the key in a collection, the value before
  // and the value now. The profile's settings and the table list reach them
  // once start-up is over: the demo table installed, its skins counted.
  auto state = [&](const std::string& id) {
    for (const std::string& line : lines(tableLog())) {
      const std::size_t at = line.find("M event 1 #");
      if (at == std::string::npos) continue;
      const std::size_t values = line.find(' ', at + 11);
      if (values != std::string::npos && line.compare(values + 1, id.size() + 3, "i:" + id + " ") == 0)
        return line.substr(values + id.size() + 4);
    }
    return std::string("<none>");
  };
  // The profile's defaults differ from the states' zeros: the first report
  // of each is a change, not the periodic resend of an unset state.
  for (const char* id : {"261", "262", "263", "264", "266", "272"}) {
    const std::string values = state(id);
    const std::size_t space = values.find(' ');
    ASSERT_NE(space, std::string::npos) << "profile state " << id << "\n" << tableLog();
    EXPECT_NE(values.substr(0, space), values.substr(space + 1)) << "profile state " << id << ": " << values;
  }
  EXPECT_EQ(state("276"), table + " b:0 b:1") << "the demo table is installed";
  // The demo table counts as its two playable skins (a base table itself is
  // not counted).
  EXPECT_EQ(state("277"), "i:0 i:2") << "installed tables";
  // Frame rate: a report every 10 seconds the server asked for, of 600
  // frames at 60 a second.
  const std::string fps = first("983");
  ASSERT_EQ(fps.rfind("f:10.000000 f:", 0), 0u) << "FPS_report: " << fps;
  std::int64_t frames = 0;
  int counts = 0;
  for (std::size_t at = fps.find(" i:"); at != std::string::npos; at = fps.find(" i:", at + 1), ++counts)
    frames += std::stoll(fps.substr(at + 3));
  EXPECT_EQ(counts, 7) << fps;
  EXPECT_EQ(frames, 600) << fps;

  const std::string analytics = readFile(dir_ + "/.local/share/pinball/Documents/analytics.log");
  EXPECT_NE(analytics.find("Demo Table Single Play\tName=Demo Table\tGameType=0"), std::string::npos)
      << analytics;
  EXPECT_NE(analytics.find("SinglePlay GameEnd\tTable=Demo Table\tScore="), std::string::npos) << analytics;
  EXPECT_NE(analytics.find("Exit Table\tGameEnded=TRUE"), std::string::npos) << analytics;
}

// The server's clock runs 60 s ahead of the program's (whose headless clock
// starts at 1600000000), and the platform player's alias becomes the
// account's name once the guest signed in.
TEST_F(GameServerRun, TheClockFollowsTheServerAndTheAliasBecomesTheAccountsName) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string scenario = dir_ + "/scenario.cfg";
  {
    FILE* file = std::fopen(scenario.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("Time = { Offset = 60 Base = 1600000000 }\n", file);
    std::fclose(file);
  }
  const std::string port = StartServer(std::string(), scenario);
  ASSERT_FALSE(port.empty());
  const std::string arguments =
      "--headless --frames 1500 --size 90x160 --setting GameServerAddress=localhost:" + port +
      " --setting 'GameServerCAFile=" + state() +
      "/ca.pem' --setting PlayerAccountSignedIn=1 --setting PlayerAccountId=G:77"
      " --setting 'PlayerAccountAlias=Tilt Wizard'" +
      TermsAnswer(true);
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(arguments, dir_ + "/out.txt", output, dir_), 0) << output;
  EXPECT_EQ(server.Stop(), 0);
  const std::string prefix = "pinball: server clock: synchronised, offset ";
  double offset = 0.0;
  bool synchronised = false;
  for (const std::string& line : lines(output)) {
    if (line.rfind(prefix, 0) != 0) continue;
    synchronised = true;
    offset = std::strtod(line.c_str() + prefix.size(), nullptr);
  }
  ASSERT_TRUE(synchronised) << output;
  // The server's clock ran on real time from its start, the program's on
  // its frames: they differ by the few seconds the start-up took.
  EXPECT_NEAR(offset, 60.0, 20.0) << output;
  EXPECT_NE(readFile(log()).find("D time offset=60"), std::string::npos) << readFile(log());
  EXPECT_NE(readFile(log()).find("P 5 set user name \"Tilt Wizard\" -> 0"), std::string::npos)
      << readFile(log());
  EXPECT_NE(output.find("pinball: game server: user name Tilt Wizard\n"), std::string::npos) << output;
}

}  // namespace
