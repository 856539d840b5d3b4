#pragma once

// The register and sign-in requests of the user channel 'U' as the client
// sends them (letter first), for the tests that speak to the server.

#include <cstdint>
#include <string>

#include "tools/localserver/Wire.h"

namespace LocalServerTest {

// A registration: a guest's (device auth type 9) unless another type is given.
inline std::string RegisterRequest(const std::string& authID, const std::string& authPassword = "",
                                   int authType = 9) {
  return LocalServer::Writer('U')
      .Uint(0, 1)
      .Uint(16, 1)
      .Text1L("guest")
      .Text1L("TITLE")
      .Uint(static_cast<std::uint64_t>(authType), 1)
      .Text1L(authID)
      .Text1L(authPassword)
      .Text2L("{}")
      .Uint(5, 1)
      .Uint(0, 1)
      .bytes;
}

inline std::string SigninRequest(std::uint64_t user, const std::string& password, const std::string& authID) {
  return LocalServer::Writer('U')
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
      .bytes;
}

}  // namespace LocalServerTest
