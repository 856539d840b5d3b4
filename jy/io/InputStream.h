#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "jy/core/IString.h"
#include "jy/core/String.h"
#include "jy/core/SysError.h"
#include "jy/core/Ucs2.h"

namespace Jy {

static_assert(std::endian::native == std::endian::little, "typed reads take host order as little-endian");

// Decides what happens when a read or open that must succeed does not. Should
// onError return, the program stops.
class InputStreamErrorHandler {
 public:
  constexpr InputStreamErrorHandler() = default;
  virtual ~InputStreamErrorHandler();
  virtual void onError() = 0;

 protected:
  InputStreamErrorHandler(const InputStreamErrorHandler&) = default;
  InputStreamErrorHandler& operator=(const InputStreamErrorHandler&) = default;
};

class NullInputStreamErrorHandler final : public InputStreamErrorHandler {
 public:
  constexpr NullInputStreamErrorHandler() = default;
  void onError() override;
};

extern NullInputStreamErrorHandler nullInputStreamErrorHandler;
// Copied by every stream and file system when it is constructed.
extern InputStreamErrorHandler* defaultInputStreamErrorHandler;

// Buffered binary reader. A concrete stream supplies the five low-level
// operations (getSize, ldestroy, lread, lseekSet, lsetWholeArea); everything
// else works on the buffer window:
//
//   windowStart <= cursor <= windowEnd hold the source bytes that end at
//   sourcePosition; the read position is sourcePosition - (windowEnd - cursor).
//
// Reads named fread_ must deliver every byte: a short read calls the error
// handler and then stops the program. Reads named read_ and the line readers
// answer false or a short count and leave the stream usable. Multi-byte
// values are little-endian unless the name says be.
class InputStream {
 public:
  static constexpr std::int64_t unboundedArea = std::numeric_limits<std::int64_t>::max();

  std::uint8_t* buffer = nullptr;
  std::int32_t bufferSize = 0;  // 0: unbuffered
  std::uint8_t* windowStart = nullptr;
  std::uint8_t* windowEnd = nullptr;
  std::uint8_t* cursor = nullptr;
  std::int64_t sourcePosition = 0;
  std::int64_t areaEnd = unboundedArea;
  bool ownsBuffer = false;
  InputStreamErrorHandler* errorHandler;
  SysError lastError;

  InputStream();
  // Frees an owned buffer.
  virtual ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Low-level operations of the concrete source ----------------------------

  // Total size of the source in bytes.
  virtual bool getSize(std::int64_t& size) = 0;
  // Releases what the source holds (buffer, descriptor); the object stays.
  virtual void ldestroy() = 0;
  // Reads up to count bytes at the source's own position: the number read, or
  // 0 with error set (endOfData when the source is exhausted).
  virtual std::int32_t lread(void* destination, std::int32_t count, SysError& error) = 0;
  virtual bool lseekSet(std::int64_t position, SysError& error) = 0;
  // Makes the whole source readable again.
  virtual void lsetWholeArea() = 0;

  // Position ------------------------------------------------------------------

  std::int64_t getPosition() const { return sourcePosition - (windowEnd - cursor); }
  std::int32_t bytesInWindow() const { return static_cast<std::int32_t>(windowEnd - cursor); }

  // Inside the window only the cursor moves; elsewhere the source seeks.
  bool seekSet(std::int64_t position) {
    const std::int64_t windowLength = windowEnd - windowStart;
    if (position <= sourcePosition && position >= sourcePosition - windowLength) {
      cursor = windowEnd - (sourcePosition - position);
      return true;
    }
    return seekSet_(position);
  }
  // Seeks the source; a failure changes nothing and answers false.
  bool seekSet_(std::int64_t position);

  // Raw reads -------------------------------------------------------------------

  // Delivers up to count bytes and answers how many; lastError tells why a
  // read came up short.
  std::int32_t read_(void* destination, std::int32_t count);
  // Delivers exactly count bytes, or takes the error path.
  void fread_(void* destination, std::int32_t count) {
    if (count >= 0 && count <= windowEnd - cursor) {
      if (count > 0) std::memcpy(destination, cursor, static_cast<std::size_t>(count));
      cursor += count;
      return;
    }
    freadSlow_(destination, count);
  }

  // Typed reads -------------------------------------------------------------------

  std::uint8_t fread_u8() {
    if (cursor != windowEnd) return *cursor++;
    std::uint8_t v;
    freadSlow_(&v, 1);
    return v;
  }
  std::int16_t fread_s16() { return fetch<std::int16_t>(); }
  std::uint16_t fread_u16() { return fetch<std::uint16_t>(); }
  std::int32_t fread_s32() { return fetch<std::int32_t>(); }
  std::uint32_t fread_u32() { return fetch<std::uint32_t>(); }
  std::uint64_t fread_u64() { return fetch<std::uint64_t>(); }
  float fread_float() { return fetch<float>(); }
  std::uint16_t fread_be_u16() { return __builtin_bswap16(fetch<std::uint16_t>()); }
  std::int32_t fread_be_s32() { return static_cast<std::int32_t>(__builtin_bswap32(fetch<std::uint32_t>())); }
  std::uint32_t fread_be_u32() { return __builtin_bswap32(fetch<std::uint32_t>()); }
  std::int64_t fread_be_s64();
  float fread_be_float() { return std::bit_cast<float>(__builtin_bswap32(fetch<std::uint32_t>())); }

  // True when the byte was read.
  bool read_char(char& c) {
    if (cursor != windowEnd) {
      c = static_cast<char>(*cursor++);
      return true;
    }
    return read_(&c, 1) == 1;
  }
  // True when all four bytes were read.
  bool read_float(float& f) {
    if (windowEnd - cursor >= 4) {
      std::memcpy(&f, cursor, 4);
      cursor += 4;
      return true;
    }
    return read_(&f, 4) == 4;
  }

  // Length-prefixed strings -------------------------------------------------------

  // u8 length, then the text into the caller's buffer, which must hold 255
  // bytes. The length is that of the text actually read; true when prefix and
  // text were read in full.
  bool read_1l(StaticString& text);
  // u8 length (0 to 255), then the text, interned.
  void fread_1l(IString& text);
  // u8 length; 255 gives the null handle.
  void fread_1ln(IString& text);
  // u32 length; 0xFFFFFFFF gives the null handle.
  void fread_4ln(IString& text);
  // The same, answering false (text unchanged) when the prefix or the text
  // cannot be read in full.
  bool read_4ln(IString& text);
  // u32 length; 0xFFFFFFFF gives the null text. The string owns an exact copy.
  void fread_4ln(String& text);

  // Text --------------------------------------------------------------------------

  // One UTF-8 sequence: false only when a byte cannot be read; otherwise true
  // with the code point, or -1 for a malformed sequence. Bytes are consumed as
  // they are examined.
  bool read_utf8(std::int32_t& codePoint);
  // One line of 8-bit text of at most `maximum` bytes: carriage returns are
  // dropped, a line feed ends the line, the rest of an over-long line is
  // skipped. False at the end of the data when nothing was kept. The static
  // form writes into the caller's buffer (which holds `maximum` bytes).
  bool readLine(StaticString& line, std::int32_t maximum);
  bool readLine(String& line, std::int32_t maximum);
  // The same over UTF-8 code points, as UTF-16 units (`maximum` counts units);
  // malformed sequences and characters above U+FFFF become U+FFFD.
  bool readLine_utf8(Ucs2& line, std::int32_t maximum);

  // Buffer management ------------------------------------------------------------------

  // Memory mode over a borrowed block: the whole block is the window and the
  // readable area.
  void setm_(const void* memory, std::int32_t size);
  // An owned buffer of that size (0 or less: unbuffered); the window empties.
  void allocateBuffer_(std::int32_t size);
  void freeBuffer_();

  // The error path of every fread_: the handler, then the fatal stop.
  [[noreturn]] void failRead_();

  // False when the source certainly holds fewer than count more bytes; asked
  // before a length or count from the data decides an allocation. A source
  // whose size is unknown may hold anything.
  bool mayHold_(std::int64_t count);

 protected:
  void emptyWindow() { windowStart = windowEnd = cursor = nullptr; }

 private:
  template <class T>
  T fetch() {
    T v;
    if (windowEnd - cursor >= static_cast<std::ptrdiff_t>(sizeof(T))) {
      std::memcpy(&v, cursor, sizeof(T));
      cursor += sizeof(T);
    } else {
      freadSlow_(&v, static_cast<std::int32_t>(sizeof(T)));
    }
    return v;
  }

  void freadSlow_(void* destination, std::int32_t count);
  bool readByte_(std::uint8_t& b) {
    if (cursor != windowEnd) {
      b = *cursor++;
      return true;
    }
    return read_(&b, 1) == 1;
  }
};

// Reads a memory block it does not own; every byte is in the window, so the
// source is never asked for bytes.
class MemoryInputStream : public InputStream {
 public:
  // An empty block: reads find the end of the data at once.
  MemoryInputStream() { setm_(nullptr, 0); }
  MemoryInputStream(const void* memory, std::int32_t size) { setm_(memory, size); }

  bool getSize(std::int64_t& size) override;
  void ldestroy() override {}
  // Never reached: a fatal stop.
  std::int32_t lread(void* destination, std::int32_t count, SysError& error) override;
  // Positions inside the block never get here; one outside it fails.
  bool lseekSet(std::int64_t position, SysError& error) override;
  // Back to the whole block, position 0.
  void lsetWholeArea() override;
};

}  // namespace Jy
