// Player names from platforms and servers, as UTF-8 and as UCS-2, into the
// fixed display-name buffer: never more than its characters, and a short
// valid name comes through unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Utf8Util.h"
#include "online/UserNameString.h"

namespace {

// A font that lacks every odd character.
class EvenGlyphs final : public cUserNameGlyphs {
 public:
  bool HasGlyph(std::uint16_t c) const override { return c % 2 == 0; }
};

void check(const tZaruvidUserNameString<32>& name) {
  if (name.count < 0 || name.count > 32) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  JyFuzz::guard([&] {
    const std::vector<char> bytes(data, data + size);
    const auto n = static_cast<std::int32_t>(size);
    const EvenGlyphs font;
    tZaruvidUserNameString<32> name;
    name.SetFromUtf8(bytes.data(), n);
    check(name);
    // Valid text of at most 31 characters in 16 bits comes through whole.
    std::vector<std::uint16_t> decoded;
    bool valid = true;
    for (const char *p = bytes.data(), *end = p + n; p < end;) {
      const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
      if (c == Jy::Utf8Util::kInvalid || c > 0xFFFF) {
        valid = false;
        break;
      }
      decoded.push_back(static_cast<std::uint16_t>(c));
    }
    if (valid && decoded.size() <= 31) {
      if (name.count != static_cast<std::int32_t>(decoded.size())) std::abort();
      for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (name.text[i] != decoded[i]) std::abort();
      }
    }
    name.SetFromUtf8(bytes.data(), n, &font);
    check(name);

    std::vector<std::uint16_t> units(size / 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    const auto length = static_cast<std::int32_t>(units.size());
    name.SetFromUcs2(units.data(), length);
    check(name);
    const std::int32_t kept = length > 31 ? 31 : length;
    for (std::int32_t i = 0; i < kept; ++i) {
      if (name.text[i] != units[static_cast<std::size_t>(i)]) std::abort();
    }
    if (name.count != (length > 31 ? 32 : length)) std::abort();
    name.SetFromUcs2(units.data(), length, &font);
    check(name);

    // The byte-limited form: at most 24 bytes, a short name unchanged, a
    // long one ending in the ellipsis.
    const tZaruvidUtf8UserNameString<24> utf8(bytes.data(), n);
    if (utf8.length < 0 || utf8.length > 24) std::abort();
    if (n <= 24 && (utf8.length != n || (n > 0 && std::memcmp(utf8.text, bytes.data(), size) != 0)))
      std::abort();
    if (n > 24 && (utf8.length < 3 || std::memcmp(utf8.text + utf8.length - 3, "\xE2\x80\xA6", 3) != 0))
      std::abort();
  });
  return 0;
}
