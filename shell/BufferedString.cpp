/*
 * Reference-counted text values over pooled cStringBuffer objects. Copying grips the shared
 * buffer. A writer either reuses a buffer this text holds alone and that has room, or allocates a
 * fresh one from gStringBufferHolder, grips it, copies what must survive, and only then drops the
 * old one. The inherited data and length view fields are reassigned after each buffer change, so
 * they never point into a dropped buffer. BufferedUcs2 adds UTF-8 decoding, sized by counting
 * characters first, and formatting, which prints into a TextOutputStream and copies its bytes out.
 */
#include "shell/BufferedString.h"

#include <cstring>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/core/EmbeddedOrAllocatedBuffer.h"
#include "jy/core/Utf8Util.h"

namespace {

// The pointer is cleared before Drop, so the holder never keeps a buffer it no longer grips.
void dropBuffer(cStringBuffer*& buffer) {
  if (buffer == nullptr) return;
  cStringBuffer* old = buffer;
  buffer = nullptr;
  old->Drop();
}

// Sums are formed in 64 bits and checked here, so a length never wraps to a negative 32-bit value.
std::int32_t checkedLength(std::int64_t length) {
  if (length > std::numeric_limits<std::int32_t>::max()) JY_FATAL("text longer than 2^31 - 1 characters");
  return static_cast<std::int32_t>(length);
}

}  // namespace

// ---------------------------------------------------------------- BufferedString

BufferedString::BufferedString(const BufferedString& other) : Jy::PureString(other), mBuffer(other.mBuffer) {
  if (mBuffer != nullptr) mBuffer->Grip();
}

BufferedString& BufferedString::operator=(const BufferedString& other) {
  if (this == &other) return *this;
  // Gripping the incoming buffer before dropping the own one keeps the count from dipping when
  // both already share one buffer.
  if (other.mBuffer != nullptr) other.mBuffer->Grip();
  dropBuffer(mBuffer);
  mBuffer = other.mBuffer;
  data = other.data;
  length = other.length;
  return *this;
}

BufferedString::~BufferedString() { dropBuffer(mBuffer); }

void BufferedString::setNull() {
  dropBuffer(mBuffer);
  data = nullptr;
  length = 0;
}

void BufferedString::set(const char* characters, std::int32_t count) {
  if (characters == nullptr) {
    setNull();
    return;
  }
  // A negative count gives the empty text, which still has a buffer, unlike the null text.
  if (count < 0) count = 0;
  cStringBuffer* fresh = gStringBufferHolder.Allocate(count);
  fresh->Grip();
  if (count > 0) std::memcpy(fresh->Bytes(), characters, static_cast<std::size_t>(count));
  // The old buffer goes only now: the characters may have been in it.
  dropBuffer(mBuffer);
  mBuffer = fresh;
  data = fresh->Bytes();
  length = count;
}

char* BufferedString::prepareUnshared(std::int64_t newLength, std::int32_t keep) {
  // Reuse only when no other holder sees these bytes and the capacity covers the whole new length.
  if (mBuffer != nullptr && !mBuffer->IsShared() && mBuffer->mCapacity >= newLength) return mBuffer->Bytes();
  cStringBuffer* fresh = gStringBufferHolder.Allocate(newLength);
  fresh->Grip();
  // The first keep characters are read through data, which still points into the old buffer until
  // the drop below.
  if (keep > 0) std::memcpy(fresh->Bytes(), data, static_cast<std::size_t>(keep));
  dropBuffer(mBuffer);
  mBuffer = fresh;
  data = fresh->Bytes();
  return fresh->Bytes();
}

BufferedString& BufferedString::operator+=(const Jy::PureString& text) {
  // Appending to an empty or null text goes through set(), which gives it its first buffer.
  if (text.data == nullptr || text.length <= 0) return *this;
  if (length <= 0) {
    set(text.data, text.length);
    return *this;
  }
  const std::int32_t total = checkedLength(std::int64_t{length} + text.length);
  // The text may be this text's own characters: a fresh buffer copies both
  // before the old one is dropped, and appending in place copies from below
  // the end to the end, which never overlaps.
  if (mBuffer != nullptr && !mBuffer->IsShared() && mBuffer->mCapacity >= total) {
    std::memmove(mBuffer->Bytes() + length, text.data, static_cast<std::size_t>(text.length));
  } else {
    cStringBuffer* fresh = gStringBufferHolder.Allocate(total);
    fresh->Grip();
    std::memcpy(fresh->Bytes(), data, static_cast<std::size_t>(length));
    std::memcpy(fresh->Bytes() + length, text.data, static_cast<std::size_t>(text.length));
    dropBuffer(mBuffer);
    mBuffer = fresh;
    data = fresh->Bytes();
  }
  length = total;
  return *this;
}

BufferedString& BufferedString::operator+=(char character) {
  if (length <= 0) {
    set(&character, 1);
    return *this;
  }
  const std::int32_t total = checkedLength(std::int64_t{length} + 1);
  // keep equals length, so the existing characters survive a move: a shared "abc" += 'd' allocates
  // 4, copies 3 and writes 'd' at index 3.
  char* bytes = prepareUnshared(total, length);
  bytes[length] = character;
  length = total;
  return *this;
}

void BufferedString::set(const Jy::TextOutputStream& stream) {
  const std::int32_t count = stream.array.count();
  if (count <= 0) {
    setNull();
    return;
  }
  // keep is 0 because the stream's bytes replace the whole text.
  char* bytes = prepareUnshared(count, 0);
  stream.array.copyTo(bytes);
  // Needed on the reuse path too, where prepareUnshared does not touch data.
  data = bytes;
  length = count;
}

BufferedString& BufferedString::formatArray(const Jy::PureString& pattern, std::int32_t count,
                                            const Jy::FormatParameter* parameters) {
  Jy::TextOutputStream stream;
  Jy::print(stream, pattern, count, parameters);
  set(stream);
  return *this;
}

// ---------------------------------------------------------------- BufferedUcs2

BufferedUcs2::BufferedUcs2(const BufferedUcs2& other) : Jy::PureUcs2(other), mBuffer(other.mBuffer) {
  if (mBuffer != nullptr) mBuffer->Grip();
}

BufferedUcs2& BufferedUcs2::operator=(const BufferedUcs2& other) {
  if (this == &other) return *this;
  if (other.mBuffer != nullptr) other.mBuffer->Grip();
  dropBuffer(mBuffer);
  mBuffer = other.mBuffer;
  data = other.data;
  length = other.length;
  return *this;
}

BufferedUcs2::~BufferedUcs2() { dropBuffer(mBuffer); }

void BufferedUcs2::setNull() {
  dropBuffer(mBuffer);
  data = nullptr;
  length = 0;
}

void BufferedUcs2::set(const std::uint16_t* units, std::int32_t count) {
  if (units == nullptr) {
    setNull();
    return;
  }
  if (count < 0) count = 0;
  cStringBuffer* fresh = gStringBufferHolder.Allocate(std::int64_t{count} * 2);
  fresh->Grip();
  if (count > 0) std::memcpy(fresh->Units(), units, static_cast<std::size_t>(count) * 2);
  dropBuffer(mBuffer);
  mBuffer = fresh;
  data = fresh->Units();
  length = count;
}

std::uint16_t* BufferedUcs2::prepareUnshared(std::int64_t units) {
  // Unlike the 8-bit version nothing is kept, because every caller overwrites all the units;
  // capacity is in bytes, two per unit.
  if (mBuffer != nullptr && !mBuffer->IsShared() && mBuffer->mCapacity >= units * 2) return mBuffer->Units();
  dropBuffer(mBuffer);
  cStringBuffer* fresh = gStringBufferHolder.Allocate(units * 2);
  fresh->Grip();
  mBuffer = fresh;
  return fresh->Units();
}

std::int32_t BufferedUcs2::countUtf8Characters(const char* utf8, std::int32_t byteCount) {
  if (utf8 == nullptr || byteCount < 1) return 0;
  const char* p = utf8;
  const char* const end = utf8 + byteCount;
  std::int32_t n = 0;
  while (p < end) {
    ++n;
    // A character cut off by the end counts once, as the decoder's U+FFFD.
    if (Jy::Utf8Util::sequenceLength(static_cast<unsigned char>(*p)) > end - p) break;
    p = Jy::Utf8Util::advance(p);
  }
  return n;
}

void BufferedUcs2::set(const char* utf8, std::int32_t byteCount) {
  if (utf8 == nullptr || byteCount <= 0) {
    setNull();
    return;
  }
  const std::int32_t count = countUtf8Characters(utf8, byteCount);
  // Bytes that lie in this text's own buffer (someone viewed it as 8-bit
  // text) would be overwritten by decoding in place: decode into a fresh
  // buffer and let the old one go afterwards.
  cStringBuffer* aliased = nullptr;
  // Checks whether [utf8, utf8 + byteCount) overlaps this text's buffer [own, own + capacity).
  if (mBuffer != nullptr) {
    const auto own = reinterpret_cast<std::uintptr_t>(mBuffer->Bytes());
    const auto first = reinterpret_cast<std::uintptr_t>(utf8);
    if (first < own + static_cast<std::uintptr_t>(mBuffer->mCapacity) &&
        first + static_cast<std::uintptr_t>(byteCount) > own) {
      aliased = mBuffer;
      // With mBuffer cleared, prepareUnshared allocates a fresh buffer and does not drop the one
      // the bytes are still read from.
      mBuffer = nullptr;
    }
  }
  std::uint16_t* units = prepareUnshared(count);
  // length takes the unit count the decoder reports, within the count units counted above.
  length = Jy::Private::decodeUtf8Cut(utf8, byteCount, units, count);
  data = units;
  // Dropped only after decoding has finished reading its bytes.
  if (aliased != nullptr) aliased->Drop();
}

void BufferedUcs2::set(const Jy::TextOutputStream& stream) {
  const std::int32_t bytes = stream.array.count();
  // Fewer than two bytes hold no whole unit.
  if (bytes < 2) {
    setNull();
    return;
  }
  // The units are copied out whole; an odd last byte is no unit.
  Jy::EmbeddedOrAllocatedBuffer<char, 1024> staging;
  // The bytes are staged because copyTo writes all of them, an odd last byte included, which could
  // run past a buffer sized for count units.
  staging.allocate(bytes);
  stream.array.copyTo(staging.buffer);
  const std::int32_t count = bytes / 2;
  std::uint16_t* units = prepareUnshared(count);
  std::memcpy(units, staging.buffer, static_cast<std::size_t>(count) * 2);
  data = units;
  length = count;
}

BufferedUcs2& BufferedUcs2::formatArray(const Jy::PureUcs2& pattern, std::int32_t count,
                                        const Jy::FormatParameter_Ucs2* parameters) {
  Jy::TextOutputStream stream;
  Jy::print(stream, pattern, count, parameters);
  set(stream);
  return *this;
}

BufferedUcs2& BufferedUcs2::formatArray(const Jy::PureString& pattern, std::int32_t count,
                                        const Jy::FormatParameter_Ucs2* parameters) {
  // Patterns are short: decoded on the stack, so formatting stays free of the heap.
  Jy::EmbeddedOrAllocatedBuffer<std::uint16_t, 256> units;
  // A null pattern or a length of 0 or less decodes to no units.
  const std::int32_t n = pattern.data != nullptr && pattern.length > 0 ? pattern.length : 0;
  units.allocate(n);
  std::int32_t decoded = 0;
  const char* p = pattern.data;
  const char* const end = p + n;
  while (p < end) {
    // Each UTF-8 character yields one unit, so n bytes give at most n units and the n-unit buffer
    // is enough.
    const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
    if (c == Jy::Utf8Util::kInvalid || c > 0xFFFF) {
      set(static_cast<const std::uint16_t*>(units.buffer), 0);
      return *this;
    }
    units.buffer[decoded++] = static_cast<std::uint16_t>(c);
  }
  return formatArray(Jy::PureUcs2(units.buffer, decoded), count, parameters);
}
