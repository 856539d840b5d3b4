#pragma once

// What the server's connection threads share: the wake counter a blocked
// poll() also waits on, and the peer's address as text for the limits.

#include <sys/socket.h>

#include <string>

namespace LocalServer {

// Wakes whoever polls the event descriptor `fd` (-1: nobody).
void Signal(int fd);
// Takes the wake-ups of `fd` that have come.
void Drain(int fd);
// The peer's numeric address ("127.0.0.1", "::1"); "" for another family.
std::string PeerAddress(const sockaddr_storage& peer);

}  // namespace LocalServer
