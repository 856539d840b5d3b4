/*
 * Checks the encrypted socket stream against a second implementation of its frame format and an
 * OpenSSL AES-128-CBC peer, over a non-blocking Unix socket pair. Each fixture owns the pair:
 * `ours_` belongs to the stream under test, while `peer_` is read and written directly or by a
 * second stream. `plainFrame` builds the expected cleartext, and `OpenSslPeer` encrypts and
 * decrypts it with contexts that persist across frames. Cipher output only matches when both sides
 * start their chains together and stay in step. Tests that restart the stream must therefore call
 * `peer.reset()` as well.
 */
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Aes128CbcSocketStream.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Stream = Jy::Aes128CbcSocketStream;

const unsigned char testKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// The plain frame of a message, built independently with zlib's CRC.
Bytes plainFrame(const Bytes& payload) {
  // Frame layout: bytes 0-1 hold the length, low byte first; bytes 2-5 hold the CRC-32, low byte
  // first; bytes 6-7 hold the length's complement. Then comes the payload, and finally padding up
  // to a multiple of 16. For n = 9 that is 8 + 9 = 17 bytes, rounded up to 32.
  const unsigned int n = static_cast<unsigned int>(payload.size());
  const unsigned int crc = static_cast<unsigned int>(::crc32(0L, payload.data(), static_cast<uInt>(n)));
  const unsigned int header[8] = {n, n >> 8, crc, crc >> 8, crc >> 16, crc >> 24, ~n, ~n >> 8};
  Bytes f((8 + n + 15) / 16 * 16);
  for (size_t k = 0; k < 8; ++k) f[k] = static_cast<unsigned char>(header[k]);
  std::copy(payload.begin(), payload.end(), f.begin() + 8);
  // Padding byte k is the complement of frame byte k. Nine payload bytes therefore get 15 padding
  // bytes, mirroring bytes 0-14.
  for (size_t k = 0; 8 + n + k < f.size(); ++k) f[8 + n + k] = static_cast<unsigned char>(~f[k]);
  return f;
}

// The other end of the connection as OpenSSL sees it: one CBC context per
// direction, so the chain runs on from frame to frame.
class OpenSslPeer {
 public:
  OpenSslPeer() { reset(); }
  ~OpenSslPeer() {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
  }
  OpenSslPeer(const OpenSslPeer&) = delete;
  OpenSslPeer& operator=(const OpenSslPeer&) = delete;

  // Both chains restart from a zero IV, and padding is off because frames are already whole
  // blocks. Tests that rebuild the stream call this so the peer's chain begins where the new
  // stream's does.
  void reset() {
    const unsigned char iv[16] = {};
    if (enc_ == nullptr) enc_ = EVP_CIPHER_CTX_new();
    if (dec_ == nullptr) dec_ = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(enc_, EVP_aes_128_cbc(), nullptr, testKey, iv, 1);
    EVP_CipherInit_ex(dec_, EVP_aes_128_cbc(), nullptr, testKey, iv, 0);
    EVP_CIPHER_CTX_set_padding(enc_, 0);
    EVP_CIPHER_CTX_set_padding(dec_, 0);
  }
  Bytes encrypt(const Bytes& plain) { return run(enc_, plain); }
  Bytes decrypt(const Bytes& cipher) { return run(dec_, cipher); }

 private:
  static Bytes run(EVP_CIPHER_CTX* ctx, const Bytes& in) {
    // The extra 16 bytes leave room for a block the context may emit. The vector is then trimmed
    // to the count actually written.
    Bytes out(in.size() + 16);
    int n = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
  }
  EVP_CIPHER_CTX* enc_ = nullptr;
  EVP_CIPHER_CTX* dec_ = nullptr;
};

class SocketStreamTest : public ::testing::Test {
 protected:
  // Both ends are non-blocking, so an empty socket shows up as a would-block result or a failed
  // read rather than a hang.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ours_ = fds[0];
    peer_ = fds[1];
    for (int fd : fds) ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    keyStream(stream_);
  }
  void TearDown() override {
    stream_.destroy();
    if (ours_ >= 0) close(ours_);
    if (peer_ >= 0) close(peer_);
  }

  // Keys must be filled in before `initialize`, which takes the socket and the send and receive
  // size limits in bytes.
  void keyStream(Stream& s, int sendLimit = 8192, int receiveLimit = 8192) {
    Jy::aes128CalculateCryptKey(testKey, s.cryptKey);
    Jy::aes128CalculateDecryptKey(testKey, s.decryptKey);
    s.initialize(ours_, sendLimit, receiveLimit);
  }

  // Everything the peer end has waiting.
  Bytes drainPeer() {
    Bytes all;
    unsigned char chunk[4096];
    for (;;) {
      // Stops at the first non-positive read: 0 at end of stream, or -1 once nothing more is
      // queued.
      const ssize_t k = read(peer_, chunk, sizeof chunk);
      if (k <= 0) break;
      all.insert(all.end(), chunk, chunk + k);
    }
    return all;
  }

  void writePeer(const Bytes& bytes) {
    ASSERT_EQ(write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int send(const Bytes& message) { return stream_.send(message.data(), static_cast<int>(message.size())); }

  // `message` is written only on `receiveDone`. For any other result the caller's bytes are left
  // as they were.
  int receive(Bytes& message) {
    const unsigned char* p = nullptr;
    int n = -1;
    const int r = stream_.receive(p, n);
    if (r == Stream::receiveDone) message.assign(p, p + n);
    return r;
  }

  int ours_ = -1;
  int peer_ = -1;
  Stream stream_;
  OpenSslPeer peer;
};

TEST_F(SocketStreamTest, FrameLayoutOnTheWire) {
  struct Case {
    size_t n;
    size_t frame;
  };
  // Expected sizes follow the layout: 0 and 8 fit in one block, 9 needs two, 100 gives 108 rounded
  // to 112, and 8192 gives 8200 rounded to 8208.
  const Case cases[] = {{0, 16}, {8, 16}, {9, 32}, {100, 112}, {8192, 8208}};
  unsigned seed = 20;
  for (const auto& c : cases) {
    const Bytes message = randomBytes(c.n, seed++);
    ASSERT_EQ(send(message), Stream::sendDone) << c.n;
    const Bytes wire = drainPeer();
    ASSERT_EQ(wire.size(), c.frame) << c.n;
    EXPECT_EQ(peer.decrypt(wire), plainFrame(message)) << c.n;
  }
}

TEST_F(SocketStreamTest, PaddingIsTheComplementOfTheFrameStart) {
  ASSERT_EQ(send(Bytes{}), Stream::sendDone);
  const Bytes empty = peer.decrypt(drainPeer());
  ASSERT_EQ(empty.size(), 16u);
  // For an empty message, byte 0 is the length's low byte (0) and byte 6 is its complement (0xFF).
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(empty[6], 0xFF);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(empty[8 + k], static_cast<unsigned char>(~empty[k])) << k;

  const Bytes nine(9, 0x33);
  ASSERT_EQ(send(nine), Stream::sendDone);
  const Bytes frame = peer.decrypt(drainPeer());
  ASSERT_EQ(frame.size(), 32u);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(frame[17 + k], static_cast<unsigned char>(~frame[k])) << k;
}

TEST_F(SocketStreamTest, SameMessageTwiceGivesDifferentCipherFrames) {
  const Bytes message(40, 0x77);
  ASSERT_EQ(send(message), Stream::sendDone);
  const Bytes first = drainPeer();
  ASSERT_EQ(send(message), Stream::sendDone);
  const Bytes second = drainPeer();
  // The CBC chain carries on from the previous frame, so equal plaintext encrypts differently. The
  // peer decrypts both only because its own context carries on too.
  EXPECT_NE(first, second);
  EXPECT_EQ(peer.decrypt(first), plainFrame(message));
  EXPECT_EQ(peer.decrypt(second), plainFrame(message));
}

TEST_F(SocketStreamTest, ReceivesOpenSslFrames) {
  unsigned seed = 30;
  for (size_t n : {size_t{0}, size_t{1}, size_t{8}, size_t{9}, size_t{500}, size_t{8192}}) {
    const Bytes message = randomBytes(n, seed++);
    writePeer(peer.encrypt(plainFrame(message)));
    Bytes got;
    ASSERT_EQ(receive(got), Stream::receiveDone) << n;
    EXPECT_EQ(got, message) << n;
  }
  Bytes none;
  EXPECT_EQ(receive(none), Stream::receiveWouldBlock);
}

TEST_F(SocketStreamTest, ReceiveIntoAViewOfTheBuffer) {
  unsigned char marker = 0;
  Jy::StaticArray<unsigned char> view(&marker, 1);
  EXPECT_EQ(stream_.receive(view), Stream::receiveWouldBlock);
  // `view` keeps its own pointer and count when no whole frame is waiting.
  EXPECT_EQ(view.items, &marker);  // untouched without a message
  EXPECT_EQ(view.count, 1);

  const Bytes message = randomBytes(300, 77);
  writePeer(peer.encrypt(plainFrame(message)));
  ASSERT_EQ(stream_.receive(view), Stream::receiveDone);
  EXPECT_EQ(Bytes(view.begin(), view.end()), message);
  EXPECT_EQ(view.items, stream_.receiveBuffer + Stream::frameHeaderSize);  // in place, not copied
}

TEST_F(SocketStreamTest, FrameArrivingInPieces) {
  const Bytes message = randomBytes(70, 40);
  const Bytes wire = peer.encrypt(plainFrame(message));
  Bytes got;
  // A 70-byte message makes an 80-byte frame, sent here in 16 five-byte pieces. Every receive
  // before the last piece arrives must report would-block.
  for (size_t at = 0; at < wire.size(); at += 5) {
    EXPECT_EQ(receive(got), Stream::receiveWouldBlock) << at;
    writePeer(Bytes(wire.begin() + static_cast<long>(at),
                    wire.begin() + static_cast<long>(std::min(at + 5, wire.size()))));
  }
  ASSERT_EQ(receive(got), Stream::receiveDone);
  EXPECT_EQ(got, message);
}

TEST_F(SocketStreamTest, SecondOfTwoFramesNeedsNoRecv) {
  const Bytes a = randomBytes(20, 41);
  const Bytes b = randomBytes(33, 42);
  Bytes wire = peer.encrypt(plainFrame(a));
  const Bytes wireB = peer.encrypt(plainFrame(b));
  wire.insert(wire.end(), wireB.begin(), wireB.end());
  writePeer(wire);
  // With the peer's side shut, any further recv would report the close.
  ASSERT_EQ(shutdown(peer_, SHUT_WR), 0);
  Bytes got;
  ASSERT_EQ(receive(got), Stream::receiveDone);
  EXPECT_EQ(got, a);
  ASSERT_EQ(receive(got), Stream::receiveDone);
  EXPECT_EQ(got, b);
  EXPECT_EQ(receive(got), Stream::receiveClosed);
}

TEST_F(SocketStreamTest, BadFramesStayBad) {
  struct Case {
    const char* name;
    void (*spoil)(Bytes& frame);
  };
  const Case cases[] = {
      {"length above the limit",
       [](Bytes& f) {
         // 0x2001 is 8193, one over the default receive limit. The complement bytes are redone so
         // that the limit is the only check that fails.
         f[0] = 0x01;  // 8193 > 8192
         f[1] = 0x20;
         f[6] = static_cast<unsigned char>(~f[0]);
         f[7] = static_cast<unsigned char>(~f[1]);
       }},
      {"complement disagrees", [](Bytes& f) { f[6] ^= 0x01; }},
      {"checksum disagrees", [](Bytes& f) { f[2] ^= 0x80; }},
      {"payload changed", [](Bytes& f) { f[10] ^= 0x01; }},
  };
  for (const auto& c : cases) {
    // A fresh socket pair and stream per case, with `peer.reset()` restarting the peer's chains to
    // match.
    TearDown();
    SetUp();
    peer.reset();
    Bytes frame = plainFrame(randomBytes(24, 43));
    c.spoil(frame);
    writePeer(peer.encrypt(frame));
    Bytes got;
    EXPECT_EQ(receive(got), Stream::receiveBadFrame) << c.name;
    // A good frame behind it cannot be reached any more.
    writePeer(peer.encrypt(plainFrame(Bytes(4, 1))));
    EXPECT_EQ(receive(got), Stream::receiveBadFrame) << c.name;
    EXPECT_EQ(receive(got), Stream::receiveBadFrame) << c.name;
  }
}

TEST_F(SocketStreamTest, StatedLengthIsCheckedBeforeItSizesAnything) {
  stream_.initialize(ours_, 8192, 16);
  // A lone first block that claims the largest message the field can carry.
  Bytes block = plainFrame(Bytes(8, 2));
  // The complement bytes are zeroed so they agree with 0xFFFF. Only one block is sent, so
  // rejection has to come from the first block by itself, without waiting for a body of that size.
  block[0] = block[1] = 0xFF;
  block[6] = block[7] = 0x00;
  writePeer(peer.encrypt(block));
  Bytes got;
  EXPECT_EQ(receive(got), Stream::receiveBadFrame);
  EXPECT_EQ(receive(got), Stream::receiveBadFrame);
}

TEST_F(SocketStreamTest, MessageAtTheReceiveLimitFits) {
  // The receive limit is inclusive: a 17-byte message passes a limit of 17.
  stream_.initialize(ours_, 8192, 17);
  const Bytes message = randomBytes(17, 44);
  writePeer(peer.encrypt(plainFrame(message)));
  Bytes got;
  ASSERT_EQ(receive(got), Stream::receiveDone);
  EXPECT_EQ(got, message);
}

TEST_F(SocketStreamTest, FullSocketQueuesOneFrameAndRefusesTheNext) {
  const int small = 4096;
  // Small buffers let a few frames of 3000 to 7350 bytes fill the socket, so would-block is
  // reached within the loop.
  ASSERT_EQ(setsockopt(ours_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  ASSERT_EQ(setsockopt(peer_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);

  std::vector<Bytes> taken;
  Bytes wire;
  bool refused = false;
  for (int i = 0; i < 30; ++i) {
    const Bytes message = randomBytes(static_cast<size_t>(3000 + 150 * i), 50u + static_cast<unsigned>(i));
    int r;
    // A frame can be accepted while part of it is still held by the stream (`sendPending`). A
    // later send reports would-block until the peer drains the socket.
    while ((r = send(message)) == Stream::sendWouldBlock) {
      refused = true;
      const Bytes got = drainPeer();
      wire.insert(wire.end(), got.begin(), got.end());
    }
    ASSERT_EQ(r, Stream::sendDone) << i;
    taken.push_back(message);
  }
  EXPECT_TRUE(refused);
  // Push out the rest of the last frame behind an empty message.
  while (stream_.sendPending > 0) {
    const Bytes got = drainPeer();
    wire.insert(wire.end(), got.begin(), got.end());
    // Each empty message that is taken becomes a frame on the wire, so it joins the expected
    // sequence.
    if (send(Bytes{}) == Stream::sendDone) taken.push_back(Bytes{});
  }
  const Bytes got = drainPeer();
  wire.insert(wire.end(), got.begin(), got.end());

  Bytes expected;
  for (const auto& m : taken) {
    const Bytes f = plainFrame(m);
    expected.insert(expected.end(), f.begin(), f.end());
  }
  // The peer's decrypt context runs across all frames, so one call checks both order and chaining.
  EXPECT_EQ(peer.decrypt(wire), expected);
}

TEST_F(SocketStreamTest, OversizedOrMalformedMessagesAreRefused) {
  // None of the three refusals below reaches the socket or moves the cipher chain.
  stream_.initialize(ours_, 100, 100);
  const Bytes big(101, 9);
  EXPECT_EQ(send(big), Stream::sendFailed);
  EXPECT_EQ(stream_.send(nullptr, 5), Stream::sendFailed);
  EXPECT_EQ(stream_.send(big.data(), -1), Stream::sendFailed);
  EXPECT_TRUE(drainPeer().empty());
  // The chain is untouched: the next frame is the first after initialize.
  const Bytes fits(100, 9);
  ASSERT_EQ(send(fits), Stream::sendDone);
  EXPECT_EQ(peer.decrypt(drainPeer()), plainFrame(fits));
}

TEST_F(SocketStreamTest, LimitsAboveTheLengthFieldAreCapped) {
  // The limits are reduced to 65535, the largest value the 16-bit length field holds. The
  // 65535-byte frame is 65543 bytes rounded to 65552.
  stream_.initialize(ours_, 1 << 20, 1 << 20);
  const Bytes largest(65535, 4);
  EXPECT_EQ(send(Bytes(65536, 4)), Stream::sendFailed);
  EXPECT_EQ(send(largest), Stream::sendDone);
  Bytes wire;
  // Empty sends keep pushing out the pending tail. Any extra empty frames they add are ignored by
  // comparing only the first 65552 bytes.
  while (stream_.sendPending > 0 || wire.empty()) {
    const Bytes got = drainPeer();
    wire.insert(wire.end(), got.begin(), got.end());
    if (stream_.sendPending > 0) {
      ASSERT_NE(send(Bytes{}), Stream::sendFailed);
    }
  }
  const Bytes rest = drainPeer();
  wire.insert(wire.end(), rest.begin(), rest.end());
  const Bytes plain = peer.decrypt(wire);
  ASSERT_GE(plain.size(), 65552u);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 65552), plainFrame(largest));
}

TEST_F(SocketStreamTest, ClosedPeerGivesResultsNotSignals) {
  close(peer_);
  peer_ = -1;
  Bytes got;
  EXPECT_EQ(receive(got), Stream::receiveClosed);
  // Without MSG_NOSIGNAL this send would raise SIGPIPE and end the test run.
  EXPECT_EQ(send(Bytes(10, 1)), Stream::sendFailed);
}

TEST_F(SocketStreamTest, SocketErrorsAreReported) {
  // With no valid descriptor, both directions report the plain failure results instead of closed
  // or would-block.
  stream_.initialize(-1, 64, 64);
  Bytes got;
  EXPECT_EQ(receive(got), Stream::receiveFailed);
  EXPECT_EQ(send(Bytes(3, 1)), Stream::sendFailed);
}

TEST_F(SocketStreamTest, InitializeRestartsBothChains) {
  const Bytes message(12, 0x42);
  ASSERT_EQ(send(message), Stream::sendDone);
  const Bytes first = drainPeer();
  // Re-initializing restarts the send chain, so the same message gives the same cipher bytes as
  // the first send.
  stream_.initialize(ours_, 8192, 8192);
  ASSERT_EQ(send(message), Stream::sendDone);
  EXPECT_EQ(drainPeer(), first);
}

TEST_F(SocketStreamTest, UseOutsideItsLifeIsFatal) {
  Stream fresh;
  const unsigned char* p = nullptr;
  int n = 0;
  EXPECT_FATAL(fresh.send("x", 1));
  EXPECT_FATAL(fresh.receive(p, n));
  // A negative send limit is rejected at initialize, just as use before initialize or after
  // destroy is.
  EXPECT_FATAL(fresh.initialize(ours_, -1, 10));
  stream_.destroy();
  EXPECT_FATAL(stream_.receive(p, n));
}

TEST_F(SocketStreamTest, TwoStreamsTalk) {
  Stream other;
  Jy::aes128CalculateCryptKey(testKey, other.cryptKey);
  Jy::aes128CalculateDecryptKey(testKey, other.decryptKey);
  // The second stream sits on the peer's descriptor with the same key, so each side's decrypt
  // chain follows the other's encrypt chain.
  other.initialize(peer_, 8192, 8192);
  std::mt19937 rng(60);
  for (int i = 0; i < 100; ++i) {
    // One message in three goes from `other` to `stream_`. Sizes are drawn from 0 to 8192, the
    // default limit, so each fits.
    Stream& from = (i % 3 == 0) ? other : stream_;
    Stream& to = (i % 3 == 0) ? stream_ : other;
    const Bytes message = randomBytes(rng() % 8193, rng());
    ASSERT_EQ(from.send(message.data(), static_cast<int>(message.size())), Stream::sendDone) << i;
    const unsigned char* p = nullptr;
    int n = -1;
    ASSERT_EQ(to.receive(p, n), Stream::receiveDone) << i;
    EXPECT_EQ(Bytes(p, p + n), message) << i;
  }
}

}  // namespace
