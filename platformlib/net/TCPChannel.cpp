/*
 * Runs one TCP connection as a process. OnStart resolves the address in a job, opens an IPv4
 * connect, and gives it a head start before also trying IPv6. It keeps whichever socket connects
 * first, then builds the crypto layer and pumps the handshake. OnWork sends staged output and
 * reads chunks into the crypto layer; decoded messages come back up the stack to NIOReceive, which
 * hands them to the receive handler or queues them for PopMessage. Outgoing data goes down the
 * packet layer to NIOSend, which writes straight to the socket when nothing is staged and keeps
 * the rest in one CommunicationBuffer. A shared answer-wait bound, when positive, lets steps block
 * in real time for the peer; the first timeout clears it for every channel.
 */
#include "platformlib/net/TCPChannel.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/Time.h"
#include "platformlib/core/Time.h"
#include "platformlib/net/SSLIO.h"

namespace PlatformLib {

namespace {

Jy::Log netLog(Jy::log, "net", Jy::logInfo);

// Seconds a step may block for the peer; 0 means steps never block. It is atomic because all
// channels share it and any of them may clear it.
std::atomic<double> gAnswerWaitBound{0.0};

// Real seconds of the steady clock: the waits for a peer are bounded in
// real time, whatever the engine clock does meanwhile.
double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Values of zero or below store 0, so waiting is either on with a positive bound or off; -3 stores
// 0.
void SetAnswerWaitBound(double seconds) { gAnswerWaitBound.store(seconds > 0.0 ? seconds : 0.0); }

double GetAnswerWaitBound() { return gAnswerWaitBound.load(); }

// Text for logs; any code outside the listed ones maps to "Unknown".
const char* GetTCPDetailedErrorName(std::int32_t code) {
  switch (code) {
    case TCPErrorOK:
      return "OK";
    case TCPErrorDNS:
      return "DNS_Error";
    case TCPErrorNoAddress:
      return "NoAdress";
    case TCPErrorConnectionFailed:
      return "Connection_Failed";
    case TCPErrorIO:
      return "IOError";
    case TCPErrorOverload:
      return "Overload";
    case TCPErrorTimeout:
      return "Timeout";
    default:
      return "Unknown";
  }
}

// ResolveAddressJob --------------------------------------------------------------------------

ResolveAddressJob::ResolveAddressJob(const Jy::PureString& address, bool runInline)
    : Job("ResolveAddress", "Default", CompletionDelegate()), mAddress(address) {
  // OnStart passes true here exactly when an answer-wait bound is set.
  SetRunInline(runInline);
}

// Any result other than NetDone marks the job failed with that code, which OnStart step 1 reports
// as a DNS error.
void ResolveAddressJob::OnRun() {
  mResult = SocketBase::ResolveAddress(mAddress, mAddresses);
  if (mResult != NetDone) SetError(mResult);
}

// Scans in the resolver's order, so the first address of the family wins; on false, out is left
// untouched.
bool ResolveAddressJob::FindFirstAddressByType(std::int32_t family, IPNetworkAddress& out) const {
  for (std::int32_t i = 0; i < mAddresses.count; ++i) {
    if (mAddresses.items[i].GetFamily() == family) {
      out = mAddresses.items[i];
      return true;
    }
  }
  return false;
}

// TCPChannelBase -------------------------------------------------------------------------------

TCPChannelBase::TCPChannelBase(const Jy::PureString& processName, const Jy::PureString& address)
    : Process(processName, false), mAddress(address), mLastActivity(Time::GetSeconds()) {}

TCPChannelBase::~TCPChannelBase() = default;

void TCPChannelBase::SetError(std::int32_t code, eTCPDetailedErrorCode detailed) {
  mDetailedError = detailed;
  SetError(code);
}

// Stamps engine time, not the steady clock, after each send or receive that succeeded.
void TCPChannelBase::NoteActivity() { mLastActivity = Time::GetSeconds(); }

// DefaultTCPChannel -------------------------------------------------------------------------------

DefaultTCPChannel::DefaultTCPChannel(const Jy::PureString& address, eConnectionType connection,
                                     eTCPPacketType packet)
    : TCPChannelBase("DefaultTCPChannel", address),
      NetworkIO("DefaultTCPChannel", nullptr, nullptr),
      mConnectionType(connection),
      mPacketType(packet) {
  // Bad types are fatal at construction, so the switches on them later see only valid values.
  if (connection < ConnectionNone || connection > ConnectionTLS12)
    JY_FATAL("DefaultTCPChannel: connection type");
  if (packet != PacketRaw && packet != PacketFramed) JY_FATAL("DefaultTCPChannel: packet type");
  // The channel is both ends of its stack: its lower neighbour is the
  // packet layer, its upper the crypto layer, whose lower is the channel.
  if (packet == PacketRaw)
    mPacketLayer = new NullIO(nullptr, this);
  else
    mPacketLayer = new VelmorIO(nullptr, this);
  // Starts as a NullIO over the packet layer; OnStart step 5 replaces it with the layer for the
  // connection type.
  mCryptoLayer = new NullIO(this, mPacketLayer.Get());
}

// Sockets go first, then the layers, which were built with this channel as a neighbour.
DefaultTCPChannel::~DefaultTCPChannel() {
  DropSockets();
  mCryptoLayer.Set(nullptr);
  mPacketLayer.Set(nullptr);
}

// Each socket is closed before its reference is dropped, so one still held elsewhere is closed
// too; any staged output is discarded.
void DefaultTCPChannel::DropSockets() {
  if (!mIPv4.IsNull()) mIPv4->Close(false);
  if (!mIPv6.IsNull()) mIPv6->Close(false);
  if (!mSocket.IsNull()) mSocket->Close(false);
  mIPv4.Set(nullptr);
  mIPv6.Set(nullptr);
  mSocket.Set(nullptr);
  mStaging.Set(nullptr);
}

// Empty unless the crypto layer is an SSLIO.
Jy::String DefaultTCPChannel::GetLayerErrorText() const {
  const auto* ssl = dynamic_cast<const SSLIO*>(mCryptoLayer.Get());
  return ssl != nullptr ? ssl->GetErrorText() : Jy::String();
}

// Connecting ----------------------------------------------------------------------------------------

bool DefaultTCPChannel::OnStart(double) {
  // kConnectLimit bounds the whole connect, whatever step is running; a timeout also drops any
  // half-open sockets.
  if (GetTimeInState() > kConnectLimit) {
    SetError(NetClosed, TCPErrorTimeout);
    DropSockets();
    return true;
  }
  // Lets one call run several steps: break moves on within the call, while return false resumes at
  // the same step on a later call.
  for (;;) {
    switch (mConnectStep) {
      case 0:
        // Waiting runs resolve at once: a worker's timing must not decide
        // the frame the connection is made on.
        mResolveJob = new ResolveAddressJob(mAddress, GetAnswerWaitBound() > 0.0);
        mConnectStep = 1;
        WaitForJob(mResolveJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                   eSubProcessFinishTask::Cancel);
        // Step 1 runs on a later call, once the resolve job is waited for.
        return false;
      case 1: {
        // A null, failed or unfinished job all count as a DNS failure and end the start.
        if (mResolveJob.IsNull() || mResolveJob->HasError() || !mResolveJob->IsFinished()) {
          SetError(NetFailed, TCPErrorDNS);
          return true;
        }
        // The IPv4 head start is measured from here in engine time.
        mConnectStart = Time::GetSeconds();
        IPNetworkAddress address;
        // IPv4 goes first; with no IPv4 address mIPv4 stays null and step 2 moves on to IPv6 at
        // once.
        if (mResolveJob->FindFirstAddressByType(AF_INET, address))
          mIPv4 = SocketBase::Connect(address, false);
        mConnectStep = 2;
        break;
      }
      case 2:
        // With a bound, this blocks until the IPv4 connect is writable (mode 2). On success the
        // loop rechecks: the connect is no longer pending, so step 3 follows and StepCheck still
        // takes IPv4 first.
        if (!mIPv4.IsNull() && mIPv4->IsConnected() == NetPending && GetAnswerWaitBound() > 0.0 &&
            WaitForPeer(*mIPv4, 2, RealSeconds() + GetAnswerWaitBound()))
          break;
        // Without waiting, IPv4 alone gets kIPv4HeadStart engine seconds; after that, or once it
        // stops pending, IPv6 is tried as well.
        if (!mIPv4.IsNull() && mIPv4->IsConnected() == NetPending &&
            Time::GetSeconds() - mConnectStart <= kIPv4HeadStart)
          return false;
        mConnectStep = 3;
        break;
      case 3: {
        IPNetworkAddress address;
        if (mResolveJob->FindFirstAddressByType(AF_INET6, address))
          mIPv6 = SocketBase::Connect(address, false);
        // Neither family produced a socket, so there is nothing to poll.
        if (mIPv4.IsNull() && mIPv6.IsNull()) {
          SetError(NetFailed, TCPErrorNoAddress);
          return true;
        }
        mConnectStep = 4;
        break;
      }
      case 4:
        // On a false result, HasError tells the two cases apart: an error ends the start, while a
        // pause returns false and retries on the next call.
        if (!StepCheck()) return HasError();
        break;
      case 5:
        // A failed crypto set-up ends the start.
        if (!BuildCryptoLayer()) return true;
        mConnectStep = 6;
        break;
      case 6: {
        // Pumps handshake bytes both ways until the packet layer reports connected.
        ProcessSend();
        if (!HasError()) ProcessReceive();
        if (HasError()) return true;
        const std::int32_t result = mPacketLayer->NIOIsConnected();
        if (result == NetPending) {
          // Waiting runs finish the handshake within the step.
          if (GetAnswerWaitBound() > 0.0 && WaitForPeer(*mSocket, 1, RealSeconds() + GetAnswerWaitBound()))
            break;
          return false;
        }
        if (result != NetDone) {
          SetError(result, TCPErrorIO);
          return true;
        }
        // Returning true with no error set ends the start successfully.
        NoteActivity();
        return true;
      }
      default:
        JY_FATAL("DefaultTCPChannel: connect step");
    }
  }
}

// True when a candidate connected (step 5 next). Otherwise false: either the
// attempt failed (error set) or the check repeats after a pause.
bool DefaultTCPChannel::StepCheck() {
  // A missing candidate counts as failed, so the other one decides alone. IPv4 is checked first,
  // so it wins when both have connected.
  const std::int32_t v4 = mIPv4.IsNull() ? NetFailed : mIPv4->IsConnected();
  if (v4 == NetDone) {
    mSocket = mIPv4;
    if (!mIPv6.IsNull()) mIPv6->Close(false);
    mIPv6.Set(nullptr);
    mIPv4.Set(nullptr);
    mConnectStep = 5;
    return true;
  }
  const std::int32_t v6 = mIPv6.IsNull() ? NetFailed : mIPv6->IsConnected();
  if (v6 == NetDone) {
    mSocket = mIPv6;
    if (!mIPv4.IsNull()) mIPv4->Close(false);
    mIPv4.Set(nullptr);
    mIPv6.Set(nullptr);
    mConnectStep = 5;
    return true;
  }
  if (v4 != NetPending && v6 != NetPending) {
    // The code comes from the IPv4 result, which is NetFailed when there was no IPv4 socket.
    SetError(v4, TCPErrorConnectionFailed);
    DropSockets();
    return false;
  }
  // Neither candidate is done and one is still pending: pause, then check again.
  Sleep(0.1);
  return false;
}

bool DefaultTCPChannel::BuildCryptoLayer() {
  switch (mConnectionType) {
    case ConnectionNone:
      mCryptoLayer = new NullIO(this, mPacketLayer.Get());
      return true;
    case ConnectionAES: {
      PPtr<AESIO> aes = new AESIO(this, mPacketLayer.Get());
      aes->Create(AESIO::DefaultKey());
      mCryptoLayer = aes;
      return true;
    }
    case ConnectionTLS:
    case ConnectionTLS12: {
      PPtr<SSLIO> ssl = new SSLIO(this, mPacketLayer.Get());
      mCryptoLayer = ssl;
      Jy::String host;
      Jy::String service;
      SocketBase::SplitAddress(mAddress, host, service);
      // The flag is true only for ConnectionTLS; the host comes from SplitAddress, so "host:443"
      // gives "host".
      const std::int32_t result = ssl->CreateClient(mConnectionType == ConnectionTLS, host);
      if (result != NetDone) {
        if (!HasError()) SetError(result, TCPErrorIO);
        return false;
      }
      // A NetDone result still fails when the channel itself took an error meanwhile.
      return !HasError();
    }
  }
  return false;
}

// Working -----------------------------------------------------------------------------------------------

bool DefaultTCPChannel::OnWork(double) {
  // Any error ends the work, whichever code the failing call gave.
  if (HasError() || mSocket.IsNull()) return true;
  // Staged output goes out before reading, so replies to it can arrive in the same step.
  ProcessSend();
  if (HasError()) return true;
  ProcessReceive();
  if (!HasError()) AwaitAnswers();
  return HasError();
}

// Loops because WaitReady may return false early. It stops once the deadline passes or another
// channel has cleared the bound; a run that finds the bound still positive logs the timeout and
// clears it for all channels.
bool DefaultTCPChannel::WaitForPeer(SocketBase& socket, std::int32_t mode, double until) {
  for (;;) {
    const double left = until - RealSeconds();
    if (left <= 0.0 || GetAnswerWaitBound() <= 0.0) break;
    if (socket.WaitReady(mode, left)) return true;
  }
  if (GetAnswerWaitBound() > 0.0) {
    JY_LOG(netLog, Jy::logError, "%n: no answer within %n s of real time; steps wait for the peer no more",
           mAddress, static_cast<std::int32_t>(GetAnswerWaitBound()));
    SetAnswerWaitBound(0.0);
  }
  return false;
}

void DefaultTCPChannel::AwaitAnswers() {
  // Runs only with a bound and an mAnswerAwaited delegate. It loops while the delegate says an
  // answer is due, and all rounds share one deadline.
  if (GetAnswerWaitBound() <= 0.0 || mAnswerAwaited.object == nullptr) return;
  const double until = RealSeconds() + GetAnswerWaitBound();
  while (!HasError() && !mSocket.IsNull() && mAnswerAwaited()) {
    // What the handlers staged goes out before the wait for its answer.
    ProcessSend();
    // A timeout returns without an error; the bound is now zero, so later steps no longer block.
    if (HasError() || !WaitForPeer(*mSocket, 1, until)) return;
    ProcessReceive();
  }
}

void DefaultTCPChannel::ProcessSend() {
  // With nothing staged, NIOSend has already written directly.
  if (mStaging.IsNull() || mSocket.IsNull()) return;
  std::int32_t sent = 0;
  const std::int32_t result =
      mSocket->Send(reinterpret_cast<const char*>(mStaging->GetData()), mStaging->GetCount(), sent);
  // NetPending means the socket took part of the data or none; sent gives the count.
  if (result != NetDone && result != NetPending) {
    SetError(result, TCPErrorIO);
    return;
  }
  NoteActivity();
  // Drops the sent bytes from the front. An emptied buffer is released so NIOSend writes directly
  // again.
  mStaging->Scroll(sent);
  if (mStaging->IsEmpty()) mStaging.Set(nullptr);
}

void DefaultTCPChannel::ProcessReceive() {
  // A peer that sends without pause must not hold the main thread: one step
  // reads at most this many chunks, the rest waits for the next step.
  constexpr int kMaxReadsPerStep = 256;
  // On the stack: a receive handler may step the channel again.
  std::uint8_t buffer[kReceiveChunk];
  // Reads at most 256 chunks of kReceiveChunk bytes per step, or fewer if the socket goes away.
  for (int reads = 0; reads < kMaxReadsPerStep && !mSocket.IsNull(); ++reads) {
    std::int32_t received = 0;
    const std::int32_t result = mSocket->Receive(reinterpret_cast<char*>(buffer), kReceiveChunk, received);
    if (result == NetPending) return;
    if (result != NetDone) {
      SetError(result, TCPErrorIO);
      return;
    }
    NoteActivity();
    NetworkIO* crypto = mCryptoLayer.Get();
    // Raw bytes enter the crypto layer; decoded messages reach NIOReceive through the layers.
    const std::int32_t layers = crypto != nullptr ? crypto->NIOReceive(buffer, received) : NetFailed;
    // A receive handler may have set an error during the call.
    if (HasError()) return;
    if (layers != NetDone) {
      // A bad frame or a failed decryption: the stream cannot go on.
      SetError(layers, TCPErrorIO);
      return;
    }
  }
}

bool DefaultTCPChannel::OnStop(double) {
  // On error it stops at once; otherwise it keeps sending staged output while the time in state is
  // within kConnectLimit.
  if (HasError()) {
    DropSockets();
    return true;
  }
  ProcessSend();
  // A peer that stopped reading must not keep the channel alive for ever.
  if (!HasError() && IsSending() && GetTimeInState() <= kConnectLimit) return false;
  // Reset so a restarted channel resolves and connects again.
  mConnectStep = 0;
  DropSockets();
  return true;
}

void DefaultTCPChannel::OnFinished() {
  // A channel started again connects from the beginning.
  DropSockets();
  mConnectStep = 0;
  mResolveJob.Set(nullptr);
}

// Sending -------------------------------------------------------------------------------------------------

PPtr<WriteBuffer> DefaultTCPChannel::CreateSendBuffer(std::int32_t n) {
  return mPacketLayer->NIOCreateSendBuffer(n);
}

std::int32_t DefaultTCPChannel::Send(WriteBuffer& buffer) {
  // Until the stack is ready, nothing is sent and the caller gets NetPending.
  if (!IsStackReady()) return NetPending;
  const std::int32_t n = buffer.GetLength();
  // The layers frame and pad in place: make sure the padding fits.
  const std::int32_t required = mCryptoLayer->NIOGetSendBufferSize(n);
  // Grows the buffer when the layers need more than its capacity for framing or padding in place.
  if (buffer.GetMaxLength() < required) buffer.CheckSize(required);
  return mPacketLayer->NIOSend(buffer.GetData(), n);
}

std::int32_t DefaultTCPChannel::SendMessage(const void* data, std::int32_t n, std::int32_t& sent) {
  sent = 0;
  if (n < 0 || (data == nullptr && n > 0)) return NetFailed;
  if (!IsStackReady()) return NetPending;
  // Clipped to the room left in staging. With raw AES the mask then rounds down to whole blocks:
  // if kBlock were 16, 37 would become 32.
  std::int32_t k = std::min(n, mPacketLayer->NIOGetMaxSendSize());
  // A raw stream over AES carries whole blocks only.
  if (mPacketType == PacketRaw && mConnectionType == ConnectionAES) k &= ~(AESIO::kBlock - 1);
  if (k <= 0) return n == 0 ? NetFailed : NetClosed;  // refused: nothing went out, the stream is intact
  PPtr<WriteBuffer> buffer = CreateSendBuffer(k);
  buffer->Write(data, k);
  const std::int32_t result = Send(*buffer);
  // sent may be less than n; the caller sends the rest later.
  if (result == NetDone) {
    sent = k;
  } else if (GetState() == eProcessState::Work || GetState() == eProcessState::Start) {
    if (!HasError()) SetError(result, TCPErrorIO);
    Stop();
  }
  return result;
}

std::int32_t DefaultTCPChannel::Send(const void* data, std::int32_t n, std::int32_t& sent) {
  return SendMessage(data, n, sent);
}

std::int32_t DefaultTCPChannel::Send(WriteBuffer& buffer, std::int32_t& sent) {
  return SendMessage(buffer.GetData(), buffer.GetLength(), sent);
}

bool DefaultTCPChannel::IsSending() { return !mStaging.IsNull() && !mStaging->IsEmpty(); }

void DefaultTCPChannel::Flush() {
  // Bounded like the stop: a peer that never reads cannot block for ever.
  const int kMaxRounds = static_cast<int>(kConnectLimit * 100);
  for (int round = 0; round < kMaxRounds && IsSending() && !HasError(); ++round) {
    const eProcessState state = GetState();
    if (state == eProcessState::Finished || state == eProcessState::Stopped) break;
    if (state == eProcessState::Work) {
      // OnWork returning true, through an error or a lost socket, ends the flush.
      if (OnWork(0.01)) break;
    } else {
      ProcessSend();
    }
    Jy::sleep(Jy::BigTime::fromMilliseconds(10));
  }
  // This 100 ms pause runs always, even when nothing was staged.
  Jy::sleep(Jy::BigTime::fromMilliseconds(100));
}

bool DefaultTCPChannel::PopMessage(ReadBuffer& message) { return mReceived.Pop(message); }

// Layer operations ------------------------------------------------------------------------------------------

std::int32_t DefaultTCPChannel::NIOReceive(std::uint8_t* data, std::int32_t n) {
  if (n < 0) return NetFailed;
  // Heap storage, not a ring block: a receiver may keep a message as long as
  // it likes, and one held block would keep every younger page alive.
  PPtr<WriteBuffer> copy(new WriteBuffer(n));
  copy->Write(data, n);
  ReadBuffer message(copy.Get());
  // With a handler, each message is delivered at once, and the PPtr keeps the channel alive during
  // the call; without one, messages queue for PopMessage.
  if (mReceiveHandler.object != nullptr) {
    PPtr<TCPChannelBase> self(this);
    mReceiveHandler(self, message);
  } else {
    mReceived.Push(message);
  }
  return NetDone;
}

PPtr<WriteBuffer> DefaultTCPChannel::NIOCreateSendBuffer(std::int32_t n) {
  // Send and raw buffers come from the same TCPBuffer pool with the same arguments.
  return TCPBuffer::Get()->GetBuffer(n, 4);
}

PPtr<WriteBuffer> DefaultTCPChannel::NIOCreateRawBuffer(std::int32_t n) {
  return TCPBuffer::Get()->GetBuffer(n, 4);
}

// True for any n when nothing is staged.
bool DefaultTCPChannel::NIOCanSend(std::int32_t n) { return mStaging.IsNull() || mStaging->GetFree() >= n; }

std::int32_t DefaultTCPChannel::NIOGetMaxSendSize() {
  // Room left in one staging buffer of CommunicationBuffer::kSize bytes.
  return CommunicationBuffer::kSize - (mStaging.IsNull() ? 0 : mStaging->GetCount());
}

std::int32_t DefaultTCPChannel::NIOIsConnected() {
  return mSocket.IsNull() ? NetClosed : mSocket->IsConnected();
}

std::int32_t DefaultTCPChannel::NIOSend(std::uint8_t* data, std::int32_t n) {
  if (mSocket.IsNull()) return NetClosed;
  if (n <= 0) return NetDone;
  // Whatever the socket does not take must fit the staging buffer whole:
  // otherwise nothing goes out, so the peer never sees part of a frame.
  const std::int32_t room = CommunicationBuffer::kSize - (mStaging.IsNull() ? 0 : mStaging->GetCount());
  // For example, if kSize were 100 with 70 bytes staged, a 40-byte frame is refused whole and the
  // channel fails with TCPErrorOverload.
  if (n > room) {
    SetError(NetClosed, TCPErrorOverload);
    return NetClosed;
  }
  std::int32_t sent = 0;
  // When output is already staged, new bytes queue behind it rather than go to the socket, which
  // keeps the byte order.
  if (mStaging.IsNull()) {
    const std::int32_t result = mSocket->Send(reinterpret_cast<const char*>(data), n, sent);
    if (result != NetDone && result != NetPending) {
      SetError(result, TCPErrorIO);
      return result;
    }
    NoteActivity();
  }
  if (sent < n) {
    if (mStaging.IsNull()) mStaging = new CommunicationBuffer;
    mStaging->Write(data + sent, n - sent);
  }
  return NetDone;
}

}  // namespace PlatformLib
