/*
 * Tests online configuration values, metric events, the game values that gameplay events carry,
 * and the telemetry listener that writes them. Game-server parameters join a by-name registry when
 * constructed and leave it when destroyed, so each test declares its parameters as locals.
 * OnlineConfig and the metric objects are built into a table whose signals reach the Probe.
 * EventSpy copies each gameplay event as listeners see it. Tests that swap the global game source
 * restore the previous one right after triggering, so later tests are not affected.
 */
#include "rvn/system/OnlineValues.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SystemTableRig.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameplayEvents.h"
#include "telemetry/TelemetryStates.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using namespace systemtest;
using PlatformLib::GameServerBoolParameter;
using PlatformLib::GameServerFloatParameter;
using PlatformLib::GameServerIntParameter;
using PlatformLib::GameServerParameterBase;
using PlatformLib::GameServerStrParameter;

// A parameter with no collection index is registered under its own name; one with an index is not,
// as the last check of the name-hiding test shows.
constexpr std::int32_t kNoIndex = GameServerParameterBase::kNoIndex;

// What a gameplay event carried, as the application's listeners see it.
struct SeenEvent {
  std::string name;
  std::vector<std::string> params;
  cRVNGameplayEvent::sGameValues values;
};

class EventSpy {
 public:
  // Registering in the constructor means the spy records only events triggered after it exists.
  EventSpy() {
    handler_.Register(cRVNGameplayEvent::s_ClassRTI.mEvent,
                      Jy::Delegate<void(cObjectPtr)>::create<EventSpy, &EventSpy::On>(*this));
  }
  void On(cObjectPtr handle) {
    // The handler is registered for the gameplay event class only, so the handle's object can be
    // cast to that type.
    const auto& event = *static_cast<const cRVNGameplayEvent*>(handle.mObject);
    SeenEvent seen{Text(event.GetEventName()), {}, event.GetGameValues()};
    for (std::int32_t i = 0; i < event.GetParamCount(); ++i) seen.params.push_back(Text(event.GetParam(i)));
    events.push_back(seen);
  }
  std::vector<SeenEvent> events;

 private:
  tEventEmitterRTIClass::HandlerType handler_;
};

class OnlineValuesTest : public SystemTableTest {};

// A bool parameter fires through IntValue as 1 or 0. An unknown or empty name fires Undefined,
// which reaches the "void" slot. Each case rebuilds the table with a different TitleParameter.
TEST_F(OnlineValuesTest, GetFiresTheKeptValueByTheParameterKind) {
  GameServerIntParameter integer("TestInt", 9001, kNoIndex, 5);
  GameServerBoolParameter yes("TestYes", 9002, kNoIndex, true);
  GameServerBoolParameter no("TestNo", 9003, kNoIndex, false);
  GameServerFloatParameter number("TestFloat", 9004, kNoIndex, 2.5f);
  GameServerStrParameter text("TestText", 9005, kNoIndex, Jy::String("abc"));
  struct Case {
    const char* parameter;
    const char* fired;
  } cases[] = {{"TestInt", "int=5 "},
               {"TestYes", "int=1 "},
               {"TestNo", "int=0 "},
               {"TestFloat", "float=2.5 "},
               {"TestText", "text=abc "},
               {"NoSuchParameter", "void "},
               {"", "void "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    ASSERT_TRUE(Build({{"cfg", "OnlineConfig"}}, std::string("cfg.TitleParameter = \"") + c.parameter +
                                                     "\"\ncfg.connect(\"Undefined\", probe, \"void\")\n"
                                                     "cfg.connect(\"IntValue\", probe, \"int\")\n"
                                                     "cfg.connect(\"FloatValue\", probe, \"float\")\n"
                                                     "cfg.connect(\"StringValue\", probe, \"text\")\n"));
    Probe::log.clear();
    Get<OnlineConfig>("cfg")->OnGet();
    EXPECT_EQ(Probe::log, c.fired);
  }
}

// The parameter's new value, a changed TitleParameter and a table reset all come after
// initialization. Both later reads still fire the 7 that was read when the table was built.
TEST_F(OnlineValuesTest, TheValueIsReadOnceAtInitialize) {
  GameServerIntParameter bonus("TestBonus", 9010, kNoIndex, 7);
  GameServerIntParameter other("TestOther", 9011, kNoIndex, 99);
  ASSERT_TRUE(Build({{"cfg", "OnlineConfig"}},
                    "cfg.TitleParameter = \"TestBonus\"\ncfg.connect(\"IntValue\", probe, \"int\")\n"));
  OnlineConfig* cfg = Get<OnlineConfig>("cfg");
  bonus.Set(8);  // a new value from the server
  cfg->TitleParameter = VXStr::Ref("TestOther");
  table().Reset();
  cfg->OnGet();
  cfg->OnGet();
  EXPECT_EQ(Probe::log, "int=7 int=7 ");
}

TEST_F(OnlineValuesTest, TheHostConvertsEachKindAndAnswersUnknownWithoutAParameter) {
  ASSERT_TRUE(Build({}, ""));
  PlayTable& host = *table().GetHost();
  {
    GameServerStrParameter text("TestCopied", 9020, kNoIndex, Jy::String("first"));
    // The value is taken while the parameter exists; changing the parameter afterwards must not
    // show through.
    OnlineConfigValue value = host.GetOnlineConfigValue("TestCopied");
    text.Set(Jy::String("second"));
    EXPECT_EQ(value.type, OnlineConfigValue::kText);
    EXPECT_EQ(Text(value.text.view()), "first");  // a copy, not the parameter's text
    EXPECT_TRUE(value.text.IsOwned());
  }
  // A parameter that went away is no longer found.
  const OnlineConfigValue gone = host.GetOnlineConfigValue("TestCopied");
  EXPECT_EQ(gone.type, OnlineConfigValue::kUndefined);
  EXPECT_EQ(gone.text.length, 0);
}

TEST_F(OnlineValuesTest, ALaterParameterOfTheSameNameHidesTheEarlierUntilItGoes) {
  GameServerIntParameter first("TestTwice", 9030, kNoIndex, 1);
  {
    GameServerFloatParameter second("TestTwice", 9031, kNoIndex, 2.0f);
    // The newer parameter of the same name wins while it lives; once it is destroyed, the earlier
    // one is found again.
    EXPECT_EQ(PlatformLib::GameServerTelemetry::GetParameter("TestTwice"), &second);
  }
  EXPECT_EQ(PlatformLib::GameServerTelemetry::GetParameter("TestTwice"), &first);
  // A parameter of a collection is not registered on its own.
  GameServerIntParameter element("TestElement", 9032, 3, 0);
  EXPECT_EQ(PlatformLib::GameServerTelemetry::GetParameter("TestElement"), nullptr);
}

// Both objects send "VornixEvent" whatever their EventName. The first text comes from Name and the
// second from the UCS-2 argument. The plain object, with no Name and an empty argument, sends two
// empty texts.
TEST_F(OnlineValuesTest, MetricEventAlwaysSendsVornixEventWithTwoTexts) {
  ASSERT_TRUE(Build({{"plain", "MetricEvent"}, {"tilt", "MetricEvent"}},
                    "tilt.EventName = \"Tilt\"\ntilt.Name = \"ramp\"\n"));
  EventSpy spy;
  VXUcs2 empty;
  Get<VXMetricEvent>("plain")->OnSend(empty);
  const std::uint16_t units[] = {'h', 0xE9, 'j'};  // "héj"
  VXUcs2 text;
  text.Set(units, 3);
  Get<VXMetricEvent>("tilt")->OnSend(text);
  ASSERT_EQ(spy.events.size(), 2u);
  EXPECT_EQ(spy.events[0].name, "VornixEvent");
  EXPECT_EQ(spy.events[0].params, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(spy.events[1].name, "VornixEvent");
  // The UCS-2 units arrive converted to UTF-8, so the non-ASCII unit takes more than one byte.
  EXPECT_EQ(spy.events[1].params, (std::vector<std::string>{"ramp", "h\xC3\xA9j"}));
  EXPECT_EQ(Text(Get<VXMetricEvent>("plain")->EventName.view()), "VornixEvent");
}

// Parameters are sent in order up to the first one never set, and later ones are dropped. In the
// second case Parameter3 is set, but Parameter2 never was, so only "a" goes. A parameter set to
// the empty text still counts as set.
TEST_F(OnlineValuesTest, MetricEventNGSendsItsParametersUpToTheFirstNeverSet) {
  struct Case {
    const char* settings;
    std::vector<std::string> params;
  } cases[] = {
      {"", {}},
      {"ng.Parameter1 = \"a\"\nng.Parameter3 = \"c\"\n", {"a"}},
      {"ng.Parameter1 = \"\"\nng.Parameter2 = \"b\"\n", {"", "b"}},
      {"ng.Parameter1 = \"a\"\nng.Parameter2 = \"b\"\nng.Parameter3 = \"c\"\nng.Parameter4 = \"d\"\n",
       {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_TRUE(Build({{"ng", "MetricEventNG"}}, std::string("ng.EventName = \"Kickback\"\n") + c.settings));
    EventSpy spy;
    Get<VXMetricEventV2>("ng")->SlotHandlerSend();
    ASSERT_EQ(spy.events.size(), 1u);
    EXPECT_EQ(spy.events[0].name, "Kickback");
    EXPECT_EQ(spy.events[0].params, c.params);
  }
}

TEST_F(OnlineValuesTest, TheHostSendsNothingForAnObjectOfAnotherType) {
  ASSERT_TRUE(Build({{"plain", "MetricEvent"}}, ""));
  EventSpy spy;
  // SendMetricEvent expects the MetricEventNG type; a plain MetricEvent and a null pointer both
  // send nothing.
  table().GetHost()->SendMetricEvent(Get<VXTarget>("plain"));
  table().GetHost()->SendMetricEvent(nullptr);
  EXPECT_TRUE(spy.events.empty());
}

TEST_F(OnlineValuesTest, AnEventNameOutsideTheListIsRefusedToTheEmptyName) {
  ASSERT_TRUE(Build({{"ng", "MetricEventNG"}}, "ng.EventName = \"Jackpot\"\n"));
  // A name outside the provider's list is replaced by the empty name when the script sets it.
  EXPECT_EQ(Get<VXMetricEventV2>("ng")->EventName.length, 0);
  const VXStr definition = VXMetricEventListPVP().GetDefinition(0);
  EXPECT_EQ(Text(definition.view()),
            "StringListProvider([\"BallLaunch\", \"BallSave\", \"BallOut\", \"Tilt\", \"MissionStart\", "
            "\"MissionEnd\", \"Outlane\", \"Kickback\"])");
}

// The running game's values, as the game flow would report them.
bool FixedGame(cRVNGameplayEvent::sGameValues& values) {
  // Answering true means a game is running and these values fill the event.
  values.tableID = 900;
  values.score = 123456789012;
  values.ballsPlayed = 2;
  values.playSeconds = 75;
  return true;
}
bool NoGame(cRVNGameplayEvent::sGameValues&) { return false; }

TEST_F(OnlineValuesTest, TheEventRecordsTheRunningGame) {
  struct Case {
    cRVNGameplayEvent::GameSource source;
    std::int32_t table;
    std::int64_t score;
    std::int32_t balls;
    std::int32_t seconds;
  } cases[] = {{&FixedGame, 900, 123456789012, 2, 75}, {&NoGame, -1, 0, -1, 0}, {nullptr, -1, 0, -1, 0}};
  for (const Case& c : cases) {
    const cRVNGameplayEvent::GameSource previous = cRVNGameplayEvent::SetGameSource(c.source);
    EventSpy spy;
    const Jy::PureString text("x");
    cRVNGameplayEvent("BallSave", &text).Trigger();
    cRVNGameplayEvent::SetGameSource(previous);
    ASSERT_EQ(spy.events.size(), 1u);
    EXPECT_EQ(spy.events[0].values.tableID, c.table);
    EXPECT_EQ(spy.events[0].values.score, c.score);
    EXPECT_EQ(spy.events[0].values.ballsPlayed, c.balls);
    EXPECT_EQ(spy.events[0].values.playSeconds, c.seconds);
  }
}

// Each record written, as "Name(id) values", decoded from its bytes.
class TelemetrySpy {
 public:
  // Integer-tagged values are printed bare and every other tag as quoted text, so one line shows
  // both the game values and the event's texts.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const TelemetryTest::Sent& s : events.sent) {
      std::string line = s.name + "(" + std::to_string(s.id) + ")";
      if (!s.decoded) line += " <undecodable>";
      for (const TelemetryTest::Value& v : s.record.values)
        line += " " + (v.tag == PlatformLib::kGSETagInt ? std::to_string(v.integer) : "'" + v.text + "'");
      lines.push_back(line);
    }
    return lines;
  }
  TelemetryTest::SentEvents events;
};

TEST_F(OnlineValuesTest, TheTelemetryListenerSendsRegisteredGameplayTypesOnly) {
  PlatformLib::InitTelemetry();
  cCommonMetricEventListener listener;
  // PostSerialize comes before any trigger, so the listener is ready when the events are sent.
  listener.PostSerialize();
  const cRVNGameplayEvent::GameSource previous = cRVNGameplayEvent::SetGameSource(&FixedGame);
  TelemetrySpy spy;
  const Jy::PureString a("a");
  const Jy::PureString b("b");
  cRVNGameplayEvent("VornixEvent", &a, &b).Trigger();
  cRVNGameplayEvent("Outlane").Trigger();
  cRVNGameplayEvent("").Trigger();
  cRVNGameplayEvent("Jackpot", &a).Trigger();
  cRVNGameplayEvent::SetGameSource(previous);
  // Only the registered types produce records; the empty name and "Jackpot" write nothing. Each
  // record carries the fixed game's values followed by the event's texts.
  EXPECT_EQ(spy.Lines(), (std::vector<std::string>{"VornixEvent(1130) 900 0 123456789012 2 75 'a' 'b'",
                                                   "Outlane(1609) 900 0 123456789012 2 75"}));
}

}  // namespace
