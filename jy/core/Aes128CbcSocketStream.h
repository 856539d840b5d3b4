#pragma once

#include "jy/containers/StaticArray.h"
#include "jy/core/Aes128.h"

// Framed messages over a connected, non-blocking TCP socket. Each message is
// checksummed, padded to whole blocks and encrypted with AES-128-CBC; the CBC
// chain runs on from frame to frame for the life of the connection, in each
// direction separately.
//
// Frame, little-endian: u16 n, u32 crc32 of the payload, u16 n ^ 0xFFFF, the
// n payload bytes, then padding to a multiple of 16 in which padding byte k is
// the complement of frame byte k.

namespace Jy {

class Aes128CbcSocketStream {
 public:
  // send results
  static constexpr int sendDone = 0;        // sent, or its rest is queued
  static constexpr int sendWouldBlock = 1;  // an earlier frame is still pending; this one was not taken
  static constexpr int sendFailed = 2;      // socket error, or a message the stream cannot frame

  // receive results
  static constexpr int receiveDone = 0;
  static constexpr int receiveWouldBlock = 1;
  static constexpr int receiveClosed = 2;
  static constexpr int receiveFailed = 3;
  static constexpr int receiveBadFrame = 4;

  static constexpr int frameHeaderSize = 8;
  static constexpr int maxMessageLength = 65535;  // what the u16 length field can carry

  Aes128CbcSocketStream();
  ~Aes128CbcSocketStream();
  Aes128CbcSocketStream(const Aes128CbcSocketStream&) = delete;
  Aes128CbcSocketStream& operator=(const Aes128CbcSocketStream&) = delete;

  // The owner fills cryptKey and decryptKey first. Replaces any previous
  // buffers and restarts both chains from zeros; the limits must not be
  // negative.
  void initialize(int connectedSocket, int sendLimit, int receiveLimit);

  // payload may be null only when n is 0.
  int send(const void* payload, int n);

  // On receiveDone, message and length describe the payload inside the
  // receive buffer; they stay valid until the next receive.
  int receive(const unsigned char*& message, int& length);
  // The same, the payload given as a view into the receive buffer; the view
  // is left alone unless a message arrived.
  int receive(StaticArray<unsigned char>& message);

  // Frees both buffers; the owner closes the socket itself.
  void destroy();

  // The frame size for an n-byte message: 8 + n rounded up to 16.
  static int frameLength(int n) { return (frameHeaderSize + n + 15) & ~15; }

  int socket;
  unsigned char cryptKey[aes128ScheduleSize];
  unsigned char decryptKey[aes128ScheduleSize];
  unsigned char sendIv[aes128BlockSize];
  unsigned char receiveIv[aes128BlockSize];
  int maxSendLength;
  int maxReceiveLength;
  unsigned char* receiveBuffer;
  unsigned char* sendBuffer;
  int received;
  int sendPending;
  int lastFrameLength;
  bool firstBlockDecrypted;
  // A bad frame stays bad: the chain cannot be resynchronised, so every later
  // receive answers receiveBadFrame without touching the buffer again.
  bool badFrame;

 private:
  int flushPending();
  void decryptReceivedBlock(int offset);
  int receiveBufferSize() const;
};

}  // namespace Jy
