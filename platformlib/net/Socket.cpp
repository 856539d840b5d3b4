/*
 * IPv4 and IPv6 TCP sockets over POSIX calls. IPNetworkAddress wraps a sockaddr_storage holding
 * either family. SocketBase splits "host:port" text, checks the port, resolves through getaddrinfo
 * and keeps the family and blocking flag. Its other operations abort unless a subclass overrides
 * them. LinuxSocket owns one descriptor and takes mMutex in each call. It maps errno values onto
 * the Net result codes, so callers see NetPending for an unfinished non-blocking step. The
 * expected order is Create, then Connect or Bind and Listen, with IsConnected polled until a
 * non-blocking connect settles.
 */
#include "platformlib/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "jy/base/Fatal.h"

namespace PlatformLib {

namespace {

// This flag is only ever set to true; the release store and acquire load make it visible across
// threads.
std::atomic<bool> gSocketsInitialized{false};

using Jy::MutexLock;

std::string ToStd(const Jy::PureString& text) {
  return text.data == nullptr ? std::string() : std::string(text.data, static_cast<std::size_t>(text.length));
}

}  // namespace

// Addresses -------------------------------------------------------------------------

IPNetworkAddress::IPNetworkAddress() {
  // A default address is the IPv6 loopback with port 0, with every other byte zeroed.
  std::memset(&mStorage, 0, sizeof(mStorage));
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&mStorage);
  v6->sin6_family = AF_INET6;
  v6->sin6_addr = in6addr_loopback;
}

std::uint16_t IPNetworkAddress::GetPort() const {
  // The port is stored in network byte order; any family other than the two IP families reads as
  // port 0.
  if (mStorage.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&mStorage)->sin_port);
  if (mStorage.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&mStorage)->sin6_port);
  return 0;
}

void IPNetworkAddress::SetPort(std::uint16_t port) {
  if (mStorage.ss_family == AF_INET) reinterpret_cast<sockaddr_in*>(&mStorage)->sin_port = htons(port);
  // For any other family the call changes nothing.
  if (mStorage.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6*>(&mStorage)->sin6_port = htons(port);
}

socklen_t IPNetworkAddress::GetLength() const {
  // Anything that is not IPv4 reports the IPv6 size.
  return mStorage.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

bool IPNetworkAddress::Set(const sockaddr* address, socklen_t length) {
  if (address == nullptr) return false;
  // Only an IPv4 or IPv6 address of exactly its structure's size is accepted; others leave the
  // stored address unchanged.
  if (!(address->sa_family == AF_INET && length == sizeof(sockaddr_in)) &&
      !(address->sa_family == AF_INET6 && length == sizeof(sockaddr_in6)))
    return false;
  // The storage is zeroed before the copy, so the bytes past the shorter IPv4 structure are known.
  std::memset(&mStorage, 0, sizeof(mStorage));
  std::memcpy(&mStorage, address, length);
  return true;
}

Jy::String IPNetworkAddress::ToString() const {
  char host[INET6_ADDRSTRLEN] = {};
  char text[INET6_ADDRSTRLEN + 16] = {};
  if (mStorage.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&mStorage)->sin_addr, host, sizeof(host));
    std::snprintf(text, sizeof(text), "%s:%u", host, static_cast<unsigned>(GetPort()));
  } else {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&mStorage)->sin6_addr, host, sizeof(host));
    std::snprintf(text, sizeof(text), "[%s]:%u", host, static_cast<unsigned>(GetPort()));
  }
  return Jy::String(text);
}

// SocketBase ---------------------------------------------------------------------------

SocketBase::SocketBase() { CheckInitialize(); }
SocketBase::~SocketBase() = default;

void SocketBase::CheckInitialize() { gSocketsInitialized.store(true, std::memory_order_release); }
bool SocketBase::IsInitialized() { return gSocketsInitialized.load(std::memory_order_acquire); }

// The split happens at the last colon, unless the text ends in ']'. "[::1]:443" splits into host
// "::1" and service "443", while "[::1]" has no port and yields host "::1" with service "0".
void SocketBase::SplitAddress(const Jy::PureString& text, Jy::String& host, Jy::String& service) {
  const std::int32_t n = text.length;
  std::int32_t colon = -1;
  if (!(n > 0 && text.data[n - 1] == ']')) {
    for (std::int32_t i = n - 1; i >= 0; --i) {
      if (text.data[i] == ':') {
        colon = i;
        break;
      }
    }
  }
  std::int32_t hostStart = 0;
  std::int32_t hostEnd = colon < 0 ? n : colon;
  if (colon < 0)
    service = Jy::String("0");
  else
    service = Jy::String(Jy::PureString(text.data + colon + 1, n - colon - 1));
  if (hostEnd - hostStart >= 2 && text.data[hostStart] == '[' && text.data[hostEnd - 1] == ']') {
    ++hostStart;
    --hostEnd;
  }
  // Null data with length 0 gives an empty host.
  host = Jy::String(Jy::PureString(text.data == nullptr ? "" : text.data + hostStart, hostEnd - hostStart));
}

// Answers the empty string for an acceptable port, or else the reason it is refused. Examples:
// "host:080" skips one zero, reads 2 digits and gives 80, which is accepted. "host:70000" reads
// 70000 and is refused as outside the range. "host:" has no digits and is refused as not a number.
Jy::String SocketBase::PortRefusal(const Jy::PureString& text) {
  Jy::String host;
  Jy::String service;
  SplitAddress(text, host, service);
  const bool bracketed = text.length > 0 && text.data[text.length - 1] == ']';
  bool colon = false;
  for (std::int32_t i = 0; i < text.length && !colon; ++i) colon = text.data[i] == ':';
  if (bracketed || !colon) return Jy::String("it names no port");
  bool digits = service.length > 0;
  for (std::int32_t i = 0; i < service.length && digits; ++i)
    digits = service.data[i] >= '0' && service.data[i] <= '9';
  if (!digits) return Jy::String("its port is not a number from 1 to 65535");
  // Leading zeros are the resolver's decimal reading too ("080" is 80).
  std::int32_t first = 0;
  while (first < service.length - 1 && service.data[first] == '0') ++first;
  const std::int32_t length = service.length - first;
  std::uint32_t port = 0;
  // Only texts of at most 5 significant digits are accumulated, so the value stays at most 99,999
  // and cannot overflow.
  for (std::int32_t i = first; i < service.length && length <= 5; ++i)
    port = port * 10 + static_cast<std::uint32_t>(service.data[i] - '0');
  if (length <= 5 && port >= 1 && port <= 65535) return Jy::String();
  Jy::String why;
  constexpr std::int32_t kShownDigits = 24;
  // Ports longer than 24 digits are reported by digit count only, which keeps the message short.
  if (length <= kShownDigits) {
    why.format("port %n is outside 1..65535", Jy::PureString(service.data + first, length));
  } else {
    why.format("its port of %n digits is outside 1..65535", length);
  }
  return why;
}

// A missing or bad port fails before any lookup. Results are appended to the list without clearing
// it. Entries of other families or sizes are skipped, so NetDone can come back with nothing added.
std::int32_t SocketBase::ResolveAddress(const Jy::PureString& text, AddressList& list) {
  CheckInitialize();
  if (PortRefusal(text).length > 0) return NetFailed;
  Jy::String host;
  Jy::String service;
  SplitAddress(text, host, service);
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* results = nullptr;
  const int status = getaddrinfo(ToStd(host).c_str(), ToStd(service).c_str(), &hints, &results);
  if (status != 0 || results == nullptr) {
    if (results != nullptr) freeaddrinfo(results);
    return NetFailed;
  }
  for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    IPNetworkAddress address;
    if (address.Set(entry->ai_addr, entry->ai_addrlen)) list.add(address);
  }
  freeaddrinfo(results);
  return NetDone;
}

// A socket object is always returned, even when Create or connect failed. Its state is read
// through IsConnected, since the result of Connect is not kept.
PPtr<SocketBase> SocketBase::Connect(const IPNetworkAddress& address, bool blocking) {
  PPtr<SocketBase> socket = new LinuxSocket;
  // The address family is passed on as eAddressType, and Create hands that value straight to
  // socket().
  if (socket->Create(static_cast<eAddressType>(address.GetFamily()), blocking) == NetDone)
    socket->Connect(address);
  return socket;
}

std::int32_t SocketBase::Create(eAddressType family, bool blocking) {
  mFamily = family;
  mBlocking = blocking;
  return NetDone;
}

std::int32_t SocketBase::SetBlockingMode(bool blocking) {
  mBlocking = blocking;
  return NetDone;
}

// These base versions abort the program, so a subclass must override each one it is used for;
// WaitReady alone answers false instead.
std::int32_t SocketBase::Connect(const IPNetworkAddress&) { JY_FATAL("SocketBase: Connect not supplied"); }
std::int32_t SocketBase::IsConnected() { JY_FATAL("SocketBase: IsConnected not supplied"); }
std::int32_t SocketBase::Bind(std::uint16_t) { JY_FATAL("SocketBase: Bind not supplied"); }
std::int32_t SocketBase::Listen() { JY_FATAL("SocketBase: Listen not supplied"); }
std::int32_t SocketBase::Send(const char*, std::int32_t, std::int32_t&) {
  JY_FATAL("SocketBase: Send not supplied");
}
std::int32_t SocketBase::Receive(char*, std::int32_t, std::int32_t&) {
  JY_FATAL("SocketBase: Receive not supplied");
}
std::int32_t SocketBase::StartIOCompletionPortRead() { JY_FATAL("SocketBase: completion read not supplied"); }
std::int32_t SocketBase::FinishIOCompletionPortRead(char*, std::int32_t, std::int32_t&) {
  JY_FATAL("SocketBase: completion read not supplied");
}
std::int32_t SocketBase::StartIOCompletionPortWrite(const char*, std::int32_t, std::int32_t&) {
  JY_FATAL("SocketBase: completion write not supplied");
}
std::int32_t SocketBase::FinishIOCompletionPortWrite() {
  JY_FATAL("SocketBase: completion write not supplied");
}
bool SocketBase::IsClosed() { JY_FATAL("SocketBase: IsClosed not supplied"); }
void SocketBase::Close(bool) { JY_FATAL("SocketBase: Close not supplied"); }
bool SocketBase::WaitReady(std::int32_t, double) { return false; }

// LinuxSocket ----------------------------------------------------------------------------

LinuxSocket::~LinuxSocket() {
  if (mDescriptor != -1) ::close(mDescriptor);
}

// EISCONN counts as done, so connecting a socket that is already connected succeeds. Running out
// of descriptors gets its own code. EAGAIN and EINPROGRESS mean a non-blocking step is still under
// way, and every other errno is a failure.
std::int32_t LinuxSocket::MapError(int number) {
  switch (number) {
    case 0:
    case EISCONN:
      return NetDone;
    case EMFILE:
    case ENFILE:
      return NetNoDescriptors;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
      return NetPending;
    default:
      return NetFailed;
  }
}

std::int32_t LinuxSocket::GetSocketError() {
  int error = 0;
  socklen_t length = sizeof(error);
  // Reading SO_ERROR also clears the socket's pending error; a value of 0 maps to NetDone.
  if (getsockopt(mDescriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return MapError(errno);
  return MapError(error);
}

std::int32_t LinuxSocket::Create(eAddressType family, bool blocking) {
  MutexLock lock(mMutex);
  // Create on a socket that already has a descriptor closes the old one first.
  if (mDescriptor != -1) {
    ::close(mDescriptor);
    mDescriptor = -1;
  }
  SocketBase::Create(family, blocking);
  // Close-on-exec: a child process must not keep the connection open.
  mDescriptor = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mDescriptor == -1) return MapError(errno);
  const int one = 1;
  if (setsockopt(mDescriptor, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0) return GetSocketError();
  return SetBlockingMode(blocking);
}

std::int32_t LinuxSocket::SetBlockingMode(bool blocking) {
  MutexLock lock(mMutex);
  SocketBase::SetBlockingMode(blocking);
  // Without a descriptor, or in blocking mode, only the recorded mode changes.
  if (blocking || mDescriptor == -1) return NetDone;
  const int flags = fcntl(mDescriptor, F_GETFL, 0);
  if (flags == -1 || fcntl(mDescriptor, F_SETFL, flags | O_NONBLOCK) == -1) return GetSocketError();
  return NetDone;
}

std::int32_t LinuxSocket::Connect(const IPNetworkAddress& address) {
  MutexLock lock(mMutex);
  if (mDescriptor == -1) return NetClosed;
  // A non-blocking connect usually returns EINPROGRESS, which maps to NetPending; mAddress is only
  // stored on immediate success.
  if (::connect(mDescriptor, address.GetSockAddr(), address.GetLength()) == 0 || errno == EISCONN) {
    mAddress = address;
    return NetDone;
  }
  return MapError(errno);
}

std::int32_t LinuxSocket::IsReady(std::int32_t mode) {
  MutexLock lock(mMutex);
  pollfd entry;
  entry.fd = mDescriptor;
  // Bit 1 of mode asks for readable, bit 2 for writable.
  entry.events = static_cast<short>(((mode & 1) != 0 ? POLLIN : 0) | ((mode & 2) != 0 ? POLLOUT : 0));
  entry.revents = 0;
  const int count = ::poll(&entry, 1, 0);
  if (count < 0) return MapError(errno);
  // The answer is NetDone only when the returned events equal the requested ones exactly. With
  // mode 3 and only POLLOUT set, or with an error flag added, it is NetPending.
  return count == 1 && entry.revents == entry.events ? NetDone : NetPending;
}

bool LinuxSocket::WaitReady(std::int32_t mode, double seconds) {
  MutexLock lock(mMutex);
  if (mDescriptor == -1 || seconds <= 0.0) return false;
  pollfd entry;
  entry.fd = mDescriptor;
  entry.events = static_cast<short>(((mode & 1) != 0 ? POLLIN : 0) | ((mode & 2) != 0 ? POLLOUT : 0));
  entry.revents = 0;
  // Whole milliseconds, at least one: a wait that rounds to 0 would spin.
  const double ms = std::min(seconds * 1000.0, 2.0e9);
  const int count = ::poll(&entry, 1, std::max(1, static_cast<int>(ms)));
  // An error or a hang-up counts as ready: the next read or write tells.
  return count == 1 && entry.revents != 0;
}

// A zero-timeout poll for writability. With no event yet the answer is NetPending; otherwise
// SO_ERROR gives the outcome of the connect.
std::int32_t LinuxSocket::IsConnected() {
  MutexLock lock(mMutex);
  if (mDescriptor == -1) return NetFailed;
  pollfd entry;
  entry.fd = mDescriptor;
  entry.events = POLLOUT;
  entry.revents = 0;
  const int count = ::poll(&entry, 1, 0);
  if (count < 0) return MapError(errno);
  if (count == 0) return NetPending;
  // A refused or reset attempt reports an error or a hang-up beside (or
  // instead of) writability: the pending error says which, at once.
  if ((entry.revents & (POLLERR | POLLHUP)) != 0) {
    const std::int32_t error = GetSocketError();
    // An error or hang-up flag with no pending error still counts as a failed connection.
    return error == NetDone ? NetFailed : error;
  }
  if ((entry.revents & POLLOUT) == 0) return NetPending;
  return GetSocketError();
}

std::int32_t LinuxSocket::Bind(std::uint16_t port) {
  MutexLock lock(mMutex);
  if (mDescriptor == -1) return NetClosed;
  IPNetworkAddress address;
  if (mFamily == AF_INET6) {
    const int zero = 0;
    // Turning IPV6_V6ONLY off lets an IPv6 socket bound to any address also accept IPv4 clients.
    if (setsockopt(mDescriptor, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof(zero)) != 0) return NetFailed;
    auto* v6 = reinterpret_cast<sockaddr_in6*>(address.GetSockAddr());
    v6->sin6_addr = in6addr_any;
    v6->sin6_port = htons(port);
  } else {
    sockaddr_in v4;
    std::memset(&v4, 0, sizeof(v4));
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_ANY);
    v4.sin_port = htons(port);
    address.Set(reinterpret_cast<const sockaddr*>(&v4), sizeof(v4));
  }
  if (::bind(mDescriptor, address.GetSockAddr(), address.GetLength()) != 0) return MapError(errno);
  mAddress = address;
  return NetDone;
}

std::int32_t LinuxSocket::Listen() {
  MutexLock lock(mMutex);
  if (mDescriptor == -1) return NetClosed;
  // At most 5 connections wait in the accept queue.
  if (::listen(mDescriptor, 5) != 0) return MapError(errno);
  return NetDone;
}

// In blocking mode this loops until every byte is sent; in non-blocking mode it stops after one
// successful send. An error after a partial send returns the mapped code with sent still holding
// the bytes already written. Example: EAGAIN with nothing sent gives NetPending and sent 0. A send
// of 0 bytes is NetDone.
std::int32_t LinuxSocket::Send(const char* data, std::int32_t n, std::int32_t& sent) {
  MutexLock lock(mMutex);
  sent = 0;
  if (mDescriptor == -1) return NetClosed;
  if (n < 0 || (data == nullptr && n > 0)) return NetFailed;
  while (sent < n) {
    // MSG_NOSIGNAL: a peer that has gone away is an error result, never SIGPIPE.
    const ssize_t taken = ::send(mDescriptor, data + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
    if (taken < 0) {
      if (errno == EINTR) continue;
      return MapError(errno);
    }
    if (taken == 0) break;
    sent += static_cast<std::int32_t>(taken);
    if (!mBlocking) break;
  }
  return NetDone;
}

std::int32_t LinuxSocket::Receive(char* buffer, std::int32_t size, std::int32_t& received) {
  MutexLock lock(mMutex);
  received = 0;
  if (mDescriptor == -1) return NetClosed;
  if (size <= 0 || buffer == nullptr) return NetFailed;
  ssize_t got;
  do {
    got = ::recv(mDescriptor, buffer, static_cast<std::size_t>(size), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return MapError(errno);
  // recv returning 0 means the peer shut down in order, which is reported as NetClosed rather than
  // as an empty read.
  if (got == 0) return NetClosed;
  received = static_cast<std::int32_t>(got);
  return NetDone;
}

// callerHoldsLock lets a method that already holds mMutex close the socket without locking again.
// Closing twice is harmless, since the descriptor is -1 after the first close.
void LinuxSocket::Close(bool callerHoldsLock) {
  if (!callerHoldsLock) mMutex.lock();
  if (mDescriptor != -1) ::close(mDescriptor);
  mDescriptor = -1;
  if (!callerHoldsLock) mMutex.unlock();
}

}  // namespace PlatformLib
