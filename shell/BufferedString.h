#pragma once

#include <cstdint>

#include "jy/core/Format.h"
#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "shell/StringBuffer.h"

// Text values whose characters live in pooled buffers (StringBuffer.h).
// Copies share the buffer; a writer that finds it shared, or too small,
// moves to a fresh buffer and leaves the other holders with the old one.
// The view fields (data, length) always describe the current text; the
// null text has no buffer.

class BufferedString : public Jy::PureString {
 public:
  BufferedString() = default;
  explicit BufferedString(const Jy::PureString& text) { set(text.data, text.length); }
  BufferedString(const BufferedString& other);
  BufferedString& operator=(const BufferedString& other);
  ~BufferedString();

  void setNull();
  // Copies count characters into a new buffer; null characters give the null text.
  void set(const char* characters, std::int32_t count);
  void set(const Jy::PureString& text) { set(text.data, text.length); }

  // The bytes a formatter wrote; none gives the null text. The current buffer
  // is reused when this text holds it alone and it is large enough.
  void set(const Jy::TextOutputStream& stream);

  // Appends; nothing happens for an empty or null text.
  BufferedString& operator+=(const Jy::PureString& text);
  BufferedString& operator+=(char character);

  // Replaces the text by the "%n" pattern formatted with one to five values
  // (printable values or ready parameters, Format.h).
  template <class... V>
  requires(sizeof...(V) >= 1 && sizeof...(V) <= 5) BufferedString& format(const Jy::PureString& pattern,
                                                                          const V&... values) {
    const Jy::FormatParameter parameters[] = {Jy::FormatParameter(values)...};
    return formatArray(pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
  }
  BufferedString& formatArray(const Jy::PureString& pattern, std::int32_t count,
                              const Jy::FormatParameter* parameters);

  cStringBuffer* buffer() const { return mBuffer; }

 private:
  // Room for `length` characters in a buffer this text owns alone, keeping
  // the first `keep` characters; returns the characters.
  char* prepareUnshared(std::int64_t length, std::int32_t keep);

  cStringBuffer* mBuffer = nullptr;
};

class BufferedUcs2 : public Jy::PureUcs2 {
 public:
  BufferedUcs2() = default;
  explicit BufferedUcs2(const Jy::PureUcs2& text) { set(text.data, text.length); }
  BufferedUcs2(const BufferedUcs2& other);
  BufferedUcs2& operator=(const BufferedUcs2& other);
  ~BufferedUcs2();

  void setNull();
  // Copies count UTF-16 units into a new buffer; null units give the null text.
  void set(const std::uint16_t* units, std::int32_t count);
  void set(const Jy::PureUcs2& text) { set(text.data, text.length); }
  // Decodes UTF-8, one unit per character (a character beyond 16 bits keeps
  // its low 16 bits; a character cut off by the end of the bytes reads as
  // U+FFFD). Null bytes or a length of 0 or less give the empty (null) text.
  // The current buffer is reused when this text holds it alone and it is
  // large enough.
  void set(const char* utf8, std::int32_t byteCount);
  // The UTF-16 units (machine byte order) a formatter wrote: half the byte
  // count; none gives the null text. Reuses the buffer as above.
  void set(const Jy::TextOutputStream& stream);

  // Replaces the text by the pattern formatted with one to five values. An
  // 8-bit pattern is UTF-8; one that is not valid UTF-8 of 16-bit characters
  // gives the empty text.
  template <class... V>
  requires(sizeof...(V) >= 1 && sizeof...(V) <= 5) BufferedUcs2& format(const Jy::PureUcs2& pattern,
                                                                        const V&... values) {
    const Jy::FormatParameter_Ucs2 parameters[] = {Jy::FormatParameter_Ucs2(values)...};
    return formatArray(pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
  }
  template <class... V>
  requires(sizeof...(V) >= 1 && sizeof...(V) <= 5) BufferedUcs2& format(const Jy::PureString& pattern,
                                                                        const V&... values) {
    const Jy::FormatParameter_Ucs2 parameters[] = {Jy::FormatParameter_Ucs2(values)...};
    return formatArray(pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
  }
  BufferedUcs2& formatArray(const Jy::PureUcs2& pattern, std::int32_t count,
                            const Jy::FormatParameter_Ucs2* parameters);
  BufferedUcs2& formatArray(const Jy::PureString& pattern, std::int32_t count,
                            const Jy::FormatParameter_Ucs2* parameters);

  cStringBuffer* buffer() const { return mBuffer; }

  // Characters in the UTF-8 text as set() decodes it; never reads past byteCount.
  static std::int32_t countUtf8Characters(const char* utf8, std::int32_t byteCount);

 private:
  std::uint16_t* prepareUnshared(std::int64_t units);

  cStringBuffer* mBuffer = nullptr;
};

// Buffered texts print as their characters.
namespace Jy {
template <>
struct PrintObject<BufferedString> : PrintText<BufferedString> {};
template <>
struct PrintObject<BufferedUcs2> : PrintUnits<BufferedUcs2> {};
}  // namespace Jy
