/*
 * Keeps a server-corrected UTC clock and mirrors the server's named timers. OnWork steps a state
 * machine: while connected it sends a one-byte request, and OnDataReceived stores each whole reply
 * as a sample. ProcessSamples averages five samples into the clock base, after which all timers
 * are asked for once the link is signed in. CheckTimers runs on every pass and asks again for each
 * timer that runs out locally. The clock fields are shared across threads under mClockLock.
 */
#include "online/GameServerTime.h"

#include "online/GameServer.h"
#include "platformlib/core/Time.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/system/System.h"

namespace PlatformLib {

namespace {

Jy::BigTime Microseconds(double seconds) {
  return Jy::BigTime::fromMicroseconds(DateTimeSpan::_Round(seconds * 1.0e6));
}

std::int64_t ToMicroseconds(Jy::BigTime span) { return DateTimeSpan::_Round(span.toSeconds() * 1.0e6); }

}  // namespace

// ----------------------------------------------------------------------- debug record

GameServerTimeSection::GameServerTimeSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void GameServerTimeSection::Describe(SectionDesc& desc) {
  desc.name = "GameServerTimeSection";
  desc.version = 1;
  // Stored directly: the record has no derived values.
  desc.AddProperty<BoolProperty>("EnableDebugTime", PL_MEMBER_OFFSET(GameServerTimeSection, mEnableDebugTime))
      .SetDefault(false);
  desc.AddProperty<BoolProperty>("UseLocalTime", PL_MEMBER_OFFSET(GameServerTimeSection, mUseLocalTime))
      .SetDefault(true);
  desc.AddProperty<StringProperty2L>("Offset", PL_MEMBER_OFFSET(GameServerTimeSection, mOffset));
}

// ----------------------------------------------------------------------- the service

GameServerTime::GameServerTime(GameServerConnection* connection, PPtr<GameServerTransactionManager> manager)
    : Service(Jy::PureString(kProcessName), true),
      GameServerChannel('D', Jy::PureString(kProcessName),
                        connection != nullptr ? connection : &GameServer::Get()->GetConnection()),
      mManager(manager.IsNull() ? GameServer::Get()->GetTransactionManager() : manager) {
  mResumeHandler.Register(
      Singleton<System>::Get()->OnForeground,
      Jy::Delegate<void()>::create<GameServerTime, &GameServerTime::OnGameResumed>(*this));
  Reset();
  // Only a whole clock is the instance: a construction that stopped leaves none.
  if (sInstance == nullptr) sInstance = this;
}

GameServerTime::~GameServerTime() {
  mResumeHandler.Unregister();
  if (sInstance == this) sInstance = nullptr;
}

void GameServerTime::ReleaseInstance() {
  GameServerTime* instance = sInstance;
  if (instance == nullptr) return;
  sInstance = nullptr;
  // The local reference keeps the object alive through the two calls below, even when those calls
  // drop every other holder.
  const PPtr<GameServerTime> kept(instance);
  instance->Shutdown_AtExit();
  instance->Unregister();
}

Jy::BigTime GameServerTime::GetLocalUTC() { return Jy::BigTime().setToUtcTime(); }

Jy::BigTime GameServerTime::Now() const {
  ScopeLock guard(mClockLock);
  // The local seconds elapsed since the base was taken are added to the base: 2.5 s after a base
  // of 12:00:00.000 gives 12:00:02.500.
  return mClockBase + Microseconds(Time::GetSeconds() - mBaseLocalTime);
}

DateTime GameServerTime::GetUTCTime(bool corrected) const {
  ScopeLock guard(mClockLock);
  Jy::BigTime t = Now();
  if (corrected) {
    // Under the debug UseLocalTime, the device clock replaces the measured one entirely; the debug
    // offset is only added on top of a synchronised clock.
    if (mUseLocalTime) {
      t = GetLocalUTC();
    } else if (mSynchronised) {
      t += Jy::BigTime::fromMicroseconds(mDebugOffset.GetMicroseconds());
    }
  }
  DateTime result;
  result.FromJyTime(t);
  return result;
}

std::int64_t GameServerTime::GetTimeStamp(bool corrected) const {
  ScopeLock guard(mClockLock);
  const std::int64_t stamp = GetUTCTime(corrected).ToJyTime().value;
  // Wrapping negation: never near the limit, but never undefined either.
  return mSynchronised ? stamp : static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(stamp));
}

void GameServerTime::Reset() {
  mStep = StepIdle;
  DropSamples();
  ScopeLock guard(mClockLock);
  // The base becomes the device clock, so Now reads plain device time until the next measurement;
  // mOffset keeps its last value.
  mClockBase = GetLocalUTC();
  mBaseLocalTime = Time::GetSeconds();
  mSynchronised = false;
}

void GameServerTime::OnGameResumed() { Reset(); }

void GameServerTime::SetServerTime(Jy::BigTime serverUtc) { SetServerOffset(serverUtc - GetLocalUTC()); }

void GameServerTime::SetServerOffset(Jy::BigTime offset) {
  ScopeLock guard(mClockLock);
  mClockBase = GetLocalUTC() + offset;
  mBaseLocalTime = Time::GetSeconds();
  mOffset = DateTimeSpan(ToMicroseconds(offset));
  mSynchronised = true;
}

bool GameServerTime::IsConnected() const {
  const eGameServerConnectionState state = GetConnection()->GetState();
  return state == eGameServerConnectionState::Connected || state == eGameServerConnectionState::SignedIn;
}

bool GameServerTime::ReadReply(ReadBuffer& data, Jy::BigTime& serverUtc) {
  // Nine bytes: a two-byte year, five single bytes and two-byte milliseconds. A shorter reply is
  // left unread.
  if (data.GetRemaining() < kReplySize) return false;
  const std::uint16_t year = data.ReadUInt16();
  const std::uint8_t month = data.ReadUInt8();
  const std::uint8_t day = data.ReadUInt8();
  const std::uint8_t hour = data.ReadUInt8();
  const std::uint8_t minute = data.ReadUInt8();
  const std::uint8_t second = data.ReadUInt8();
  // Milliseconds: the date-time holds no finer part.
  const std::uint16_t milliseconds = data.ReadUInt16();
  serverUtc = DateTime(year, month, day, hour, minute, second, milliseconds).ToJyTime();
  return true;
}

void GameServerTime::OnDataReceived(ReadBuffer& data) {
  Jy::BigTime server;
  // Replies that arrive in any other step, such as a late one after a timeout, are ignored.
  if (mStep != StepWaitForReply || !ReadReply(data, server)) return;
  // A reply beyond the fifth sample is not stored, but it still moves the step on.
  if (mSampleCount < kSampleCount) {
    TimeSample& sample = mSamples[mSampleCount++];
    sample.sendTime = mLastRequestTime;
    sample.receiveTime = Time::GetSeconds();
    sample.serverTime = server;
  }
  mStep = StepGotReply;
}

void GameServerTime::SendRequest() {
  mLastRequestTime = Time::GetSeconds();
  PPtr<WriteBuffer> buffer = CreateSendBuffer(1);
  if (buffer.IsNull()) return;
  buffer->WriteUInt8(0);
  Send(*buffer);
}

void GameServerTime::ProcessSamples() {
  const std::int32_t n = mSampleCount;
  if (n <= 0) return;
  {
    // The hook below may send an event, which stamps it with this clock: the
    // lock is let go first (the telemetry lock is always taken before it).
    ScopeLock guard(mClockLock);
    mAverageRoundTrip = 0.0;
    std::int64_t offset = 0;
    mBaseLocalTime = Time::GetSeconds();
    mClockBase = GetLocalUTC();
    for (std::int32_t i = 0; i < n; ++i) {
      const TimeSample& sample = mSamples[i];
      const double roundTrip = sample.receiveTime - sample.sendTime;
      mAverageRoundTrip += roundTrip;
      // The server's clock carried from the middle of the round trip to now.
      const Jy::BigTime server =
          sample.serverTime + Microseconds(mBaseLocalTime - sample.sendTime - roundTrip / 2);
      offset += ToMicroseconds(server - mClockBase);
    }
    // The summed microseconds are divided as integers: offsets of 1000, 1000, 1001, 1001 and 1002
    // give 1001.
    mOffset = DateTimeSpan(offset / n);
    mAverageRoundTrip /= n;
    // The base was the device's UTC at the same instant as mBaseLocalTime, so adding the average
    // offset makes Now read server time.
    mClockBase += Jy::BigTime::fromMicroseconds(mOffset.GetMicroseconds());
    mSynchronised = true;
  }
  DropSamples();
  if (GameServerTelemetryHook* hook = GetGameServerTelemetryHook())
    hook->OnTimeSync(static_cast<float>(mOffset.GetSeconds()), static_cast<float>(mAverageRoundTrip));
}

void GameServerTime::LoadConfig() {
  GameServerTimeSection::GetDescStatic();
  const auto path = Singleton<System>::Get()->GetExternalCacheFilePath(Jy::PureString(kConfigFileName));
  Serializer serializer;
  // Without the debug file or its section, the previous debug values stay.
  if (!serializer.LoadFromConfigFile(path.view())) return;
  RCOReference<GameServerTimeSection> section =
      serializer.GetSection<GameServerTimeSection>(Jy::PureString(kConfigSectionName));
  if (section.IsNull()) return;
  if (section->GetEnableDebugTime()) {
    mUseLocalTime = section->GetUseLocalTime();
    DateTimeSpan offset;
    // An offset that does not parse counts as none.
    mDebugOffset = offset.Parse(section->GetOffset()) ? offset : DateTimeSpan();
  } else {
    // A file with debugging off clears both debug values, so an earlier load does not linger.
    mUseLocalTime = false;
    mDebugOffset = DateTimeSpan();
  }
}

bool GameServerTime::OnWork(double) {
  const eGameServerConnectionState link = GetConnection()->GetState();
  switch (mStep) {
    case StepIdle:
      // The config is read again before every request, so an edited debug file applies at the next
      // sample.
      if (!IsConnected()) break;
      LoadConfig();
      SendRequest();
      mStep = StepWaitForReply;
      [[fallthrough]];
    case StepWaitForReply:
      // A link that dropped or is reconnecting, or a request unanswered past kRequestTimeout,
      // discards every sample so far; the next pass starts over from the first.
      if (link == eGameServerConnectionState::Disconnected ||
          link == eGameServerConnectionState::Connecting ||
          Time::GetSeconds() - mLastRequestTime > kRequestTimeout) {
        DropSamples();
        mStep = StepIdle;
      }
      break;
    case StepGotReply:
      // With fewer than five samples the step goes back to idle, where the next pass sends the
      // following request.
      if (mSampleCount < kSampleCount) {
        mStep = StepIdle;
        break;
      }
      ProcessSamples();
      mStep = StepSyncTimers;
      [[fallthrough]];
    case StepSyncTimers:
      // The timers belong to the account: asked for once it is signed in,
      // rather than failing over and over before.
      if (link != eGameServerConnectionState::SignedIn) break;
      // The transaction starts itself on construction; this service only holds it to see it
      // finish.
      mAllTimers = new GameServerSyncAllTimersTransaction(mManager);
      mStep = StepWaitForTimers;
      break;
    case StepWaitForTimers:
      if (mAllTimers.IsNull()) {
        mStep = StepSyncTimers;
        break;
      }
      if (mAllTimers->GetState() != eProcessState::Finished) break;
      if (mAllTimers->IsCanceled()) {
        mAllTimers.Set(nullptr);
        mStep = StepSyncTimers;
        Cancel();
        break;
      }
      // An error retries from StepSyncTimers on the next pass with a fresh transaction. Success
      // ends in StepDone, which no case leaves; only Reset does.
      mStep = mAllTimers->HasError() ? StepSyncTimers : StepDone;
      mAllTimers.Set(nullptr);
      break;
    default:
      break;
  }
  // Timers are checked on every pass whatever the step, so timers that ran out are asked about
  // even while the clock is being measured.
  CheckTimers();
  return false;
}

void GameServerTime::CheckTimers() {
  std::erase_if(mTimerRequests, [](const PPtr<GameServerSyncTimerTransaction>& request) {
    return request->GetState() == eProcessState::Finished;
  });
  for (auto& [name, timer] : mTimers) {
    // A timer already Asking is skipped, so a timer that ran out gets exactly one request until an
    // answer sets its state again.
    if (timer.GetState() != GameServerTimer::Running || timer.GetRemainingTime() > 0.0) continue;
    timer.SetState(GameServerTimer::Asking);
    mTimerRequests.push_back(PPtr<GameServerSyncTimerTransaction>(new GameServerSyncTimerTransaction(
        Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())), mManager)));
  }
}

void GameServerTime::SyncTimer(const Jy::PureString& name, double remainingSeconds) {
  GameServerTimer& timer = mTimers[std::string(name.data, static_cast<std::size_t>(name.length))];
  const std::int32_t before = timer.GetState();
  timer.Sync(remainingSeconds);
  // Only a change into Ended fires the event: a Running or Asking timer becoming Ended does, but
  // an Ended timer answered again as ended does not.
  if (before != GameServerTimer::Ended && timer.GetState() == GameServerTimer::Ended)
    m_TimerEvent.Trigger(name);
}

void GameServerTime::InitializeTimer(const Jy::PureString& name, double remainingSeconds) {
  GameServerTimer& timer = mTimers[std::string(name.data, static_cast<std::size_t>(name.length))];
  timer.Sync(remainingSeconds);
  // Unlike SyncTimer, the event fires for every ended entry, even one that had already ended
  // before.
  if (timer.GetState() == GameServerTimer::Ended) m_TimerEvent.Trigger(name);
}

const GameServerTimer* GameServerTime::FindTimer(const Jy::PureString& name) const {
  const auto found = mTimers.find(std::string(name.data, static_cast<std::size_t>(name.length)));
  return found == mTimers.end() ? nullptr : &found->second;
}

}  // namespace PlatformLib
