/*
 * Turns the application's events into game-server telemetry events by calling a PlatformLib Create
 * function for each one. cCommonMetricEventListener binds one member handler per event class in
 * PostSerialize, using a fixed array of delegate slots, plus one separate handler for ball
 * searches. Each handler reads the concrete event behind the handle and forwards its fields, often
 * with the active table type. Three global time stamps are shared between handlers: session begin,
 * game-session start and table restart write them, and later game, exit and session-end events
 * report them. cRVNGameplayEvent takes its game values from a source function installed through
 * SetGameSource.
 */
#include "telemetry/GameplayEvents.h"

#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "jy/core/Time.h"
#include "online/GameServerTime.h"
#include "platformlib/system/System.h"
#include "telemetry/AppEvents.h"
#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/PushNotificationTelemetry.h"
#include "telemetry/SessionEvents.h"
#include "telemetry/TableGameEvents.h"
#include "telemetry/TelemetryHandler.h"

// Written only by OnSessionBeginEvent; OnSessionEndEvent sends it back, so a session end before
// any begin reports 0.
std::int64_t gTimeStampForSessionBegin = 0;
// Written only by OnGameSessionStartEvent and read only by OnExitSessionEvent, so a restart does
// not change what leaving the table reports.
std::int64_t gTimeStampForGameSession = 0;
// Written by both a game-session start and a table restart; read by SendGameEvent, both game-end
// handlers and OnRVNGamePlayEvent.
std::int64_t gTimeStampForStartOrRestartGame = 0;

namespace {

// Null until SetGameSource installs a function; every cRVNGameplayEvent constructor reads it.
cRVNGameplayEvent::GameSource gGameSource = nullptr;

// Reinterprets the handle's object as T with no type check, so a handler may only be subscribed to
// event classes whose objects are T or derive from it; the cast also assumes mObject is not null.
template <class T>
const T& As(cObjectPtr handle) {
  return *static_cast<const T*>(handle.mObject);
}

// Reads the selection at the moment of the call, so an event is tagged with whatever table is
// active when it is handled, not when it was raised.
PlatformLib::TableType ActiveTableType() {
  return cCommonMetricEventListener::ActiveTableIsVIP() ? PlatformLib::TableTypeVIP
                                                        : PlatformLib::TableTypeRegular;
}

// Built from the string's data pointer and length; every text field passed to a Create call in
// this file goes through it.
Jy::PureString View(const Jy::String& text) { return Jy::PureString(text.data, text.length); }

// The four game events that carry the table, the stamp of the latest start
// or restart, the players and the table type.
template <void (*Create)(long long, long long, long long, PlatformLib::TableType)>
void SendGameEvent(cObjectPtr handle) {
  // Shared by the pause, resume and game-begin handlers, and by the restart handler after it has
  // updated the stamp.
  const auto& event = As<cZaruvidTableEventBase>(handle);
  // The stamp is the latest start or restart, not the event's own time. For example, with a start
  // at 1000 and a restart at 1500, a later pause sends 1500.
  Create(event.GetTableUID(), gTimeStampForStartOrRestartGame, event.GetPlayerNum(), ActiveTableType());
}

// The four rate-us handlers send the same five fields in this order and differ only in the Create
// function chosen.
template <void (*Create)(long long, long long, long long, long long, float)>
void SendRateUs(cObjectPtr handle) {
  const auto& event = As<cRateUsEvent>(handle);
  Create(event.GetTableUID(), event.GetPromptCounter(), event.GetScore(), event.GetReferenceScore(),
         event.GetScorePercentage());
}

}  // namespace

RTI_DEFINE_EVENT_CLASS(cRVNGameplayEvent)
void cRVNGameplayEvent::InitClass(cClassRTIBase* rti, cRVNGameplayEvent*) {
  // Exposes the event name through RTI as a read-only property.
  RTI_ADD_GETTER_PROPERTY(rti, cRVNGameplayEvent, "EventName", GetEventName);
}

// Returns the source it replaces so a caller can put it back later; installing null makes later
// events keep their default values.
cRVNGameplayEvent::GameSource cRVNGameplayEvent::SetGameSource(GameSource source) {
  const GameSource previous = gGameSource;
  gGameSource = source;
  return previous;
}

cRVNGameplayEvent::cRVNGameplayEvent(const Jy::PureString& eventName, const Jy::PureString* param1,
                                     const Jy::PureString* param2, const Jy::PureString* param3,
                                     const Jy::PureString* param4)
    : mEventName(eventName) {
  // The parameters are gathered into an array so that one loop can stop at the first null. For
  // example, if param1 and param3 are set but param2 is null, the count is 1 and param3 is
  // dropped.
  const Jy::PureString* params[kMaxParams] = {param1, param2, param3, param4};
  while (mParamCount < kMaxParams && params[mParamCount] != nullptr) {
    mParams[mParamCount] = *params[mParamCount];
    ++mParamCount;
  }
  // The values are filled into a local first and copied only on a true answer. A source that
  // writes part of the values and then answers false therefore leaves the event at its defaults:
  // tableID -1, ballsPlayed -1, score 0 and playSeconds 0.
  sGameValues values;
  if (gGameSource != nullptr && gGameSource(values)) mValues = values;
}

RTI_DEFINE_CLASS(cCommonMetricEventListener)
void cCommonMetricEventListener::InitClass(cClassRTIBase* rti, cCommonMetricEventListener*) {
  // Registers cMetricEventListenerBase as the RTI parent, which lets the metric system build this
  // class from configuration.
  RTI_ADD_PARENT(rti, cMetricEventListenerBase);
}

cCommonMetricEventListener::cCommonMetricEventListener() = default;

cCommonMetricEventListener::~cCommonMetricEventListener() {
  // Only the slots filled by Subscribe are unregistered, then the ball-search handler, so every
  // delegate bound to this object in PostSerialize is detached.
  for (std::int32_t i = 0; i < mHandlerCount; ++i) mHandlers[i].Unregister();
  mBallSearchHandler.Unregister();
}

template <cCommonMetricEventListener::Handler H>
void cCommonMetricEventListener::Subscribe(tEventEmitterRTIClass& cls) {
  // PostSerialize uses 61 of the 64 slots, so adding more than three further subscriptions ends in
  // JY_FATAL at start-up rather than silently dropping events.
  if (mHandlerCount >= kMaxSubscriptions)
    JY_FATAL("the common metric listener has more subscriptions than slots");
  // The delegate binds this object and the member handler H at compile time. The same handler may
  // take several slots, as the session-start and resume handlers do.
  mHandlers[mHandlerCount++].Register(
      cls.mEvent, Jy::Delegate<void(cObjectPtr)>::create<cCommonMetricEventListener, H>(*this));
}

void cCommonMetricEventListener::PostSerialize() {
  using L = cCommonMetricEventListener;
  // A second call would only subscribe twice.
  if (mHandlerCount > 0) return;
  // Each event class is bound to exactly one handler here. Removing a line stops that telemetry
  // event, and adding one needs a free slot.
  Subscribe<&L::OnBannerClicked>(cBannerClickedEvent::s_ClassRTI);
  Subscribe<&L::OnBannerShowedUp>(cBannerShowedUpEvent::s_ClassRTI);
  Subscribe<&L::OnEnterScreenEvent>(cZaruvidOnEnterScreenEvent::s_ClassRTI);
  Subscribe<&L::OnEnterScreenWithTableNameEvent>(cZaruvidOnEnterScreenWithTableNameEvent::s_ClassRTI);
  Subscribe<&L::OnEnterScreenWithParamEvent>(cZaruvidOnEnterScreenWithParamEvent::s_ClassRTI);
  Subscribe<&L::OnPopupScreenActivated>(cZaruvidPopupScreenActivatedEvent::s_ClassRTI);
  Subscribe<&L::OnPopupScreenActivatedWithParams>(cZaruvidPopupScreenActivatedWithParamsEvent::s_ClassRTI);
  // Single-player and local high-score session starts share one handler, so both set the same
  // stamps.
  Subscribe<&L::OnGameSessionStartEvent>(cZaruvidSingleGameSessionStartEvent::s_ClassRTI);
  Subscribe<&L::OnGameSessionStartEvent>(cZaruvidLocalHSGameSessionStartEvent::s_ClassRTI);
  Subscribe<&L::OnGameStartEvent>(cZaruvidGameStartedEvent::s_ClassRTI);
  // Both kinds of resume go to one handler and report the same start-or-restart stamp.
  Subscribe<&L::OnGameResumeEvent>(cZaruvidResumeSingleGameEvent::s_ClassRTI);
  Subscribe<&L::OnGameResumeEvent>(cZaruvidResumeLocalHSGameEvent::s_ClassRTI);
  // Script gameplay events, whose telemetry type is chosen by name at run time.
  Subscribe<&L::OnRVNGamePlayEvent>(cRVNGameplayEvent::s_ClassRTI);
  Subscribe<&L::OnSingleGameEndEvent>(cZaruvidSingleGameEndEvent::s_ClassRTI);
  Subscribe<&L::OnLocalHSGameEndEvent>(cZaruvidLocalHSGameEndEvent::s_ClassRTI);
  Subscribe<&L::OnRestartTableEvent>(cZaruvidRestartTableEvent::s_ClassRTI);
  Subscribe<&L::OnExitSessionEvent>(cZaruvidExitSessionEvent::s_ClassRTI);
  Subscribe<&L::OnPauseGameEvent>(cZaruvidPauseGameEvent::s_ClassRTI);
  Subscribe<&L::OnWatchTrailerEvent>(cZaruvidWatchTrailerEvent::s_ClassRTI);
  Subscribe<&L::OnViewTableFeaturesEvent>(cZaruvidViewTableFeaturesEvent::s_ClassRTI);
  Subscribe<&L::OnTableAchievementEvent>(cZaruvidAchievementTableEvent::s_ClassRTI);
  Subscribe<&L::OnGameAchievementEvent>(cZaruvidAchievementGameEvent::s_ClassRTI);
  // Start-up completion enables the table-list syncing that OnTablesChanged otherwise skips.
  Subscribe<&L::OnStartupFinished>(cStartupFinishedEvent::s_ClassRTI);
  Subscribe<&L::OnTablesChanged>(cTablesChangedEvent::s_ClassRTI);
  Subscribe<&L::OnProfileChanged>(cProfileChangedLiteEvent::s_ClassRTI);
  Subscribe<&L::OnRateUsPopup>(cRateUsPopupEvent::s_ClassRTI);
  Subscribe<&L::OnRateUsCompleted>(cRateUsCompletedEvent::s_ClassRTI);
  Subscribe<&L::OnRateUsLater>(cRateUsLaterEvent::s_ClassRTI);
  Subscribe<&L::OnRateUsNever>(cRateUsNeverEvent::s_ClassRTI);
  Subscribe<&L::OnDownloadSkipped>(cZaruvidTableDownloadSkippedEvent::s_ClassRTI);
  Subscribe<&L::OnScreenOrientationChangedEvent>(cScreenOrientationChangedEvent::s_ClassRTI);
  Subscribe<&L::OnOpenDashboardEvent>(cOpenDashboardMenuEvent::s_ClassRTI);
  Subscribe<&L::OnStartOperatorMenu>(cZaruvidStartOPMenuEvent::s_ClassRTI);
  Subscribe<&L::OnLeaderboardFilterChangedEvent>(cLeaderboardFilterChangedEvent::s_ClassRTI);
  Subscribe<&L::OnTableDownloadStartEvent>(cZaruvidDownloadTableEvent::s_ClassRTI);
  Subscribe<&L::OnTableDownloadFinishedEvent>(cZaruvidDownloadTableFinishedEvent::s_ClassRTI);
  Subscribe<&L::OnTableDownloadFailedEvent>(cZaruvidDownloadTableFailedEvent::s_ClassRTI);
  Subscribe<&L::OnSmartDownloadStarted>(cZaruvidSmartTableDownloadStartedEvent::s_ClassRTI);
  Subscribe<&L::OnSmartDownloadFinished>(cZaruvidSmartTableDownloadFinishedEvent::s_ClassRTI);
  Subscribe<&L::OnProgressContentEvent>(cZaruvidContentProgressEvent::s_ClassRTI);
  Subscribe<&L::OnZaruvidTableLoadedEvent>(cZaruvidTableLoadedEvent::s_ClassRTI);
  Subscribe<&L::OnSessionBeginEvent>(cSessionBeginEvent::s_ClassRTI);
  Subscribe<&L::OnSessionEndEvent>(cSessionEndEvent::s_ClassRTI);
  Subscribe<&L::OnFPSStatEvent>(cFPSStatEvent::s_ClassRTI);
  Subscribe<&L::OnTableGuidePageChangedEvent>(cTableGuidePageChangedEvent::s_ClassRTI);
  Subscribe<&L::OnGameCenterPopUpEvent>(cGameCenterPopUpEvent::s_ClassRTI);
  Subscribe<&L::OnPushNotificationReceived>(cPushNotificationReceivedEvent::s_ClassRTI);
  Subscribe<&L::OnStartWithPushNotification>(cStartWithPushNotificationEvent::s_ClassRTI);
  Subscribe<&L::OnPushNotificationTokenReceiveFailed>(cPushNotificationTokenReceiveFailedEvent::s_ClassRTI);
  Subscribe<&L::OnEULAAcceptEvent>(cEULAAcceptEvent::s_ClassRTI);
  Subscribe<&L::OnEULARefuseEvent>(cEULARefuseEvent::s_ClassRTI);
  Subscribe<&L::OnEULAReadEvent>(cEULAReadEvent::s_ClassRTI);
  Subscribe<&L::OnTutorialSkipped>(cTutorialSkippedEvent::s_ClassRTI);
  Subscribe<&L::OnTutorialEnd>(cTutorialEndEvent::s_ClassRTI);
  Subscribe<&L::OnStartPopUpOpened>(cStartPopUpOpened::s_ClassRTI);
  Subscribe<&L::OnOnDemandResourceDownloadStartEvent>(cOnDemandResourceDownloadStartEvent::s_ClassRTI);
  Subscribe<&L::OnOnDemandResourceDownloadCancelEvent>(cOnDemandResourceDownloadCancelEvent::s_ClassRTI);
  Subscribe<&L::OnOnDemandResourceDownloadSuccessEvent>(cOnDemandResourceDownloadSuccessEvent::s_ClassRTI);
  Subscribe<&L::OnOnDemandResourceDownloadFailedEvent>(cOnDemandResourceDownloadFailedEvent::s_ClassRTI);
  Subscribe<&L::OnPPAccepted>(cPPAcceptedEvent::s_ClassRTI);
  Subscribe<&L::OnPPRefused>(cPPRefusedEvent::s_ClassRTI);
  // Ball searches come from the TelemetryHandler's ballSearch emitter rather than an RTI event
  // class. This is why they use their own handler field, which the destructor unregisters
  // separately.
  mBallSearchHandler.Register(
      TelemetryHandler::Get()->ballSearch,
      Jy::Delegate<void(const Jy::Vector3_float&)>::create<cCommonMetricEventListener,
                                                           &cCommonMetricEventListener::OnBallSearchEvent>(
          *this));
}

bool cCommonMetricEventListener::ActiveTableIsVIP() {
  // The answer depends only on whether the active context can be started; ActiveTableType maps
  // true to VIP.
  return TableEventSource::Startable(TableEventSource::ActiveContextID());
}

void cCommonMetricEventListener::OnBannerClicked(cObjectPtr handle) {
  // Sends the URL and banner ID; the last two fields are always empty and "-1".
  const auto& event = As<cBannerClickedEvent>(handle);
  // This platform has no advertising identifier and invents none.
  PlatformLib::GameServerBannerClickEvent::Create(View(event.GetURL()), View(event.GetBannerID()),
                                                  Jy::PureString(""), Jy::PureString("-1"));
}

void cCommonMetricEventListener::OnBannerShowedUp(cObjectPtr handle) {
  // The second text is always empty.
  PlatformLib::GameServerBannerShowedUpEvent::Create(View(As<cBannerShowedUpEvent>(handle).GetBannerID()),
                                                     Jy::PureString(""));
}

void cCommonMetricEventListener::OnEnterScreenEvent(cObjectPtr handle) {
  PlatformLib::GameServerScreenOpenEvent::Create(
      View(As<cZaruvidOnEnterScreenEvent>(handle).GetScreenName()));
}

void cCommonMetricEventListener::OnEnterScreenWithTableNameEvent(cObjectPtr handle) {
  // Sends the screen name together with the table UID that the event itself carries.
  const auto& event = As<cZaruvidOnEnterScreenWithTableNameEvent>(handle);
  PlatformLib::GameServerScreenOpenWithTableEvent::Create(View(event.GetScreenName()),
                                                          event.GetActiveTableUID());
}

void cCommonMetricEventListener::OnEnterScreenWithParamEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidOnEnterScreenWithParamEvent>(handle);
  PlatformLib::GameServerScreenOpenWithParamEvent::Create(View(event.GetScreenName()),
                                                          View(event.GetParam()));
}

void cCommonMetricEventListener::OnPopupScreenActivated(cObjectPtr handle) {
  PlatformLib::GameServerPopupScreenActivatedEvent::Create(
      View(As<cZaruvidPopupScreenActivatedEvent>(handle).GetScreenName()));
}

void cCommonMetricEventListener::OnPopupScreenActivatedWithParams(cObjectPtr handle) {
  const auto& event = As<cZaruvidPopupScreenActivatedWithParamsEvent>(handle);
  PlatformLib::GameServerPopupScreenActivatedWithParamsEvent::Create(View(event.GetScreenName()),
                                                                     View(event.GetParams()));
}

void cCommonMetricEventListener::OnGameSessionStartEvent(cObjectPtr handle) {
  // Read through the table-event base, which lets both the single-player and local high-score
  // start classes use this handler.
  const auto& event = As<cZaruvidTableEventBase>(handle);
  // Both stamps are set before sending, so this start event and every later game event carry the
  // event's own time until a restart. Unlike the shared game events, this one also sends the
  // table's encoded name.
  gTimeStampForGameSession = event.GetTimeStamp();
  gTimeStampForStartOrRestartGame = event.GetTimeStamp();
  PlatformLib::GameServerGameStartEvent::Create(event.GetTableUID(), gTimeStampForGameSession,
                                                event.GetPlayerNum(), ActiveTableType(),
                                                event.GetTableEncodedName());
}

void cCommonMetricEventListener::OnGameStartEvent(cObjectPtr handle) {
  // Game begin, resume and pause all go through SendGameEvent and differ only in the Create
  // function.
  SendGameEvent<&PlatformLib::GameServerGameBeginEvent::Create>(handle);
}

void cCommonMetricEventListener::OnGameResumeEvent(cObjectPtr handle) {
  SendGameEvent<&PlatformLib::GameServerResumeGameEvent::Create>(handle);
}

void cCommonMetricEventListener::OnPauseGameEvent(cObjectPtr handle) {
  SendGameEvent<&PlatformLib::GameServerPauseGameEvent::Create>(handle);
}

void cCommonMetricEventListener::OnRestartTableEvent(cObjectPtr handle) {
  // The stamp is updated before sending, so the restart event already carries its own time. For
  // example, with a start at 1000 and a restart at 1500, the restart sends 1500, while a later
  // exit still reports 1000.
  gTimeStampForStartOrRestartGame = As<cZaruvidTableEventBase>(handle).GetTimeStamp();
  SendGameEvent<&PlatformLib::GameServerRestartTableEvent::Create>(handle);
}

void cCommonMetricEventListener::OnSingleGameEndEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidSingleGameEndEvent>(handle);
  // The owner list and controller name are held in locals and passed as views to the Create call.
  const Jy::String owners = event.GetUsedResourceOwners();
  const Jy::String controller = GUI::gGUI.GetControllerDeviceTypeName();
  // Time and score speed are narrowed to float, the CRC is widened to long long, and the ninth
  // field is always 0.
  PlatformLib::GameServerGameEndEvent::Create(
      event.GetTableUID(), gTimeStampForStartOrRestartGame, event.GetPlayerNum(), ActiveTableType(),
      event.GetScore(), event.GetTableTime(), static_cast<float>(event.GetTime()),
      static_cast<float>(event.GetScoreSpeed()), 0, static_cast<long long>(event.GetVXCRC()), View(owners),
      View(controller));
}

void cCommonMetricEventListener::OnLocalHSGameEndEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidLocalHSGameEndEvent>(handle);
  const Jy::String owners = event.GetUsedResourceOwners();
  const Jy::String controller = GUI::gGUI.GetControllerDeviceTypeName();
  // The same end event as a single game, but with score, table time, time and speed all sent as
  // zero, and only the table, players, CRC, owners and controller taken from the event.
  PlatformLib::GameServerGameEndEvent::Create(
      event.GetTableUID(), gTimeStampForStartOrRestartGame, event.GetPlayerNum(), ActiveTableType(), 0, 0,
      0.0f, 0.0f, 0, static_cast<long long>(event.GetVXCRC()), View(owners), View(controller));
}

void cCommonMetricEventListener::OnExitSessionEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidExitSessionEvent>(handle);
  // Reports the game-session stamp, not the restart stamp, together with whether the game had
  // ended.
  PlatformLib::GameServerExitGameSessionEvent::Create(event.GetTableUID(), gTimeStampForGameSession,
                                                      event.GetPlayerNum(), ActiveTableType(),
                                                      event.GetGameEnded());
}

void cCommonMetricEventListener::OnWatchTrailerEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidWatchTrailerEvent>(handle);
  // The table's PLTID is looked up from the event's context ID, not from a table UID.
  PlatformLib::GameServerWatchTrailerEvent::Create(TableEventSource::PLTIDOf(event.GetContextID()));
}

void cCommonMetricEventListener::OnViewTableFeaturesEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidViewTableFeaturesEvent>(handle);
  PlatformLib::GameServerViewTableFeaturesEvent::Create(TableEventSource::PLTIDOf(event.GetContextID()));
}

void cCommonMetricEventListener::OnTableAchievementEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidAchievementEventBase>(handle);
  // Table and game achievements send the same three fields and differ only in the telemetry event
  // type.
  PlatformLib::GameServerAchievementEvent::Create(ActiveTableType(), event.GetTableUID(), event.GetValue());
}

void cCommonMetricEventListener::OnGameAchievementEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidAchievementEventBase>(handle);
  PlatformLib::GameServerBaseAchievementEvent::Create(ActiveTableType(), event.GetTableUID(),
                                                      event.GetValue());
}

void cCommonMetricEventListener::OnStartupFinished(cObjectPtr) {
  // The flag is set before the sync, so every table change raised after this point is copied too.
  mStartupFinished = true;
  // The list as it stands now, even if it never changed during start-up.
  cTablesChangedEvent().SyncTables2MetricStates();
}

void cCommonMetricEventListener::OnTablesChanged(cObjectPtr handle) {
  // The list changes often while start-up builds it: only its final form
  // is copied, by the start-up's end.
  if (!mStartupFinished) return;
  // Cast without const, because the sync is called on the received event object itself.
  static_cast<cTablesChangedEvent*>(handle.mObject)->SyncTables2MetricStates();
}

void cCommonMetricEventListener::OnProfileChanged(cObjectPtr handle) {
  // Unlike table changes, profile changes are copied even before start-up has finished.
  static_cast<cProfileChangedLiteEvent*>(handle.mObject)->SyncProfile2MetricStates();
}

void cCommonMetricEventListener::OnRateUsPopup(cObjectPtr handle) {
  SendRateUs<&PlatformLib::GameServerRateUsPopUpEvent::Create>(handle);
}

void cCommonMetricEventListener::OnRateUsCompleted(cObjectPtr handle) {
  SendRateUs<&PlatformLib::GameServerRateUsCompletedEvent::Create>(handle);
}

void cCommonMetricEventListener::OnRateUsLater(cObjectPtr handle) {
  SendRateUs<&PlatformLib::GameServerRateUsLaterEvent::Create>(handle);
}

void cCommonMetricEventListener::OnRateUsNever(cObjectPtr handle) {
  SendRateUs<&PlatformLib::GameServerRateUsNeverEvent::Create>(handle);
}

void cCommonMetricEventListener::OnDownloadSkipped(cObjectPtr handle) {
  const std::int32_t source = As<cZaruvidTableDownloadSkippedEvent>(handle).GetSource();
  // Only sources 0, 1 and 2 are sent. A source of 3 or -1, for example, produces no event at all.
  if (source < 0 || source > 2) return;
  PlatformLib::GameServerTableDownloadSkippedEvent::Create(
      static_cast<PlatformLib::DownloadSkipSource>(source));
}

void cCommonMetricEventListener::OnScreenOrientationChangedEvent(cObjectPtr handle) {
  // The orientation value is converted to PlatformLib::Orientation as it stands, with no range
  // check of the kind OnDownloadSkipped makes.
  PlatformLib::GameServerScreenOrientationEvent::Create(
      static_cast<PlatformLib::Orientation>(As<cScreenOrientationChangedEvent>(handle).GetOrientation()));
}

void cCommonMetricEventListener::OnOpenDashboardEvent(cObjectPtr) {
  // There is no payload; the handle is ignored.
  PlatformLib::GameServerOpenDashBoardEvent::Create();
}

void cCommonMetricEventListener::OnStartOperatorMenu(cObjectPtr handle) {
  PlatformLib::GameServerStartOpMenuEvent::Create(As<cZaruvidStartOPMenuEvent>(handle).GetTableUID());
}

void cCommonMetricEventListener::OnTableDownloadStartEvent(cObjectPtr handle) {
  PlatformLib::GameServerTableDownloadStartEvent::Create(
      As<cZaruvidDownloadTableEvent>(handle).GetTableUID());
}

void cCommonMetricEventListener::OnTableDownloadFinishedEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidDownloadTableFinishedEvent>(handle);
  PlatformLib::GameServerTableDownloadFinishedEvent::Create(event.GetTableUID(),
                                                            event.GetElapsedTimeInSeconds());
}

void cCommonMetricEventListener::OnTableDownloadFailedEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidDownloadTableFailedEvent>(handle);
  // Sends the error key as text next to the numeric error code and the elapsed seconds.
  PlatformLib::GameServerTableDownloadFailedEvent::Create(event.GetTableUID(), View(event.GetErrorKey()),
                                                          event.GetErrorCode(), event.GetElapsedSeconds());
}

void cCommonMetricEventListener::OnLeaderboardFilterChangedEvent(cObjectPtr handle) {
  const auto& event = As<cLeaderboardFilterChangedEvent>(handle);
  PlatformLib::GameServerLeaderboardFilterEvent::Create(event.GetTableUID(), event.GetFilter(),
                                                        event.GetPane());
}

void cCommonMetricEventListener::OnSmartDownloadStarted(cObjectPtr handle) {
  PlatformLib::GameServerSmartTableDownloadStartEvent::Create(
      As<cZaruvidSmartTableDownloadStartedEvent>(handle).GetTableUID());
}

void cCommonMetricEventListener::OnSmartDownloadFinished(cObjectPtr handle) {
  const auto& event = As<cZaruvidSmartTableDownloadFinishedEvent>(handle);
  // Sends the table, the event's seconds value and its text.
  PlatformLib::GameServerSmartTableDownloadFinishedEvent::Create(event.GetTableUID(), event.GetSecond(),
                                                                 View(event.GetText()));
}

void cCommonMetricEventListener::OnZaruvidTableLoadedEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidTableLoadedEvent>(handle);
  // Sends whether the table was preloaded, together with its load time.
  PlatformLib::GameServerTableLoadedEvent::Create(event.GetTableUID(), event.IsPreloaded(),
                                                  event.GetElapsedTimeInSeconds());
}

void cCommonMetricEventListener::OnTableGuidePageChangedEvent(cObjectPtr handle) {
  const auto& event = As<cTableGuidePageChangedEvent>(handle);
  PlatformLib::GameServerTableGuidePageEvent::Create(event.GetTableUID(), event.GetPage());
}

void cCommonMetricEventListener::OnProgressContentEvent(cObjectPtr handle) {
  const auto& event = As<cZaruvidContentProgressEvent>(handle);
  // The check value is widened to long long and sent with the usage report as the ActivatedRO
  // event.
  PlatformLib::GameServerActivatedROEvent::Create(
      event.GetTableUID(), static_cast<long long>(event.GetCheckValue()), View(event.GetUsageReport()));
}

void cCommonMetricEventListener::OnSessionBeginEvent(cObjectPtr handle) {
  const auto& event = As<cSessionBeginEvent>(handle);
  PlatformLib::System& system = *PlatformLib::System::Get();
  // The time stamp, device type and OS version come from the event; the game version, device
  // details and screen diagonal come from PlatformLib::System at the moment of handling.
  PlatformLib::GameServerSessionBeginEvent::Create(
      event.GetTimeStamp(), View(event.GetDeviceType()), View(event.GetOSVersion()),
      View(system.GetGameVersionCode()), View(system.GetDeviceDetailedInfo()),
      View(system.GetScreenDiagonalSizeInInches()));
  // Stored after sending, for OnSessionEndEvent to report later.
  gTimeStampForSessionBegin = event.GetTimeStamp();
}

void cCommonMetricEventListener::OnSessionEndEvent(cObjectPtr) {
  const Jy::BigTime uptime = Jy::BigTime::uptime();
  // The uptime value is scaled by 1/2^24 into a float. For example, a value of 33554432 gives 2.0.
  PlatformLib::GameServerSessionEndEvent::Create(gTimeStampForSessionBegin,
                                                 static_cast<float>(uptime.value) * (1.0f / 16777216.0f));
}

void cCommonMetricEventListener::OnFPSStatEvent(cObjectPtr handle) {
  const auto& event = As<cFPSStatEvent>(handle);
  // Sends the window, the average rate and count buckets 0 through 6, in that order.
  PlatformLib::GameServerFPS_reportEvent::Create(event.GetWindow(), event.GetAverageRate(), event.GetCount(0),
                                                 event.GetCount(1), event.GetCount(2), event.GetCount(3),
                                                 event.GetCount(4), event.GetCount(5), event.GetCount(6));
}

void cCommonMetricEventListener::OnGameCenterPopUpEvent(cObjectPtr handle) {
  // Sends only whether the player is signed in.
  PlatformLib::GameServerGameCenterPopUpEvent::Create(As<cGameCenterPopUpEvent>(handle).IsSignedIn());
}

void cCommonMetricEventListener::OnPushNotificationReceived(cObjectPtr handle) {
  const auto& event = As<cPushNotificationReceivedEvent>(handle);
  // Sends the notification ID and whether the app was started by that notification.
  PlatformLib::GameServerPushNotificationReceivedEvent::Create(View(event.GetNotificationID()),
                                                               event.IsStartedWithNotification());
}

void cCommonMetricEventListener::OnStartWithPushNotification(cObjectPtr handle) {
  PlatformLib::GameServerGameStartedFromPushNotificationEvent::Create(
      View(As<cStartWithPushNotificationEvent>(handle).GetText()));
}

void cCommonMetricEventListener::OnPushNotificationTokenReceiveFailed(cObjectPtr handle) {
  PlatformLib::GameServerPushNotificationTokenReceiveFailedEvent::Create(
      View(As<cPushNotificationTokenReceiveFailedEvent>(handle).GetErrorMessage()));
}

void cCommonMetricEventListener::OnEULAAcceptEvent(cObjectPtr) {
  // The EULA, tutorial-skip and privacy handlers that follow have no payload and ignore the
  // handle.
  PlatformLib::GameServerEULAAcceptEvent::Create();
}

void cCommonMetricEventListener::OnEULARefuseEvent(cObjectPtr) {
  PlatformLib::GameServerEULARefuseEvent::Create();
}

void cCommonMetricEventListener::OnEULAReadEvent(cObjectPtr) {
  PlatformLib::GameServerEULAReadEvent::Create();
}

void cCommonMetricEventListener::OnTutorialSkipped(cObjectPtr) {
  PlatformLib::GameServerTutorialSkippedEvent::Create();
}

void cCommonMetricEventListener::OnTutorialEnd(cObjectPtr handle) {
  // Sends only the event's seconds value.
  PlatformLib::GameServerTutorialEndEvent::Create(As<cTutorialEndEvent>(handle).GetSeconds());
}

void cCommonMetricEventListener::OnStartPopUpOpened(cObjectPtr handle) {
  const auto& event = As<cStartPopUpOpened>(handle);
  // Sends the event's PLTID and form values.
  PlatformLib::GameServerStartPopupOpenedEvent::Create(event.GetPLTID(), event.GetForm());
}

void cCommonMetricEventListener::OnOnDemandResourceDownloadStartEvent(cObjectPtr handle) {
  // The start, cancel and success handlers send only the resource name; the failed handler also
  // sends the error text.
  PlatformLib::GameServerOnDemandResourceDownloadStartEvent::Create(
      View(As<cOnDemandResourceDownloadStartEvent>(handle).GetResource()));
}

void cCommonMetricEventListener::OnOnDemandResourceDownloadCancelEvent(cObjectPtr handle) {
  PlatformLib::GameServerOnDemandResourceDownloadCancelEvent::Create(
      View(As<cOnDemandResourceDownloadCancelEvent>(handle).GetResource()));
}

void cCommonMetricEventListener::OnOnDemandResourceDownloadSuccessEvent(cObjectPtr handle) {
  PlatformLib::GameServerOnDemandResourceDownloadSuccessEvent::Create(
      View(As<cOnDemandResourceDownloadSuccessEvent>(handle).GetResource()));
}

void cCommonMetricEventListener::OnOnDemandResourceDownloadFailedEvent(cObjectPtr handle) {
  const auto& event = As<cOnDemandResourceDownloadFailedEvent>(handle);
  PlatformLib::GameServerOnDemandResourceDownloadFailedEvent::Create(View(event.GetResource()),
                                                                     View(event.GetError()));
}

void cCommonMetricEventListener::OnPPAccepted(cObjectPtr) {
  // Privacy-policy acceptance and refusal each send an event with no payload.
  PlatformLib::GameServerPP_AcceptedEvent::Create();
}

void cCommonMetricEventListener::OnPPRefused(cObjectPtr) { PlatformLib::GameServerPP_RefusedEvent::Create(); }

void cCommonMetricEventListener::OnRVNGamePlayEvent(cObjectPtr handle) {
  // A null handle is dropped here before As dereferences it; no other handler makes this check.
  if (handle.mObject == nullptr) return;
  const auto& event = As<cRVNGameplayEvent>(handle);
  const PlatformLib::GameServerEventType* type =
      PlatformLib::GameServerTelemetry::GetEventTypeByName(event.GetEventName());
  // A name with no matching telemetry event type sends nothing.
  if (type == nullptr) return;
  const cRVNGameplayEvent::sGameValues& values = event.GetGameValues();
  // Copied into a 64-bit value before it is added, matching the type of the score.
  const std::int64_t playedBalls = values.ballsPlayed;
  PlatformLib::GameServerEvent::ParamArray params;
  // The order is fixed: table, start-or-restart stamp, score, balls played, play seconds, then the
  // texts. For example, tableID 7, score 1200, 1 ball, 30 seconds and one text give [7, stamp,
  // 1200, 1, 30, text].
  params.add(PlatformLib::GSEParam(values.tableID));
  params.add(PlatformLib::GSEParam(gTimeStampForStartOrRestartGame));
  params.add(PlatformLib::GSEParam(values.score));
  params.add(PlatformLib::GSEParam(playedBalls));
  params.add(PlatformLib::GSEParam(values.playSeconds));
  for (std::int32_t i = 0; i < event.GetParamCount(); ++i)
    params.add(PlatformLib::GSEParam(event.GetParam(i)));
  // Builds the server event from the looked-up type and the parameter list; the temporary is not
  // kept.
  PlatformLib::GameServerEvent(*type, params);
}

// A default gameplay event, with an empty name and no texts, is built only to run the installed
// game source. Without a source, the score and play time are both 0. The table comes from the
// active context rather than from the values' tableID, and the time stamp comes from
// GameServerTime with true passed.
void cCommonMetricEventListener::OnBallSearchEvent(const Jy::Vector3_float& position) {
  // The game values as a gameplay event records them.
  const cRVNGameplayEvent moment;
  const cRVNGameplayEvent::sGameValues& values = moment.GetGameValues();
  // The table is the one selected in the menus, as the table list knows it.
  PlatformLib::GameServerBallSearchEvent::Create(
      TableEventSource::PLTIDOf(TableEventSource::ActiveContextID()),
      PlatformLib::GameServerTime::Get()->GetTimeStamp(true), values.score, position.x, position.y,
      position.z, values.playSeconds);
}
