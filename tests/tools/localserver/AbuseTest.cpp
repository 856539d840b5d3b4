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

#include <algorithm>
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

#include "tests/tools/localserver/RealWait.h"
#include "tests/tools/localserver/UserRequests.h"
#include "tools/localserver/FrameCodec.h"
#include "tools/localserver/HttpServer.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"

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

// A connection to the port on 127.0.0.1, from the address `from` when one
// is given (any 127.x: another address to the server), or on ::1 when
// `from` is "::1"; -1 when it cannot be made.
int Connect(std::uint16_t port, const std::string& from = std::string()) {
  const bool v6 = from == "::1";
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd == -1) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in6 address6{};
  address6.sin6_family = AF_INET6;
  address6.sin6_port = htons(port);
  address6.sin6_addr = in6addr_loopback;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  const bool bound = v6 || from.empty() ||
                     (::inet_pton(AF_INET, from.c_str(), &source.sin_addr) == 1 &&
                      ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0);
  const bool connected =
      bound && (v6 ? ::connect(fd, reinterpret_cast<sockaddr*>(&address6), sizeof address6)
                   : ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address)) == 0;
  if (!connected) {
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
  // 200 clients sending one byte of a request and then nothing: past the
  // connection limits each new one closes the oldest at once, the last ones
  // are closed when their time is up.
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
  EXPECT_EQ(server->GetRefusedCount() + server->GetRejectedCount() + server->GetEvictedCount(), kSlow);
  EXPECT_GT(server->GetEvictedCount(), 0);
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

// Slow clients filling the connection limit: each newcomer closes the
// oldest one still sending its request, long before the request time; a
// connection being answered is never closed for room, and when all are,
// the newcomer is refused.
TEST(HttpLimitsTest, SlowClientsAtTheLimitMakeRoomAndAnsweredOnesStay) {
  RaiseDescriptorLimit();
  LocalServer::HttpLimits limits;
  limits.maxConnections = 8;
  limits.maxPerAddress = 6;
  // Far beyond the test's waits: only making room can answer the client.
  limits.requestSeconds = 600.0;
  LocalServer::HttpServer server(limits);
  server.SetRoute("/ping", {200, "pong", LocalServer::HttpRoute::Mode::Normal, 0, {}});
  server.SetRoute("/held", {200, "held", LocalServer::HttpRoute::Mode::Hold, 0, {}});

  std::vector<int> slow;
  for (int i = 0; i < limits.maxPerAddress; ++i) {
    const int fd = Connect(static_cast<std::uint16_t>(server.Port()));
    ASSERT_NE(fd, -1);
    ASSERT_TRUE(SendText(fd, "GET /pi"));
    slow.push_back(fd);
  }
  ASSERT_TRUE(WaitUntil([&] { return server.GetOpenCount() == limits.maxPerAddress; }, 30));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      // The limit filled again.
      const int fd = Connect(static_cast<std::uint16_t>(server.Port()));
      ASSERT_NE(fd, -1);
      ASSERT_TRUE(SendText(fd, "GET /pi"));
      slow.push_back(fd);
      ASSERT_TRUE(WaitUntil([&] { return server.GetOpenCount() == limits.maxPerAddress; }, 30));
    }
    EXPECT_EQ(Get(static_cast<std::uint16_t>(server.Port()), "/ping", 30000), "pong");
    EXPECT_EQ(server.GetEvictedCount(), round + 1);
    // The oldest went, not a newer one.
    std::string ignored;
    EXPECT_TRUE(ReadUntilClosed(slow[static_cast<std::size_t>(round)], ignored, 30000));
    pollfd entry{slow[static_cast<std::size_t>(round) + 1], POLLIN, 0};
    EXPECT_EQ(::poll(&entry, 1, 0), 0) << "the next one is still open";
  }
  EXPECT_EQ(server.GetRefusedCount(), 0);
  EXPECT_EQ(server.GetRejectedCount(), 0);
  for (int fd : slow) ::close(fd);
  ASSERT_TRUE(WaitUntil([&] { return server.GetOpenCount() == 0; }, 30));

  // Requests being answered fill the limit: they stay, the newcomer goes.
  std::vector<int> held;
  for (int i = 0; i < limits.maxPerAddress; ++i) {
    const int fd = Connect(static_cast<std::uint16_t>(server.Port()));
    ASSERT_NE(fd, -1);
    ASSERT_TRUE(SendText(fd, "GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    held.push_back(fd);
  }
  ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 2u + held.size(); }, 30));
  EXPECT_EQ(Get(static_cast<std::uint16_t>(server.Port()), "/ping", 30000), "");
  EXPECT_EQ(server.GetRefusedCount(), 1);
  EXPECT_EQ(server.GetEvictedCount(), 2);
  server.Release();
  for (int fd : held) {
    std::string reply;
    EXPECT_TRUE(ReadUntilClosed(fd, reply, 30000));
    EXPECT_NE(reply.find("\r\n\r\nheld"), std::string::npos) << reply;
    ::close(fd);
  }
}

// What the server keeps of the requests it read: no body unless a test
// asks, and never more than its size, however large the bodies.
TEST(HttpLimitsTest, PostedBodiesAreKeptOnlyWhenAskedAndTheRecordIsBounded) {
  const std::string body(LocalServer::HttpLimits().maxBodyBytes, 'b');
  const auto post = [&](LocalServer::HttpServer& server) {
    const int fd = Connect(static_cast<std::uint16_t>(server.Port()));
    std::string reply;
    const bool sent =
        fd != -1 && SendText(fd, "POST /ping HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                                     "\r\n\r\n" + body);
    const bool closed = sent && ReadUntilClosed(fd, reply, 30000);
    if (fd != -1) ::close(fd);
    return closed && reply.rfind("HTTP/1.1 200", 0) == 0;
  };
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    LocalServer::HttpServer server;
    server.SetRoute("/ping", {200, "pong", LocalServer::HttpRoute::Mode::Normal, 0, {}});
    std::atomic<std::size_t> seen{0};
    // What is read goes to the observer and the route whole.
    server.SetRequestObserver([&](const LocalServer::HttpRequest& request) { seen = request.body.size(); });
    if (keep) server.KeepBodies();
    constexpr int kPosts = 4;
    for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(post(server));
    EXPECT_EQ(seen.load(), body.size());
    const std::vector<LocalServer::HttpRequest> kept = server.Requests();
    ASSERT_FALSE(kept.empty());
    std::size_t bytes = 0;
    for (const LocalServer::HttpRequest& request : kept) {
      bytes += request.body.size();
      EXPECT_EQ(request.method, "POST");
      EXPECT_EQ(request.headers.at("content-length"), std::to_string(body.size()));
    }
    if (keep) {
      // The last one always, the older ones while they fit.
      EXPECT_EQ(kept.back().body, body);
      EXPECT_LE(bytes, LocalServer::HttpServer::kKeptBytes);
      EXPECT_LT(kept.size(), static_cast<std::size_t>(kPosts));
    } else {
      EXPECT_EQ(bytes, 0u);
      EXPECT_EQ(kept.size(), static_cast<std::size_t>(kPosts));
    }
  }
}

// A TLS client of the game server that registers and signs in.
class GameClient {
 public:
  // From the address `from` (see Connect).
  GameClient(std::uint16_t port, const std::string& caFile, const std::string& serverName = "localhost",
             const std::string& from = std::string()) {
    mContext = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(mContext, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(mContext, SSL_VERIFY_PEER, nullptr);
    mFd = Connect(port, from);
    // A wedged server fails the sign-in after this bound rather than
    // hanging the test; a busy machine may take seconds to answer.
    if (mFd != -1) {
      timeval bound{30, 0};
      ::setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    }
    mSsl = SSL_new(mContext);
    SSL_set_tlsext_host_name(mSsl, serverName.c_str());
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
    const std::vector<std::string> replies = AskAll({message}, 'U');
    return replies.empty() ? std::string() : replies.front().substr(1);
  }

  // Sends the messages at once and reads as many replies of the letter
  // (whole, letter first); fewer when the link ended first.
  std::vector<std::string> AskAll(const std::vector<std::string>& sent, char letter) {
    std::vector<std::string> replies;
    if (!mConnected) return replies;
    std::string frames;
    for (const std::string& message : sent) frames += LocalServer::Frame(message, 1);
    if (SSL_write(mSsl, frames.data(), static_cast<int>(frames.size())) != static_cast<int>(frames.size()))
      return replies;
    char buffer[16384];
    while (replies.size() < sent.size()) {
      const int n = SSL_read(mSsl, buffer, sizeof buffer);
      std::vector<std::string> messages;
      if (n <= 0 || !mDecoder.Feed(std::string(buffer, static_cast<std::size_t>(n)), messages)) break;
      // Heartbeats ('E') are not answers.
      for (std::string& m : messages)
        if (!m.empty() && m[0] == letter) replies.push_back(std::move(m));
    }
    return replies;
  }

  bool IsConnected() const { return mConnected; }

  // Writes bytes as they are: a piece of a frame, or nothing useful.
  bool SendRaw(const std::string& bytes) {
    return mConnected &&
           SSL_write(mSsl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
  }

  // True once the server closed the link, waiting at most `milliseconds`
  // (heartbeats that come meanwhile are passed over).
  bool ClosedWithin(int milliseconds) {
    if (!mConnected) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    char buffer[4096];
    for (;;) {
      if (SSL_pending(mSsl) == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{mFd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
      }
      if (SSL_read(mSsl, buffer, sizeof buffer) <= 0) return true;
    }
  }

  // Registers the auth id and signs the account in: true when both
  // succeed.
  bool SignIn(const std::string& authID) { return SignInResult(authID) == 0; }

  // The same, answering the sign-in's result; -1 when the registration
  // failed or no answer came.
  int SignInResult(const std::string& authID) {
    const std::string registered = Ask(LocalServerTest::RegisterRequest(authID));
    LocalServer::Reader reply(registered);
    const auto result = reply.Uint(1);
    const std::uint64_t user = reply.Uint(8);
    const std::string password = reply.Text(1);
    if (!reply.ok() || (result != 0 && result != 64)) return -1;
    const std::string signedIn = Ask(LocalServerTest::SigninRequest(user, password, authID));
    return signedIn.empty() ? -1 : static_cast<unsigned char>(signedIn[0]);
  }

  // A keep-alive, which has no answer.
  bool KeepAlive() { return SendRaw(LocalServer::Frame(LocalServer::Writer('U').Uint(2, 1).bytes, 1)); }

 private:
  SSL_CTX* mContext = nullptr;
  SSL* mSsl = nullptr;
  int mFd = -1;
  bool mConnected = false;
  LocalServer::FrameDecoder mDecoder;
};

class GameServerAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalServer::ServerLimits chosen;
    // As the HTTP request time above.
    chosen.handshakeSeconds = 2.0;
    chosen.idleSeconds = 0.5;
    Start(chosen);
  }
  // On the test's clock (serverNow) when asked, else the steady one.
  void Start(const LocalServer::ServerLimits& chosen, bool drivenClock = false) {
    RaiseDescriptorLimit();
    char folder[] = "/tmp/pinball-abuse-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    mFolder = folder;
    LocalServer::ServerOptions options;
    options.stateFolder = mFolder + "/state";
    options.limits = chosen;
    if (drivenClock) options.clock = [this] { return serverNow.load(); };
    limits = options.limits;
    server = std::make_unique<LocalServer::Server>(options);
    auto channel = std::make_unique<LocalServer::UserChannel>(*server);
    users = channel.get();
    server->AddHandler(std::move(channel));
    auto transactionChannel = std::make_unique<LocalServer::TransactionChannel>(*server);
    transactions = transactionChannel.get();
    server->AddHandler(std::move(transactionChannel));
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    threads = ThreadCount();
    mappings = MappingCount();
    memory = ResidentKiB();
  }
  void TearDown() override {
    server.reset();
    if (!mFolder.empty()) {
      EXPECT_EQ(std::system(("rm -rf '" + mFolder + "'").c_str()), 0);
    }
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

  // Sends a keep-alive on the link and waits until the server has read it.
  void KeepAlive(GameClient& client) {
    const std::size_t before = server->GetLog().Count("U 2 keep-alive");
    ASSERT_TRUE(client.KeepAlive());
    ASSERT_TRUE(WaitUntil([&] { return server->GetLog().Count("U 2 keep-alive") > before; }, 30));
  }

  std::string mFolder;
  std::atomic<double> serverNow{0.0};
  LocalServer::ServerLimits limits;
  std::unique_ptr<LocalServer::Server> server;
  LocalServer::UserChannel* users = nullptr;
  LocalServer::TransactionChannel* transactions = nullptr;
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
  // No handshake ever starts: past the limits each new one closes the
  // oldest at once, the last ones are closed when the handshake time is up.
  int closed = 0;
  for (int fd : idle) {
    std::string ignored;
    closed += ReadUntilClosed(fd, ignored, 6000) ? 1 : 0;
    ::close(fd);
  }
  EXPECT_EQ(closed, kIdle);
  EXPECT_GT(server->GetEvictedCount(), 0);
  EXPECT_EQ(server->GetRefusedCount(), 0);
  EXPECT_LE(server->GetPeakOpenCount(), limits.maxPerAddress);
  EXPECT_EQ(server->GetLog().Count("closed to make room"),
            static_cast<std::size_t>(server->GetEvictedCount()));
  EXPECT_EQ(server->GetLog().Count("handshake failed: handshake: not completed in time") +
                static_cast<std::size_t>(server->GetEvictedCount()),
            static_cast<std::size_t>(kIdle));
  ExpectRecovered("device-idle");
}

TEST_F(GameServerAbuse, AConnectionSilentPastTheIdleTimeIsClosed) {
  GameClient quiet(server->GetPort(), server->GetCAFile());
  ASSERT_TRUE(quiet.SignIn("device-quiet"));
  ASSERT_TRUE(WaitUntil([&] { return server->GetLog().Count("without a message") == 1; }, 5));
  EXPECT_TRUE(WaitUntil([&] { return users->GetSessionCount() == 0; }, 5));
  ExpectRecovered("device-after-quiet");
}

TEST_F(GameServerAbuse, AFloodOfConnectionsPastTheLimitLeavesTheServerServing) {
  // Plain TCP connections that close at once, many at a time: past its
  // limits the server closes the oldest to make room and reaps the rest.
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

// The same server with its limits chosen per test.
class GameServerLimits : public GameServerAbuse {
 protected:
  void SetUp() override {}
  // Eight links from one address, twelve in all; the times far beyond the
  // test, so that only the limits close a link.
  void StartSmall(bool drivenClock = false) {
    LocalServer::ServerLimits chosen;
    chosen.maxConnections = 12;
    chosen.maxPerAddress = 8;
    chosen.messageSeconds = 600.0;
    chosen.idleSeconds = 600.0;
    Start(chosen, drivenClock);
  }
};

// A link that trickles bytes (of a frame, or nothing after its handshake)
// is closed at the message time although bytes keep coming; one that sends
// whole messages all along stays for twice that time and more.
TEST_F(GameServerLimits, ALinkThatTricklesBytesIsClosedAtTheMessageTime) {
  LocalServer::ServerLimits chosen;
  chosen.messageSeconds = 1.0;
  // Far beyond the test: only the message time closes a link here.
  chosen.idleSeconds = 600.0;
  Start(chosen);
  GameClient trickling(server->GetPort(), server->GetCAFile());
  GameClient silent(server->GetPort(), server->GetCAFile());
  GameClient whole(server->GetPort(), server->GetCAFile());
  ASSERT_TRUE(trickling.IsConnected() && silent.IsConnected() && whole.IsConnected());
  // The head of the largest frame, then its bytes, far fewer than it needs.
  const std::string stream = std::string("\xff\xff\x00", 3) + std::string(200, 'x');
  const std::string keepAlive = LocalServer::Frame(LocalServer::Writer('U').Uint(2, 1).bytes, 1);
  int trickled = 0;
  int keptAlive = 0;
  bool trickleClosed = false;
  bool wholeClosed = false;
  // A byte and a whole message every 150 ms for twice the message time.
  const auto until = Clock::now() + std::chrono::milliseconds(2000);
  while (!wholeClosed && Clock::now() < until) {
    if (!trickleClosed)
      trickled += trickling.SendRaw(stream.substr(static_cast<std::size_t>(trickled), 1)) ? 1 : 0;
    keptAlive += whole.SendRaw(keepAlive) ? 1 : 0;
    wholeClosed = whole.ClosedWithin(150);
    trickleClosed = trickleClosed || trickling.ClosedWithin(0);
  }
  EXPECT_TRUE(trickleClosed);
  EXPECT_FALSE(wholeClosed);
  // Bytes kept coming, a byte every 150 ms up to the message time.
  EXPECT_GE(trickled, 3);
  EXPECT_TRUE(silent.ClosedWithin(10000));
  EXPECT_EQ(server->GetLog().Count("closed: no whole message within 1 s"), 2u);
  EXPECT_EQ(server->GetLog().Count("(0 bytes of one)"), 1u) << "the silent one";
  // The one sending whole messages goes on, and signs in.
  EXPECT_GE(keptAlive, 10);
  EXPECT_TRUE(WaitUntil(
      [&] { return server->GetLog().Count("U 2 keep-alive") == static_cast<std::size_t>(keptAlive); }, 10));
  EXPECT_TRUE(whole.SignIn("device-whole"));
}

// Links that never sign in fill the limit from one address: a player who
// comes then signs in (the oldest of them makes room), and stays signed in
// while more of them come.
TEST_F(GameServerLimits, TricklingLinksAtTheLimitMakeRoomForAPlayerWhoSignsIn) {
  StartSmall();
  const LocalServer::ServerLimits& chosen = limits;
  std::vector<std::unique_ptr<GameClient>> trickling;
  const auto trickle = [&] {
    trickling.push_back(std::make_unique<GameClient>(server->GetPort(), server->GetCAFile()));
    return trickling.back()->IsConnected() && trickling.back()->SendRaw(std::string(1, '\x01'));
  };
  for (int i = 0; i < chosen.maxPerAddress; ++i) ASSERT_TRUE(trickle());
  ASSERT_TRUE(WaitUntil([&] { return server->GetOpenCount() == chosen.maxPerAddress; }, 30));
  {
    GameClient player(server->GetPort(), server->GetCAFile());
    ASSERT_TRUE(player.SignIn("device-player"));
    EXPECT_EQ(server->GetEvictedCount(), 1);
    EXPECT_TRUE(trickling[0]->ClosedWithin(30000));
    // As many again: each closes the oldest link not signed in.
    for (int i = 0; i < chosen.maxPerAddress; ++i) ASSERT_TRUE(trickle());
    EXPECT_EQ(server->GetEvictedCount(), 1 + chosen.maxPerAddress);
    for (int i = 1; i <= chosen.maxPerAddress; ++i)
      EXPECT_TRUE(trickling[static_cast<std::size_t>(i)]->ClosedWithin(30000)) << i;
    EXPECT_TRUE(player.SignIn("device-player")) << "the player's link is still open";
    EXPECT_EQ(server->GetRefusedCount(), 0);
    EXPECT_LE(server->GetPeakOpenCount(), chosen.maxPerAddress);
    EXPECT_TRUE(WaitUntil(
        [&] {
          return server->GetLog().Count("closed to make room") ==
                 static_cast<std::size_t>(1 + chosen.maxPerAddress);
        },
        30));
  }
  trickling.clear();
  ExpectRecovered("device-after-trickle");
}

// One account signs in on link after link from one address, thrice the
// address's slots: it holds a few, the others are refused with 69 (on which
// the game stops reconnecting) and closed, so the address never fills and a
// player signs in. Once the account's links fall silent past the dead time,
// a new sign-in closes the one silent longest, and only a dead one.
TEST_F(GameServerLimits, OneAccountHoldsAFewLinksAndGivesUpOnlyADeadOne) {
  StartSmall(true);
  const int links = 3 * limits.maxPerAddress;
  const int kept = limits.maxSessionsPerAccount;
  ASSERT_GE(kept, 4);
  ASSERT_LT(kept, limits.maxPerAddress);
  const auto connect = [&] { return std::make_unique<GameClient>(server->GetPort(), server->GetCAFile()); };
  std::vector<std::unique_ptr<GameClient>> hog;
  for (int i = 0; i < links; ++i) {
    hog.push_back(connect());
    const int result = hog.back()->SignInResult("device-hog");
    if (i < kept) {
      ASSERT_EQ(result, 0) << i;
    } else {
      ASSERT_EQ(result, 69) << i;
      ASSERT_TRUE(hog.back()->ClosedWithin(30000)) << i;
    }
  }
  GameClient player(server->GetPort(), server->GetCAFile());
  ASSERT_TRUE(player.SignIn("device-player"));
  for (int i = 0; i < kept; ++i) EXPECT_FALSE(hog[static_cast<std::size_t>(i)]->ClosedWithin(0)) << i;

  // Links 0 and 2 stay silent; link 1 speaks halfway, link 3 at the end.
  serverNow = limits.deadSeconds / 2;
  KeepAlive(*hog[1]);
  serverNow = limits.deadSeconds + 1;
  KeepAlive(*hog[3]);
  // Dead: link 0 (the older of the two silent longest), then link 2.
  for (const std::size_t dead : {0u, 2u}) {
    SCOPED_TRACE(dead);
    hog.push_back(connect());
    EXPECT_EQ(hog.back()->SignInResult("device-hog"), 0);
    EXPECT_TRUE(hog[dead]->ClosedWithin(30000));
  }
  // Link 1 spoke within the dead time: the account's next sign-in is refused.
  hog.push_back(connect());
  EXPECT_EQ(hog.back()->SignInResult("device-hog"), 69);
  EXPECT_TRUE(hog.back()->ClosedWithin(30000));
  for (const std::size_t live : {1u, 3u}) EXPECT_FALSE(hog[live]->ClosedWithin(0)) << live;
  EXPECT_TRUE(player.SignIn("device-player")) << "the player's silent link is another account's";

  EXPECT_EQ(server->GetRefusedCount(), 0);
  EXPECT_EQ(server->GetLog().Count(" -> 69"), static_cast<std::size_t>(links - kept + 1));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return server->GetLog().Count("closed: its account signed in on another connection") == 2u &&
               users->GetSessionCount() == static_cast<std::size_t>(kept + 1);
      },
      30))
      << users->GetSessionCount() << " sessions";
  EXPECT_EQ(server->GetLog().Count("closed to make room"), 0u);
  hog.clear();
}

// Two games signed in to one account, each keeping its link alive and
// signing in again now and then, each reconnecting and signing in at once
// when its link is closed, as the game does: over 20 s of the server's clock
// both stay signed in on their first links, and neither closes the other.
TEST_F(GameServerLimits, TwoLiveClientsOfOneAccountBothStaySignedIn) {
  StartSmall(true);
  struct Twin {
    std::unique_ptr<GameClient> client;
    int signIns = 0;
    bool refused = false;
  };
  Twin twins[2];
  const auto signIn = [&](Twin& twin, bool reconnect) {
    if (reconnect) twin.client = std::make_unique<GameClient>(server->GetPort(), server->GetCAFile());
    ++twin.signIns;
    const int result = twin.client->SignInResult("device-twin");
    // The game stops reconnecting on 69.
    twin.refused = result == 69;
    return result;
  };
  for (Twin& twin : twins) ASSERT_EQ(signIn(twin, true), 0);
  for (int second = 1; second <= 20; ++second) {
    serverNow = second;
    for (std::size_t i = 0; i < std::size(twins); ++i) {
      Twin& twin = twins[i];
      if (twin.refused) continue;
      // A link closed for the other's sign-in is seen closing here within
      // milliseconds: the sign-ins are answered before the loop goes on.
      if (twin.client->ClosedWithin(10)) {
        signIn(twin, true);
        continue;
      }
      // Keep-alives every 10 s, the twins 5 s apart; a sign-in again on
      // the same link at 7 s and 17 s.
      if ((second + 5 * static_cast<int>(i)) % 10 == 0) KeepAlive(*twin.client);
      if (second % 10 == 7) {
        EXPECT_EQ(signIn(twin, false), 0) << second;
      }
    }
  }
  for (const Twin& twin : twins) {
    EXPECT_FALSE(twin.refused);
    EXPECT_EQ(twin.signIns, 3) << "one sign-in, two again on its link";
    EXPECT_FALSE(twin.client->ClosedWithin(0));
  }
  EXPECT_EQ(server->GetAcceptedCount(), 2);
  EXPECT_EQ(server->GetLog().Count("closed: its account signed in on another connection"), 0u);
  EXPECT_EQ(users->GetSessionCount(), 2u);
  const int first = 1;
  EXPECT_NE(users->GetSignedInUser(first), 0u);
  EXPECT_EQ(users->GetSignedInUser(first + 1), users->GetSignedInUser(first));
}

// 256 fresh guests, one link each, take every slot: 192 from 127.0.0.1, the
// rest from other 127.x addresses. An account registered before them still
// signs in, from 127.0.0.1 and from ::1: the newest guest's link there
// makes room. A guest newer than all gets 69 and its link goes.
TEST_F(GameServerLimits, FreshGuestsInEverySlotKeepNoOlderAccountOut) {
  Start(LocalServer::ServerLimits());
  {
    GameClient older(server->GetPort(), server->GetCAFile());
    ASSERT_TRUE(older.SignIn("device-older"));
  }
  ASSERT_TRUE(WaitUntil([&] { return server->GetOpenCount() == 0; }, 30));
  const int perAddress = limits.maxPerAddress;
  const int guestCount = limits.maxConnections;
  ASSERT_LT(perAddress, guestCount);
  const auto source = [&](int guest) {
    return guest < perAddress ? std::string("127.0.0.1") : "127.0.0." + std::to_string(2 + guest % 4);
  };
  std::vector<std::unique_ptr<GameClient>> guests;
  for (int i = 0; i < guestCount; ++i) {
    guests.push_back(
        std::make_unique<GameClient>(server->GetPort(), server->GetCAFile(), "localhost", source(i)));
    ASSERT_TRUE(guests.back()->SignIn("device-guest-" + std::to_string(i))) << i;
  }
  ASSERT_TRUE(WaitUntil([&] { return server->GetOpenCount() == guestCount; }, 30));

  // The newest guest from 127.0.0.1 makes room there; from ::1, where the
  // address has room but the server has none, the newest of all.
  struct Case {
    const char* from;
    std::size_t closed;
  };
  std::vector<Case> cases = {{"127.0.0.1", static_cast<std::size_t>(perAddress - 1)}};
  if (server->ListensOnIPv6()) cases.push_back({"::1", static_cast<std::size_t>(guestCount - 1)});
  std::vector<std::unique_ptr<GameClient>> olders;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    olders.push_back(
        std::make_unique<GameClient>(server->GetPort(), server->GetCAFile(), "localhost", c.from));
    EXPECT_TRUE(olders.back()->SignIn("device-older"));
    EXPECT_TRUE(guests[c.closed]->ClosedWithin(30000));
  }
  EXPECT_TRUE(WaitUntil(
      [&] { return server->GetLog().Count("closed to make room for an older account") == cases.size(); },
      30));
  for (const int stays : {0, perAddress - 2, guestCount - 2})
    EXPECT_FALSE(guests[static_cast<std::size_t>(stays)]->ClosedWithin(0)) << stays;

  // The newest account makes room for none, from a full address or not.
  for (const char* from : {"127.0.0.1", "127.0.0.9"}) {
    SCOPED_TRACE(from);
    GameClient fresh(server->GetPort(), server->GetCAFile(), "localhost", from);
    EXPECT_EQ(fresh.SignInResult(std::string("device-fresh-") + from), 69);
    EXPECT_TRUE(fresh.ClosedWithin(30000));
  }
  for (const auto& older : olders) EXPECT_TRUE(older->SignIn("device-older")) << "still signed in";
  EXPECT_EQ(server->GetRefusedCount(), 0);
  EXPECT_EQ(server->GetLog().Count("closed to make room for an older account"), cases.size());
  // The newcomers waited in the reserve: past the limit, by no more than it.
  EXPECT_GT(server->GetPeakOpenCount(), limits.maxConnections);
  EXPECT_LE(server->GetPeakOpenCount(), limits.maxConnections + limits.reserveConnections);
}

// Starts of transactions past a link's bound are refused, on a link signed
// in or not; a finished one makes room, and so does one answered on a link
// not signed in (whose client never finishes it). A closed link's go.
TEST_F(GameServerAbuse, ALinkHoldsABoundedNumberOfOpenTransactions) {
  const std::size_t bound = LocalServer::TransactionChannel::kMaxOpenPerLink;
  const std::string start = LocalServer::Writer('T').Uint(0, 1).Uint(7, 8).bytes;
  struct Started {
    std::size_t accepted = 0;
    std::size_t refused = 0;
    std::uint64_t id = 0;
    std::uint64_t nonce = 0;
  };
  const auto starts = [&](GameClient& client, std::size_t count) {
    Started out;
    for (const std::string& reply : client.AskAll(std::vector<std::string>(count, start), 'T')) {
      LocalServer::Reader in(reply);
      in.Uint(2);
      const std::uint64_t id = in.Uint(8);
      const std::uint64_t nonce = in.Uint(8);
      const bool accepted = in.Uint(1) == 1;
      EXPECT_TRUE(in.ok() && in.Remaining() == 0);
      out.accepted += accepted ? 1 : 0;
      out.refused += accepted ? 0 : 1;
      if (accepted) {
        out.id = id;
        out.nonce = nonce;
      } else {
        EXPECT_EQ(id, 0u);
      }
    }
    return out;
  };
  const auto header = [](int command, const Started& started) {
    return LocalServer::Writer('T')
        .Uint(static_cast<std::uint64_t>(command), 1)
        .Uint(started.id, 8)
        .Uint(started.nonce, 8)
        .Uint('Q', 1);
  };
  for (const bool signIn : {false, true}) {
    SCOPED_TRACE(signIn ? "signed in" : "not signed in");
    {
      GameClient client(server->GetPort(), server->GetCAFile());
      const int session = server->GetAcceptedCount();
      if (signIn) {
        ASSERT_TRUE(client.SignIn("device-starts"));
      }
      const Started first = starts(client, 3 * bound);
      EXPECT_EQ(first.accepted, bound);
      EXPECT_EQ(first.refused, 2 * bound);
      EXPECT_EQ(transactions->GetOpenTransactionCount(session), bound);
      // A finish makes room for one more.
      ASSERT_TRUE(client.SendRaw(LocalServer::Frame(header(2, first).bytes, 1)));
      const Started second = starts(client, 2);
      EXPECT_EQ(second.accepted, 1u);
      EXPECT_EQ(second.refused, 1u);
      // A request answered: forgotten when the client will not finish it.
      const std::vector<std::string> answer = client.AskAll({header(1, second).bytes}, 'T');
      ASSERT_EQ(answer.size(), 1u);
      EXPECT_EQ(static_cast<unsigned char>(answer[0][18]), 0u) << "answered as scripted";
      EXPECT_EQ(transactions->GetOpenTransactionCount(session), signIn ? bound : bound - 1);
    }
    EXPECT_TRUE(WaitUntil([&] { return transactions->GetOpenTransactionCount() == 0; }, 10));
  }
}

// What a client chose (the server name it asked for in TLS, a message's
// letter) reaches the log escaped: one line each, no control byte in any.
TEST_F(GameServerAbuse, AServerNameAndLettersOfControlBytesStayOneEscapedLineEach) {
  GameClient client(server->GetPort(), server->GetCAFile(),
                    "localhost\n[1] U 1 sign-in user=1 -> 0\x1b]0;owned\x07");
  ASSERT_TRUE(client.IsConnected());
  for (const char letter : {'\n', '\r', '\x1b', '\x7f'})
    ASSERT_TRUE(client.SendRaw(LocalServer::Frame(std::string(1, letter) + "]0;x\x07\n", 1)));
  // Answered after the letters: they are logged by then.
  ASSERT_TRUE(client.SignIn("device-escaped"));
  std::size_t signIns = 0;
  for (const std::string& line : server->GetLog().GetLines()) {
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    })) << line;
    // "[N] U 1 sign-in ...": a line of its own.
    const std::size_t at = line.find("] U 1 sign-in");
    signIns += at != std::string::npos && at == line.find(']') ? 1 : 0;
  }
  EXPECT_EQ(signIns, 1u) << "only the real one";
  EXPECT_EQ(server->GetLog().Count(
                "] connected over TLS as localhost\\x0a[1] U 1 sign-in user=1 -> 0\\x1b]0;owned\\x07"),
            1u);
  for (const char* shown : {"\\x0a", "\\x0d", "\\x1b", "\\x7f"})
    EXPECT_EQ(server->GetLog().Count(std::string("] ") + shown + " unhandled, 6 bytes"), 1u) << shown;
}

}  // namespace
