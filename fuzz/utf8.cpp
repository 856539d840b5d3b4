// UTF-8 from outside: the validating decoder, Ucs2::set and setAsUtf8 on
// arbitrary bytes. Valid text must come back byte for byte through encode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Ucs2.h"
#include "jy/core/Utf8Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  JyFuzz::guard([&] {
    // An exact copy, so any read past the end is a sanitizer report.
    std::vector<char> bytes(data, data + size);
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    const auto n = static_cast<std::int32_t>(bytes.size());

    bool allBmp = true;
    for (const char* p = begin; p < end;) {
      const char* before = p;
      const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
      if (p <= before || p > end) std::abort();
      if (c != Jy::Utf8Util::kInvalid && c > 0x10FFFF) std::abort();
      if (c > 0xFFFF) allBmp = false;
    }

    Jy::Ucs2 text;
    const bool ok = text.set(begin, n);
    if (ok != allBmp) std::abort();
    if (ok) {
      const std::int32_t size8 = Jy::Utf8Util::encodedSize(text.data, text.length);
      std::vector<std::uint8_t> back(static_cast<std::size_t>(size8) + 1);
      if (Jy::Utf8Util::encode(text.data, text.length, back.data(), size8) != n) std::abort();
      if (n > 0 && std::memcmp(back.data(), begin, static_cast<std::size_t>(n)) != 0) std::abort();
    }

    Jy::EmbeddedUcs2<8> small;
    small.setAsUtf8(begin, n);
    if (small.length < 0 || small.length > 8) std::abort();
  });
  return 0;
}
