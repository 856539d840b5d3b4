#include "jy/io/InputStream.h"

#include <cerrno>
#include <memory>
#include <utility>

#include "jy/base/Fatal.h"
#include "jy/core/EmbeddedOrAllocatedBuffer.h"

namespace Jy {

constinit NullInputStreamErrorHandler nullInputStreamErrorHandler;
constinit InputStreamErrorHandler* defaultInputStreamErrorHandler = &nullInputStreamErrorHandler;

InputStreamErrorHandler::~InputStreamErrorHandler() = default;

void NullInputStreamErrorHandler::onError() {}

namespace {

// Large reads skip the buffer in whole multiples of this.
constexpr std::int32_t kDirectReadGranule = 64;
// Strings and lines up to this size are collected on the stack.
constexpr std::int32_t kStackText = 1024;
constexpr std::uint32_t kNullLength32 = 0xFFFFFFFFu;
constexpr std::uint16_t kReplacementCharacter = 0xFFFD;

}  // namespace

InputStream::InputStream() : errorHandler(defaultInputStreamErrorHandler) {}

InputStream::~InputStream() {
  if (ownsBuffer) delete[] buffer;
}

// ---------------------------------------------------------------- errors

void InputStream::failRead_() {
  if (errorHandler != nullptr) errorHandler->onError();
  JY_FATAL("short read from an input stream");
}

void InputStream::freadSlow_(void* destination, std::int32_t count) {
  if (count < 0) JY_FATAL("negative read count");
  if (read_(destination, count) != count) failRead_();
}

bool InputStream::mayHold_(std::int64_t count) {
  std::int64_t need = count - (windowEnd - cursor);
  if (need <= 0) return true;
  if (areaEnd != unboundedArea && areaEnd - sourcePosition < need) return false;
  // Asking for the size must not disturb the reason of an earlier failure.
  const SysError saved = lastError;
  std::int64_t size = 0;
  const bool known = getSize(size);
  lastError = saved;
  return !known || size - sourcePosition >= need;
}

// ---------------------------------------------------------------- positioning

bool InputStream::seekSet_(std::int64_t position) {
  if (!lseekSet(position, lastError)) return false;
  emptyWindow();
  sourcePosition = position;
  return true;
}

// ---------------------------------------------------------------- the slow path

std::int32_t InputStream::read_(void* destination, std::int32_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::int32_t total = 0;

  // 1. What the window still holds.
  const std::int32_t buffered = static_cast<std::int32_t>(windowEnd - cursor);
  if (buffered > 0) {
    total = buffered < count ? buffered : count;
    std::memcpy(out, cursor, static_cast<std::size_t>(total));
    cursor += total;
    out += total;
  }
  std::int32_t remaining = count - total;
  if (remaining == 0) return total;

  // 2. Never past the end of the readable area.
  bool cut = false;
  const std::int64_t areaLeft = areaEnd - sourcePosition;
  if (remaining > areaLeft) {
    if (areaLeft <= 0) {
      cursor = windowEnd;
      lastError.setEndOfData();
      return total;
    }
    remaining = static_cast<std::int32_t>(areaLeft);
    cut = true;
  }

  // 3. The window is used up.
  emptyWindow();
  auto chunkSize = [this]() -> std::int32_t {
    const std::int64_t left = areaEnd - sourcePosition;
    return left < bufferSize ? static_cast<std::int32_t>(left) : bufferSize;
  };
  std::int32_t chunk = chunkSize();

  // 4. Straight into the destination: large reads in whole granules while
  // more than a buffer's worth remains, or everything when unbuffered.
  if (chunk >= kDirectReadGranule && remaining > chunk) {
    while (remaining > chunk) {
      const std::int32_t asked = remaining & ~(kDirectReadGranule - 1);
      const std::int32_t n = lread(out, asked, lastError);
      if (n < 1) return total;
      out += n;
      sourcePosition += n;
      total += n;
      remaining -= n;
    }
  } else if (bufferSize == 0) {
    while (remaining > 0) {
      const std::int32_t n = lread(out, remaining, lastError);
      if (n < 1) return total;
      out += n;
      sourcePosition += n;
      total += n;
      remaining -= n;
    }
  }

  // 5./6. Refill the buffer and serve from it; a buffer smaller than what is
  // left takes several rounds.
  while (remaining > 0) {
    chunk = chunkSize();
    if (chunk <= 0) break;
    // The buffer is about to be overwritten: a window left from an earlier
    // round would describe bytes that are no longer there.
    emptyWindow();
    std::int32_t held = 0;
    while (held < chunk) {
      const std::int32_t n = lread(buffer + held, chunk - held, lastError);
      if (n < 1) break;
      held += n;
      sourcePosition += n;
    }
    if (held < remaining && held < chunk) {
      // The source ran dry: hand over what came and leave the window empty.
      if (held > 0) std::memcpy(out, buffer, static_cast<std::size_t>(held));
      return total + held;
    }
    const std::int32_t taken = held < remaining ? held : remaining;
    std::memcpy(out, buffer, static_cast<std::size_t>(taken));
    windowStart = buffer;
    windowEnd = buffer + held;
    cursor = buffer + taken;
    out += taken;
    total += taken;
    remaining -= taken;
  }

  // 7. The request went past the area.
  if (cut) lastError.setEndOfData();
  return total;
}

// ---------------------------------------------------------------- typed reads

std::int64_t InputStream::fread_be_s64() {
  std::uint8_t b[8];
  if (read_(b, 8) != 8) failRead_();
  std::uint64_t v = 0;
  for (std::uint8_t byte : b) v = v << 8 | byte;
  return static_cast<std::int64_t>(v);
}

// ---------------------------------------------------------------- prefixed strings

bool InputStream::read_1l(StaticString& text) {
  std::uint8_t n;
  if (!readByte_(n)) {
    text.length = 0;
    return false;
  }
  const std::int32_t got = read_(text.data, n);
  // Only bytes that arrived count as text.
  text.length = got;
  return got == n;
}

void InputStream::fread_1l(IString& text) {
  const std::uint8_t n = fread_u8();
  // Straight from the window when it holds the text (a null window pointer
  // would make the empty text the null one).
  if (cursor != nullptr && windowEnd - cursor >= n) {
    text.set(reinterpret_cast<const char*>(cursor), n);
    cursor += n;
    return;
  }
  char chars[256];
  fread_(chars, n);
  text.set(chars, n);
}

void InputStream::fread_1ln(IString& text) {
  const std::uint8_t n = fread_u8();
  if (n == 255) {
    text.set(nullptr, 0);
    return;
  }
  char chars[255];
  fread_(chars, n);
  text.set(chars, n);
}

namespace {

// The length of a u32-prefixed text, or -1 when it cannot be one.
std::int32_t textLength32(std::uint32_t prefix) {
  if (prefix > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return -1;
  return static_cast<std::int32_t>(prefix);
}

}  // namespace

bool InputStream::read_4ln(IString& text) {
  std::uint32_t prefix = 0;
  if (read_(&prefix, 4) != 4) return false;
  if (prefix == kNullLength32) {
    text.set(nullptr, 0);
    return true;
  }
  const std::int32_t n = textLength32(prefix);
  // A length the data cannot hold is refused before anything is allocated.
  if (n < 0 || (n > kStackText && !mayHold_(n))) return false;
  EmbeddedOrAllocatedBuffer<char, kStackText> chars;
  chars.allocate(n);
  if (read_(chars.buffer, n) != n) return false;
  text.set(chars.buffer, n);
  return true;
}

void InputStream::fread_4ln(IString& text) {
  if (!read_4ln(text)) failRead_();
}

void InputStream::fread_4ln(String& text) {
  const std::uint32_t prefix = fread_u32();
  if (prefix == kNullLength32) {
    text.set(nullptr, 0);
    return;
  }
  const std::int32_t n = textLength32(prefix);
  if (n < 0 || (n > kStackText && !mayHold_(n))) failRead_();
  if (n <= kStackText) {
    char chars[kStackText];
    const std::int32_t got = read_(chars, n);
    text.set(chars, got);
    if (got != n) failRead_();
    return;
  }
  String fresh;
  fresh.allocate(n);
  const std::int32_t got = read_(fresh.writableData(), n);
  if (got == n) {
    text = std::move(fresh);
    return;
  }
  // Keep only the bytes that arrived, never uninitialised ones.
  text.set(fresh.data, got);
  failRead_();
}

// ---------------------------------------------------------------- text

bool InputStream::read_utf8(std::int32_t& codePoint) {
  std::uint8_t b0;
  if (!readByte_(b0)) return false;
  if (b0 < 0x80) {
    codePoint = b0;
    return true;
  }
  std::int32_t continuations;
  std::int32_t value;
  std::int32_t minimum;
  if ((b0 & 0xE0) == 0xC0) {
    continuations = 1;
    value = b0 & 0x1F;
    minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    continuations = 2;
    value = b0 & 0x0F;
    minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    continuations = 3;
    value = b0 & 0x07;
    minimum = 0x10000;
  } else {
    // A stray continuation byte, or a lead byte of five or more.
    codePoint = -1;
    return true;
  }
  for (std::int32_t i = 0; i < continuations; ++i) {
    std::uint8_t b;
    if (!readByte_(b)) return false;
    if ((b & 0xC0) != 0x80) {
      codePoint = -1;
      return true;
    }
    value = value << 6 | (b & 0x3F);
  }
  codePoint = value >= minimum && value <= 0x10FFFF ? value : -1;
  return true;
}

bool InputStream::readLine(StaticString& line, std::int32_t maximum) {
  if (maximum < 0) maximum = 0;
  line.length = 0;
  bool kept = false;
  std::uint8_t b;
  while (readByte_(b)) {
    if (b == '\r') continue;
    if (b == '\n') return true;
    if (line.length < maximum) {
      line.data[line.length++] = static_cast<char>(b);
      kept = true;
      continue;
    }
    // Over-long: the rest of the line goes.
    while (readByte_(b)) {
      if (b == '\n') return true;
    }
    break;
  }
  return kept;
}

namespace {

// Collects up to `maximum` elements, on the stack while they fit there and
// on the heap beyond, growing only as elements arrive.
template <class T>
class LineCollector {
 public:
  void add(T value) {
    if (count_ == capacity_) grow();
    data_[count_++] = value;
  }
  std::int32_t count() const { return count_; }
  const T* data() const { return data_; }

 private:
  void grow() {
    const std::int32_t larger = capacity_ > std::numeric_limits<std::int32_t>::max() / 2
                                    ? std::numeric_limits<std::int32_t>::max()
                                    : capacity_ * 2;
    auto bigger = std::make_unique<T[]>(static_cast<std::size_t>(larger));
    std::memcpy(bigger.get(), data_, static_cast<std::size_t>(count_) * sizeof(T));
    heap_ = std::move(bigger);
    data_ = heap_.get();
    capacity_ = larger;
  }

  T stack_[kStackText];
  std::unique_ptr<T[]> heap_;
  T* data_ = stack_;
  std::int32_t capacity_ = kStackText;
  std::int32_t count_ = 0;
};

}  // namespace

bool InputStream::readLine(String& line, std::int32_t maximum) {
  if (maximum < 0) maximum = 0;
  LineCollector<char> kept;
  bool ended = false;
  std::uint8_t b;
  while (readByte_(b)) {
    if (b == '\r') continue;
    if (b == '\n') {
      ended = true;
      break;
    }
    if (kept.count() < maximum) {
      kept.add(static_cast<char>(b));
      continue;
    }
    while (readByte_(b)) {
      if (b == '\n') {
        ended = true;
        break;
      }
    }
    break;
  }
  line.set(kept.data(), kept.count());
  return ended || kept.count() > 0;
}

bool InputStream::readLine_utf8(Ucs2& line, std::int32_t maximum) {
  if (maximum < 0) maximum = 0;
  LineCollector<std::uint16_t> kept;
  bool ended = false;
  std::int32_t c;
  while (read_utf8(c)) {
    if (c == '\r') continue;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (kept.count() < maximum) {
      kept.add(c < 0 || c >= 0x10000 ? kReplacementCharacter : static_cast<std::uint16_t>(c));
      continue;
    }
    while (read_utf8(c)) {
      if (c == '\n') {
        ended = true;
        break;
      }
    }
    break;
  }
  line.set(kept.data(), kept.count());
  return ended || kept.count() > 0;
}

// ---------------------------------------------------------------- buffers

void InputStream::setm_(const void* memory, std::int32_t size) {
  if (size < 0 || (memory == nullptr && size > 0)) JY_FATAL("bad memory block for a stream");
  // Re-applying the block the stream already reads keeps it as it is owned.
  if (memory != buffer) {
    if (ownsBuffer) delete[] buffer;
    ownsBuffer = false;
  }
  buffer = static_cast<std::uint8_t*>(const_cast<void*>(memory));
  bufferSize = size;
  windowStart = cursor = buffer;
  windowEnd = buffer != nullptr ? buffer + size : nullptr;
  sourcePosition = size;
  areaEnd = size;
}

void InputStream::allocateBuffer_(std::int32_t size) {
  if (size <= 0) {
    freeBuffer_();
    return;
  }
  emptyWindow();
  if (ownsBuffer && bufferSize == size) return;
  if (ownsBuffer) delete[] buffer;
  buffer = nullptr;
  ownsBuffer = false;
  buffer = new std::uint8_t[static_cast<std::size_t>(size)];
  bufferSize = size;
  ownsBuffer = true;
}

void InputStream::freeBuffer_() {
  if (ownsBuffer) delete[] buffer;
  buffer = nullptr;
  bufferSize = 0;
  ownsBuffer = false;
  emptyWindow();
}

// ---------------------------------------------------------------- memory stream

bool MemoryInputStream::getSize(std::int64_t& size) {
  size = bufferSize;
  return true;
}

std::int32_t MemoryInputStream::lread(void*, std::int32_t, SysError&) {
  JY_FATAL("a memory stream has no source to read");
}

bool MemoryInputStream::lseekSet(std::int64_t, SysError& error) {
  // The whole block is the window, so only a position outside it gets here.
  error.setFromErrno(EINVAL);
  return false;
}

void MemoryInputStream::lsetWholeArea() { setm_(buffer, bufferSize); }

}  // namespace Jy
