/*
 * Keeps the game's telemetry state (queued event packets, per-user parameter and state values,
 * event counters) on an encrypted cache file and sends the send queue's head packet over a
 * game-server channel, one packet at a time, until the server acknowledges it. GetProgramService
 * builds the service and its channel once. OnStart reads the state file, then the stored
 * configuration, in numbered steps. OnWork then polls the link, follows user changes, emits forced
 * state events, sends data and asks for configuration. OnStop saves, flushes and saves again. All
 * shared data is GameServerTelemetry's state record, taken under its lock, and a save is allowed
 * only once the stored state has been loaded or given up.
 */
#include "telemetry/GameServerTelemetryService.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "online/GameServer.h"
#include "online/GameServerTime.h"
#include "jy/core/EngineClock.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/Time.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/io/MD5.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/ProcessManager.h"
#include "platformlib/system/System.h"
#include "telemetry/GameServerTelemetryParameters.h"

namespace PlatformLib {

namespace {

// The clock that every countdown, ack time and config request time in the service is measured
// against, in seconds as a double.
double Now() { return Time::GetSeconds(); }

// User IDs go into events as text through this, so the full 64-bit value is kept.
Jy::String Decimal(std::uint64_t value) {
  Jy::String text;
  text.format("%n", value);
  return text;
}

// A float parameter's seconds rounded to whole ones; a value no period can
// be (negative, not finite, beyond a year of seconds) keeps the fallback.
std::int32_t Seconds(const Jy::PureString& name, std::int32_t fallback) {
  // A missing parameter or one of another type yields the fallback. Otherwise the value is rounded
  // half up, so 4.4 gives 4 and 4.5 gives 5.
  GameServerParameterBase* parameter = GameServerTelemetry::GetParameter(name);
  if (parameter == nullptr || parameter->GetType() != GameServerParameterBase::kTypeFloat) return fallback;
  const float value = static_cast<GameServerFloatParameter*>(parameter)->Get();
  if (!std::isfinite(value) || value < 0.0f || value > 31536000.0f) return fallback;
  return static_cast<std::int32_t>(value + 0.5f);
}

// An integer parameter, clamped to what the service can carry.
std::int64_t Integer(const Jy::PureString& name, std::int64_t fallback, std::int64_t low, std::int64_t high) {
  // A missing or wrong-typed parameter returns the fallback as it is, without clamping. A present
  // one is clamped, so with a range of 0 to 100 a value of 250 yields 100 and -3 yields 0.
  GameServerParameterBase* parameter = GameServerTelemetry::GetParameter(name);
  if (parameter == nullptr || parameter->GetType() != GameServerParameterBase::kTypeInt) return fallback;
  const std::int64_t value = static_cast<GameServerIntParameter*>(parameter)->Get();
  return value < low ? low : value > high ? high : value;
}

// The system path is a pointer and a length, not a terminated string, so both are used to build
// the std::string.
std::string CachePath(const char* name) {
  const auto path = Singleton<System>::Get()->GetExternalCacheFilePath(Jy::PureString(name));
  return std::string(path.data, static_cast<std::size_t>(path.length));
}

bool CacheFileExists(const char* name) {
  std::error_code error;
  // The error_code overload reports a failing check as false instead of throwing.
  return std::filesystem::exists(CachePath(name), error);
}

// Every queued packet, oldest first, through a copy (the queue has no
// mutable walk); visit may change each.
template <class F>
void RewriteQueue(TelemetryStateSection::PacketQueue& queue, F&& visit) {
  // Every packet is popped into a vector, visited in order, and pushed back. The queue ends in its
  // old order, and index 0 is the packet that was at the front.
  std::vector<TelemetryDataSectionClient> packets;
  TelemetryDataSectionClient packet;
  while (queue.Pop(packet)) packets.push_back(packet);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    visit(i, packets[i]);
    queue.Push(packets[i]);
  }
}

}  // namespace

// ------------------------------------------------------------------------------ construction

GameServerTelemetryService::GameServerTelemetryService(TelemetryLink* link)
    : Service(Jy::PureString("GameServerTelemetry"), true),
      mLink(link),
      mLastAckTime(Now()),
      mLastConfigRequestTime(Now()) {
  // Going to the background runs OnGamePaused, which saves and briefly flushes the queue.
  mBackgroundHandler.Register(
      Singleton<System>::Get()->OnBackground,
      EventDelegate<void()>::create<GameServerTelemetryService, &GameServerTelemetryService::OnGamePaused>(
          *this));
  {
    // MakeCurrentUser touches the shared state record, so it runs under the telemetry lock. User 0
    // stands for no signed-in user until the link reports one.
    ScopeLock guard(GameServerTelemetry::GetLock());
    MakeCurrentUser(0);
  }
  // The queue limits and timeouts take the registered parameters' values before any start step
  // runs.
  UpdateParameters();
}

GameServerTelemetryService::~GameServerTelemetryService() = default;

GameServerTelemetryService* GameServerTelemetryService::GetProgramService() {
  struct Program {
    Program() {
      // The service is made first with no link. The channel needs the service pointer, and SetLink
      // then closes the loop, so both point at each other before Start.
      service = new GameServerTelemetryService(nullptr);
      channel = new GameServerTelemetryChannel(&GameServer::Get()->GetConnection(), service.Get());
      service->SetLink(channel.Get());
      // The file jobs used by OnStart need the job manager, so the service depends on it before it
      // starts.
      service->DependsOn(JobManager::Get());
      service->Start();
    }
    PPtr<GameServerTelemetryService> service;
    PPtr<GameServerTelemetryChannel> channel;
  };
  // A function-local static is built once, on the first call, even when several threads call at
  // once. Service and channel then live until program exit.
  static Program program;
  return program.service.Get();
}

namespace {

// Sleeps on the engine's real clock, not the game clock.
void SleepRealTime(double seconds) { Jy::EngineClock::realClock().sleep(Jy::BigTime::fromSeconds(seconds)); }

// The wait StopAtExit uses while an acknowledgement is outstanding; SetRealWait replaces it.
GameServerTelemetryService::RealWait gRealWait = &SleepRealTime;

}  // namespace

// A null wait restores the real-clock sleep. The previous wait is returned so a caller can put it
// back.
GameServerTelemetryService::RealWait GameServerTelemetryService::SetRealWait(RealWait wait) {
  const RealWait previous = gRealWait;
  gRealWait = wait != nullptr ? wait : &SleepRealTime;
  return previous;
}

void GameServerTelemetryService::StopAtExit() {
  // A service that never got as far as reading its state file, and has no read pending, has
  // nothing to save, so it is left alone.
  if (mStep < 2 && !mStateLoadPending) return;
  // A restartable service would start again once stopped.
  SetRestartable(false);
  Stop();
  constexpr double kRound = 0.01;
  // The stop flush time in 10 ms rounds: a kStopFlushSeconds of 3 would give 300 rounds on the
  // real clock, plus twice the pause flush rounds of ordinary sleeps.
  const std::int32_t realRounds = static_cast<std::int32_t>(kStopFlushSeconds / kRound);
  std::int32_t waited = 0;
  for (std::int32_t round = 0; round < 2 * kPauseFlushRounds + realRounds; ++round) {
    // Each round drives the process manager, which runs the stop steps of OnStop. The loop ends as
    // soon as the service reports Stopped or Finished.
    gProcessManager.Update();
    const eProcessState state = GetState();
    if (state == eProcessState::Stopped || state == eProcessState::Finished) return;
    // Only rounds spent awaiting an ack use the replaceable real wait, and no more than realRounds
    // of them; every other round is a plain 10 ms sleep.
    if (mAwaitingAck && waited < realRounds) {
      ++waited;
      gRealWait(kRound);
    } else {
      Jy::sleep(Jy::BigTime::fromSeconds(kRound));
    }
  }
}

bool GameServerTelemetryService::Online() const {
  const eGameServerConnectionState state = LinkState();
  // Connecting and signing in do not count: data and config requests go out only on a connected or
  // signed-in link.
  return state == eGameServerConnectionState::Connected || state == eGameServerConnectionState::SignedIn;
}

eGameServerConnectionState GameServerTelemetryService::LinkState() const {
  // No link reads as disconnected, so every send path stays idle until SetLink.
  return mLink != nullptr ? mLink->GetLinkState() : eGameServerConnectionState::Disconnected;
}

TelemetryUserStateSection& GameServerTelemetryService::UserEntry(std::uint64_t userID) {
  // Finds the user's entry, or inserts one and stamps it with the ID. Repeated calls for one ID
  // keep returning the same entry.
  TelemetryStateSection::UserMap& users = GameServerTelemetry::GetMutableStateRecord().UserEntries();
  TelemetryUserStateSection* entry = users.FindValue(userID);
  if (entry == nullptr) {
    entry = &users[userID];
    entry->SetUserID(userID);
  }
  return *entry;
}

// The caller holds the telemetry lock. Packets made from here on carry this user and the link
// version cut to 16 bits; with no link the version is 0.
void GameServerTelemetryService::MakeCurrentUser(std::uint64_t userID) {
  UserEntry(userID).SetUserID(userID);
  mCurrentUserID = userID;
  GameServerTelemetry::SetPacketStamp(
      userID, static_cast<std::uint16_t>(mLink != nullptr ? mLink->GetLinkVersion() : 0));
}

bool GameServerTelemetryService::Pending() const {
  const TelemetryStateSection& state = GameServerTelemetry::GetStateRecord();
  // Work is pending when events sit in the event buffer not yet packed, or packets wait in the
  // send queue.
  return *state.GetEventNum() != 0 || !state.GetSendQueue()->IsEmpty();
}

void GameServerTelemetryService::UpdateParameters() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  // The queue limit stays between 0 and kMaxQueueKB, and the packet size between kMinPacketSize
  // and kMaxPacketSize. Without the parameters the library defaults stand.
  const std::int64_t queue =
      Integer("SQ_max_queue_size_kb", GameServerTelemetry::kMaxQueueSizeKB, 0, kMaxQueueKB);
  const std::int64_t packet =
      Integer("SQ_packet_size_b", GameServerTelemetry::kPacketSize, kMinPacketSize, kMaxPacketSize);
  GameServerTelemetry::SetLimits(static_cast<std::int32_t>(packet), static_cast<std::uint32_t>(queue));
  // Whole seconds: a 30 s send timeout, a daily forced state send (86400 s) and a 5 s resend delay
  // unless the parameters say otherwise.
  mSendTimeout = Seconds("SQ_send_timeout_sec", 30);
  mForcedStatePeriod = Seconds("Force_state_send_freq_sec", 86400);
  mResendDelay = Seconds("Resend_delay_sec", 5);
}

// --------------------------------------------------------------------------------- events

void GameServerTelemetryService::CreateSaveEvent(const Jy::PureString& reason) {
  // Records who is current, how many events and packets are held, the next event ID and why the
  // save happens. The event itself goes into the state being saved.
  ScopeLock guard(GameServerTelemetry::GetLock());
  const TelemetryStateSection& state = GameServerTelemetry::GetStateRecord();
  const Jy::String user = Decimal(mCurrentUserID);
  const std::int64_t events = *state.GetEventNum();
  const std::int64_t packets = state.GetSendQueue()->GetCount();
  const std::int64_t next = *state.GetNextEventID();
  GameServerTelemetry::CreateEvent("ME_SavingState", GSEParam(user), GSEParam(events), GSEParam(packets),
                                   GSEParam(next), GSEParam(reason));
}

void GameServerTelemetryService::CheckSendStates() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  // A period of 0 turns forced state sends off.
  if (!Online() || mForcedStatePeriod == 0) return;
  TelemetryUserStateSection& user = UserEntry(mCurrentUserID);
  const DateTime now = GameServerTime::Get()->GetUTCTime(true);
  const std::int64_t span = static_cast<std::int64_t>(
      std::llround(static_cast<double>(static_cast<float>(mForcedStatePeriod)) * 16777216.0));
  const std::int64_t due = user.GetLastForcedStateTime()->ToJyTime().value + span;
  // Not due until the stored last send time plus the period has passed in UTC.
  if (due > now.ToJyTime().value) return;
  // The time is stored before the events are made, so a repeated call in the same tick finds the
  // next due time in the future.
  user.SetLastForcedStateTime(now);
  for (std::int32_t i = 0; i < GameServerTelemetry::GetStateCount(); ++i)
    GameServerTelemetry::GetState(i)->CreateTelemetryEvent();
  GameServerTelemetry::ForEachParameter(
      [](GameServerParameterBase* parameter) { parameter->CreateTelemetryEvent(); });
}

void GameServerTelemetryService::HandleUserChange() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  const std::uint64_t previous = mCurrentUserID;
  // With no link the new user is 0, the signed-out case.
  const std::uint64_t next = mLink != nullptr ? mLink->GetLinkUserID() : 0;
  const Jy::String oldText = Decimal(previous);
  const Jy::String newText = Decimal(next);
  const std::int64_t fromNobody = previous == 0 ? 1 : 0;
  GameServerTelemetry::CreateEvent("ME_UserChanged", GSEParam(oldText), GSEParam(newText),
                                   GSEParam(fromNobody));
  // The outgoing user's parameter and state values are written into their own entry before the
  // current user switches, so they are not lost.
  SaveParamsAndStates();
  MakeCurrentUser(next);
  // Events waiting in the buffer are packed into the queue now, and UpdateEventGroups then gives
  // every packet with user 0 the new current user.
  GameServerTelemetry::AddEventsToSendQueue();
  UpdateEventGroups();
  LoadParamsAndStates();
  // Coming from no user, states are initialized for the first signed-in user. InitializeStates
  // does nothing for user 0.
  if (previous == 0) InitializeStates();
  // Config requests carry the user ID, and ProcessConfig drops a config meant for another user, so
  // the new user asks at once.
  if (Online()) SendConfigRequest();
}

void GameServerTelemetryService::UpdateEventGroups() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  const std::uint64_t user = mCurrentUserID;
  // While an ack is awaited the head packet is the one in flight; its sent bytes and group ID must
  // stay as they are for the ack to match.
  const bool skipHead = mAwaitingAck;
  RewriteQueue(GameServerTelemetry::GetMutableStateRecord().SendQueue(),
               [&](std::size_t index, TelemetryDataSectionClient& packet) {
                 if (index == 0 && skipHead) return;
                 // Only packets with no user (0) are claimed; packets already tied to a user keep
                 // it.
                 if (*packet.GetUserID() == 0) packet.SetUserID(user);
               });
}

void GameServerTelemetryService::OnNetworkTypeChanged(NetworkType, NetworkType current) {
  // Any type not listed, including no network, is reported as no connection.
  eGSConnectionType type = eGSConnectionTypeNone;
  switch (current) {
    case NetworkType::Wired:
      type = eGSConnectionTypeWired;
      break;
    case NetworkType::WiFi:
      type = eGSConnectionTypeWifi;
      break;
    case NetworkType::Mobile2G:
      type = eGSConnectionType2G;
      break;
    case NetworkType::Mobile3G:
      type = eGSConnectionType3G;
      break;
    case NetworkType::Mobile4G:
      type = eGSConnectionType4G;
      break;
    case NetworkType::MobileUnknown:
      type = eGSConnectionTypeMobileUnknown;
      break;
    default:
      break;
  }
  GameServerTelemetryDefaultStates::StateConnectionType()->Set(type);
}

void GameServerTelemetryService::OnGamePaused() {
  // The state is saved before any flush, so it is on disk even if the app is not resumed.
  CreateSaveEvent("PAUSE");
  Save();
  // With nothing pending, or a link at or below Connecting in the enum's order, there is no point
  // flushing.
  if (!Pending() || LinkState() <= eGameServerConnectionState::Connecting) return;
  // The main thread is held here: the flush must not outlast about 2 s.
  for (std::int32_t round = 0; round < kPauseFlushRounds && Pending(); ++round) {
    // A forced send goes out only when no ack is outstanding. The process manager update lets the
    // ack arrive, so each round can send the next packet.
    CheckSendData(true);
    gProcessManager.Update();
    Jy::sleep(Jy::BigTime::fromSeconds(0.01));
  }
  // The second save records what the flush got acknowledged, so those packets are not sent again.
  Save();
}

// ------------------------------------------------------------------------------ the channel

void GameServerTelemetryService::OnDataReceived(ReadBuffer& data) {
  // An empty message is dropped. The first byte picks the command, and unknown commands are
  // ignored.
  if (data.GetRemaining() < 1) return;
  const std::uint8_t command = data.ReadUInt8();
  if (command == TelemetryCommandData) {
    ProcessDataAck(data);
  } else if (command == TelemetryCommandConfig) {
    ProcessConfig(data, TitleConfigServer);
  }
}

void GameServerTelemetryService::CheckSendData(bool force) {
  ScopeLock guard(GameServerTelemetry::GetLock());
  const double now = Now();
  // The time since the last check runs both countdowns down even when this call then returns
  // early, so the resend delay passes while offline or busy.
  const double elapsed = now - mLastSendCheckTime;
  mLastSendCheckTime = now;
  mResendCountdown -= elapsed;
  if (!Online() || mLink->IsLinkSending() || mAwaitingAck || !Pending()) return;
  // A forced send skips the countdown and delay checks, but still waits for the link and any ack.
  if (force) {
    SendData();
    return;
  }
  // A gap longer than kLongGap, such as time spent suspended, restarts the send countdown at one
  // second instead of sending at once.
  if (elapsed > kLongGap) {
    mSendCountdown = 1.0;
    return;
  }
  mSendCountdown -= elapsed;
  const TelemetryStateSection::PacketQueue& queue = *GameServerTelemetry::GetStateRecord().GetSendQueue();
  if (mSendCountdown >= 0.0) return;
  // Events still only in the buffer are packed and sent only once the send timeout has passed
  // since the last ack. With the 30 s default and an ack 10 s ago they wait.
  if (queue.IsEmpty() && now - mLastAckTime <= mSendTimeout) return;
  if (!queue.IsEmpty()) {
    TelemetryStateSection::PacketQueue& head = GameServerTelemetry::GetMutableStateRecord().SendQueue();
    // A head already retried twice, or one held after an ack for another packet, waits for the
    // resend countdown.
    if ((*head.Front().GetRetryCount() >= 2 || mHoldHead) && mResendCountdown > 0.0) return;
  }
  SendData();
}

void GameServerTelemetryService::SendData() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  TelemetryStateSection::PacketQueue& queue = GameServerTelemetry::GetMutableStateRecord().SendQueue();
  // Buffered events are packed only when the queue is empty, so the oldest packet always goes
  // first.
  if (queue.IsEmpty()) GameServerTelemetry::AddEventsToSendQueue();
  if (queue.IsEmpty()) return;
  TelemetryDataSectionClient& head = queue.Front();
  // A packet with no events is dropped unsent; the next call handles the next one.
  if (*head.GetEventNum() == 0) {
    queue.Pop();
    return;
  }
  // Packets made before a user or link was known get the current user and link version now.
  if (*head.GetUserID() == 0) head.SetUserID(mCurrentUserID);
  if (*head.GetTelemetryVersion() == 0 && mLink != nullptr)
    head.SetTelemetryVersion(static_cast<std::uint16_t>(mLink->GetLinkVersion() & 0xFFFF));
  const std::int32_t size = static_cast<std::int32_t>(head.GetDataSize());
  // The two extra bytes hold the command and the state format before the packet's own bytes.
  PPtr<WriteBuffer> message(new WriteBuffer(size + 2));
  message->WriteUInt8(TelemetryCommandData);
  message->WriteUInt8(kStateFormat);
  head.Write(*message);
  if (mLink != nullptr) mLink->SendMessage(*message);
  // The packet stays at the head until an ack removes it. Until then no other send starts, and the
  // resend countdown restarts.
  mResendCountdown = mResendDelay;
  mAwaitingAck = true;
  mHoldHead = false;
}

void GameServerTelemetryService::ProcessDataAck(ReadBuffer& data) {
  ScopeLock guard(GameServerTelemetry::GetLock());
  // Any reply, accepting or not, ends the wait and refreshes the last ack time used by the send
  // timeout.
  mAwaitingAck = false;
  mLastAckTime = Now();
  if (data.GetRemaining() < 1) return;
  const std::uint8_t result = data.ReadUInt8();
  TelemetryStateSection::PacketQueue& queue = GameServerTelemetry::GetMutableStateRecord().SendQueue();
  if (result == 0) {
    // An acceptance without its four-byte group ID uses 0xFFFFFFFF, which removes the head only if
    // that is its ID.
    const std::uint32_t id = data.GetRemaining() >= 4 ? data.ReadUInt32() : 0xFFFFFFFFu;
    // Checked before FinishSend, which pops the matching head.
    const bool removed = !queue.IsEmpty() && *queue.Front().GetGroupID() == id;
    FinishSend(id);
    // An acceptance of some other packet leaves the head as it is; it goes
    // again after the resend delay, not at once in a loop at round-trip rate.
    if (!removed) {
      mResendCountdown = mResendDelay;
      mHoldHead = true;
    }
    return;
  }
  if (queue.IsEmpty()) return;
  TelemetryDataSectionClient& head = queue.Front();
  // A refused packet is retried with a raised count and a fresh hash, up to kMaxRetries, and then
  // dropped.
  if (*head.GetRetryCount() < kMaxRetries) {
    head.SetRetryCount(static_cast<std::uint8_t>(*head.GetRetryCount() + 1));
    head.SetSectionHash();
  } else {
    queue.Pop();
  }
}

void GameServerTelemetryService::FinishSend(std::uint32_t groupID) {
  ScopeLock guard(GameServerTelemetry::GetLock());
  TelemetryStateSection::PacketQueue& queue = GameServerTelemetry::GetMutableStateRecord().SendQueue();
  // Only a head with the matching group ID is removed, so a late or duplicate ack removes nothing.
  if (!queue.IsEmpty() && *queue.Front().GetGroupID() == groupID) queue.Pop();
}

// The MD5 digest is read as two little-endian 64-bit halves (bytes 0–7, then 8–15) that are summed
// with wraparound. A digest whose first byte is 1 and the rest 0 gives 1.
std::uint64_t GameServerTelemetryService::ConfigHash(const std::uint8_t* data, std::int32_t size) {
  MD5 md5;
  md5.CalcDigest(data, size);
  const unsigned char* digest = md5.GetDigest();
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (int i = 7; i >= 0; --i) {
    low = low << 8 | digest[i];
    high = high << 8 | digest[8 + i];
  }
  return low + high;
}

void GameServerTelemetryService::SendConfigRequest() {
  // The request holds the command, the request version, the user ID and the current config hash.
  WriteBuffer message(19);
  message.WriteUInt8(TelemetryCommandConfig);
  message.WriteUInt8(kConfigRequestVersion);
  message.WriteUInt64(mCurrentUserID);
  // Hash 0 tells the server no config is held yet; a known hash lets it reply with
  // kConfigUnchanged.
  message.WriteUInt64(mConfigSource != TitleConfigNone ? mConfigHash : 0);
  if (mLink != nullptr) mLink->SendMessage(message);
  // OnWork repeats the request once kConfigRequestInterval has passed since this time.
  mLastConfigRequestTime = Now();
}

void GameServerTelemetryService::ProcessConfig(ReadBuffer& data, eTitleConfigSource source) {
  if (data.GetRemaining() < 13) {
    // A one-byte server reply equal to kConfigUnchanged confirms the held config and marks it as
    // the server's. Any other short message is ignored.
    if (source == TitleConfigServer && data.GetRemaining() == 1 && data.ReadUInt8() == kConfigUnchanged)
      mConfigSource = TitleConfigServer;
    return;
  }
  if (source == TitleConfigServer) {
    // The server header is a version byte, the user ID and the payload length. An empty payload,
    // another user's config or a truncated one is dropped.
    data.ReadUInt8();
    const std::uint64_t user = data.ReadUInt64();
    const std::uint32_t length = data.ReadUInt32();
    if (length == 0 || user != mCurrentUserID || static_cast<std::uint32_t>(data.GetRemaining()) < length)
      return;
  }
  // The payload is every byte left in the message, for server replies and stored files alike.
  const std::int32_t size = data.GetRemaining();
  PPtr<DataBuffer> payload = data.Read(size);
  if (payload.IsNull()) return;
  mConfigPayload = payload;
  // The hash follows the received bytes even when they fail to parse, and those bytes are still
  // cached below.
  mConfigHash = ConfigHash(payload->GetData(), payload->GetLength());
  Serializer parsed;
  ReadBuffer text(payload.Get());
  // Only a config that parses replaces the held one and is applied.
  if (parsed.LoadFromConfigMemory(text)) {
    mTitleConfig = parsed;
    OnConfigChanged(source);
  }
  std::error_code error;
  // Every config received or loaded is rewritten to the encrypted cache and the plain legacy file
  // is removed. The cache copy is read first at the next start.
  std::filesystem::remove(CachePath(kLegacyConfigFile), error);
  PPtr<SaveFileToCacheJob> save(
      new SaveFileToCacheJob(Jy::PureString(kConfigCacheFile), payload, eFileSecurityEncrypted));
  save->Start(Jy::PureString("File"));
}

void GameServerTelemetryService::OnConfigChanged(eTitleConfigSource source) {
  ScopeLock guard(GameServerTelemetry::GetLock());
  RCOReference<TelemetryClientSection> client;
  // Only the first telemetry client section found counts. Without one nothing is applied and the
  // config source is unchanged.
  for (std::int32_t i = 0; i < mTitleConfig.GetCount() && client.IsNull(); ++i) {
    const RCOReference<Section>& section = mTitleConfig.At(i);
    if (section->GetDesc() == &TelemetryClientSection::GetDescStatic())
      client = RCOReference<TelemetryClientSection>(static_cast<TelemetryClientSection*>(section.Get()));
  }
  if (client.IsNull()) return;
  mConfigSource = source;
  TelemetryClientSection::TextMap values;
  values.Init(32);
  // Game and system parameters go into one name-to-text map that the parameters are looked up in.
  values.Union(*client->GetGameParameters());
  values.Union(*client->GetSystemParameters());
  struct Lookup {
    const TelemetryClientSection::TextMap* values;
    // An empty entry counts as none, so "name:3" falls back to "name".
    bool Find(const Jy::PureString& key, Jy::PureString& text) {
      Jy::ConstString value;
      // Returning false for a missing or empty entry lets the lookup fall back to the next name.
      if (!values->Find(Jy::ConstString(key), value) || Jy::PureString(value).length == 0) return false;
      text = value;
      return true;
    }
  } lookup{&values};
  // Applying is done for every source, but the second argument is false only for the stored
  // config.
  GameServerTelemetry::ApplyConfiguration(
      GameServerTelemetry::ParameterTextLookup::create<Lookup, &Lookup::Find>(lookup),
      source != TitleConfigStored);
  mConfigCount = GameServerTelemetry::GetConfigurationVersion();
  Serializer copy = mTitleConfig;
  // Listeners get a copy of the config, not the held one.
  ConfigChanged.Trigger(copy, source);
  // The queue limits and timeouts follow any SQ_ or related parameters the config just set.
  UpdateParameters();
}

void GameServerTelemetryService::OnConnectionStateChanged(eGameServerConnectionState state) {
  // Reaching a usable link asks for the config at once instead of waiting for the next interval.
  if (state == eGameServerConnectionState::SignedIn || state == eGameServerConnectionState::Connected)
    SendConfigRequest();
}

// ------------------------------------------------------------------------------ the process

bool GameServerTelemetryService::OnStart(double) {
  // OnStart is called again after each false return. mStep names the next stage, so an interrupted
  // start resumes where it was.
  if (mStep == 0) {
    // A restarted service saves again.
    mSavingStopped = false;
    // The connection-type state is created here, so it exists before any packet is made.
    GameServerTelemetryDefaultStates::StateConnectionType();
    mStep = 1;
  }
  if (mStep == 1) {
    // The state file is deleted by its read: it exists again only once
    // saved, so a crash cannot replay the same packets twice.
    if (CacheFileExists(kStateFile)) {
      // The encrypted file is preferred; the plain legacy file is read only when it is absent.
      // Both reads delete their file.
      mStateJob = new LoadFileFromCacheJob(Jy::PureString(kStateFile), eFileSecurityEncrypted, true);
    } else {
      mStateJob = new LoadFileFromCacheJob(Jy::PureString(kLegacyStateFile), eFileSecurityPlain, true);
    }
    mStateLoadPending = true;
    mStep = 2;
    // The file jobs run on this thread inside their start: the wait ends at
    // the next step whatever the machine's load, so every run starts alike.
    WaitForJob(mStateJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
               eSubProcessFinishTask::Cancel);
    return false;
  }
  if (mStep == 2) {
    // A missing or unreadable file is the load's failure, told by its
    // event, not the service's.
    ClearError();
    mStateLoadPending = false;
    // The wait on the state read has ended here, whether it produced bytes or not.
    if (ApplyLoadedState()) {
      // The bytes go back unchanged, so they survive a crash before the
      // next save.
      mFileJob =
          new SaveFileToCacheJob(Jy::PureString(kStateFile), mStateJob->GetResult(), eFileSecurityEncrypted);
      mConfigJob = nullptr;
    } else {
      // When the state does not load, the wait is on reading the stored config instead.
      mConfigJob = StoredConfigJob();
      mFileJob = mConfigJob;
    }
    mStateJob = nullptr;
    // Runs after the load, so the loaded user decides whether states are initialized.
    InitializeStates();
    // Network type changes are followed only when an online system exists.
    if (Online::Get() != nullptr)
      mNetworkHandler.Register(
          Online::Get()->NetworkTypeEvent,
          EventDelegate<void(NetworkType, NetworkType)>::create<
              GameServerTelemetryService, &GameServerTelemetryService::OnNetworkTypeChanged>(*this));
    mStep = 3;
    WaitForJob(mFileJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
               eSubProcessFinishTask::Cancel);
    return false;
  }
  if (mStep == 3) {
    ClearError();
    // The save or config job has finished here.
    mFileJob = nullptr;
    if (!mConfigJob.IsNull()) {
      // The wait is over: the job has finished (a cancelled one cancelled
      // this start instead).
      const PPtr<DataBuffer> config = mConfigJob->GetResult();
      mConfigJob = nullptr;
      if (!config.IsNull()) {
        ReadBuffer reader(config.Get());
        // The stored config is applied like a server one, with TitleConfigStored as its source.
        ProcessConfig(reader, TitleConfigStored);
      }
    }
    // The limits follow the live parameters from the start.
    UpdateParameters();
    mStep = 4;
  }
  return true;
}

bool GameServerTelemetryService::ApplyLoadedState() {
  // With no read job, Load gets no bytes; it records the "No data !" event and reports failure.
  if (mStateJob.IsNull()) return Load(nullptr, Jy::PureString());
  // The job's result is the main thread's to read once it has finished.
  const DataBuffer* bytes = mStateJob->IsFinished() ? mStateJob->GetResult().Get() : nullptr;
  // A job error is passed on so Load can report it when no bytes arrived.
  const Jy::String error = mStateJob->HasError() ? mStateJob->GetErrorText() : Jy::String();
  return Load(bytes, error);
}

PPtr<LoadFileJob> GameServerTelemetryService::StoredConfigJob() {
  // The encrypted cache copy comes first and is kept after reading. Next is the plain legacy file,
  // which is deleted once read. The shipped game data file is used last.
  if (CacheFileExists(kConfigCacheFile))
    return PPtr<LoadFileJob>(
        new LoadFileFromCacheJob(Jy::PureString(kConfigCacheFile), eFileSecurityEncrypted, false));
  if (CacheFileExists(kLegacyConfigFile))
    return PPtr<LoadFileJob>(
        new LoadFileFromCacheJob(Jy::PureString(kLegacyConfigFile), eFileSecurityPlain, true));
  // The shipped file belongs to the installation: it is read, never
  // deleted (the cache copy written after it takes over from then on).
  const auto path = Singleton<System>::Get()->GetGameDataFilePath(Jy::PureString(kShippedConfigFile));
  return PPtr<LoadFileJob>(new LoadFileJob(path.view(), eFileSecurityEncrypted, false));
}

bool GameServerTelemetryService::OnWork(double) {
  // Poll copies any new system IDs into their states before this tick's events are made.
  if (mLink != nullptr) mLink->Poll();
  // Any difference between the link's user and the current one is handled before data is sent, so
  // packets go out under the right user.
  if (mLink != nullptr && mCurrentUserID != mLink->GetLinkUserID()) HandleUserChange();
  CheckSendStates();
  CheckSendData(false);
  // Config is asked for again every kConfigRequestInterval while online.
  if (Online() && Now() - mLastConfigRequestTime > kConfigRequestInterval) SendConfigRequest();
  const eGameServerConnectionState state = LinkState();
  // An ack lost with the connection would block sending for good, so the wait is dropped and the
  // head goes again after reconnecting.
  if (state == eGameServerConnectionState::Disconnected || state == eGameServerConnectionState::Connecting)
    mAwaitingAck = false;
  // False keeps the service in its working state.
  return false;
}

bool GameServerTelemetryService::OnStop(double) {
  // A stop between the read of the state file and its Load: the bytes are
  // applied first, so the save below keeps what was stored.
  if (mStateLoadPending) {
    // A read still on its way is waited for: its bytes are gone from the
    // file once it ran.
    if (!mStateJob.IsNull() && !mStateJob->IsFinished()) {
      // Waiting for the read lets its bytes be applied; without this the save below would replace
      // a file already emptied by the read.
      WaitForJob(mStateJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
      return false;
    }
    ClearError();
    mStateLoadPending = false;
    // A read cancelled with no result left the file untouched, so saving stops and the file keeps
    // its contents.
    if (!mStateJob.IsNull() && mStateJob->IsCanceled() && mStateJob->GetResult().IsNull()) {
      // Called off before it read: the file is as it was, and no save may
      // write over it.
      mSavingStopped = true;
    } else {
      ApplyLoadedState();
    }
    mStateJob = nullptr;
    // Continues with the exit save as if the start had finished.
    mStep = 4;
  }
  if (mStep == 4) {
    // Step 4 saves with an EXIT event and then moves on to the flush at step 3.
    CreateSaveEvent("EXIT");
    Save();
    mStep = 3;
  }
  if (mStep == 3) {
    // The flush runs only while the link is at least connected, work is pending and the time in
    // the stopping state is under kStopFlushSeconds.
    if (LinkState() >= eGameServerConnectionState::Connected && Pending() &&
        GetTimeInState() < kStopFlushSeconds) {
      CheckSendData(true);
      return false;
    }
    mStep = 2;
  }
  if (mStep == 2) {
    // The last save records what the flush got acknowledged. Saving is then stopped, so nothing
    // writes the file after the stop.
    Save();
    mSavingStopped = true;
    mStep = 1;
    return false;
  }
  // Steps count down from 4 to 0. OnStop reports done only once step 1 is passed.
  if (mStep == 1) mStep = 0;
  return true;
}

// ---------------------------------------------------------------------------- persistence

PPtr<WriteBuffer> GameServerTelemetryService::SaveToStream() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  const TelemetryStateSection& state = GameServerTelemetry::GetStateRecord();
  // One byte more than the state holds, for the format byte written first.
  PPtr<WriteBuffer> buffer(new WriteBuffer(static_cast<std::int32_t>(state.GetDataSize()) + 1));
  buffer->WriteUInt8(kStateFormat);
  state.Write(*buffer);
  return buffer;
}

bool GameServerTelemetryService::Save() {
  // After an exit save, or a cancelled state read, nothing may overwrite the state file.
  if (mSavingStopped) return false;
  // The current user's parameter and state values go into the record first, so the file holds
  // them.
  SaveParamsAndStates();
  PPtr<WriteBuffer> buffer;
  GameServerTelemetry::StoredMark mark;
  {
    // The mark of exactly the saved bytes: other threads may add events.
    ScopeLock guard(GameServerTelemetry::GetLock());
    buffer = SaveToStream();
    mark = GameServerTelemetry::CurrentMark();
  }
  eFileErrorCodes code = eFileErrorNone;
  Jy::String error;
  // The write completes within this call and reports through the code and error text.
  SaveFileJob::SaveData(Singleton<System>::Get()->GetExternalCacheFilePath(Jy::PureString(kStateFile)),
                        buffer.Get(), eFileSecurityEncrypted, &code, &error);
  if (code == eFileErrorNone) {
    // Only a successful write moves the stored mark. Events added after the mark are those still
    // unstored.
    GameServerTelemetry::SetStoredMark(mark);
    return true;
  }
  // A failed write is recorded as an event, which is kept in memory until a later save succeeds.
  GameServerTelemetry::CreateEvent("ME_IOError", GSEParam(error));
  return false;
}

bool GameServerTelemetryService::Load(const DataBuffer* bytes, const Jy::PureString& jobError) {
  bool loaded = false;
  // Missing or empty bytes are not parsed.
  if (bytes != nullptr && bytes->GetLength() > 0) {
    ReadBuffer reader(const_cast<DataBuffer*>(bytes));
    loaded = LoadFromStream(reader);
  }
  // A job error is reported only when no bytes came back; bytes that fail to parse are reported as
  // a parse failure instead.
  if (jobError.length > 0 && (bytes == nullptr || bytes->GetLength() == 0)) {
    GameServerTelemetry::CreateEvent("ME_IOError", GSEParam(jobError));
  } else if (bytes == nullptr || bytes->GetLength() == 0) {
    GameServerTelemetry::CreateEvent("ME_IOError", GSEParam("No data !"));
  } else if (loaded) {
    // A successful load is recorded with the user, event and packet counts and next event ID now
    // held.
    ScopeLock guard(GameServerTelemetry::GetLock());
    const TelemetryStateSection& state = GameServerTelemetry::GetStateRecord();
    const Jy::String user = Decimal(mCurrentUserID);
    const std::int64_t events = *state.GetEventNum();
    const std::int64_t packets = state.GetSendQueue()->GetCount();
    const std::int64_t next = *state.GetNextEventID();
    GameServerTelemetry::CreateEvent("ME_StateLoaded", GSEParam(user), GSEParam(events), GSEParam(packets),
                                     GSEParam(next));
  } else {
    GameServerTelemetry::CreateEvent("ME_IOError", GSEParam("Failed to parse file !"));
  }
  // The limits follow the loaded user's parameters.
  if (loaded) UpdateParameters();
  return loaded;
}

bool GameServerTelemetryService::LoadFromStream(ReadBuffer& data) {
  if (data.GetRemaining() < 1) return false;
  ScopeLock guard(GameServerTelemetry::GetLock());
  // The first byte is the format. An older one goes to the legacy reader and a newer one is
  // refused.
  mStoredFileVersion = data.ReadUInt8();
  if (mStoredFileVersion < kStateFormat) return LegacyLoadFromStream(data);
  if (mStoredFileVersion != kStateFormat) return false;
  // Read apart first: a damaged file leaves no partial state behind.
  TelemetryStateSection loaded;
  // Parsing into a separate record lets a damaged file fail without touching the live state.
  if (!loaded.Read(data)) return false;
  // The stored state is older than what this run wrote meanwhile (its
  // session's begin, while the start waited for the file): that stays,
  // behind the stored events.
  const GameServerTelemetry::UnstoredEvents unstored = GameServerTelemetry::GetUnstoredEvents();
  TelemetryStateSection& state = GameServerTelemetry::GetMutableStateRecord();
  state.SetLastValidUserID(*loaded.GetLastValidUserID());
  state.SetPreviousEvents(*loaded.GetPreviousEvents());
  state.SetNextEventID(*loaded.GetNextEventID());
  state.SetNextGroupID(*loaded.GetNextGroupID());
  state.SetUsers(*loaded.GetUsers());
  // A file without an event buffer gets a fresh buffer of one packet size and an event count of 0.
  if (!loaded.GetEventBuffer()->IsNull()) {
    state.SetEventBuffer(*loaded.GetEventBuffer());
    state.SetEventNum(*loaded.GetEventNum());
  } else {
    state.SetEventBuffer(GameServerTelemetry::TakeBuffer(GameServerTelemetry::GetPacketSize()));
    state.SetEventNum(0);
  }
  state.SetSendQueue(*loaded.GetSendQueue());
  // The file is written back as it was read: it holds what is held now.
  GameServerTelemetry::SetStoredMark(GameServerTelemetry::CurrentMark());
  // The current user is the link's, not necessarily the one the file last held.
  MakeCurrentUser(mLink != nullptr ? mLink->GetLinkUserID() : 0);
  // Events made during this run before the load are appended after the loaded ones, so the loaded
  // state takes none of their place.
  GameServerTelemetry::AppendEvents(unstored);
  // The current user's stored parameter and state values are restored.
  LoadParamsAndStates();
  return true;
}

// ------------------------------------------------------------------------- older files

namespace {

// A big-endian cursor that fails, once and for good, on any read past the end.
class Cursor {
 public:
  explicit Cursor(ReadBuffer& data) : mData(data) {}
  bool ok() const { return mOk; }
  std::int32_t Left() const { return mOk ? mData.GetRemaining() : 0; }
  // A negative count or one beyond what is left fails the cursor for good. After that Left is 0,
  // reads return 0, skips do nothing and Bytes is null.
  bool Has(std::int64_t n) {
    if (n < 0 || Left() < n) mOk = false;
    return mOk;
  }
  std::uint64_t Uint(std::int32_t width) {
    if (!Has(width)) return 0;
    std::uint64_t value = 0;
    // Big-endian: the bytes 0x01 0x02 read with width 2 give 258.
    for (std::int32_t i = 0; i < width; ++i) value = value << 8 | mData.ReadUInt8();
    return value;
  }
  void Skip(std::int32_t n) {
    if (Has(n)) mData.SetPosition(mData.GetPosition() + n);
  }
  // n bytes as a buffer of their own.
  PPtr<DataBuffer> Bytes(std::int64_t n) {
    if (!Has(n)) return PPtr<DataBuffer>();
    // Zero bytes give an empty buffer, not a null one.
    if (n == 0) return PPtr<DataBuffer>(new DataBuffer(0));
    return mData.Read(static_cast<std::int32_t>(n));
  }

 private:
  ReadBuffer& mData;
  bool mOk = true;
};

// One user read from an older file, held until the whole file is known to be whole.
struct LegacyUser {
  std::uint64_t id = 0;
  PPtr<DataBuffer> blob;
};

}  // namespace

// Appends one event's bytes to the packet's buffer. When the buffer is not writable or lacks room,
// false is returned and nothing is read, so the caller can start a new packet for that event.
bool LoadEvent(TelemetryDataSectionClient& packet, ReadBuffer& data, std::int32_t length) {
  const RCOReference<DataBuffer>& block = *packet.GetData();
  WriteBuffer* target = dynamic_cast<WriteBuffer*>(block.Get());
  if (target == nullptr || length < 0 || data.GetRemaining() < length ||
      target->GetMaxLength() - target->GetWritePosition() < length)
    return false;
  PPtr<DataBuffer> bytes = data.Read(length);
  if (length > 0) target->Write(bytes->GetData(), length);
  packet.SetEventNum(static_cast<std::uint16_t>(*packet.GetEventNum() + 1));
  return true;
}

// The group header depends on its first byte: up to version 3 it is 28 bytes, version 4 adds 8
// skipped bytes (36), and version 5 and above add a 4-byte group ID (40).
bool LoadEventGroup(TelemetryDataSectionClient& packet, ReadBuffer& data, std::int32_t size) {
  if (size < 1 || data.GetRemaining() < size) return false;
  PPtr<DataBuffer> blob = data.Read(size);
  ReadBuffer reader(blob.Get());
  Cursor in(reader);
  const std::uint64_t version = in.Uint(1);
  if (version > 3) in.Skip(8);
  const std::uint32_t group = version > 4 ? static_cast<std::uint32_t>(in.Uint(4)) : 0;
  const std::uint16_t telemetryVersion = static_cast<std::uint16_t>(in.Uint(2));
  const std::uint8_t retry = static_cast<std::uint8_t>(in.Uint(1));
  const std::uint64_t user = in.Uint(8);
  in.Skip(8);
  in.Skip(1);
  const std::uint64_t connection = in.Uint(1);
  const std::uint32_t previous = static_cast<std::uint32_t>(in.Uint(4));
  const std::uint16_t events = static_cast<std::uint16_t>(in.Uint(2));
  // A short header or a connection type beyond MobileUnknown rejects the group.
  if (!in.ok() || connection > eGSConnectionTypeMobileUnknown) return false;
  const std::int32_t length = in.Left();
  PPtr<WriteBuffer> block(new WriteBuffer(length));
  // Whatever follows the header is the event data, copied from the tail of the group's bytes.
  if (length > 0) block->Write(blob->GetData() + (blob->GetLength() - length), length);
  packet.SetGroupID(group);
  packet.SetTelemetryVersion(telemetryVersion);
  packet.SetRetryCount(retry);
  packet.SetUserID(user);
  packet.SetConnectionType(static_cast<eGSConnectionType>(connection));
  packet.SetPreviousEvents(previous);
  packet.SetEventNum(events);
  packet.SetData(RCOReference<DataBuffer>(block.Get()));
  // The hash is left at 0 for a group read from an older file.
  packet.SetHash(0);
  return true;
}

bool LoadUserData(TelemetryUserStateSection& user, ReadBuffer& data, std::int32_t version) {
  // Below version 8 no bytes lead the user data; version 8 skips 4 and later versions skip 8.
  std::int32_t ignored = version < 8 ? 0 : version == 8 ? 4 : 8;
  // No data leaves the user without stored values, and that counts as success.
  if (data.GetRemaining() == 0) return true;
  if (data.GetRemaining() < ignored) return false;
  data.SetPosition(data.GetPosition() + ignored);
  PPtr<DataBuffer> blob = data.GetRemaining() > 0 ? data.Read(data.GetRemaining()) : new DataBuffer(0);
  user.SetParameterAndStateData(RCOReference<DataBuffer>(blob.Get()));
  // The file version is kept with the data so LoadParamsAndStates can pass it to each value's
  // Read.
  user.SetParameterAndStateDataVersion(static_cast<std::uint8_t>(version));
  return true;
}

bool GameServerTelemetryService::LegacyLoadFromStream(ReadBuffer& data) {
  ScopeLock guard(GameServerTelemetry::GetLock());
  const std::int32_t v = mStoredFileVersion;
  // Events from files below version 8 are repacked into packets of the current packet size.
  const std::int32_t packetSize = GameServerTelemetry::GetPacketSize();
  const std::uint64_t linkUser = mLink != nullptr ? mLink->GetLinkUserID() : 0;
  Cursor in(data);
  // Everything is read apart first: a damaged file changes nothing.
  std::uint32_t running = 0;
  // Files below version 8 open with 4 skipped bytes and a running count of the events before the
  // stored ones.
  if (v < 8) {
    in.Skip(4);
    running = static_cast<std::uint32_t>(in.Uint(4));
  }
  const std::int32_t types = static_cast<std::int32_t>(in.Uint(2));
  // Each event type takes 6 bytes, a 2-byte ID and a 4-byte count, so 3 types need 18.
  if (!in.Has(static_cast<std::int64_t>(types) * 6)) return false;
  std::vector<std::uint32_t> typeIDs(static_cast<std::size_t>(types));
  for (std::uint32_t& id : typeIDs) id = static_cast<std::uint32_t>(in.Uint(2));
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(types));
  for (std::uint32_t& count : counts) count = static_cast<std::uint32_t>(in.Uint(4));

  std::vector<TelemetryDataSectionClient> packets;
  std::uint32_t nextGroup = *GameServerTelemetry::GetStateRecord().GetNextGroupID();
  std::uint32_t previousEvents = *GameServerTelemetry::GetStateRecord().GetPreviousEvents();
  if (v < 8) {
    const std::uint64_t events = in.Uint(4);
    for (std::uint64_t e = 0; e < events && in.ok(); ++e) {
      // Events before version 6 start with a skipped byte; from version 4 each carries its own
      // user.
      if (v < 6) in.Skip(1);
      const std::uint64_t user = v >= 4 ? in.Uint(8) : mCurrentUserID;
      const std::int32_t length = static_cast<std::int32_t>(in.Uint(2));
      if (!in.Has(length)) return false;
      // An event longer than a packet fits none: it is skipped.
      if (length > packetSize) {
        in.Skip(length);
        continue;
      }
      // An event joins the last packet whenever it fits, whatever its user. Otherwise a new packet
      // with the next group ID starts, tied to this event's user.
      if (!packets.empty() && LoadEvent(packets.back(), data, length)) continue;
      // The count of events before a new packet grows by the last packet's events. With packets of
      // 3 and then 2 events, the previous-events count becomes the running count plus 3.
      if (!packets.empty()) running += *packets.back().GetEventNum();
      TelemetryDataSectionClient packet;
      packet.SetGroupID(nextGroup++);
      packet.SetUserID(user);
      packet.SetTelemetryVersion(static_cast<std::uint16_t>(mLink != nullptr ? mLink->GetLinkVersion() : 0));
      packet.SetConnectionType(GameServerTelemetryDefaultStates::PacketConnectionType());
      PPtr<WriteBuffer> block = GameServerTelemetry::TakeBuffer(packetSize);
      packet.SetData(RCOReference<DataBuffer>(block.Get()));
      if (!LoadEvent(packet, data, length)) return false;
      packets.push_back(packet);
      previousEvents = running;
    }
  } else {
    // From version 8 the packets are stored whole, each behind its 2-byte size.
    const std::int32_t stored = static_cast<std::int32_t>(in.Uint(2));
    for (std::int32_t k = 0; k < stored && in.ok(); ++k) {
      const std::int32_t size = static_cast<std::int32_t>(in.Uint(2));
      if (!in.Has(size)) return false;
      TelemetryDataSectionClient packet;
      if (!LoadEventGroup(packet, data, size)) return false;
      packets.push_back(packet);
    }
  }
  // Before version 4 a single user is stored, taken to be the link's user.
  const std::int32_t userCount = v >= 4 ? static_cast<std::int32_t>(in.Uint(1)) : 1;
  std::vector<LegacyUser> users;
  for (std::int32_t u = 0; u < userCount && in.ok(); ++u) {
    LegacyUser user;
    user.id = v >= 4 ? in.Uint(8) : linkUser;
    // Before version 8 a user's data has no length and runs to the end of what is left.
    const std::int64_t length = v >= 8 ? static_cast<std::int64_t>(in.Uint(4)) : in.Left();
    user.blob = in.Bytes(length);
    if (!in.ok()) return false;
    users.push_back(user);
  }
  if (!in.ok()) return false;
  bool hasForcedTime = false;
  DateTime forcedTime;
  if (in.Left() >= 8) {
    const std::uint64_t stamp = in.Uint(8);
    // Before version 5 the stamp is Unix time and is used only if it converts; later it is a
    // JyTime value.
    hasForcedTime = v < 5 ? forcedTime.FromUnixTime(stamp) : true;
    if (v >= 5) forcedTime.FromJyTime(Jy::BigTime(static_cast<std::int64_t>(stamp)));
  }
  // Versions 3 to 7 may end with one extra packet behind a 4-byte length; a bad one is left out,
  // not treated as damage.
  if (v >= 3 && v <= 7 && in.Left() >= 4) {
    const std::int64_t length = static_cast<std::int64_t>(in.Uint(4));
    if (in.Left() >= length && length > 0) {
      TelemetryDataSectionClient packet;
      if (LoadEventGroup(packet, data, static_cast<std::int32_t>(length))) packets.push_back(packet);
    }
  }
  std::uint64_t lastValidUser = *GameServerTelemetry::GetStateRecord().GetLastValidUserID();
  // From version 7 the file ends with the last valid user; without it the current value stands.
  if (v >= 7 && in.Left() >= 8) lastValidUser = in.Uint(8);
  if (!in.ok()) return false;

  // Whole: take it over.
  TelemetryStateSection& state = GameServerTelemetry::GetMutableStateRecord();
  // The event counters stored per type are set; counters of other types are left as they were.
  for (std::size_t i = 0; i < typeIDs.size(); ++i) state.EventCounters()[typeIDs[i]] = counts[i];
  state.SendQueue().Create(16);
  for (const TelemetryDataSectionClient& packet : packets) state.SendQueue().Push(packet);
  state.SetNextGroupID(nextGroup);
  state.SetPreviousEvents(previousEvents);
  state.UserEntries().Init(32);
  // Each user's values are kept raw with the file's version and read only when that user becomes
  // current.
  for (LegacyUser& user : users) {
    TelemetryUserStateSection& entry = UserEntry(user.id);
    ReadBuffer blob(user.blob.Get());
    LoadUserData(entry, blob, v);
  }
  // The link's user becomes current, and the forced state time read from the file goes to that
  // user.
  MakeCurrentUser(linkUser);
  if (hasForcedTime) UserEntry(mCurrentUserID).SetLastForcedStateTime(forcedTime);
  state.SetLastValidUserID(lastValidUser);
  GameServerTelemetry::CollectGarbage();
  LoadParamsAndStates();
  return true;
}

void GameServerTelemetryService::SaveParamsAndStates() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  std::vector<GameServerParameterBase*> parameters;
  GameServerTelemetry::ForEachParameter([&](GameServerParameterBase* p) { parameters.push_back(p); });
  // Four bytes for the two entry counts, plus a 4-byte ID and size header per entry and its data.
  // Two parameters of 4 and 8 bytes and one state of 1 byte give 25.
  std::int32_t size = 4;
  for (GameServerParameterBase* p : parameters)
    size += 4 + static_cast<std::int32_t>(p->GetDataSize() & 0xFFFF);
  const std::int32_t states = GameServerTelemetry::GetStateCount();
  for (std::int32_t i = 0; i < states; ++i)
    size += 4 + static_cast<std::int32_t>(GameServerTelemetry::GetState(i)->GetDataSize() & 0xFFFF);
  PPtr<WriteBuffer> blob(new WriteBuffer(size));
  blob->WriteUInt16(static_cast<std::uint16_t>(parameters.size()));
  for (GameServerParameterBase* p : parameters) {
    blob->WriteUInt16(static_cast<std::uint16_t>(p->GetID()));
    blob->WriteUInt16(static_cast<std::uint16_t>(p->GetDataSize()));
    p->Write(*blob);
  }
  blob->WriteUInt16(static_cast<std::uint16_t>(states));
  for (std::int32_t i = 0; i < states; ++i) {
    GameServerStateBase* s = GameServerTelemetry::GetState(i);
    blob->WriteUInt16(static_cast<std::uint16_t>(s->GetID()));
    blob->WriteUInt16(static_cast<std::uint16_t>(s->GetDataSize()));
    s->Write(*blob);
  }
  TelemetryUserStateSection& user = UserEntry(mCurrentUserID);
  user.SetParameterAndStateData(RCOReference<DataBuffer>(blob.Get()));
  // The blob replaces the user's stored values and takes the current data version.
  user.SetParameterAndStateDataVersion(TelemetryUserStateSection::kDataVersion);
}

void GameServerTelemetryService::LoadParamsAndStates() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  TelemetryUserStateSection& user = UserEntry(mCurrentUserID);
  const RCOReference<DataBuffer>& data = *user.GetParameterAndStateData();
  // A user with no stored values keeps the values now in memory.
  if (data.IsNull()) return;
  const std::int32_t version = *user.GetParameterAndStateDataVersion();
  ReadBuffer blob(data.Get());
  // One entry: id, size and that many bytes; a value reads only its own
  // bytes, so a damaged value cannot run into the next entry.
  auto entries = [&](auto find) {
    if (blob.GetRemaining() < 2) return false;
    const std::int32_t count = blob.ReadUInt16();
    for (std::int32_t i = 0; i < count; ++i) {
      if (blob.GetRemaining() < 4) return false;
      const std::int32_t id = blob.ReadUInt16();
      const std::int32_t size = blob.ReadUInt16();
      if (blob.GetRemaining() < size) return false;
      PPtr<DataBuffer> bytes = blob.Read(size);
      // An ID with no matching parameter or state has its bytes skipped, so entries from other
      // builds do not disturb the rest.
      if (auto* target = find(id)) {
        ReadBuffer value(bytes.Get());
        target->Read(value, version);
      }
    }
    return true;
  };
  // Broken parameter entries stop the load before the states are read.
  if (!entries([](std::int32_t id) { return GameServerTelemetry::GetParameterByID(id); })) return;
  entries([](std::int32_t id) { return GameServerTelemetry::GetStateByID(id); });
}

void GameServerTelemetryService::InitializeStates() {
  ScopeLock guard(GameServerTelemetry::GetLock());
  // Only a signed-in user (a nonzero ID) gets its states initialized.
  if (mCurrentUserID != 0) GameServerTelemetry::InitializeStates();
}

// ------------------------------------------------------------------------------ the channel

GameServerTelemetryChannel::GameServerTelemetryChannel(GameServerConnection* connection,
                                                       GameServerTelemetryService* service)
    : GameServerChannel('M', Jy::PureString("GameServerTelemetry"), connection), mService(service) {
  // Connection state changes reach the service through OnStateChanged; without a connection none
  // are followed.
  if (connection != nullptr)
    mStateHandler.Register(
        connection->StateChanged,
        EventDelegate<void(eGameServerConnectionState)>::create<GameServerTelemetryChannel,
                                                                &GameServerTelemetryChannel::OnStateChanged>(
            *this));
}

GameServerTelemetryChannel::~GameServerTelemetryChannel() = default;

void GameServerTelemetryChannel::OnStateChanged(eGameServerConnectionState state) {
  // A channel without a service drops every event.
  if (mService == nullptr) return;
  // Connected counts only when the connection is not on its way to a user.
  if (state == eGameServerConnectionState::Connected &&
      (GetConnection()->GetState() == eGameServerConnectionState::Connecting ||
       GetConnection()->GetState() == eGameServerConnectionState::SigningIn))
    return;
  // The other states are passed on, and the service asks for config on Connected or SignedIn.
  mService->OnConnectionStateChanged(state);
}

void GameServerTelemetryChannel::OnDataReceived(ReadBuffer& data) {
  if (mService != nullptr) mService->OnDataReceived(data);
}

eGameServerConnectionState GameServerTelemetryChannel::GetLinkState() const {
  return GetConnection() != nullptr ? GetConnection()->GetState() : eGameServerConnectionState::Disconnected;
}

std::uint64_t GameServerTelemetryChannel::GetLinkUserID() const {
  return GetConnection() != nullptr ? GetConnection()->GetUserID() : 0;
}

std::int32_t GameServerTelemetryChannel::GetLinkVersion() const {
  return GetConnection() != nullptr ? GetConnection()->GetMetricVersion() : 0;
}

bool GameServerTelemetryChannel::IsLinkSending() const {
  return GetConnection() != nullptr && GetConnection()->IsSending();
}

// The written bytes are copied into a send buffer from the channel. With no buffer available,
// nothing is sent and false is returned.
bool GameServerTelemetryChannel::SendMessage(const WriteBuffer& message) {
  PPtr<WriteBuffer> buffer = CreateSendBuffer(message.GetWritePosition());
  if (buffer.IsNull()) return false;
  buffer->Write(message.GetData(), message.GetWritePosition());
  Send(*buffer);
  return true;
}

void GameServerTelemetryChannel::Poll() {
  GameServerConnection* connection = GetConnection();
  // The IDs are copied only when the connection's version of them changes, not on every poll.
  if (connection == nullptr || connection->GetSysIDVersion() == mSysIDVersion) return;
  mSysIDVersion = connection->GetSysIDVersion();
  GameServerStateCollection<GameServerStrState>* ids =
      GameServerTelemetry::GetStrCollectionState(Jy::PureString("SYSID3"));
  // Without that state collection there is nowhere to put the IDs, and the version is still taken
  // as seen.
  if (ids == nullptr) return;
  for (std::int32_t i = 0; i < GameServerConnection::kSysIDCount; ++i) {
    const Jy::PureString digest = connection->GetSysID(i);
    // An empty ID leaves that state's earlier value in place.
    if (digest.length > 0) ids->GetState(i)->Set(Jy::String(digest));
  }
}

// ------------------------------------------------------------------------------ definitions

#define PINBALL_SERVICE_EVENT_TYPE(Name, id)                \
  GameServerEventType& GameServer##Name##Event::GetType() { \
    static GameServerEventType type(id, #Name, "session");  \
    return type;                                            \
  }
// Each type is a function-local static made on first use, with its number and name and the same
// third argument, "session".
PINBALL_SERVICE_EVENT_TYPE(ME_IOError, 1753)
PINBALL_SERVICE_EVENT_TYPE(ME_UserChanged, 1754)
PINBALL_SERVICE_EVENT_TYPE(ME_StateLoaded, 1755)
PINBALL_SERVICE_EVENT_TYPE(ME_SavingState, 1756)
PINBALL_SERVICE_EVENT_TYPE(TimeSync, 1741)
#undef PINBALL_SERVICE_EVENT_TYPE

}  // namespace PlatformLib
