#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Queue.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/net/NetworkIO.h"
#include "platformlib/net/Socket.h"
#include "platformlib/process/Job.h"
#include "platformlib/process/Process.h"

// The client end of one TCP connection, run as a process: it resolves
// "host:port" on a worker thread, connects over IPv4 with a one-second head
// start before IPv6, builds its layer stack (raw or framed; plain, AES or
// TLS) and then moves bytes between socket and layers once per step. Messages
// go to the receive handler, or into a queue when there is none.
//
//   PPtr<DefaultTCPChannel> channel =
//       new DefaultTCPChannel("game.example.com:3676", ConnectionTLS, PacketFramed);
//   channel->Start();
//   ...
//   PPtr<WriteBuffer> message = channel->CreateSendBuffer(n);
//   message->Write(bytes, n);
//   channel->Send(*message);

namespace PlatformLib {

enum eTCPDetailedErrorCode : std::int32_t {
  TCPErrorOK = 0,
  TCPErrorDNS = 1,
  TCPErrorNoAddress = 2,
  TCPErrorConnectionFailed = 3,
  TCPErrorIO = 4,
  TCPErrorOverload = 5,
  TCPErrorTimeout = 6,
};

// "OK", "DNS_Error", "NoAdress", "Connection_Failed", "IOError", "Overload",
// "Timeout"; "Unknown" for any other value.
const char* GetTCPDetailedErrorName(std::int32_t code);

enum eConnectionType : std::int32_t {
  ConnectionNone = 0,
  ConnectionAES = 1,
  ConnectionTLS = 2,    // any protocol version
  ConnectionTLS12 = 3,  // TLS 1.2 only
};

enum eTCPPacketType : std::int32_t {
  PacketRaw = 0,
  PacketFramed = 1,
};

// Resolves "host:port" on the "Default" job queue.
class ResolveAddressJob : public Job {
 public:
  // runInline: resolved at once inside Start, on the starting thread.
  explicit ResolveAddressJob(const Jy::PureString& address, bool runInline = false);

  // Copies the first address of the family; false when there is none.
  bool FindFirstAddressByType(std::int32_t family, IPNetworkAddress& out) const;
  const AddressList& GetAddresses() const { return mAddresses; }
  std::int32_t GetResult() const { return mResult; }

 protected:
  void OnRun() override;

 private:
  Jy::String mAddress;
  AddressList mAddresses;
  std::int32_t mResult = 0;
};

class TCPChannelBase;
using TCPReceiveHandler = Jy::Delegate<void(PPtr<TCPChannelBase>, ReadBuffer&)>;
// Whether the channel's owner awaits an answer to something it sent.
using TCPAnswerAwaited = Jy::Delegate<bool()>;

// Runs whose frames must not depend on how fast the peer answers (a
// headless replay against a server): a channel's step does not end while
// its connection is being made or while its owner awaits an answer, but
// waits for the peer's bytes, at most this many real seconds in one step.
// When that bound passes the waits end for the rest of the run with a
// logged error. 0 (the default): steps never wait.
void SetAnswerWaitBound(double seconds);
double GetAnswerWaitBound();

class TCPChannelBase : public Process {
 public:
  TCPChannelBase(const Jy::PureString& processName, const Jy::PureString& address);

  using Process::SetError;
  // Stores the detailed code and sets the process error to code.
  virtual void SetError(std::int32_t code, eTCPDetailedErrorCode detailed);

  virtual PPtr<WriteBuffer> CreateSendBuffer(std::int32_t n) = 0;
  virtual std::int32_t Send(const void* data, std::int32_t n, std::int32_t& sent) = 0;
  virtual std::int32_t Send(WriteBuffer& buffer, std::int32_t& sent) = 0;
  virtual std::int32_t Send(WriteBuffer& buffer) = 0;
  virtual bool IsSending() = 0;
  virtual void Flush() = 0;

  const Jy::String& GetAddress() const { return mAddress; }
  eTCPDetailedErrorCode GetDetailedError() const { return mDetailedError; }
  double GetLastActivity() const { return mLastActivity; }
  void SetReceiveHandler(const TCPReceiveHandler& handler) { mReceiveHandler = handler; }
  void SetAnswerAwaited(const TCPAnswerAwaited& awaited) { mAnswerAwaited = awaited; }

 protected:
  ~TCPChannelBase() override;
  void NoteActivity();

  Jy::String mAddress;
  eTCPDetailedErrorCode mDetailedError = TCPErrorOK;
  double mLastActivity = 0.0;
  TCPReceiveHandler mReceiveHandler;
  TCPAnswerAwaited mAnswerAwaited;
};

class DefaultTCPChannel : public TCPChannelBase, public NetworkIO {
 public:
  static constexpr double kConnectLimit = 10.0;  // seconds in the start state
  static constexpr double kIPv4HeadStart = 1.0;  // seconds before IPv6 is tried
  static constexpr std::int32_t kReceiveChunk = 65536;

  // Any other connection or packet type is the fatal stop.
  DefaultTCPChannel(const Jy::PureString& address, eConnectionType connection, eTCPPacketType packet);

  PPtr<WriteBuffer> CreateSendBuffer(std::int32_t n) override;
  // Sends the message data holds (no header room needed): at most
  // GetMaxSendSize bytes of it, sent telling how many. A failure of the
  // connection stops the process; a refused message (an empty frame) and a
  // send before the connection is made (2) do not.
  std::int32_t Send(const void* data, std::int32_t n, std::int32_t& sent) override;
  std::int32_t Send(WriteBuffer& buffer, std::int32_t& sent) override;
  // Sends a buffer from CreateSendBuffer; its content is the header room
  // the layers reserved and the message.
  std::int32_t Send(WriteBuffer& buffer) override;
  bool IsSending() override;
  // Steps the sending until the staged bytes are gone, then waits 100 ms.
  // Blocks the calling thread.
  void Flush() override;

  // Received messages when no handler is set, oldest first.
  bool PopMessage(ReadBuffer& message);
  std::int32_t GetQueuedMessageCount() const { return mReceived.GetCount(); }
  std::int32_t GetConnectStep() const { return mConnectStep; }
  std::int32_t GetStagedCount() const { return mStaging.IsNull() ? 0 : mStaging->GetCount(); }
  SocketBase* GetSocket() const { return mSocket.Get(); }
  NetworkIO* GetPacketLayer() const { return mPacketLayer.Get(); }
  NetworkIO* GetCryptoLayer() const { return mCryptoLayer.Get(); }
  // The layer's reason for the last failure (a certificate that did not
  // verify), or the empty text.
  Jy::String GetLayerErrorText() const;

  // Socket-side layer operations (the bottom of the stack) and the
  // application side (NIOReceive: one message from the packet layer).
  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override { return n; }
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override;
  PPtr<WriteBuffer> NIOCreateRawBuffer(std::int32_t n) override;
  bool NIOCanSend(std::int32_t n) override;
  std::int32_t NIOGetMaxSendSize() override;
  std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOIsConnected() override;

 protected:
  ~DefaultTCPChannel() override;

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override { return OnStop(dt); }
  void OnFinished() override;

 private:
  bool StepCheck();
  // With a wait bound: waits for the socket to become readable (mode 1) or
  // writable (2) until `until` (real seconds of the steady clock); false
  // when the bound passed (reported once, and the waits end).
  bool WaitForPeer(SocketBase& socket, std::int32_t mode, double until);
  // With a wait bound: receives until the owner no longer awaits an answer.
  void AwaitAnswers();
  bool BuildCryptoLayer();
  void ProcessSend();
  void ProcessReceive();
  void DropSockets();
  std::int32_t SendMessage(const void* data, std::int32_t n, std::int32_t& sent);
  bool IsStackReady() const { return mConnectStep >= 5 && !mCryptoLayer.IsNull() && !mSocket.IsNull(); }

  eConnectionType mConnectionType;
  eTCPPacketType mPacketType;
  std::int32_t mConnectStep = 0;
  PPtr<ResolveAddressJob> mResolveJob;
  PPtr<SocketBase> mIPv4;
  PPtr<SocketBase> mIPv6;
  PPtr<SocketBase> mSocket;
  PPtr<CommunicationBuffer> mStaging;
  PPtr<NetworkIO> mPacketLayer;
  PPtr<NetworkIO> mCryptoLayer;
  Queue<ReadBuffer> mReceived{16};
  double mConnectStart = 0.0;
};

}  // namespace PlatformLib
