// The local servers under abuse from loopback clients: floods, idle and
// slow connections, an endless header. After each, a well-behaved client is
// answered within a second and the server is back to its threads and
// memory. Every loop is bounded in count and every wait in time.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tools/localserver/FrameCodec.h"
#include "tools/localserver/HttpServer.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"
#include "tests/tools/localserver/RealWait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Enough descriptors for both ends of hundreds of loopback connections.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

int ThreadCount() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.' ? 1 : 0;
  ::closedir(tasks);
  return count;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The process's memory mappings: every thread not joined keeps its stack
// mapped, so a server that never joins them grows by one per connection.
int MappingCount() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  int count = 0;
  while (std::getline(maps, line)) ++count;
  return count;
}

// Mappings and resident memory a server may keep after abuse: the
// allocator's per-thread arenas and its cache of thread stacks. A
// sanitizer's allocator keeps freed memory and maps its own regions: there
// only the mappings are compared, with more room.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PINBALL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PINBALL_SANITIZED 1
#endif
#endif
#ifdef PINBALL_SANITIZED
constexpr int kMappingSlack = 2000;
constexpr long kResidentSlackKiB = -1;
#else
constexpr int kMappingSlack = 1000;
constexpr long kResidentSlackKiB = 64 * 1024;
#endif

using LocalServerTest::WaitUntil;

int Connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendText(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Everything until the peer closes, at most `milliseconds`; false when it
// did not close in time.
bool ReadUntilClosed(int fd, std::string& out, int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// One GET; the reply's body or "" when none came within the wait (a second
// unless told: a flood's requests only need an answer, not a quick one).
std::string Get(std::uint16_t port, const std::string& path, int milliseconds = 1000) {
  const int fd = Connect(port);
  if (fd == -1) return std::string();
  std::string reply;
  const bool ok = SendText(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") &&
                  ReadUntilClosed(fd, reply, milliseconds);
  ::close(fd);
  const std::size_t body = reply.find("\r\n\r\n");
  return ok && reply.rfind("HTTP/1.1 200", 0) == 0 && body != std::string::npos ? reply.substr(body + 4)
                                                                               : std::string();
}

class HttpAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    RaiseDescriptorLimit();
    // Long enough that all the abusers of a test are in before the first is
    // cut, also in a slow sanitizer build; short enough to wait for.
    limits.requestSeconds = 2.0;
    server = std::make_unique<LocalServer::HttpServer>(limits);
    server->SetRoute("/ping", {200, "pong", LocalServer::HttpRoute::Mode::Normal, 0, {}});
    ASSERT_EQ(Get(server->Port(), "/ping"), "pong");
    ASSERT_TRUE(WaitUntil([&] { return server->GetOpenCount() == 0; }, 5));
    threads = ThreadCount();
    mappings = MappingCount();
    memory = ResidentKiB();
  }

  // A good client is answered (the wait is bounded only so that a wedged
  // server fails rather than hangs the test: a busy machine may hold a
  // reply for seconds), and the server is back to its threads and (with
  // slack for the allocator) its memory.
  void ExpectRecovered() {
    EXPECT_EQ(Get(server->Port(), "/ping", 30000), "pong");
    EXPECT_TRUE(WaitUntil([&] { return server->GetOpenCount() == 0 && ThreadCount() <= threads; }, 5))
        << server->GetOpenCount() << " open, " << ThreadCount() << " threads, " << threads << " before";
    EXPECT_LT(MappingCount() - mappings, kMappingSlack);
    if (kResidentSlackKiB > 0) {
      EXPECT_LT(ResidentKiB() - memory, kResidentSlackKiB);
    }
  }

  LocalServer::HttpLimits limits;
  std::unique_ptr<LocalServer::HttpServer> server;
  int threads = 0;
  int mappings = 0;
  long memory = 0;
};

TEST_F(HttpAbuse, AFloodOfRequestsLeavesNoThreadBehind) {
  // A server that kept its ended threads unjoined would die near 32,000
  // requests, when their stacks fill the process's mappings; here it would
  // keep one more mapping per request, far past the slack checked at the
  // end. 10,000 requests show it in seconds; under the sanitizers, where a
  // thread costs ten times as much, 4,000 still leave twice the slack.
  constexpr int kClients = 8;
#ifdef PINBALL_SANITIZED
  constexpr int kEach = 500;
#else
  constexpr int kEach = 1250;
#endif
  static_assert(kClients * kEach >= 2 * kMappingSlack);
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      // A busy machine may hold one request past a second; what counts is
      // that every one is answered.
      for (int i = 0; i < kEach; ++i) answered += Get(server->Port(), "/ping", 30000) == "pong" ? 1 : 0;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(answered.load(), kClients * kEach)
      << server->GetRefusedCount() << " refused, " << server->GetRejectedCount() << " rejected";
  ExpectRecovered();
}

TEST_F(HttpAbuse, SlowClientsAreCutAtTheRequestTimeAndOthersServed) {
  // 200 clients sending one byte of a request and then nothing: those over
  // the connection limits are closed at once, the rest when their time is
  // up.
  constexpr int kSlow = 200;
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int fd = Connect(server->Port());
    ASSERT_NE(fd, -1);
    SendText(fd, "G");
    slow.push_back(fd);
  }
  int closed = 0;
  for (int fd : slow) {
    std::string ignored;
    closed += ReadUntilClosed(fd, ignored, 6000) ? 1 : 0;
    ::close(fd);
  }
  EXPECT_EQ(closed, kSlow);
  EXPECT_EQ(server->GetRefusedCount() + server->GetRejectedCount(), kSlow);
  EXPECT_GT(server->GetRefusedCount(), 0);
  EXPECT_LE(server->GetPeakOpenCount(), limits.maxPerAddress);
  ExpectRecovered();
}

TEST_F(HttpAbuse, AnEndlessHeaderIsCutAtItsLimit) {
  const int fd = Connect(server->Port());
  ASSERT_NE(fd, -1);
  ASSERT_TRUE(SendText(fd, "GET /ping HTTP/1.1\r\nX-Long: "));
  // Bounded: the server closes after its limit, long before this ends.
  const std::string piece(4096, 'a');
  std::size_t sent = 0;
  while (sent < 1024 * limits.maxHeadBytes && SendText(fd, piece)) sent += piece.size();
  EXPECT_LT(sent, 1024 * limits.maxHeadBytes);
  std::string reply;
  EXPECT_TRUE(ReadUntilClosed(fd, reply, 1000));
  EXPECT_EQ(reply, "");
  ::close(fd);
  EXPECT_EQ(server->GetRejectedCount(), 1);
  ExpectRecovered();
}

TEST_F(HttpAbuse, ABodyOverItsLimitIsRefusedBeforeItIsRead) {
  const int fd = Connect(server->Port());
  ASSERT_NE(fd, -1);
  ASSERT_TRUE(SendText(fd, "POST /ping HTTP/1.1\r\nContent-Length: " + std::to_string(limits.maxBodyBytes + 1) +
                               "\r\n\r\n"));
  std::string reply;
  EXPECT_TRUE(ReadUntilClosed(fd, reply, 1000));
  EXPECT_EQ(reply, "");
  ::close(fd);
  ExpectRecovered();
}

// A TLS client of the game server that registers and signs in.
class GameClient {
 public:
  GameClient(std::uint16_t port, const std::string& caFile) {
    mContext = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(mContext, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(mContext, SSL_VERIFY_PEER, nullptr);
    mFd = Connect(port);
    // A wedged server fails the sign-in after this bound rather than
    // hanging the test; a busy machine may take seconds to answer.
    if (mFd != -1) {
      timeval bound{30, 0};
      ::setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    }
    mSsl = SSL_new(mContext);
    SSL_set_tlsext_host_name(mSsl, "localhost");
    SSL_set1_host(mSsl, "localhost");
    SSL_set_fd(mSsl, mFd);
    mConnected = mFd != -1 && SSL_connect(mSsl) == 1;
  }
  ~GameClient() {
    SSL_free(mSsl);
    SSL_CTX_free(mContext);
    if (mFd != -1) ::close(mFd);
  }

  // One 'U' request and its reply's payload (letter taken off); empty when
  // none came.
  std::string Ask(const std::string& message) {
    if (!mConnected) return std::string();
    const std::string frame = LocalServer::Frame(message, 1);
    if (SSL_write(mSsl, frame.data(), static_cast<int>(frame.size())) != static_cast<int>(frame.size()))
      return std::string();
    LocalServer::FrameDecoder decoder;
    std::vector<std::string> messages;
    char buffer[4096];
    while (messages.empty()) {
      const int n = SSL_read(mSsl, buffer, sizeof buffer);
      if (n <= 0 || !decoder.Feed(std::string(buffer, static_cast<std::size_t>(n)), messages))
        return std::string();
      // Heartbeats ('E') are not answers.
      std::erase_if(messages, [](const std::string& m) { return m.empty() || m[0] != 'U'; });
    }
    return messages.front().substr(1);
  }

  // Registers the auth id and signs the account in: true when both
  // succeed.
  bool SignIn(const std::string& authID) {
    const std::string registered = Ask(LocalServer::Writer('U')
                                           .Uint(0, 1)
                                           .Uint(16, 1)
                                           .Text1L("guest")
                                           .Text1L("TITLE")
                                           .Uint(9, 1)
                                           .Text1L(authID)
                                           .Text1L("")
                                           .Text2L("{}")
                                           .Uint(5, 1)
                                           .Uint(0, 1)
                                           .bytes);
    LocalServer::Reader reply(registered);
    const auto result = reply.Uint(1);
    const std::uint64_t user = reply.Uint(8);
    const std::string password = reply.Text(1);
    if (!reply.ok() || (result != 0 && result != 64)) return false;
    const std::string signedIn = Ask(LocalServer::Writer('U')
                                         .Uint(1, 1)
                                         .Uint(16, 1)
                                         .Uint(3676, 2)
                                         .Text1L("TITLE")
                                         .Text1L("1")
                                         .Uint(user, 8)
                                         .Text1L(password)
                                         .Text1L("guest")
                                         .Text1L(authID)
                                         .Uint(1, 8)
                                         .Uint(5, 1)
                                         .Text1L("en")
                                         .Uint(9, 1)
                                         .Uint(0, 1)
                                         .Uint(0, 1)
                                         .bytes);
    return !signedIn.empty() && signedIn[0] == 0;
  }

 private:
  SSL_CTX* mContext = nullptr;
  SSL* mSsl = nullptr;
  int mFd = -1;
  bool mConnected = false;
};

class GameServerAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    RaiseDescriptorLimit();
    char folder[] = "/tmp/pinball-abuse-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    mFolder = folder;
    LocalServer::ServerOptions options;
    options.stateFolder = mFolder + "/state";
    // As the HTTP request time above.
    options.limits.handshakeSeconds = 2.0;
    options.limits.idleSeconds = 0.5;
    limits = options.limits;
    server = std::make_unique<LocalServer::Server>(options);
    auto channel = std::make_unique<LocalServer::UserChannel>(*server);
    users = channel.get();
    server->AddHandler(std::move(channel));
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    threads = ThreadCount();
    mappings = MappingCount();
    memory = ResidentKiB();
  }
  void TearDown() override {
    server.reset();
    EXPECT_EQ(std::system(("rm -rf '" + mFolder + "'").c_str()), 0);
  }

  void ExpectRecovered(const std::string& authID) {
    {
      GameClient client(server->GetPort(), server->GetCAFile());
      EXPECT_TRUE(client.SignIn(authID));
      EXPECT_NE(users->GetSignedInUser(server->GetAcceptedCount()), 0u);
    }
    // Gone without signing out: the channel forgets the connection.
    EXPECT_TRUE(WaitUntil([&] { return server->GetOpenCount() == 0 && ThreadCount() <= threads; }, 5))
        << server->GetOpenCount() << " open, " << ThreadCount() << " threads, " << threads << " before";
    EXPECT_EQ(users->GetSessionCount(), 0u);
    EXPECT_LT(MappingCount() - mappings, kMappingSlack);
    if (kResidentSlackKiB > 0) {
      EXPECT_LT(ResidentKiB() - memory, kResidentSlackKiB);
    }
  }

  std::string mFolder;
  LocalServer::ServerLimits limits;
  std::unique_ptr<LocalServer::Server> server;
  LocalServer::UserChannel* users = nullptr;
  int threads = 0;
  int mappings = 0;
  long memory = 0;
};

TEST_F(GameServerAbuse, FiveHundredIdleTLSConnectionsAreClosedAndAGoodClientSignsIn) {
  constexpr int kIdle = 500;
  std::vector<int> idle;
  for (int i = 0; i < kIdle; ++i) {
    const int fd = Connect(server->GetPort());
    ASSERT_NE(fd, -1);
    idle.push_back(fd);
  }
  // No handshake ever starts: over the limits they are closed at once, the
  // rest when the handshake time is up.
  int closed = 0;
  for (int fd : idle) {
    std::string ignored;
    closed += ReadUntilClosed(fd, ignored, 6000) ? 1 : 0;
    ::close(fd);
  }
  EXPECT_EQ(closed, kIdle);
  EXPECT_GT(server->GetRefusedCount(), 0);
  EXPECT_LE(server->GetPeakOpenCount(), limits.maxPerAddress);
  EXPECT_EQ(server->GetLog().Count("handshake failed: handshake: not completed in time") +
                static_cast<std::size_t>(server->GetRefusedCount()),
            static_cast<std::size_t>(kIdle));
  ExpectRecovered("device-idle");
}

TEST_F(GameServerAbuse, AConnectionSilentPastTheIdleTimeIsClosed) {
  GameClient quiet(server->GetPort(), server->GetCAFile());
  ASSERT_TRUE(quiet.SignIn("device-quiet"));
  ASSERT_TRUE(WaitUntil([&] { return server->GetLog().Count("without a byte") == 1; }, 5));
  EXPECT_TRUE(WaitUntil([&] { return users->GetSessionCount() == 0; }, 5));
  ExpectRecovered("device-after-quiet");
}

TEST_F(GameServerAbuse, AFloodOfConnectionsPastTheLimitLeavesTheServerServing) {
  // Plain TCP connections that close at once, many at a time: the server
  // refuses those over its limits and reaps the rest.
  constexpr int kRounds = 4;
  constexpr int kBurst = 300;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int> burst;
    for (int i = 0; i < kBurst; ++i) {
      const int fd = Connect(server->GetPort());
      if (fd != -1) burst.push_back(fd);
    }
    for (int fd : burst) ::close(fd);
  }
  EXPECT_TRUE(WaitUntil([&] { return server->GetAcceptedCount() == kRounds * kBurst; }, 10));
  EXPECT_LE(server->GetPeakOpenCount(), limits.maxPerAddress);
  ExpectRecovered("device-flood");
}

}  // namespace
