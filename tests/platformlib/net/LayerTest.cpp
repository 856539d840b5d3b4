/*
 * Tests the network layer stack without sockets: Bottom stands in for the socket end and records
 * each send, and Top stands in for the application and records each delivery. Stack builds Bottom,
 * a cipher layer (AESIO or NullIO) and VelmorIO with Top above it. Sends enter at VelmorIO and
 * reach Bottom.sent. Received bytes are fed straight into a layer's NIOReceive and arrive at
 * Top.messages. Frames carry a 3-byte header, a 2-byte length and a padding byte, and over AES are
 * padded to 16-byte blocks. The file also covers CommunicationBuffer's fixed size and SSLConf's
 * per-thread client contexts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platformlib/net/NetworkIO.h"
#include "platformlib/net/SSLIO.h"
#include "tools/localserver/LoopbackPeer.h"

namespace {

using namespace PlatformLib;
using LocalServer::LoopbackPeer;

// The socket end of a stack under test: records what goes out.
class Bottom : public NetworkIO {
 public:
  Bottom() : NetworkIO("Bottom", nullptr, nullptr) {}
  std::int32_t NIOReceive(std::uint8_t*, std::int32_t) override { return NetDone; }
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override { return n; }
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override { return TCPBuffer::Get()->GetBuffer(n, 4); }
  // Together with maxSend, lets a test shrink the room below to check how the upper layers limit
  // their sends.
  bool NIOCanSend(std::int32_t n) override { return n <= maxSend; }
  std::int32_t NIOGetMaxSendSize() override { return maxSend; }
  std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) override {
    // Appends only on NetDone, so a failing result leaves sent unchanged while sends still counts
    // every call.
    if (result == NetDone) sent.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    ++sends;
    return result;
  }
  std::string sent;
  int sends = 0;
  std::int32_t maxSend = 1 << 20;
  std::int32_t result = NetDone;
};

// The application end: records each delivery.
class Top : public NetworkIO {
 public:
  Top() : NetworkIO("Top", nullptr, nullptr) {}
  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override {
    messages.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    // Each delivery is recorded before result is returned, so a forced failure still shows what
    // arrived.
    return result;
  }
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override { return n; }
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override { return TCPBuffer::Get()->GetBuffer(n, 4); }
  std::int32_t NIOSend(std::uint8_t*, std::int32_t) override { return NetDone; }
  std::vector<std::string> messages;
  std::int32_t result = NetDone;
};

const unsigned char kBuiltIn[16] = {0x7C, 0x9E, 0x0A, 0x2B, 0x4D, 0x6F, 0x81, 0xC3,
                                    0x5E, 0x07, 0xB9, 0xA1, 0xD3, 0xF5, 0x2C, 0x64};

// The NIO calls take a non-const byte pointer, so the string's own buffer is passed.
std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

struct Stack {
  // The layer below is passed as the first constructor argument; only VelmorIO is given Top as the
  // layer above.
  explicit Stack(bool aes) {
    bottom = new Bottom;
    top = new Top;
    if (aes) {
      PPtr<AESIO> layer = new AESIO(bottom.Get(), nullptr);
      layer->Create(AESIO::DefaultKey());
      crypto = layer;
    } else {
      crypto = new NullIO(bottom.Get(), nullptr);
    }
    packet = new VelmorIO(crypto.Get(), top.Get());
  }
  // Sends a message the way the channel does: into a send buffer.
  std::int32_t Send(const std::string& message) {
    // The buffer comes from the top framing layer, the way the channel builds its messages.
    PPtr<WriteBuffer> buffer = packet->NIOCreateSendBuffer(static_cast<std::int32_t>(message.size()));
    buffer->Write(message.data(), static_cast<std::int32_t>(message.size()));
    return packet->NIOSend(buffer->GetData(), buffer->GetLength());
  }
  PPtr<Bottom> bottom;
  PPtr<Top> top;
  PPtr<NetworkIO> crypto;
  PPtr<VelmorIO> packet;
};

TEST(FrameTest, ATenByteMessageOverAesIsOneSixteenByteFrame) {
  Stack stack(true);
  ASSERT_EQ(stack.Send("0123456789"), NetDone);
  // 3 header bytes + 10 message bytes = 13, padded up to one 16-byte block.
  ASSERT_EQ(stack.bottom->sent.size(), 16u);
  const std::string plain = LocalServer::EcbDecrypt(stack.bottom->sent, kBuiltIn);
  EXPECT_EQ(static_cast<unsigned char>(plain[0]), 0);
  // The length counts message plus padding, 10 + 3 = 13; the padding byte is 16 − 13 = 3.
  EXPECT_EQ(static_cast<unsigned char>(plain[1]), 13);  // L
  EXPECT_EQ(static_cast<unsigned char>(plain[2]), 3);   // P
  EXPECT_EQ(plain.substr(3, 10), "0123456789");
}

TEST(FrameTest, ATenByteMessageOverAPassThroughIsAThirteenByteFrame) {
  Stack stack(false);
  ASSERT_EQ(stack.Send("0123456789"), NetDone);
  // Without a cipher there is no padding: length 10, padding 0, then the 10 bytes.
  EXPECT_EQ(stack.bottom->sent, std::string("\x00\x0A\x00", 3) + "0123456789");
}

TEST(FrameTest, WhatTheSenderFramesTheReceiverDeliversForEverySize) {
  for (bool aes : {false, true}) {
    // Sizes 12 to 16 and 29 cross AES block edges: 13 fits exactly (3 + 13 = 16), while 14 becomes
    // 32 bytes with 15 padding; 65533 is the largest AES message, since 3 + 65533 = 65536.
    for (std::size_t size : {1u, 12u, 13u, 14u, 15u, 16u, 29u, 1000u, 65533u}) {
      Stack sender(aes);
      Stack receiver(aes);
      std::string message(size, '\0');
      for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<char>(i * 7 + size);
      ASSERT_EQ(sender.Send(message), NetDone) << size;
      if (aes) {
        EXPECT_EQ(sender.bottom->sent.size() % 16, 0u);
      }
      // The receiver gets the sender's whole output in one call, entering at its cipher layer.
      EXPECT_EQ(receiver.crypto->NIOReceive(Bytes(sender.bottom->sent),
                                            static_cast<std::int32_t>(sender.bottom->sent.size())),
                NetDone);
      ASSERT_EQ(receiver.top->messages.size(), 1u) << size << (aes ? " aes" : " plain");
      EXPECT_EQ(receiver.top->messages[0], message);
    }
  }
}

TEST(FrameTest, AnEmptyOrOversizedMessageIsRefusedAndNothingIsSent) {
  for (bool aes : {false, true}) {
    Stack stack(aes);
    EXPECT_EQ(stack.Send(""), NetFailed);
    // Plain frames cap the length field at 65535, so 65536 is refused; over AES, 65534 would need
    // length 65534 + 14 padding, above 65535.
    EXPECT_EQ(stack.Send(std::string(aes ? 65534 : 65536, 'x')), NetFailed);
    // Neither refusal reaches the socket end.
    EXPECT_EQ(stack.bottom->sends, 0);
  }
}

TEST(FrameTest, AFrameInTwoHalvesIsDeliveredOnceAfterTheSecond) {
  Stack stack(false);
  std::string frame = LocalServer::Frame("hello world", 1);
  std::string first = frame.substr(0, 5);
  std::string second = frame.substr(5);
  EXPECT_EQ(stack.packet->NIOReceive(Bytes(first), 5), NetDone);
  EXPECT_TRUE(stack.top->messages.empty());
  // The five bytes are held in VelmorIO until the frame is complete.
  EXPECT_EQ(stack.packet->GetHeldCount(), 5);
  EXPECT_EQ(stack.packet->NIOReceive(Bytes(second), static_cast<std::int32_t>(second.size())), NetDone);
  ASSERT_EQ(stack.top->messages.size(), 1u);
  EXPECT_EQ(stack.top->messages[0], "hello world");
  // Once delivered, the held bytes are freed.
  EXPECT_EQ(stack.packet->GetHeldCount(), 0);
}

TEST(FrameTest, ThreeFramesInOneReadAreDeliveredInOrder) {
  Stack stack(false);
  std::string bytes =
      LocalServer::Frame("a", 1) + LocalServer::Frame("bb", 1) + LocalServer::Frame("ccc", 1);
  EXPECT_EQ(stack.packet->NIOReceive(Bytes(bytes), static_cast<std::int32_t>(bytes.size())), NetDone);
  EXPECT_EQ(stack.top->messages, (std::vector<std::string>{"a", "bb", "ccc"}));
}

TEST(FrameTest, ABadHeaderFailsAndDropsTheHeldBytes) {
  struct Case {
    const char* name;
    std::string header;
  };
  const Case cases[] = {
      {"padding 16", std::string("\x00\x14\x10", 3)},
      {"length 0", std::string("\x00\x00\x00", 3)},
      {"padding equals length", std::string("\x00\x05\x05", 3)},
  };
  for (const Case& c : cases) {
    Stack stack(false);
    // The first four bytes of a valid frame are held first, so the failing call also has held
    // bytes to drop.
    std::string partial = LocalServer::Frame("first", 1).substr(0, 4);
    EXPECT_EQ(stack.packet->NIOReceive(Bytes(partial), 4), NetDone);
    std::string rest = LocalServer::Frame("first", 1).substr(4) + c.header + std::string(20, 'z');
    EXPECT_EQ(stack.packet->NIOReceive(Bytes(rest), static_cast<std::int32_t>(rest.size())), NetFailed)
        << c.name;
    EXPECT_EQ(stack.top->messages, (std::vector<std::string>{"first"})) << c.name;
    // The completed "first" frame is delivered before the bad header fails the call, and nothing
    // stays held afterwards.
    EXPECT_EQ(stack.packet->GetHeldCount(), 0) << c.name;
  }
}

TEST(FrameTest, FailuresOfNeighbouringLayersArePassedOn) {
  Stack down(true);
  down.bottom->result = NetClosed;
  // Bottom's NetClosed comes back up through the AES and framing layers unchanged.
  EXPECT_EQ(down.Send("message"), NetClosed);

  Stack up(false);
  up.top->result = NetFailed;
  std::string bytes = LocalServer::Frame("x", 1);
  // Top's failure is returned from the framing layer's NIOReceive.
  EXPECT_EQ(up.packet->NIOReceive(Bytes(bytes), static_cast<std::int32_t>(bytes.size())), NetFailed);
}

TEST(FrameTest, TheLargestSendFollowsTheLayerBelowAndTheFrameLimit) {
  Stack plain(false);
  plain.bottom->maxSend = 2;
  // The largest send is the room below minus the 3-byte header, never less than 0: 2 gives 0, 1000
  // gives 997, and 1 << 20 is capped at 65535.
  EXPECT_EQ(plain.packet->NIOGetMaxSendSize(), 0);
  plain.bottom->maxSend = 1000;
  EXPECT_EQ(plain.packet->NIOGetMaxSendSize(), 997);
  plain.bottom->maxSend = 1 << 20;
  EXPECT_EQ(plain.packet->NIOGetMaxSendSize(), 65535);
  Stack aes(true);
  // Over AES the cap is 65533, since 3 + 65533 fills whole blocks; the send that follows shows
  // this size is accepted.
  EXPECT_EQ(aes.packet->NIOGetMaxSendSize(), 65533);
  EXPECT_EQ(aes.Send(std::string(65533, 'm')), NetDone);
}

TEST(AesLayerTest, KeepsAnIncompleteBlockForTheNextCall) {
  PPtr<Top> top = new Top;
  PPtr<AESIO> aes = new AESIO(nullptr, top.Get());
  aes->Create(AESIO::DefaultKey());
  std::string plain(32, '\0');
  for (int i = 0; i < 32; ++i) plain[static_cast<std::size_t>(i)] = static_cast<char>(i);
  std::string cipher = LocalServer::EcbEncrypt(plain, kBuiltIn);
  std::string first = cipher.substr(0, 20);
  std::string second = cipher.substr(20);
  // 20 bytes make one whole block and 4 left over; the whole block is passed up at once and the 4
  // bytes are held.
  EXPECT_EQ(aes->NIOReceive(Bytes(first), 20), NetDone);
  ASSERT_EQ(top->messages.size(), 1u);
  EXPECT_EQ(top->messages[0], plain.substr(0, 16));
  EXPECT_EQ(aes->GetHeldCount(), 4);
  // The 12 new bytes complete the held block: 4 + 12 = 16.
  EXPECT_EQ(aes->NIOReceive(Bytes(second), 12), NetDone);
  ASSERT_EQ(top->messages.size(), 2u);
  EXPECT_EQ(top->messages[1], plain.substr(16));
  EXPECT_EQ(aes->GetHeldCount(), 0);
}

TEST(AesLayerTest, OnlyWholeBlocksAreSent) {
  PPtr<Bottom> bottom = new Bottom;
  PPtr<AESIO> aes = new AESIO(bottom.Get(), nullptr);
  aes->Create(AESIO::DefaultKey());
  std::string bytes(20, 'q');
  // 20 is not a multiple of 16, so the send is refused before anything is encrypted or sent.
  EXPECT_EQ(aes->NIOSend(Bytes(bytes), 20), NetFailed);
  EXPECT_EQ(bottom->sends, 0);
  EXPECT_EQ(bytes, std::string(20, 'q'));
}

TEST(AesLayerTest, TheKeyIsASettingThatStartsAsTheBuiltInKey) {
  EXPECT_TRUE(AESIO::DefaultKey() == AESIO::BuiltInKey());
  EXPECT_EQ(std::memcmp(AESIO::BuiltInKey().GetBytes(), kBuiltIn, 16), 0);
  const Key128Bit other("00112233445566778899AABBCCDDEEFF");
  AESIO::SetDefaultKey(other);
  EXPECT_TRUE(AESIO::DefaultKey() == other);
  // The default key is process-wide, so it is set back for the tests that rely on the built-in
  // key.
  AESIO::SetDefaultKey(AESIO::BuiltInKey());
}

TEST(CommunicationBufferTest, CopyWriteAndScrollKeepTheFixedSize) {
  PPtr<CommunicationBuffer> buffer = new CommunicationBuffer;
  std::string big(CommunicationBuffer::kSize + 10, 'b');
  const std::uint8_t* cursor = reinterpret_cast<const std::uint8_t*>(big.data());
  std::int32_t left = static_cast<std::int32_t>(big.size());
  // Copy takes what fits, advancing cursor and lowering left: kSize + 10 bytes in leaves 10, so
  // kSize is 131104.
  buffer->Copy(cursor, left);
  EXPECT_EQ(buffer->GetCount(), 131104);
  EXPECT_EQ(left, 10);
  // A full buffer accepts nothing, and Write returns 0.
  EXPECT_EQ(buffer->Write("x", 1), 0);
  EXPECT_EQ(buffer->Scroll(131100), 131100);
  // Scroll removes at most what is held: after 131100 bytes only 4 remain, so asking for 100
  // returns 4.
  EXPECT_EQ(buffer->Scroll(100), 4);
  EXPECT_TRUE(buffer->IsEmpty());
}

TEST(SslConfTest, OneContextPerThreadAndKind) {
  SSL_CTX* flexible = SSLConf::Get()->GetClientContext(true);
  ASSERT_NE(flexible, nullptr);
  // A second request with the same flag returns the cached context.
  EXPECT_EQ(SSLConf::Get()->GetClientContext(true), flexible);
  SSL_CTX* strict = SSLConf::Get()->GetClientContext(false);
  EXPECT_NE(strict, flexible);
  SSL_CTX* other = nullptr;
  // Another thread with the same flag gets its own context, so contexts are cached per thread and
  // per flag.
  std::thread([&] { other = SSLConf::Get()->GetClientContext(true); }).join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, flexible);
}

}  // namespace
