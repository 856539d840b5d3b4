// The football meta-game: the encrypted socket with its handshake, the
// requests taking turns on it, and the replies, against the local server's
// meta-game listener.

#include "online/FootballMetaGameProcesses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/MetaGameProtocol.h"
#include "platformlib/core/Time.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RealDeadline.h"
#include "tools/localserver/MetaGameServer.h"

namespace {

using PlatformLib::eProcessState;
using PlatformLib::PPtr;

// Little-endian, lowest byte first, width bytes in all: LE(100, 4) is 64 00 00 00.
std::string LE(std::uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

class MetaGameSocket : public ProcTest::ProcessFixture {
 protected:
  void TearDown() override {
    // Get() returns the same socket server in every test, so its sockets and address are reset
    // here.
    cZaruvidSocketServer::Get()->Reset();
    // The cancelled sockets close before the next test.
    for (int i = 0; i < 4; ++i) Step(16);
    server.reset();
    ProcessFixture::TearDown();
  }
  void StartServer(const LocalServer::MetaGameServer::Options& options = {}) {
    server = std::make_unique<LocalServer::MetaGameServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    // Points the socket server at the local listener's port on the loopback.
    cZaruvidSocketServer::Get()->SetServerAddress(Jy::PureString("127.0.0.1"), server->GetPort());
  }
  // Runs frames until the condition holds; the clock moves stepMs in each
  // (0 while real bytes travel, so no time limit runs out meanwhile).
  bool Frames(const std::function<bool()>& condition, std::int64_t stepMs = 0) {
    // Bounded by real time, so a condition that never holds fails the case instead of hanging.
    const JyTest::RealDeadline deadline;
    while (!condition()) {
      if (deadline.passed()) return false;
      Step(stepMs);
      // Yields so the server's thread can run between frames.
      std::this_thread::yield();
    }
    return true;
  }
  static bool Done(const PlatformLib::Process& process) {
    return process.GetState() == eProcessState::Finished;
  }
  // Every server log line containing the text, in log order.
  std::vector<std::string> Log(const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& line : server->GetLog().GetLines())
      if (line.find(what) != std::string::npos) out.push_back(line);
    return out;
  }

  std::unique_ptr<LocalServer::MetaGameServer> server;
};

TEST_F(MetaGameSocket, TwoRequestsShareOneSocketInTurn) {
  StartServer();
  // Both are made in the same frame, before either has the socket.
  PPtr<cGetFootballTeamScoresProcess> team(new cGetFootballTeamScoresProcess);
  PPtr<cGetFootballCountryScoresProcess> country(new cGetFootballCountryScoresProcess);
  bool overlapped = false;
  ASSERT_TRUE(Frames([&] {
    // Whichever locked the socket first has ended before the other sent.
    if (Log("META request").size() == 2 && !Done(*team) && !Done(*country)) overlapped = true;
    return Done(*team) && Done(*country);
  }));
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(team->HasError()) << team->GetErrorCode();
  EXPECT_FALSE(country->HasError()) << country->GetErrorCode();
  EXPECT_EQ(Log("META connected").size(), 1u) << "one connection";
  // Only one socket is open for the address both requests used.
  EXPECT_EQ(cZaruvidSocketServer::Get()->GetSocketCount(), 1);
  // Each kind's request line, 2 for team and 3 for country, appears once with that process's own
  // id.
  EXPECT_EQ(Log("META request 2 id " + std::to_string(team->GetRequestId())).size(), 1u);
  EXPECT_EQ(Log("META request 3 id " + std::to_string(country->GetRequestId())).size(), 1u);
}

TEST_F(MetaGameSocket, AClientThatNeverAnswersIsClosedAtItsTimeAndTheNextIsServed) {
  LocalServer::MetaGameServer::Options options;
  options.answerSeconds = 0.2;
  StartServer(options);
  // Connections are served in turn: this one holds the server until its
  // time is up.
  const int quiet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server->GetPort());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(quiet, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(Frames([&] { return Log("META closed: no answer in time").size() == 1; }));
  PPtr<cGetFootballTeamScoresProcess> team(new cGetFootballTeamScoresProcess);
  ASSERT_TRUE(Frames([&] { return Done(*team); }));
  EXPECT_FALSE(team->HasError()) << team->GetErrorCode();
  ::close(quiet);
}

TEST_F(MetaGameSocket, TeamScoresDropEmptyRowsCountMillionsAndSortByScore) {
  StartServer();
  // A count byte 3, then three rows of a 4-byte score and a 1-byte id: (100, 0), (0, 1),
  // (0x80000005, 2). The zero row is dropped, the high bit makes 5 count in millions (5000000),
  // and sorting by score puts id 2 first.
  server->SetReply(MetaGame::kTeamScores,
                   LE(3, 1) + LE(100, 4) + LE(0, 1) + LE(0, 4) + LE(1, 1) + LE(0x80000005u, 4) + LE(2, 1));
  PPtr<cGetFootballTeamScoresProcess> read(new cGetFootballTeamScoresProcess);
  ASSERT_TRUE(Frames([&] { return Done(*read); }));
  ASSERT_FALSE(read->HasError()) << read->GetErrorCode();
  const auto& rows = read->GetResults();
  ASSERT_EQ(rows.count, 2);
  EXPECT_EQ(rows[0].team, 2);
  EXPECT_EQ(rows[0].country, 2);
  EXPECT_EQ(rows[0].score, 5000000);
  EXPECT_EQ(rows[1].team, 0);
  EXPECT_EQ(rows[1].country, 0);
  EXPECT_EQ(rows[1].score, 100);
}

TEST_F(MetaGameSocket, RepliesOfTheOtherListsAndBrokenReplies) {
  StartServer();
  struct Case {
    const char* what;
    int kind;
    std::string body;
    bool wrongId;
    std::int32_t error;
    std::vector<std::int64_t> scores;  // the list after (it starts empty)
  };
  // Country scores come back sorted (7, 9 as 9, 7) while team seasons keep 5 before 8; seasons
  // lists start with a 2-byte row count. Error -2 goes with a wrong request id and -1 with an
  // empty or short body.
  const Case cases[] = {
      {"country scores", MetaGame::kCountryScores, LE(2, 1) + LE(7, 4) + LE(9, 4), false, 0, {9, 7}},
      {"team seasons keep the server's order",
       MetaGame::kTeamSeasons,
       LE(2, 2) + LE(5, 4) + LE(1, 1) + LE(2, 1) + LE(8, 4) + LE(3, 1) + LE(4, 1),
       false,
       0,
       {5, 8}},
      {"country seasons", MetaGame::kCountrySeasons, LE(1, 2) + LE(0, 4) + LE(6, 1), false, 0, {0}},
      {"a wrong request id", MetaGame::kTeamScores, LE(1, 1) + LE(5, 4) + LE(0, 1), true, -2, {}},
      {"an empty body", MetaGame::kTeamScores, "", false, -1, {}},
      {"more rows announced than sent",
       MetaGame::kTeamSeasons,
       LE(50, 2) + LE(5, 4) + LE(1, 1) + LE(2, 1),
       false,
       -1,
       {}},
  };
  // The same server and socket serve every case; SetReply replaces the reply for the case's kind.
  for (const Case& c : cases) {
    server->SetReply(c.kind, c.body);
    server->SetWrongId(c.wrongId);
    // Held through the common base so one check reads any kind's results.
    PPtr<cGetFootballScoresBaseProcess> read;
    switch (c.kind) {
      case MetaGame::kTeamScores:
        read = new cGetFootballTeamScoresProcess;
        break;
      case MetaGame::kCountryScores:
        read = new cGetFootballCountryScoresProcess;
        break;
      case MetaGame::kTeamSeasons:
        read = new cGetFootballTeamSeasonsProcess;
        break;
      default:
        read = new cGetFootballCountrySeasonsProcess;
        break;
    }
    ASSERT_TRUE(Frames([&] { return Done(*read); })) << c.what;
    // A read without error counts as 0 here, whatever GetErrorCode holds.
    EXPECT_EQ(read->HasError() ? read->GetErrorCode() : 0, c.error) << c.what;
    std::vector<std::int64_t> scores;
    for (const auto& row : read->GetResults()) scores.push_back(row.score);
    EXPECT_EQ(scores, c.scores) << c.what;
  }
  server->SetWrongId(false);
}

TEST_F(MetaGameSocket, APostEndsOnItsFirstReplyAndReachesTheServer) {
  StartServer();
  // Score 1234567, team 3, country 1, all read back from the server's post list.
  PPtr<cPostFootballMetaInfoProcess> post(new cPostFootballMetaInfoProcess(1234567, 3, 1));
  ASSERT_TRUE(Frames([&] { return Done(*post); }));
  EXPECT_FALSE(post->HasError()) << post->GetErrorCode();
  const auto posts = server->GetPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].score, 1234567);
  EXPECT_EQ(posts[0].team, 3);
  EXPECT_EQ(posts[0].country, 1);
  // The listener's own lists count the post.
  PPtr<cGetFootballTeamScoresProcess> read(new cGetFootballTeamScoresProcess);
  ASSERT_TRUE(Frames([&] { return Done(*read); }));
  ASSERT_EQ(read->GetResults().count, 1);
  EXPECT_EQ(read->GetResults()[0].team, 3);
  EXPECT_EQ(read->GetResults()[0].score, 1234567);
}

// An unusable setting is refused with one warning naming it (and the port,
// never the address); the catalogue's address serves.
TEST_F(MetaGameSocket, TheAddressSettingTakesThePlaceOfTheCataloguesUnlessItIsUnusable) {
  // Holds the settings the socket server reads when it is given an address.
  AppTest::FakePlatformServices services;
  struct Case {
    const char* setting;
    const char* host;
    std::int32_t port;
    const char* warning;
  };
  const Case cases[] = {
      {"", "10.0.0.9", 7, nullptr},
      {"127.0.0.1:5555", "127.0.0.1", 5555, nullptr},
      {"meta.example:1", "meta.example", 1, nullptr},
      {"meta.example:65535", "meta.example", 65535, nullptr},
      {"[::1]:080", "::1", 80, nullptr},
      {"meta.example:0", "10.0.0.9", 7, "setting MetaGameAddress ignored: port 0 is outside 1..65535"},
      {"meta.example:65536", "10.0.0.9", 7,
       "setting MetaGameAddress ignored: port 65536 is outside 1..65535"},
      {"meta.example:65627", "10.0.0.9", 7,
       "setting MetaGameAddress ignored: port 65627 is outside 1..65535"},
      {"meta.example:4294967387", "10.0.0.9", 7,
       "setting MetaGameAddress ignored: port 4294967387 is outside 1..65535"},
      {"meta.example", "10.0.0.9", 7, "setting MetaGameAddress ignored: it names no port"},
      {"meta.example:", "10.0.0.9", 7, "setting MetaGameAddress ignored: its port is not a number"},
      {":80", "10.0.0.9", 7, "setting MetaGameAddress ignored: it names no host"},
      {"meta.example:8x", "10.0.0.9", 7, "setting MetaGameAddress ignored: its port is not a number"},
      {"meta.example:-80", "10.0.0.9", 7, "setting MetaGameAddress ignored: its port is not a number"},
  };
  cZaruvidSocketServer* sockets = cZaruvidSocketServer::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Clears remembered warnings so each case can give its own again.
    forgetDataWarnings();
    // Captures data-log messages for this case only.
    JyTest::LogCapture data(log_data);
    services.settingsStore[MetaGame::kAddressSetting] = c.setting;
    // The setting is read when the catalogue address is set, so each case sets it again.
    sockets->SetServerAddress(Jy::PureString("10.0.0.9"), 7);
    EXPECT_EQ(
        std::string(sockets->GetServerHost().data, static_cast<std::size_t>(sockets->GetServerHost().length)),
        c.host);
    EXPECT_EQ(sockets->GetServerPort(), c.port);
    if (c.warning == nullptr) {
      EXPECT_TRUE(data.messages.empty()) << data.messages[0];
    } else {
      ASSERT_EQ(data.messages.size(), 1u);
      // The warning must start the message; what follows it is not checked.
      EXPECT_EQ(data.messages[0].find(c.warning), 0u) << data.messages[0];
    }
  }
  // A catalogue port beyond 16 bits is none, not its low bits.
  services.settingsStore[MetaGame::kAddressSetting] = "";
  // 65627 is 65536 + 91; it must give port 0, not 91.
  sockets->SetServerAddress(Jy::PureString("10.0.0.9"), 65627);
  EXPECT_EQ(sockets->GetServerPort(), 0);
}

TEST_F(MetaGameSocket, APostReachesTheServerTheSettingNamesWhenTheCatalogueNamesNone) {
  AppTest::FakePlatformServices services;
  StartServer();
  services.settingsStore[MetaGame::kAddressSetting] = "127.0.0.1:" + std::to_string(server->GetPort());
  // An empty catalogue host and port 0 leave the setting as the only address.
  cZaruvidSocketServer::Get()->SetServerAddress(Jy::PureString(""), 0);
  PPtr<cPostFootballMetaInfoProcess> post(new cPostFootballMetaInfoProcess(777, 2, 1));
  ASSERT_TRUE(Frames([&] { return Done(*post); }));
  EXPECT_FALSE(post->HasError()) << post->GetErrorCode();
  ASSERT_EQ(server->GetPosts().size(), 1u);
  EXPECT_EQ(server->GetPosts()[0].score, 777);
}

TEST_F(MetaGameSocket, HandshakeAndConnectFailuresEndTheRequest) {
  struct Case {
    const char* what;
    LocalServer::MetaGameServer::Options options;
    std::int32_t error;
  };
  LocalServer::MetaGameServer::Options shortChallenge;
  // A challenge cut to 15 bytes.
  shortChallenge.challengeBytes = 15;
  LocalServer::MetaGameServer::Options silent;
  silent.silent = true;
  LocalServer::MetaGameServer::Options otherKey;
  otherKey.keyHex = "00112233445566778899aabbccddeeff";
  const Case cases[] = {
      {"a 15-byte challenge", shortChallenge, cAppleCreateSocketJob::kErrorChallenge},
      // The listener never accepts: connected by the system, never greeted.
      {"a silent port", silent, ETIMEDOUT},
      // Frames under another key do not open.
      {"another key", otherKey, cAppleCreateSocketJob::kErrorChallenge},
  };
  for (const Case& c : cases) {
    StartServer(c.options);
    // Virtual time at the start, for checking that the connect limit passed.
    const double started = PlatformLib::Time::GetSeconds();
    PPtr<cGetFootballTeamScoresProcess> read(new cGetFootballTeamScoresProcess);
    // Virtual time moves only where it must run out: the server's greeting
    // travels in real time.
    ASSERT_TRUE(Frames([&] { return Done(*read); }, c.error == ETIMEDOUT ? 100 : 0)) << c.what;
    // Handshake failures end with kErrorChallenge; a listener that never greets ends with
    // ETIMEDOUT.
    EXPECT_EQ(read->GetErrorCode(), c.error) << c.what;
    if (c.error == ETIMEDOUT) {
      // The clock must have passed kConnectSeconds, showing the connect limit ended the request.
      EXPECT_GT(PlatformLib::Time::GetSeconds() - started, cAppleCreateSocketJob::kConnectSeconds) << c.what;
    }
    // Closes the sockets before the next case's server starts, as TearDown does.
    cZaruvidSocketServer::Get()->Reset();
    for (int i = 0; i < 4; ++i) Step(16);
    server.reset();
  }
}

TEST_F(MetaGameSocket, WithoutAnAddressOrAServerRequestsEndAtOnce) {
  // No address from the catalogue: the service is off.
  cZaruvidSocketServer::Get()->Reset();
  PPtr<cPostFootballMetaInfoProcess> off(new cPostFootballMetaInfoProcess(1, 0, 0));
  ASSERT_TRUE(Frames([&] { return Done(*off); }));
  // With no address there is no socket to send on, and the request ends with kErrorNoSocket.
  EXPECT_EQ(off->GetErrorCode(), cFootballMetaGameBaseProcess::kErrorNoSocket);
  // A closed port: the socket ends with the system's error, and so does the
  // request.
  cZaruvidSocketServer::Get()->SetServerAddress(Jy::PureString("127.0.0.1"), 1);
  PPtr<cPostFootballMetaInfoProcess> refused(new cPostFootballMetaInfoProcess(1, 0, 0));
  // The clock moves 16 ms per frame here.
  ASSERT_TRUE(Frames([&] { return Done(*refused); }, 16));
  EXPECT_EQ(refused->GetErrorCode(), ECONNREFUSED);
}

TEST_F(MetaGameSocket, RequestIdsWrapAndAnIdleSocketCloses) {
  StartServer();
  // Next id 255 makes the two requests take 255 and then 0, as ids wrap at one byte.
  cFootballMetaGameBaseProcess::SetNextRequestId(255);
  PPtr<cGetFootballTeamScoresProcess> last(new cGetFootballTeamScoresProcess);
  PPtr<cGetFootballTeamScoresProcess> wrapped(new cGetFootballTeamScoresProcess);
  EXPECT_EQ(last->GetRequestId(), 255);
  EXPECT_EQ(wrapped->GetRequestId(), 0);
  ASSERT_TRUE(Frames([&] { return Done(*last) && Done(*wrapped); }));
  EXPECT_FALSE(last->HasError());
  EXPECT_FALSE(wrapped->HasError());
  // The same address gives back the socket both requests used.
  PPtr<cSocketProcess> socket =
      cZaruvidSocketServer::Get()->GetSocket(Jy::PureString("127.0.0.1"), server->GetPort());
  // Still open after both requests ended.
  EXPECT_EQ(socket->GetState(), eProcessState::Work);
  // A second after the last request let it go, the socket ends.
  ASSERT_TRUE(Frames([&] { return Done(*socket); }, 100));
  // Closing when idle is a normal end, not an error.
  EXPECT_FALSE(socket->HasError());
}

}  // namespace
