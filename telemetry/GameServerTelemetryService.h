#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "online/GameServerConnection.h"
#include "online/GameServerNames.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/process/Online.h"
#include "platformlib/process/Service.h"
#include "platformlib/records/Section.h"
#include "telemetry/GameServerTelemetry.h"

// The telemetry service as a process: it sends the closed packets of the
// event queue on the game-server channel 'M', one at a time, and keeps each
// until the server acknowledges it; asks for the title configuration and
// applies it to the server-tunable parameters; keeps a telemetry state per
// game-server user; reports every state and parameter at the server's
// interval; and keeps all of it in "GameStateCache.dat" across runs (the
// configuration in "SystemConfigCache.dat"), saving when the application goes
// to the background and when the service stops.
//
// Messages ('M' added in front by the connection; big-endian):
//   request  0, 3, u64 user id, u64 configuration hash (0 before the first)
//   reply    0, 15                       the server has nothing newer
//            0, x, u64 user id, u32 L, L+ bytes of configuration text
//   data     2, 12, a "TelemetryDataClient" record
//   ack      2, result (0 accepted), [u32 GroupID]

namespace PlatformLib {

enum eTelemetryServerCommand : std::uint8_t {
  TelemetryCommandConfig = 0,
  TelemetryCommandData = 2,
};

enum eTitleConfigSource : std::int32_t {
  TitleConfigNone = 0,
  TitleConfigStored = 1,
  TitleConfigServer = 2,
};

// What the service needs of the game-server connection.
class TelemetryLink {
 public:
  virtual ~TelemetryLink() = default;
  virtual eGameServerConnectionState GetLinkState() const = 0;
  virtual std::uint64_t GetLinkUserID() const = 0;
  // The version value the connection was given (the metric version).
  virtual std::int32_t GetLinkVersion() const = 0;
  // True while queued bytes have not gone out.
  virtual bool IsLinkSending() const = 0;
  // One message of the channel, the command byte first; false when it could
  // not be handed over (no link, too large).
  virtual bool SendMessage(const WriteBuffer& message) = 0;
  // Once per step of the service: what the connection keeps for telemetry
  // is brought over.
  virtual void Poll() {}
};

class GameServerTelemetryService : public Service {
 public:
  static constexpr const char* kStateFile = "GameStateCache.dat";
  static constexpr const char* kLegacyStateFile = "Telemetry.dat";
  static constexpr const char* kConfigCacheFile = "SystemConfigCache.dat";
  static constexpr const char* kLegacyConfigFile = "TelemetryConfigCache.jyp";
  static constexpr const char* kShippedConfigFile = "SystemConfig.dat";
  static constexpr std::uint8_t kStateFormat = 12;
  static constexpr std::uint8_t kConfigRequestVersion = 3;
  static constexpr std::uint8_t kConfigUnchanged = 15;
  // A packet refused this often is dropped at the next refusal.
  static constexpr std::int32_t kMaxRetries = 16;
  // Bounds of what the server may set: a message must fit one frame.
  static constexpr std::int64_t kMinPacketSize = 1024;
  static constexpr std::int64_t kMaxPacketSize = 65000;
  static constexpr std::int64_t kMaxQueueKB = 65536;
  static constexpr double kConfigRequestInterval = 3600.0;
  static constexpr double kLongGap = 10.0;
  static constexpr double kStopFlushSeconds = 2.0;
  static constexpr std::int32_t kPauseFlushRounds = 200;

  // The link may be null (no connection: nothing is sent). Not owned; it
  // must outlive the service or be detached.
  explicit GameServerTelemetryService(TelemetryLink* link);
  void SetLink(TelemetryLink* link) { mLink = link; }

  // The program's service on the game server's connection, channel 'M':
  // made and started by the first call.
  static GameServerTelemetryService* GetProgramService();
  // The end of the program: the stop sequence (save, a flush of at most 2 s
  // while connected, the final save) run here to its end. Nothing while the
  // stored state was never read, so it cannot be overwritten. The service
  // ends for good: it does not start again and read its file anew.
  // While a packet waits for its acknowledgement, the rounds wait for it on
  // the real clock (up to kStopFlushSeconds in all), however the program's
  // clock runs: the answer comes over the network, and a packet saved as
  // unsent after the server took it would go a second time.
  void StopAtExit();
  // The real-time wait of those rounds (a sleep of the operating system by
  // default); the previous one is returned.
  using RealWait = void (*)(double seconds);
  static RealWait SetRealWait(RealWait wait);

  // Raised after a title configuration was applied.
  Event<void(Serializer&, eTitleConfigSource)> ConfigChanged;

  // The channel --------------------------------------------------------------------------
  void OnDataReceived(ReadBuffer& data);
  void CheckSendData(bool force);
  void SendData();
  void ProcessDataAck(ReadBuffer& data);
  void FinishSend(std::uint32_t groupID);
  void SendConfigRequest();
  void ProcessConfig(ReadBuffer& data, eTitleConfigSource source);
  void OnConfigChanged(eTitleConfigSource source);
  void OnConnectionStateChanged(eGameServerConnectionState state);

  // The service ---------------------------------------------------------------------------
  void UpdateParameters();
  void CheckSendStates();
  void HandleUserChange();
  void UpdateEventGroups();
  void OnNetworkTypeChanged(NetworkType previous, NetworkType current);
  // The background: save, flush for at most 2 s while connected, save.
  void OnGamePaused();
  void CreateSaveEvent(const Jy::PureString& reason);

  // Persistence ---------------------------------------------------------------------------
  // Writes "GameStateCache.dat"; false (and "ME_IOError") when it failed.
  bool Save();
  // Applies the bytes of the state file read at start; raises
  // "ME_StateLoaded" or "ME_IOError".
  bool Load(const DataBuffer* bytes, const Jy::PureString& jobError);
  bool LoadFromStream(ReadBuffer& data);
  // The state files of formats 0 to 11 (the format byte already read).
  bool LegacyLoadFromStream(ReadBuffer& data);
  PPtr<WriteBuffer> SaveToStream();
  void SaveParamsAndStates();
  void LoadParamsAndStates();
  void InitializeStates();

  // Inspection ----------------------------------------------------------------------------
  std::uint64_t GetCurrentUserID() const { return mCurrentUserID; }
  eTitleConfigSource GetConfigSource() const { return mConfigSource; }
  std::uint64_t GetConfigHash() const { return mConfigHash; }
  std::int32_t GetConfigCount() const { return mConfigCount; }
  bool IsAwaitingAck() const { return mAwaitingAck; }
  std::int32_t GetSendTimeout() const { return mSendTimeout; }
  std::int32_t GetForcedStatePeriod() const { return mForcedStatePeriod; }
  std::int32_t GetResendDelay() const { return mResendDelay; }
  std::int32_t GetStep() const { return mStep; }
  const PPtr<DataBuffer>& GetConfigPayload() const { return mConfigPayload; }

  // The configuration hash of a payload: MD5, its two halves added as
  // little-endian numbers.
  static std::uint64_t ConfigHash(const std::uint8_t* data, std::int32_t size);

 protected:
  ~GameServerTelemetryService() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;

 private:
  bool Online() const;
  eGameServerConnectionState LinkState() const;
  TelemetryUserStateSection& UserEntry(std::uint64_t userID);
  void MakeCurrentUser(std::uint64_t userID);
  bool Pending() const;
  // Load() on the finished read of the state file.
  bool ApplyLoadedState();
  // The read of the stored configuration to fall back on: the cache copy,
  // the older copy, or the file shipped with the game.
  PPtr<LoadFileJob> StoredConfigJob();

  TelemetryLink* mLink;
  std::int32_t mStep = 0;
  std::int32_t mConfigCount = 0;
  std::uint64_t mConfigHash = 0;
  std::int32_t mStoredFileVersion = kStateFormat;
  std::int32_t mSendTimeout = 30;
  std::int32_t mForcedStatePeriod = 86400;
  std::int32_t mResendDelay = 5;
  double mLastAckTime;
  double mLastConfigRequestTime;
  double mLastSendCheckTime = 0.0;
  double mSendCountdown = 0.0;
  double mResendCountdown = 0.0;
  PPtr<DataBuffer> mConfigPayload;
  Serializer mTitleConfig;
  eTitleConfigSource mConfigSource = TitleConfigNone;
  bool mAwaitingAck = false;
  // The server accepted some other packet: the head waits the resend delay.
  bool mHoldHead = false;
  bool mSavingStopped = false;
  std::uint64_t mCurrentUserID = 0;
  // The start-up's file jobs: the read of the state file (kept between the
  // read and Load, so a stop in between applies its bytes before it saves),
  // the read of the stored configuration, and the one being waited for.
  PPtr<LoadFileJob> mStateJob;
  bool mStateLoadPending = false;
  PPtr<LoadFileJob> mConfigJob;
  PPtr<Job> mFileJob;
  EventHandler<void()> mBackgroundHandler;
  EventHandler<void(NetworkType, NetworkType)> mNetworkHandler;
};

// The service's channel 'M' on the game-server connection.
class GameServerTelemetryChannel final : public virtual ReferenceCountedObject,
                                         public GameServerChannel,
                                         public TelemetryLink {
 public:
  GameServerTelemetryChannel(GameServerConnection* connection, GameServerTelemetryService* service);

  void OnDataReceived(ReadBuffer& data) override;
  eGameServerConnectionState GetLinkState() const override;
  std::uint64_t GetLinkUserID() const override;
  std::int32_t GetLinkVersion() const override;
  bool IsLinkSending() const override;
  bool SendMessage(const WriteBuffer& message) override;
  // The connection's platform system ids into "SYSID3", when they changed.
  void Poll() override;

 protected:
  ~GameServerTelemetryChannel() override;

 private:
  void OnStateChanged(eGameServerConnectionState state);
  GameServerTelemetryService* mService;
  EventHandler<void(eGameServerConnectionState)> mStateHandler;
  std::int32_t mSysIDVersion = -1;
};

// Pieces of the older state files: one stored event appended to a packet
// when it fits the packet's room; one stored packet blob; one user's data.
// Each reads only what it is given and fails on anything short.
bool LoadEvent(TelemetryDataSectionClient& packet, ReadBuffer& data, std::int32_t length);
bool LoadEventGroup(TelemetryDataSectionClient& packet, ReadBuffer& data, std::int32_t size);
bool LoadUserData(TelemetryUserStateSection& user, ReadBuffer& data, std::int32_t version);

// The service's own event types and parameters.
class GameServerME_IOErrorEvent {
 public:
  static GameServerEventType& GetType();
};
class GameServerME_UserChangedEvent {
 public:
  static GameServerEventType& GetType();
};
class GameServerME_StateLoadedEvent {
 public:
  static GameServerEventType& GetType();
};
class GameServerME_SavingStateEvent {
 public:
  static GameServerEventType& GetType();
};
// "TimeSync": the clock offset and the mean round trip of a server clock
// measurement, two floats.
class GameServerTimeSyncEvent {
 public:
  static GameServerEventType& GetType();
};

}  // namespace PlatformLib
