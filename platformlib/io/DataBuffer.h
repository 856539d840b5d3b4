#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jy/core/OutputStream.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/io/Key128Bit.h"

// The byte buffers every server message, record, sealed blob and download body
// passes through, and the encoding they share:
//
// - integers are big-endian unless the operation's name ends in L (then
//   little-endian); floats keep their IEEE-754 bytes least significant first;
// - texts come in three forms: NUL-terminated, u8 length (1L) and big-endian
//   u16 length (2L); reading one yields a view into the buffer, not a copy.
//
// Positions are signed 32-bit byte offsets held by the caller; every read and
// write advances the position it is given. A read that finds fewer bytes than
// it needs takes what is there and moves the position by that much (the value
// is then not meaningful: callers compare the position with the length); a
// position past the end reads nothing. No read ever touches bytes outside the
// content.
//
// Storage is a counted block: a view (SubBuffer, ReadBuffer) keeps the block it
// was made on alive, so a buffer may grow (and move to new storage) while views
// made earlier still read the old bytes safely.

namespace PlatformLib {

static_assert(std::endian::native == std::endian::little, "the typed forms assume a little-endian host");

class WriteBuffer;

class DataBuffer : public ReferenceCountedObject {
 public:
  // Owned storage of exactly capacity bytes whose length is the capacity (the
  // content is zero). A capacity of 0 has no storage yet.
  explicit DataBuffer(std::int32_t capacity = 0);
  ~DataBuffer() override;
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Buffers are made per message and per record: their memory is recycled.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);

  // A new owning buffer with a copy of n bytes; null when src is null.
  static PPtr<DataBuffer> Copy(const void* src, std::int32_t n);
  // A new buffer over the caller's n bytes (not owned: they must outlive it
  // and every view of it); null when src is null.
  static PPtr<DataBuffer> Attach(void* src, std::int32_t n);

  virtual std::int32_t GetLength() const { return mLength; }
  virtual std::int32_t GetMaxLength() const { return mCapacity; }
  std::uint8_t* GetData() { return mStorage; }
  const std::uint8_t* GetData() const { return mStorage; }
  bool OwnsStorage() const { return mOwnsStorage; }

  // Storage and content ----------------------------------------------------------

  // Makes the capacity at least n: it starts from the old capacity (1 when 0)
  // and doubles; the content moves to the new storage, which the buffer owns.
  void CheckSize(std::int32_t n);
  // Grows the storage to exactly n when smaller, then sets the length (it may
  // also shrink it). A negative n is a broken precondition.
  void SetLength(std::int32_t n);
  // New storage of exactly n bytes holding the content; n below the length is
  // a broken precondition.
  void Resize(std::int32_t n);
  // Releases owned storage and uses the n given bytes (length and capacity n).
  // The ownership flag stays: a buffer that owns its storage takes the bytes
  // over, so they must come from AllocateStorage; one that does not leaves
  // them with the caller.
  void Set(void* storage, std::int32_t n);
  // Releases owned storage; no storage, length 0.
  void Clear();

  // Storage blocks for Set on an owning buffer; ReleaseStorage gives back one
  // that nobody took over.
  static std::uint8_t* AllocateStorage(std::int32_t capacity);
  static void ReleaseStorage(std::uint8_t* storage);

  // Writes n bytes at pos (nothing when n <= 0), growing as needed: inside the
  // content it overwrites, past it the length grows (a gap left by a position
  // beyond the length reads as zeros). src may lie in this buffer.
  void Write(std::int32_t& pos, std::int32_t n, const void* src);
  // Writes the whole content of another buffer (or of this one).
  void Write(std::int32_t& pos, const DataBuffer& buffer);
  // Copies k = min(n, length - pos) bytes when k > 0 and moves pos by k;
  // answers the number copied.
  std::int32_t Read(std::int32_t& pos, std::int32_t n, void* dst) const;
  // A new owning buffer of capacity and length n (n < 0 counts as 0) holding
  // the available bytes, zeros after them; pos moves by the bytes copied.
  PPtr<DataBuffer> Read(std::int32_t& pos, std::int32_t n) const;

  // Typed writes (inline: records and messages are written value by value) ------

  void WriteInt8(std::int32_t& pos, std::int8_t value) { WriteUInt8(pos, static_cast<std::uint8_t>(value)); }
  void WriteUInt8(std::int32_t& pos, std::uint8_t value) { *Place(pos, 1) = value; }
  void WriteInt16(std::int32_t& pos, std::int16_t value) {
    WriteUInt16(pos, static_cast<std::uint16_t>(value));
  }
  void WriteUInt16(std::int32_t& pos, std::uint16_t value) { Put(Place(pos, 2), __builtin_bswap16(value)); }
  void WriteInt32(std::int32_t& pos, std::int32_t value) {
    WriteUInt32(pos, static_cast<std::uint32_t>(value));
  }
  void WriteUInt32(std::int32_t& pos, std::uint32_t value) { Put(Place(pos, 4), __builtin_bswap32(value)); }
  void WriteInt64(std::int32_t& pos, std::int64_t value) {
    WriteUInt64(pos, static_cast<std::uint64_t>(value));
  }
  void WriteUInt64(std::int32_t& pos, std::uint64_t value) { Put(Place(pos, 8), __builtin_bswap64(value)); }
  void WriteUInt16L(std::int32_t& pos, std::uint16_t value) { Put(Place(pos, 2), value); }
  void WriteUInt32L(std::int32_t& pos, std::uint32_t value) { Put(Place(pos, 4), value); }
  void WriteUInt64L(std::int32_t& pos, std::uint64_t value) { Put(Place(pos, 8), value); }
  void WriteFloat32(std::int32_t& pos, float value) {
    Put(Place(pos, 4), std::bit_cast<std::uint32_t>(value));
  }

  // The text's bytes and a 0 byte; a 0 byte inside the text is written as "?"
  // (the caller's text is left as it is).
  void WriteJyString(std::int32_t& pos, const Jy::PureString& text);
  // u8 length and at most 255 bytes; null and empty are the byte 0.
  void WriteJyString1L(std::int32_t& pos, const Jy::PureString& text);
  // u16 big-endian length and at most 65535 bytes; null and empty are 0 0.
  void WriteJyString2L(std::int32_t& pos, const Jy::PureString& text);

  // Typed reads -------------------------------------------------------------------

  std::int8_t ReadInt8(std::int32_t& pos) const { return static_cast<std::int8_t>(ReadUInt8(pos)); }
  std::uint8_t ReadUInt8(std::int32_t& pos) const { return Take<std::uint8_t>(pos); }
  std::int16_t ReadInt16(std::int32_t& pos) const { return static_cast<std::int16_t>(ReadUInt16(pos)); }
  std::uint16_t ReadUInt16(std::int32_t& pos) const { return __builtin_bswap16(Take<std::uint16_t>(pos)); }
  std::int32_t ReadInt32(std::int32_t& pos) const { return static_cast<std::int32_t>(ReadUInt32(pos)); }
  std::uint32_t ReadUInt32(std::int32_t& pos) const { return __builtin_bswap32(Take<std::uint32_t>(pos)); }
  std::int64_t ReadInt64(std::int32_t& pos) const { return static_cast<std::int64_t>(ReadUInt64(pos)); }
  std::uint64_t ReadUInt64(std::int32_t& pos) const { return __builtin_bswap64(Take<std::uint64_t>(pos)); }
  std::uint16_t ReadUInt16L(std::int32_t& pos) const { return Take<std::uint16_t>(pos); }
  std::uint32_t ReadUInt32L(std::int32_t& pos) const { return Take<std::uint32_t>(pos); }
  std::uint64_t ReadUInt64L(std::int32_t& pos) const { return Take<std::uint64_t>(pos); }
  float ReadFloat32(std::int32_t& pos) const { return std::bit_cast<float>(Take<std::uint32_t>(pos)); }
  double ReadFloat64(std::int32_t& pos) const { return std::bit_cast<double>(Take<std::uint64_t>(pos)); }

  // Up to the first 0 byte or the end of the content; pos moves one past that
  // point (to length + 1 when there is no 0 byte). Past the end: the null view,
  // pos unchanged.
  Jy::PureString ReadJyPureString(std::int32_t& pos) const;
  // At or past the end: the null view, pos unchanged. A length of 0: the null
  // view after the length. A declared length that runs past the content gives
  // the bytes that are there and leaves pos at length + 1.
  Jy::PureString ReadJyString1L(std::int32_t& pos) const;
  Jy::PureString ReadJyString2L(std::int32_t& pos) const;

  // Checks and digests --------------------------------------------------------------

  // At least 8 bytes at offset and they are an engine package header ("JY",
  // 0x1A, 0xCD, u32 little-endian kind 5).
  bool IsJYP(std::int32_t offset) const;
  // MD5 of the content: the first eight digest bytes as a little-endian number,
  // and the 32 upper-case hexadecimal digits.
  std::uint64_t GetMD5Hash() const;
  Jy::String GetMD5HashHex() const;

  // Encrypted blocks ----------------------------------------------------------------

  // A new buffer holding the encrypted block of the n bytes; null for a null
  // source or a payload too large for a block.
  static PPtr<DataBuffer> Encrypt(const void* src, std::int32_t n, const Key128Bit& key);
  static PPtr<DataBuffer> Encrypt(const DataBuffer* buffer, const Key128Bit& key);
  // Decrypts the block in place (the bytes are decrypted even when the block
  // turns out invalid) and answers a new buffer with its payload, or null.
  static PPtr<DataBuffer> Decrypt(void* src, std::int32_t n, const Key128Bit& key);
  static PPtr<DataBuffer> Decrypt(DataBuffer* buffer, const Key128Bit& key);

 protected:
  friend class SubBuffer;
  friend class WriteBuffer;

  // Makes this buffer a non-owning view of the bytes (no block is retained).
  void SetView(std::uint8_t* bytes, std::int32_t length);
  // Empties the buffer without releasing its storage, handing the storage
  // (and, when owned, its block reference) to the caller.
  std::uint8_t* DetachStorage();
  // One past the end of the content: where a read that ran out leaves the
  // position (saturated for the largest buffer).
  std::int32_t PastEnd() const { return mLength < INT32_MAX ? mLength + 1 : mLength; }
  // Grows so that bytes [pos, pos + n) fit and the length covers them; answers
  // where they go and moves pos past them. n must be positive.
  std::uint8_t* Reserve(std::int32_t& pos, std::int32_t n);
  // Reserve's common case inline: the bytes start inside the content and fit
  // the capacity.
  std::uint8_t* Place(std::int32_t& pos, std::int32_t n) {
    if (pos >= 0 && pos <= mLength && n <= mCapacity - pos) {
      std::uint8_t* target = mStorage + pos;
      pos += n;
      if (pos > mLength) mLength = pos;
      return target;
    }
    return Reserve(pos, n);
  }

 private:
  // Host order is little-endian: the L forms store the value as it is, the
  // others its bytes swapped.
  template <class U>
  static void Put(std::uint8_t* target, U value) {
    std::memcpy(target, &value, sizeof(U));
  }
  // A whole value when it is there; otherwise the short-read rule: the bytes
  // that are there (zeros after them), the position moved by their number.
  template <class U>
  U Take(std::int32_t& pos) const {
    U value;
    if (pos >= 0 && pos <= mLength && static_cast<std::int32_t>(sizeof(U)) <= mLength - pos) {
      std::memcpy(&value, mStorage + pos, sizeof(U));
      pos += static_cast<std::int32_t>(sizeof(U));
      return value;
    }
    std::uint8_t bytes[sizeof(U)] = {};
    Read(pos, static_cast<std::int32_t>(sizeof(U)), bytes);
    std::memcpy(&value, bytes, sizeof(U));
    return value;
  }
  Jy::PureString ReadCounted(std::int32_t& pos, std::int32_t prefixWidth) const;
  // Drops owned storage, leaving the fields as they are.
  void ReleaseOwned();
  // Moves the content into a new owned block of exactly capacity bytes.
  void Reallocate(std::int32_t capacity);

  std::uint8_t* mStorage = nullptr;
  std::int32_t mLength = 0;
  std::int32_t mCapacity = 0;
  bool mOwnsStorage = true;
};

// A data buffer with its own write position that is also an engine output
// stream, so formatters and record writers can write into it.
class WriteBuffer : public DataBuffer, public Jy::OutputStream {
 public:
  // Storage of that capacity, length 0, position 0.
  explicit WriteBuffer(std::int32_t capacity = 0);
  ~WriteBuffer() override;

  // A copy of n bytes with the position after them; null when src is null.
  static PPtr<WriteBuffer> Copy(const void* src, std::int32_t n);
  // Writes into the caller's memory of that capacity (length 0, not owned);
  // a write that needs more moves the buffer to storage of its own.
  static PPtr<WriteBuffer> Attach(void* memory, std::int32_t capacity);
  // Takes over the storage of buffer (its length becomes this buffer's length
  // and capacity; position 0) and leaves buffer empty. Storage buffer did not
  // own is copied, so the new buffer always owns what it holds.
  static PPtr<WriteBuffer> TakeOver(DataBuffer& buffer);

  std::int32_t GetWritePosition() const { return mWritePosition; }
  // A negative position is a broken precondition.
  void SetWritePosition(std::int32_t position);

  using DataBuffer::Write;
  using DataBuffer::WriteFloat32;
  using DataBuffer::WriteInt16;
  using DataBuffer::WriteInt32;
  using DataBuffer::WriteInt64;
  using DataBuffer::WriteInt8;
  using DataBuffer::WriteJyString;
  using DataBuffer::WriteJyString1L;
  using DataBuffer::WriteJyString2L;
  using DataBuffer::WriteUInt16;
  using DataBuffer::WriteUInt16L;
  using DataBuffer::WriteUInt32;
  using DataBuffer::WriteUInt32L;
  using DataBuffer::WriteUInt64;
  using DataBuffer::WriteUInt64L;
  using DataBuffer::WriteUInt8;

  // The same writes at the write position.
  void Write(const void* src, std::int32_t n) { DataBuffer::Write(mWritePosition, n, src); }
  void Write(const DataBuffer& buffer) { DataBuffer::Write(mWritePosition, buffer); }
  void WriteInt8(std::int8_t value) { DataBuffer::WriteInt8(mWritePosition, value); }
  void WriteUInt8(std::uint8_t value) { DataBuffer::WriteUInt8(mWritePosition, value); }
  void WriteInt16(std::int16_t value) { DataBuffer::WriteInt16(mWritePosition, value); }
  void WriteUInt16(std::uint16_t value) { DataBuffer::WriteUInt16(mWritePosition, value); }
  void WriteInt32(std::int32_t value) { DataBuffer::WriteInt32(mWritePosition, value); }
  void WriteUInt32(std::uint32_t value) { DataBuffer::WriteUInt32(mWritePosition, value); }
  void WriteInt64(std::int64_t value) { DataBuffer::WriteInt64(mWritePosition, value); }
  void WriteUInt64(std::uint64_t value) { DataBuffer::WriteUInt64(mWritePosition, value); }
  void WriteUInt16L(std::uint16_t value) { DataBuffer::WriteUInt16L(mWritePosition, value); }
  void WriteUInt32L(std::uint32_t value) { DataBuffer::WriteUInt32L(mWritePosition, value); }
  void WriteUInt64L(std::uint64_t value) { DataBuffer::WriteUInt64L(mWritePosition, value); }
  void WriteFloat32(float value) { DataBuffer::WriteFloat32(mWritePosition, value); }
  void WriteJyString(const Jy::PureString& text) { DataBuffer::WriteJyString(mWritePosition, text); }
  void WriteJyString1L(const Jy::PureString& text) { DataBuffer::WriteJyString1L(mWritePosition, text); }
  void WriteJyString2L(const Jy::PureString& text) { DataBuffer::WriteJyString2L(mWritePosition, text); }

  // Encrypted blocks ------------------------------------------------------------------

  // The 52-byte header placeholder at the write position: "CHECKSUM" four
  // times, 16 random bytes, u32 0.
  void ReserveSpaceForEncryption();
  // n / 4 random u32 values big-endian, then n % 4 bytes (bits 16-23 of a
  // further random value each).
  void WriteRandom(std::int32_t n);
  // Seals a buffer whose content is the reserved header and the payload:
  // stores the length, pads to 16, sets the checksum, encrypts in place. A
  // content shorter than the header is a broken precondition.
  void Encrypt(const Key128Bit& key);
  // The SHA-256 of bytes 32 to the end into bytes 0-31 (position kept).
  void SetCheckSum();

  // Output stream -----------------------------------------------------------------------

  void close() override {}
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
  void writeSafe(const void* data, std::int32_t count) override;
  std::int32_t position() override { return mWritePosition; }

 private:
  std::int32_t mWritePosition = 0;
};

// A view of a range of a shared buffer. It keeps the buffer alive, and the
// storage block the view was made on, so later growth of the buffer never
// leaves it dangling. Bytes appended to the buffer later are not seen.
class SubBuffer {
 public:
  SubBuffer() = default;
  // The whole content (an empty view for null).
  explicit SubBuffer(DataBuffer* buffer);
  SubBuffer(const SubBuffer& other);
  SubBuffer& operator=(const SubBuffer& other);
  ~SubBuffer();

  // A range of the content; one outside the content is a broken precondition.
  void Set(DataBuffer* buffer, std::int32_t offset, std::int32_t length);
  // Narrows the view to a range of itself (offset from the view's start); the
  // owner and the storage stay held. A range outside the view is a broken
  // precondition.
  void Narrow(std::int32_t offset, std::int32_t length);
  void Clear();

  DataBuffer* GetOwner() const { return mOwner.Get(); }
  std::int32_t GetOffset() const { return mOffset; }
  // The view: a non-owning buffer over the range. Its length may be lowered
  // (an opened encrypted block shrinks to its stated length) but never raised
  // past the range.
  DataBuffer& GetView() { return mView; }
  const DataBuffer& GetView() const { return mView; }

 private:
  void Retain(std::uint8_t* block);
  void Release();

  // The view lives inside this object: a counted reference to it must never
  // delete it.
  class View final : public DataBuffer {
   protected:
    void OnFree() override {}
  };

  PPtr<DataBuffer> mOwner;
  std::int32_t mOffset = 0;
  std::uint8_t* mRetained = nullptr;  // the owner's block, when it owned one
  View mView;
};

// A read cursor over a SubBuffer: every typed read of DataBuffer at its own
// position.
class ReadBuffer {
 public:
  ReadBuffer() = default;
  // The whole current content, position 0.
  explicit ReadBuffer(DataBuffer* buffer) { Set(buffer); }
  void Set(DataBuffer* buffer);
  // Over the caller's bytes (which must outlive it).
  static ReadBuffer Attach(void* src, std::int32_t n);

  std::int32_t GetPosition() const { return mPosition; }
  void SetPosition(std::int32_t position) { mPosition = position; }
  std::int32_t GetLength() const { return mSub.GetView().GetLength(); }
  // Bytes from the position to the end (0 past the end).
  std::int32_t GetRemaining() const;
  bool IsAtEnd() const { return mPosition >= GetLength(); }
  const std::uint8_t* GetData() const { return mSub.GetView().GetData(); }
  DataBuffer& GetView() { return mSub.GetView(); }
  const SubBuffer& GetSubBuffer() const { return mSub; }

  std::int32_t Read(std::int32_t n, void* dst) { return mSub.GetView().Read(mPosition, n, dst); }
  PPtr<DataBuffer> Read(std::int32_t n) { return mSub.GetView().Read(mPosition, n); }
  std::int8_t ReadInt8() { return mSub.GetView().ReadInt8(mPosition); }
  std::uint8_t ReadUInt8() { return mSub.GetView().ReadUInt8(mPosition); }
  std::int16_t ReadInt16() { return mSub.GetView().ReadInt16(mPosition); }
  std::uint16_t ReadUInt16() { return mSub.GetView().ReadUInt16(mPosition); }
  std::int32_t ReadInt32() { return mSub.GetView().ReadInt32(mPosition); }
  std::uint32_t ReadUInt32() { return mSub.GetView().ReadUInt32(mPosition); }
  std::int64_t ReadInt64() { return mSub.GetView().ReadInt64(mPosition); }
  std::uint64_t ReadUInt64() { return mSub.GetView().ReadUInt64(mPosition); }
  std::uint16_t ReadUInt16L() { return mSub.GetView().ReadUInt16L(mPosition); }
  std::uint32_t ReadUInt32L() { return mSub.GetView().ReadUInt32L(mPosition); }
  std::uint64_t ReadUInt64L() { return mSub.GetView().ReadUInt64L(mPosition); }
  float ReadFloat32() { return mSub.GetView().ReadFloat32(mPosition); }
  double ReadFloat64() { return mSub.GetView().ReadFloat64(mPosition); }
  Jy::PureString ReadJyPureString() { return mSub.GetView().ReadJyPureString(mPosition); }
  Jy::PureString ReadJyString1L() { return mSub.GetView().ReadJyString1L(mPosition); }
  Jy::PureString ReadJyString2L() { return mSub.GetView().ReadJyString2L(mPosition); }

  // Appends everything from the position to the end to the write buffer and
  // moves the position to the end.
  void CopyAllTo(WriteBuffer& target);

  // Opens the encrypted block that starts at the position, in place: true when
  // it is valid, with the view cut to the block's stated length and the
  // position at the payload.
  bool Decrypt(const Key128Bit& key);
  // The checksum at the position equals the SHA-256 of the bytes from 32 past
  // the position to the end; the position is kept.
  bool CheckChecksum() const;

  // One file of an engine package held in the buffer: size bytes from the
  // position (-1: to the end), the entry called name or, for an empty name,
  // the first one. Null when it cannot be had (also when the package reader
  // has been removed).
  PPtr<DataBuffer> UnJYP(const Jy::PureString& name, std::int32_t size);

 private:
  std::int32_t mPosition = 0;
  SubBuffer mSub;
};

// Reads one entry of an engine package held in memory: bytes and size are the
// whole package, name the entry (empty: the first one). Null when it cannot.
// The one installed at start reads through the engine's memory file system
// (PackageEntryReader.h); with none installed UnJYP answers null.
using PackageEntryReader = PPtr<DataBuffer> (*)(const std::uint8_t* bytes, std::int32_t size,
                                                const Jy::PureString& name);
// Installs the reader (null removes it) and answers the one installed before.
PackageEntryReader SetPackageEntryReader(PackageEntryReader reader);

}  // namespace PlatformLib
