/*
 * Exercises the table game events and the listener that turns them into telemetry and analytics
 * records. The fixture installs the Fake* functions as the table event source and the active table
 * name source in SetUp and puts the previous ones back in TearDown. Those functions read the
 * global gFake, so a test changes what events see by editing gFake between calls. Raised records
 * which event classes fire, and SentEvents captures and decodes each record the listener writes,
 * so assertions index values by their position in a record. CommonListenerTest adds one listener,
 * ListenerStateCopyTest adds a table list and telemetry states, and the last test loads the
 * generated metric configuration.
 */
#include "telemetry/TableGameEvents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jy/core/Utf8Util.h"
#include "online/GameServerTime.h"
#include "telemetry/AppEvents.h"
#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/GameplayEvents.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/SessionEvents.h"
#include "telemetry/TelemetryHandler.h"
#include "telemetry/TelemetryStates.h"
#include "tests/telemetry/AnalyticsRecorder.h"
#include "tests/telemetry/FakeTableList.h"
#include "tests/telemetry/SentEvents.h"
#include "tools/catalogue/CatalogueWriter.h"

namespace {

// The running game and table list the events see, set by each test.
struct FakeGame {
  // When false, FakeRunning reports no running table; tests clear it to see each value fall back.
  bool flow = false;
  // Copied out by FakeRunning on every call, so a change made after an event is built is seen by
  // any getter that reads it again.
  TableEventSource::sRunning running;
  // Table list: context id -> PLTID, and which can be started.
  std::vector<std::pair<std::int32_t, std::int32_t>> listed;
  // Context ids for which FakeStartable answers true; the scan is linear, so the order does not
  // matter.
  std::vector<std::int32_t> startable;
  // -1 means no active table; FakeActiveName and MenuActiveTable both check this value.
  std::int32_t active = -1;
};
// Global because every source is a plain function pointer with no context argument; SetUp and
// TearDown both reset it to defaults.
FakeGame gFake;

// Fills out only while flow is set; on false, out is left as the caller passed it.
bool FakeRunning(TableEventSource::sRunning& out) {
  if (!gFake.flow) return false;
  out = gFake.running;
  return true;
}
// Counts FakePLTID calls so a test can show that a lookup was skipped.
std::int32_t gLookups = 0;
// The first matching pair wins; an unlisted context id, such as 8 with the list Playing sets,
// gives -1.
std::int32_t FakePLTID(std::int32_t contextID) {
  ++gLookups;
  for (const auto& [context, plt] : gFake.listed)
    if (context == contextID) return plt;
  return -1;
}
std::int32_t FakeActive() { return gFake.active; }
bool FakeStartable(std::int32_t contextID) {
  for (std::int32_t id : gFake.startable)
    if (id == contextID) return true;
  return false;
}
// A fixed prompt counter, which the rate-us expectations read back as 4.
std::int32_t FakeRateUs() { return 4; }
// Only active context 3 has a name, "Venus"; every other id, including -1, gives an empty string.
Jy::String FakeActiveName() { return gFake.active == 3 ? Jy::String("Venus") : Jy::String(); }

// Which classes were raised, by name, in order.
class Raised {
 public:
  // Registers one handler on E's class event, and it stays registered while this Raised lives.
  // seen stores the class name the raised object reports.
  template <class E>
  void Watch(const char* name) {
    names_.push_back(name);
    // Held by unique_ptr, so each handler keeps its address when handlers_ grows.
    handlers_.push_back(std::make_unique<tEventEmitterRTIClass::HandlerType>());
    handlers_.back()->Register(E::s_ClassRTI.mEvent,
                               Jy::Delegate<void(cObjectPtr)>::create<Raised, &Raised::On>(*this));
  }
  // Class names in the order they were raised, across all watched classes.
  std::vector<std::string> seen;

 private:
  void On(cObjectPtr handle) {
    // The name is copied with its explicit length into a std::string.
    const Jy::PureString name = handle.mClass->GetName();
    seen.emplace_back(name.data, static_cast<std::size_t>(name.length));
  }
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<tEventEmitterRTIClass::HandlerType>> handlers_;
};

class TableGameEventsTest : public testing::Test {
 protected:
  // Events and listeners reach the running game through process-wide sources and stamps, so every
  // test starts from the same installed state.
  void SetUp() override {
    // Reset before the source is installed, so state left by an earlier test cannot show through.
    gFake = FakeGame();
    TableEventSource source;
    source.running = &FakeRunning;
    source.pltIDOf = &FakePLTID;
    source.activeContextID = &FakeActive;
    source.startable = &FakeStartable;
    source.rateUsCounter = &FakeRateUs;
    // Set returns the sources it replaces; TearDown restores them from previous_.
    previous_ = TableEventSource::Set(source);
    previousName_ = cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(&FakeActiveName);
    // Zeroed after installation, so only lookups made by the test itself are counted.
    gLookups = 0;
    PlatformLib::RegisterAppTelemetryEventTypes();
  }
  void TearDown() override {
    TableEventSource::Set(previous_);
    cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(previousName_);
    gFake = FakeGame();
    // Clears the global stamps that sessions and restarts set, so a record sent before any session
    // again carries 0 in the next test.
    gTimeStampForSessionBegin = 0;
    gTimeStampForGameSession = 0;
    gTimeStampForStartOrRestartGame = 0;
    // Resets the server clock offset that Later moves.
    PlatformLib::GameServerTime::Get()->Reset();
  }
  // A table game-flow object with a running table in single play.
  static void Playing(std::int32_t gameType = 0) {
    // Context 7 is listed as 1007, is active and is startable, while the running description
    // carries 700, so each expected id shows which source it came from.
    gFake.flow = true;
    gFake.running.contextID = 7;
    gFake.running.pltID = 700;
    gFake.running.gameType = gameType;
    gFake.running.name = Jy::PureString("Mars");
    gFake.running.directory = Jy::PureString("tables/mars.jyp");
    gFake.running.tableRunning = true;
    gFake.running.gameInProgress = true;
    // Context 3 is listed as 1003 but is not startable; the download and VIP cases use it.
    gFake.listed = {{7, 1007}, {3, 1003}};
    gFake.active = 7;
    gFake.startable = {7};
  }
  // Moves the server clock so that the next stamps differ from the last.
  static void Later(std::int64_t seconds) {
    // The offset is absolute, so seconds are summed, and the static sum lasts for the whole
    // process: two Later(10) calls set 20 seconds.
    static std::int64_t total = 0;
    total += seconds;
    // Converts the seconds to BigTime units before setting the offset.
    PlatformLib::GameServerTime::Get()->SetServerOffset(Jy::BigTime(total * Jy::BigTime::kUnitsPerSecond));
  }

  // The sources replaced in SetUp, put back in TearDown.
  TableEventSource previous_;
  cZaruvidPlayStoreEventsEventBase::ActiveTableNameSource previousName_ = nullptr;
};

// Both triggers run for each case. Game type 0 picks the single-play classes and type 3 picks the
// hot-seat ones. Any other type, or no running table, raises nothing, not even the base classes,
// which are also watched.
TEST_F(TableGameEventsTest, SessionStartAndResumeFollowTheGameType) {
  struct Case {
    bool flow;
    std::int32_t gameType;
    const char* start;
    const char* resume;
  } cases[] = {
      {true, 0, "cZaruvidSingleGameSessionStartEvent", "cZaruvidResumeSingleGameEvent"},
      {true, 3, "cZaruvidLocalHSGameSessionStartEvent", "cZaruvidResumeLocalHSGameEvent"},
      {true, -1, nullptr, nullptr},
      {true, 1, nullptr, nullptr},
      {false, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Both cases with type 0 share a trace label and differ only in flow.
    SCOPED_TRACE(c.gameType);
    gFake.flow = c.flow;
    gFake.running.gameType = c.gameType;
    // A fresh Raised for each case, so seen starts empty.
    Raised raised;
    raised.Watch<cZaruvidSingleGameSessionStartEvent>("s");
    raised.Watch<cZaruvidLocalHSGameSessionStartEvent>("h");
    raised.Watch<cZaruvidStartSessionEvent>("base");
    raised.Watch<cZaruvidResumeSingleGameEvent>("rs");
    raised.Watch<cZaruvidResumeLocalHSGameEvent>("rh");
    raised.Watch<cZaruvidResumeGameEvent>("rbase");
    cZaruvidStartSessionEvent::TriggerForGame();
    cZaruvidResumeGameEvent::TriggerForGame();
    std::vector<std::string> expected;
    // Start comes before resume because the start trigger is called first.
    if (c.start != nullptr) expected = {c.start, c.resume};
    EXPECT_EQ(raised.seen, expected);
  }
}

// Single play (type 0) counts 1 player, type 3 counts 3, and an unknown type or no running table
// gives -1.
TEST_F(TableGameEventsTest, PlayerNumCountsSinglePlayAsOnePlayer) {
  struct Case {
    bool flow;
    std::int32_t gameType;
    std::int32_t players;
  } cases[] = {{true, 0, 1}, {true, 3, 3}, {true, -1, -1}, {false, 0, -1}};
  for (const Case& c : cases) {
    gFake.flow = c.flow;
    gFake.running.gameType = c.gameType;
    // A temporary event per case, so it reads the gFake state set just above.
    EXPECT_EQ(cZaruvidGameStartedEvent().GetPlayerNum(), c.players) << c.gameType;
  }
}

TEST_F(TableGameEventsTest, WithoutATableEveryValueDegrades) {
  // With gFake at its defaults there is no running table. Each getter then gives its fallback: -1
  // ids, game type -2, empty names, the game counted as ended, no competition and CRC 0.
  cZaruvidPauseGameEvent event;
  EXPECT_EQ(event.GetContextID(), -1);
  EXPECT_EQ(event.GetGameType(), -2);
  EXPECT_EQ(event.GetTableName().length, 0);
  EXPECT_EQ(event.GetTableNameUTF8().length, 0);
  EXPECT_TRUE(event.GetGameEnded());
  EXPECT_FALSE(event.GetHasCompetition());
  EXPECT_EQ(event.GetTableUID(), -1);
  EXPECT_EQ(event.GetVXCRC(), 0u);
  EXPECT_EQ(event.GetUsedResourceOwners().length, 0);
}

TEST_F(TableGameEventsTest, ValuesAreReadWhenAListenerAsks) {
  // The event is built once, and its getters are called again after gFake changes. The
  // expectations show which values are read on each call and which were taken at construction.
  Playing();
  gFake.running.resourceOwnerCRC = 0xDEADBEEF;
  gFake.running.resourceOwnerReport = Jy::PureString("\x05");
  cZaruvidExitSessionEvent event;
  EXPECT_FALSE(event.GetGameEnded()) << "a game is in progress";
  // Context 7 maps to 1007 in the list, and that is preferred over the running pltID 700.
  EXPECT_EQ(event.GetTableUID(), 1007) << "the table list's record first";
  EXPECT_EQ(event.GetVXCRC(), 0xDEADBEEFu);
  gFake.running.gameInProgress = false;
  EXPECT_TRUE(event.GetGameEnded());
  // With the list empty, FakePLTID returns -1 and the getter falls back to 700.
  gFake.listed.clear();
  EXPECT_EQ(event.GetTableUID(), 700) << "then the running description's";

  // Unloaded: the name read now is empty, the one kept at construction stays.
  gFake.flow = false;
  EXPECT_EQ(event.GetTableName().length, 0);
  // The UTF-8 name was copied when the event was built, so it outlives the table.
  EXPECT_EQ(std::string(event.GetTableNameUTF8().data, 4), "Mars");
  // Once the table is gone, the running pltID is not used either.
  EXPECT_EQ(event.GetTableUID(), -1);
}

TEST_F(TableGameEventsTest, NamesLongerThan128BytesAreNotKept) {
  Playing();
  // 128 bytes are kept whole in the UTF-8 copy, while 129 bytes drop the copy entirely; the live
  // name keeps its full length both times.
  for (std::int32_t length : {128, 129}) {
    gFake.running.name = Jy::String(std::string(static_cast<std::size_t>(length), 'n').c_str());
    cZaruvidGameStartedEvent event;
    EXPECT_EQ(event.GetTableNameUTF8().length, length == 128 ? 128 : 0) << length;
    EXPECT_EQ(event.GetTableName().length, length) << "the name read now is whole";
  }
}

TEST_F(TableGameEventsTest, EncodedNamesAreTheLastComponentWithoutExtension) {
  // A trailing slash is ignored, and the text after the last dot of the final component is cut, so
  // "tables/alpha.jyp" gives "alpha". A dot in an earlier component does not count: "a.b/c" gives
  // "c".
  const char* cases[][2] = {{"tables/alpha/", "alpha"},
                            {"tables/alpha.jyp", "alpha"},
                            {"alpha.jyp", "alpha"},
                            {"a|b/c.d", "c"},
                            {"a.b/c", "c"},
                            {"alpha", "alpha"},
                            {"alpha/", "alpha"},
                            {"", ""}};
  for (const auto& c : cases) {
    const Jy::PureString name = cZaruvidTableEventBase::EncodedNameOf(Jy::PureString(c[0]));
    EXPECT_EQ(std::string(name.data, static_cast<std::size_t>(name.length)), c[1]) << c[0];
  }
  Playing();
  // The directory "tables/mars.jyp" gives lowercase "mars" while the display name is "Mars", so
  // the encoded name comes from the directory.
  const Jy::PureString running = cZaruvidGameStartedEvent().GetTableEncodedName();
  EXPECT_EQ(std::string(running.data, static_cast<std::size_t>(running.length)), "mars");
}

// During play the table achievement class is raised, after game over the game achievement class is
// raised, and with no running table neither is raised.
TEST_F(TableGameEventsTest, AchievementsAreTheTablesDuringPlayAndTheGamesAfterIt) {
  struct Case {
    bool flow;
    bool gameOver;
    const char* raised;
  } cases[] = {{true, false, "cZaruvidAchievementTableEvent"},
               {true, true, "cZaruvidAchievementGameEvent"},
               {false, false, nullptr}};
  for (const Case& c : cases) {
    // Playing resets the running table first, then flow and gameOver are set for the case.
    Playing();
    gFake.flow = c.flow;
    gFake.running.gameOver = c.gameOver;
    Raised raised;
    raised.Watch<cZaruvidAchievementTableEvent>("t");
    raised.Watch<cZaruvidAchievementGameEvent>("g");
    cZaruvidAchievementEventBase::Trigger(42);
    EXPECT_EQ(raised.seen, c.raised ? std::vector<std::string>{c.raised} : std::vector<std::string>{});
  }
  // A default table achievement carries -1; a game achievement keeps the value it was given.
  EXPECT_EQ(cZaruvidAchievementTableEvent().GetValue(), -1);
  EXPECT_EQ(cZaruvidAchievementGameEvent(9).GetValue(), 9);
}

TEST_F(TableGameEventsTest, ScorePercentageAndPlaySeconds) {
  // Percentage is score divided by reference, times 100; a reference of 0 or below gives 100. For
  // example, 2000 of 1000 gives 200.
  const struct {
    long long score, reference;
    float percent;
  } rates[] = {{500, 0, 100.0f}, {500, 1000, 50.0f}, {2000, 1000, 200.0f}, {7, -3, 100.0f}};
  for (const auto& r : rates)
    EXPECT_FLOAT_EQ(cRateUsPopupEvent(r.score, r.reference).GetScorePercentage(), r.percent);
  // The counter comes from FakeRateUs (4), not from the arguments 1 and 2.
  EXPECT_EQ(cRateUsNeverEvent(1, 2).GetPromptCounter(), 4);

  // PlaySeconds rounds clock minus start to the nearest second, so 12.5 gives 13 and 12.4 gives
  // 12. A negative start, or no elapsed time, gives 0.
  const struct {
    float clock, start;
    long long seconds;
  } times[] = {{112.5f, 100.0f, 13}, {112.4f, 100.0f, 12}, {50.0f, -1.0f, 0}, {100.0f, 100.0f, 0}};
  for (const auto& t : times)
    EXPECT_EQ(cZaruvidSingleGameEndEvent::PlaySeconds(t.clock, t.start), t.seconds) << t.clock;
  EXPECT_EQ(cZaruvidSingleGameEndEvent(1, 2, 3, 4, -5).GetLegalState(), 0);
}

// Each listed class, a derived resume event among them, finds the table properties by name once
// the registry is initialized.
TEST_F(TableGameEventsTest, PropertiesReachTheBaseThroughTheRegistry) {
  cClassRTIRegistry::GetInstance()->Initialize();
  Playing();
  for (cClassRTIBase* cls : {static_cast<cClassRTIBase*>(&cZaruvidPauseGameEvent::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cRateUsLaterEvent::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cZaruvidResumeSingleGameEvent::s_ClassRTI)}) {
    for (const char* name : {"GameType", "TableName", "TableNameUTF8", "GameEnded", "HasCompetition"})
      EXPECT_NE(cls->GetProperty(Jy::PureString(name)), nullptr) << name;
  }
  EXPECT_NE(cZaruvidSingleGameEndEvent::s_ClassRTI.GetProperty(Jy::PureString("ScoreSpeed")), nullptr);
}

// ---------------------------------------------------------------- listener

using TelemetryTest::SentEvents;

// sent is declared before listener, so its handler is registered first and destroyed last. The
// listener's PostSerialize runs after the base SetUp has installed the sources.
class CommonListenerTest : public TableGameEventsTest {
 protected:
  void SetUp() override {
    TableGameEventsTest::SetUp();
    listener.PostSerialize();
  }
  SentEvents sent;
  cCommonMetricEventListener listener;
};

// Traces one game. A start before any session carries stamp 0, events after the session start
// carry its stamp s1, and events after the restart carry the restart's stamp s2.
TEST_F(CommonListenerTest, OneGameCarriesTheStampsOfItsSessionAndRestart) {
  Playing();
  cZaruvidGameStartedEvent().Trigger();  // before any session: stamp 0
  // Moving the clock keeps the session and restart stamps apart, which ASSERT_NE checks below.
  Later(10);
  cZaruvidSingleGameSessionStartEvent session;
  session.Trigger();
  cZaruvidGameStartedEvent().Trigger();
  cZaruvidPauseGameEvent().Trigger();
  cZaruvidResumeGameEvent::TriggerForGame();
  Later(10);
  cZaruvidRestartTableEvent restart;
  restart.Trigger();
  cZaruvidGameStartedEvent().Trigger();
  cZaruvidSingleGameEndEvent(5000, 61, 80, 64000, 0).Trigger();
  gFake.running.gameInProgress = false;
  cZaruvidExitSessionEvent().Trigger();

  std::vector<std::string> names;
  for (const auto& s : sent.sent) names.push_back(s.name);
  // The session start is sent as GameStart, each started event as GameBegin, and the exit last as
  // ExitGameSession.
  EXPECT_EQ(names, (std::vector<std::string>{"GameBegin", "GameStart", "GameBegin", "PauseGame", "ResumeGame",
                                             "RestartTable", "GameBegin", "GameEnd", "ExitGameSession"}));
  ASSERT_EQ(sent.sent.size(), 9u);
  for (const auto& s : sent.sent) ASSERT_TRUE(s.decoded) << s.name;
  const std::int64_t s1 = session.GetTimeStamp();
  const std::int64_t s2 = restart.GetTimeStamp();
  ASSERT_NE(s1, s2);
  // Value 1 of a record carries the stamp; the first GameBegin precedes every session.
  EXPECT_EQ(sent.sent[0].Int(1), 0);
  // GameStart: table, session stamp, players, table type, encoded name.
  EXPECT_EQ(sent.sent[1].Int(0), 1007);
  EXPECT_EQ(sent.sent[1].Int(1), s1);
  EXPECT_EQ(sent.sent[1].Int(2), 1);
  EXPECT_EQ(sent.sent[1].Int(3), 1) << "a startable active table";
  EXPECT_EQ(sent.sent[1].Str(4), "mars");
  // GameBegin, PauseGame and ResumeGame after the session carry s1; RestartTable, the next
  // GameBegin and GameEnd carry s2.
  for (std::size_t i : {2u, 3u, 4u}) EXPECT_EQ(sent.sent[i].Int(1), s1) << sent.sent[i].name;
  for (std::size_t i : {5u, 6u, 7u}) EXPECT_EQ(sent.sent[i].Int(1), s2) << sent.sent[i].name;
  // GameEnd: score, table time, play seconds, score speed, 0.
  EXPECT_EQ(sent.sent[7].Int(4), 5000);
  EXPECT_EQ(sent.sent[7].Int(5), 64000);
  // Argument order differs from field order. For (5000, 61, 80, 64000, 0): 5000 goes to value 4,
  // 64000 to value 5, 61 to float 6, 80 to float 7, and 0 to value 8.
  EXPECT_FLOAT_EQ(sent.sent[7].Float(6), 61.0f);
  EXPECT_FLOAT_EQ(sent.sent[7].Float(7), 80.0f);
  EXPECT_EQ(sent.sent[7].Int(8), 0);
  // The exit reports the session's stamp and whether the game ended.
  EXPECT_EQ(sent.sent[8].Int(1), s1);
  // True because gameInProgress was cleared just before the exit was triggered.
  EXPECT_TRUE(sent.sent[8].record.values[4].flag);
}

// A hot-seat end (type 3) sends 3 players and zeros for score, time and speed. With no active
// table, the table type is 2.
TEST_F(CommonListenerTest, AHotSeatEndSendsZerosAndNoActiveTableIsType2) {
  Playing(3);
  gFake.active = -1;
  cZaruvidLocalHSGameEndEvent().Trigger();
  ASSERT_EQ(sent.sent.size(), 1u);
  const auto& end = sent.sent[0];
  ASSERT_TRUE(end.decoded);
  EXPECT_EQ(end.Int(2), 3);
  EXPECT_EQ(end.Int(3), 2);
  EXPECT_EQ(end.Int(4), 0);
  EXPECT_EQ(end.Int(5), 0);
  EXPECT_EQ(end.Float(6), 0.0f);
  EXPECT_EQ(end.Float(7), 0.0f);
  EXPECT_EQ(end.Int(8), 0);
  // An active table that cannot be started is type 2 too.
  gFake.active = 3;
  // Context 3 is listed but not startable, so it is not VIP; context 7 is startable, so it is.
  EXPECT_FALSE(cCommonMetricEventListener::ActiveTableIsVIP());
  gFake.active = 7;
  EXPECT_TRUE(cCommonMetricEventListener::ActiveTableIsVIP());
}

TEST_F(CommonListenerTest, TheBannerClickSendsNoAdvertisingIdentifier) {
  // The click sends the link, then the name, then an empty text and "-1". The show-up event leaves
  // its second text empty.
  cBannerClickedEvent(Jy::PureString("promo"), Jy::PureString("https://store/x")).Trigger();
  cBannerShowedUpEvent(Jy::PureString("promo")).Trigger();
  ASSERT_EQ(sent.sent.size(), 2u);
  EXPECT_EQ(sent.sent[0].Str(0), "https://store/x");
  EXPECT_EQ(sent.sent[0].Str(1), "promo");
  EXPECT_EQ(sent.sent[0].Str(2), "");
  EXPECT_EQ(sent.sent[0].Str(3), "-1");
  EXPECT_EQ(sent.sent[1].Str(1), "");
}

TEST_F(CommonListenerTest, AchievementsRateUsAndProgressCarryTheirValues) {
  Playing();
  gFake.running.resourceOwnerCRC = 0xF0000001u;
  // With a running table whose game is not over, 77 raises the table achievement, sent as
  // "Achievement" with the listed id 1007.
  cZaruvidAchievementEventBase::Trigger(77);
  cRateUsCompletedEvent(500, 1000).Trigger();
  cZaruvidContentProgressEvent().Trigger();
  ASSERT_EQ(sent.sent.size(), 3u);
  EXPECT_EQ(sent.sent[0].name, "Achievement");
  EXPECT_EQ(sent.sent[0].Int(1), 1007);
  EXPECT_EQ(sent.sent[0].Int(2), 77);
  EXPECT_EQ(sent.sent[1].name, "RateUsCompleted");
  // Value 1 is the prompt counter from FakeRateUs, and float 4 is 500 of 1000, giving 50 percent.
  EXPECT_EQ(sent.sent[1].Int(1), 4);
  EXPECT_FLOAT_EQ(sent.sent[1].Float(4), 50.0f);
  EXPECT_EQ(sent.sent[2].name, "ActivatedRO");
  EXPECT_EQ(sent.sent[2].Int(1), 0xF0000001LL) << "widened without sign";
}

TEST_F(CommonListenerTest, SessionStampsAndADestroyedListenerHearsNothing) {
  // An end before any begin sends stamp 0; after a begin, each end carries that begin's stamp.
  cSessionEndEvent().Trigger();
  // The clock is moved before the begin, so its stamp differs from the earlier one.
  Later(5);
  cSessionBeginEvent begin;
  begin.Trigger();
  cSessionEndEvent().Trigger();
  ASSERT_EQ(sent.sent.size(), 3u);
  EXPECT_EQ(sent.sent[0].Int(0), 0) << "no session began yet";
  EXPECT_EQ(sent.sent[1].name, "SessionBegin");
  EXPECT_EQ(sent.sent[2].Int(0), begin.GetTimeStamp());
  {
    // The second listener lives only within this scope; while it lives each end is sent twice, and
    // after it is destroyed only once.
    cCommonMetricEventListener second;
    second.PostSerialize();
    cSessionEndEvent().Trigger();
  }
  EXPECT_EQ(sent.sent.size(), 5u) << "two listeners send twice";
  cSessionEndEvent().Trigger();
  EXPECT_EQ(sent.sent.size(), 6u) << "the destroyed one hears nothing";
}

TEST_F(CommonListenerTest, ABallSearchBeforeTheGameSendsTheGameValues) {
  Playing();
  // The lambda fills the game values that gameplay events send. SetGameSource returns the previous
  // source, which is restored right after the trigger.
  const cRVNGameplayEvent::GameSource previous =
      cRVNGameplayEvent::SetGameSource([](cRVNGameplayEvent::sGameValues& v) {
        v.tableID = 5;
        v.score = 900;
        v.ballsPlayed = 0;
        v.playSeconds = 0;
        return true;
      });
  // The position's z, 3.0, comes back as float 5. Value 0 is the active table's listed id 1007,
  // not the tableID 5 from the lambda.
  TelemetryHandler::Get()->ballSearch.Trigger(Jy::Vector3_float(1.0f, 2.0f, 3.0f));
  cRVNGameplayEvent::SetGameSource(previous);
  ASSERT_EQ(sent.sent.size(), 1u);
  EXPECT_EQ(sent.sent[0].name, "BallSearch");
  EXPECT_EQ(sent.sent[0].Int(0), 1007) << "the active table's record";
  EXPECT_EQ(sent.sent[0].Int(2), 900);
  EXPECT_FLOAT_EQ(sent.sent[0].Float(5), 3.0f);
  EXPECT_EQ(sent.sent[0].Int(6), 0);
}

TEST_F(CommonListenerTest, DownloadsNameTheirTableByTheList) {
  Playing();
  // A download names the context id it was given, so 3 maps to 1003 even though 7 is active; 99 is
  // unlisted and gives -1.
  cZaruvidDownloadTableEvent(3).Trigger();
  cZaruvidDownloadTableFailedEvent(99, Jy::PureString("ERR_KEY"), 2.5f, 404).Trigger();
  ASSERT_EQ(sent.sent.size(), 2u);
  EXPECT_EQ(sent.sent[0].Int(0), 1003);
  EXPECT_EQ(sent.sent[1].Int(0), -1) << "a context id without a record";
  EXPECT_EQ(sent.sent[1].Str(1), "ERR_KEY");
  EXPECT_EQ(sent.sent[1].Int(2), 404);
}

TEST_F(CommonListenerTest, TheTrailerAndTheDownloadsNameTheirOwnTableAndTheActiveTablesName) {
  Playing();
  gFake.active = 3;
  // Built for context 7 while 3 is active: the names come from the active table, "Venus", but the
  // sent ids name the constructed table, 1007.
  cZaruvidWatchTrailerEvent trailer(7);
  EXPECT_EQ(std::string(trailer.GetTableNameUTF8().data, 5), "Venus");
  trailer.Trigger();
  cZaruvidDownloadTableEvent download(7);
  EXPECT_EQ(download.GetTableName().length, 5) << "the active table's name";
  download.Trigger();
  // Context 3 is sent as its listed id, 1003.
  cZaruvidViewTableFeaturesEvent(3).Trigger();
  ASSERT_EQ(sent.sent.size(), 3u);
  EXPECT_EQ(sent.sent[0].name, "WatchTrailer");
  EXPECT_EQ(sent.sent[0].Int(0), 1007);
  EXPECT_EQ(sent.sent[1].Int(0), 1007);
  EXPECT_EQ(sent.sent[2].name, "ViewTableFeatures");
  EXPECT_EQ(sent.sent[2].Int(0), 1003);
}

TEST_F(CommonListenerTest, ScriptGameplayEventsSendTheGameValuesAndTheirTexts) {
  // Registers the gameplay type names; an event whose name is not among them sends nothing.
  PlatformLib::RegisterGameplayEventTypes();
  // The gameplay records carry this stamp as value 1.
  gTimeStampForStartOrRestartGame = 4321;
  const cRVNGameplayEvent::GameSource previous =
      cRVNGameplayEvent::SetGameSource([](cRVNGameplayEvent::sGameValues& v) {
        v.tableID = 5;
        v.score = 900;
        v.ballsPlayed = 2;
        v.playSeconds = 12;
        return true;
      });
  const Jy::PureString a("a"), b("b"), c("c"), d("d");
  // Sends nothing, so the three records belong to the three calls below it.
  cRVNGameplayEvent("NoSuchType", &a).Trigger();
  cRVNGameplayEvent("Tilt", &a, &b, &c, &d).Trigger();
  cRVNGameplayEvent("Outlane").Trigger();
  cRVNGameplayEvent("Tilt", &a, nullptr, &c).Trigger();
  cRVNGameplayEvent::SetGameSource(previous);
  ASSERT_EQ(sent.sent.size(), 3u) << "an unknown name sends nothing";
  // Five game values plus four texts make 9; Str(8) is the fourth text.
  EXPECT_EQ(sent.sent[0].Count(), 9u);
  EXPECT_EQ(sent.sent[0].Int(0), 5);
  EXPECT_EQ(sent.sent[0].Int(1), 4321);
  EXPECT_EQ(sent.sent[0].Int(2), 900);
  EXPECT_EQ(sent.sent[0].Int(3), 2);
  EXPECT_EQ(sent.sent[0].Int(4), 12);
  EXPECT_EQ(sent.sent[0].Str(8), "d");
  // Outlane has no texts, only the five game values.
  EXPECT_EQ(sent.sent[1].Count(), 5u);
  EXPECT_EQ(sent.sent[2].Count(), 6u) << "texts stop at the first missing one";
}

TEST_F(CommonListenerTest, OnlyKnownSkipSourcesAreSent) {
  // Sources 0, 1 and 2 are sent as themselves; 3 and -1 send nothing.
  for (std::int32_t source : {0, 1, 2, 3, -1}) cZaruvidTableDownloadSkippedEvent(source).Trigger();
  ASSERT_EQ(sent.sent.size(), 3u);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(sent.sent[static_cast<std::size_t>(i)].Int(0), i);
}

TEST_F(CommonListenerTest, TimedEventsRaiseOncePerStart) {
  // Finished sends at most once per Start: the second Finished adds nothing, and a new Start
  // allows one more send.
  Playing();
  cZaruvidDownloadTableFinishedEvent download;
  download.Start(3);
  EXPECT_EQ(download.GetElapsedTimeInSeconds(), 0.0f) << "nothing elapsed before Finished";
  cZaruvidTableLoadedEvent loaded;
  loaded.Start(true);
  EXPECT_EQ(loaded.GetElapsedTimeInSeconds(), 0.0f);
  loaded.Finished();
  loaded.Finished();
  ASSERT_EQ(sent.Named("TableLoaded").size(), 1u);
  // The download was only started and never finished, so the first record is TableLoaded's.
  EXPECT_EQ(sent.sent[0].Int(0), 1007) << "the active table";
  // The true passed to Start comes back as the bool in value 1.
  EXPECT_TRUE(sent.sent[0].record.values[1].flag);
  EXPECT_GE(sent.sent[0].Float(2), 0.0f);
  loaded.Start(false);
  loaded.Finished();
  EXPECT_EQ(sent.Named("TableLoaded").size(), 2u);
}

TEST_F(CommonListenerTest, LeaderboardPanesAndGuidePages) {
  Playing();
  // Pane texts map to numbers: LocalLBPane 1, LBPane 2, SuperscorePane 3, WizardscorePane 4, and
  // anything else 0. The filter of an event built from a pane text reads as 99.
  const struct {
    const char* pane;
    std::int32_t number;
  } panes[] = {
      {"LocalLBPane", 1}, {"LBPane", 2}, {"SuperscorePane", 3}, {"WizardscorePane", 4}, {"Other", 0}};
  for (const auto& p : panes) {
    const cLeaderboardFilterChangedEvent event(3, Jy::PureString(p.pane));
    EXPECT_EQ(event.GetFilter(), 99) << p.pane;
    EXPECT_EQ(event.GetPane(), p.number) << p.pane;
  }
  // Reset so the count covers only the -1 lookup below.
  gLookups = 0;
  EXPECT_EQ(cLeaderboardFilterChangedEvent(-1, 2, 1).GetTableUID(), -1);
  EXPECT_EQ(gLookups, 0) << "context id -1 looks nothing up";
  // Sends context 3's listed id, then the second and third arguments.
  cLeaderboardFilterChangedEvent(3, 2, 1).Trigger();
  // The guide page names the active table, 1007, and its page number.
  cTableGuidePageChangedEvent(5).Trigger();
  ASSERT_EQ(sent.sent.size(), 2u);
  EXPECT_EQ(sent.sent[0].name, "LeaderboardFilter");
  EXPECT_EQ(sent.sent[0].Int(0), 1003);
  EXPECT_EQ(sent.sent[0].Int(1), 2);
  EXPECT_EQ(sent.sent[0].Int(2), 1);
  EXPECT_EQ(sent.sent[1].name, "TableGuidePage");
  EXPECT_EQ(sent.sent[1].Int(0), 1007);
  EXPECT_EQ(sent.sent[1].Int(1), 5);
}

TEST_F(CommonListenerTest, OnDemandResourceEventsSendTheirTexts) {
  cOnDemandResourceDownloadStartEvent(Jy::PureString("pack")).Trigger();
  cOnDemandResourceDownloadFailedEvent(Jy::PureString("pack"), Jy::PureString("E42")).Trigger();
  ASSERT_EQ(sent.sent.size(), 2u);
  EXPECT_EQ(sent.sent[0].name, "OnDemandResourceDownloadStart");
  EXPECT_EQ(sent.sent[0].Str(0), "pack");
  EXPECT_EQ(sent.sent[1].Str(1), "E42");
  // The offer and ad events default their members to -1.
  EXPECT_EQ(cOfferDisplayedEvent().mOffer, -1);
  EXPECT_EQ(cAdFinishedEvent().mResult, -1);
}

// The values of a sent event as "i:1 t:x f:2.5 b:1".
std::string Values(const TelemetryTest::Sent& s) {
  // Any tag other than int, float or bool is printed as text. Floats use %g, so 12.5 prints as
  // "f:12.5" and whole values lose the point.
  std::string out;
  for (const TelemetryTest::Value& v : s.record.values) {
    if (!out.empty()) out += ' ';
    // 64 bytes is more than %g of a float needs.
    char number[64];
    switch (v.tag) {
      case PlatformLib::kGSETagInt:
        out += "i:" + std::to_string(v.integer);
        break;
      case PlatformLib::kGSETagFloat:
        std::snprintf(number, sizeof number, "f:%g", static_cast<double>(v.number));
        out += number;
        break;
      case PlatformLib::kGSETagBool:
        out += v.flag ? "b:1" : "b:0";
        break;
      default:
        out += "t:" + v.text;
        break;
    }
  }
  return out;
}

// Reports the active context times 100 as the uid, so active 3 gives 300. It fails for a negative
// active id and does not touch the name.
bool MenuActiveTable(Jy::Ucs2&, std::int32_t& uid) {
  if (gFake.active < 0) return false;
  uid = gFake.active * 100;
  return true;
}

TEST_F(TableGameEventsTest, OperatorMenuEventKeepsWholeCharactersOfTheRunningTablesName) {
  // The UTF-8 name keeps at most 128 bytes and is cut only between whole characters. For example,
  // 50 four-byte characters keep 32, which is 128 bytes, and "a" plus three-byte characters keeps
  // 1 + 42 × 3 = 127.
  auto repeat = [](const char* unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
  };
  const struct {
    std::string name;
    std::int32_t kept;
  } cases[] = {
      {"", 0},
      {"Mars", 4},
      {repeat("a", 128), 128},
      {repeat("a", 129), 128},
      {repeat("\xC3\xA9", 100), 128},     // 200 bytes of two-byte characters
      {repeat("\xE2\x82\xAC", 67), 126},  // three-byte characters: the 43rd would pass 128
      {repeat("\xF0\x9F\x8E\xB1", 50), 128},
      {"a" + repeat("\xE2\x82\xAC", 43), 127},
      {"Ma\xFFrs", 2},  // a bad byte ends the name
  };
  Playing();
  for (const auto& c : cases) {
    gFake.running.name = Jy::PureString(c.name.data(), static_cast<std::int32_t>(c.name.size()));
    const cZaruvidStartOPMenuEvent event;
    const Jy::PureString kept = event.GetActiveTableNameUTF8();
    ASSERT_EQ(kept.length, c.kept) << c.name.size();
    // The kept bytes must be an exact prefix of the name.
    EXPECT_EQ(std::string(kept.data, static_cast<std::size_t>(kept.length)), c.name.substr(0, c.kept));
  }
  gFake.running.name = Jy::PureString("M\xC3\xA9ga");
  const cZaruvidStartOPMenuEvent event;
  // The live name counts characters, not bytes: four units for five UTF-8 bytes.
  EXPECT_EQ(event.GetActiveTableName().length, 4);
  EXPECT_EQ(event.GetActiveTableName().data[1], 0xE9);
  // The name is read again: a table that stopped has none.
  gFake.flow = false;
  EXPECT_EQ(event.GetActiveTableName().length, 0);
  // The UTF-8 copy taken at construction keeps its five bytes.
  EXPECT_EQ(event.GetActiveTableNameUTF8().length, 5);
}

TEST_F(CommonListenerTest, ScreenLegalTutorialAndPopUpEventsSendTheirValues) {
  TelemetryTest::FakeTables tables;
  // One row, for context 17, with id 4242. StartPopupOpened for 17 sends 4242, and for the
  // unlisted 18 it sends -1.
  tables.rows = {{true, TelemetryTest::Facts(false, true, false, 4242), 17}};
  cTableMetricSource* const previousTables = cTableMetricSource::Install(&tables);
  const auto previousActive = cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(&MenuActiveTable);
  const struct {
    std::function<void()> raise;
    const char* name;
    const char* values;
  } cases[] = {
      {[] { cZaruvidOnEnterScreenEvent(Jy::PureString("MainMenu")).Trigger(); }, "ScreenOpen", "t:MainMenu"},
      {[] {
         // MenuActiveTable turns active 3 into uid 300.
         gFake.active = 3;
         cZaruvidOnEnterScreenWithTableNameEvent(Jy::PureString("TableInfo")).Trigger();
       },
       "ScreenOpenWithTable", "t:TableInfo i:300"},
      {[] {
         // A negative active id makes MenuActiveTable fail, and -1 is sent.
         gFake.active = -1;
         cZaruvidOnEnterScreenWithTableNameEvent(Jy::PureString("TableInfo")).Trigger();
       },
       "ScreenOpenWithTable", "t:TableInfo i:-1"},
      {[] { cZaruvidOnEnterScreenWithParamEvent(Jy::PureString("Shop"), Jy::PureString("tab2")).Trigger(); },
       "ScreenOpenWithParam", "t:Shop t:tab2"},
      {[] { cZaruvidPopupScreenActivatedEvent(Jy::PureString("Options")).Trigger(); }, "PopupScreenActivated",
       "t:Options"},
      {[] {
         cZaruvidPopupScreenActivatedWithParamsEvent(Jy::PureString("RateUs"), Jy::PureString("a=1"))
             .Trigger();
       },
       "PopupScreenActivatedWithParams", "t:RateUs t:a=1"},
      {[] { cOpenDashboardMenuEvent().Trigger(); }, "OpenDashBoard", ""},
      {[] {
         // Restores a running table whose context 7 is listed as 1007.
         gFake.flow = true;
         gFake.running.contextID = 7;
         gFake.running.pltID = 700;
         gFake.listed = {{7, 1007}};
         cZaruvidStartOPMenuEvent().Trigger();
       },
       "StartOpMenu", "i:1007"},
      // A running table the list does not hold still names itself.
      {[] {
         // Context 8 is unlisted, so the running pltID 700 is sent.
         gFake.running.contextID = 8;
         cZaruvidStartOPMenuEvent().Trigger();
       },
       "StartOpMenu", "i:700"},
      {[] {
         // With no running table, -1 is sent.
         gFake.flow = false;
         cZaruvidStartOPMenuEvent().Trigger();
       },
       "StartOpMenu", "i:-1"},
      {[] { cStartWithPushNotificationEvent(Jy::PureString("Come back")).Trigger(); },
       "GameStartedFromPushNotification", "t:Come back"},
      {[] { cEULAAcceptEvent().Trigger(); }, "EULAAccept", ""},
      {[] { cEULARefuseEvent().Trigger(); }, "EULARefuse", ""},
      {[] { cEULAReadEvent().Trigger(); }, "EULARead", ""},
      {[] { cTutorialSkippedEvent().Trigger(); }, "TutorialSkipped", ""},
      {[] { cTutorialEndEvent(12.5f).Trigger(); }, "TutorialEnd", "f:12.5"},
      {[] { cStartPopUpOpened(17, 1).Trigger(); }, "StartPopupOpened", "i:4242 i:1"},
      {[] { cStartPopUpOpened(18, 0).Trigger(); }, "StartPopupOpened", "i:-1 i:0"},
      {[] { cPPAcceptedEvent().Trigger(); }, "PP_Accepted", ""},
      {[] { cPPRefusedEvent().Trigger(); }, "PP_Refused", ""},
  };
  // Cases run in order and share gFake, so each StartOpMenu case depends on the changes made by
  // the one before it.
  for (const auto& c : cases) {
    sent.sent.clear();
    c.raise();
    // A derived screen event reaches its own handler only.
    ASSERT_EQ(sent.sent.size(), 1u) << c.name;
    ASSERT_TRUE(sent.sent[0].decoded) << c.name;
    EXPECT_EQ(sent.sent[0].name, c.name);
    EXPECT_EQ(Values(sent.sent[0]), c.values) << c.name;
  }
  // Put back in reverse order of installation.
  cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(previousActive);
  cTableMetricSource::Install(previousTables);
}

// The table list and the profile reach their states through the listener.
class ListenerStateCopyTest : public CommonListenerTest {
 protected:
  // Initializes the two table states and zeroes the count before the table list is installed.
  // Records sent during set-up are then cleared, so tests see only their own.
  void SetUp() override {
    CommonListenerTest::SetUp();
    using namespace PlatformLib::GameServerTelemetryStates;
    StateTableDownloaded()->OnInitialized();
    StatenumOfDownloadedTables()->OnInitialized();
    StatenumOfDownloadedTables()->Set(0);
    previous_ = cTableMetricSource::Install(&tables);
    sent.sent.clear();
  }
  void TearDown() override {
    // The table source is restored before the base TearDown puts back the event sources.
    cTableMetricSource::Install(previous_);
    CommonListenerTest::TearDown();
  }
  TelemetryTest::FakeTables tables;

 private:
  cTableMetricSource* previous_ = nullptr;
};

// A change before start-up finishes is ignored. Finishing start-up copies the whole list,
// including a row added without a change event, and every later change copies again.
TEST_F(ListenerStateCopyTest, TablesChangedBeforeStartUpFinishedChangesNothingAndTheEndCopiesTheList) {
  using namespace PlatformLib::GameServerTelemetryStates;
  using TelemetryTest::Facts;
  tables.rows = {{true, Facts(false, true, false, 72001), 1}, {true, Facts(false, false, false, 72002), 2}};
  auto* downloaded = StateTableDownloaded();
  // Taken first, to show that the ignored change adds no element.
  const std::int32_t elements = downloaded->GetElementCount();
  cTablesChangedEvent().Trigger();
  EXPECT_FALSE(listener.IsStartupFinished());
  EXPECT_EQ(StatenumOfDownloadedTables()->Get(), 0) << "ignored during start-up";
  EXPECT_EQ(downloaded->GetElementCount(), elements);
  EXPECT_TRUE(sent.sent.empty());

  // The list grew meanwhile; no change event tells of it.
  tables.rows.push_back({true, Facts(false, true, false, 72003), 3});
  cStartupFinishedEvent().Trigger();
  EXPECT_TRUE(listener.IsStartupFinished());
  // Only startable rows count, so 72001 and 72003 give 2 while 72002 stays false.
  EXPECT_EQ(StatenumOfDownloadedTables()->Get(), 2);
  EXPECT_TRUE(downloaded->GetState(72001)->Get());
  EXPECT_FALSE(downloaded->GetState(72002)->Get());
  EXPECT_TRUE(downloaded->GetState(72003)->Get());

  // From now on every change copies again.
  tables.rows[1].facts.startable = true;
  cTablesChangedEvent().Trigger();
  EXPECT_EQ(StatenumOfDownloadedTables()->Get(), 3);
  EXPECT_TRUE(downloaded->GetState(72002)->Get());

  // A listener made later starts again from the beginning.
  cCommonMetricEventListener late;
  late.PostSerialize();
  EXPECT_FALSE(late.IsStartupFinished());
}

// The profile that ReadListenerProfile copies out; each test sets it before triggering.
sProfileMetricSettings gListenerProfile;
void ReadListenerProfile(sProfileMetricSettings& settings) { settings = gListenerProfile; }

// A profile change updates states even before start-up finishes. It sends one StateChanged per
// state whose value changed, and none when nothing changed.
TEST_F(ListenerStateCopyTest, AProfileChangeCopiesTheSettingsEvenDuringStartUp) {
  using namespace PlatformLib::GameServerTelemetryStates;
  StateBallTrails()->OnInitialized();
  StatePopupScore()->OnInitialized();
  StateBallTrails()->Set(false);
  StatePopupScore()->Set(0);
  const ProfileMetricSource previous = cProfileChangedLiteEvent::SetProfileSource(&ReadListenerProfile);
  gListenerProfile = sProfileMetricSettings();
  // The first trigger, with default settings, sets the states' starting values; its records are
  // then cleared.
  cProfileChangedLiteEvent().Trigger();
  sent.sent.clear();
  gListenerProfile.ballTrails = true;
  gListenerProfile.popupScore = -25;
  cProfileChangedLiteEvent().Trigger();
  EXPECT_FALSE(listener.IsStartupFinished());
  EXPECT_TRUE(StateBallTrails()->Get());
  EXPECT_EQ(StatePopupScore()->Get(), -25);
  EXPECT_EQ(sent.Named("StateChanged").size(), 2u) << "one event per changed state";
  // The same settings again send nothing.
  cProfileChangedLiteEvent().Trigger();
  EXPECT_EQ(sent.Named("StateChanged").size(), 2u);
  cProfileChangedLiteEvent::SetProfileSource(previous);
}

// ---------------------------------------------------------------- configuration

TEST_F(TableGameEventsTest, TheGeneratedConfigurationSendsTelemetryOnceAndTheAnalyticsGroups) {
  // The generated configuration must create 9 listeners, exactly one of them the common listener.
  // One game is then played, and the telemetry and analytics records are checked.
  cClassRTIRegistry::GetInstance()->Initialize();
  MetricSystem system;
  ASSERT_TRUE(system.InitFromText(Jy::PureString(CatalogueTool::metricEventsConfig()), "metric_events.cfg"));
  std::int32_t common = 0;
  for (std::int32_t i = 0; i < system.GetListenerCount(); ++i)
    common += dynamic_cast<cCommonMetricEventListener*>(system.GetListener(i)) != nullptr ? 1 : 0;
  EXPECT_EQ(common, 1);
  EXPECT_EQ(system.GetListenerCount(), 9);

  Playing();
  AnalyticsRecorder analytics;
  // A local recorder, since this fixture has no listener of its own; every record comes from the
  // configuration's listeners.
  SentEvents sent;
  cZaruvidStartSessionEvent::TriggerForGame();
  cZaruvidSingleGameEndEvent(250000, 75, 12, 0, 0).Trigger();
  gFake.running.gameInProgress = false;
  cZaruvidExitSessionEvent().Trigger();
  cZaruvidDownloadTableFinishedEvent().Trigger();
  // Cleared after all triggers, so the records are already captured.
  system.Clear();

  std::vector<std::string> telemetry;
  for (const auto& s : sent.sent) telemetry.push_back(s.name);
  EXPECT_EQ(telemetry,
            (std::vector<std::string>{"GameStart", "GameEnd", "ExitGameSession", "TableDownloadFinished"}));
  using Params = std::vector<std::pair<std::string, std::string>>;
  ASSERT_EQ(analytics.events.size(), 4u);
  EXPECT_EQ(analytics.events[0].name, "Mars Single Play");
  // The analytics name joins the table name and the game type's text.
  EXPECT_EQ(analytics.events[0].params, (Params{{"Name", "Mars"}, {"GameType", "0"}}));
  EXPECT_EQ(analytics.events[1].name, "SinglePlay GameEnd");
  // Score 250000 falls in the 200000 - 400000 bucket and 75 seconds in 60 - 120, while score speed
  // 12 is sent unbucketed.
  EXPECT_EQ(analytics.events[1].params, (Params{{"Table", "Mars"},
                                                {"Score", "200000 - 400000"},
                                                {"Time", "60 - 120"},
                                                {"ScoreSpeed", "12"},
                                                {"Competition", "FALSE"}}));
  EXPECT_EQ(analytics.events[2].params, (Params{{"GameEnded", "TRUE"}}));
  // The download event was never started, so zero seconds elapsed.
  EXPECT_EQ(analytics.events[3].params, (Params{{"Seconds", "0.000000"}}));
}

}  // namespace
