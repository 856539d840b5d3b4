#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Aes128CbcSocketStream.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Process.h"

// The football meta-game: results posted per team and country, and four
// lists read back, over a connection of its own to the meta-game server
// (encrypted frames of Jy::Aes128CbcSocketStream, little-endian fields). A
// socket process owns one connection and lends it to one request at a time;
// the socket server hands the socket processes out by host and port.

class cFootballMetaGameBaseProcess;
class cAppleCreateSocketJob;
class cAppleGetHostByNameJob;

// One connection to the meta-game server. It works only once connected and
// past the handshake, and ends 1 s after the last request let it go.
class cSocketProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cSocketProcess";
  static constexpr float kIdleSeconds = 1.0f;
  // Frames between receive attempts while a reply is awaited.
  static constexpr std::int32_t kPollFrames = 10;
  enum : std::int32_t { kErrorBadFrame = -1, kErrorClosed = -2, kErrorReceive = -3 };

  // A new socket process for the host and port, running from the next frame.
  static PlatformLib::PPtr<cSocketProcess> Create(const Jy::PureString& host, std::int32_t port);

  // True when the socket was free (the request now holds it) or is held by
  // this request already.
  bool TryLock(cFootballMetaGameBaseProcess* request);
  void Unlock(cFootballMetaGameBaseProcess* request);
  // One message to the server; a reply is expected. False when the stream
  // did not take it.
  bool Send(const void* data, std::int32_t length);
  // The request that gets the received messages (null: none).
  void SetReceiver(cFootballMetaGameBaseProcess* receiver) { mReceiver = receiver; }

  const Jy::String& GetHost() const { return mHost; }
  std::int32_t GetPort() const { return mPort; }
  std::uint32_t GetAddress() const { return mAddress; }
  cFootballMetaGameBaseProcess* GetHolder() const { return mHolder; }
  std::int32_t GetPollCountdown() const { return mPollCountdown; }

 protected:
  cSocketProcess(const Jy::PureString& host, std::int32_t port);
  ~cSocketProcess() override;
  bool OnWork(double dt) override;

  friend class cAppleCreateSocketJob;

  Jy::String mHost;
  std::uint32_t mAddress = 0;
  std::int32_t mPort;
  float mIdleTime = kIdleSeconds;
  std::int32_t mPollCountdown = 0;
  Jy::Aes128CbcSocketStream mStream;
  cFootballMetaGameBaseProcess* mHolder = nullptr;
  cFootballMetaGameBaseProcess* mReceiver = nullptr;
};

// The POSIX side: connects through cAppleCreateSocketJob when it starts and
// closes the socket when it ends.
class cAppleSocketProcess final : public cSocketProcess {
 public:
  cAppleSocketProcess(const Jy::PureString& host, std::int32_t port);

  std::int32_t GetSocket() const { return mSocket; }

 protected:
  ~cAppleSocketProcess() override;
  bool OnStart(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override { return OnStop(dt); }

 private:
  void Close();

  std::int32_t mSocket = -1;
  PlatformLib::PPtr<cAppleCreateSocketJob> mJob;
};

// Resolves the host, connects without blocking (polled every frame, for at
// most kConnectSeconds), then runs the handshake: a 16-byte challenge in,
// its answer out. Its error is the system's error number, or -101 (answer
// not sent) / -102 (no proper challenge); the socket is closed then.
class cAppleCreateSocketJob final : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cAppleCreateSocketJob";
  static constexpr double kConnectSeconds = 10.0;
  enum : std::int32_t { kErrorUnresolved = -1, kErrorAnswer = -101, kErrorChallenge = -102 };

  explicit cAppleCreateSocketJob(cSocketProcess* socket);

  std::int32_t GetSocket() const { return mSocket; }
  // Hands the connected socket over: the job no longer closes it.
  std::int32_t TakeSocket() {
    const std::int32_t socket = mSocket;
    mSocket = -1;
    return socket;
  }
  std::int32_t GetStep() const { return mStep; }

 protected:
  ~cAppleCreateSocketJob() override;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;

 private:
  void Fail(std::int32_t code);
  // True once the handshake is over (succeeded or failed).
  bool Handshake(const unsigned char* key);

  cSocketProcess* mSocketProcess;
  Jy::String mHost;
  std::uint32_t mAddress;
  std::int32_t mPort;
  std::int32_t mSocket = -1;
  std::int32_t mStep = -1;
  double mConnectTime = 0.0;
  PlatformLib::PPtr<cAppleGetHostByNameJob> mLookup;
};

// Hands out socket processes by host and port. The meta-game server's
// address comes from the catalogue ("StrServerIP", "ServerPort"), unless the
// address setting (MetaGame::kAddressSetting) names one; with either empty
// the service stays off. Kept as a plain singleton rather than
// a process: it does nothing per frame, and a program (or test) that stops
// its processes calls Reset, which cancels every socket.
class cZaruvidSocketServer final : public PlatformLib::Singleton<cZaruvidSocketServer> {
 public:
  static constexpr const char* kServiceName = "cZaruvidSocketServer";

  // Drops the socket processes past Work, then the one of that host and port,
  // else a new one.
  PlatformLib::PPtr<cSocketProcess> GetSocket(const Jy::PureString& host, std::int32_t port);
  void SetServerAddress(const Jy::PureString& host, std::int32_t port);
  const Jy::String& GetServerHost() const { return mHost; }
  std::int32_t GetServerPort() const { return mPort; }
  std::int32_t GetSocketCount() const { return mSockets.count; }
  // Cancels every socket and forgets the address (for a restart).
  void Reset();

 private:
  Jy::DynamicArray<PlatformLib::PPtr<cSocketProcess>> mSockets;
  Jy::String mHost;
  std::int32_t mPort = 0;
};

// One row of a football list.
struct sFootballMetaLBEntry {
  std::int8_t team = -1;
  std::int8_t country = -1;
  std::int64_t score = 0;

  // Highest score first.
  static bool ByScore(const sFootballMetaLBEntry& a, const sFootballMetaLBEntry& b) {
    return a.score > b.score;
  }
};

// A request on the meta-game socket: waits for a working socket, locks it,
// sends, and ends with the reply (or the socket's error).
class cFootballMetaGameBaseProcess : public PlatformLib::Process {
 public:
  enum : std::int32_t { kErrorNoSocket = -1, kErrorEmptyReply = -1, kErrorWrongId = -2 };

  std::uint8_t GetRequestId() const { return mRequestId; }
  // The next request's id (the process-wide counter wraps from 255 to 0).
  static std::uint8_t PeekNextRequestId() { return sNextRequestId; }
  static void SetNextRequestId(std::uint8_t id) { sNextRequestId = id; }

  // A message for this request: checked, then read, then the request stops.
  void OnDataReceived_(const std::uint8_t* data, std::int32_t length);

 protected:
  explicit cFootballMetaGameBaseProcess(const Jy::PureString& name);
  ~cFootballMetaGameBaseProcess() override;

  virtual void SendData() = 0;
  // Skips the request id; false (and perhaps an error) when the message is not
  // this request's reply.
  virtual bool CheckHeader(const std::uint8_t*& data, std::int32_t& length);
  virtual void OnDataReceived(const std::uint8_t* data, std::int32_t length) = 0;

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

  PlatformLib::PPtr<cSocketProcess> mSocket;
  std::uint8_t mRequestId;
  bool mLocked = false;

 private:
  void Release();
  static inline std::uint8_t sNextRequestId = 0;
};

// Posts a game's result for its team and country; any reply ends it.
class cPostFootballMetaInfoProcess final : public cFootballMetaGameBaseProcess {
 public:
  static constexpr const char* kProcessName = "cPostFootballMetaInfoProcess";
  cPostFootballMetaInfoProcess(std::int64_t score, std::int8_t team, std::int8_t country);

 protected:
  void SendData() override;
  bool CheckHeader(const std::uint8_t*&, std::int32_t&) override { return true; }
  void OnDataReceived(const std::uint8_t*, std::int32_t) override {}

 private:
  std::int64_t mScore;
  std::int8_t mTeam;
  std::int8_t mCountry;
};

// The lists. A reply with rows replaces the list; one that is cut short ends
// with -1 and leaves it as it was.
class cGetFootballScoresBaseProcess : public cFootballMetaGameBaseProcess {
 public:
  const Jy::DynamicArray<sFootballMetaLBEntry>& GetResults() const { return mResults; }

  // The rows of a reply body (after the request id) of the request kind;
  // false when the body is cut short (the list is then unchanged).
  static bool ReadReply(std::uint8_t kind, const std::uint8_t* data, std::int32_t length,
                        Jy::DynamicArray<sFootballMetaLBEntry>& results);

 protected:
  cGetFootballScoresBaseProcess(const Jy::PureString& name, std::uint8_t kind);
  void SendData() override;
  void OnDataReceived(const std::uint8_t* data, std::int32_t length) override;

  std::uint8_t mKind;
  Jy::DynamicArray<sFootballMetaLBEntry> mResults;
};

class cGetFootballTeamScoresProcess final : public cGetFootballScoresBaseProcess {
 public:
  cGetFootballTeamScoresProcess();
};
class cGetFootballCountryScoresProcess final : public cGetFootballScoresBaseProcess {
 public:
  cGetFootballCountryScoresProcess();
};
class cGetFootballTeamSeasonsProcess final : public cGetFootballScoresBaseProcess {
 public:
  cGetFootballTeamSeasonsProcess();
};
class cGetFootballCountrySeasonsProcess final : public cGetFootballScoresBaseProcess {
 public:
  cGetFootballCountrySeasonsProcess();
};
