// The local game server's frame decoder under arbitrary byte streams and
// chunkings: fed at once or in pieces it gives the same messages and the
// same verdict, a broken stream holds nothing, and every message it gives
// out framed again decodes to itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "tools/localserver/FrameCodec.h"

namespace {

struct Outcome {
  bool ok = true;
  std::vector<std::string> messages;
};

Outcome Feed(const std::string& stream, std::uint32_t seed, bool whole) {
  LocalServer::FrameDecoder decoder;
  Outcome outcome;
  std::size_t at = 0;
  while (at < stream.size() && outcome.ok) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = whole ? stream.size() : 1 + (seed >> 16) % 97;
    const std::size_t n = piece < stream.size() - at ? piece : stream.size() - at;
    outcome.ok = decoder.Feed(stream.substr(at, n), outcome.messages);
    at += n;
  }
  if (!outcome.ok) FUZZ_CHECK(decoder.IsBroken() && decoder.GetPendingCount() == 0);
  // A frame never holds more than its 16-bit length and 3 header bytes.
  FUZZ_CHECK(decoder.GetPendingCount() < 3 + 65536);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome whole = Feed(stream, data[0], true);
  const Outcome pieces = Feed(stream, data[0], false);
  FUZZ_CHECK(whole.ok == pieces.ok);
  FUZZ_CHECK(whole.messages == pieces.messages);
  for (const std::string& message : whole.messages) {
    FUZZ_CHECK(message.size() <= LocalServer::kMaxFrameMessage);
    LocalServer::FrameDecoder again;
    std::vector<std::string> out;
    FUZZ_CHECK(again.Feed(LocalServer::Frame(message, 1 + data[0] % 16), out));
    FUZZ_CHECK(out.size() == 1 && out[0] == message);
  }
  return 0;
}
