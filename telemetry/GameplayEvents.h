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

// Server time stamps (zero until first set): of the latest session begin,
// of the latest game session start, and of the latest game session start or
// table restart. Game events report the last; leaving a table the second.
extern std::int64_t gTimeStampForSessionBegin;
extern std::int64_t gTimeStampForGameSession;
extern std::int64_t gTimeStampForStartOrRestartGame;

// Turns the application's events into game-server telemetry events. Built
// by the metric system for a "cCommonMetricEventListener" entry of its
// configuration; subscribes when its configuration is read, and each entry
// subscribes again (two entries send every event twice).
class cCommonMetricEventListener final : public cMetricEventListenerBase {
  RTI_DECLARE_CLASS(cCommonMetricEventListener)

 public:
  cCommonMetricEventListener();
  ~cCommonMetricEventListener() override;
  cCommonMetricEventListener(const cCommonMetricEventListener&) = delete;
  cCommonMetricEventListener& operator=(const cCommonMetricEventListener&) = delete;

  void PostSerialize() override;

  // Whether the table selected in the menus has a record that can be
  // started: its game events carry table type 1, else 2.
  static bool ActiveTableIsVIP();

  void OnBannerClicked(cObjectPtr event);
  void OnBannerShowedUp(cObjectPtr event);
  void OnEnterScreenEvent(cObjectPtr event);
  void OnEnterScreenWithTableNameEvent(cObjectPtr event);
  void OnEnterScreenWithParamEvent(cObjectPtr event);
  void OnPopupScreenActivated(cObjectPtr event);
  void OnPopupScreenActivatedWithParams(cObjectPtr event);
  void OnGameSessionStartEvent(cObjectPtr event);
  void OnGameStartEvent(cObjectPtr event);
  void OnGameResumeEvent(cObjectPtr event);
  // A table script's gameplay event: the telemetry event type of the same
  // name, with the game values and the texts; nothing for a name no type
  // has.
  void OnRVNGamePlayEvent(cObjectPtr event);
  void OnSingleGameEndEvent(cObjectPtr event);
  void OnLocalHSGameEndEvent(cObjectPtr event);
  void OnRestartTableEvent(cObjectPtr event);
  void OnExitSessionEvent(cObjectPtr event);
  void OnPauseGameEvent(cObjectPtr event);
  void OnWatchTrailerEvent(cObjectPtr event);
  void OnViewTableFeaturesEvent(cObjectPtr event);
  void OnTableAchievementEvent(cObjectPtr event);
  void OnGameAchievementEvent(cObjectPtr event);
  // Start-up finished: from now on the table list is copied into its
  // states, at once and on every change.
  void OnStartupFinished(cObjectPtr event);
  void OnTablesChanged(cObjectPtr event);
  void OnProfileChanged(cObjectPtr event);
  void OnRateUsPopup(cObjectPtr event);
  void OnRateUsCompleted(cObjectPtr event);
  void OnRateUsLater(cObjectPtr event);
  void OnRateUsNever(cObjectPtr event);
  void OnDownloadSkipped(cObjectPtr event);
  void OnScreenOrientationChangedEvent(cObjectPtr event);
  void OnOpenDashboardEvent(cObjectPtr event);
  void OnStartOperatorMenu(cObjectPtr event);
  void OnTableDownloadStartEvent(cObjectPtr event);
  void OnTableDownloadFinishedEvent(cObjectPtr event);
  void OnTableDownloadFailedEvent(cObjectPtr event);
  void OnLeaderboardFilterChangedEvent(cObjectPtr event);
  void OnSmartDownloadStarted(cObjectPtr event);
  void OnSmartDownloadFinished(cObjectPtr event);
  void OnProgressContentEvent(cObjectPtr event);
  void OnZaruvidTableLoadedEvent(cObjectPtr event);
  void OnSessionBeginEvent(cObjectPtr event);
  void OnSessionEndEvent(cObjectPtr event);
  void OnFPSStatEvent(cObjectPtr event);
  void OnTableGuidePageChangedEvent(cObjectPtr event);
  void OnGameCenterPopUpEvent(cObjectPtr event);
  void OnPushNotificationReceived(cObjectPtr event);
  void OnStartWithPushNotification(cObjectPtr event);
  void OnPushNotificationTokenReceiveFailed(cObjectPtr event);
  void OnEULAAcceptEvent(cObjectPtr event);
  void OnEULARefuseEvent(cObjectPtr event);
  void OnEULAReadEvent(cObjectPtr event);
  void OnTutorialSkipped(cObjectPtr event);
  void OnTutorialEnd(cObjectPtr event);
  void OnStartPopUpOpened(cObjectPtr event);
  void OnOnDemandResourceDownloadStartEvent(cObjectPtr event);
  void OnOnDemandResourceDownloadCancelEvent(cObjectPtr event);
  void OnOnDemandResourceDownloadSuccessEvent(cObjectPtr event);
  void OnOnDemandResourceDownloadFailedEvent(cObjectPtr event);
  void OnPPAccepted(cObjectPtr event);
  void OnPPRefused(cObjectPtr event);
  // A stuck ball freed by its table: the "BallSearch" event with the table,
  // the server time, the score, the ball's position and the play time.
  void OnBallSearchEvent(const Jy::Vector3_float& position);

  bool IsStartupFinished() const { return mStartupFinished; }

 private:
  static constexpr std::int32_t kMaxSubscriptions = 64;
  using Handler = void (cCommonMetricEventListener::*)(cObjectPtr);
  template <Handler H>
  void Subscribe(tEventEmitterRTIClass& cls);

  bool mStartupFinished = false;
  tEventEmitterRTIClass::HandlerType mHandlers[kMaxSubscriptions];
  std::int32_t mHandlerCount = 0;
  PlatformLib::EventHandler<void(const Jy::Vector3_float&)> mBallSearchHandler;
};
