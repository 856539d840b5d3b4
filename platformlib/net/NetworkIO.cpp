/*
 * Implements a stack of network layers joined by plain lower and upper pointers. Send-side queries
 * and buffers pass downwards, with each layer adding its own needs, while received bytes pass
 * upwards. PacketIO gathers incoming bytes in a CommunicationBuffer and hands whole frames to
 * NIOReadPacket. VelmorIO frames payloads with a length-and-padding header. AESIO encrypts whole
 * blocks in place on the way down and decrypts them on the way up. CommunicationBuffer memory is
 * recycled through a small locked free list, and the AES default key is shared under a lock.
 */
#include "platformlib/net/NetworkIO.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "jy/base/Fatal.h"
#include "jy/core/Aes128.h"

namespace PlatformLib {

// TCPBuffer ---------------------------------------------------------------------------

PPtr<WriteBuffer> TCPBuffer::GetBuffer(std::int32_t n, std::int32_t alignment) {
  // The alignment must be a power of two from 1 to 16, since x & (x - 1) is zero only for powers
  // of two: 8 passes, while 12 gives 1100 & 1011 = 1000 and stops.
  if (n < 0) JY_FATAL("TCPBuffer: negative buffer size");
  if (alignment <= 0 || alignment > 16 || (alignment & (alignment - 1)) != 0)
    JY_FATAL("TCPBuffer: unsupported alignment");
  return mRing.GetBuffer(n, alignment);
}

// CommunicationBuffer ------------------------------------------------------------------

namespace {

// A connection holds at most a few staging buffers at a time; keeping that
// many spares saves a 128 KiB allocation per stall without pinning memory.
constexpr std::int32_t kMaxFreeBlocks = 4;

Jy::Mutex gPoolLock;
void* gFreeBlocks[kMaxFreeBlocks];
std::int32_t gFreeCount = 0;

}  // namespace

void* CommunicationBuffer::operator new(std::size_t size) {
  {
    Jy::MutexLock lock(gPoolLock);
    // Only requests of exactly sizeof(CommunicationBuffer) are served from the list; any other
    // size goes to the heap.
    if (size == sizeof(CommunicationBuffer) && gFreeCount > 0) return gFreeBlocks[--gFreeCount];
  }
  return ::operator new(size);
}

void CommunicationBuffer::operator delete(void* memory, std::size_t size) {
  if (memory == nullptr) return;
  {
    Jy::MutexLock lock(gPoolLock);
    // At most kMaxFreeBlocks blocks are kept, and any further delete returns its memory to the
    // heap.
    if (size == sizeof(CommunicationBuffer) && gFreeCount < kMaxFreeBlocks) {
      gFreeBlocks[gFreeCount++] = memory;
      return;
    }
  }
  ::operator delete(memory);
}

std::int32_t CommunicationBuffer::GetFreeBlockCount() {
  Jy::MutexLock lock(gPoolLock);
  return gFreeCount;
}

void CommunicationBuffer::Copy(const std::uint8_t*& data, std::int32_t& n) {
  const std::int32_t taken = Write(data, n);
  data += taken;
  n -= taken;
}

std::int32_t CommunicationBuffer::Write(const void* src, std::int32_t n) {
  // Takes only what fits: a larger n is cut to the kSize - mCount free bytes, and a negative n
  // copies nothing.
  const std::int32_t taken = std::clamp(n, 0, kSize - mCount);
  if (taken > 0) std::memcpy(mBytes + mCount, src, static_cast<std::size_t>(taken));
  mCount += taken;
  return taken;
}

std::int32_t CommunicationBuffer::Scroll(std::int32_t n) {
  const std::int32_t dropped = std::clamp(n, 0, mCount);
  // The remaining bytes slide to the front, so the next frame always starts at mBytes[0]; dropping
  // everything needs no move.
  if (dropped > 0 && dropped < mCount)
    std::memmove(mBytes, mBytes + dropped, static_cast<std::size_t>(mCount - dropped));
  mCount -= dropped;
  return dropped;
}

// NetworkIO -------------------------------------------------------------------------------

NetworkIO::NetworkIO(const Jy::PureString& name, NetworkIO* lower, NetworkIO* upper)
    : mName(name), mLower(lower), mUpper(upper) {
  // Constructing a layer splices it between its neighbours by pointing them back at it.
  if (lower != nullptr) lower->mUpper = this;
  if (upper != nullptr) upper->mLower = this;
}

NetworkIO::~NetworkIO() {
  // Neighbours keep plain pointers: none may point at a layer that is gone.
  if (mLower != nullptr && mLower->mUpper == this) mLower->mUpper = nullptr;
  if (mUpper != nullptr && mUpper->mLower == this) mUpper->mLower = nullptr;
}

ReadBuffer NetworkIO::NIOCreateReceiveBuffer(const std::uint8_t* data, std::int32_t n) {
  // The lowest layer decides how received bytes are held; a layer with nothing below copies them
  // into a new buffer.
  if (mLower != nullptr) return mLower->NIOCreateReceiveBuffer(data, n);
  PPtr<DataBuffer> copy = DataBuffer::Copy(data, n);
  return ReadBuffer(copy.Get());
}

PPtr<WriteBuffer> NetworkIO::NIOCreateRawBuffer(std::int32_t n) {
  if (mLower != nullptr) return mLower->NIOCreateRawBuffer(n);
  return TCPBuffer::Get()->GetBuffer(n, 4);
}

// Layers that add nothing to a query forward it downwards. The bottom of a stack with no lower
// layer cannot send, offers no room and reports NetClosed.
bool NetworkIO::NIOCanSend(std::int32_t n) { return mLower != nullptr && mLower->NIOCanSend(n); }

std::int32_t NetworkIO::NIOGetMaxSendSize() { return mLower != nullptr ? mLower->NIOGetMaxSendSize() : 0; }

std::int32_t NetworkIO::NIOIsConnected() { return mLower != nullptr ? mLower->NIOIsConnected() : NetClosed; }

// PacketIO -----------------------------------------------------------------------------------

PacketIO::~PacketIO() = default;

std::int32_t PacketIO::NIOReceive(std::uint8_t* data, std::int32_t n) {
  if (n <= 0) return NetDone;
  if (mDelivering) {
    // The upper layer's handler made more bytes arrive: they join the queue
    // behind the frame being delivered. Bytes that do not fit would be lost.
    if (mBuffer.IsNull() || mBuffer->Write(data, n) != n) return NetFailed;
    return NetDone;
  }
  // The staging buffer is made on demand and dropped again once it is empty, so an idle connection
  // holds none.
  if (mBuffer.IsNull()) mBuffer = new CommunicationBuffer;
  PPtr<CommunicationBuffer> buffer = mBuffer;
  const std::uint8_t* next = data;
  std::int32_t left = n;
  std::int32_t rounds = 0;
  do {
    // Copy takes as much as fits and advances next and left, so a burst larger than the buffer is
    // taken in rounds as frames are scrolled out.
    buffer->Copy(next, left);
    for (;;) {
      ReadBuffer frame = ReadBuffer::Attach(buffer->GetData(), buffer->GetCount());
      mDelivering = true;
      const std::int32_t result = NIOReadPacket(frame);
      mDelivering = false;
      // NetPending means the held bytes do not yet form a whole frame. The frame's read position
      // is thrown away, and the next pass re-reads from the start.
      if (result == NetPending) break;
      // A reader that reports NetDone without consuming anything would loop forever, so that case
      // counts as a failure too.
      if (result != NetDone || frame.GetPosition() <= 0) {
        // A bad frame leaves no way to find the next one: drop what is held.
        mBuffer.Set(nullptr);
        return result != NetDone ? result : NetFailed;
      }
      buffer->Scroll(frame.GetPosition());
    }
    ++rounds;
  } while (left > 0 && rounds < 100);
  // If 100 rounds pass with input still left, for instance when a pending frame fills the buffer
  // and Copy can take nothing more, the held bytes are dropped and the call fails.
  if (left > 0) {
    mBuffer.Set(nullptr);
    return NetFailed;
  }
  if (buffer->IsEmpty()) mBuffer.Set(nullptr);
  return NetDone;
}

// NullIO ---------------------------------------------------------------------------------------

std::int32_t NullIO::NIOReceive(std::uint8_t* data, std::int32_t n) {
  // NullIO passes received bytes straight up and send traffic straight down, unchanged.
  return mUpper != nullptr ? mUpper->NIOReceive(data, n) : NetDone;
}

std::int32_t NullIO::NIOGetSendBufferSize(std::int32_t n) {
  return mLower != nullptr ? mLower->NIOGetSendBufferSize(n) : n;
}

PPtr<WriteBuffer> NullIO::NIOCreateSendBuffer(std::int32_t n) {
  return mLower != nullptr ? mLower->NIOCreateSendBuffer(n) : TCPBuffer::Get()->GetBuffer(n, 4);
}

std::int32_t NullIO::NIOSend(std::uint8_t* data, std::int32_t n) {
  return mLower != nullptr ? mLower->NIOSend(data, n) : NetClosed;
}

// VelmorIO --------------------------------------------------------------------------------------

std::int32_t VelmorIO::NIOGetSendBufferSize(std::int32_t n) {
  // Room for the frame header is added before the layer below adjusts the size.
  return mLower != nullptr ? mLower->NIOGetSendBufferSize(n + kHeaderSize) : n + kHeaderSize;
}

bool VelmorIO::NIOCanSend(std::int32_t n) { return mLower != nullptr && mLower->NIOCanSend(n + kHeaderSize); }

std::int32_t VelmorIO::NIOGetMaxSendSize() {
  if (mLower == nullptr) return 0;
  const std::int32_t room = std::max(mLower->NIOGetMaxSendSize() - kHeaderSize, 0);
  // One frame carries at most kMaxFrameLength bytes after its header,
  // padding included.
  std::int32_t largest = kMaxFrameLength;
  // Counts down from kMaxFrameLength until the size the layer below asks for, minus the header,
  // fits in one frame's length field.
  while (largest > 0 && mLower->NIOGetSendBufferSize(largest + kHeaderSize) - kHeaderSize > kMaxFrameLength)
    --largest;
  return std::min(room, largest);
}

PPtr<WriteBuffer> VelmorIO::NIOCreateSendBuffer(std::int32_t n) {
  PPtr<WriteBuffer> buffer = mLower != nullptr ? mLower->NIOCreateSendBuffer(n + kHeaderSize)
                                               : TCPBuffer::Get()->GetBuffer(n + kHeaderSize, 4);
  // These are placeholder header bytes; NIOSend writes the real length and padding into them once
  // the payload size is known.
  buffer->WriteUInt16(0);
  buffer->WriteUInt8(0);
  return buffer;
}

std::int32_t VelmorIO::NIOSend(std::uint8_t* data, std::int32_t n) {
  if (data == nullptr || n <= kHeaderSize) return NetFailed;
  if (mLower == nullptr) return NetClosed;
  // The layer below says how large the sent frame must be, and the difference is padding, zeroed
  // after the payload. For example, n = 20 raised to 32 below gives padding 12 and a length of 32
  // - kHeaderSize, which counts payload and padding together.
  const std::int32_t size = mLower->NIOGetSendBufferSize(n);
  const std::int32_t length = size - kHeaderSize;
  const std::int32_t padding = size - n;
  if (length > kMaxFrameLength || padding < 0 || padding > kMaxPadding) return NetFailed;
  // The length goes big-endian into the first two bytes, and the padding count into the third.
  data[0] = static_cast<std::uint8_t>(length >> 8);
  data[1] = static_cast<std::uint8_t>(length);
  data[2] = static_cast<std::uint8_t>(padding);
  if (padding > 0) std::memset(data + n, 0, static_cast<std::size_t>(padding));
  return mLower->NIOSend(data, size);
}

std::int32_t VelmorIO::NIOReadPacket(ReadBuffer& buffer) {
  // All three header bytes are needed before the length can be read.
  if (buffer.GetRemaining() <= 2) return NetPending;
  const std::int32_t length = buffer.ReadUInt16();
  const std::int32_t padding = buffer.ReadUInt8();
  // The padding must leave at least one payload byte.
  if (padding > kMaxPadding || padding >= length) return NetFailed;
  if (buffer.GetRemaining() < length) return NetPending;
  // The bytes live in the packet layer's own staging buffer.
  auto* payload = const_cast<std::uint8_t*>(buffer.GetData() + buffer.GetPosition());
  // Only length - padding bytes go up. The position then skips the whole frame, padding included,
  // so PacketIO scrolls out header, payload and padding together.
  const std::int32_t result = mUpper != nullptr ? mUpper->NIOReceive(payload, length - padding) : NetDone;
  buffer.SetPosition(buffer.GetPosition() + length);
  return result;
}

// AESIO -------------------------------------------------------------------------------------------

namespace {

Jy::Mutex gKeyLock;
bool gKeySet = false;
Key128Bit gDefaultKey;

}  // namespace

Key128Bit AESIO::BuiltInKey() { return Key128Bit("7C9E0A2B4D6F81C35E07B9A1D3F52C64"); }

// The built-in key is installed on first use unless SetDefaultKey ran earlier. The lock keeps that
// first-use check and later replacements consistent across threads.
Key128Bit AESIO::DefaultKey() {
  Jy::MutexLock lock(gKeyLock);
  if (!gKeySet) {
    gDefaultKey = BuiltInKey();
    gKeySet = true;
  }
  return gDefaultKey;
}

// This affects keys fetched afterwards only; a layer that already ran Create keeps the schedules
// it computed.
void AESIO::SetDefaultKey(const Key128Bit& key) {
  Jy::MutexLock lock(gKeyLock);
  gDefaultKey = key;
  gKeySet = true;
}

void AESIO::Create(const Key128Bit& key) {
  // Both schedules are computed once here, so Encrypt and Decrypt never recompute them.
  Jy::aes128CalculateCryptKey(key.GetBytes(), mCryptSchedule);
  Jy::aes128CalculateDecryptKey(key.GetBytes(), mDecryptSchedule);
}

std::int32_t AESIO::Encrypt(std::uint8_t* data, std::int32_t n) const {
  // Only whole blocks are processed and a trailing partial block is left untouched; with kBlock of
  // 16, n = 37 handles 32 bytes and returns 32.
  const std::int32_t whole = n > 0 ? n & ~(kBlock - 1) : 0;
  for (std::int32_t i = 0; i < whole; i += kBlock) Jy::aes128CryptWithCryptKey(data + i, mCryptSchedule);
  return whole;
}

std::int32_t AESIO::Decrypt(std::uint8_t* data, std::int32_t n) const {
  const std::int32_t whole = n > 0 ? n & ~(kBlock - 1) : 0;
  for (std::int32_t i = 0; i < whole; i += kBlock)
    Jy::aes128DecryptWithDecryptKey(data + i, mDecryptSchedule);
  return whole;
}

std::int32_t AESIO::NIOReceive(std::uint8_t* data, std::int32_t n) {
  if (n <= 0) return NetDone;
  // Bytes left over from the previous call first complete the held partial block, which is
  // decrypted and passed up only once it is whole.
  if (mHeldCount > 0) {
    const std::int32_t take = std::min(kBlock - mHeldCount, n);
    std::memcpy(mHeld + mHeldCount, data, static_cast<std::size_t>(take));
    mHeldCount += take;
    data += take;
    n -= take;
    if (mHeldCount < kBlock) return NetDone;
    std::uint8_t block[kBlock];
    std::memcpy(block, mHeld, kBlock);
    mHeldCount = 0;
    Decrypt(block, kBlock);
    if (mUpper != nullptr) {
      const std::int32_t result = mUpper->NIOReceive(block, kBlock);
      if (result != NetDone) return result;
    }
  }
  // The new trailing partial block is saved before the rest is decrypted in place; with kBlock of
  // 16 and n = 37, 32 bytes are decrypted and 5 are held.
  const std::int32_t whole = n & ~(kBlock - 1);
  const std::int32_t tail = n - whole;
  std::memcpy(mHeld, data + whole, static_cast<std::size_t>(tail));
  mHeldCount = tail;
  // Data is delivered upwards in runs of at most kMaxRun bytes, and the first answer other than
  // NetDone stops delivery.
  for (std::int32_t offset = 0; offset < whole; offset += kMaxRun) {
    const std::int32_t run = std::min(kMaxRun, whole - offset);
    Decrypt(data + offset, run);
    if (mUpper != nullptr) {
      const std::int32_t result = mUpper->NIOReceive(data + offset, run);
      if (result != NetDone) return result;
    }
  }
  return NetDone;
}

std::int32_t AESIO::NIOGetSendBufferSize(std::int32_t n) {
  // Sizes go through RoundUp before the layer below sees them, since NIOSend accepts only
  // multiples of kBlock.
  return mLower != nullptr ? mLower->NIOGetSendBufferSize(RoundUp(n)) : RoundUp(n);
}

PPtr<WriteBuffer> AESIO::NIOCreateSendBuffer(std::int32_t n) {
  return mLower != nullptr ? mLower->NIOCreateSendBuffer(RoundUp(n))
                           : TCPBuffer::Get()->GetBuffer(RoundUp(n), 4);
}

std::int32_t AESIO::NIOSend(std::uint8_t* data, std::int32_t n) {
  // Only whole blocks are accepted. The data is encrypted in place, so after the call the caller's
  // buffer holds ciphertext.
  if (n < 0 || (n % kBlock) != 0 || (data == nullptr && n > 0)) return NetFailed;
  if (mLower == nullptr) return NetClosed;
  Encrypt(data, n);
  return mLower->NIOSend(data, n);
}

}  // namespace PlatformLib
