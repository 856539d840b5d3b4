/*
 * Checks each app telemetry event type that RegisterAppTelemetryEventTypes sets up against one
 * table. Each row holds the name, server id, category, GetType accessor, a lambda that calls
 * Create with sample arguments, and the values the server should decode, in order. SentEvents
 * captures what is sent while it is in scope, so each row's Create must produce exactly one
 * decoded record with the row's id and values. Other tests check that ids, names and type objects
 * are distinct, that non-finite floats arrive as 0 while the per-type counter still advances, and
 * that table types arrive as plain integers.
 */
#include "telemetry/AppTelemetryEventTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "telemetry/GameServerTelemetry.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using namespace PlatformLib;
using TelemetryTest::SentEvents;
using TelemetryTest::Value;

// I, F, T and B each build an expected value with a tag and the one field that tag uses;
// ExpectValues compares every field regardless of the tag.
Value I(std::int64_t v) {
  Value value;
  value.tag = kGSETagInt;
  value.integer = v;
  return value;
}
Value F(float v) {
  Value value;
  value.tag = kGSETagFloat;
  value.number = v;
  return value;
}
Value T(const char* v) {
  Value value;
  value.tag = kGSETagText;
  value.text = v;
  return value;
}
Value B(bool v) {
  Value value;
  value.tag = kGSETagBool;
  value.flag = v;
  return value;
}

// type points to the static GetType so the test can compare type identity; create sends one event,
// and expected lists its values in wire order.
struct Row {
  const char* name;
  std::int32_t id;
  const char* category;
  GameServerEventType& (*type)();
  std::function<void()> create;
  std::vector<Value> expected;
};

// Shared PureString arguments whose texts reappear as T("alpha") and so on; kEmpty checks that an
// empty text arrives as an empty text value, not as a missing one.
const Jy::PureString kA("alpha");
const Jy::PureString kB("beta");
const Jy::PureString kC("gamma");
const Jy::PureString kD("delta");
const Jy::PureString kE("epsilon");
const Jy::PureString kEmpty("");

// Returns the 55 rows. Event groups that take the same arguments share one expected vector, which
// is built once here.
std::vector<Row> Rows() {
  // The five RateUs arguments 7, 3, 1500, 1200, 125.5f arrive as four integers and a float.
  const std::vector<Value> rateUs{I(7), I(3), I(1500), I(1200), F(125.5f)};
  // The game events pass TableTypeVIP last, and it arrives as I(1).
  const std::vector<Value> game{I(7), I(-99), I(2), I(1)};
  // Achievement events pass the table type first; TableTypeRegular arrives as I(2).
  const std::vector<Value> achievement{I(2), I(7), I(40)};
  return {
      {"ScreenOpen",
       1086,
       "ui_",
       &GameServerScreenOpenEvent::GetType,
       [] { GameServerScreenOpenEvent::Create(kA); },
       {T("alpha")}},
      {"ScreenOpenWithTable",
       1087,
       "ui_",
       &GameServerScreenOpenWithTableEvent::GetType,
       [] { GameServerScreenOpenWithTableEvent::Create(kA, 7); },
       {T("alpha"), I(7)}},
      {"ScreenOpenWithParam",
       1088,
       "ui_",
       &GameServerScreenOpenWithParamEvent::GetType,
       [] { GameServerScreenOpenWithParamEvent::Create(kA, kB); },
       {T("alpha"), T("beta")}},
      {"PopupScreenActivated",
       976,
       "ui_",
       &GameServerPopupScreenActivatedEvent::GetType,
       [] { GameServerPopupScreenActivatedEvent::Create(kA); },
       {T("alpha")}},
      {"PopupScreenActivatedWithParams",
       1089,
       "ui_",
       &GameServerPopupScreenActivatedWithParamsEvent::GetType,
       [] { GameServerPopupScreenActivatedWithParamsEvent::Create(kA, kB); },
       {T("alpha"), T("beta")}},
      {"StartOpMenu",
       1090,
       "ui_",
       &GameServerStartOpMenuEvent::GetType,
       [] { GameServerStartOpMenuEvent::Create(7); },
       {I(7)}},
      {"TableLoaded",
       1091,
       "gameplay_",
       &GameServerTableLoadedEvent::GetType,
       [] { GameServerTableLoadedEvent::Create(7, true, 2.5f); },
       {I(7), B(true), F(2.5f)}},
      {"OpenDashBoard",
       1092,
       "ui_",
       &GameServerOpenDashBoardEvent::GetType,
       [] { GameServerOpenDashBoardEvent::Create(); },
       {}},
      {"ScreenOrientation",
       1093,
       "ui_",
       &GameServerScreenOrientationEvent::GetType,
       [] { GameServerScreenOrientationEvent::Create(static_cast<Orientation>(3)); },
       {I(3)}},
      {"LeaderboardFilter",
       1094,
       "ui_",
       &GameServerLeaderboardFilterEvent::GetType,
       [] { GameServerLeaderboardFilterEvent::Create(7, 1, 2); },
       {I(7), I(1), I(2)}},
      {"TableGuidePage",
       979,
       "ui_",
       &GameServerTableGuidePageEvent::GetType,
       [] { GameServerTableGuidePageEvent::Create(7, 4); },
       {I(7), I(4)}},
      {"GameCenterPopUp",
       1095,
       "ui_",
       &GameServerGameCenterPopUpEvent::GetType,
       [] { GameServerGameCenterPopUpEvent::Create(false); },
       {B(false)}},
      {"RateUsPopUp", 980, "ui_", &GameServerRateUsPopUpEvent::GetType,
       [] { GameServerRateUsPopUpEvent::Create(7, 3, 1500, 1200, 125.5f); }, rateUs},
      {"RateUsCompleted", 1096, "ui_", &GameServerRateUsCompletedEvent::GetType,
       [] { GameServerRateUsCompletedEvent::Create(7, 3, 1500, 1200, 125.5f); }, rateUs},
      {"RateUsLater", 1097, "ui_", &GameServerRateUsLaterEvent::GetType,
       [] { GameServerRateUsLaterEvent::Create(7, 3, 1500, 1200, 125.5f); }, rateUs},
      {"RateUsNever", 1098, "ui_", &GameServerRateUsNeverEvent::GetType,
       [] { GameServerRateUsNeverEvent::Create(7, 3, 1500, 1200, 125.5f); }, rateUs},
      {"GameStart",
       1283,
       "gameplay_",
       &GameServerGameStartEvent::GetType,
       [] { GameServerGameStartEvent::Create(7, 555, 2, TableTypeRegular, kA); },
       {I(7), I(555), I(2), I(2), T("alpha")}},
      {"GameBegin", 1589, "gameplay_", &GameServerGameBeginEvent::GetType,
       [] { GameServerGameBeginEvent::Create(7, -99, 2, TableTypeVIP); }, game},
      {"PauseGame", 1100, "gameplay_", &GameServerPauseGameEvent::GetType,
       [] { GameServerPauseGameEvent::Create(7, -99, 2, TableTypeVIP); }, game},
      {"ResumeGame", 1101, "gameplay_", &GameServerResumeGameEvent::GetType,
       [] { GameServerResumeGameEvent::Create(7, -99, 2, TableTypeVIP); }, game},
      {"RestartTable", 1102, "gameplay_", &GameServerRestartTableEvent::GetType,
       [] { GameServerRestartTableEvent::Create(7, -99, 2, TableTypeVIP); }, game},
      {"FPS_report",
       983,
       "ui_",
       &GameServerFPS_reportEvent::GetType,
       [] { GameServerFPS_reportEvent::Create(60.0f, 58.5f, 1, 2, 3, 4, 5, 6, 7); },
       {F(60.0f), F(58.5f), I(1), I(2), I(3), I(4), I(5), I(6), I(7)}},
      {"GameEnd",
       1466,
       "gameplay_",
       &GameServerGameEndEvent::GetType,
       [] {
         // The fourth argument, TableTypeRegular, arrives as I(2); the two PureStrings come last
         // as texts.
         GameServerGameEndEvent::Create(7, 11, 1, TableTypeRegular, 90000, 120, 118.5f, 760.0f, 0, 5, kA, kB);
       },
       {I(7), I(11), I(1), I(2), I(90000), I(120), F(118.5f), F(760.0f), I(0), I(5), T("alpha"), T("beta")}},
      {"ActivatedRO",
       1104,
       "gameplay_",
       &GameServerActivatedROEvent::GetType,
       [] { GameServerActivatedROEvent::Create(7, 5, kA); },
       {I(7), I(5), T("alpha")}},
      {"ExitGameSession",
       1105,
       "gameplay_",
       &GameServerExitGameSessionEvent::GetType,
       [] { GameServerExitGameSessionEvent::Create(7, 555, 1, TableTypeVIP, true); },
       {I(7), I(555), I(1), I(1), B(true)}},
      {"Achievement", 992, "progress_", &GameServerAchievementEvent::GetType,
       [] { GameServerAchievementEvent::Create(TableTypeRegular, 7, 40); }, achievement},
      {"BaseAchievement", 1106, "progress_", &GameServerBaseAchievementEvent::GetType,
       [] { GameServerBaseAchievementEvent::Create(TableTypeRegular, 7, 40); }, achievement},
      {"OnDemandResourceDownloadStart",
       1748,
       "store",
       &GameServerOnDemandResourceDownloadStartEvent::GetType,
       [] { GameServerOnDemandResourceDownloadStartEvent::Create(kA); },
       {T("alpha")}},
      {"OnDemandResourceDownloadCancel",
       1749,
       "store",
       &GameServerOnDemandResourceDownloadCancelEvent::GetType,
       [] { GameServerOnDemandResourceDownloadCancelEvent::Create(kA); },
       {T("alpha")}},
      {"OnDemandResourceDownloadSuccess",
       1746,
       "store",
       &GameServerOnDemandResourceDownloadSuccessEvent::GetType,
       [] { GameServerOnDemandResourceDownloadSuccessEvent::Create(kA); },
       {T("alpha")}},
      {"OnDemandResourceDownloadFailed",
       1747,
       "store",
       &GameServerOnDemandResourceDownloadFailedEvent::GetType,
       [] { GameServerOnDemandResourceDownloadFailedEvent::Create(kA, kB); },
       {T("alpha"), T("beta")}},
      {"ViewTableFeatures",
       1114,
       "ui_",
       &GameServerViewTableFeaturesEvent::GetType,
       [] { GameServerViewTableFeaturesEvent::Create(7); },
       {I(7)}},
      {"WatchTrailer",
       1115,
       "ui_",
       &GameServerWatchTrailerEvent::GetType,
       [] { GameServerWatchTrailerEvent::Create(7); },
       {I(7)}},
      {"TableDownloadStart",
       1016,
       "account",
       &GameServerTableDownloadStartEvent::GetType,
       [] { GameServerTableDownloadStartEvent::Create(7); },
       {I(7)}},
      {"TableDownloadFinished",
       1017,
       "account",
       &GameServerTableDownloadFinishedEvent::GetType,
       [] { GameServerTableDownloadFinishedEvent::Create(7, 12.25f); },
       {I(7), F(12.25f)}},
      {"TableDownloadFailed",
       1018,
       "account",
       &GameServerTableDownloadFailedEvent::GetType,
       [] { GameServerTableDownloadFailedEvent::Create(7, kA, -4, 3.5f); },
       {I(7), T("alpha"), I(-4), F(3.5f)}},
      {"TableDownloadSkipped",
       1019,
       "account",
       &GameServerTableDownloadSkippedEvent::GetType,
       [] { GameServerTableDownloadSkippedEvent::Create(DownloadSkipSourceTwo); },
       {I(2)}},
      {"SmartTableDownloadStart",
       1328,
       "account",
       &GameServerSmartTableDownloadStartEvent::GetType,
       [] { GameServerSmartTableDownloadStartEvent::Create(7); },
       {I(7)}},
      {"SmartTableDownloadFinished",
       1329,
       "account",
       &GameServerSmartTableDownloadFinishedEvent::GetType,
       [] { GameServerSmartTableDownloadFinishedEvent::Create(7, 9, kA); },
       {I(7), I(9), T("alpha")}},
      {"SessionEnd",
       1002,
       "session",
       &GameServerSessionEndEvent::GetType,
       [] { GameServerSessionEndEvent::Create(4444, 61.5f); },
       {I(4444), F(61.5f)}},
      {"SessionBegin",
       1321,
       "session",
       &GameServerSessionBeginEvent::GetType,
       [] { GameServerSessionBeginEvent::Create(4444, kA, kB, kC, kD, kE); },
       {I(4444), T("alpha"), T("beta"), T("gamma"), T("delta"), T("epsilon")}},
      {"PushNotificationReceived",
       999,
       "store",
       &GameServerPushNotificationReceivedEvent::GetType,
       [] { GameServerPushNotificationReceivedEvent::Create(kA, true); },
       {T("alpha"), B(true)}},
      {"GameStartedFromPushNotification",
       1119,
       "store",
       &GameServerGameStartedFromPushNotificationEvent::GetType,
       [] { GameServerGameStartedFromPushNotificationEvent::Create(kA); },
       {T("alpha")}},
      {"PushNotificationTokenReceiveFailed",
       1000,
       "store",
       &GameServerPushNotificationTokenReceiveFailedEvent::GetType,
       [] { GameServerPushNotificationTokenReceiveFailedEvent::Create(kA); },
       {T("alpha")}},
      {"EULAAccept",
       1128,
       "session",
       &GameServerEULAAcceptEvent::GetType,
       [] { GameServerEULAAcceptEvent::Create(); },
       {}},
      {"EULARefuse",
       1129,
       "session",
       &GameServerEULARefuseEvent::GetType,
       [] { GameServerEULARefuseEvent::Create(); },
       {}},
      {"EULARead",
       1005,
       "session",
       &GameServerEULAReadEvent::GetType,
       [] { GameServerEULAReadEvent::Create(); },
       {}},
      {"BallSearch",
       1611,
       "gameplay_",
       &GameServerBallSearchEvent::GetType,
       [] { GameServerBallSearchEvent::Create(7, 8888, 1500, 0.25f, -1.5f, 0.125f, 42); },
       {I(7), I(8888), I(1500), F(0.25f), F(-1.5f), F(0.125f), I(42)}},
      {"TutorialSkipped",
       1027,
       "gameplay_",
       &GameServerTutorialSkippedEvent::GetType,
       [] { GameServerTutorialSkippedEvent::Create(); },
       {}},
      {"TutorialEnd",
       1131,
       "gameplay_",
       &GameServerTutorialEndEvent::GetType,
       [] { GameServerTutorialEndEvent::Create(95.5f); },
       {F(95.5f)}},
      {"BannerClick",
       1132,
       "advertisement",
       &GameServerBannerClickEvent::GetType,
       [] { GameServerBannerClickEvent::Create(kA, kB, kEmpty, kD); },
       {T("alpha"), T("beta"), T(""), T("delta")}},
      {"BannerShowedUp",
       1133,
       "advertisement",
       &GameServerBannerShowedUpEvent::GetType,
       [] { GameServerBannerShowedUpEvent::Create(kB, kEmpty); },
       {T("beta"), T("")}},
      {"StartPopupOpened",
       1025,
       "advertisement",
       &GameServerStartPopupOpenedEvent::GetType,
       [] { GameServerStartPopupOpenedEvent::Create(7, 1); },
       {I(7), I(1)}},
      {"PP_Accepted",
       1760,
       "account",
       &GameServerPP_AcceptedEvent::GetType,
       [] { GameServerPP_AcceptedEvent::Create(); },
       {}},
      {"PP_Refused",
       1761,
       "account",
       &GameServerPP_RefusedEvent::GetType,
       [] { GameServerPP_RefusedEvent::Create(); },
       {}},
  };
}

// ASSERT_EQ returns from this function when the sizes differ, so the loop never indexes past
// either vector; SCOPED_TRACE tags each failure with the row name and value index.
void ExpectValues(const std::string& name, const std::vector<Value>& got, const std::vector<Value>& want) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(name + " value " + std::to_string(i));
    EXPECT_EQ(got[i].tag, want[i].tag);
    EXPECT_EQ(got[i].integer, want[i].integer);
    EXPECT_EQ(got[i].number, want[i].number);
    EXPECT_EQ(got[i].flag, want[i].flag);
    EXPECT_EQ(got[i].text, want[i].text);
  }
}

// Every row: the registered type has the name, id and category, and one
// Create sends exactly its values, in order, as the server decodes them.
TEST(AppTelemetryEventTypesTest, EveryTypeSendsItsRow) {
  // Registration must come before the name lookup below, which finds types by their registered
  // name.
  RegisterAppTelemetryEventTypes();
  const std::vector<Row> rows = Rows();
  // Guards the row count so a dropped row cannot make the loop pass without checking it.
  ASSERT_EQ(rows.size(), 55u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GameServerEventType& type = row.type();
    // Name and category are compared over exactly their stated length rather than read up to a
    // terminator.
    EXPECT_EQ(std::string(type.GetName().data, static_cast<std::size_t>(type.GetName().length)), row.name);
    EXPECT_EQ(type.GetID(), row.id);
    EXPECT_EQ(std::string(type.GetCategory().data, static_cast<std::size_t>(type.GetCategory().length)),
              row.category);
    EXPECT_EQ(GameServerTelemetry::GetEventTypeByName(Jy::PureString(row.name)), &type);

    // Declared inside the loop, so each row's capture starts empty and covers only that row's
    // Create.
    SentEvents sent;
    row.create();
    ASSERT_EQ(sent.sent.size(), 1u);
    ASSERT_TRUE(sent.sent[0].decoded);
    // The record's typeID is 16-bit, so the row id is cast before comparing.
    EXPECT_EQ(sent.sent[0].record.typeID, static_cast<std::uint16_t>(row.id));
    ExpectValues(row.name, sent.sent[0].record.values, row.expected);
  }
}

// Ids are the server's: no two rows share one.
TEST(AppTelemetryEventTypesTest, IdsAndNamesAreDistinct) {
  // Checks every unordered pair once: 55 rows give 55 × 54 / 2 = 1485 pairs.
  const std::vector<Row> rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      EXPECT_NE(rows[i].id, rows[j].id) << rows[i].name << " " << rows[j].name;
      EXPECT_NE(std::string(rows[i].name), std::string(rows[j].name));
      // Distinct rows must also return distinct GetType objects.
      EXPECT_NE(&rows[i].type(), &rows[j].type());
    }
}

// A float that is not finite arrives as 0; the per-type numbering counts
// each Create once.
TEST(AppTelemetryEventTypesTest, NonFiniteFloatsArriveAsZero) {
  // Quiet NaN and both infinities.
  const float cases[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float value : cases) {
    SentEvents sent;
    // Reads the TutorialEnd counter (id 1131) before sending: the record must carry that value and
    // the counter must then be one higher, e.g. 4 is sent and the counter becomes 5.
    const std::uint32_t before = GameServerTelemetry::GetEventCounter(1131);
    GameServerTutorialEndEvent::Create(value);
    ASSERT_EQ(sent.sent.size(), 1u);
    EXPECT_EQ(sent.sent[0].Float(0), 0.0f);
    EXPECT_EQ(sent.sent[0].record.number, before);
    EXPECT_EQ(GameServerTelemetry::GetEventCounter(1131), before + 1);
  }
}

// The table type's values arrive as the plain integers 1 and 2.
TEST(AppTelemetryEventTypesTest, TableTypeIsWidened) {
  const struct {
    TableType type;
    std::int64_t wire;
  } cases[] = {{TableTypeVIP, 1}, {TableTypeRegular, 2}};
  for (const auto& c : cases) {
    SentEvents sent;
    // Achievement's first value is the table type, so Int(0) holds its widened form.
    GameServerAchievementEvent::Create(c.type, 7, 1);
    ASSERT_EQ(sent.sent.size(), 1u);
    EXPECT_EQ(sent.sent[0].Int(0), c.wire);
  }
}

}  // namespace
