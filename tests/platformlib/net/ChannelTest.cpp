/*
 * Tests DefaultTCPChannel end to end against a LoopbackPeer that serves raw, framed, AES or TLS
 * connections on its own thread. The fixture drives the engine with Pump, which advances the
 * fixture clock and calls gProcessManager.Update until a condition holds. Most tests follow the
 * same order: start the peer, Open a channel whose connection type matches the peer's mode, and
 * pump until it is connected or ended. They then send, Drain or handle the replies, Stop, and pump
 * until the channel has ended. Process-wide settings (the SSL CA file, the AES default key and the
 * answer wait bound) are set for a test and put back where the test changes them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platformlib/core/Time.h"
#include "platformlib/net/NetworkIO.h"
#include "platformlib/net/SSLIO.h"
#include "platformlib/net/TCPChannel.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tools/localserver/LoopbackPeer.h"

namespace {

using namespace PlatformLib;
using LocalServer::LoopbackPeer;
using Mode = LocalServer::LoopbackPeer::Mode;

// Key bytes given to the AES peers; LayerTest checks that they equal AESIO::BuiltInKey, so the
// peer and a channel on the default key agree.
const unsigned char kBuiltIn[16] = {0x7C, 0x9E, 0x0A, 0x2B, 0x4D, 0x6F, 0x81, 0xC3,
                                    0x5E, 0x07, 0xB9, 0xA1, 0xD3, 0xF5, 0x2C, 0x64};

// A peer's mode and the channel's connection type that speaks to it.
struct ConnectionCase {
  // Appears in every failure message so a failing case in a loop can be told apart.
  const char* name;
  Mode mode;
  eConnectionType connection;
};

// Copies exactly GetLength bytes, so embedded zero bytes survive into the string.
std::string Text(ReadBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                     static_cast<std::size_t>(buffer.GetLength()));
}

class ChannelTest : public ProcTest::ProcessFixture {
 protected:
  void SetUp() override {
    ProcessFixture::SetUp();
    // Runs before any test body, so every TLS channel opened afterwards verifies peers against the
    // temporary PKI's CA.
    SSLConf::Get()->SetCAFile(LocalServer::Pki::Temporary().GetCAFile().c_str());
  }

  // Steps the process manager, moving the engine clock a little each time,
  // until the condition holds. The real-clock deadline only ends a test that
  // would otherwise hang; the peers run on their own threads meanwhile.
  bool Pump(const std::function<bool()>& condition, std::int64_t stepMs = 2) {
    // The deadline is real time, not engine time; it only turns a hang into a false result.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is checked first, so a condition that already holds returns true without a
    // single step.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // With the default stepMs of 2, each loop moves the engine clock 2 ms before the update sees
      // it.
      clock.advanceMilliseconds(stepMs);
      gProcessManager.Update();
      // Gives the peer's thread a moment to read and write between steps.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  // Start is called before returning, so callers can pump at once; the PPtr keeps the channel
  // alive for the test.
  PPtr<DefaultTCPChannel> Open(const std::string& address, eConnectionType connection,
                               eTCPPacketType packet) {
    PPtr<DefaultTCPChannel> channel = new DefaultTCPChannel(address.c_str(), connection, packet);
    channel->Start();
    return channel;
  }

  static bool Connected(DefaultTCPChannel* channel) { return channel->GetState() == eProcessState::Work; }
  // A channel in either Finished or None counts as ended, whether it stopped cleanly or failed.
  static bool Ended(DefaultTCPChannel* channel) {
    return channel->GetState() == eProcessState::Finished || channel->GetState() == eProcessState::None;
  }

  // Pops until PopMessage reports nothing left, so the result keeps the channel's queue order and
  // empties the queue.
  std::vector<std::string> Drain(DefaultTCPChannel* channel) {
    std::vector<std::string> out;
    ReadBuffer message;
    while (channel->PopMessage(message)) out.push_back(Text(message));
    return out;
  }

  // Sizes the send buffer to the text and writes all of it, so the buffer holds exactly one
  // message; the return value is the channel's Net result code.
  std::int32_t SendText(DefaultTCPChannel* channel, const std::string& text) {
    PPtr<WriteBuffer> buffer = channel->CreateSendBuffer(static_cast<std::int32_t>(text.size()));
    // A message that fits a page is written straight into the shared pages.
    EXPECT_FALSE(buffer->OwnsStorage()) << text.size();
    buffer->Write(text.data(), static_cast<std::int32_t>(text.size()));
    return channel->Send(*buffer);
  }
};

// Raw mode has no frames, so the echo may come back in any chunking; the pump concatenates chunks
// until all 12 bytes are in.
TEST_F(ChannelTest, ARawChannelEchoesTheStream) {
  LoopbackPeer peer(Mode::Raw);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketRaw);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  ASSERT_TRUE(Connected(channel.Get())) << GetTCPDetailedErrorName(channel->GetDetailedError());
  std::int32_t sent = 0;
  // This overload reports the count it accepted through its out parameter: all 12 bytes here.
  EXPECT_EQ(channel->Send("stream bytes", 12, sent), NetDone);
  EXPECT_EQ(sent, 12);
  std::string echoed;
  ASSERT_TRUE(Pump([&] {
    for (const std::string& chunk : Drain(channel.Get())) echoed += chunk;
    return echoed.size() >= 12;
  }));
  EXPECT_EQ(echoed, "stream bytes");
  EXPECT_EQ(peer.GetRawBytes(), "stream bytes");
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  // A Stop the test asked for must not be reported as an error.
  EXPECT_FALSE(channel->HasError());
  // Confirms that Stop really closed the socket from the peer's side.
  EXPECT_TRUE(Pump([&] { return peer.HasClientClosed(); }));
}

TEST_F(ChannelTest, FramedMessagesGoBothWaysOverEveryConnectionType) {
  const ConnectionCase cases[] = {
      {"plain", Mode::Framed, ConnectionNone},
      {"aes", Mode::AES, ConnectionAES},
      {"tls", Mode::TLS, ConnectionTLS},
      {"tls 1.2", Mode::TLS, ConnectionTLS12},
  };
  for (const ConnectionCase& c : cases) {
    LoopbackPeer peer(c.mode, false, kBuiltIn);
    ASSERT_TRUE(peer.Start());
    // TLS connects by the name "localhost", which the certificate checks and the server-name test
    // need; the other modes pass an empty host.
    const std::string host = c.mode == Mode::TLS ? "localhost" : "";
    PPtr<DefaultTCPChannel> channel = Open(peer.Address(host), c.connection, PacketFramed);
    ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); })) << c.name;
    ASSERT_TRUE(Connected(channel.Get()))
        << c.name << ": " << GetTCPDetailedErrorName(channel->GetDetailedError()) << " "
        << Jy::String(channel->GetLayerErrorText()).data;
    // Several messages in one step: the peer gets them merged in its reads.
    std::vector<std::string> messages;
    // Sizes run from 1 byte to 60000, past a 16384-byte page, to cover both small and multi-page
    // messages.
    for (std::size_t size : {1u, 10u, 13u, 1000u, 16384u, 60000u}) {
      std::string message(size, '\0');
      // Fills a deterministic pattern so that misordered bytes show; for size 10, byte 0 is 'a' +
      // 10 % 26 = 'k'.
      for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<char>('a' + (i * 31 + size) % 26);
      messages.push_back(message);
      // All six are sent before any pump, so they go out together within one step.
      ASSERT_EQ(SendText(channel.Get(), message), NetDone) << c.name << " " << size;
    }
    std::vector<std::string> echoed;
    ASSERT_TRUE(Pump([&] {
      for (std::string& m : Drain(channel.Get())) echoed.push_back(m);
      // Ending also stops the wait, so a dropped connection fails on the comparisons below instead
      // of hanging for 20 seconds.
      return echoed.size() >= messages.size() || Ended(channel.Get());
    })) << c.name;
    EXPECT_EQ(peer.GetMessages(), messages) << c.name;
    EXPECT_EQ(echoed, messages) << c.name;
    EXPECT_EQ(peer.GetError(), "") << c.name;
    // Sent messages are let go: their blocks all come back.
    PPtr<WriteBuffer> next = TCPBuffer::Get()->GetBuffer(0, 4);
    // Even with the zero-byte buffer above still alive, the ring must hold no bytes once every
    // sent message is gone.
    EXPECT_EQ(TCPBuffer::Get()->GetRing().GetHeldBytes(), 0u) << c.name;
    channel->Stop();
    ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  }
}

// The peer's echo is turned off so that only the chunks queued below reach the channel.
TEST_F(ChannelTest, SplitAndMergedFramesFromThePeerArriveWhole) {
  for (Mode mode : {Mode::Framed, Mode::AES}) {
    LoopbackPeer peer(mode, false, kBuiltIn);
    peer.SetEcho(false);
    ASSERT_TRUE(peer.Start());
    PPtr<DefaultTCPChannel> channel =
        Open(peer.Address(), mode == Mode::AES ? ConnectionAES : ConnectionNone, PacketFramed);
    ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
    ASSERT_TRUE(Connected(channel.Get()));
    // Frame pads to the cipher's block size, which is 16 for AES and 1 (no padding) for plain
    // frames.
    const int block = mode == Mode::AES ? 16 : 1;
    const std::string first = LocalServer::Frame(std::string(100, 'A'), block);
    const std::string merged = LocalServer::Frame("second", block) + LocalServer::Frame("third", block);
    // Half of the first frame, a pause, then its rest with two whole frames.
    peer.QueueChunks({first.substr(0, 40), first.substr(40) + merged}, true);
    // Waits until only the first chunk has been written.
    ASSERT_TRUE(Pump([&] { return peer.GetChunksWritten() == 1; }));
    // The first half has arrived by now; it must not make a message.
    for (int i = 0; i < 20; ++i) {
      clock.advanceMilliseconds(2);
      gProcessManager.Update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A partial frame must stay held inside the channel and not be queued as a message.
    EXPECT_EQ(channel->GetQueuedMessageCount(), 0);
    peer.Release();
    std::vector<std::string> got;
    ASSERT_TRUE(Pump([&] {
      for (std::string& m : Drain(channel.Get())) got.push_back(m);
      return got.size() >= 3;
    }));
    // The tail of the first frame and the two merged frames must come out as three whole messages,
    // in order.
    EXPECT_EQ(got, (std::vector<std::string>{std::string(100, 'A'), "second", "third"}));
    channel->Stop();
    ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  }
}

TEST_F(ChannelTest, ABadFrameHeaderClosesTheConnectionWithAnIOError) {
  LoopbackPeer peer(Mode::Framed);
  peer.SetEcho(false);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  // A valid "fine" frame is followed by the header that LayerTest lists as "padding 16", plus 20
  // bytes of body.
  peer.QueueChunks({LocalServer::Frame("fine", 1) + std::string("\x00\x14\x10", 3) + std::string(20, 'z')});
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  EXPECT_EQ(channel->GetErrorCode(), NetFailed);
  EXPECT_STREQ(GetTCPDetailedErrorName(channel->GetDetailedError()), "IOError");
  // The message framed before the bad header is still delivered and stays queued after the
  // failure.
  EXPECT_EQ(Drain(channel.Get()), (std::vector<std::string>{"fine"}));
  EXPECT_TRUE(Pump([&] { return peer.HasClientClosed(); }));
}

TEST_F(ChannelTest, ThePeerClosingEndsTheWorkWithAnIOError) {
  LoopbackPeer peer(Mode::Framed);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  peer.CloseConnection();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  // A close from the peer gives NetClosed with IOError as the detail, unlike the NetFailed of a
  // bad frame.
  EXPECT_EQ(channel->GetErrorCode(), NetClosed);
  EXPECT_EQ(channel->GetDetailedError(), TCPErrorIO);
}

TEST_F(ChannelTest, ARefusedPortFailsWithoutWaitingForTheLimit) {
  std::uint16_t port;
  {
    LoopbackPeer gone(Mode::Raw);
    ASSERT_TRUE(gone.Start());
    port = gone.GetPort();
  }
  const double before = Time::GetSeconds();
  PPtr<DefaultTCPChannel> channel = Open("127.0.0.1:" + std::to_string(port), ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  EXPECT_STREQ(GetTCPDetailedErrorName(channel->GetDetailedError()), "Connection_Failed");
  EXPECT_EQ(channel->GetErrorCode(), NetFailed);
  // Under one real second shows the refusal was reported directly rather than through a connect
  // time limit.
  EXPECT_LT(Time::GetSeconds() - before, 1.0);
}

TEST_F(ChannelTest, AnUnresolvableNameIsADnsError) {
  // Names under .invalid are reserved and never resolve, so the failure comes from name lookup.
  PPtr<DefaultTCPChannel> channel = Open("no-such-host.invalid:3676", ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  EXPECT_STREQ(GetTCPDetailedErrorName(channel->GetDetailedError()), "DNS_Error");
  EXPECT_EQ(channel->GetErrorCode(), NetFailed);
}

TEST_F(ChannelTest, AConnectThatNeverCompletesTimesOutOnTheEngineClock) {
  // The peer accepts but never answers the TLS handshake.
  LoopbackPeer peer(Mode::Silent);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address("localhost"), ConnectionTLS, PacketFramed);
  // Waits until the channel reports connect step 6 before the clock is moved, so the timed part
  // starts from that step.
  ASSERT_TRUE(Pump([&] { return channel->GetConnectStep() == 6 || Ended(channel.Get()); }));
  // After Step(9000) the channel must still be open; after a further Step(1500) it must time out,
  // so the limit falls between those two totals.
  Step(9000);
  EXPECT_FALSE(Ended(channel.Get()));
  Step(1500);
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  EXPECT_STREQ(GetTCPDetailedErrorName(channel->GetDetailedError()), "Timeout");
  // A timeout ends with NetClosed, not NetFailed.
  EXPECT_EQ(channel->GetErrorCode(), NetClosed);
}

TEST_F(ChannelTest, APeerThatNeverReadsOverloadsWithoutAHalfFrame) {
  LoopbackPeer peer(Mode::Silent);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  ASSERT_TRUE(Connected(channel.Get()));
  const std::string message(16384, 'o');
  std::int32_t result = NetDone;
  std::int32_t stagedBefore = 0;
  // The peer never reads, so the channel's staged bytes grow until a send is refused; 100000
  // attempts only keeps the loop finite.
  for (int i = 0; i < 100000 && result == NetDone; ++i) {
    // Recorded before each send, so after the loop it holds the count just before the refused
    // frame.
    stagedBefore = channel->GetStagedCount();
    result = SendText(channel.Get(), message);
  }
  EXPECT_EQ(result, NetClosed);
  EXPECT_EQ(channel->GetDetailedError(), TCPErrorOverload);
  EXPECT_STREQ(GetTCPDetailedErrorName(channel->GetDetailedError()), "Overload");
  // The refused frame was neither sent nor staged in part.
  EXPECT_EQ(channel->GetStagedCount(), stagedBefore);
  // 16387 is the 16384-byte message plus its 3-byte header; the refusal happens only once staged
  // bytes plus this frame exceed kSize (131104, per LayerTest), that is, from more than 114717
  // staged.
  EXPECT_GT(stagedBefore + 16387, CommunicationBuffer::kSize);
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  EXPECT_EQ(channel->GetErrorCode(), NetClosed);
}

TEST_F(ChannelTest, TlsSendsTheHostNameAndTrustsOnlyWhatVerifies) {
  {
    LoopbackPeer peer(Mode::TLS);
    ASSERT_TRUE(peer.Start());
    PPtr<DefaultTCPChannel> channel = Open(peer.Address("localhost"), ConnectionTLS, PacketFramed);
    ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
    ASSERT_TRUE(Connected(channel.Get()));
    // The client may finish its side of the handshake before the server.
    ASSERT_TRUE(Pump([&] { return peer.IsHandshakeDone(); }));
    EXPECT_EQ(peer.GetServerName(), "localhost");
    channel->Stop();
    ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  }
  struct Case {
    const char* name;
    LocalServer::TlsOptions options;
    const char* reason;
  };
  LocalServer::TlsOptions stranger;
  stranger.foreign = true;
  LocalServer::TlsOptions otherHost;
  // The certificate names only other.example, and with ips emptied it carries no address entries
  // either, so "localhost" cannot match.
  otherHost.dnsNames = {"other.example"};
  otherHost.ips = {};
  const Case cases[] = {
      {"unknown issuer", stranger, "certificate verify failed"},
      {"other host", otherHost, "certificate verify failed"},
  };
  for (const Case& c : cases) {
    LoopbackPeer peer(Mode::TLS, false, nullptr, c.options);
    ASSERT_TRUE(peer.Start());
    PPtr<DefaultTCPChannel> channel = Open(peer.Address("localhost"), ConnectionTLS, PacketFramed);
    // Waits for either outcome, so that a wrongly trusted peer fails the checks below instead of
    // the pump.
    ASSERT_TRUE(Pump([&] { return Ended(channel.Get()) || Connected(channel.Get()); })) << c.name;
    EXPECT_TRUE(Ended(channel.Get())) << c.name;
    EXPECT_EQ(channel->GetDetailedError(), TCPErrorIO) << c.name;
    EXPECT_EQ(channel->GetErrorCode(), NetFailed) << c.name;
    const Jy::String text = channel->GetLayerErrorText();
    // The layer's error text must contain the expected reason; the whole text is printed on
    // failure.
    EXPECT_NE(std::string(text.data, static_cast<std::size_t>(text.length)).find(c.reason), std::string::npos)
        << c.name << ": " << std::string(text.data, static_cast<std::size_t>(text.length));
  }
}

TEST_F(ChannelTest, AnIPv6LiteralConnectsOverIPv6) {
  LoopbackPeer peer(Mode::Framed, true);
  // Skips rather than fails on machines that cannot listen on IPv6 loopback.
  if (!peer.Start()) GTEST_SKIP() << "no IPv6 loopback";
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  ASSERT_TRUE(Connected(channel.Get()));
  // Checks the socket's family, not just the reply, so a fallback to IPv4 would fail.
  EXPECT_EQ(channel->GetSocket()->GetAddressFamily(), AF_INET6);
  ASSERT_EQ(SendText(channel.Get(), "over six"), NetDone);
  std::vector<std::string> got;
  ASSERT_TRUE(Pump([&] {
    for (std::string& m : Drain(channel.Get())) got.push_back(m);
    return !got.empty();
  }));
  EXPECT_EQ(got[0], "over six");
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
}

TEST_F(ChannelTest, MessagesWithoutAHandlerQueueInOrderBeyondSixteen) {
  LoopbackPeer peer(Mode::Framed);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  std::vector<std::string> sent;
  // Twenty messages go out, more than sixteen, with no receive handler set, so every echo has to
  // wait in the queue.
  for (int i = 0; i < 20; ++i) {
    sent.push_back("message " + std::to_string(i));
    std::int32_t count = 0;
    ASSERT_EQ(channel->Send(sent.back().data(), static_cast<std::int32_t>(sent.back().size()), count),
              NetDone);
    // The count reported is the message length, not including the frame header.
    EXPECT_EQ(count, static_cast<std::int32_t>(sent.back().size()));
  }
  ASSERT_TRUE(Pump([&] { return channel->GetQueuedMessageCount() >= 20; }));
  EXPECT_EQ(Drain(channel.Get()), sent);
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
}

// Receive handler for the tests: records the channel each message came from and the message text.
struct Collector {
  void OnMessage(PPtr<TCPChannelBase> channel, ReadBuffer& message) {
    from = channel.Get();
    messages.push_back(Text(message));
  }
  TCPChannelBase* from = nullptr;
  std::vector<std::string> messages;
};

TEST_F(ChannelTest, AReceiveHandlerGetsEachMessageInsteadOfTheQueue) {
  LoopbackPeer peer(Mode::Framed);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  Collector collector;
  // Set before the connection completes, so no echo can reach the queue first.
  channel->SetReceiveHandler(TCPReceiveHandler::create<Collector, &Collector::OnMessage>(collector));
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  ASSERT_EQ(SendText(channel.Get(), "one"), NetDone);
  ASSERT_EQ(SendText(channel.Get(), "two"), NetDone);
  ASSERT_TRUE(Pump([&] { return collector.messages.size() >= 2; }));
  EXPECT_EQ(collector.messages, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(collector.from, static_cast<TCPChannelBase*>(channel.Get()));
  // With a handler set, nothing is left in the queue.
  EXPECT_EQ(channel->GetQueuedMessageCount(), 0);
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
}

TEST_F(ChannelTest, AnEmptyMessageIsRefusedAndTheConnectionLivesOn) {
  LoopbackPeer peer(Mode::AES, false, kBuiltIn);
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionAES, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  // Starts at 9 so the check below proves that a refused send writes 0.
  std::int32_t sent = 9;
  EXPECT_EQ(channel->Send("", 0, sent), NetFailed);
  EXPECT_EQ(sent, 0);
  // The send-buffer path refuses an empty message too.
  EXPECT_EQ(SendText(channel.Get(), ""), NetFailed);
  EXPECT_TRUE(Connected(channel.Get()));
  ASSERT_EQ(SendText(channel.Get(), "after"), NetDone);
  ASSERT_TRUE(Pump([&] { return channel->GetQueuedMessageCount() >= 1; }));
  EXPECT_EQ(Drain(channel.Get()), (std::vector<std::string>{"after"}));
  // The peer only ever saw "after", so the refused sends put nothing on the wire.
  EXPECT_EQ(peer.GetMessages(), (std::vector<std::string>{"after"}));
  EXPECT_EQ(peer.GetError(), "");
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
}

TEST_F(ChannelTest, AnotherAesKeySettingIsUsed) {
  const Key128Bit key("00112233445566778899AABBCCDDEEFF");
  // Set before Open so the channel's AES layer is built with this key; the peer is given the same
  // bytes.
  AESIO::SetDefaultKey(key);
  LoopbackPeer peer(Mode::AES, false, key.GetBytes());
  ASSERT_TRUE(peer.Start());
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionAES, PacketFramed);
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  ASSERT_EQ(SendText(channel.Get(), "keyed"), NetDone);
  ASSERT_TRUE(Pump([&] { return channel->GetQueuedMessageCount() >= 1; }));
  EXPECT_EQ(Drain(channel.Get()), (std::vector<std::string>{"keyed"}));
  // Restores the process-wide key so that later tests see the built-in key.
  AESIO::SetDefaultKey(AESIO::BuiltInKey());
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
}

// The owner of a channel that awaits the peer's answer until it has one.
struct Awaiting {
  void OnMessage(PPtr<TCPChannelBase>, ReadBuffer& message) { answers.push_back(Text(message)); }
  // True only while the owner awaits and has received nothing yet, so the first answer ends the
  // await.
  bool Awaits() const { return awaiting && answers.empty(); }
  bool awaiting = true;
  std::vector<std::string> answers;
};

// Sets the wait bound for one test and puts it back to none.
struct ScopedWaitBound {
  // SetAnswerWaitBound is process-wide, so the destructor sets it back to 0.0 even when an
  // assertion ends the test early.
  explicit ScopedWaitBound(double seconds) { SetAnswerWaitBound(seconds); }
  ~ScopedWaitBound() { SetAnswerWaitBound(0.0); }
};

// With a wait bound the connection is made within the same few steps over
// every connection type, however long the handshake takes in real time,
// and the step that awaits an answer returns with the answer handled: a
// replay's frames do not depend on how fast the peer answers.
TEST_F(ChannelTest, WithAWaitBoundTheConnectionAndEachAwaitedAnswerTakeFixedSteps) {
  const ConnectionCase cases[] = {
      {"plain", Mode::Framed, ConnectionNone},
      {"aes", Mode::AES, ConnectionAES},
      {"tls", Mode::TLS, ConnectionTLS12},
  };
  ScopedWaitBound bound(20.0);
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer(c.mode, false, kBuiltIn);
    ASSERT_TRUE(peer.Start());
    PPtr<DefaultTCPChannel> channel =
        Open(peer.Address(c.mode == Mode::TLS ? "localhost" : ""), c.connection, PacketFramed);
    Awaiting owner;
    // Nothing is awaited while connecting, so only the connect and handshake waits apply.
    owner.awaiting = false;
    channel->SetReceiveHandler(TCPReceiveHandler::create<Awaiting, &Awaiting::OnMessage>(owner));
    channel->SetAnswerAwaited(
        TCPAnswerAwaited::create<Awaiting, &Awaiting::Awaits>(static_cast<const Awaiting&>(owner)));
    // The name resolved at once, the connect and the handshake waited for.
    for (int step = 0; step < 3 && !Connected(channel.Get()); ++step) gProcessManager.Update();
    ASSERT_TRUE(Connected(channel.Get())) << GetTCPDetailedErrorName(channel->GetDetailedError());
    // Each request's echo is handled in the one step after it is sent.
    for (const char* request : {"first", "second"}) {
      owner.answers.clear();
      // Awaiting, with answers cleared, makes Awaits true until the echo arrives.
      owner.awaiting = true;
      ASSERT_EQ(SendText(channel.Get(), request), NetDone);
      // A single update: with the bound set, it returns only after the echo has been handled.
      gProcessManager.Update();
      EXPECT_EQ(owner.answers, std::vector<std::string>{request});
    }
    // Nothing awaited: the step does not wait.
    owner.awaiting = false;
    owner.answers.clear();
    const auto before = std::chrono::steady_clock::now();
    gProcessManager.Update();
    // Five seconds is far below the 20-second bound, so a step that waited would fail this check.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_TRUE(owner.answers.empty());
    // Answers that arrived in time leave the bound unchanged; compare the next test, where it
    // drops to zero.
    EXPECT_DOUBLE_EQ(GetAnswerWaitBound(), 20.0);
    channel->Stop();
    ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
  }
}

// An answer that never comes ends the waits once the bound has passed: the
// step returns, the channel still works, and later steps run on unwaited.
TEST_F(ChannelTest, AnAnswerThatNeverComesEndsTheWaitsAtTheBound) {
  LoopbackPeer peer(Mode::Framed);
  ASSERT_TRUE(peer.Start());
  // A bound of 0.05 keeps the unanswered wait short.
  ScopedWaitBound bound(0.05);
  PPtr<DefaultTCPChannel> channel = Open(peer.Address(), ConnectionNone, PacketFramed);
  Awaiting owner;
  // owner.awaiting keeps its default of true, but SetAnswerAwaited is only called after the
  // connection is made.
  channel->SetReceiveHandler(TCPReceiveHandler::create<Awaiting, &Awaiting::OnMessage>(owner));
  ASSERT_TRUE(Pump([&] { return Connected(channel.Get()) || Ended(channel.Get()); }));
  ASSERT_TRUE(Connected(channel.Get()));
  // Awaited with nothing sent: the peer has nothing to answer.
  channel->SetAnswerAwaited(
      TCPAnswerAwaited::create<Awaiting, &Awaiting::Awaits>(static_cast<const Awaiting&>(owner)));
  // Nothing was sent, so no answer can come, and this update returns only once the bound has
  // passed.
  gProcessManager.Update();
  EXPECT_TRUE(owner.answers.empty());
  // After a wait runs out, the bound reads 0.0, so later steps do not wait.
  EXPECT_EQ(GetAnswerWaitBound(), 0.0) << "the waits end";
  EXPECT_TRUE(Connected(channel.Get()));
  EXPECT_FALSE(channel->HasError());
  channel->Stop();
  ASSERT_TRUE(Pump([&] { return Ended(channel.Get()); }));
}

TEST(TCPErrorNameTest, EveryCodeHasItsName) {
  const char* names[] = {"OK",      "DNS_Error", "NoAdress", "Connection_Failed",
                         "IOError", "Overload",  "Timeout"};
  // Codes 0 to 6 map to their names in order; 7 and -1 both fall outside and give "Unknown".
  for (int code = 0; code < 7; ++code) EXPECT_STREQ(GetTCPDetailedErrorName(code), names[code]);
  EXPECT_STREQ(GetTCPDetailedErrorName(7), "Unknown");
  EXPECT_STREQ(GetTCPDetailedErrorName(-1), "Unknown");
}

}  // namespace
