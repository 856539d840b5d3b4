#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// A typed cursor over the content of a data buffer: saved table state, the
// permanent settings blob, each player's hot-seat state and the profile's
// sections are written and read through one. Values are stored at the
// position without alignment and move it on.
//
// Every access is bounded by the content's size: a write that does not fit
// writes nothing and leaves the position (later writes that fit still land);
// a read that does not fit yields 0 and leaves the position; texts read what
// is there. Nothing is reported: a user that needs to know compares the
// position with the size.
//
// Byte order: integers written with se_write are in the processor's order
// (little-endian) in the normal mode; the swapped mode (2) reverses 16-, 32-
// and 64-bit se_ values. Bytes, floats, raw blocks and text units are never
// reordered. Everything this program writes uses the normal mode.
//
// The cursor keeps the buffer and the storage it was made on alive, so a
// buffer that grows or is cleared later never leaves it dangling (it goes on
// over the old bytes). Several cursors may share a buffer, each with its own
// position; a cursor is used by one thread at a time.
//
//     PPtr<DataBuffer> blob(new DataBuffer(64 * 1024));
//     DataBufferIOHandler out(blob);
//     out.se_write<std::int32_t>(44);
//     out.Write_str("settings");
//     DataBufferIOHandler in(blob);
//     std::int32_t version = in.se_read<std::int32_t>();
class DataBufferIOHandler {
 public:
  static constexpr std::uint32_t kNormalOrder = 0;
  static constexpr std::uint32_t kSwappedOrder = 2;
  // The longest text a length byte can announce (bytes, or UTF-16 units).
  static constexpr std::int32_t kMaxTextLength = 255;

  // Over nothing: every write is dropped, every read yields 0.
  DataBufferIOHandler() = default;
  // Over the buffer's content (nothing for null), position 0.
  explicit DataBufferIOHandler(PlatformLib::DataBuffer* buffer, std::uint32_t byteOrder = kNormalOrder);
  explicit DataBufferIOHandler(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer,
                               std::uint32_t byteOrder = kNormalOrder)
      : DataBufferIOHandler(buffer.Get(), byteOrder) {}
  // A reading cursor over n of the caller's bytes, which must outlive it and
  // every cursor made from it. It is for reading: the bytes are not written.
  static DataBufferIOHandler ForReading(const void* bytes, std::uint32_t n);

  std::uint32_t GetSize() const { return mSize; }
  std::uint32_t GetPosition() const { return mPosition; }
  // Any position may be set; one past the size makes every access miss.
  void SetPosition(std::uint32_t position) { mPosition = position; }
  std::uint32_t GetRemaining() const { return mPosition < mSize ? mSize - mPosition : 0; }
  // True when n more bytes fit (n below 0: never).
  bool Fits(std::int64_t n) const { return n >= 0 && n <= std::int64_t{GetRemaining()}; }
  std::uint32_t GetByteOrder() const { return mByteOrder; }
  void SetByteOrder(std::uint32_t byteOrder) { mByteOrder = byteOrder; }

  // Integers of 16, 32 and 64 bits, signed or unsigned, in the cursor's order.
  template <class T>
  void se_write(T value) {
    static_assert(kIsSeValue<T>, "se_ values are 16-, 32- or 64-bit integers");
    Put(Ordered(value));
  }
  template <class T>
  T se_read() {
    static_assert(kIsSeValue<T>, "se_ values are 16-, 32- or 64-bit integers");
    return Ordered(Take<T>());
  }

  void WriteByte(std::uint8_t value) { Put(value); }
  std::uint8_t ReadByte() { return Take<std::uint8_t>(); }
  // The float's four IEEE bytes, least significant first.
  void WriteFloat(float value) { Put(value); }
  float ReadFloat() { return Take<float>(); }
  // n bytes as they are; false (nothing written) when they do not fit.
  bool WriteRaw(const void* source, std::uint32_t n);
  // n bytes into target; when they are not all there, target is zeroed, the
  // position stays and the answer is false.
  bool ReadRaw(void* target, std::uint32_t n);

  // A length byte, then the bytes. A text longer than 255 bytes is cut to at
  // most 255, at the end of a UTF-8 character, so the length byte always
  // tells the bytes that follow. When only the length byte fits, only it is
  // written.
  void Write_str(const Jy::PureString& text);
  // The bytes of a text Write_str stores after its length byte.
  static std::uint32_t StoredTextBytes(const Jy::PureString& text);
  // The length byte n (0 at the end), then at most n of the bytes that
  // remain; never the null text.
  Jy::String Read_str();
  // A count byte, then the UTF-16 units (two bytes each). A text longer than
  // 255 units is cut to at most 255, never between the two units of a pair.
  void Write_ucs2(const Jy::PureUcs2& text);
  Jy::Ucs2 Read_ucs2();

  // True once a read did not find all its bytes (it yielded zeros or a cut
  // text): a loader asks once at its end whether its input was complete.
  bool WasShort() const { return mShort; }
  // For readers that notice a shortfall themselves.
  void MarkShort() { mShort = true; }
  // True once a write did not fit (it wrote nothing): a writer that must
  // keep everything grows its buffer and writes again.
  bool WriteMissed() const { return mMissed; }

  // Moves past n bytes, or to the end when fewer remain (n below 0: none).
  void Skip(std::int64_t n);
  // A cursor over the next n bytes (fewer when fewer remain), position 0 and
  // the same byte order; this cursor moves past them.
  DataBufferIOHandler Sub(std::int64_t n);

 private:
  template <class T>
  static constexpr bool kIsSeValue = std::is_integral_v<T> &&
                                     (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

  template <class T>
  T Ordered(T value) const {
    if (mByteOrder != kSwappedOrder) return value;
    using U = std::make_unsigned_t<T>;
    const auto bits = static_cast<U>(value);
    if constexpr (sizeof(T) == 2) {
      return static_cast<T>(__builtin_bswap16(bits));
    } else if constexpr (sizeof(T) == 4) {
      return static_cast<T>(__builtin_bswap32(bits));
    } else {
      return static_cast<T>(__builtin_bswap64(bits));
    }
  }
  template <class T>
  void Put(T value) {
    if (!Fits(sizeof(T))) {
      mMissed = true;
      return;
    }
    std::memcpy(mData + mPosition, &value, sizeof(T));
    mPosition += sizeof(T);
  }
  template <class T>
  T Take() {
    T value{};
    if (!Fits(sizeof(T))) {
      mShort = true;
      return value;
    }
    std::memcpy(&value, mData + mPosition, sizeof(T));
    mPosition += sizeof(T);
    return value;
  }
  // The count byte of a text that may not fit, then as many units as remain
  // (at most the count); answers that count and leaves the units at position.
  std::uint32_t TakeCountedUnits(std::uint32_t unitBytes);
  void PutCounted(const void* units, std::uint32_t count, std::uint32_t unitBytes);

  PlatformLib::SubBuffer mView;  // holds the buffer and its storage
  std::uint8_t* mData = nullptr;
  std::uint32_t mSize = 0;
  std::uint32_t mPosition = 0;
  std::uint32_t mByteOrder = kNormalOrder;
  bool mShort = false;
  bool mMissed = false;
};
