// Compressed package entries from random streams: random methods, guards,
// companions, sources and request sizes. The reader must never deliver more
// than the entry holds, and damaged streams must end in a reported failure,
// never in a wild read or write. The block decoders are also run straight on
// the stream bytes as a body.
//
// Input: control, size (3 bytes), requests (1 byte), request sizes (2 bytes
// each), then the stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TrickleSource.h"
#include "jy/io/InputBitStream_Memory.h"
#include "jy/io/JyzBlockDecoders.h"
#include "jy/io/JyzFormat.h"
#include "jy/io/JyzInputStream.h"

namespace {

const std::vector<std::uint8_t>& companionBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(1 << 17);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    return b;
  }();
  return bytes;
}

void decodeBodies(const std::uint8_t* body, std::int32_t size, std::int32_t n) {
  using namespace Jy::JyzFormat;
  static std::vector<std::uint8_t> out(static_cast<std::size_t>(methodLayouts[2].streamBufferSize));
  Jy::jyzDecompressT1(body, size, out.data(), n % (methodLayouts[2].streamBufferSize + 1));
  Jy::jyzDecompressT2(body, size, out.data(), n % (methodLayouts[4].streamBufferSize + 1));
  // The window decoders need a stream holding a window of their method.
  const std::uint8_t none = 0;
  for (unsigned method : {1u, 3u}) {
    Jy::MemoryInputStream empty(&none, 0);
    Jy::JyzInputStream entry;
    entry.setStream(empty, 0, method);
    // Earlier output for matches to reach into.
    entry.windowPosition = n % 5000;
    const std::int32_t blockSize = n % (methodLayouts[method].windowSize + 1);
    if (method == 1) {
      entry.decompress_m1(body, size, out.data(), blockSize);
    } else {
      Jy::InputBitStream_Memory bits(body, size);
      entry.decompress_m2(bits, out.data(), blockSize);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t control = input[0];
  const std::int32_t entrySize = input[1] | input[2] << 8 | (input[3] & 0x0F) << 16;
  const std::size_t requests = 1 + (input[4] & 7);
  const std::uint8_t sourceKind = input[4] >> 3;
  if (size < 5 + 2 * requests) return 0;
  std::int32_t requestSizes[8];
  for (std::size_t i = 0; i < requests; ++i) {
    requestSizes[i] = 1 + (input[5 + 2 * i] | input[6 + 2 * i] << 8) * ((input[3] >> 4) + 1);
  }
  const std::uint8_t* stream = input + 5 + 2 * requests;
  const auto streamSize = static_cast<std::int32_t>(size - 5 - 2 * requests);

  JyFuzz::guard([&] {
    if ((control & 0x20) != 0) {
      decodeBodies(stream, streamSize, entrySize);
      return;
    }
    Jy::MemoryInputStream memory(stream, streamSize);
    JyFuzz::TrickleSource trickle(stream, streamSize, 1 + (sourceKind & 15) * 37);
    Jy::InputStream* source = &memory;
    if ((sourceKind & 16) != 0) {
      static const std::int32_t bufferSizes[] = {0, 1, 7, 100, 1000, 4100, 40000, 70000};
      trickle.allocateBuffer_(bufferSizes[sourceKind & 7]);
      source = &trickle;
    }
    const std::vector<std::uint8_t>& companionData = companionBytes();
    Jy::MemoryInputStream companion(companionData.data(), static_cast<std::int32_t>(companionData.size()));

    const unsigned method = 1 + (control & 3);
    // One stream for every input, as a package node keeps one for all its
    // entries: setting up an entry must forget everything of the last one.
    static Jy::JyzInputStream entry;
    entry.setStream(*source, entrySize, method | (control & 0xC0));
    if ((control & 0x04) != 0) entry.companion = &companion;

    static std::vector<std::uint8_t> out(1 << 20);
    std::int64_t total = 0;
    const bool raw = (control & 0x08) != 0;
    for (std::size_t i = 0; i < 4096 && total <= entrySize; ++i) {
      const std::int32_t want = requestSizes[i % requests];
      std::int32_t got;
      if (raw) {
        Jy::SysError error;
        got = entry.lread(out.data(), want, error);
        FUZZ_CHECK(got >= 0 && got <= want);
        // Nothing delivered: the end, a failure, or a block that wants a larger request.
        if (got == 0 && error.kind == Jy::SysError::none && want < entry.pendingLength) continue;
        if (got == 0) break;
      } else {
        got = entry.read_(out.data(), want);
        FUZZ_CHECK(got >= 0 && got <= want);
        if (got < want) {
          total += got;
          break;
        }
      }
      total += got;
    }
    FUZZ_CHECK(total <= entrySize);
    // Raw reads deliver all they decode; buffered ones may hold some back.
    if (raw) FUZZ_CHECK(entry.remaining == entrySize - total);
    FUZZ_CHECK(entry.remaining >= 0 && total + entry.remaining <= entrySize);
  });
  return 0;
}
