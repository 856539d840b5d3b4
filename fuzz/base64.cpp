// Base64 text from outside: both decoders on arbitrary bytes, within the size
// the length function gives; valid text must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<char> bytes(data, data + size);
  const Jy::ConstString text(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // A negative length marks text the decoders must refuse; otherwise it is the exact byte count
  // that each decoder below has to produce.
  const std::int32_t length = Jy::egetBase64DecodedLength(text);
  if (length >= 0) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    if (Jy::egetBase64Decoded(out.data(), length, text) != length) std::abort();
    // One byte short of room must make the checked decoder return -1 rather than a partial count.
    if (length > 0 && Jy::egetBase64Decoded(out.data(), length - 1, text) != -1) std::abort();
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(length));
    JyFuzz::guard([&] {
      if (Jy::getBase64Decoded(plain.data(), text) != length) std::abort();
    });
    if (plain != out) std::abort();
    // Re-encoding with 76-character lines and decoding again must give back the same bytes, so the
    // decoder has to accept the encoder's own line breaks.
    const Jy::String again = Jy::getBase64Encoded(out.data(), length, 76);
    std::vector<std::uint8_t> twice(static_cast<std::size_t>(length));
    if (Jy::getBase64Decoded(twice.data(), again) != length || twice != out) std::abort();
  } else {
    // Even with zero room, refused text must report -1, not 0.
    std::uint8_t sink[4];
    if (Jy::egetBase64Decoded(sink, 0, text) != -1) std::abort();
  }
  return 0;
}
