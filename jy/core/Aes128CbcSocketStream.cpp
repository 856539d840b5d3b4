/*
 * Sends and receives framed, encrypted messages. send builds a whole frame in the send buffer,
 * CBC-encrypts it block by block with sendIv carrying the chain, and hands it to flushPending,
 * which keeps whatever the socket does not take. receive reads into the receive buffer and
 * decrypts the first block once 16 bytes are there, so the length can be checked. It then waits
 * for the rest of the frame, decrypts it and checks the CRC. A delivered frame stays in place
 * until the next receive shifts it out, and initialize must run before send or receive.
 */
#include "jy/core/Aes128CbcSocketStream.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Crc32.h"

namespace Jy {

namespace {

// A peer that resets the connection must give an error result, not SIGPIPE.
#ifdef MSG_NOSIGNAL
constexpr int sendFlags = MSG_NOSIGNAL;
#else
constexpr int sendFlags = 0;
#endif

// Caps a limit at 65535, the most the u16 length field can state; a limit of 100000 still frames
// messages of at most 65535 bytes.
inline int clampToFrameable(int limit) {
  return limit < Aes128CbcSocketStream::maxMessageLength ? limit : Aes128CbcSocketStream::maxMessageLength;
}

inline bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Little-endian: store16le(p, 0x1234) writes 0x34 then 0x12, and load16le reads the same bytes
// back as 0x1234.
inline unsigned int load16le(const unsigned char* p) {
  return static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8);
}

inline unsigned int load32le(const unsigned char* p) { return load16le(p) | (load16le(p + 2) << 16); }

inline void store16le(unsigned char* p, unsigned int v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void store32le(unsigned char* p, unsigned int v) {
  store16le(p, v);
  store16le(p + 2, v >> 16);
}

}  // namespace

// Buffers start null, so send or receive before initialize stops the program instead of writing
// through them.
Aes128CbcSocketStream::Aes128CbcSocketStream()
    : socket(-1),
      cryptKey{},
      decryptKey{},
      sendIv{},
      receiveIv{},
      maxSendLength(0),
      maxReceiveLength(0),
      receiveBuffer(nullptr),
      sendBuffer(nullptr),
      received(0),
      sendPending(0),
      lastFrameLength(0),
      firstBlockDecrypted(false),
      badFrame(false) {}

Aes128CbcSocketStream::~Aes128CbcSocketStream() { destroy(); }

// Room for one frame of the longest accepted message; a limit of 100 gives frameLength(100) = 112
// bytes.
int Aes128CbcSocketStream::receiveBufferSize() const {
  return frameLength(clampToFrameable(maxReceiveLength));
}

void Aes128CbcSocketStream::initialize(int connectedSocket, int sendLimit, int receiveLimit) {
  if (sendLimit < 0 || receiveLimit < 0) JY_FATAL("negative socket stream limit");
  socket = connectedSocket;
  maxSendLength = sendLimit;
  maxReceiveLength = receiveLimit;
  // delete[] of a null pointer does nothing, so a first initialize needs no check here.
  delete[] receiveBuffer;
  delete[] sendBuffer;
  receiveBuffer = new unsigned char[receiveBufferSize()];
  sendBuffer = new unsigned char[frameLength(clampToFrameable(maxSendLength))];
  // Both chains restart from zero IVs, so the peer's chains must restart the same way for frames
  // to decrypt.
  std::memset(sendIv, 0, sizeof sendIv);
  std::memset(receiveIv, 0, sizeof receiveIv);
  received = 0;
  sendPending = 0;
  lastFrameLength = 0;
  firstBlockDecrypted = false;
  badFrame = false;
}

// Keys, IVs and badFrame are left as they are; initialize resets all of them except the keys.
void Aes128CbcSocketStream::destroy() {
  socket = -1;
  delete[] receiveBuffer;
  delete[] sendBuffer;
  receiveBuffer = nullptr;
  sendBuffer = nullptr;
  received = 0;
  sendPending = 0;
  lastFrameLength = 0;
}

// Hands the pending bytes to the socket until it takes no more. On would-block
// the unsent rest moves to the front of the buffer.
int Aes128CbcSocketStream::flushPending() {
  int sent = 0;
  int result = sendDone;
  while (sent < sendPending) {
    const ssize_t k = ::send(socket, sendBuffer + sent, static_cast<size_t>(sendPending - sent), sendFlags);
    if (k > 0) {
      sent += static_cast<int>(k);
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    // A stream socket that takes nothing without an error is treated as full.
    result = (k == 0 || wouldBlock(errno)) ? sendWouldBlock : sendFailed;
    break;
  }
  // Nothing moves when everything went or nothing did, since the rest is then empty or already at
  // the front.
  if (sent > 0 && sent < sendPending)
    std::memmove(sendBuffer, sendBuffer + sent, static_cast<size_t>(sendPending - sent));
  sendPending -= sent;
  return result;
}

int Aes128CbcSocketStream::send(const void* payload, int n) {
  if (sendBuffer == nullptr) JY_FATAL("socket stream used before initialize");
  // The send buffer holds the frame of the longest allowed message only.
  if (n < 0 || n > clampToFrameable(maxSendLength) || (n > 0 && payload == nullptr)) return sendFailed;

  // The buffer holds a single frame, so a frame still queued must go out completely before a new
  // one is built; otherwise the new message is refused with that result.
  if (sendPending > 0) {
    const int r = flushPending();
    if (r != sendDone) return r;
  }

  // For n = 9 the frame is 32 bytes: header 0-7, payload 8-16, then 15 padding bytes that
  // complement bytes 0-14.
  const int frame = frameLength(n);
  unsigned char* f = sendBuffer;
  store16le(f, static_cast<unsigned int>(n));
  store32le(f + 2, crc32(payload, n));
  // n = 5 stores 0xFFFA here; the receiver compares the pair before the length sizes anything.
  store16le(f + 6, static_cast<unsigned int>(n) ^ 0xFFFFu);
  if (n > 0) std::memcpy(f + frameHeaderSize, payload, static_cast<size_t>(n));
  for (int k = 0; frameHeaderSize + n + k < frame; ++k)
    f[frameHeaderSize + n + k] = static_cast<unsigned char>(~f[k]);

  // Each block is XORed with the previous ciphertext in sendIv, which carries over from the last
  // block of the previous frame.
  for (int offset = 0; offset < frame; offset += aes128BlockSize) {
    unsigned char* block = f + offset;
    for (int i = 0; i < aes128BlockSize; ++i) block[i] ^= sendIv[i];
    aes128CryptWithCryptKey(block, cryptKey);
    std::memcpy(sendIv, block, aes128BlockSize);
  }
  sendPending = frame;

  // Would-block still counts as sendDone: the rest stays in sendPending and the next send flushes
  // it first.
  const int r = flushPending();
  return r == sendWouldBlock ? sendDone : r;
}

void Aes128CbcSocketStream::decryptReceivedBlock(int offset) {
  unsigned char* block = receiveBuffer + offset;
  unsigned char cipher[aes128BlockSize];
  // The ciphertext is saved before the in-place decrypt because it becomes the IV of the next
  // block.
  std::memcpy(cipher, block, aes128BlockSize);
  aes128DecryptWithDecryptKey(block, decryptKey);
  for (int i = 0; i < aes128BlockSize; ++i) block[i] ^= receiveIv[i];
  std::memcpy(receiveIv, cipher, aes128BlockSize);
}

int Aes128CbcSocketStream::receive(const unsigned char*& message, int& length) {
  if (receiveBuffer == nullptr) JY_FATAL("socket stream used before initialize");
  if (badFrame) return receiveBadFrame;

  // Drops the frame handed out last time, which ends the validity of that message pointer, and
  // moves bytes already read of the next frame to the front; they are still ciphertext.
  if (lastFrameLength > 0) {
    received -= lastFrameLength;
    std::memmove(receiveBuffer, receiveBuffer + lastFrameLength, static_cast<size_t>(received));
    lastFrameLength = 0;
    firstBlockDecrypted = false;
  }

  const int capacity = receiveBufferSize();
  int n = 0;
  int frame = 0;
  for (;;) {
    if (received >= aes128BlockSize) {
      // Block 0 is decrypted once per frame; decrypting it again on a later pass would advance
      // receiveIv a second time.
      if (!firstBlockDecrypted) {
        decryptReceivedBlock(0);
        firstBlockDecrypted = true;
      }
      // Both length fields are checked before the length sizes anything.
      const unsigned int stated = load16le(receiveBuffer);
      const unsigned int complement = load16le(receiveBuffer + 6);
      if (stated > static_cast<unsigned int>(clampToFrameable(maxReceiveLength)) ||
          (complement ^ 0xFFFFu) != stated) {
        badFrame = true;
        return receiveBadFrame;
      }
      n = static_cast<int>(stated);
      frame = frameLength(n);
      if (received >= frame) break;
    }
    // frame <= capacity, so an unfinished frame always leaves room here; a
    // full buffer would read as a closed peer, so it is refused outright.
    const int room = capacity - received;
    if (room <= 0) {
      badFrame = true;
      return receiveBadFrame;
    }
    // Reads as much as fits, which may take in bytes of the following frame as well.
    const ssize_t k = ::recv(socket, receiveBuffer + received, static_cast<size_t>(room), 0);
    if (k < 0) {
      if (errno == EINTR) continue;
      return wouldBlock(errno) ? receiveWouldBlock : receiveFailed;
    }
    if (k == 0) return receiveClosed;
    received += static_cast<int>(k);
  }

  // Block 0 is already plain, so decryption resumes at 16 and stops at the frame end, leaving any
  // later bytes for the next call.
  for (int offset = aes128BlockSize; offset < frame; offset += aes128BlockSize) decryptReceivedBlock(offset);

  // The CRC stored at bytes 2-5 covers the payload alone.
  if (crc32(receiveBuffer + frameHeaderSize, n) != load32le(receiveBuffer + 2)) {
    badFrame = true;
    return receiveBadFrame;
  }
  // Remembered so the next receive can shift this frame out of the buffer.
  lastFrameLength = frame;
  message = receiveBuffer + frameHeaderSize;
  length = n;
  return receiveDone;
}

int Aes128CbcSocketStream::receive(StaticArray<unsigned char>& message) {
  const unsigned char* payload = nullptr;
  int length = 0;
  const int result = receive(payload, length);
  if (result == receiveDone) {
    // The payload lies in our own receive buffer, which the caller may use in place.
    message.items = const_cast<unsigned char*>(payload);
    message.count = length;
  }
  return result;
}

}  // namespace Jy
