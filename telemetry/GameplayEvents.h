#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "platformlib/core/Event.h"
#include "telemetry/EventEmitterRTIClass.h"
#include "telemetry/MetricSystem.h"

// A gameplay moment reported by a table script ("BallLaunch", "Tilt", or the
// plain "VornixEvent" with two texts): the event name, up to four texts and
// what the running game stood at when the event was built.
class cRVNGameplayEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cRVNGameplayEvent)

 public:
  static constexpr std::int32_t kMaxParams = 4;

  // The running game as the event records it.
  struct sGameValues {
    std::int32_t tableID = -1;
    std::int64_t score = 0;
    std::int32_t ballsPlayed = -1;  // balls per game less balls left
    std::int32_t playSeconds = 0;   // whole seconds since the game began
  };
  // Fills the values of the running game and answers true; false with no
  // table running or while the game flow changes state. Installed by the
  // game flow of the table; without one every event carries the defaults.
  using GameSource = bool (*)(sGameValues& values);
  static GameSource SetGameSource(GameSource source);

  // The parameters are kept in order up to the first missing (null) one.
  explicit cRVNGameplayEvent(const Jy::PureString& eventName = Jy::PureString(),
                             const Jy::PureString* param1 = nullptr, const Jy::PureString* param2 = nullptr,
                             const Jy::PureString* param3 = nullptr, const Jy::PureString* param4 = nullptr);

  const Jy::String& GetEventName() const { return mEventName; }
  std::int32_t GetParamCount() const { return mParamCount; }
  const Jy::String& GetParam(std::int32_t index) const { return mParams[index]; }
  const sGameValues& GetGameValues() const { return mValues; }

 private:
  Jy::String mEventName;
  Jy::String mParams[kMaxParams];
  std::int32_t mParamCount = 0;
  sGameValues mValues;
};

// The server time stamp of the latest game session start or table restart,
// 0 until the first; every gameplay event reports it.
extern std::int64_t gTimeStampForStartOrRestartGame;

// Turns the application's events into game-server telemetry events. Built
// by the metric system for a "cCommonMetricEventListener" entry of its
// configuration; subscribes when its configuration is read.
class cCommonMetricEventListener final : public cMetricEventListenerBase {
 public:
  cCommonMetricEventListener() = default;
  ~cCommonMetricEventListener() override;
  cCommonMetricEventListener(const cCommonMetricEventListener&) = delete;
  cCommonMetricEventListener& operator=(const cCommonMetricEventListener&) = delete;

  void PostSerialize() override;

  // A table script's gameplay event: the telemetry event type of the same
  // name, with the game values and the texts; nothing for a name no type
  // has.
  void OnRVNGamePlayEvent(cObjectPtr event);
  // A stuck ball freed by its table: the "BallSearch" event with the table,
  // the server time, the score, the ball's position and the play time.
  void OnBallSearchEvent(const Jy::Vector3_float& position);

 private:
  tEventEmitterRTIClass::HandlerType mGameplayHandler;
  PlatformLib::EventHandler<void(const Jy::Vector3_float&)> mBallSearchHandler;
};
