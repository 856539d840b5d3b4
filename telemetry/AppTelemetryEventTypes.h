/*
 * Declares one class per game-server event type from a single list, PINBALL_APP_TELEMETRY_EVENTS,
 * which AppTelemetryEventTypes.cpp expands twice more: once to define GetType and Create, and once
 * to build the types in list order. Each entry gives the class name, the numeric id, the category
 * text, the Create parameter list in its own parentheses and the argument expressions passed on.
 * Create passes its arguments in order to GameServerEvent, each through GSEParam, so every
 * argument type needs a GSEParam conversion; enum parameters go through Widen first.
 * RegisterAppTelemetryEventTypes calls every GetType, so all the static types exist before any
 * Create instead of appearing at first use. A new event needs only a new entry in the list.
 */
#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "telemetry/GameServerEvent.h"

// The game's own telemetry event types: screens and pop-ups, game sessions
// and single games, downloads, the application session, the legal prompts,
// push notifications, the rate-us prompt, banners and the ball search. Each
// class has GetType() (the one registered type, made on first use) and
// Create(...), which builds one event from its arguments in order and hands
// it to the telemetry service. The ids are agreed with the game server.

namespace PlatformLib {

// What kind of table a game event is about (1 a VIP table, 2 any other).
enum TableType : std::int32_t {
  // Widen sends this as the 64-bit value 1, and an event with TableTypeRegular carries 2.
  TableTypeVIP = 1,
  TableTypeRegular = 2,
};

// The screen orientation a "ScreenOrientation" event reports.
enum Orientation : std::int32_t {};

// Who skipped a table download (0 the player declined it).
enum DownloadSkipSource : std::int32_t {
  // Only TableDownloadSkipped takes this enum, and its value is widened before sending, so
  // DownloadSkipSourcePlayer goes out as 0 and DownloadSkipSourceTwo as 2.
  DownloadSkipSourcePlayer = 0,
  DownloadSkipSourceOne = 1,
  DownloadSkipSourceTwo = 2,
};

// One description of every type: X(Name, id, category, (parameters),
// (arguments)), in registration order.
#define PINBALL_APP_TELEMETRY_EVENTS(X)                                                                     \
  X(ScreenOpen, 1086, "ui_", (const Jy::PureString& screen), (screen))                                      \
  X(ScreenOpenWithTable, 1087, "ui_", (const Jy::PureString& screen, long long tableID), (screen, tableID)) \
  X(ScreenOpenWithParam, 1088, "ui_", (const Jy::PureString& screen, const Jy::PureString& param),          \
    (screen, param))                                                                                        \
  X(PopupScreenActivated, 976, "ui_", (const Jy::PureString& popup), (popup))                               \
  X(PopupScreenActivatedWithParams, 1089, "ui_",                                                            \
    (const Jy::PureString& popup, const Jy::PureString& params), (popup, params))                           \
  X(StartOpMenu, 1090, "ui_", (long long tableID), (tableID))                                               \
  X(TableLoaded, 1091, "gameplay_", (long long tableID, bool preloaded, float seconds),                     \
    (tableID, preloaded, seconds))                                                                          \
  X(OpenDashBoard, 1092, "ui_", (), ())                                                                     \
  X(ScreenOrientation, 1093, "ui_", (Orientation orientation), (Widen(orientation)))                        \
  X(LeaderboardFilter, 1094, "ui_", (long long tableID, long long filter, long long pane),                  \
    (tableID, filter, pane))                                                                                \
  X(TableGuidePage, 979, "ui_", (long long tableID, long long page), (tableID, page))                       \
  X(GameCenterPopUp, 1095, "ui_", (bool signedIn), (signedIn))                                              \
  X(RateUsPopUp, 980, "ui_", PINBALL_RATE_US_PARAMETERS, PINBALL_RATE_US_ARGUMENTS)                         \
  X(RateUsCompleted, 1096, "ui_", PINBALL_RATE_US_PARAMETERS, PINBALL_RATE_US_ARGUMENTS)                    \
  X(RateUsLater, 1097, "ui_", PINBALL_RATE_US_PARAMETERS, PINBALL_RATE_US_ARGUMENTS)                        \
  X(RateUsNever, 1098, "ui_", PINBALL_RATE_US_PARAMETERS, PINBALL_RATE_US_ARGUMENTS)                        \
  X(GameStart, 1283, "gameplay_",                                                                           \
    (long long tableID, long long sessionStamp, long long players, TableType tableType,                     \
     const Jy::PureString& tableName),                                                                      \
    (tableID, sessionStamp, players, Widen(tableType), tableName))                                          \
  X(GameBegin, 1589, "gameplay_", PINBALL_GAME_PARAMETERS, PINBALL_GAME_ARGUMENTS)                          \
  X(PauseGame, 1100, "gameplay_", PINBALL_GAME_PARAMETERS, PINBALL_GAME_ARGUMENTS)                          \
  X(ResumeGame, 1101, "gameplay_", PINBALL_GAME_PARAMETERS, PINBALL_GAME_ARGUMENTS)                         \
  X(RestartTable, 1102, "gameplay_", PINBALL_GAME_PARAMETERS, PINBALL_GAME_ARGUMENTS)                       \
  X(FPS_report, 983, "ui_",                                                                                 \
    (float window, float average, long long c0, long long c1, long long c2, long long c3, long long c4,     \
     long long c5, long long c6),                                                                           \
    (window, average, c0, c1, c2, c3, c4, c5, c6))                                                          \
  X(GameEnd, 1466, "gameplay_",                                                                             \
    (long long tableID, long long gameStamp, long long players, TableType tableType, long long score,       \
     long long tableTime, float playSeconds, float scoreSpeed, long long zero, long long roCheck,           \
     const Jy::PureString& roReport, const Jy::PureString& controller),                                     \
    (tableID, gameStamp, players, Widen(tableType), score, tableTime, playSeconds, scoreSpeed, zero,        \
     roCheck, roReport, controller))                                                                        \
  X(ActivatedRO, 1104, "gameplay_", (long long tableID, long long roCheck, const Jy::PureString& roReport), \
    (tableID, roCheck, roReport))                                                                           \
  X(ExitGameSession, 1105, "gameplay_",                                                                     \
    (long long tableID, long long sessionStamp, long long players, TableType tableType, bool ended),        \
    (tableID, sessionStamp, players, Widen(tableType), ended))                                              \
  X(Achievement, 992, "progress_", PINBALL_ACHIEVEMENT_PARAMETERS, PINBALL_ACHIEVEMENT_ARGUMENTS)           \
  X(BaseAchievement, 1106, "progress_", PINBALL_ACHIEVEMENT_PARAMETERS, PINBALL_ACHIEVEMENT_ARGUMENTS)      \
  X(OnDemandResourceDownloadStart, 1748, "store", (const Jy::PureString& resource), (resource))             \
  X(OnDemandResourceDownloadCancel, 1749, "store", (const Jy::PureString& resource), (resource))            \
  X(OnDemandResourceDownloadSuccess, 1746, "store", (const Jy::PureString& resource), (resource))           \
  X(OnDemandResourceDownloadFailed, 1747, "store",                                                          \
    (const Jy::PureString& resource, const Jy::PureString& error), (resource, error))                       \
  X(ViewTableFeatures, 1114, "ui_", (long long tableID), (tableID))                                         \
  X(WatchTrailer, 1115, "ui_", (long long tableID), (tableID))                                              \
  X(TableDownloadStart, 1016, "account", (long long tableID), (tableID))                                    \
  X(TableDownloadFinished, 1017, "account", (long long tableID, float seconds), (tableID, seconds))         \
  X(TableDownloadFailed, 1018, "account",                                                                   \
    (long long tableID, const Jy::PureString& messageKey, long long code, float seconds),                   \
    (tableID, messageKey, code, seconds))                                                                   \
  X(TableDownloadSkipped, 1019, "account", (DownloadSkipSource source), (Widen(source)))                    \
  X(SmartTableDownloadStart, 1328, "account", (long long tableID), (tableID))                               \
  X(SmartTableDownloadFinished, 1329, "account",                                                            \
    (long long tableID, long long second, const Jy::PureString& text), (tableID, second, text))             \
  X(SessionEnd, 1002, "session", (long long beginStamp, float seconds), (beginStamp, seconds))              \
  X(SessionBegin, 1321, "session",                                                                          \
    (long long stamp, const Jy::PureString& device, const Jy::PureString& osVersion,                        \
     const Jy::PureString& versionCode, const Jy::PureString& deviceInfo, const Jy::PureString& diagonal),  \
    (stamp, device, osVersion, versionCode, deviceInfo, diagonal))                                          \
  X(PushNotificationReceived, 999, "store", (const Jy::PureString& id, bool startedApp), (id, startedApp))  \
  X(GameStartedFromPushNotification, 1119, "store", (const Jy::PureString& text), (text))                   \
  X(PushNotificationTokenReceiveFailed, 1000, "store", (const Jy::PureString& error), (error))              \
  X(EULAAccept, 1128, "session", (), ())                                                                    \
  X(EULARefuse, 1129, "session", (), ())                                                                    \
  X(EULARead, 1005, "session", (), ())                                                                      \
  X(BallSearch, 1611, "gameplay_",                                                                          \
    (long long tableID, long long serverStamp, long long score, float x, float y, float z,                  \
     long long seconds),                                                                                    \
    (tableID, serverStamp, score, x, y, z, seconds))                                                        \
  X(TutorialSkipped, 1027, "gameplay_", (), ())                                                             \
  X(TutorialEnd, 1131, "gameplay_", (float seconds), (seconds))                                             \
  X(BannerClick, 1132, "advertisement",                                                                     \
    (const Jy::PureString& link, const Jy::PureString& bannerID, const Jy::PureString& empty,               \
     const Jy::PureString& advertisingID),                                                                  \
    (link, bannerID, empty, advertisingID))                                                                 \
  X(BannerShowedUp, 1133, "advertisement", (const Jy::PureString& bannerID, const Jy::PureString& empty),   \
    (bannerID, empty))                                                                                      \
  X(StartPopupOpened, 1025, "advertisement", (long long tableID, long long form), (tableID, form))          \
  X(PP_Accepted, 1760, "account", (), ())                                                                   \
  X(PP_Refused, 1761, "account", (), ())

// Shared by the four rate-us entries: RateUsPopUp, RateUsCompleted, RateUsLater and RateUsNever.
// The outer parentheses are part of the macro so it can stand where an entry expects its
// parenthesized parameter list. Defining it after PINBALL_APP_TELEMETRY_EVENTS works because that
// list is expanded only later, at the class declarations below and in the .cpp.
#define PINBALL_RATE_US_PARAMETERS \
  (long long tableID, long long counter, long long score, long long referenceScore, float percentage)
// These names must match the parameter names above exactly, since they are pasted into the body of
// Create. Their order sets the order of the event's values, from tableID first to percentage last.
#define PINBALL_RATE_US_ARGUMENTS (tableID, counter, score, referenceScore, percentage)
// Shared by GameBegin, PauseGame, ResumeGame and RestartTable, so all four events carry the same
// four values in the same order.
#define PINBALL_GAME_PARAMETERS \
  (long long tableID, long long gameStamp, long long players, TableType tableType)
// Widen turns the enum into a 64-bit integer before GSEParam sees it, so TableTypeVIP becomes 1.
#define PINBALL_GAME_ARGUMENTS (tableID, gameStamp, players, Widen(tableType))
// Used by Achievement and BaseAchievement. Unlike the game events, the table type comes first and
// the table id second.
#define PINBALL_ACHIEVEMENT_PARAMETERS (TableType tableType, long long tableID, long long value)
// Widen(tableType) is the first value sent, so an Achievement for a regular table begins with 2.
#define PINBALL_ACHIEVEMENT_ARGUMENTS (Widen(tableType), tableID, value)

// Builds the declaration for one entry. The id, category and arguments are unused here, so Widen
// need not be visible in this header. The parameters bring their own parentheses: (long long
// tableID) yields Create(long long tableID), and an empty () yields Create().
#define PINBALL_APP_EVENT_CLASS(Name, id, category, parameters, arguments) \
  class GameServer##Name##Event {                                          \
   public:                                                                 \
    static GameServerEventType& GetType();                                 \
    static void Create parameters;                                         \
  };
// One class per entry, such as GameServerStartOpMenuEvent. Its definition gives GetType a
// function-local static type built as (1090, "StartOpMenu", "ui_"), with the name coming from the
// stringized entry name. It also makes Create(tableID) call Send(GetType(), tableID).
// PINBALL_APP_EVENT_ARGS adds that comma only when there are arguments, so OpenDashBoard's Create
// sends the type alone.
PINBALL_APP_TELEMETRY_EVENTS(PINBALL_APP_EVENT_CLASS)
#undef PINBALL_APP_EVENT_CLASS

// Registers every type above, in the order of the list.
void RegisterAppTelemetryEventTypes();

}  // namespace PlatformLib
