/*
 * Provides byte buffers whose owned storage is a heap block with a reference-counted header in
 * front, so that views can keep bytes alive while the owning buffer moves to new storage.
 * DataBuffer reads and writes at positions the caller passes in and sees advanced, growing by
 * doubling and zero-filling new space; Attach and SetView wrap caller memory without owning it.
 * WriteBuffer adds a write position, SubBuffer is a range of another buffer that retains its
 * block, and ReadBuffer reads through a SubBuffer with its own position. Package content is
 * unpacked by a replaceable entry reader held in one atomic.
 */
#include "platformlib/io/DataBuffer.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "jy/base/Fatal.h"
#include "platformlib/io/MD5.h"
#include "platformlib/io/PackageEntryReader.h"
#include "platformlib/io/RecyclingPool.h"

namespace PlatformLib {

static_assert(std::endian::native == std::endian::little,
              "floats are stored in the host's little-endian order");

namespace {

// Lengths and positions are 32-bit signed, so no buffer may exceed this.
constexpr std::int32_t kMaxLength = std::numeric_limits<std::int32_t>::max();

// The header in front of every owned storage block. Views hold extra
// references so the bytes outlive the buffer's move to new storage.
struct alignas(std::max_align_t) StorageHeader {
  // Starts at 1 for the buffer that made the block; each SubBuffer that retains it adds one, and
  // the last release frees it.
  std::atomic<std::int32_t> references;
  std::int32_t capacity;
};

// Valid only for pointers newBlock returned, which sit just past their header.
StorageHeader* headerOf(std::uint8_t* bytes) { return reinterpret_cast<StorageHeader*>(bytes) - 1; }

std::uint8_t* newBlock(std::int32_t capacity) {
  if (capacity < 0) JY_FATAL("DataBuffer: negative capacity");
  // The non-throwing form lets failure reach the fatal error; a zero capacity still gets a
  // header-only block.
  void* memory = ::operator new(sizeof(StorageHeader) + static_cast<std::size_t>(capacity), std::nothrow);
  if (memory == nullptr) JY_FATAL("DataBuffer: out of memory");
  auto* header = new (memory) StorageHeader;
  header->references.store(1, std::memory_order_relaxed);
  header->capacity = capacity;
  return reinterpret_cast<std::uint8_t*>(header + 1);
}

// A relaxed increment suffices because the caller already holds a reference; the acquire-release
// decrement below makes the last releaser see every earlier write before freeing.
void retainBlock(std::uint8_t* bytes) { headerOf(bytes)->references.fetch_add(1, std::memory_order_relaxed); }

void releaseBlock(std::uint8_t* bytes) {
  if (bytes == nullptr) return;
  StorageHeader* header = headerOf(bytes);
  if (header->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    header->~StorageHeader();
    ::operator delete(header);
  }
}

// Atomic so that SetPackageEntryReader can replace the reader while other threads unpack.
std::atomic<PackageEntryReader> gPackageEntryReader{&ReadPackageEntryFromMemory};

}  // namespace

// DataBuffer -----------------------------------------------------------------------------

void* DataBuffer::operator new(std::size_t size) { return RecyclingPool::Alloc(size); }

// Buffer objects come from and return to a recycling pool, the sized delete passing the size back
// to it.
void DataBuffer::operator delete(void* memory, std::size_t size) { RecyclingPool::Free(memory, size); }

DataBuffer::DataBuffer(std::int32_t capacity) {
  // The capacity's bytes are allocated, zeroed and all counted as content; a zero capacity
  // allocates no block.
  if (capacity < 0) JY_FATAL("DataBuffer: negative capacity");
  if (capacity > 0) {
    mStorage = newBlock(capacity);
    std::memset(mStorage, 0, static_cast<std::size_t>(capacity));
  }
  mLength = capacity;
  mCapacity = capacity;
}

DataBuffer::~DataBuffer() { ReleaseOwned(); }

PPtr<DataBuffer> DataBuffer::Copy(const void* src, std::int32_t n) {
  // A null source gives an empty pointer rather than a buffer; a negative count copies nothing.
  if (src == nullptr) return PPtr<DataBuffer>();
  if (n < 0) n = 0;
  PPtr<DataBuffer> buffer(new DataBuffer(n));
  if (n > 0) std::memcpy(buffer->mStorage, src, static_cast<std::size_t>(n));
  return buffer;
}

PPtr<DataBuffer> DataBuffer::Attach(void* src, std::int32_t n) {
  // No copy: the buffer views the caller's memory without owning it, so that memory must outlive
  // it.
  if (src == nullptr) return PPtr<DataBuffer>();
  PPtr<DataBuffer> buffer(new DataBuffer(0));
  buffer->SetView(static_cast<std::uint8_t*>(src), n < 0 ? 0 : n);
  return buffer;
}

void DataBuffer::SetView(std::uint8_t* bytes, std::int32_t length) {
  // An owned block is released first, and clearing mOwnsStorage keeps the destructor from
  // releasing the caller's memory.
  ReleaseOwned();
  mStorage = bytes;
  mLength = length;
  mCapacity = length;
  mOwnsStorage = false;
}

void DataBuffer::ReleaseOwned() {
  // Drops only this buffer's reference, so a SubBuffer still retaining the block keeps it alive;
  // the pointer is left for the caller to overwrite.
  if (mOwnsStorage && mStorage != nullptr) releaseBlock(mStorage);
}

std::uint8_t* DataBuffer::AllocateStorage(std::int32_t capacity) { return newBlock(capacity); }

void DataBuffer::ReleaseStorage(std::uint8_t* storage) { releaseBlock(storage); }

void DataBuffer::Reallocate(std::int32_t capacity) {
  // Always a fresh block, even when shrinking, so views still holding the old block keep their
  // bytes; the smaller of length and capacity carries over.
  std::uint8_t* block = newBlock(capacity);
  const std::int32_t keep = mLength < capacity ? mLength : capacity;
  if (keep > 0 && mStorage != nullptr) std::memcpy(block, mStorage, static_cast<std::size_t>(keep));
  // Storage past the content starts as zeros, so no byte of a buffer is ever
  // read uninitialised.
  if (capacity > keep) std::memset(block + keep, 0, static_cast<std::size_t>(capacity - keep));
  ReleaseOwned();
  mStorage = block;
  mCapacity = capacity;
  mOwnsStorage = true;
}

void DataBuffer::CheckSize(std::int32_t n) {
  // Nothing to do when n fits, unless the storage is null and bytes are wanted, as after Clear.
  if (n <= mCapacity && (mStorage != nullptr || n <= 0)) return;
  // Doubles from the current capacity, or from 1 when there is none, in 64 bits so the doubling
  // cannot overflow before the clamp. Example: capacity 256 and n 300 give 512; capacity 0 and n 5
  // give 8.
  std::int64_t capacity = mCapacity > 0 ? mCapacity : 1;
  while (capacity < n) capacity *= 2;
  if (capacity > kMaxLength) capacity = kMaxLength;
  Reallocate(static_cast<std::int32_t>(capacity));
}

void DataBuffer::SetLength(std::int32_t n) {
  if (n < 0) JY_FATAL("DataBuffer::SetLength: negative length");
  // Growth here is to exactly n, not doubled.
  if (mCapacity < n || (mStorage == nullptr && n > 0)) Reallocate(n);
  // Bytes between the old and the new length keep what was put there (a
  // decompressor fills the capacity and then sets the length).
  mLength = n;
}

void DataBuffer::Resize(std::int32_t n) {
  // Sets the capacity to exactly n, which may shrink it down to the length.
  if (n < mLength) JY_FATAL("DataBuffer::Resize: below the length");
  Reallocate(n);
}

void DataBuffer::Set(void* storage, std::int32_t n) {
  ReleaseOwned();
  mStorage = static_cast<std::uint8_t*>(storage);
  // A null storage or a non-positive count gives an empty buffer; the capacity is taken to be just
  // the length.
  mLength = storage != nullptr && n > 0 ? n : 0;
  mCapacity = mLength;
}

std::uint8_t* DataBuffer::DetachStorage() {
  // The pointer goes to the caller together with this buffer's reference to it; nothing is
  // released.
  std::uint8_t* storage = mStorage;
  mStorage = nullptr;
  mLength = 0;
  mCapacity = 0;
  return storage;
}

void DataBuffer::Clear() {
  // Releases an owned block and leaves the buffer empty, with no storage.
  ReleaseOwned();
  mStorage = nullptr;
  mLength = 0;
  mCapacity = 0;
}

std::uint8_t* DataBuffer::Reserve(std::int32_t& pos, std::int32_t n) {
  if (pos < 0) JY_FATAL("DataBuffer: write at a negative position");
  // Checked as n > max - pos so that the sum itself cannot overflow.
  if (n > kMaxLength - pos) JY_FATAL("DataBuffer: write past the largest buffer");
  const std::int32_t end = pos + n;
  CheckSize(end);
  // A write past the content fills the gap with zeros. Example: length 4, pos 10 and n 2 zero
  // bytes 4 to 9, then set the length and pos to 12. The returned pointer holds only until the
  // next growth.
  if (pos > mLength) std::memset(mStorage + mLength, 0, static_cast<std::size_t>(pos - mLength));
  std::uint8_t* target = mStorage + pos;
  if (end > mLength) mLength = end;
  pos = end;
  return target;
}

void DataBuffer::Write(std::int32_t& pos, std::int32_t n, const void* src) {
  if (n <= 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(src);
  // The source may be this buffer's own storage, which growth would free.
  if (mStorage != nullptr && bytes >= mStorage && bytes < mStorage + mCapacity) {
    // The offset is taken before Reserve may reallocate, and memmove reads from the new storage,
    // where the bytes were carried over, because the two ranges may overlap.
    const std::ptrdiff_t offset = bytes - mStorage;
    std::int32_t at = pos;
    Reserve(at, n);
    std::memmove(mStorage + pos, mStorage + offset, static_cast<std::size_t>(n));
    // The caller's position advances by n, as on the ordinary path.
    pos = at;
    return;
  }
  std::memcpy(Reserve(pos, n), bytes, static_cast<std::size_t>(n));
}

void DataBuffer::Write(std::int32_t& pos, const DataBuffer& buffer) {
  Write(pos, buffer.GetLength(), buffer.GetData());
}

std::int32_t DataBuffer::Read(std::int32_t& pos, std::int32_t n, void* dst) const {
  // A position outside the content or a non-positive count reads nothing; otherwise the count is
  // clamped to what is left and the number read is returned.
  if (pos < 0 || pos > mLength || n <= 0) return 0;
  const std::int32_t available = mLength - pos;
  const std::int32_t k = n < available ? n : available;
  if (k > 0) std::memcpy(dst, mStorage + pos, static_cast<std::size_t>(k));
  pos += k;
  return k;
}

PPtr<DataBuffer> DataBuffer::Read(std::int32_t& pos, std::int32_t n) const {
  PPtr<DataBuffer> buffer(new DataBuffer(n < 0 ? 0 : n));
  // The new buffer is n zeroed bytes long whatever was read, so a short read leaves zeros at its
  // end.
  Read(pos, n, buffer->mStorage);
  return buffer;
}

// Strings ------------------------------------------------------------------------------

void DataBuffer::WriteJyString(std::int32_t& pos, const Jy::PureString& text) {
  // A null text or a non-positive length writes only the terminator.
  const std::int32_t n = text.data != nullptr && text.length > 0 ? text.length : 0;
  if (n == kMaxLength) JY_FATAL("DataBuffer::WriteJyString: text too long");
  const std::int32_t start = pos;
  Write(pos, n, text.data);
  // The terminator marks the end, so an inner 0 byte is written as "?"; the
  // substitution is made in the copy, never in the caller's text.
  std::uint8_t* written = mStorage + start;
  // The pointer is taken after Write, since Write may have moved the storage.
  for (std::int32_t i = 0; i < n; ++i) {
    if (written[i] == 0) written[i] = '?';
  }
  WriteUInt8(pos, 0);
}

void DataBuffer::WriteJyString1L(std::int32_t& pos, const Jy::PureString& text) {
  std::int32_t n = text.data != nullptr && text.length > 0 ? text.length : 0;
  // Longer texts are cut to 255 bytes, so the prefix always matches the bytes written.
  if (n > 255) n = 255;
  WriteUInt8(pos, static_cast<std::uint8_t>(n));
  Write(pos, n, text.data);
}

void DataBuffer::WriteJyString2L(std::int32_t& pos, const Jy::PureString& text) {
  std::int32_t n = text.data != nullptr && text.length > 0 ? text.length : 0;
  // Cut to 65535 bytes for the 16-bit prefix.
  if (n > 65535) n = 65535;
  WriteUInt16(pos, static_cast<std::uint16_t>(n));
  Write(pos, n, text.data);
}

Jy::PureString DataBuffer::ReadJyPureString(std::int32_t& pos) const {
  if (pos < 0 || pos > mLength) return Jy::PureString();
  // A view into this buffer, not a copy, valid until the storage moves. Without a terminator the
  // text runs to the end and the position goes past the end. Example: bytes a, b, 0, c at pos 0
  // give ab and pos 3.
  const std::uint8_t* start = mStorage != nullptr ? mStorage + pos : nullptr;
  const std::int32_t available = mLength - pos;
  const void* zero = available > 0 ? std::memchr(start, 0, static_cast<std::size_t>(available)) : nullptr;
  const std::int32_t n =
      zero != nullptr ? static_cast<std::int32_t>(static_cast<const std::uint8_t*>(zero) - start) : available;
  pos = n < available ? pos + n + 1 : PastEnd();
  // An empty text at the very end still has a place to point at.
  static const char empty[1] = {0};
  return Jy::PureString(start != nullptr ? reinterpret_cast<const char*>(start) : empty, n);
}

Jy::PureString DataBuffer::ReadCounted(std::int32_t& pos, std::int32_t prefixWidth) const {
  // At or past the end nothing is read and the position stays where it was.
  if (pos < 0 || pos >= mLength) return Jy::PureString();
  if (mLength - pos < prefixWidth) {
    // Not even the length is there.
    pos = PastEnd();
    return Jy::PureString();
  }
  const std::int32_t n = prefixWidth == 1 ? ReadUInt8(pos) : ReadUInt16(pos);
  // A zero length gives a null view rather than an empty one.
  if (n == 0) return Jy::PureString();
  const std::int32_t available = mLength - pos;
  // Example: a prefix of 5 with 3 bytes left gives those 3 bytes and a position past the end.
  if (n > available) {
    // Declared longer than what is there: only what is there, and the
    // position tells the caller the content ran out.
    const Jy::PureString text(available > 0 ? reinterpret_cast<const char*>(mStorage + pos) : nullptr,
                              available);
    pos = PastEnd();
    return text;
  }
  const Jy::PureString text(reinterpret_cast<const char*>(mStorage + pos), n);
  pos += n;
  return text;
}

Jy::PureString DataBuffer::ReadJyString1L(std::int32_t& pos) const { return ReadCounted(pos, 1); }

Jy::PureString DataBuffer::ReadJyString2L(std::int32_t& pos) const { return ReadCounted(pos, 2); }

// Checks and digests ---------------------------------------------------------------------

bool DataBuffer::IsJYP(std::int32_t offset) const {
  // Compares a fixed eight-byte package signature at the offset; fewer than eight bytes left is
  // never a package.
  if (offset < 0 || offset > mLength || mLength - offset < 8) return false;
  const std::uint8_t* p = mStorage + offset;
  return p[0] == 'J' && p[1] == 'Y' && p[2] == 0x1A && p[3] == 0xCD && p[4] == 5 && p[5] == 0 && p[6] == 0 &&
         p[7] == 0;
}

std::uint64_t DataBuffer::GetMD5Hash() const {
  MD5 md5;
  // The digest covers the content's length, not its capacity.
  md5.CalcDigest(mStorage, mLength);
  return static_cast<unsigned long long>(md5);
}

Jy::String DataBuffer::GetMD5HashHex() const {
  MD5 md5;
  md5.CalcDigest(mStorage, mLength);
  return static_cast<Jy::String>(md5);
}

// WriteBuffer ----------------------------------------------------------------------------

WriteBuffer::WriteBuffer(std::int32_t capacity) : DataBuffer(capacity) { SetLength(0); }

WriteBuffer::~WriteBuffer() = default;

PPtr<WriteBuffer> WriteBuffer::Copy(const void* src, std::int32_t n) {
  if (src == nullptr) return PPtr<WriteBuffer>();
  if (n < 0) n = 0;
  PPtr<WriteBuffer> buffer(new WriteBuffer(n));
  buffer->Write(src, n);
  return buffer;
}

PPtr<WriteBuffer> WriteBuffer::Attach(void* memory, std::int32_t capacity) {
  PPtr<WriteBuffer> buffer(new WriteBuffer(0));
  // Writes go into the caller's memory until they outgrow it; growth then copies into an owned
  // block, and later writes no longer reach that memory. The length starts at 0, so the memory
  // counts as capacity, not content.
  if (memory != nullptr) {
    buffer->SetView(static_cast<std::uint8_t*>(memory), capacity < 0 ? 0 : capacity);
    buffer->SetLength(0);
  }
  return buffer;
}

PPtr<WriteBuffer> WriteBuffer::TakeOver(DataBuffer& buffer) {
  PPtr<WriteBuffer> taken(new WriteBuffer(0));
  const std::int32_t length = buffer.GetLength();
  // An owned block moves without copying; anything else, a view or an empty buffer, is copied and
  // the source cleared.
  if (buffer.OwnsStorage() && buffer.GetData() != nullptr) {
    // The block moves with its reference: the source lets go of it without
    // releasing it.
    taken->Set(buffer.DetachStorage(), length);
  } else {
    taken->Write(buffer.GetData(), length);
    taken->SetWritePosition(0);
    buffer.Clear();
  }
  taken->SetWritePosition(0);
  return taken;
}

void WriteBuffer::SetWritePosition(std::int32_t position) {
  if (position < 0) JY_FATAL("WriteBuffer: negative write position");
  mWritePosition = position;
}

std::int32_t WriteBuffer::writeRaw(const void* data, std::int32_t count) {
  // Non-positive counts write nothing and report 0; otherwise the whole count is written and
  // reported.
  if (count <= 0) return 0;
  Write(data, count);
  return count;
}

void WriteBuffer::writeSafe(const void* data, std::int32_t count) { writeRaw(data, count); }

// SubBuffer ------------------------------------------------------------------------------

SubBuffer::SubBuffer(DataBuffer* buffer) {
  // Covers the whole content; a null buffer leaves an empty SubBuffer.
  if (buffer != nullptr) Set(buffer, 0, buffer->GetLength());
}

SubBuffer::SubBuffer(const SubBuffer& other) { *this = other; }

SubBuffer& SubBuffer::operator=(const SubBuffer& other) {
  if (this == &other) return *this;
  // The same storage as the source's view, even when its owner has grown since.
  if (other.mRetained != nullptr) retainBlock(other.mRetained);
  // Retaining before releasing keeps a block both share from being freed between the two steps.
  Release();
  mOwner = other.mOwner;
  mOffset = other.mOffset;
  mRetained = other.mRetained;
  // The view points at the same bytes and never copies them.
  mView.SetView(const_cast<std::uint8_t*>(other.mView.GetData()), other.mView.GetLength());
  return *this;
}

SubBuffer::~SubBuffer() { Release(); }

void SubBuffer::Release() {
  if (mRetained != nullptr) releaseBlock(mRetained);
  mRetained = nullptr;
}

void SubBuffer::Set(DataBuffer* buffer, std::int32_t offset, std::int32_t length) {
  if (buffer == nullptr) {
    Clear();
    return;
  }
  // The range must lie within the content, or it is a fatal error.
  if (offset < 0 || length < 0 || offset > buffer->GetLength() || length > buffer->GetLength() - offset) {
    JY_FATAL("SubBuffer: range outside the content");
  }
  // Only owned storage is retained, by the block's start, which releaseBlock needs to find the
  // header; a view of caller memory relies on that memory staying alive.
  std::uint8_t* block = buffer->OwnsStorage() ? buffer->GetData() : nullptr;
  if (block != nullptr) retainBlock(block);
  Release();
  mRetained = block;
  mOwner = buffer;
  mOffset = offset;
  std::uint8_t* bytes = buffer->GetData();
  // mOffset is where the range starts in the owner's content.
  mView.SetView(bytes != nullptr ? bytes + offset : nullptr, length);
}

void SubBuffer::Narrow(std::int32_t offset, std::int32_t length) {
  const std::int32_t viewLength = mView.GetLength();
  // The range is relative to the current view and must lie within it. Example: Set with offset 10
  // and length 20, then Narrow(5, 3), gives offset 15 and a 3-byte view; the retained block stays
  // the same.
  if (offset < 0 || length < 0 || offset > viewLength || length > viewLength - offset) {
    JY_FATAL("SubBuffer: range outside the view");
  }
  std::uint8_t* bytes = mView.GetData();
  mOffset += offset;
  mView.SetView(bytes != nullptr ? bytes + offset : nullptr, length);
}

void SubBuffer::Clear() {
  Release();
  mOwner = nullptr;
  mOffset = 0;
  mView.SetView(nullptr, 0);
}

// ReadBuffer -----------------------------------------------------------------------------

void ReadBuffer::Set(DataBuffer* buffer) {
  // Assignment retains the block and the temporary releases its own reference when destroyed, so
  // one reference remains; reading restarts at 0.
  mSub = SubBuffer(buffer);
  mPosition = 0;
}

ReadBuffer ReadBuffer::Attach(void* src, std::int32_t n) {
  ReadBuffer reader;
  // The reader views the caller's memory directly, with no copy and no retained block, since
  // attached memory is never owned.
  PPtr<DataBuffer> attached = DataBuffer::Attach(src, n);
  reader.Set(attached.Get());
  return reader;
}

std::int32_t ReadBuffer::GetRemaining() const {
  const std::int32_t length = GetLength();
  // A negative position, or one at or past the end, leaves nothing.
  return mPosition >= 0 && mPosition < length ? length - mPosition : 0;
}

void ReadBuffer::CopyAllTo(WriteBuffer& target) {
  const std::int32_t n = GetRemaining();
  if (n > 0) target.Write(GetData() + mPosition, n);
  // The position moves to the end and never backwards.
  if (mPosition < GetLength()) mPosition = GetLength();
}

PPtr<DataBuffer> ReadBuffer::UnJYP(const Jy::PureString& name, std::int32_t size) {
  const std::int32_t remaining = GetRemaining();
  // -1 means everything from the position to the end; the position itself does not move.
  if (size == -1) size = remaining;
  if (size < 0 || size > remaining) return PPtr<DataBuffer>();
  const PackageEntryReader reader = gPackageEntryReader.load(std::memory_order_acquire);
  // No reader, or nothing to unpack, gives an empty pointer.
  if (reader == nullptr || size == 0) return PPtr<DataBuffer>();
  return reader(GetData() + mPosition, size, name);
}

PackageEntryReader SetPackageEntryReader(PackageEntryReader reader) {
  // Returns the previous reader so a caller can put it back; a null reader turns unpacking off.
  return gPackageEntryReader.exchange(reader, std::memory_order_acq_rel);
}

}  // namespace PlatformLib
