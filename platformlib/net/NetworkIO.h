#pragma once

#include <cstddef>
#include <cstdint>

#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/DynamicRingBuffer.h"
#include "platformlib/io/Key128Bit.h"
#include "platformlib/net/NetResult.h"

// The stack of IO layers between a TCP channel and its socket. A packet layer
// cuts the stream into messages (VelmorIO, framed) or passes it through
// (NullIO); a crypto layer below it encrypts (AESIO, SSLIO) or passes through.
//
// Frame of the packet layer, integers big-endian:
//   u16 L  bytes after this 3-byte header (payload and padding)
//   u8  P  padding bytes at the end of the frame, 0-15 and below L
//   L - P  payload bytes: one message, then P padding bytes
// The sender pads the whole frame to the size the layer below asks for (a
// multiple of 16 over AES). An empty message is refused by the sender: its
// frame (L = P) is one no receiver accepts.

namespace PlatformLib {

// Hands out the write buffers of every channel's sends, cut from the pages
// of one shared ring buffer: a message is built, sent and let go, so blocks
// come back in the order they were taken.
class TCPBuffer : public Singleton<TCPBuffer> {
 public:
  // A buffer of capacity n (length 0), its storage aligned to alignment (a
  // power of two up to 16). A negative size is a broken precondition.
  PPtr<WriteBuffer> GetBuffer(std::int32_t n, std::int32_t alignment);
  const ThreadSafeDynamicRingBuffer<65536>& GetRing() const { return mRing; }

 private:
  ThreadSafeDynamicRingBuffer<65536> mRing;
};

// A fixed staging area for bytes a layer could not pass on yet. Only exists
// while it holds bytes; blocks are recycled through a locked free list.
class CommunicationBuffer : public ReferenceCountedObject {
 public:
  static constexpr std::int32_t kSize = 0x20020;  // 131,104

  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);
  // Blocks currently kept for reuse (for tests).
  static std::int32_t GetFreeBlockCount();

  // Appends as many bytes as fit, advancing data and lowering n.
  void Copy(const std::uint8_t*& data, std::int32_t& n);
  // Appends as many as fit; answers how many.
  std::int32_t Write(const void* src, std::int32_t n);
  // Drops min(n, count) bytes from the front; answers how many.
  std::int32_t Scroll(std::int32_t n);

  std::uint8_t* GetData() { return mBytes; }
  std::int32_t GetCount() const { return mCount; }
  std::int32_t GetFree() const { return kSize - mCount; }
  bool IsEmpty() const { return mCount == 0; }

 private:
  std::uint8_t mBytes[kSize];
  std::int32_t mCount = 0;
};

class NetworkIO : public virtual ReferenceCountedObject {
 public:
  // Links the neighbours back to this layer: the lower layer's upper and the
  // upper layer's lower become this one.
  NetworkIO(const Jy::PureString& name, NetworkIO* lower, NetworkIO* upper);
  ~NetworkIO() override;
  NetworkIO(const NetworkIO&) = delete;
  NetworkIO& operator=(const NetworkIO&) = delete;

  // Bytes arriving from below.
  virtual std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) = 0;
  // Bytes a send of n payload bytes occupies from this layer down.
  virtual std::int32_t NIOGetSendBufferSize(std::int32_t n) = 0;
  // A buffer to write n payload bytes into at its write position, with room
  // for what the layers below add.
  virtual PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) = 0;
  virtual ReadBuffer NIOCreateReceiveBuffer(const std::uint8_t* data, std::int32_t n);
  virtual PPtr<WriteBuffer> NIOCreateRawBuffer(std::int32_t n);
  virtual bool NIOCanSend(std::int32_t n);
  virtual std::int32_t NIOGetMaxSendSize();
  // Bytes going down.
  virtual std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) = 0;
  virtual std::int32_t NIOIsConnected();

  const Jy::String& GetName() const { return mName; }
  NetworkIO* GetLower() const { return mLower; }
  NetworkIO* GetUpper() const { return mUpper; }
  void SetLower(NetworkIO* lower) { mLower = lower; }
  void SetUpper(NetworkIO* upper) { mUpper = upper; }

 protected:
  Jy::String mName;
  NetworkIO* mLower = nullptr;
  NetworkIO* mUpper = nullptr;
};

// A layer that cuts reassembled bytes into messages.
class PacketIO : public NetworkIO {
 public:
  using NetworkIO::NetworkIO;
  ~PacketIO() override;

  // Reassembles and hands every complete message to the upper layer. A bad
  // frame is 5 and drops what was held: the stream cannot be resynchronised.
  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override;
  // Cuts one message off the buffer: 0 consumed, 2 incomplete, 5 bad frame
  // (or the upper layer's failure).
  virtual std::int32_t NIOReadPacket(ReadBuffer& buffer) = 0;

  // Bytes held for an incomplete frame.
  std::int32_t GetHeldCount() const { return mBuffer.IsNull() ? 0 : mBuffer->GetCount(); }

 private:
  PPtr<CommunicationBuffer> mBuffer;
  bool mDelivering = false;
};

class NullIO : public NetworkIO {
 public:
  NullIO(NetworkIO* lower, NetworkIO* upper) : NetworkIO("NullIO", lower, upper) {}

  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override;
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override;
  std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) override;
};

class VelmorIO : public PacketIO {
 public:
  static constexpr std::int32_t kHeaderSize = 3;
  static constexpr std::int32_t kMaxFrameLength = 65535;  // largest L
  static constexpr std::int32_t kMaxPadding = 15;

  VelmorIO(NetworkIO* lower, NetworkIO* upper) : PacketIO("Velmor", lower, upper) {}

  std::int32_t NIOGetSendBufferSize(std::int32_t n) override;
  bool NIOCanSend(std::int32_t n) override;
  // The largest message that fits the lower layer now and one frame.
  std::int32_t NIOGetMaxSendSize() override;
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override;
  // data: the 3 placeholder bytes and the message (n bytes in all), in a
  // buffer with room for the padding. An empty message or one too long for a
  // frame is refused (5) and nothing is sent.
  std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOReadPacket(ReadBuffer& buffer) override;
};

class AESIO : public NetworkIO {
 public:
  static constexpr std::int32_t kBlock = 16;
  static constexpr std::int32_t kMaxRun = 65536;

  AESIO(NetworkIO* lower, NetworkIO* upper) : NetworkIO("AES", lower, upper) {}

  // The process-wide key the channel uses; it starts as the built-in key the
  // server speaks with, and a setting may replace it.
  static Key128Bit DefaultKey();
  static void SetDefaultKey(const Key128Bit& key);
  static Key128Bit BuiltInKey();

  void Create(const Key128Bit& key);
  // Whole 16-byte blocks in place, each on its own; answers the bytes done.
  std::int32_t Encrypt(std::uint8_t* data, std::int32_t n) const;
  std::int32_t Decrypt(std::uint8_t* data, std::int32_t n) const;

  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override;
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override;
  // Only whole blocks go out: a tail would cross the wire unencrypted, so a
  // length that is not a multiple of 16 is refused (5) and nothing is sent.
  std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) override;

  std::int32_t GetHeldCount() const { return mHeldCount; }

 private:
  static std::int32_t RoundUp(std::int32_t n) { return (n + kBlock - 1) & ~(kBlock - 1); }

  unsigned char mCryptSchedule[176] = {};
  unsigned char mDecryptSchedule[176] = {};
  std::uint8_t mHeld[kBlock] = {};
  std::int32_t mHeldCount = 0;
};

}  // namespace PlatformLib
