/*
 * Wakes the connection threads through an event counter with 8-byte writes and reads, and turns an
 * IPv4 or IPv6 peer address into numeric text.
 */
#include "tools/localserver/WakeSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdint>

namespace LocalServer {

void Signal(int fd) {
  if (fd == -1) return;
  const std::uint64_t one = 1;
  if (::write(fd, &one, sizeof one) < 0) {
    // The counter is full: the reader is woken anyway.
  }
}

void Drain(int fd) {
  std::uint64_t count = 0;
  // One read takes whatever count is pending; its value and a failed read are both ignored.
  if (::read(fd, &count, sizeof count) < 0) count = 0;
}

std::string PeerAddress(const sockaddr_storage& peer) {
  // Zero-filled, so a peer of another family comes back as an empty string.
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
  }
  return text;
}

}  // namespace LocalServer
