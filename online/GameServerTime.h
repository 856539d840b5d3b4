#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jy/core/String.h"
#include "jy/core/Time.h"
#include "online/GameServerConnection.h"
#include "online/GameServerTimers.h"
#include "platformlib/core/DateTime.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Service.h"
#include "platformlib/records/Section.h"

// The game server's idea of the current UTC time. The service measures the
// offset between the device's clock and the server's from five round trips on
// the connection's channel 'D' (request: the byte 0; reply: year u16, month,
// day, hour, minute, second u8, milliseconds u16), then asks the server once
// for its named timers ('T', service 'D') and counts them down locally,
// asking again for one that runs out. Every return to the foreground measures
// anew; the offset is never stored, so a start never trusts an old one.
//
// Until five samples are processed the clock counts as not synchronised:
// time stamps are negated then, so their readers tell them apart by the sign.
// Main thread only.

namespace PlatformLib {

// The debug file's record ("GameServerTime.cfg" in the cache folder):
//   GameServerTime:GameServerTimeSection = { EnableDebugTime = True UseLocalTime = False Offset = "1h" }
class GameServerTimeSection : public SectionClass<GameServerTimeSection> {
 public:
  explicit GameServerTimeSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);

  bool GetEnableDebugTime() const { return mEnableDebugTime; }
  void SetEnableDebugTime(const bool& value) { mEnableDebugTime = value; }
  bool GetUseLocalTime() const { return mUseLocalTime; }
  void SetUseLocalTime(const bool& value) { mUseLocalTime = value; }
  const Jy::String& GetOffset() const { return mOffset; }
  void SetOffset(const Jy::String& value) { mOffset = value; }

 private:
  bool mEnableDebugTime = false;
  bool mUseLocalTime = true;
  Jy::String mOffset;
};

class GameServerTime : public Service, public GameServerChannel, public Singleton<GameServerTime> {
 public:
  static constexpr const char* kProcessName = "GameServerTime";
  static constexpr const char* kConfigFileName = "GameServerTime.cfg";
  static constexpr const char* kConfigSectionName = "GameServerTime";
  static constexpr std::int32_t kSampleCount = 5;
  // Seconds after which an unanswered request is given up.
  static constexpr double kRequestTimeout = 3000.0;
  // A reply's bytes after the letter.
  static constexpr std::int32_t kReplySize = 9;

  enum eStep : std::int32_t {
    StepIdle = 0,
    StepWaitForReply = 2,
    StepGotReply = 3,
    StepSyncTimers = 4,
    StepWaitForTimers = 5,
    StepDone = 6,
  };

  struct TimeSample {
    double sendTime = 0.0;
    double receiveTime = 0.0;
    Jy::BigTime serverTime;
  };

  // On the game server's connection, its timers asked through its
  // transaction manager; a test hands its own. The first one made is the
  // singleton until it goes.
  explicit GameServerTime(GameServerConnection* connection = nullptr,
                          PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());
  ~GameServerTime() override;
  // The singleton stops and is let go (gone once nobody else holds it); the
  // next Get makes a new one. For tests and the program's end.
  static void ReleaseInstance();

  // The name of a timer the server reports as ended.
  Event<void(const Jy::PureString&)> m_TimerEvent;

  // The engine's UTC time (seconds since day 0, 24 fraction bits).
  static Jy::BigTime GetLocalUTC();

  // The clock base carried forward to now. Corrected: the device's own clock
  // under the debug file's "UseLocalTime", else plus the debug offset once
  // synchronised.
  DateTime GetUTCTime(bool corrected) const;
  // GetUTCTime as an engine time value, negated while not synchronised.
  std::int64_t GetTimeStamp(bool corrected) const;

  // Back to unsynchronised: the samples go, the clock base is the device's
  // clock; the last offset and round trip stay readable.
  void Reset();
  // The platform's return to the foreground: measure again.
  void OnGameResumed();
  // One 'D' reply; taken only while one is awaited and when whole.
  void OnDataReceived(ReadBuffer& data) override;
  // The server's time a 'D' reply tells (fields beyond their range carry
  // over as the calendar does); false, nothing read, when it is short.
  static bool ReadReply(ReadBuffer& data, Jy::BigTime& serverUtc);

  // Direct settings of the clock (tools and tests): the server's UTC time at
  // this moment, or the offset from the device's clock; both synchronise.
  void SetServerTime(Jy::BigTime serverUtc);
  void SetServerOffset(Jy::BigTime offset);

  // A server answer for one timer: the event when it ended while running.
  void SyncTimer(const Jy::PureString& name, double remainingSeconds);
  // One entry of the all-timers answer: the event when it has ended.
  void InitializeTimer(const Jy::PureString& name, double remainingSeconds);
  // The timer of that name, or null when the server never listed it.
  const GameServerTimer* FindTimer(const Jy::PureString& name) const;
  std::int32_t GetTimerCount() const { return static_cast<std::int32_t>(mTimers.size()); }

  bool IsSynchronised() const {
    ScopeLock guard(mClockLock);
    return mSynchronised;
  }
  bool IsUsingLocalTime() const { return mUseLocalTime; }
  std::int32_t GetStep() const { return mStep; }
  std::int32_t GetSampleCount() const { return mSampleCount; }
  const DateTimeSpan& GetOffset() const { return mOffset; }
  const DateTimeSpan& GetDebugOffset() const { return mDebugOffset; }
  double GetAverageRoundTrip() const { return mAverageRoundTrip; }
  GameServerSyncAllTimersTransaction* GetAllTimersTransaction() const { return mAllTimers.Get(); }

 protected:
  bool OnWork(double dt) override;

 private:
  // The debug file, when there is one.
  void LoadConfig();
  void SendRequest();
  void ProcessSamples();
  void DropSamples() { mSampleCount = 0; }
  bool IsConnected() const;
  // The clock base carried to now, in engine time.
  Jy::BigTime Now() const;
  void CheckTimers();

  EventHandler<void()> mResumeHandler;
  std::int32_t mStep = StepIdle;
  // Guards the clock (base, local base, offset, synchronised): telemetry
  // events stamp their records with it from other threads too (the
  // ball-path recorder's worker), while the main thread measures it.
  mutable PLock mClockLock;
  Jy::BigTime mClockBase;
  double mLastRequestTime = 0.0;
  double mBaseLocalTime = 0.0;
  double mAverageRoundTrip = 0.0;
  DateTimeSpan mOffset;
  bool mUseLocalTime = false;
  bool mSynchronised = false;
  DateTimeSpan mDebugOffset;
  TimeSample mSamples[kSampleCount];
  std::int32_t mSampleCount = 0;
  std::map<std::string, GameServerTimer> mTimers;
  PPtr<GameServerSyncAllTimersTransaction> mAllTimers;
  std::vector<PPtr<GameServerSyncTimerTransaction>> mTimerRequests;
  PPtr<GameServerTransactionManager> mManager;
};

}  // namespace PlatformLib
