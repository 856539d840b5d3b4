// The local HTTP server's request reader under arbitrary bytes: a complete
// head never claims more bytes than it was given or a body over the limit,
// a head over the limit is refused, and adding bytes after a complete head
// does not change what it says.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "tools/localserver/HttpRequestParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the limits, small enough to be reached.
  const std::size_t maxHead = 16 + data[0] * 8u;
  const std::size_t maxBody = data[1] * 64u;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  LocalServer::HttpRequest request;
  std::size_t headLength = 0;
  std::size_t bodyLength = 0;
  const LocalServer::HeadResult result =
      LocalServer::ParseHttpHead(bytes, maxHead, maxBody, request, headLength, bodyLength);
  if (result == LocalServer::HeadResult::Incomplete) {
    FUZZ_CHECK(bytes.size() <= maxHead + 3);
    return 0;
  }
  if (result == LocalServer::HeadResult::Refused) return 0;
  FUZZ_CHECK(headLength <= bytes.size() && headLength <= maxHead + 4);
  FUZZ_CHECK(bodyLength <= maxBody);
  FUZZ_CHECK(!request.method.empty() && !request.target.empty());
  LocalServer::HttpRequest again;
  std::size_t headAgain = 0;
  std::size_t bodyAgain = 0;
  FUZZ_CHECK(LocalServer::ParseHttpHead(bytes + "tail\r\n\r\n", maxHead, maxBody, again, headAgain, bodyAgain) ==
             LocalServer::HeadResult::Complete);
  FUZZ_CHECK(headAgain == headLength && bodyAgain == bodyLength && again.target == request.target &&
             again.headers == request.headers);
  return 0;
}
