/*
 * Sends the meta-game requests over an AES-encrypted TCP socket. cZaruvidSocketServer keeps one
 * socket process per host and port. A socket process is connected by a create-socket job (name
 * lookup, non-blocking connect, key setup, challenge answer) and then serves one request at a time
 * through TryLock and Unlock. A request locks the socket in OnStart and sends its message. The
 * socket then polls for the reply frame and hands it to the request's OnDataReceived_, where the
 * first byte must echo the request id. The score requests turn counted rows into leaderboard
 * entries.
 */
#include "online/FootballMetaGameProcesses.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "jy/core/Aes128.h"
#include "jy/core/Log.h"
#include "online/GameServerSettings.h"
#include "online/GetHostByNameJob.h"
#include "online/MetaGameProtocol.h"
#include "platformlib/core/Time.h"
#include "platformlib/net/Socket.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"

using PlatformLib::eProcessState;

namespace {

// The stream key: the setting when it holds 32 hexadecimal digits, else the
// project's default. Never logged.
void StreamKey(unsigned char* key) {
  // Reads at most 2 * kKeyBytes characters from the setting; an empty setting or one that does not
  // parse falls back to the default.
  const Jy::String configured =
      PlatformLib::ReadGameServerSetting(MetaGame::kKeySetting, 2 * MetaGame::kKeyBytes);
  if (configured.length > 0 && MetaGame::ParseKey(configured.data, configured.length, key)) return;
  const char* fallback = MetaGame::kDefaultKeyHex;
  MetaGame::ParseKey(fallback, static_cast<int>(std::strlen(fallback)), key);
}

bool Working(const cSocketProcess* socket) { return socket->GetState() == eProcessState::Work; }

bool Ended(const PlatformLib::Process* process) {
  return process->GetState() == eProcessState::Finished || process->GetState() == eProcessState::Stopped;
}

}  // namespace

// ----------------------------------------------------------------------- socket process

cSocketProcess::cSocketProcess(const Jy::PureString& host, std::int32_t port)
    : Process(kProcessName, true), mHost(host), mPort(port) {
  // -1 means the stream has no socket until the create-socket job sets one.
  mStream.socket = -1;
}

cSocketProcess::~cSocketProcess() { mStream.destroy(); }

PlatformLib::PPtr<cSocketProcess> cSocketProcess::Create(const Jy::PureString& host, std::int32_t port) {
  return new cAppleSocketProcess(host, port);
}

bool cSocketProcess::TryLock(cFootballMetaGameBaseProcess* request) {
  // The holder may lock again, but any other request is refused until Unlock. A fresh lock resets
  // the countdown, so nothing is polled before Send.
  if (mHolder != nullptr && mHolder != request) return false;
  mHolder = request;
  mPollCountdown = 0;
  return true;
}

void cSocketProcess::Unlock(cFootballMetaGameBaseProcess* request) {
  // An Unlock from a request that does not hold the socket is ignored. Releasing the socket
  // restarts the idle timer, so it lingers for the next request.
  if (mHolder != request) return;
  mPollCountdown = 0;
  mReceiver = nullptr;
  mHolder = nullptr;
  mIdleTime = kIdleSeconds;
}

bool cSocketProcess::Send(const void* data, std::int32_t length) {
  // Arms the reply poll. Example: with a countdown of 3, OnWork decrements it on two frames and
  // calls receive on the third.
  mPollCountdown = kPollFrames;
  // Counts as success only when the whole send is done.
  return mStream.send(data, length) == Jy::Aes128CbcSocketStream::sendDone;
}

bool cSocketProcess::OnWork(double dt) {
  if (mHolder == nullptr) {
    // No request holds it: it closes after its idle time (a request that
    // waits for it locks it on its next frame).
    mIdleTime -= static_cast<float>(dt);
    // Returning true ends the work once the idle time runs out without a holder; otherwise only an
    // error ends it.
    if (mIdleTime <= 0.0f) return true;
    return HasError();
  }
  // A countdown of 0 means no request is waiting for a reply, so nothing is received.
  if (mPollCountdown == 0) return HasError();
  if (mPollCountdown > 1) {
    --mPollCountdown;
    return HasError();
  }
  const unsigned char* message = nullptr;
  int length = 0;
  switch (mStream.receive(message, length)) {
    case Jy::Aes128CbcSocketStream::receiveDone:
      // A complete frame stops the polling until the next Send and goes to the receiver, if there
      // is one.
      mPollCountdown = 0;
      if (mReceiver != nullptr) mReceiver->OnDataReceived_(message, length);
      return HasError();
    case Jy::Aes128CbcSocketStream::receiveWouldBlock:
      mPollCountdown = kPollFrames;
      return HasError();
    case Jy::Aes128CbcSocketStream::receiveClosed:
      SetError(kErrorClosed);
      break;
    case Jy::Aes128CbcSocketStream::receiveFailed:
      SetError(kErrorReceive);
      break;
    default:
      SetError(kErrorBadFrame);
      break;
  }
  // A closed, failed or malformed stream cancels the socket after its error is recorded; the
  // requests see that error through HasError.
  Cancel();
  return false;
}

cAppleSocketProcess::cAppleSocketProcess(const Jy::PureString& host, std::int32_t port)
    : cSocketProcess(host, port) {}

cAppleSocketProcess::~cAppleSocketProcess() { Close(); }

void cAppleSocketProcess::Close() {
  // Destroys the stream before the key schedules are wiped and the descriptor is closed; both
  // descriptors are set to -1 so a later Close does nothing.
  mStream.destroy();
  // The key schedules go with the connection.
  std::memset(mStream.cryptKey, 0, sizeof mStream.cryptKey);
  std::memset(mStream.decryptKey, 0, sizeof mStream.decryptKey);
  if (mSocket >= 0) ::close(mSocket);
  mSocket = -1;
  mStream.socket = -1;
}

bool cAppleSocketProcess::OnStart(double) {
  // The first call creates the connect job; later calls wait for it to finish. On failure its code
  // is copied and the socket process stops.
  if (mJob.IsNull()) {
    mJob = new cAppleCreateSocketJob(this);
    return false;
  }
  if (mJob->GetState() != eProcessState::Finished) return false;
  if (mJob->HasError()) {
    SetError(mJob->GetErrorCode());
    mJob = nullptr;
    Stop();
    return false;
  }
  mSocket = mJob->TakeSocket();
  mJob = nullptr;
  // A finished job without an error can still hand over no socket, which is reported as error -1.
  if (mSocket < 0) {
    SetError(-1);
    Stop();
    return false;
  }
  return true;
}

bool cAppleSocketProcess::OnStop(double) {
  // A stop while the job is still connecting cancels the job before the socket is closed.
  if (!mJob.IsNull()) mJob->Cancel();
  mJob = nullptr;
  Close();
  return true;
}

// ----------------------------------------------------------------------- connecting

cAppleCreateSocketJob::cAppleCreateSocketJob(cSocketProcess* socket)
    : Process(kProcessName, true),
      mSocketProcess(socket),
      mHost(socket->GetHost()),
      mAddress(socket->GetAddress()),
      mPort(socket->GetPort()) {}

cAppleCreateSocketJob::~cAppleCreateSocketJob() {
  if (mSocket >= 0) ::close(mSocket);
}

void cAppleCreateSocketJob::Fail(std::int32_t code) {
  // The stream may already wrap the socket from step 2, so it is reset before the descriptor is
  // closed; mSocket becomes -1 so the destructor does not close it again.
  if (mSocket >= 0) {
    mSocketProcess->mStream.destroy();
    mSocketProcess->mStream.socket = -1;
    ::close(mSocket);
  }
  mSocket = -1;
  SetError(code);
}

bool cAppleCreateSocketJob::OnCancel(double) {
  if (!mLookup.IsNull()) mLookup->Cancel();
  mLookup = nullptr;
  // Fail tidies up the socket, and ClearError then removes its code so a cancel is not reported as
  // an error.
  Fail(0);
  ClearError();
  return true;
}

bool cAppleCreateSocketJob::OnWork(double dt) {
  // Steps: -1 resolves the name (skipped when the address is already known), 0 opens and starts
  // the connect, 1 waits for the connect, 2 sets up the keys and stream, and 3 waits for the
  // challenge.
  if (mStep == -1) {
    if (mAddress == 0) {
      if (mLookup.IsNull()) {
        mLookup = new cAppleGetHostByNameJob(mHost);
        mLookup->Start();
        return false;
      }
      if (!mLookup->IsFinished()) return false;
      mAddress = mLookup->GetAddress();
      mLookup = nullptr;
      // A name nobody knows ends here rather than connecting to 0.0.0.0.
      if (mAddress == 0) {
        Fail(kErrorUnresolved);
        return true;
      }
      // The address is stored on the socket process, so a later job for it skips the lookup.
      mSocketProcess->mAddress = mAddress;
    }
    mStep = 0;
  }
  if (mStep == 0) {
    mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (mSocket < 0) {
      SetError(errno);
      return true;
    }
    const int reuse = 1;
    if (::setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
      Fail(errno);
      return true;
    }
    const int flags = ::fcntl(mSocket, F_GETFL, 0);
    // Non-blocking, so connect returns at once with EINPROGRESS and the frames go on while it
    // completes.
    if (flags < 0 || ::fcntl(mSocket, F_SETFL, flags | O_NONBLOCK) != 0) {
      Fail(errno);
      return true;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(mPort));
    // mAddress is kept in host byte order and converted here, like the port.
    address.sin_addr.s_addr = htonl(mAddress);
    if (::connect(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
      Fail(errno);
      return true;
    }
    mConnectTime = 0.0;
    mStep = 1;
    return false;
  }
  if (mStep == 1) {
    pollfd entry{};
    entry.fd = mSocket;
    entry.events = POLLIN | POLLOUT;
    // A timeout of zero just looks at the socket, so a frame never waits.
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0) {
      Fail(errno);
      return true;
    }
    if ((entry.revents & (POLLERR | POLLHUP)) != 0) {
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &size);
      // The socket's pending error is used when there is one; otherwise a hang-up is reported as a
      // refused connection.
      Fail(error != 0 ? error : ECONNREFUSED);
      return true;
    }
    // The server speaks first (its challenge): readable and writable means
    // connected with the challenge under way.
    if ((entry.revents & POLLIN) != 0 && (entry.revents & POLLOUT) != 0) {
      mStep = 2;
      return false;
    }
    // A connect that never completes would hold its request for ever.
    mConnectTime += dt;
    if (mConnectTime > kConnectSeconds) {
      Fail(ETIMEDOUT);
      return true;
    }
    return false;
  }
  // The key is parsed again on each frame of steps 2 and 3 and wiped after every handshake
  // attempt.
  unsigned char key[MetaGame::kKeyBytes];
  StreamKey(key);
  Jy::Aes128CbcSocketStream& stream = mSocketProcess->mStream;
  if (mStep == 2) {
    // Both schedules are computed only once, on the step-2 frame; the stream keeps them until
    // Close wipes them.
    Jy::aes128CalculateCryptKey(key, stream.cryptKey);
    Jy::aes128CalculateDecryptKey(key, stream.decryptKey);
    stream.initialize(mSocket, MetaGame::kStreamBufferBytes, MetaGame::kStreamBufferBytes);
    mStep = 3;
  }
  const bool done = Handshake(key);
  std::memset(key, 0, sizeof key);
  if (done) return true;
  // The challenge is still on its way; the connect limit holds for it too.
  mConnectTime += dt;
  if (mConnectTime > kConnectSeconds) {
    Fail(kErrorChallenge);
    return true;
  }
  return false;
}

// Returns true when the handshake is over, whether it succeeded or failed; failure shows only as
// the error set by Fail. The challenge must be exactly kChallengeBytes long, and the answer is the
// challenge encrypted with a schedule built from the same key, which is then wiped.
bool cAppleCreateSocketJob::Handshake(const unsigned char* key) {
  Jy::Aes128CbcSocketStream& stream = mSocketProcess->mStream;
  const unsigned char* challenge = nullptr;
  int length = 0;
  const int received = stream.receive(challenge, length);
  if (received == Jy::Aes128CbcSocketStream::receiveWouldBlock) return false;
  if (received != Jy::Aes128CbcSocketStream::receiveDone || length != MetaGame::kChallengeBytes) {
    Fail(kErrorChallenge);
    return true;
  }
  unsigned char answer[MetaGame::kChallengeBytes];
  std::memcpy(answer, challenge, sizeof answer);
  unsigned char schedule[Jy::aes128ScheduleSize];
  Jy::aes128CalculateCryptKey(key, schedule);
  Jy::aes128CryptWithCryptKey(answer, schedule);
  std::memset(schedule, 0, sizeof schedule);
  if (stream.send(answer, sizeof answer) != Jy::Aes128CbcSocketStream::sendDone) Fail(kErrorAnswer);
  return true;
}

// ----------------------------------------------------------------------- socket server

PlatformLib::PPtr<cSocketProcess> cZaruvidSocketServer::GetSocket(const Jy::PureString& host,
                                                                  std::int32_t port) {
  // Ended sockets (a state beyond Work) are dropped first; walking backwards keeps removeAt from
  // skipping entries.
  for (std::int32_t i = mSockets.count - 1; i >= 0; --i) {
    if (static_cast<std::int32_t>(mSockets[i]->GetState()) > static_cast<std::int32_t>(eProcessState::Work))
      mSockets.removeAt(i);
  }
  for (std::int32_t i = 0; i < mSockets.count; ++i) {
    // A live socket for the same host and port is shared; otherwise a new one is created and kept
    // for the next request.
    if (mSockets[i]->GetPort() == port && mSockets[i]->GetHost() == host) return mSockets[i];
  }
  PlatformLib::PPtr<cSocketProcess> socket = cSocketProcess::Create(host, port);
  mSockets.add(socket);
  return socket;
}

void cZaruvidSocketServer::SetServerAddress(const Jy::PureString& host, std::int32_t port) {
  mHost = host.isNull() ? Jy::PureString("") : host;
  // A port beyond 16 bits is no server's: none rather than its low bits.
  mPort = port >= 0 && port <= 65535 ? port : 0;
  const Jy::String configured =
      PlatformLib::ReadAddressSetting(MetaGame::kAddressSetting, MetaGame::kMaxAddressLength);
  if (configured.length == 0) return;
  Jy::String configuredHost;
  Jy::String service;
  PlatformLib::SocketBase::SplitAddress(configured, configuredHost, service);
  if (configuredHost.length == 0) {
    warnRefusal("setting %n ignored: it names no host; the catalogue's address is used",
                Jy::PureString(MetaGame::kAddressSetting));
    return;
  }
  // The reading of the setting let only a decimal port from 1 to 65535 through.
  std::int32_t configuredPort = 0;
  // Example: service "8080" accumulates 8, 80, 808, 8080. An empty service leaves port 0, which
  // keeps requests off.
  for (std::int32_t i = 0; i < service.length; ++i)
    configuredPort = configuredPort * 10 + (service.data[i] - '0');
  mHost = configuredHost;
  mPort = configuredPort;
}

void cZaruvidSocketServer::Reset() {
  for (std::int32_t i = 0; i < mSockets.count; ++i) {
    // Sockets still running are cancelled; sockets that have ended are simply forgotten.
    if (!Ended(mSockets[i].Get())) mSockets[i]->Cancel();
  }
  mSockets.resize(0);
  mHost = Jy::PureString("");
  mPort = 0;
}

// ----------------------------------------------------------------------- requests

cFootballMetaGameBaseProcess::cFootballMetaGameBaseProcess(const Jy::PureString& name)
    : Process(name, true), mRequestId(sNextRequestId++) {
  // Each request takes the next id from a static counter. Without a host and a positive port it
  // gets no socket and fails in OnStart with kErrorNoSocket.
  cZaruvidSocketServer* server = cZaruvidSocketServer::Get();
  // Off while the catalogue names no meta-game server.
  if (server->GetServerHost().length > 0 && server->GetServerPort() > 0)
    mSocket = server->GetSocket(server->GetServerHost(), server->GetServerPort());
}

cFootballMetaGameBaseProcess::~cFootballMetaGameBaseProcess() = default;

// Returns false while the socket is still connecting or held by another request, so the same
// checks run again on the next frame. Once the lock is taken, the request becomes the receiver
// before it sends, so the reply cannot miss it.
bool cFootballMetaGameBaseProcess::OnStart(double) {
  // A socket that failed passes its code on, also once it has ended.
  if (!mSocket.IsNull() && mSocket->HasError()) {
    SetError(mSocket->GetErrorCode());
    Stop();
    return false;
  }
  if (mSocket.IsNull() || Ended(mSocket.Get())) {
    SetError(kErrorNoSocket);
    Stop();
    return false;
  }
  if (!Working(mSocket.Get())) return false;
  if (!mSocket->TryLock(this)) return false;
  mLocked = true;
  mSocket->SetReceiver(this);
  SendData();
  return true;
}

bool cFootballMetaGameBaseProcess::OnWork(double) {
  // The request also ends when its socket fails or stops working; a normal reply ends it through
  // Stop in OnDataReceived_.
  return HasError() || mSocket.IsNull() || mSocket->HasError() || !Working(mSocket.Get());
}

void cFootballMetaGameBaseProcess::OnDataReceived_(const std::uint8_t* data, std::int32_t length) {
  // Every frame stops the request, whether it was accepted or not. An empty frame stops it with no
  // error and no data.
  if (CheckHeader(data, length)) OnDataReceived(data, length);
  Stop();
}

bool cFootballMetaGameBaseProcess::CheckHeader(const std::uint8_t*& data, std::int32_t& length) {
  if (length <= 0) return false;
  if (data[0] != mRequestId) {
    SetError(kErrorWrongId);
    return false;
  }
  // Skips the id byte. Example: the frame [id, 3, 0] reaches OnDataReceived as [3, 0], with length
  // 2.
  ++data;
  --length;
  return !HasError();
}

void cFootballMetaGameBaseProcess::Release() {
  if (mSocket.IsNull()) return;
  // Unlocks only when this request holds the lock, so a request that never got the socket does not
  // disturb the current holder.
  if (mLocked) {
    mSocket->SetReceiver(nullptr);
    mSocket->Unlock(this);
  }
  mLocked = false;
  mSocket = nullptr;
}

bool cFootballMetaGameBaseProcess::OnStop(double) {
  // A request that ends because its socket failed carries the socket's code.
  if (!HasError() && !mSocket.IsNull() && mSocket->HasError()) SetError(mSocket->GetErrorCode());
  Release();
  return true;
}

bool cFootballMetaGameBaseProcess::OnCancel(double) {
  Release();
  return true;
}

cPostFootballMetaInfoProcess::cPostFootballMetaInfoProcess(std::int64_t score, std::int8_t team,
                                                           std::int8_t country)
    : cFootballMetaGameBaseProcess(kProcessName), mScore(score), mTeam(team), mCountry(country) {}

void cPostFootballMetaInfoProcess::SendData() {
  // Layout: kind, request id, the score as 8 little-endian bytes, team, country. Example: score
  // 300 gives 0x2C, 0x01 and six zero bytes, and a negative score is sent in two's complement.
  std::uint8_t message[12];
  message[0] = MetaGame::kPostResult;
  message[1] = mRequestId;
  const auto score = static_cast<std::uint64_t>(mScore);
  for (int i = 0; i < 8; ++i) message[2 + i] = static_cast<std::uint8_t>(score >> (8 * i));
  message[10] = static_cast<std::uint8_t>(mTeam);
  message[11] = static_cast<std::uint8_t>(mCountry);
  mSocket->Send(message, sizeof message);
}

cGetFootballScoresBaseProcess::cGetFootballScoresBaseProcess(const Jy::PureString& name, std::uint8_t kind)
    : cFootballMetaGameBaseProcess(name), mKind(kind) {}

void cGetFootballScoresBaseProcess::SendData() {
  const std::uint8_t message[2] = {mKind, mRequestId};
  mSocket->Send(message, sizeof message);
}

void cGetFootballScoresBaseProcess::OnDataReceived(const std::uint8_t* data, std::int32_t length) {
  // A reply that does not parse sets kErrorEmptyReply.
  if (!ReadReply(mKind, data, length, mResults)) SetError(kErrorEmptyReply);
}

bool cGetFootballScoresBaseProcess::ReadReply(std::uint8_t kind, const std::uint8_t* data,
                                              std::int32_t length,
                                              Jy::DynamicArray<sFootballMetaLBEntry>& results) {
  const bool seasons = kind == MetaGame::kTeamSeasons || kind == MetaGame::kCountrySeasons;
  const std::int32_t countBytes = seasons ? 2 : 1;
  if (data == nullptr || length < countBytes) return false;
  // Season lists carry a 2-byte little-endian count, other lists a 1-byte count.
  const std::int32_t count = seasons ? data[0] | data[1] << 8 : data[0];
  // Row widths: team seasons 6, country scores 4, the other two kinds 5. Every row starts with a
  // 4-byte little-endian raw score.
  const std::int32_t rowBytes =
      kind == MetaGame::kTeamSeasons ? 6 : (kind == MetaGame::kCountryScores ? 4 : 5);
  // Only whole rows inside the reply: a count beyond them is a broken reply.
  if (count > (length - countBytes) / rowBytes) return false;
  // A reply with no rows returns before the list is cleared, so earlier results remain.
  if (count == 0) return true;
  results.resize(0);
  const std::uint8_t* at = data + countBytes;
  for (std::int32_t i = 0; i < count; ++i, at += rowBytes) {
    const std::uint32_t raw = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                              static_cast<std::uint32_t>(at[2]) << 16 |
                              static_cast<std::uint32_t>(at[3]) << 24;
    sFootballMetaLBEntry row;
    row.score = MetaGame::DecodeScore(raw);
    switch (kind) {
      case MetaGame::kTeamScores:
        // In the non-season lists the row's position is the team or country id.
        row.team = static_cast<std::int8_t>(i);
        row.country = static_cast<std::int8_t>(at[4]);
        break;
      case MetaGame::kCountryScores:
        row.team = -1;
        row.country = static_cast<std::int8_t>(i);
        break;
      case MetaGame::kTeamSeasons:
        row.team = static_cast<std::int8_t>(at[4]);
        row.country = static_cast<std::int8_t>(at[5]);
        break;
      default:
        row.team = -1;
        row.country = static_cast<std::int8_t>(at[4]);
        break;
    }
    // Zero scores are left out of the score lists only; season lists keep every row in reply
    // order.
    if (!seasons && raw == 0) continue;
    results.add(row);
  }
  // A stable sort, so rows with equal scores keep their id order.
  if (!seasons) std::stable_sort(results.begin(), results.end(), &sFootballMetaLBEntry::ByScore);
  return true;
}

// Each request kind has a fixed name and message kind; only the kind changes how the request sends
// and how ReadReply parses.
cGetFootballTeamScoresProcess::cGetFootballTeamScoresProcess()
    : cGetFootballScoresBaseProcess("cGetFootballTeamScoresProcess", MetaGame::kTeamScores) {}
cGetFootballCountryScoresProcess::cGetFootballCountryScoresProcess()
    : cGetFootballScoresBaseProcess("cGetFootballCountryScoresProcess", MetaGame::kCountryScores) {}
cGetFootballTeamSeasonsProcess::cGetFootballTeamSeasonsProcess()
    : cGetFootballScoresBaseProcess("cGetFootballTeamSeasonsProcess", MetaGame::kTeamSeasons) {}
cGetFootballCountrySeasonsProcess::cGetFootballCountrySeasonsProcess()
    : cGetFootballScoresBaseProcess("cGetFootballCountrySeasonsProcess", MetaGame::kCountrySeasons) {}
