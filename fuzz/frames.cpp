// Received bytes of the channel's layers under arbitrary chunking: the
// framed layer's reassembly alone and behind the AES layer. The first byte
// picks the stack and seeds the chunk sizes; the rest is the stream. Fed in
// pieces or at once, a stream must give the same messages and the same
// verdict, and a failure must leave nothing held.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "platformlib/net/NetworkIO.h"

namespace {

using namespace PlatformLib;

class Sink : public NetworkIO {
 public:
  Sink() : NetworkIO("Sink", nullptr, nullptr) {}
  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override {
    FUZZ_CHECK(n > 0 && n <= 65535);
    messages.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return NetDone;
  }
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override { return n; }
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override { return TCPBuffer::Get()->GetBuffer(n, 4); }
  std::int32_t NIOSend(std::uint8_t*, std::int32_t) override { return NetDone; }
  std::vector<std::string> messages;
};

struct Outcome {
  std::vector<std::string> messages;
  bool failed = false;
};

Outcome Feed(bool aes, const std::uint8_t* data, std::size_t size, std::uint32_t seed, bool whole) {
  PPtr<Sink> sink = new Sink;
  PPtr<AESIO> crypto;
  if (aes) {
    crypto = new AESIO(nullptr, nullptr);
    crypto->Create(AESIO::BuiltInKey());
  }
  PPtr<VelmorIO> packet = new VelmorIO(crypto.Get(), sink.Get());
  NetworkIO* entry = aes ? static_cast<NetworkIO*>(crypto.Get()) : packet.Get();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Outcome outcome;
  std::size_t offset = 0;
  std::uint32_t state = seed | 1u;
  while (offset < bytes.size()) {
    state = state * 1103515245u + 12345u;
    std::size_t chunk = whole ? bytes.size() : 1 + (state >> 16) % 97;
    if (chunk > bytes.size() - offset) chunk = bytes.size() - offset;
    const std::int32_t result = entry->NIOReceive(reinterpret_cast<std::uint8_t*>(bytes.data() + offset),
                                                  static_cast<std::int32_t>(chunk));
    offset += chunk;
    if (result != NetDone) {
      FUZZ_CHECK(result == NetFailed);
      FUZZ_CHECK(packet->GetHeldCount() == 0);
      outcome.failed = true;
      break;
    }
  }
  if (!outcome.failed) {
    FUZZ_CHECK(packet->GetHeldCount() < 65538);
    if (aes) FUZZ_CHECK(crypto->GetHeldCount() == static_cast<std::int32_t>(size % 16));
  }
  outcome.messages = sink->messages;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  JyFuzz::guard([&] {
    const bool aes = (data[0] & 1) != 0;
    const std::uint32_t seed = data[0];
    const Outcome whole = Feed(aes, data + 1, size - 1, seed, true);
    const Outcome pieces = Feed(aes, data + 1, size - 1, seed, false);
    FUZZ_CHECK(whole.failed == pieces.failed);
    FUZZ_CHECK(whole.messages == pieces.messages);
  });
  return 0;
}
