// pinball-server: the project's own game server on the loopback interface.
//
//   pinball-server [--state DIR] [--port N] [--scenario FILE] [--log FILE] [--log-max-bytes N] [--plain]
//                  [--downloads DIR] [--game-config FILE] [--seed-board BOARD:COUNT]...
//
// Prints one line when it listens ("pinball-server: listening on
// localhost:PORT ..., CA file PATH, reports to URL"), then serves until
// SIGINT or SIGTERM. Its HTTP side on 127.0.0.1 takes the game's error
// reports and logs each one, and serves the packages of the --downloads
// folder to the game's downloads (tables, "VODData.jyp", "PushNotifData.jyp";
// see DownloadService): without --downloads, the folder "downloads" beside
// the program when there is one (the build writes the second table and a
// catalogue offering it there; "downloads-update" beside it holds the
// table's next version). With --game-config it serves
// that file as the game configuration, under a name carrying its MD5 digest,
// and names that address to every client as the telemetry configuration's
// game parameter "Game_config_url".
// --seed-board puts COUNT made-up players on the scoreboard BOARD (its
// server id), more rows than a client's page when COUNT is large.
// The state folder (default $XDG_STATE_HOME/pinball-server, or
// ~/.local/state/pinball-server) keeps the CA, the localhost certificate
// and the database of accounts, profile values, scores and friends lists
// ("accounts.db"); --seed-board rows are made anew at each start. The --log
// file moves to FILE.1 before it passes --log-max-bytes (default 64 MiB, at
// least 16 KiB); a logged request body shows its first 2 KiB, then its
// length and SHA-256.

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/localserver/DownloadService.h"
#include "tools/localserver/GameConfigFiles.h"
#include "tools/localserver/HttpServer.h"
#include "tools/localserver/MetaGameServer.h"
#include "tools/localserver/ProfileService.h"
#include "tools/localserver/Scenario.h"
#include "tools/localserver/ScoreboardService.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/TelemetryChannel.h"
#include "tools/localserver/TimeService.h"
#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr, "pinball-server: %s\n", problem);
  std::fprintf(
      stderr,
      "usage: pinball-server [--state DIR] [--port N] [--scenario FILE] [--log FILE] [--log-max-bytes N] "
      "[--plain] [--downloads DIR] [--game-config FILE] [--seed-board BOARD:COUNT]...\n");
  return 2;
}

std::string defaultStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/pinball-server";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::string();
  const std::string base = std::string(home) + "/.local/state";
  return base + "/pinball-server";
}

// The folder "downloads" beside this program, or "" when there is none.
std::string downloadsBesideProgram() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  const std::string program(path, static_cast<std::size_t>(n));
  const std::string folder = program.substr(0, program.rfind('/') + 1) + "downloads";
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : std::string();
}

// "BOARD:COUNT" with a board id and a count from 1 to the seeding limit.
bool parseSeed(const std::string& text, std::pair<std::uint32_t, std::uint32_t>& out) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string board = text.substr(0, colon), count = text.substr(colon + 1);
  if (board.find_first_not_of("0123456789") != std::string::npos ||
      count.find_first_not_of("0123456789") != std::string::npos || board.size() > 10 || count.size() > 5)
    return false;
  const unsigned long long id = std::strtoull(board.c_str(), nullptr, 10);
  const unsigned long long rows = std::strtoull(count.c_str(), nullptr, 10);
  if (id > 0xFFFFFFFFull || rows == 0 || rows > LocalServer::ScoreboardService::kMaxSeeded) return false;
  out = {static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(rows)};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Request bodies of up to 4 MiB come and go on many threads: with a
  // fixed threshold each large one is mapped and given back whole when it
  // ends, where glibc's moving threshold would leave them to the arenas of
  // the threads that read them, tens of megabytes kept for good.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
  LocalServer::ServerOptions options;
  std::string scenarioPath;
  std::string logPath;
  std::size_t logMaxBytes = LocalServer::ServerLog::kDefaultFileBytes;
  std::string downloadsFolder;
  std::string gameConfigPath;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--plain") {
      options.tls = false;
    } else if (arg == "--state") {
      if (!value(options.stateFolder)) return usage("--state needs a folder");
    } else if (arg == "--scenario") {
      if (!value(scenarioPath)) return usage("--scenario needs a file");
    } else if (arg == "--downloads") {
      if (!value(downloadsFolder)) return usage("--downloads needs a folder");
    } else if (arg == "--game-config") {
      if (!value(gameConfigPath)) return usage("--game-config needs a file");
    } else if (arg == "--seed-board") {
      std::pair<std::uint32_t, std::uint32_t> seed;
      if (!value(text) || !parseSeed(text, seed))
        return usage("--seed-board needs BOARD:COUNT, a count from 1 to 10000");
      seeds.push_back(seed);
    } else if (arg == "--log") {
      if (!value(logPath)) return usage("--log needs a file");
    } else if (arg == "--log-max-bytes") {
      char* end = nullptr;
      if (!value(text)) return usage("--log-max-bytes needs a number");
      const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
      if (end == text.c_str() || *end != '\0' || text[0] == '-' ||
          bytes < LocalServer::ServerLog::kMinFileBytes || bytes > (1ull << 40))
        return usage("--log-max-bytes needs a number from 16384 to 2^40");
      logMaxBytes = static_cast<std::size_t>(bytes);
    } else if (arg == "--port") {
      char* end = nullptr;
      if (!value(text)) return usage("--port needs a number");
      const unsigned long port = std::strtoul(text.c_str(), &end, 10);
      if (end == text.c_str() || *end != '\0' || port > 65535)
        return usage("--port needs a number up to 65535");
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--help" || arg == "-h") {
      usage("the project's own game server on 127.0.0.1 and ::1");
      return 0;
    } else {
      return usage(("unknown argument " + arg).c_str());
    }
  }
  if (options.stateFolder.empty()) {
    options.stateFolder = defaultStateFolder();
    if (options.stateFolder.empty()) return usage("no HOME: name a --state folder");
    const std::string parent = options.stateFolder.substr(0, options.stateFolder.rfind('/'));
    // The parents of the default folder ($HOME/.local/state) may be missing.
    for (std::size_t at = 1; at != std::string::npos; at = parent.find('/', at + 1)) {
      const std::string part = parent.substr(0, parent.find('/', at + 1));
      ::mkdir(part.c_str(), 0700);
    }
  }

  // A client that hangs up, or a closed standard output, must not end the
  // server: a failed write says so itself.
  std::signal(SIGPIPE, SIG_IGN);
  // The stop signals are taken by sigwait below, not by a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  LocalServer::Server server(options);
  if (!logPath.empty() && !server.GetLog().WriteTo(logPath, logMaxBytes))
    return usage(("cannot write " + logPath).c_str());
  LocalServer::Scenario scenario;
  if (!scenarioPath.empty()) {
    std::string error;
    if (!LocalServer::Scenario::Load(scenarioPath, scenario, error)) return usage(error.c_str());
  }
  auto users = std::make_unique<LocalServer::UserChannel>(server);
  // A server that cannot keep what it answers does not start.
  if (!users->GetStoreError().empty()) {
    std::fprintf(stderr, "pinball-server: %s\n", users->GetStoreError().c_str());
    return 1;
  }
  auto transactions = std::make_unique<LocalServer::TransactionChannel>(server);
  transactions->AddService(std::make_unique<LocalServer::ProfileService>(server, *users));
  auto scoreboards = std::make_unique<LocalServer::ScoreboardService>(server, *users);
  for (const auto& [board, count] : seeds) {
    std::string why;
    if (!scoreboards->Seed(board, count, why)) {
      std::fprintf(stderr, "pinball-server: cannot seed board %u: %s\n", static_cast<unsigned>(board),
                   why.c_str());
      return 1;
    }
  }
  transactions->AddService(std::move(scoreboards));
  // The server's clock on 'D' and its timers (service 'D' on 'T').
  transactions->AddService(std::make_unique<LocalServer::TimerService>(server));
  server.AddHandler(std::make_unique<LocalServer::TimeChannel>(server));
  server.AddHandler(std::move(users));
  server.AddHandler(std::move(transactions));
  server.AddHandler(std::make_unique<LocalServer::TelemetryChannel>(server));
  // The error reports the client posts: logged, answered "ok".
  LocalServer::HttpServer http;
  const std::string reportPath = "/error_postback/error.php";
  http.SetRoute(reportPath, {200, "ok", LocalServer::HttpRoute::Mode::Normal, 0, {}});
  http.SetRequestObserver([&server](const LocalServer::HttpRequest& request) {
    server.GetLog().Add("HTTP " + request.method + " " + request.target + " " +
                        LocalServer::ShownBytes(request.body));
  });
  std::string error;
  LocalServer::DownloadService downloads(http);
  std::string downloadsNote;
  if (downloadsFolder.empty()) downloadsFolder = downloadsBesideProgram();
  if (!downloadsFolder.empty()) {
    if (!downloads.ServeFolder(downloadsFolder, error)) return usage(error.c_str());
    downloadsNote = "downloads at " + http.Url("") + ", ";
  }
  if (!gameConfigPath.empty()) {
    std::ifstream in(gameConfigPath, std::ios::binary);
    if (!in) return usage(("cannot read " + gameConfigPath).c_str());
    std::ostringstream body;
    body << in.rdbuf();
    const std::string address = http.Url(LocalServer::ServeGameConfig(http, body.str()));
    // The client hears of it with its telemetry configuration.
    if (!LocalServer::WithGameConfigAddress(scenario.telemetry.config, address))
      return usage("the scenario's telemetry configuration has no TelemetryClient block for the game config");
    downloadsNote += "game config at " + address + ", ";
  }
  if (!scenarioPath.empty() || !gameConfigPath.empty()) server.SetScenario(scenario);
  if (!server.Start(error)) {
    std::fprintf(stderr, "pinball-server: %s\n", error.c_str());
    return 1;
  }
  // The football meta-game listener, on the next port when one was named;
  // the first line tells where.
  LocalServer::MetaGameServer::Options metaOptions;
  metaOptions.port = options.port != 0 ? static_cast<std::uint16_t>(options.port + 1) : 0;
  LocalServer::MetaGameServer metaGame(metaOptions);
  if (!metaGame.Start(error)) {
    std::fprintf(stderr, "pinball-server: %s\n", error.c_str());
    return 1;
  }
  downloadsNote += "meta-game at 127.0.0.1:" + std::to_string(metaGame.GetPort()) + ", ";
  std::printf(
      "pinball-server: listening on localhost:%u (%s%s), CA file %s, %sreports to %s\n", server.GetPort(),
      options.tls ? "TLS 1.2" : "plain", server.ListensOnIPv6() ? ", 127.0.0.1 and ::1" : ", 127.0.0.1",
      options.tls ? server.GetCAFile().c_str() : "none", downloadsNote.c_str(), http.Url(reportPath).c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  metaGame.Stop();
  server.Stop();
  std::printf("pinball-server: stopped (%d connections served)\n", server.GetAcceptedCount());
  return 0;
}
