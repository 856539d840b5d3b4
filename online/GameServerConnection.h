#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "online/GameServerNames.h"
#include "online/GeoLocation.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/net/NetworkIO.h"
#include "platformlib/net/TCPChannel.h"
#include "platformlib/process/Process.h"

// The one connection to the game server: a process that owns the TCP
// channel (rebuilt on every attempt), multiplexes it into message channels
// named by one letter, announces the title after every (re)connection,
// registers or signs the account in once credentials are given, keeps the
// link alive, notices silence, reports errors and reconnects after growing
// delays. The device's accounts (user id and server password per auth id)
// are kept class-wide and in the cache file "Misc.dat".
//
// A message is one packet frame: the channel letter, then the channel's
// payload (big-endian integers, 1L/2L strings).

namespace PlatformLib {

class GameServerConnection;

// One message channel: a letter and the handler of what arrives for it.
// Registers with its connection while both exist.
class GameServerChannel {
 public:
  GameServerChannel(char letter, const Jy::PureString& name, GameServerConnection* connection);
  virtual ~GameServerChannel();
  GameServerChannel(const GameServerChannel&) = delete;
  GameServerChannel& operator=(const GameServerChannel&) = delete;

  // One received message, the read position after the letter.
  virtual void OnDataReceived(ReadBuffer& data) = 0;
  // Whether something this channel sent still awaits the server's answer.
  virtual bool AwaitsAnswer() const { return false; }

  // A buffer for a message of that many payload bytes, the letter already
  // written; null without a working link or beyond the largest message.
  PPtr<WriteBuffer> CreateSendBuffer(std::int32_t payloadSize);
  void Send(WriteBuffer& buffer);

  char GetLetter() const { return mLetter; }
  const Jy::String& GetChannelName() const { return mChannelName; }
  GameServerConnection* GetConnection() const { return mConnection; }

 private:
  friend class GameServerConnection;
  char mLetter;
  Jy::String mChannelName;
  GameServerConnection* mConnection;
};

// The connection's settings, as the account step fills them.
struct GameServerConnectionParams {
  eConnectionType ConnectionType = ConnectionTLS12;
  std::int32_t MetricVersion = -1;
  Jy::String GameServerURL;
  Jy::String TitleID;  // at most 64 bytes are used
  Jy::String TitleVersion{Jy::PureString("Alpha")};
  Jy::String UserName;      // at most 255 bytes are used
  Jy::String AuthID;        // at most 255 bytes are used
  Jy::String AuthPassword;  // at most 255 bytes are used
  Jy::String UniqueIDs;     // JSON; empty: {"Common":"<AuthID>"}
  eGameServerAuthenticationType AuthType = eGameServerAuthenticationType::Google;
  eGameServerAuthenticationType SigninAuthType = eGameServerAuthenticationType::Velmor;
  bool ClientFlag = false;
  bool ForceEnabled = false;
  std::uint64_t UserID = 0;
  Jy::String UserPassword;
};

struct GameServerUserInfo {
  std::uint64_t UserID = 0;
  Jy::String UserPassword;
};

// What the connection reports to the telemetry, which sits above this
// library and installs itself here.
class GameServerTelemetryHook {
 public:
  virtual ~GameServerTelemetryHook() = default;
  // The "GameServerConnect" event of every sign-in attempt.
  virtual void OnSigninAttempt(std::int64_t authType, const Jy::PureString& authIDDigest,
                               const Jy::PureString& resultName) = 0;
  // The "GameServerError" event of an error report.
  virtual void OnErrorReport(const Jy::PureString& operation, const Jy::PureString& errorName,
                             const Jy::PureString& details) = 0;
  // The "TimeSync" event of a clock measurement: the offset from the
  // server's clock and the average round trip, in seconds.
  virtual void OnTimeSync(float offsetSeconds, float roundTripSeconds) {
    (void)offsetSeconds;
    (void)roundTripSeconds;
  }
};
void SetGameServerTelemetryHook(GameServerTelemetryHook* hook);

// The MD5 digest (32 upper-case hex digits) that stands for an identifier
// wherever it leaves the device outside the sign-in itself.
Jy::String Md5Hex(const Jy::PureString& text);
GameServerTelemetryHook* GetGameServerTelemetryHook();

class GameServerSetTitleIDProcess;
class GameServerRegisterProcess;
class GameServerSigninProcess;

class GameServerConnection : public Process {
 public:
  // Platform system ids the connection reports: the slots of the telemetry's
  // system-id collection.
  static constexpr std::int32_t kSysIDCount = 19;
  static constexpr std::int32_t kSysIDGameCenterPlayer = 2;
  static constexpr std::int32_t kSysIDAdvertising = 10;
  static constexpr std::int32_t kSysIDPlayerAlias = 13;

  // Link timing, in seconds.
  static constexpr double kKeepAliveAfter = 10.0;
  static constexpr double kSilenceLimit = 31.0;
  static constexpr double kLongPause = 10.0;
  static constexpr double kFirstDelay = 0.5;
  static constexpr double kDelayCap = 60.0;
  static constexpr double kWorkingCheckInterval = 1.0;

  // The cache file of the device's accounts and its form.
  static constexpr const char* kCacheFileName = "Misc.dat";
  static constexpr std::uint8_t kCacheVersion = 2;
  // The file counts the accounts in one byte.
  static constexpr std::int32_t kMaxCachedAccounts = 255;

  // The largest message (letter included) one frame carries.
  static constexpr std::int32_t kMaxMessageSize = VelmorIO::kMaxFrameLength - 15;

  // 'U' message types.
  enum eUserMessage : std::uint8_t {
    UserRegister = 0,
    UserSignin = 1,
    UserKeepAlive = 2,
    UserDisconnect = 3,
    UserSetTitleID = 5,
    UserSignout = 6,
  };

  GameServerConnection();

  // Raised with the new public state, once per change, after it was stored.
  Event<void(eGameServerConnectionState)> StateChanged;
  // Raised with an eGameServerErrorCode.
  Event<void(int)> ErrorEvent;

  // Connects and announces the title, without signing in. Only from Idle.
  void Connect(const Jy::PureString& address, const Jy::PureString& titleID, std::int32_t metricVersion,
               eConnectionType connectionType);
  // Takes the settings with credentials: signs in once connected. Ignored
  // beyond Connected.
  void Connect(const GameServerConnectionParams& params);
  // Ignored in Idle, Disconnecting and Disconnected.
  void Disconnect(bool reconnectAllowed);
  // Only while Working: the server forgets the sign-in; the link stays.
  void Signout();
  bool IsLoginInfoValid() const;
  // Forgets the account of the auth id here and in the cache file.
  void DeleteUserInfo(const Jy::PureString& authID);

  // The class-wide account cache, under its lock.
  static bool GetUserInfo(const Jy::PureString& authID, std::uint64_t& userID, Jy::String& password);
  static void SetUserInfo(const Jy::PureString& authID, std::uint64_t userID, const Jy::PureString& password);
  static Jy::String GetLastUserAuthID();
  static std::int32_t GetUserInfoCount();
  static void ClearUserInfoCache();
  // The cache in the file's form: version 2, at most 255 accounts (the last
  // used one always among them), then the last used auth id.
  static PPtr<DataBuffer> SaveUserInfoCache();
  // Reads a file's content over the cache; reads of a short or damaged
  // content keep the accounts read before the damage.
  static void LoadUserInfoCache(ReadBuffer& data);

  // Keeps a platform system id for telemetry. Ids identify the player, so
  // only their MD5 digest (32 upper-case hex digits) is kept; the empty text
  // clears the slot. An index outside 0..kSysIDCount-1 is refused (false).
  bool SetSysID(std::int32_t index, const Jy::PureString& id);
  // The kept digest of a slot; empty when unset or out of range.
  Jy::PureString GetSysID(std::int32_t index) const;
  // Bumped on every change of a slot, so telemetry can tell when to resend.
  std::int32_t GetSysIDVersion() const { return mSysIDVersion; }

  // A message of the payload size for the channel letter: null without a
  // working link, or when the message would not fit one frame.
  PPtr<WriteBuffer> CreateSendBuffer(char letter, std::int32_t payloadSize);
  // Stamps the send time; queues the message when a link exists.
  void Send(WriteBuffer& buffer);
  // Whether queued bytes have not gone out yet.
  bool IsSending() const { return !mTCPChannel.IsNull() && mTCPChannel->IsSending(); }
  void SendKeepAliveMsg();
  void SendDisconnectMsg();
  void SendSignoutMsg();
  // The TCP channel's handler: one call per received packet.
  void HandleReceivedData(PPtr<TCPChannelBase> channel, ReadBuffer& data);
  // Whether any of the message channels awaits an answer.
  bool AwaitsAnswer() const;

  // Keeps the link alive and notices silence and a broken link (then the
  // error handling has started and the answer is false).
  bool CheckConnection(double dt);
  void HandleConnectionError(std::int32_t code, double dt, const Jy::PureString& details);
  // Back from the background: the next attempts come quickly.
  void OnGamePaused();

  // State ------------------------------------------------------------------------------------

  eGameServerConnectionState GetState() const { return mState; }
  // Stores the public state and raises StateChanged when it differs.
  void SetState(eGameServerConnectionState state);
  eInternalConnectionState GetInternalState() const { return mInternalState; }
  std::uint64_t GetUserID() const { return mUserID; }
  void SetUserID(std::uint64_t id) { mUserID = id; }
  const Jy::String& GetUserPassword() const { return mUserPassword; }
  const Jy::String& GetUserName() const { return mUserName; }
  // The account's name after the server took a new one (at most 255 bytes).
  void SetUserName(const Jy::PureString& name);
  eConnectionType GetConnectionType() const { return mConnectionType; }
  const Jy::String& GetAuthID() const { return mAuthID; }
  eGameServerAuthenticationType GetAuthType() const { return mAuthType; }
  const Jy::String& GetTitleID() const { return mTitleID; }
  const Jy::String& GetTitleVersion() const { return mTitleVersion; }
  std::int32_t GetMetricVersion() const { return mMetricVersion; }
  const Jy::String& GetGameServerURL() const { return mGameServerURL; }
  const Jy::String& GetUniqueIDs() const { return mUniqueIDs; }
  const GeoLocation& GetLocation() const { return mLocation; }
  std::uint32_t GetParameterSeed() const { return mParameterSeed; }
  Jy::PureString GetTitleReplyText() const { return mTitleReplyText.view(); }
  std::int32_t GetSigninReplyByte() const { return mSigninReplyByte; }
  std::int32_t GetLastErrorCode() const { return mLastErrorCode; }
  double GetLastReceiveTime() const { return mLastReceiveTime; }
  double GetLastSendTime() const { return mLastSendTime; }
  bool IsLoginAllowed() const { return mLoginAllowed; }
  bool IsReconnectAllowed() const { return mReconnectAllowed; }
  double GetReconnectDelay() const { return mReconnectDelay; }
  double GetSigninDelay() const { return mSigninDelay; }
  DefaultTCPChannel* GetTCPChannel() const { return mTCPChannel.Get(); }
  Process* GetErrorReport() const { return mErrorReport.Get(); }
  std::int32_t GetChannelCount() const { return mChannels.count; }

 protected:
  ~GameServerConnection() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override { return OnStop(dt); }
  bool OnStop(double dt) override;

 private:
  friend class GameServerChannel;
  void RegisterChannel(GameServerChannel* channel);
  void UnregisterChannel(GameServerChannel* channel);

  template <class T>
  void ReleaseUserProcess(PPtr<T>& process);
  template <class T>
  void CancelUserProcess(PPtr<T>& process);
  void ClearUserData();
  void SetInternalState(eInternalConnectionState state) { mInternalState = state; }
  void StartChildWait(Process* child);
  // True when the process has ended (or never started): it is idle then.
  bool ForgetStepsOfEndedProcess();
  void EnsureStarted();
  void ListenToPause(bool listen);
  bool ShouldReconnect(double dt);
  bool ShouldSignin(double dt);
  bool LinkWorks() const;
  static bool Grow(double& delay, double& countdown, double dt);
  void StartErrorReport(const Jy::PureString& operation, std::int32_t code, const Jy::PureString& details,
                        bool await);
  void UpdateUserAuthID();
  void SetSysIDDigest(std::int32_t slot, const Jy::PureString& digest);

  void StepIdle(double dt);
  void StepConnecting();
  void StepSettingTitleID(double dt);
  void StepSettingTitleIDFinished();
  void StepConnected(double dt);
  void StepRegistering();
  void StepRegistered();
  void StepSigningin();
  void StepSignedin();
  void StepWorking(double dt);
  void StepCheckingInternetConnection();
  void StepDisconnecting();
  void StepDisconnected();

  std::int32_t mStartStep = 0;
  eInternalConnectionState mInternalState = eInternalConnectionState::Idle;
  eGameServerConnectionState mState = eGameServerConnectionState::Disconnected;
  eConnectionType mConnectionType = ConnectionTLS12;
  Jy::String mGameServerURL;
  double mLastSendTime = 0.0;
  double mLastReceiveTime = 0.0;
  PPtr<DefaultTCPChannel> mTCPChannel;
  PPtr<GameServerSetTitleIDProcess> mSetTitleIDProcess;
  PPtr<GameServerRegisterProcess> mRegisterProcess;
  PPtr<GameServerSigninProcess> mSigninProcess;
  Jy::DynamicArray<GameServerChannel*> mChannels;
  PPtr<LoadFileFromCacheJob> mCacheLoadJob;
  PPtr<SaveFileToCacheJob> mCacheSaveJob;
  PPtr<Process> mErrorReport;
  std::int32_t mLastErrorCode = 0;
  std::int32_t mMetricVersion = -1;
  std::uint64_t mUserID = 0;
  Jy::String mUserPassword;
  Jy::String mTitleID{Jy::PureString("UNKNOWN")};
  Jy::String mTitleVersion;
  Jy::String mUserName;
  eGameServerAuthenticationType mAuthType = eGameServerAuthenticationType::Google;
  eGameServerAuthenticationType mSigninAuthType = eGameServerAuthenticationType::Velmor;
  std::int32_t mSigninReplyByte = 0;
  GeoLocation mLocation;
  std::uint32_t mParameterSeed = 0;
  Jy::EmbeddedString<128> mTitleReplyText;
  bool mClientFlag = false;
  bool mForceEnabled = false;
  bool mLoginAllowed = false;
  bool mReconnectAllowed = false;
  Jy::String mAuthID;
  Jy::String mAuthPassword;
  Jy::String mUniqueIDs;
  double mReconnectDelay = kFirstDelay;
  double mReconnectCountdown = kFirstDelay;
  double mSigninDelay = kFirstDelay;
  double mSigninCountdown = 0.0;
  double mWorkingWait = 0.0;
  EventHandler<void()> mPauseHandler;

  Jy::String mSysIDs[kSysIDCount];
  std::int32_t mSysIDVersion = 0;
};

}  // namespace PlatformLib
