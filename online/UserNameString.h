#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Utf8Util.h"

// A font's answer to whether it can draw a character; names shown with a
// font get "?" for the characters it cannot.
class cUserNameGlyphs {
 public:
  virtual ~cUserNameGlyphs() = default;
  virtual bool HasGlyph(std::uint16_t character) const = 0;
};

// A player's display name in a fixed buffer of N UCS-2 characters, built from
// a name the platform or a server gave (UTF-8 or UCS-2, any length, possibly
// invalid). A name longer than N - 1 characters keeps its first N - 1 and
// ends in an ellipsis; so does a UTF-8 name whose decoding stopped at an
// invalid sequence or a character beyond 16 bits.
template <int N>
class tZaruvidUserNameString {
  static_assert(N >= 2, "room for a character and the ellipsis");

 public:
  static constexpr std::uint16_t kEllipsis = 0x2026;
  static constexpr std::int32_t kKept = N - 1;

  std::int32_t count = 0;
  std::uint16_t text[N] = {};

  tZaruvidUserNameString() = default;

  void SetFromUtf8(const char* bytes, std::int32_t length, const cUserNameGlyphs* font = nullptr) {
    count = 0;
    if (bytes == nullptr || length <= 0) return;
    const char* end = bytes + length;
    std::int32_t characters = 0;
    for (const char* p = bytes; p < end; ++p) {
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++characters;
    }
    const std::int32_t wanted = characters > kKept ? kKept : characters;
    bool dropped = characters > kKept;
    const char* p = bytes;
    while (count < wanted && p < end) {
      const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
      if (c == Jy::Utf8Util::kInvalid || c > 0xFFFF) {
        dropped = true;
        break;
      }
      Put(static_cast<std::uint16_t>(c), font);
    }
    if (count < wanted) dropped = true;
    if (dropped) text[count++] = kEllipsis;
  }

  void SetFromUcs2(const std::uint16_t* units, std::int32_t length, const cUserNameGlyphs* font = nullptr) {
    count = 0;
    if (units == nullptr || length <= 0) return;
    const std::int32_t wanted = length > kKept ? kKept : length;
    for (std::int32_t i = 0; i < wanted; ++i) Put(units[i], font);
    if (length > kKept) text[count++] = kEllipsis;
  }

 private:
  void Put(std::uint16_t c, const cUserNameGlyphs* font) {
    text[count++] = font != nullptr && !font->HasGlyph(c) ? std::uint16_t{'?'} : c;
  }
};

// A player's display name as at most N bytes of UTF-8 (the form the
// leaderboard rows keep). A name of at most N bytes stays as it is; a longer
// one is shortened on whole characters and always ends in an ellipsis.
template <int N>
class tZaruvidUtf8UserNameString {
  static_assert(N >= 3, "room for the ellipsis");

 public:
  std::int32_t length = 0;
  char text[N + 1] = {};

  tZaruvidUtf8UserNameString() = default;
  tZaruvidUtf8UserNameString(const char* bytes, std::int32_t size) { Set(bytes, size); }

  void Set(const char* bytes, std::int32_t size) {
    length = 0;
    text[0] = 0;
    if (bytes == nullptr || size <= 0) return;
    if (size <= N) {
      for (std::int32_t i = 0; i < size; ++i) text[i] = bytes[i];
      length = size;
      text[length] = 0;
      return;
    }
    tZaruvidUserNameString<N> chars;
    chars.SetFromUtf8(bytes, size);
    std::int32_t kept = chars.count - 1;
    // A name whose first character does not decode leaves nothing before the
    // ellipsis: the ellipsis alone, never a write before the start.
    if (kept < 1) {
      Encode(&kEllipsisUnit, 1);
      return;
    }
    chars.text[kept - 1] = kEllipsisUnit;
    while (kept > 1 && Jy::Utf8Util::encodedSize(chars.text, kept) > N) {
      chars.text[kept - 2] = kEllipsisUnit;
      --kept;
    }
    Encode(chars.text, kept);
  }

  Jy::PureString Get() const { return Jy::PureString(text, length); }

 private:
  static constexpr std::uint16_t kEllipsisUnit = 0x2026;

  void Encode(const std::uint16_t* units, std::int32_t count) {
    const std::int32_t n = Jy::Utf8Util::encode(units, count, reinterpret_cast<std::uint8_t*>(text),
                                                static_cast<std::int32_t>(N));
    length = n < 0 ? 0 : n;
    text[length] = 0;
  }
};
