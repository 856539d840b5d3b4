// The pinball-server program itself under a flood of plain HTTP requests:
// it keeps serving, its threads and mappings come back to their level, and
// its state folder and log are owner-only even where they were not. Under
// a flood of large bodies and unknown messages its memory and its log stay
// within their bounds.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/localserver/RealWait.h"
#include "tests/tools/localserver/UserRequests.h"
#include "tools/localserver/FrameCodec.h"
#include "tools/localserver/Wire.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 0u;
}

int CountLines(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  int count = 0;
  while (std::getline(file, line)) ++count;
  return count;
}

int Entries(const std::string& folder) {
  std::error_code error;
  int count = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

using LocalServerTest::WaitUntil;

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends the request to 127.0.0.1:port; the reply until the server closed
// the connection, "" when none came. The wait is bounded only so that a
// server that never answers fails the test rather than hanging it: a busy
// machine may take seconds to schedule the server.
std::string Exchange(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ok = ok && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  std::string reply;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  char buffer[1024];
  while (ok) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entry{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) {
      ok = false;
      break;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok ? reply : std::string();
}

// One GET to 127.0.0.1:port; true when a 200 reply came.
bool Get(int port, const std::string& path) {
  return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").rfind("HTTP/1.1 200", 0) == 0;
}

// Starts pinball-server with the arguments after its name; its first line
// in `first`. False when it did not start.
bool StartProgram(std::vector<std::string> arguments, pid_t& pid, std::string& first) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  char program[] = PINBALL_SERVER;
  std::vector<char*> argv = {program};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid, PINBALL_SERVER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return false;
  }
  FILE* out = ::fdopen(pipeEnds[0], "r");
  char line[2048] = {};
  const bool started = std::fgets(line, sizeof line, out) != nullptr;
  std::fclose(out);
  first = line;
  return started;
}

TEST(ServerProgram, AFloodOfHttpRequestsLeavesItServingWithItsThreadsAndFilesOwnerOnly) {
  char folder[] = "/tmp/pinball-server-program-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string state = std::string(folder) + "/state";
  const std::string log = std::string(folder) + "/server.log";
  // Left open to others by an earlier run.
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(state.c_str(), 0755), 0);
  { std::ofstream(log) << "earlier\n"; }
  ASSERT_EQ(::chmod(log.c_str(), 0644), 0);

  pid_t pid = -1;
  std::string first;
  ASSERT_TRUE(StartProgram({"--state", state, "--log", log}, pid, first));
  const std::size_t at = first.find("reports to http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << first;
  const int port = std::atoi(first.c_str() + at + std::string("reports to http://127.0.0.1:").size());
  const std::string path = "/error_postback/error.php";
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  const std::string maps = "/proc/" + std::to_string(pid) + "/maps";

  // Its threads once it listens: the ones that wait for connections.
  const int threads = Entries(tasks);
  ASSERT_TRUE(Get(port, path));
  const int mappings = CountLines(maps);
  // An ended connection's thread never joined would keep its stack mapped:
  // one more mapping per request, far past the slack below.
  constexpr int kClients = 8;
  constexpr int kEach = 500;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) answered += Get(port, path) ? 1 : 0;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(answered.load(), kClients * kEach);
  // And it still answers.
  EXPECT_TRUE(Get(port, path));
  EXPECT_TRUE(WaitUntil([&] { return Entries(tasks) <= threads; }, 5)) << Entries(tasks) << " vs " << threads;
  // A sanitizer's allocator maps its own regions: more room there, still
  // well below one mapping per request.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kSlack = 2000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  constexpr int kSlack = 2000;
#else
  constexpr int kSlack = 1000;
#endif
#else
  constexpr int kSlack = 1000;
#endif
  EXPECT_LT(CountLines(maps) - mappings, kSlack);

  EXPECT_EQ(ModeOf(state), 0700u);
  EXPECT_EQ(ModeOf(log), 0600u);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
}

// Without --downloads it serves what the build wrote beside it: the
// catalogue that offers the second table, whole from offset 0.
TEST(ServerProgram, WithoutADownloadsFolderItServesTheOneBesideIt) {
  char folder[] = "/tmp/pinball-server-program-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  pid_t pid = -1;
  std::string first;
  ASSERT_TRUE(StartProgram({"--state", std::string(folder) + "/state", "--log", std::string(folder) + "/log"},
                           pid, first));
  const std::string key = "downloads at http://127.0.0.1:";
  const std::size_t at = first.find(key);
  ASSERT_NE(at, std::string::npos) << first;
  const int port = std::atoi(first.c_str() + at + key.size());
  const std::string body = "{\n\"version\": 1,\n\"offset\": 0\n}\n";
  const std::string reply =
      Exchange(port, "POST /iOS_lom/VODData/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  std::ifstream in(PINBALL_SERVER_DOWNLOADS "/VODData.jyp", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string served = bytes.str();
  ASSERT_FALSE(served.empty());
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
  ASSERT_GE(reply.size(), served.size());
  EXPECT_EQ(reply.substr(reply.size() - served.size()), served) << "the file at the reply's end";
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
}

}  // namespace

// A seeded board needs its id and a count from 1 to 10000; anything else
// is refused before the server listens.
TEST(ServerProgram, ASeededBoardNeedsAnIdAndACountInRange) {
  char folder[] = "/tmp/pinball-server-seed-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  for (const char* seed : {"9000", "9000:0", "x:5", "9000:10001", "4294967296:1"}) {
    SCOPED_TRACE(seed);
    pid_t pid = -1;
    std::string first;
    EXPECT_FALSE(StartProgram({"--state", std::string(folder) + "/state", "--seed-board", seed}, pid, first))
        << first;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
  std::filesystem::remove_all(folder);
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out;
}

// Posts of the largest body and the largest messages of a channel no
// handler takes: the server keeps neither, nor logs them whole. (The
// server it replaces kept every body twice, and each message as hex: a
// quarter of this volume took it hundreds of megabytes past its start.)
TEST(ServerProgram, BodiesAndUnknownMessagesLeaveItsMemoryAndItsLogWithinBounds) {
#ifdef PINBALL_UNDER_SANITIZERS
  constexpr int kPosts = 48;
  constexpr int kFrames = 500;
#else
  constexpr int kPosts = 200;
  constexpr int kFrames = 2000;
#endif
  constexpr long kLogLimit = 65536;
  char folder[] = "/tmp/pinball-server-flood-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/server.log";
  pid_t pid = -1;
  std::string first;
  ASSERT_TRUE(StartProgram({"--plain", "--state", std::string(folder) + "/state", "--log", log,
                            "--log-max-bytes", std::to_string(kLogLimit)},
                           pid, first));
  const std::string reports = "reports to http://127.0.0.1:";
  const std::size_t at = first.find(reports);
  ASSERT_NE(at, std::string::npos) << first;
  const int httpPort = std::atoi(first.c_str() + at + reports.size());
  const std::string listening = "listening on localhost:";
  ASSERT_NE(first.find(listening), std::string::npos) << first;
  const int gamePort = std::atoi(first.c_str() + first.find(listening) + listening.size());
  const std::string path = "/error_postback/error.php";
  ASSERT_TRUE(Get(httpPort, path));
  const long before = ResidentKiB(pid);
  ASSERT_GT(before, 0);

  // The largest body the server takes, from four clients at once.
  std::string body(4 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  const std::string post = "POST " + path +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body;
  constexpr int kClients = 4;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < kPosts / kClients; ++i)
        answered += Exchange(httpPort, post).rfind("HTTP/1.1 200", 0) == 0;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(answered.load(), kPosts);

  // Messages of a letter no handler takes, as large as a frame carries, on
  // one link; the server has read them all when it closes after the
  // client's end.
  const int link = ConnectTo(gamePort);
  ASSERT_NE(link, -1);
  const std::string frame = LocalServer::Frame("Z" + std::string(LocalServer::kMaxFrameMessage - 1, 'z'), 1);
  bool sent = true;
  for (int i = 0; i < kFrames && sent; ++i)
    sent = ::send(link, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
  EXPECT_TRUE(sent);
  ::shutdown(link, SHUT_WR);
  char ignored[4096];
  const auto until = Clock::now() + std::chrono::seconds(60);
  bool closed = false;
  while (!closed && Clock::now() < until) {
    pollfd entry{link, POLLIN, 0};
    if (::poll(&entry, 1, 1000) > 0) closed = ::recv(link, ignored, sizeof ignored, 0) <= 0;
  }
  ::close(link);
  EXPECT_TRUE(closed);
  // A last body, its line in the current file.
  ASSERT_EQ(Exchange(httpPort, post).rfind("HTTP/1.1 200", 0), 0u);

  const long after = ResidentKiB(pid);
#ifndef PINBALL_UNDER_SANITIZERS
  // A sanitizer's allocator holds freed memory back: only here is the
  // resident size the server's own.
  EXPECT_LT(after - before, 64 * 1024) << before << " KiB before, " << after << " KiB after";
#endif
  std::printf("pinball-server resident: %ld KiB before, %ld KiB after\n", before, after);
  const std::string current = ReadFile(log);
  const std::string earlier = ReadFile(log + ".1");
  EXPECT_LE(static_cast<long>(current.size()), kLogLimit);
  EXPECT_LE(static_cast<long>(earlier.size()), kLogLimit);
  EXPECT_FALSE(earlier.empty()) << "the log moved aside at its limit";
  EXPECT_NE(current.find("] Z unhandled, 65534 bytes\n"), std::string::npos) << current.substr(0, 2000);
  const std::string line = "HTTP POST " + path + " " + body.substr(0, 2048) + "... (" +
                           std::to_string(body.size()) + " bytes, sha256 " + Sha256Hex(body) + ")\n";
  EXPECT_NE(current.find(line), std::string::npos);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::filesystem::remove_all(folder);
}

// The game port of a program started with --plain, from its first line.
int GamePortOf(const std::string& first) {
  const std::string listening = "listening on localhost:";
  const std::size_t at = first.find(listening);
  return at == std::string::npos ? -1 : std::atoi(first.c_str() + at + listening.size());
}

// A plain link to the game port whose replies a thread of its own reads
// until the server closes it, handing each message to `take`.
class PlainLink {
 public:
  PlainLink(int port, std::function<void(const std::string&)> take) : mFd(ConnectTo(port)) {
    if (mFd == -1) return;
    mReader = std::thread([this, take = std::move(take)] {
      LocalServer::FrameDecoder decoder;
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::recv(mFd, buffer, sizeof buffer, 0);
        std::vector<std::string> messages;
        if (n <= 0 || !decoder.Feed(std::string(buffer, static_cast<std::size_t>(n)), messages)) return;
        for (const std::string& message : messages) take(message);
      }
    });
  }
  ~PlainLink() { Close(); }
  bool IsOpen() const { return mFd != -1; }
  // Sends the messages, framed, in pieces of a few thousand; false once the
  // link failed.
  bool Send(const std::vector<std::string>& messages) {
    std::string bytes;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      bytes += LocalServer::Frame(messages[i], 1);
      if (bytes.size() < 65536 && i + 1 < messages.size()) continue;
      if (::send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        return false;
      bytes.clear();
    }
    return true;
  }
  // Ends the link from this side and waits for the server to close it.
  void Close() {
    if (mFd == -1) return;
    ::shutdown(mFd, SHUT_WR);
    if (mReader.joinable()) mReader.join();
    ::close(mFd);
    mFd = -1;
  }

 private:
  int mFd;
  std::thread mReader;
};

// Starts of transactions on one link, far more than it may hold: the server
// refuses those past the link's bound, and its memory stays near where it
// was while the link is open and after it closed.
TEST(ServerProgram, StartsPastALinksBoundLeaveItsMemoryWhereItWas) {
#ifdef PINBALL_UNDER_SANITIZERS
  constexpr int kStarts = 20000;
#else
  constexpr int kStarts = 200000;
#endif
  [[maybe_unused]] constexpr long kSlackKiB = 16 * 1024;
  char folder[] = "/tmp/pinball-server-starts-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  pid_t pid = -1;
  std::string first;
  ASSERT_TRUE(StartProgram({"--plain", "--state", std::string(folder) + "/state", "--log",
                            std::string(folder) + "/server.log", "--log-max-bytes", "1048576"},
                           pid, first));
  const int port = GamePortOf(first);
  ASSERT_GT(port, 0) << first;
  const std::string start = LocalServer::Writer('T').Uint(0, 1).Uint(7, 8).bytes;
  // Starts on a new link; the accepted ones, and the resident size once all
  // were answered, before the link closes.
  const auto flood = [&](int count, long& resident) {
    std::atomic<int> accepted{0};
    std::atomic<int> answered{0};
    PlainLink link(port, [&](const std::string& message) {
      if (message.size() != 19 || message[0] != 'T') return;
      accepted += message[18] == 1 ? 1 : 0;
      ++answered;
    });
    EXPECT_TRUE(link.IsOpen() && link.Send(std::vector<std::string>(static_cast<std::size_t>(count), start)));
    EXPECT_TRUE(WaitUntil([&] { return answered.load() == count; }, 60)) << answered.load();
    resident = ResidentKiB(pid);
    link.Close();
    return accepted.load();
  };
  long resident = 0;
  // The first link's thread and buffers are counted before.
  EXPECT_EQ(flood(1, resident), 1);
  const long before = ResidentKiB(pid);
  long during = 0;
  EXPECT_EQ(flood(kStarts, during), 64);
  const long after = ResidentKiB(pid);
  std::printf("pinball-server resident: %ld KiB before, %ld KiB at %d starts, %ld KiB after\n", before,
              during, kStarts, after);
#ifndef PINBALL_UNDER_SANITIZERS
  // A sanitizer's allocator holds freed memory back: only here is the
  // resident size the server's own.
  EXPECT_LT(during - before, kSlackKiB);
  EXPECT_LT(after - before, kSlackKiB);
#endif
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::filesystem::remove_all(folder);
}

// Registrations on one link, the server killed while they come: every
// account it answered signs in after a restart on the same state folder.
TEST(ServerProgram, AKillDuringRegistrationsLosesNoAnsweredAccount) {
#ifdef PINBALL_UNDER_SANITIZERS
  constexpr int kRegistrations = 1500;
#else
  constexpr int kRegistrations = 6000;
#endif
  constexpr std::size_t kKillAt = kRegistrations / 3;
  char folder[] = "/tmp/pinball-server-kill-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string state = std::string(folder) + "/state";
  const std::string log = std::string(folder) + "/server.log";
  // A plain server keeps its accounts in a folder that is there.
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  pid_t pid = -1;
  std::string first;
  ASSERT_TRUE(StartProgram({"--plain", "--state", state, "--log", log}, pid, first));
  int port = GamePortOf(first);
  ASSERT_GT(port, 0) << first;
  struct Answered {
    std::uint64_t user;
    std::string password;
  };
  std::mutex lock;
  std::vector<Answered> answered;
  std::vector<std::string> requests;
  for (int i = 0; i < kRegistrations; ++i)
    requests.push_back(LocalServerTest::RegisterRequest("device-kill-" + std::to_string(i)));
  {
    PlainLink link(port, [&](const std::string& message) {
      LocalServer::Reader in(message);
      in.Uint(1);
      const std::uint64_t result = in.Uint(1);
      const std::uint64_t user = in.Uint(8);
      const std::string password = in.Text(1);
      EXPECT_TRUE(in.ok() && result == 0) << result;
      std::lock_guard<std::mutex> guard(lock);
      answered.push_back({user, password});
      // Killed with registrations still coming.
      if (answered.size() == kKillAt) ::kill(pid, SIGKILL);
    });
    ASSERT_TRUE(link.IsOpen());
    link.Send(requests);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  ASSERT_GE(answered.size(), kKillAt);
  std::printf("%zu of %d registrations answered before the kill\n", answered.size(), kRegistrations);

  ASSERT_TRUE(StartProgram({"--plain", "--state", state, "--log", log}, pid, first));
  port = GamePortOf(first);
  ASSERT_GT(port, 0) << first;
  std::atomic<std::size_t> signedIn{0};
  std::atomic<std::size_t> replies{0};
  {
    PlainLink link(port, [&](const std::string& message) {
      if (message.empty() || message[0] != 'U') return;
      signedIn += message.size() > 1 && message[1] == 0 ? 1 : 0;
      ++replies;
    });
    std::vector<std::string> signIns;
    for (std::size_t i = 0; i < answered.size(); ++i)
      signIns.push_back(LocalServerTest::SigninRequest(answered[i].user, answered[i].password,
                                                       "device-kill-" + std::to_string(i)));
    ASSERT_TRUE(link.IsOpen() && link.Send(signIns));
    EXPECT_TRUE(WaitUntil([&] { return replies.load() == answered.size(); }, 60)) << replies.load();
  }
  EXPECT_EQ(signedIn.load(), answered.size());
  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::filesystem::remove_all(folder);
}

}  // namespace
