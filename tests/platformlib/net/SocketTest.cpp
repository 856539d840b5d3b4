/*
 * Tests the platform socket layer: splitting and range-checking of "host:port" text, address
 * resolution, and the NetPending, NetDone, NetFailed and NetClosed results of SocketBase's
 * connect, send, receive and close. Real loopback sockets made with plain POSIX calls act as the
 * other end, so each result comes from the kernel. Listener supplies a bound port whose accepted
 * descriptor the test drives directly, and Settle waits for a connect to finish.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "platformlib/net/Socket.h"

namespace {

using namespace PlatformLib;

// Null data becomes an empty string, so an unset result compares equal to "".
std::string Text(const Jy::PureString& s) {
  return s.data == nullptr ? std::string() : std::string(s.data, static_cast<std::size_t>(s.length));
}

// A listening IPv4 socket on the loopback interface.
struct Listener {
  // Binds to port zero so the kernel picks a free port, then reads the chosen port back.
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(fd, 4);
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd); }
  IPNetworkAddress Address() const {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.sin_port = htons(port);
    IPNetworkAddress address;
    address.Set(reinterpret_cast<const sockaddr*>(&v4), sizeof(v4));
    return address;
  }
  int Accept() const { return ::accept(fd, nullptr, nullptr); }
  int fd;
  std::uint16_t port;
};

// Polls the socket's connect result on the real clock; a connect on the
// loopback interface settles within milliseconds.
std::int32_t Settle(SocketBase& socket) {
  // Waits at most five seconds in 1 ms steps and returns NetPending if the connect has not settled
  // by then.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::int32_t result = NetPending;
  while ((result = socket.IsConnected()) == NetPending && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return result;
}

TEST(AddressTest, SplitsHostAndService) {
  struct Case {
    const char* text;
    const char* host;
    const char* service;
  };
  // Splitting is at the last colon, so unbracketed "::1" gives host ":" and service "1"; text
  // without a port gives service "0".
  const Case cases[] = {
      {"localhost:3676", "localhost", "3676"}, {"[::1]:80", "::1", "80"}, {"[::1]", "::1", "0"},
      {"localhost", "localhost", "0"},         {"::1", ":", "1"},         {"", "", "0"},
  };
  for (const Case& c : cases) {
    Jy::String host;
    Jy::String service;
    SocketBase::SplitAddress(c.text, host, service);
    EXPECT_EQ(Text(host), c.host) << c.text;
    EXPECT_EQ(Text(service), c.service) << c.text;
  }
}

// A port is a decimal number from 1 to 65535, as the resolver reads it; any
// other is refused before a lookup, which would keep its low 16 bits.
TEST(AddressTest, APortOutsideItsRangeIsRefusedBeforeAnyLookup) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Leading zeros are still decimal, so "080" is accepted and "00065536" reads as 65536; 65627 is
  // refused although its low 16 bits would be 91, and sign or hex forms are refused as
  // non-numbers.
  const Case cases[] = {
      {"localhost:1", ""},
      {"localhost:65535", ""},
      {"[::1]:080", ""},
      {"127.0.0.1:65627", "port 65627 is outside 1..65535"},
      {"127.0.0.1:4294967387", "port 4294967387 is outside 1..65535"},
      {"127.0.0.1:0", "port 0 is outside 1..65535"},
      {"127.0.0.1:00065536", "port 65536 is outside 1..65535"},
      {"h:1234567890123456789012345", "its port of 25 digits is outside 1..65535"},
      {"127.0.0.1", "it names no port"},
      {"[::1]", "it names no port"},
      {"", "it names no port"},
      {"h:", "its port is not a number from 1 to 65535"},
      {"h:http", "its port is not a number from 1 to 65535"},
      {"h:-80", "its port is not a number from 1 to 65535"},
      {"h:+80", "its port is not a number from 1 to 65535"},
      {"h:0x50", "its port is not a number from 1 to 65535"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(SocketBase::PortRefusal(c.text)), c.why) << c.text;
    // Accepted texts skip the lookup check; every refused one must also fail ResolveAddress and
    // leave the list empty.
    if (c.why[0] == '\0') continue;
    AddressList none;
    EXPECT_EQ(SocketBase::ResolveAddress(c.text, none), NetFailed) << c.text;
    EXPECT_EQ(none.count, 0) << c.text;
  }
}

TEST(AddressTest, ANewAddressIsTheIPv6LoopbackWithPortZero) {
  IPNetworkAddress address;
  EXPECT_EQ(address.GetFamily(), AF_INET6);
  EXPECT_EQ(address.GetPort(), 0);
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address.GetSockAddr());
  EXPECT_EQ(std::memcmp(&v6->sin6_addr, &in6addr_loopback, sizeof(in6_addr)), 0);
  EXPECT_EQ(Text(address.ToString()), "[::1]:0");
}

TEST(AddressTest, ResolvesLiteralsAndReportsFailure) {
  AddressList v4;
  ASSERT_EQ(SocketBase::ResolveAddress("127.0.0.1:3676", v4), NetDone);
  ASSERT_EQ(v4.count, 1);
  EXPECT_EQ(v4.items[0].GetFamily(), AF_INET);
  EXPECT_EQ(v4.items[0].GetPort(), 3676);
  EXPECT_EQ(Text(v4.items[0].ToString()), "127.0.0.1:3676");

  AddressList v6;
  ASSERT_EQ(SocketBase::ResolveAddress("[::1]:80", v6), NetDone);
  ASSERT_EQ(v6.count, 1);
  EXPECT_EQ(v6.items[0].GetFamily(), AF_INET6);
  EXPECT_EQ(v6.items[0].GetPort(), 80);

  AddressList none;
  // A name under .invalid gets no answer from resolvers, so the lookup fails and the list stays
  // empty.
  EXPECT_EQ(SocketBase::ResolveAddress("no-such-host.invalid:80", none), NetFailed);
  EXPECT_EQ(none.count, 0);
}

TEST(SocketTest, ARefusedConnectIsReportedAsFailedAtOnce) {
  IPNetworkAddress address;
  {
    // The listener closes at the end of this block, so the connect below is refused.
    Listener gone;  // a port that nothing listens on any more
    address = gone.Address();
  }
  PPtr<SocketBase> socket = SocketBase::Connect(address, false);
  EXPECT_EQ(Settle(*socket), NetFailed);
}

TEST(SocketTest, ReceiveOnAConnectionThePeerClosedIsClosed) {
  Listener listener;
  PPtr<SocketBase> socket = SocketBase::Connect(listener.Address(), false);
  // Accepted before Settle; a loopback connect completes as soon as the kernel queues it.
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(Settle(*socket), NetDone);
  char buffer[16];
  std::int32_t received = -1;
  // Before the peer writes, Receive is pending with zero bytes.
  EXPECT_EQ(socket->Receive(buffer, sizeof(buffer), received), NetPending);
  EXPECT_EQ(received, 0);
  ::send(peer, "hi", 2, 0);
  ::close(peer);
  // Drains "hi" as NetDone results until the close shows as NetClosed, within five seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string got;
  std::int32_t result;
  while ((result = socket->Receive(buffer, sizeof(buffer), received)) != NetClosed &&
         std::chrono::steady_clock::now() < deadline) {
    if (result == NetDone) got.append(buffer, static_cast<std::size_t>(received));
  }
  EXPECT_EQ(result, NetClosed);
  EXPECT_EQ(got, "hi");
}

TEST(SocketTest, ANonBlockingSendIntoAFullBufferIsPendingWithNothingSent) {
  Listener listener;
  PPtr<SocketBase> socket = SocketBase::Connect(listener.Address(), false);
  const int peer = listener.Accept();
  ASSERT_EQ(Settle(*socket), NetDone);
  std::string block(65536, 'f');
  std::int32_t sent = 1;
  std::int32_t result = NetDone;
  // The peer never reads, so repeated 64 KiB sends fill the kernel buffers until a send returns
  // pending with nothing sent; 10000 tries is the upper bound.
  for (int i = 0; i < 10000 && !(result == NetPending && sent == 0); ++i)
    result = socket->Send(block.data(), static_cast<std::int32_t>(block.size()), sent);
  EXPECT_EQ(result, NetPending);
  EXPECT_EQ(sent, 0);
  ::close(peer);
}

TEST(SocketTest, SendingToAResetConnectionFailsWithoutSigpipe) {
  // The default disposition would end the test program.
  struct sigaction previous;
  // SIGPIPE is set to its default here, so the process survives only if Send itself suppresses the
  // signal; the earlier disposition is restored at the end.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &fallback, &previous);
  Listener listener;
  PPtr<SocketBase> socket = SocketBase::Connect(listener.Address(), true);
  const int peer = listener.Accept();
  // With the second Connect argument true, the connection is expected to be done without Settle.
  ASSERT_EQ(socket->IsConnected(), NetDone);
  // A zero-second linger makes close send a reset instead of an orderly close.
  linger hard{1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  ::close(peer);  // reset
  std::int32_t result = NetDone;
  std::int32_t sent = 0;
  // The first sends may still succeed before the reset arrives, so up to 100 tries are allowed to
  // reach NetFailed.
  for (int i = 0; i < 100 && result == NetDone; ++i) result = socket->Send("xxxxxxxx", 8, sent);
  EXPECT_EQ(result, NetFailed);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(SocketTest, AClosedSocketRefusesEveryOperation) {
  Listener listener;
  PPtr<SocketBase> socket = SocketBase::Connect(listener.Address(), false);
  socket->Close(false);
  EXPECT_TRUE(socket->IsClosed());
  // Starts nonzero to show that Send on a closed socket sets the count to 0.
  std::int32_t count = 7;
  char buffer[4];
  EXPECT_EQ(socket->Send("x", 1, count), NetClosed);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(socket->Receive(buffer, 4, count), NetClosed);
  EXPECT_EQ(socket->IsConnected(), NetFailed);
  EXPECT_EQ(socket->Connect(listener.Address()), NetClosed);
  EXPECT_EQ(socket->Listen(), NetClosed);
}

}  // namespace
