/*
 * Provides loopback listening and accepting helpers, and Link, a nonblocking accepted connection
 * that may speak TLS through OpenSSL. Every wait goes through Wait, which polls the socket
 * together with the wake descriptor when one is set, and drains that descriptor when it fires.
 * Handshake, Read and WriteAll retry on OpenSSL want-read/want-write or EAGAIN by waiting,
 * checking the caller's stop flag between waits. The constructor makes the socket nonblocking, and
 * these retry loops depend on that.
 */
#include "tools/localserver/Link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace LocalServer {

SSL_CTX* MakeServerContext(X509* certificate, EVP_PKEY* key, bool tls12Only) {
  // OpenSSL writes with plain socket calls that do not ask for MSG_NOSIGNAL:
  // a client that hangs up must not end the server.
  static const bool ignored = (std::signal(SIGPIPE, SIG_IGN), true);
  (void)ignored;
  // The static initializer ignores SIGPIPE once for the whole process. Each failure path below
  // frees the context, so a null result holds nothing.
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) return nullptr;
  if (tls12Only && (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
                    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1)) {
    SSL_CTX_free(context);
    return nullptr;
  }
  // The check rejects a key that does not match the certificate. OpenSSL takes its own references,
  // so the caller may free its copies afterwards, as LoopbackPeer does.
  if (SSL_CTX_use_certificate(context, certificate) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1 ||
      SSL_CTX_check_private_key(context) != 1) {
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

int ListenOnLoopback(bool ipv6, std::uint16_t requested, std::uint16_t& port) {
  const int listener = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener == -1) return -1;
  const int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  // V6ONLY keeps the IPv6 listener to ::1 alone, without IPv4-mapped clients.
  if (ipv6) setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one));
  sockaddr_storage address;
  std::memset(&address, 0, sizeof(address));
  socklen_t length;
  if (ipv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    v6->sin6_port = htons(requested);
    length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4->sin_port = htons(requested);
    length = sizeof(sockaddr_in);
  }
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 256) != 0) {
    ::close(listener);
    return -1;
  }
  // Read back because a requested port of 0 is replaced by the one the kernel picked.
  socklen_t actual = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &actual);
  port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return listener;
}

int AcceptWithin(int listener, int milliseconds) {
  pollfd entry{listener, POLLIN, 0};
  // -1 on timeout or poll failure. accept4 may also return -1, for example when the client already
  // left.
  if (::poll(&entry, 1, milliseconds) <= 0) return -1;
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

Link::Link(int socket, SSL_CTX* context) : mSocket(socket) {
  const int flags = fcntl(mSocket, F_GETFL, 0);
  // Nonblocking mode lets SSL_accept, SSL_read and SSL_write return want-read/want-write instead
  // of blocking past stop checks.
  fcntl(mSocket, F_SETFL, flags | O_NONBLOCK);
  if (context != nullptr) {
    mSsl = SSL_new(context);
    SSL_set_fd(mSsl, mSocket);
  }
}

Link::~Link() {
  if (mSsl != nullptr) SSL_free(mSsl);
  ::close(mSocket);
}

bool Link::Wait(short events, int milliseconds) {
  pollfd entries[2] = {{mSocket, events, 0}, {mWake, POLLIN, 0}};
  const nfds_t count = mWake != -1 ? 2 : 1;
  // False on timeout or poll error.
  if (::poll(entries, count, milliseconds) <= 0) return false;
  // Reading the eventfd resets its counter so the next wait blocks again. A wake alone returns
  // false, since only the socket's revents decide the result.
  if (count == 2 && (entries[1].revents & POLLIN) != 0) {
    std::uint64_t drained = 0;
    if (::read(mWake, &drained, sizeof drained) < 0) drained = 0;
  }
  return entries[0].revents != 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0; -1 without one.
int MillisecondsLeft(bool limited, Clock::time_point deadline) {
  if (!limited) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Capped at 60000 so the int cannot overflow for long deadlines.
  return left <= 0 ? 0 : static_cast<int>(left < 60000 ? left : 60000);
}

Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool Link::Handshake(const std::atomic<bool>& stop, double seconds) {
  if (mSsl == nullptr) return true;
  const bool limited = seconds >= 0.0;
  // Without a limit the deadline is computed but never checked.
  const Clock::time_point deadline = After(limited ? seconds : 0.0);
  for (;;) {
    if (stop) return false;
    // On a nonblocking socket SSL_accept returns want-read or want-write until the client's
    // messages arrive. Each round then waits for the direction OpenSSL asked for.
    const int result = SSL_accept(mSsl);
    if (result == 1) return true;
    const int error = SSL_get_error(mSsl, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      char text[256] = {};
      ERR_error_string_n(ERR_get_error(), text, sizeof(text));
      mError = std::string("handshake: ") + text;
      return false;
    }
    if (limited && Clock::now() >= deadline) {
      mError = "handshake: not completed in time";
      return false;
    }
    // Without a deadline the wait is still cut into slices so that a stop
    // set without a wake descriptor is seen.
    const int left = MillisecondsLeft(limited, deadline);
    // Without a deadline this blocks until the socket or a wake is ready when a wake descriptor
    // exists, and waits in 20 ms slices otherwise.
    Wait(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, limited ? left : (mWake != -1 ? -1 : 20));
  }
}

bool Link::Read(std::string& out, int milliseconds) {
  // SSL_pending reports bytes already decrypted in OpenSSL's buffer, which the socket would not
  // show as readable. A timeout returns true with nothing appended, so only false means the link
  // is over.
  if ((mSsl == nullptr || SSL_pending(mSsl) == 0) && !Wait(POLLIN, milliseconds)) return true;
  char buffer[65536];
  if (mSsl != nullptr) {
    const int got = SSL_read(mSsl, buffer, sizeof(buffer));
    if (got <= 0) {
      const int error = SSL_get_error(mSsl, got);
      return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
    }
    out.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  const ssize_t got = ::recv(mSocket, buffer, sizeof(buffer), 0);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  if (got == 0) return false;
  out.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool Link::WriteAll(const std::string& bytes, const std::atomic<bool>& stop) {
  std::size_t done = 0;
  // The stall deadline restarts after every write that makes progress. A slow peer that keeps
  // taking bytes is never cut off; only kWriteStallSeconds with no progress ends the write.
  Clock::time_point stallDeadline = After(kWriteStallSeconds);
  while (done < bytes.size() && !stop) {
    if (Clock::now() >= stallDeadline) return false;
    int written;
    short waitFor = POLLOUT;
    if (mSsl != nullptr) {
      written = SSL_write(mSsl, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (written <= 0) {
        const int error = SSL_get_error(mSsl, written);
        if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
        if (error == SSL_ERROR_WANT_READ) waitFor = POLLIN;
        // -1 sends both the TLS and plain cases to the same wait below, which for want-read waits
        // for input.
        written = -1;
      }
    } else {
      written = static_cast<int>(::send(mSocket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
      if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    }
    if (written < 0) {
      const int left = MillisecondsLeft(true, stallDeadline);
      // Without a wake descriptor a stop is only seen between slices.
      Wait(waitFor, mWake != -1 ? left : (left < 20 ? left : 20));
      continue;
    }
    done += static_cast<std::size_t>(written);
    stallDeadline = After(kWriteStallSeconds);
  }
  // False also when stop ended the loop early.
  return done == bytes.size();
}

std::string Link::GetServerName() const {
  if (mSsl == nullptr) return std::string();
  const char* name = SSL_get_servername(mSsl, TLSEXT_NAMETYPE_host_name);
  return name != nullptr ? name : "";
}

}  // namespace LocalServer
