/*
 * Runs the game-server link as a process whose OnWork dispatches on mInternalState: it connects a
 * framed TCP channel, sets the title id, registers or signs in, then keeps the link alive with
 * keep-alive messages and a silence limit. Failures go through an error report and a disconnect
 * back to Idle, and a randomly growing delay paces reconnecting and sign-in. Received frames are
 * routed by their first byte to the registered channel with that letter; sends go out through the
 * same TCP channel with the letter prefixed. Accounts (auth id to user id and password) live in a
 * class-wide cache under a recursive mutex, loaded from an encrypted file on start and saved after
 * each sign-in.
 */
#include "online/GameServerConnection.h"

#include <mutex>
#include <vector>

#include "online/GameServerErrorReport.h"
#include "online/GameServerUserProcesses.h"
#include "platformlib/core/Random64.h"
#include "platformlib/core/Time.h"
#include "platformlib/io/MD5.h"
#include "platformlib/process/Online.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"

namespace PlatformLib {

namespace {

// Installed by SetGameServerTelemetryHook; while null the sign-in result is not reported.
GameServerTelemetryHook* gTelemetryHook = nullptr;

// The class-wide account cache: by auth id, with the last signed-in id.
struct UserInfoCache {
  std::recursive_mutex lock;
  std::map<std::string, GameServerUserInfo> accounts;
  Jy::String lastAuthID;
};

UserInfoCache& Cache() {
  // Allocated once and never deleted, so it stays usable during static destruction; function-local
  // static initialisation is thread-safe.
  static UserInfoCache* cache = new UserInfoCache;
  return *cache;
}

std::string Key(const Jy::PureString& text) {
  // An empty text maps to the empty key, so all such auth ids share one account entry.
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// A text kept in at most `limit` bytes.
Jy::String Cut(const Jy::PureString& text, std::int32_t limit) { return Jy::String(CutText(text, limit)); }

}  // namespace

Jy::String Md5Hex(const Jy::PureString& text) {
  MD5 md5;
  // An empty text is hashed as zero bytes, giving the MD5 of the empty input.
  md5.CalcDigest(text.length > 0 ? text.data : "", text.length > 0 ? text.length : 0);
  char hex[33] = {};
  md5.GetHexText(hex);
  return Jy::String(Jy::PureString(hex, 32));
}

void SetGameServerTelemetryHook(GameServerTelemetryHook* hook) { gTelemetryHook = hook; }
GameServerTelemetryHook* GetGameServerTelemetryHook() { return gTelemetryHook; }

// ----------------------------------------------------------------------------- channels

GameServerChannel::GameServerChannel(char letter, const Jy::PureString& name,
                                     GameServerConnection* connection)
    : mLetter(letter), mChannelName(name), mConnection(connection) {
  // Registered in the constructor, so a channel receives frames for its letter as soon as it
  // exists.
  if (mConnection != nullptr) mConnection->RegisterChannel(this);
}

GameServerChannel::~GameServerChannel() {
  // A channel whose connection was destroyed first has a null mConnection and skips this.
  if (mConnection != nullptr) mConnection->UnregisterChannel(this);
}

PPtr<WriteBuffer> GameServerChannel::CreateSendBuffer(std::int32_t payloadSize) {
  // Without a connection the buffer is null; callers check before writing.
  if (mConnection == nullptr) return PPtr<WriteBuffer>();
  return mConnection->CreateSendBuffer(mLetter, payloadSize);
}

void GameServerChannel::Send(WriteBuffer& buffer) {
  if (mConnection != nullptr) mConnection->Send(buffer);
}

void GameServerConnection::RegisterChannel(GameServerChannel* channel) { mChannels.add(channel); }

void GameServerConnection::UnregisterChannel(GameServerChannel* channel) {
  for (std::int32_t i = 0; i < mChannels.count; ++i) {
    if (mChannels.items[i] == channel) {
      // Removes only the first match; a channel registered twice leaves one entry behind.
      mChannels.removeAt(i);
      break;
    }
  }
  // Nulled even when not found, so the channel stops calling into this connection.
  channel->mConnection = nullptr;
}

// --------------------------------------------------------------------------- connection

GameServerConnection::GameServerConnection() : Process(Jy::PureString("GameServerConnection"), false) {}

GameServerConnection::~GameServerConnection() {
  mPauseHandler.Unregister();
  // Registered channels are detached so their own destructors do not unregister from this object.
  for (std::int32_t i = 0; i < mChannels.count; ++i) mChannels.items[i]->mConnection = nullptr;
  // A channel that outlives the connection no longer calls into it.
  if (!mTCPChannel.IsNull()) {
    mTCPChannel->SetReceiveHandler(TCPReceiveHandler());
    mTCPChannel->SetAnswerAwaited(TCPAnswerAwaited());
  }
}

void GameServerConnection::SetState(eGameServerConnectionState state) {
  // StateChanged listeners hear only real changes.
  if (state == mState) return;
  mState = state;
  StateChanged.Trigger(state);
}

template <class T>
void GameServerConnection::ReleaseUserProcess(PPtr<T>& process) {
  if (process.IsNull()) return;
  // The reply channel goes with the reference: a reply must reach the next
  // process, never one that ended.
  UnregisterChannel(process.Get());
  process.Set(nullptr);
}

template <class T>
void GameServerConnection::CancelUserProcess(PPtr<T>& process) {
  if (process.IsNull()) return;
  process->Cancel();
  ReleaseUserProcess(process);
}

bool GameServerConnection::ForgetStepsOfEndedProcess() {
  // A process that ended without its stop (cancelled before its first step)
  // left its steps where they were: it is idle, whichever step it was at.
  const eProcessState state = Process::GetState();
  // None counts as ended too, so a connection that was never started resets to Idle here.
  const bool ended =
      state == eProcessState::None || state == eProcessState::Finished || state == eProcessState::Stopped;
  if (ended) SetInternalState(eInternalConnectionState::Idle);
  return ended;
}

void GameServerConnection::EnsureStarted() {
  const eProcessState state = Process::GetState();
  if (state == eProcessState::None || state == eProcessState::Finished || state == eProcessState::Stopped) {
    // The start step is reset so OnStart loads the account cache again on every restart.
    mStartStep = 0;
    Start();
  }
}

void GameServerConnection::ListenToPause(bool listen) {
  if (listen) {
    // Repeated Connect calls do not add a second background handler.
    if (mPauseHandler.IsRegistered()) return;
    mPauseHandler.Register(
        Singleton<System>::Get()->OnBackground,
        Jy::Delegate<void()>::create<GameServerConnection, &GameServerConnection::OnGamePaused>(*this));
  } else {
    mPauseHandler.Unregister();
  }
}

void GameServerConnection::ClearUserData() {
  mUserID = 0;
  // Only user data is cleared; address, title and auth type stay.
  mUserPassword = Jy::PureString();
  mUserName = Jy::PureString();
  mAuthID = Jy::PureString();
  mAuthPassword = Jy::PureString();
  mUniqueIDs = Jy::PureString();
}

void GameServerConnection::Connect(const Jy::PureString& address, const Jy::PureString& titleID,
                                   std::int32_t metricVersion, eConnectionType connectionType) {
  ForgetStepsOfEndedProcess();
  // This overload acts only from Idle and leaves mLoginAllowed false, so StepConnected stops at
  // Connected.
  if (mInternalState != eInternalConnectionState::Idle) return;
  ClearUserData();
  {
    UserInfoCache& cache = Cache();
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    // Prefills the last signed-in account's id and password; with no match both stay cleared.
    GetUserInfo(cache.lastAuthID, mUserID, mUserPassword);
  }
  mGameServerURL = address;
  mTitleID = Cut(titleID, GameServerSetTitleIDProcess::kTitleIDLimit);
  mMetricVersion = metricVersion;
  mConnectionType = connectionType;
  mLoginAllowed = false;
  ListenToPause(true);
  SetInternalState(eInternalConnectionState::Connecting);
  SetState(eGameServerConnectionState::Connecting);
  // Starts the process only if it is not running; a running one picks up Connecting on its next
  // OnWork.
  EnsureStarted();
}

void GameServerConnection::Connect(const GameServerConnectionParams& params) {
  ForgetStepsOfEndedProcess();
  // Ignored in any internal state ordered after Connected.
  if (mInternalState > eInternalConnectionState::Connected) return;
  mConnectionType = params.ConnectionType;
  mMetricVersion = params.MetricVersion;
  mGameServerURL = params.GameServerURL;
  mTitleID = Cut(params.TitleID, GameServerSetTitleIDProcess::kTitleIDLimit);
  mTitleVersion = params.TitleVersion;
  mUserName = Cut(params.UserName, 255);
  mAuthID = Cut(params.AuthID, 255);
  mAuthPassword = Cut(params.AuthPassword, 255);
  mUniqueIDs = params.UniqueIDs;
  mAuthType = params.AuthType;
  mSigninAuthType = params.SigninAuthType;
  mClientFlag = params.ClientFlag;
  mForceEnabled = params.ForceEnabled;
  mUserID = params.UserID;
  mUserPassword = params.UserPassword;
  // Without unique ids a JSON object naming the auth id under "Common" is sent; e.g. auth id abc
  // gives {"Common":"abc"}.
  if (mUniqueIDs.length == 0) {
    Jy::String json;
    json.format(Jy::PureString("{\"Common\":\"%n\"}"), mAuthID);
    mUniqueIDs = json;
  }
  ListenToPause(true);
  // The cache supplies both id and password only when either one is missing; full credentials
  // given here win.
  if (mUserID == 0 || mUserPassword.length == 0) GetUserInfo(mAuthID, mUserID, mUserPassword);
  mLoginAllowed = true;
  if (mInternalState == eInternalConnectionState::Idle) {
    SetInternalState(eInternalConnectionState::Connecting);
    SetState(eGameServerConnectionState::Connecting);
  } else if (mInternalState == eInternalConnectionState::Connected && IsLoginInfoValid()) {
    SetInternalState(mUserID != 0 ? eInternalConnectionState::Signingin
                                  : eInternalConnectionState::Registering);
    SetState(eGameServerConnectionState::Connecting);
  }
  EnsureStarted();
}

void GameServerConnection::Disconnect(bool reconnectAllowed) {
  // An ended process holds no link and runs no step that could finish a
  // disconnect: it is disconnected now (left Disconnecting, it would stay so).
  if (ForgetStepsOfEndedProcess()) {
    SetState(eGameServerConnectionState::Disconnected);
    return;
  }
  // Idle, Disconnecting and Disconnected need no disconnect; calling again does nothing.
  if (mInternalState == eInternalConnectionState::Idle ||
      mInternalState == eInternalConnectionState::Disconnecting ||
      mInternalState == eInternalConnectionState::Disconnected) {
    return;
  }
  // The Disconnecting step, run by a later OnWork, cancels the user processes and stops the
  // channel.
  CancelWait(false);
  SetState(eGameServerConnectionState::Disconnected);
  SetInternalState(eInternalConnectionState::Disconnecting);
  // False keeps StepIdle from reconnecting on its own (ShouldReconnect checks it) until
  // StepConnecting allows it again.
  mReconnectAllowed = reconnectAllowed;
}

void GameServerConnection::SetUserName(const Jy::PureString& name) { mUserName = Cut(name, 255); }

void GameServerConnection::Signout() {
  // Only from Working; the link stays open at Connected, and with the user data cleared
  // StepConnected signs in again only if IsLoginInfoValid still holds, as it does for Random auth.
  if (mInternalState != eInternalConnectionState::Working) return;
  SendSignoutMsg();
  ClearUserData();
  SetState(eGameServerConnectionState::Connected);
  SetInternalState(eInternalConnectionState::Connected);
}

bool GameServerConnection::IsLoginInfoValid() const {
  // Valid with a stored account, with Random auth, or with an auth id; Google auth also needs its
  // password.
  if (mUserID != 0 && mUserPassword.length > 0) return true;
  if (mAuthType == eGameServerAuthenticationType::Random) return true;
  if (mAuthID.length == 0) return false;
  return !(mAuthType == eGameServerAuthenticationType::Google && mAuthPassword.length == 0);
}

void GameServerConnection::DeleteUserInfo(const Jy::PureString& authID) {
  {
    UserInfoCache& cache = Cache();
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    cache.accounts.erase(Key(authID));
    PPtr<DataBuffer> content = SaveUserInfoCache();
    mCacheSaveJob = new SaveFileToCacheJob(Jy::PureString(kCacheFileName), content, eFileSecurityEncrypted,
                                           eFileSaveOwnerOnly);
    mCacheSaveJob->Start();
  }
  // Clears this connection's user data whichever auth id was deleted.
  ClearUserData();
}

// ------------------------------------------------------------------------ account cache

bool GameServerConnection::GetUserInfo(const Jy::PureString& authID, std::uint64_t& userID,
                                       Jy::String& password) {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  auto found = cache.accounts.find(Key(authID));
  // On a miss the outputs are left untouched.
  if (found == cache.accounts.end()) return false;
  userID = found->second.UserID;
  password = found->second.UserPassword;
  return true;
}

void GameServerConnection::SetUserInfo(const Jy::PureString& authID, std::uint64_t userID,
                                       const Jy::PureString& password) {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  // Becomes the last signed-in auth id, which the first Connect overload and OnStart use.
  cache.lastAuthID = authID;
  // operator[] creates the entry for a new auth id or overwrites an existing one.
  GameServerUserInfo& info = cache.accounts[Key(authID)];
  info.UserID = userID;
  info.UserPassword = password;
}

Jy::String GameServerConnection::GetLastUserAuthID() {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  return cache.lastAuthID;
}

std::int32_t GameServerConnection::GetUserInfoCount() {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  return static_cast<std::int32_t>(cache.accounts.size());
}

void GameServerConnection::ClearUserInfoCache() {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  cache.accounts.clear();
  cache.lastAuthID = Jy::PureString();
}

PPtr<DataBuffer> GameServerConnection::SaveUserInfoCache() {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  // The count is one byte: beyond 255 accounts the last used one is kept
  // first and the rest fill up to the limit (the file cannot say more).
  std::vector<std::pair<Jy::PureString, const GameServerUserInfo*>> kept;
  const std::string last = Key(cache.lastAuthID);
  auto lastEntry = cache.accounts.find(last);
  if (lastEntry != cache.accounts.end()) {
    kept.emplace_back(
        Jy::PureString(lastEntry->first.data(), static_cast<std::int32_t>(lastEntry->first.size())),
        &lastEntry->second);
  }
  // The last-used entry goes first, so when kept fills at kMaxCachedAccounts it is never the one
  // dropped; map order by key picks the rest.
  for (auto it = cache.accounts.begin();
       it != cache.accounts.end() && static_cast<std::int32_t>(kept.size()) < kMaxCachedAccounts; ++it) {
    if (it == lastEntry) continue;
    kept.emplace_back(Jy::PureString(it->first.data(), static_cast<std::int32_t>(it->first.size())),
                      &it->second);
  }
  // 1 version byte, 1 count byte, plus the last id's length byte and text; each account adds 1+8+1
  // bytes plus its two texts, e.g. key "ab" and password "xyz" add 2+3+10=15.
  std::int32_t size = 3 + CutText(cache.lastAuthID, 255).length;
  for (const auto& [key, info] : kept)
    size += CutText(key, 255).length + CutText(info->UserPassword, 255).length + 10;
  PPtr<WriteBuffer> buffer = new WriteBuffer(size);
  buffer->WriteUInt8(kCacheVersion);
  buffer->WriteUInt8(static_cast<std::uint8_t>(kept.size()));
  for (const auto& [key, info] : kept) {
    buffer->WriteJyString1L(key);
    buffer->WriteUInt64(info->UserID);
    buffer->WriteJyString1L(info->UserPassword);
  }
  // Written after the accounts; LoadUserInfoCache reads it only when the version byte is at least
  // 2.
  buffer->WriteJyString1L(cache.lastAuthID);
  return PPtr<DataBuffer>(buffer.Get());
}

void GameServerConnection::LoadUserInfoCache(ReadBuffer& data) {
  UserInfoCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  // Shorter than the version and count bytes: nothing is loaded.
  if (data.GetRemaining() < 2) return;
  const std::uint8_t version = data.ReadUInt8();
  const std::int32_t count = data.ReadUInt8();
  std::int32_t read = 0;
  for (; read < count; ++read) {
    // Each check stops before a field that cannot start: a key needs its length byte, then 8 id
    // bytes and a password length byte (9).
    if (data.GetRemaining() < 1) break;
    const Jy::PureString key = data.ReadJyString1L();
    if (data.GetRemaining() < 9) break;
    const std::uint64_t userID = data.ReadUInt64();
    const Jy::PureString password = data.ReadJyString1L();
    // A password cut short by the end of the content is damage, not data.
    if (data.GetPosition() > data.GetLength()) break;
    // Accounts read before any damage stay loaded; a key already in the cache is overwritten.
    GameServerUserInfo& info = cache.accounts[Key(key)];
    info.UserID = userID;
    info.UserPassword = password;
  }
  // The last auth id is read only after every counted account was read, so a damaged list keeps
  // the previous lastAuthID.
  if (read == count && version >= 2 && data.GetRemaining() >= 1) {
    const Jy::PureString last = data.ReadJyString1L();
    if (data.GetPosition() <= data.GetLength()) cache.lastAuthID = last;
  }
}

// ----------------------------------------------------------------------------- sys ids

bool GameServerConnection::SetSysID(std::int32_t index, const Jy::PureString& id) {
  if (index < 0 || index >= kSysIDCount) return false;
  // Stored as the MD5 hex of the id; an empty id stores an empty digest.
  const Jy::String digest = id.length > 0 ? Md5Hex(id) : Jy::String();
  SetSysIDDigest(index, digest);
  return true;
}

void GameServerConnection::SetSysIDDigest(std::int32_t slot, const Jy::PureString& digest) {
  if (slot < 0 || slot >= kSysIDCount) return;
  // mSysIDVersion rises only on a real change; setting the same digest again leaves it.
  if (digest != mSysIDs[slot]) {
    mSysIDs[slot] = digest;
    ++mSysIDVersion;
  }
}

Jy::PureString GameServerConnection::GetSysID(std::int32_t index) const {
  // Out of range gives an empty text, not the null view.
  if (index < 0 || index >= kSysIDCount) return Jy::PureString("");
  return mSysIDs[index];
}

// ------------------------------------------------------------------------------ messages

PPtr<WriteBuffer> GameServerConnection::CreateSendBuffer(char letter, std::int32_t payloadSize) {
  if (mTCPChannel.IsNull() || payloadSize < 0) return PPtr<WriteBuffer>();
  // One message is one frame: what no frame can carry (its length counts
  // the padding of up to one cipher block) is not made.
  if (payloadSize + 1 > kMaxMessageSize) return PPtr<WriteBuffer>();
  // One extra byte for the channel letter written first; e.g. a 1-byte keep-alive asks the channel
  // for 2.
  PPtr<WriteBuffer> buffer = mTCPChannel->CreateSendBuffer(payloadSize + 1);
  if (!buffer.IsNull()) buffer->WriteUInt8(static_cast<std::uint8_t>(letter));
  return buffer;
}

void GameServerConnection::Send(WriteBuffer& buffer) {
  // Stamped even without a channel, which postpones the next keep-alive.
  mLastSendTime = Time::GetSeconds();
  if (!mTCPChannel.IsNull()) mTCPChannel->Send(buffer);
}

void GameServerConnection::SendKeepAliveMsg() {
  PPtr<WriteBuffer> buffer = CreateSendBuffer('U', 1);
  if (buffer.IsNull()) {
    // With no buffer the send time is still advanced, so CheckConnection does not retry the
    // keep-alive on every check.
    mLastSendTime = Time::GetSeconds();
    return;
  }
  buffer->WriteUInt8(UserKeepAlive);
  Send(*buffer);
}

void GameServerConnection::SendDisconnectMsg() {
  // Skipped below Connected in the state ordering.
  if (mTCPChannel.IsNull() || mState < eGameServerConnectionState::Connected) return;
  PPtr<WriteBuffer> buffer = CreateSendBuffer('U', 1);
  if (buffer.IsNull()) return;
  buffer->WriteUInt8(UserDisconnect);
  Send(*buffer);
}

void GameServerConnection::SendSignoutMsg() {
  if (mTCPChannel.IsNull() || mState < eGameServerConnectionState::Connected) return;
  PPtr<WriteBuffer> buffer = CreateSendBuffer('U', 1);
  if (buffer.IsNull()) return;
  buffer->WriteUInt8(UserSignout);
  Send(*buffer);
}

void GameServerConnection::HandleReceivedData(PPtr<TCPChannelBase> channel, ReadBuffer& data) {
  (void)channel;
  // Any frame, even an empty one, counts as a sign of life for the silence limit.
  mLastReceiveTime = Time::GetSeconds();
  // The letter alone is a whole message: an empty one for that channel.
  if (data.GetRemaining() < 1) return;
  const char letter = static_cast<char>(data.ReadUInt8());
  // The first channel with that letter gets the rest of the frame; an unknown letter is dropped.
  for (std::int32_t i = 0; i < mChannels.count; ++i) {
    if (mChannels.items[i]->GetLetter() == letter) {
      mChannels.items[i]->OnDataReceived(data);
      return;
    }
  }
}

bool GameServerConnection::AwaitsAnswer() const {
  // True if any channel awaits a reply; the TCP channel asks this through its delegate.
  for (std::int32_t i = 0; i < mChannels.count; ++i)
    if (mChannels.items[i]->AwaitsAnswer()) return true;
  return false;
}

// ----------------------------------------------------------------------- link checking

bool GameServerConnection::CheckConnection(double dt) {
  if (LinkWorks()) {
    const double now = Time::GetSeconds();
    // More than kKeepAliveAfter seconds since the last send sends a keep-alive 'U' message.
    if (now - mLastSendTime > kKeepAliveAfter) SendKeepAliveMsg();
    // Nothing received for kSilenceLimit seconds is treated as a timeout.
    if (now - mLastReceiveTime > kSilenceLimit) {
      HandleConnectionError(GSErrorTimeout, dt, Jy::PureString());
      return false;
    }
    return true;
  }
  if (!mTCPChannel.IsNull()) {
    // The TLS layer's own words ("certificate verify failed: ...") say why
    // far better than the channel's error name alone.
    Jy::String details(Jy::PureString(GetTCPDetailedErrorName(mTCPChannel->GetDetailedError())));
    const Jy::String layer = mTCPChannel->GetLayerErrorText();
    if (layer.length > 0) {
      // Formats from a copy, since details is also the target; error name X and layer text Y
      // become "X: Y".
      details.format("%n: %n", Jy::String(details), layer);
      // A refused certificate is for the player to see, not a passing
      // network fault; once, though the connection is tried again and again.
      warnRefusal("game server %n: %n", mGameServerURL, layer);
    }
    HandleConnectionError(GSErrorNotConnected, dt, details);
    return false;
  }
  // No channel at all: a plain not-connected error.
  HandleConnectionError(GSErrorNotConnected, dt, Jy::PureString());
  return false;
}

void GameServerConnection::HandleConnectionError(std::int32_t code, double dt,
                                                 const Jy::PureString& details) {
  if (dt > kLongPause) {
    // After a long pause (back from the background) the link is gone for a
    // known reason: no report, the last error again, and a fresh start.
    ErrorEvent.Trigger(mLastErrorCode);
    // true lets StepIdle reconnect on its own.
    Disconnect(true);
    return;
  }
  mLastErrorCode = code;
  // The awaited report's outcome decides the error raised in StepCheckingInternetConnection.
  CancelWait(true);
  JY_LOG(log_app, Jy::logInfo, "Game server: connection error %n (%n) while %n%n%n", code, GetGSErrorName(code),
         GetInternalConnectionStateName(mInternalState), details.length > 0 ? ": " : "", details);
  // Empty details are replaced by the internal state's name.
  StartErrorReport(Jy::PureString("Connection"), code,
                   details.length > 0 ? details : GetInternalConnectionStateName(mInternalState), true);
  SetInternalState(eInternalConnectionState::CheckingInternetConnection);
}

void GameServerConnection::StartErrorReport(const Jy::PureString& operation, std::int32_t code,
                                            const Jy::PureString& details, bool await) {
  PPtr<Process> report = ReportError(operation, code, details, this);
  // Unawaited reports are not kept; only an awaited one is stored in mErrorReport and waited on.
  if (!await) return;
  mErrorReport = report;
  if (!report.IsNull()) {
    WaitForProcess(report.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                   eSubProcessFinishTask::Cancel);
  }
}

void GameServerConnection::OnGamePaused() {
  // Back from the background both delays restart at kFirstDelay; reconnecting waits one delay,
  // signing in none.
  mReconnectDelay = kFirstDelay;
  mSigninDelay = kFirstDelay;
  mReconnectCountdown = kFirstDelay;
  mSigninCountdown = 0.0;
}

bool GameServerConnection::Grow(double& delay, double& countdown, double dt) {
  // Still counting down: not due yet.
  if (countdown > 0.0) {
    countdown -= dt;
    return false;
  }
  // Each due call multiplies the delay by a random 1 to 2 while it is below kDelayCap, so a delay
  // of 1 s may become 1.5 s, then 2.7 s, and can end below twice the cap.
  if (delay < kDelayCap) delay *= DefaultRandom::Get()->GetFloat32(1.0f, 2.0f);
  // The countdown restarts from the new delay and the caller acts now.
  countdown = delay;
  return true;
}

bool GameServerConnection::ShouldReconnect(double dt) {
  // No reconnect after Disconnect(false) or without an address; no network also waits, without
  // using up the countdown.
  if (!mReconnectAllowed || mGameServerURL.length == 0) return false;
  if (Online::Get()->GetNetworkType() == NetworkType::None) return false;
  return Grow(mReconnectDelay, mReconnectCountdown, dt);
}

bool GameServerConnection::LinkWorks() const {
  // A channel that failed still works for the step it needs to stop.
  return !mTCPChannel.IsNull() && mTCPChannel->Process::GetState() == eProcessState::Work &&
         !mTCPChannel->HasError();
}

bool GameServerConnection::ShouldSignin(double dt) {
  // Sign-in pacing counts down only while the link works.
  if (!LinkWorks()) return false;
  return Grow(mSigninDelay, mSigninCountdown, dt);
}

void GameServerConnection::UpdateUserAuthID() {
  // Auth types without a metric slot (kMetricSYSIDNone or above) store no digest.
  const std::int32_t slot = MetricSYSIDFromAuthType(mAuthType);
  if (slot < kMetricSYSIDNone) SetSysIDDigest(slot, Md5Hex(mAuthID));
  SetUserInfo(mAuthID, mUserID, mUserPassword);
  PPtr<DataBuffer> content = SaveUserInfoCache();
  // The file holds the server's passwords: only the user may read it.
  mCacheSaveJob = new SaveFileToCacheJob(Jy::PureString(kCacheFileName), content, eFileSecurityEncrypted,
                                         eFileSaveOwnerOnly);
  mCacheSaveJob->Start(Jy::PureString("Default"));
}

// --------------------------------------------------------------------- process phases

bool GameServerConnection::OnStart(double) {
  if (mStartStep == 0) {
    // Step 0 starts the encrypted account-cache load and returns false; the following call, at
    // step 1, reads the result.
    mCacheLoadJob = new LoadFileFromCacheJob(Jy::PureString(kCacheFileName), eFileSecurityEncrypted, false);
    mStartStep = 1;
    // A missing file is no error of the connection.
    WaitForJob(mCacheLoadJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
               eSubProcessFinishTask::Nothing);
    return false;
  }
  ClearError();
  // A missing or unreadable file leaves the cache as it was.
  if (!mCacheLoadJob.IsNull() && !mCacheLoadJob->GetResult().IsNull()) {
    ReadBuffer content(mCacheLoadJob->GetResult().Get());
    LoadUserInfoCache(content);
    // Credentials given before the accounts were read find theirs now.
    if (mLoginAllowed && (mUserID == 0 || mUserPassword.length == 0))
      GetUserInfo(mAuthID, mUserID, mUserPassword);
    // Without login the last signed-in account is prefilled, as the first Connect overload does.
    if (!mLoginAllowed && mUserID == 0) GetUserInfo(GetLastUserAuthID(), mUserID, mUserPassword);
  }
  mCacheLoadJob.Set(nullptr);
  // Start is done; OnWork takes over with whatever internal state Connect set.
  return true;
}

bool GameServerConnection::OnWork(double dt) {
  switch (mInternalState) {
    case eInternalConnectionState::Idle:
      StepIdle(dt);
      break;
    case eInternalConnectionState::Connecting:
      StepConnecting();
      break;
    case eInternalConnectionState::SettingTitleID:
      StepSettingTitleID(dt);
      break;
    case eInternalConnectionState::SettingTitleIDFinished:
      StepSettingTitleIDFinished();
      break;
    case eInternalConnectionState::Connected:
      StepConnected(dt);
      break;
    case eInternalConnectionState::Registering:
      StepRegistering();
      break;
    case eInternalConnectionState::Registered:
      StepRegistered();
      break;
    case eInternalConnectionState::Signingin:
      StepSigningin();
      break;
    case eInternalConnectionState::Signedin:
      StepSignedin();
      break;
    case eInternalConnectionState::Working:
      StepWorking(dt);
      break;
    case eInternalConnectionState::CheckingInternetConnection:
      StepCheckingInternetConnection();
      break;
    case eInternalConnectionState::Disconnecting:
      StepDisconnecting();
      break;
    case eInternalConnectionState::Disconnected:
      StepDisconnected();
      break;
    default:
      // An unknown state disconnects with reconnect allowed.
      Disconnect(true);
      break;
  }
  // The connection lives for the whole run.
  return false;
}

bool GameServerConnection::OnStop(double) {
  // Told to the server first, while the channel may still be up.
  SendDisconnectMsg();
  SetInternalState(eInternalConnectionState::Idle);
  SetState(eGameServerConnectionState::Disconnected);
  // One awaited child per call.
  if (!mRegisterProcess.IsNull() && StopProcessAndWait(mRegisterProcess.Get())) return false;
  if (!mSigninProcess.IsNull() && StopProcessAndWait(mSigninProcess.Get())) return false;
  if (!mTCPChannel.IsNull() && StopProcessAndWait(mTCPChannel.Get())) return false;
  // The pause handler is removed only after every child has stopped.
  ListenToPause(false);
  return true;
}

// ------------------------------------------------------------------------------- steps

void GameServerConnection::StepIdle(double dt) {
  // Idle reconnects on its own only through ShouldReconnect's growing delay.
  ClearError();
  if (ShouldReconnect(dt)) SetInternalState(eInternalConnectionState::Connecting);
}

void GameServerConnection::StepConnecting() {
  // Reconnecting is allowed again once a connect is under way.
  mReconnectAllowed = true;
  // Reset so the silence limit counts from this connect, not from the last link.
  mLastReceiveTime = Time::GetSeconds();
  SetState(eGameServerConnectionState::Connecting);
  if (!mTCPChannel.IsNull()) {
    // The old channel is detached from this object before it is cancelled, so its late frames do
    // not reach the new state.
    mTCPChannel->SetReceiveHandler(TCPReceiveHandler());
    mTCPChannel->SetAnswerAwaited(TCPAnswerAwaited());
    CancelProcess(mTCPChannel);
  }
  mTCPChannel = new DefaultTCPChannel(mGameServerURL, mConnectionType, PacketFramed);
  mTCPChannel->SetReceiveHandler(
      TCPReceiveHandler::create<GameServerConnection, &GameServerConnection::HandleReceivedData>(*this));
  mTCPChannel->SetAnswerAwaited(
      TCPAnswerAwaited::create<GameServerConnection, &GameServerConnection::AwaitsAnswer>(
          static_cast<const GameServerConnection&>(*this)));
  // Made a child, and the title-id step follows the channel's startup.
  AddChild(mTCPChannel.Get());
  SetInternalState(eInternalConnectionState::SettingTitleID);
  WaitForProcessStartup(mTCPChannel.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                        eSubProcessFinishTask::Cancel);
}

void GameServerConnection::StepSettingTitleID(double dt) {
  // Both the working link and the sign-in pacing must allow it; a failed link goes through
  // HandleConnectionError.
  if (!CheckConnection(dt) || !ShouldSignin(dt)) return;
  mSetTitleIDProcess = new GameServerSetTitleIDProcess(this, mTitleID);
  SetInternalState(eInternalConnectionState::SettingTitleIDFinished);
  WaitForProcess(mSetTitleIDProcess.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
}

void GameServerConnection::StepSettingTitleIDFinished() {
  PPtr<GameServerSetTitleIDProcess> process = mSetTitleIDProcess;
  // The local reference keeps the process readable after its release.
  ReleaseUserProcess(mSetTitleIDProcess);
  if (process.IsNull()) {
    SetInternalState(eInternalConnectionState::SettingTitleID);
    return;
  }
  // A title-id failure raises its code and retries the title id, paced by the sign-in delay.
  if (process->HasError()) {
    const std::int32_t code = process->GetErrorCode();
    ClearError();
    StartErrorReport(Jy::PureString("SetTitleID"), code, Jy::PureString(), false);
    ErrorEvent.Trigger(code);
    SetInternalState(eInternalConnectionState::SettingTitleID);
    return;
  }
  mLocation = process->GetLocation();
  mParameterSeed = process->GetParameterSeed();
  mTitleReplyText.set(process->GetReplyText());
  // A good title id resets both backoffs; sign-in may be tried at once (countdown 0).
  mReconnectDelay = kFirstDelay;
  mReconnectCountdown = kFirstDelay;
  mSigninDelay = kFirstDelay;
  mSigninCountdown = 0.0;
  SetInternalState(eInternalConnectionState::Connected);
}

void GameServerConnection::StepConnected(double dt) {
  // The link check also sends keep-alives while waiting here.
  if (!CheckConnection(dt)) return;
  mReconnectDelay = kFirstDelay;
  mReconnectCountdown = kFirstDelay;
  // Without login or valid info the link stays at Connected and is only watched.
  if (!mLoginAllowed || !IsLoginInfoValid()) {
    SetState(eGameServerConnectionState::Connected);
    return;
  }
  SetState(eGameServerConnectionState::SigningIn);
  if (ShouldSignin(dt)) {
    // A known user id signs in; without one an account is registered first.
    SetInternalState(mUserID != 0 ? eInternalConnectionState::Signingin
                                  : eInternalConnectionState::Registering);
  }
}

void GameServerConnection::StepRegistering() {
  // Login info may have been withdrawn since Connected chose this step.
  if (!mLoginAllowed || !IsLoginInfoValid()) {
    SetInternalState(eInternalConnectionState::Connected);
    return;
  }
  SetState(eGameServerConnectionState::SigningIn);
  GameServerRegisterRequest request;
  request.titleID = mTitleID;
  request.userName = mUserName;
  request.authType = mAuthType;
  request.authID = mAuthID;
  request.authPassword = mAuthPassword;
  request.uniqueIDs = mUniqueIDs;
  request.clientFlag = mClientFlag;
  mRegisterProcess = new GameServerRegisterProcess(this, request);
  SetInternalState(eInternalConnectionState::Registered);
  WaitForProcess(mRegisterProcess.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
}

void GameServerConnection::StepRegistered() {
  PPtr<GameServerRegisterProcess> process = mRegisterProcess;
  ReleaseUserProcess(mRegisterProcess);
  if (process.IsNull() || process->HasError()) {
    const std::int32_t code = process.IsNull() ? GSErrorNotConnected : process->GetErrorCode();
    ClearError();
    StartErrorReport(Jy::PureString("Register"), code, Jy::PureString(), false);
    ErrorEvent.Trigger(code);
    // Refused credentials or a disabled account stop further attempts until Connect allows login
    // again.
    if (code == GSErrorAuthenticationFailed || code == GSErrorDisabled) mLoginAllowed = false;
    SetInternalState(eInternalConnectionState::Connected);
    return;
  }
  // The new account signs in on the next OnWork.
  mUserID = process->GetUserID();
  mUserPassword = process->GetUserPassword();
  SetInternalState(eInternalConnectionState::Signingin);
}

void GameServerConnection::StepSigningin() {
  SetState(eGameServerConnectionState::SigningIn);
  GameServerSigninRequest request;
  request.titleID = mTitleID;
  request.titleVersion = mTitleVersion;
  request.userID = mUserID;
  request.userPassword = mUserPassword;
  request.userName = mUserName;
  request.authID = mAuthID;
  request.metricVersion = mMetricVersion;
  request.signinAuthType = mSigninAuthType;
  request.clientFlag = mClientFlag;
  request.forceEnabled = mForceEnabled;
  mSigninProcess = new GameServerSigninProcess(this, request);
  SetInternalState(eInternalConnectionState::Signedin);
  WaitForProcess(mSigninProcess.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
}

void GameServerConnection::StepSignedin() {
  PPtr<GameServerSigninProcess> process = mSigninProcess;
  ReleaseUserProcess(mSigninProcess);
  // A missing process counts as not connected; a process without error counts as success.
  const std::int32_t code =
      process.IsNull() ? GSErrorNotConnected : (process->HasError() ? process->GetErrorCode() : GSErrorOK);
  ClearError();
  // The auth id reaches telemetry only as its MD5 hex.
  if (gTelemetryHook != nullptr) {
    gTelemetryHook->OnSigninAttempt(static_cast<std::int64_t>(mAuthType), Md5Hex(mAuthID),
                                    GetGSErrorName(code));
  }
  if (code != GSErrorOK) StartErrorReport(Jy::PureString("Signin"), code, Jy::PureString(), false);
  switch (code) {
    case GSErrorOK:
      // Saves the account and the sys id digest before anything else.
      UpdateUserAuthID();
      SetState(eGameServerConnectionState::SignedIn);
      mForceEnabled = false;
      // The name the server returns replaces the one sent.
      mUserName = process->GetUserName();
      mSigninReplyByte = process->GetReplyByte();
      mSigninDelay = kFirstDelay;
      mSigninCountdown = kFirstDelay;
      // The first working check comes one interval later.
      mWorkingWait = kWorkingCheckInterval;
      SetInternalState(eInternalConnectionState::Working);
      break;
    case GSErrorNotRegistered:
      // Not registered: the stored account is dropped and, like a refused one, registered anew
      // when an auth id is known.
      mUserID = 0;
      mUserPassword = Jy::PureString();
      [[fallthrough]];
    case GSErrorAuthenticationFailed:
      if (mAuthID.length > 0) {
        // A fresh account is registered for the same auth id.
        mUserID = 0;
        mUserPassword = Jy::PureString();
        SetInternalState(eInternalConnectionState::Registering);
      } else {
        // Without an auth id nothing can be registered, so login is turned off.
        mLoginAllowed = false;
        SetInternalState(eInternalConnectionState::Connected);
        ErrorEvent.Trigger(GSErrorAuthenticationFailed);
      }
      break;
    case GSErrorPlatformMismatch:
    case GSErrorTooManyConnections:
    case GSErrorDisabled:
      // These end the link with no automatic reconnect.
      Disconnect(false);
      ErrorEvent.Trigger(code);
      break;
    default:
      // Any other error returns to Connected, where sign-in is retried under the sign-in delay.
      ErrorEvent.Trigger(code);
      SetInternalState(eInternalConnectionState::Connected);
      break;
  }
}

void GameServerConnection::StepWorking(double dt) {
  // Checked once a second; a step after a long pause is checked at once, so
  // that the pause is seen as one.
  mWorkingWait -= dt;
  if (mWorkingWait > 0.0 && dt <= kLongPause) return;
  mWorkingWait = kWorkingCheckInterval;
  // Result unused: a failure has already moved the state through HandleConnectionError.
  CheckConnection(dt);
}

void GameServerConnection::StepCheckingInternetConnection() {
  // A failed error report is read as no internet; otherwise the error that led here is raised.
  const bool reportFailed = !mErrorReport.IsNull() && mErrorReport->HasError();
  const std::int32_t code = reportFailed ? GSErrorNoInternetConnection : mLastErrorCode;
  mErrorReport.Set(nullptr);
  ClearError();
  ErrorEvent.Trigger(code);
  // Reconnecting stays allowed, so StepIdle tries again after its delay.
  Disconnect(true);
}

void GameServerConnection::StepDisconnecting() {
  // User processes are cancelled and unlinked before the channel goes.
  CancelUserProcess(mSetTitleIDProcess);
  CancelUserProcess(mRegisterProcess);
  CancelUserProcess(mSigninProcess);
  SetInternalState(eInternalConnectionState::Disconnected);
  if (!mTCPChannel.IsNull()) {
    PPtr<DefaultTCPChannel> channel = mTCPChannel;
    // Cleared before stopping so no other step uses the stopping channel; the local reference
    // keeps it for the stop.
    mTCPChannel.Set(nullptr);
    channel->SetReceiveHandler(TCPReceiveHandler());
    channel->SetAnswerAwaited(TCPAnswerAwaited());
    StopProcessAndWait(channel.Get());
  }
}

void GameServerConnection::StepDisconnected() {
  SetInternalState(eInternalConnectionState::Idle);
  // Idle waits one full reconnect delay before trying again.
  mReconnectCountdown = mReconnectDelay;
  SetState(eGameServerConnectionState::Disconnected);
}

}  // namespace PlatformLib
