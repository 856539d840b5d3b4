// Address settings ("host:port") come from the player's settings and the
// downloaded catalogue: any bytes split into host and service, and a port
// is let through only as a decimal number from 1 to 65535, so that the
// resolver never keeps the low 16 bits of a larger one. A refusal shows no
// byte of the text but the digits of the port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "platformlib/net/Socket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  JyFuzz::guard([&] {
    Jy::String host;
    Jy::String service;
    PlatformLib::SocketBase::SplitAddress(text, host, service);
    if (host.length < 0 || service.length < 0 || host.length + service.length > text.length + 1) std::abort();
    const Jy::String why = PlatformLib::SocketBase::PortRefusal(text);
    const std::string reason(why.data == nullptr ? "" : why.data, static_cast<std::size_t>(why.length));
    if (reason.empty()) {
      // Let through: digits only, of a value the resolver reads as the same port.
      unsigned long value = 0;
      for (std::int32_t i = 0; i < service.length; ++i) {
        const char c = service.data[i];
        if (c < '0' || c > '9') std::abort();
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535) std::abort();
      }
      if (service.length == 0 || value < 1) std::abort();
      return;
    }
    // Refused: one of the fixed texts, the port's digits the only bytes taken.
    std::string shape;
    for (char c : reason) {
      if (c >= '0' && c <= '9') {
        if (shape.empty() || shape.back() != '#') shape += '#';
      } else {
        shape += c;
      }
    }
    const char* const kShapes[] = {"it names no port", "its port is not a number from # to #",
                                   "port # is outside #..#", "its port of # digits is outside #..#"};
    bool known = false;
    for (const char* candidate : kShapes) known = known || shape == candidate;
    if (!known) std::abort();
  });
  return 0;
}
