/*
 * Tests MetricSystem, which reads a text configuration of named groups and builds one listener
 * object per group. A cMetricEventListener subscribes to one event class and, on each event, reads
 * the configured properties through run-time type info. It formats them and sends a named record
 * to the analytics sink, which AnalyticsRecorder captures. The fixture pairs a system with a
 * recorder and clears the system after each test, because subscriptions live on the event classes
 * themselves. Further tests call the listener's static formatting helpers directly, and drive Init
 * through an in-memory file system swapped into Jy::fileSystem.
 */
#include "telemetry/MetricSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "jy/io/FileSystem_General.h"
#include "telemetry/AppEvents.h"
#include "telemetry/GameplayEvents.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/telemetry/AnalyticsRecorder.h"

// An event with a property of every value type, for the bridge's formats.
class cMetricTestEvent {
  // Each field below is registered as a property in InitClass. The configurations pick these
  // properties by name to cover every kind of value.
  RTI_DECLARE_EVENT_ROOT_CLASS(cMetricTestEvent)

 public:
  const Jy::Ucs2& GetWide() const { return wide; }
  Jy::PureString GetView() const { return text; }

  bool flag = false;
  int count = 0;
  long long score = 0;
  float ratio = 0.0f;
  Jy::String text;
  Jy::Ucs2 wide;
};

// The event of the configurations that reach the fatal stop. A listener
// built half-way before the stop stays subscribed (the stop ends the
// program, a test goes on), so no other test raises this event.
class cMetricStopTestEvent {
  // Only its Count property is registered, and that is the property the stop configurations refer
  // to.
  RTI_DECLARE_EVENT_ROOT_CLASS(cMetricStopTestEvent)

 public:
  int count = 0;
};

// A run-time class of another kind under a name a configuration could give.
class cMetricNotAnEvent {
  RTI_DECLARE_ROOT_CLASS(cMetricNotAnEvent)

 public:
  virtual ~cMetricNotAnEvent() = default;
};

// Registered with no properties and not as an event class. A lookup by name therefore finds it,
// but a listener must refuse it.
RTI_DEFINE_CLASS(cMetricNotAnEvent)
void cMetricNotAnEvent::InitClass(cClassRTIBase*, cMetricNotAnEvent*) {}

RTI_DEFINE_EVENT_CLASS(cMetricStopTestEvent)
void cMetricStopTestEvent::InitClass(cClassRTIBase* rti, cMetricStopTestEvent*) {
  RTI_ADD_PROPERTY(rti, cMetricStopTestEvent, "Count", count);
}

// The property names given here are the strings the configurations put after Property. Wide and
// View are read through getters, so both a UTF-16 text and a non-owning text view are covered.
RTI_DEFINE_EVENT_CLASS(cMetricTestEvent)
void cMetricTestEvent::InitClass(cClassRTIBase* rti, cMetricTestEvent*) {
  RTI_ADD_PROPERTY(rti, cMetricTestEvent, "Flag", flag);
  RTI_ADD_PROPERTY(rti, cMetricTestEvent, "Count", count);
  RTI_ADD_PROPERTY(rti, cMetricTestEvent, "Score", score);
  RTI_ADD_PROPERTY(rti, cMetricTestEvent, "Ratio", ratio);
  RTI_ADD_PROPERTY(rti, cMetricTestEvent, "Text", text);
  RTI_ADD_GETTER_PROPERTY(rti, cMetricTestEvent, "Wide", GetWide);
  RTI_ADD_GETTER_PROPERTY(rti, cMetricTestEvent, "View", GetView);
}

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Clear in TearDown removes every listener the test loaded, so none of them hears events raised by
// later tests.
class MetricSystemTest : public testing::Test {
 protected:
  void TearDown() override { system.Clear(); }
  // Loading is asserted, so a configuration that fails to parse stops the test at once.
  void Load(const char* text) { ASSERT_TRUE(system.InitFromText(text, "metric_events.cfg")); }
  void Raise(cMetricTestEvent event) { event.Trigger(); }

  MetricSystem system;
  AnalyticsRecorder recorder;
};

// Score 250 with Low 0 and High 100 and doubling ranges passes 0-100, 100-200 and 200-400, so it
// is sent as "200 - 400". The key "skipped" holds a plain number rather than a group, so it
// produces no parameter.
TEST_F(MetricSystemTest, AListenerSendsTheConfiguredPropertiesUnderItsName) {
  Load(R"(
    Scores = {
      Class = "cMetricEventListener"
      Event = "cMetricTestEvent"
      EventName = "Game End"
      ParamList = {
        Score = { Property = "Score" Type = 2 Format = 1 Low = 0 High = 100 }
        Ratio = { Property = "Ratio" Type = 3 Format = 0 }
        Ended = { Property = "Flag" Type = 0 Format = 0 }
        Where = { Property = "Text" Type = 4 Format = 3 }
        Balls = { Property = "Count" Type = 1 Format = 0 }
        skipped = 5
      }
    }
  )");
  ASSERT_EQ(system.GetListenerCount(), 1);
  cMetricTestEvent event;
  event.score = 250;
  event.ratio = 0.25f;
  event.flag = true;
  event.text = "Mars";
  event.count = -3;
  Raise(event);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].name, "Game End");
  // Parameters arrive in the order of the ParamList, not sorted by key.
  EXPECT_EQ(recorder.events[0].params, (Params{{"Score", "200 - 400"},
                                               {"Ratio", "0.250000"},
                                               {"Ended", "TRUE"},
                                               {"Where", "Mars"},
                                               {"Balls", "-3"}}));
  // Other events do not reach it.
  cBannerShowedUpEvent("x").Trigger();
  EXPECT_EQ(recorder.events.size(), 1u);
}

// With the flag set, the first parameter's value replaces %n in the name, %% becomes %, and that
// parameter is left out of the list.
TEST_F(MetricSystemTest, ConcatFirstParamPutsTheFirstValueIntoTheName) {
  Load(R"(
    Concat = {
      Class = "cMetricEventListener"
      Event = "cMetricTestEvent"
      EventName = "%n SinglePlay 100%% done"
      ConcatFirstParam = 1
      ParamList = {
        Table = { Property = "Text" Type = 6 Format = 3 }
        Count = { Property = "Count" Type = 1 Format = 0 }
      }
    }
    Plain = {
      Class = "cMetricEventListener"
      Event = "cMetricTestEvent"
      EventName = "%n SinglePlay 100%% done"
      ConcatFirstParam = 0
      ParamList = {
        Table = { Property = "Text" Type = 6 Format = 3 }
      }
    }
  )");
  cMetricTestEvent event;
  event.text = "Mars";
  event.count = 4;
  Raise(event);
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].name, "Mars SinglePlay 100% done");
  EXPECT_EQ(recorder.events[0].params, (Params{{"Count", "4"}}));
  // Without the flag the name goes out exactly as written.
  EXPECT_EQ(recorder.events[1].name, "%n SinglePlay 100%% done");
  EXPECT_EQ(recorder.events[1].params, (Params{{"Table", "Mars"}}));
}

// With no ParamList the record is sent without a dictionary, not with an empty one.
TEST_F(MetricSystemTest, AListenerWithoutParametersLogsByNameAlone) {
  Load(R"(
    Trailer = { Class = "cMetricEventListener" Event = "cZaruvidWatchTrailerEvent" EventName = "Watch trailer" }
  )");
  cZaruvidWatchTrailerEvent(3).Trigger();
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].name, "Watch trailer");
  EXPECT_FALSE(recorder.events[0].withDictionary);
}

// A parameter that cannot be read still goes out under its key, with an empty value, and its
// position in the list is kept.
TEST_F(MetricSystemTest, UnknownPropertiesAndMismatchedTypesAreSentEmpty) {
  Load(R"(
    Odd = {
      Class = "cMetricEventListener"
      Event = "cMetricTestEvent"
      EventName = "Odd"
      ParamList = {
        Missing = { Property = "NoSuchProperty" Type = 1 Format = 0 }
        WrongType = { Property = "Text" Type = 1 Format = 0 }
        Count = { Property = "Count" Type = 1 Format = 0 }
      }
    }
  )");
  cMetricTestEvent event;
  event.text = "12";
  event.count = 7;
  Raise(event);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].params, (Params{{"Missing", ""}, {"WrongType", ""}, {"Count", "7"}}));
}

// Text of the owned, view and UTF-16 kinds is read and sent as UTF-8. Reading the UTF-16 property
// as an integer gives empty.
TEST_F(MetricSystemTest, TextTypesReadEveryTextKindAndUtf16GoesOutAsUtf8) {
  Load(R"(
    Texts = {
      Class = "cMetricEventListener"
      Event = "cMetricTestEvent"
      EventName = "Texts"
      ParamList = {
        Wide = { Property = "Wide" Type = 5 Format = 3 }
        View = { Property = "View" Type = 6 Format = 3 }
        Owned = { Property = "Text" Type = 4 Format = 3 }
        WideAsInt = { Property = "Wide" Type = 1 Format = 0 }
      }
    }
  )");
  // 256 bytes are sent whole. 255 bytes plus a two-byte character make 257, and the value goes out
  // empty rather than being cut.
  const struct {
    std::string wide;  // UTF-8 of the UTF-16 property
    std::string sent;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},
      {std::string(256, 'w'), std::string(256, 'w')},
      // One byte too many in UTF-8: sent empty rather than cut.
      {std::string(255, 'w') + "\xC3\xBC", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wide.size());
    recorder.events.clear();
    cMetricTestEvent event;
    event.text = "Mars";
    ASSERT_TRUE(event.wide.set(c.wide.data(), static_cast<std::int32_t>(c.wide.size())));
    Raise(event);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].params,
              (Params{{"Wide", c.sent}, {"View", "Mars"}, {"Owned", "Mars"}, {"WideAsInt", ""}}));
  }
}

TEST_F(MetricSystemTest, TheTrailerSendsTheActiveTablesNameInBothForms) {
  // The lambda has no capture so it can be passed as a plain source function, and it reaches the
  // text because the variable is static.
  static Jy::String active;
  active =
      "\xC3\x9C"
      "ber Pinball";
  auto previous = cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource([] { return active; });
  Load(R"(
    Trailer = {
      Class = "cMetricEventListener"
      Event = "cZaruvidWatchTrailerEvent"
      EventName = "Trailer %n"
      ConcatFirstParam = 1
      ParamList = {
        Name = { Property = "TableNameUTF8" Type = 6 Format = 3 }
        Wide = { Property = "TableName" Type = 5 Format = 3 }
      }
    }
  )");
  cZaruvidWatchTrailerEvent(5).Trigger();
  // The previous source is restored before the assertions, so a failing ASSERT cannot leave this
  // lambda installed.
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(previous);
  ASSERT_EQ(recorder.events.size(), 1u);
  // The UTF-8 name fills %n and is dropped from the list; the UTF-16 name arrives as the same
  // UTF-8 bytes.
  EXPECT_EQ(recorder.events[0].name,
            "Trailer \xC3\x9C"
            "ber Pinball");
  EXPECT_EQ(recorder.events[0].params, (Params{{"Wide",
                                                "\xC3\x9C"
                                                "ber Pinball"}}));
}

TEST_F(MetricSystemTest, OnlyEventClassesCanBeListenedTo) {
  // A run-time class that is no event class, and names that are no class.
  const char* names[] = {"cMetricNotAnEvent", "cmetrictestevent", "cMetricTestEvent2", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    cMetricEventListener listener;
    EXPECT_FALSE(listener.SetEvent(name));
    EXPECT_EQ(listener.GetEventClass(), nullptr);
  }
  cMetricEventListener listener;
  EXPECT_TRUE(listener.SetEvent("cMetricTestEvent"));
  EXPECT_EQ(listener.GetEventClass(), &cMetricTestEvent::s_ClassRTI);
}

// Both groups listen to one event class, and their records come in the order the groups appear in
// the text.
TEST_F(MetricSystemTest, ListenersOfOneClassSendInTheOrderOfTheirGroups) {
  Load(R"(
    First = { Class = "cMetricEventListener" Event = "cBannerShowedUpEvent" EventName = "one"
              ParamList = { ID = { Property = "BannerID" Type = 4 Format = 3 } } }
    Second = { Class = "cMetricEventListener" Event = "cBannerShowedUpEvent" EventName = "two" }
  )");
  cBannerShowedUpEvent("promo").Trigger();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].name, "one");
  EXPECT_EQ(recorder.events[0].params, (Params{{"ID", "promo"}}));
  EXPECT_EQ(recorder.events[1].name, "two");
}

TEST_F(MetricSystemTest, NamedConstantsStandForTypesAndFormats) {
  // Top-level names with values act as constants. The string "0x2" is read as hex 2, which gives
  // step ranges: 250 with a step of 100 lands in 200-300.
  Load(R"(
    TYPE_INT64 = 2
    FORMAT_EQUAL = "0x2"
    Ranges = {
      Class = "cMetricEventListener"
      Event = "cMetricTestEvent"
      EventName = "Ranges"
      ParamList = { Score = { Property = "Score" Type = TYPE_INT64 Format = FORMAT_EQUAL Low = 0 High = 0144 } }
    }
  )");
  cMetricTestEvent event;
  event.score = 250;
  Raise(event);
  ASSERT_EQ(recorder.events.size(), 1u);
  // High is octal 0144 = 100.
  EXPECT_EQ(recorder.events[0].params, (Params{{"Score", "200 - 300"}}));
}

// Each rejected group is skipped without stopping the load. The names with Wrapped hold values
// whose low byte, 4 and 3, is a type and format these tests use, yet they must still be refused.
// The plain "constant" builds nothing.
TEST_F(MetricSystemTest, GroupsThatBreakTheLimitsAreNotBuilt) {
  Load(R"(
    NoClass = { Class = "cMetricEventListener" Event = "cNoSuchEvent" }
    NoEvent = { Class = "cMetricEventListener" EventName = "x" }
    BadRange = { Class = "cMetricEventListener" Event = "cMetricTestEvent"
                 ParamList = { S = { Property = "Score" Type = 2 Format = 1 Low = 0 High = 0 } } }
    BadFormat = { Class = "cMetricEventListener" Event = "cMetricTestEvent"
                  ParamList = { S = { Property = "Text" Type = 4 Format = 1 Low = 0 High = 5 } } }
    BadType = { Class = "cMetricEventListener" Event = "cMetricTestEvent"
                ParamList = { S = { Property = "Text" Type = 9 Format = 3 } } }
    WrappedType = { Class = "cMetricEventListener" Event = "cMetricTestEvent"
                    ParamList = { S = { Property = "Text" Type = 260 Format = 3 } } }
    WrappedFormat = { Class = "cMetricEventListener" Event = "cMetricTestEvent"
                      ParamList = { S = { Property = "Text" Type = 4 Format = 259 } } }
    Telemetry = { Class = "cCommonMetricEventListener" }
    Other = { Class = "cJXMetricEventListener" }
    Good = { Class = "cMetricEventListener" Event = "cMetricTestEvent" EventName = "good" }
    constant = 3
  )");
  // The telemetry listener, the product's and "Good".
  ASSERT_EQ(system.GetListenerCount(), 3);
  // Listeners keep the order of their groups, so index 0 is the telemetry listener and index 1 the
  // product's.
  EXPECT_NE(dynamic_cast<cCommonMetricEventListener*>(system.GetListener(0)), nullptr);
  EXPECT_NE(dynamic_cast<cJXMetricEventListener*>(system.GetListener(1)), nullptr);
  Raise(cMetricTestEvent());
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].name, "good");
}

TEST_F(MetricSystemTest, MissingOrMalformedRequiredKeysAreAConfigurationError) {
  // In order, the texts leave out Property, Type and Format, give a Type that is not a number,
  // give a range format without Low, and give a non-numeric ConcatFirstParam.
  const char* texts[] = {
      R"(L = { Class = "cMetricEventListener" Event = "cMetricStopTestEvent" ParamList = { P = { Type = 1 Format = 0 } } })",
      R"(L = { Class = "cMetricEventListener" Event = "cMetricStopTestEvent" ParamList = { P = { Property = "Count" Format = 0 } } })",
      R"(L = { Class = "cMetricEventListener" Event = "cMetricStopTestEvent" ParamList = { P = { Property = "Count" Type = 1 } } })",
      R"(L = { Class = "cMetricEventListener" Event = "cMetricStopTestEvent" ParamList = { P = { Property = "Count" Type = one Format = 0 } } })",
      R"(L = { Class = "cMetricEventListener" Event = "cMetricStopTestEvent" ParamList = { P = { Property = "Count" Type = 1 Format = 1 High = 5 } } })",
      R"(L = { Class = "cMetricEventListener" Event = "cMetricStopTestEvent" ConcatFirstParam = yes })",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FATAL(system.InitFromText(text, "metric_events.cfg"));
    // Each text is loaded into the same system, so it is cleared between cases and no half-built
    // listener carries over.
    system.Clear();
  }
}

TEST_F(MetricSystemTest, TemplatesWorkAndAnUnknownClassIsAConfigurationError) {
  // The group takes Class and Event from the template it names and adds its own EventName and
  // ParamList.
  Load(R"(
    Templates = { Banner = { Class = "cMetricEventListener" Event = "cBannerShowedUpEvent" } }
    One = { Template = Banner EventName = "from a template"
            ParamList = { ID = { Property = "BannerID" Type = 4 Format = 3 } } }
  )");
  ASSERT_EQ(system.GetListenerCount(), 1);
  cBannerShowedUpEvent("promo").Trigger();
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].name, "from a template");
  EXPECT_EQ(recorder.events[0].params, (Params{{"ID", "promo"}}));
  system.Clear();
  // A class no one registered is a configuration error, as in every object
  // configuration of the game's own data.
  EXPECT_FATAL(system.InitFromText(R"(X = { Class = "cNoSuchListener" })", "metric_events.cfg"));
}

TEST_F(MetricSystemTest, TextThatIsNotAConfigurationBuildsNothing) {
  // The group's brace is never closed, so the parse fails, false is returned and no listener is
  // built.
  EXPECT_FALSE(system.InitFromText("L = { Class = \"cMetricEventListener\"", "metric_events.cfg"));
  EXPECT_EQ(system.GetListenerCount(), 0);
}

// Format 1 widens ranges by doubling from High: 101 lands in 100-200 and 1000 in 800-1600. Format
// 2 steps by High, with each upper bound included, so 1000 lands in 900-1000. Values below Low are
// raised to Low. For INT64_MAX with High 100 the range is 100 times 2^56 up to the saturated
// maximum. With High 7 the maximum is an exact multiple, so it lands in max-7 to max.
TEST(MetricSystemFormats, IntegerRangesDoubleOrStepFromHigh) {
  const struct {
    std::int8_t format;
    std::int64_t value;
    std::int32_t low;
    std::int32_t high;
    const char* text;
  } cases[] = {
      {1, 50, 0, 100, "0 - 100"},
      {2, 50, 0, 100, "0 - 100"},
      {1, 100, 0, 100, "0 - 100"},
      {1, 101, 0, 100, "100 - 200"},
      {2, 101, 0, 100, "100 - 200"},
      {1, 250, 0, 100, "200 - 400"},
      {2, 250, 0, 100, "200 - 300"},
      {1, 1000, 0, 100, "800 - 1600"},
      {2, 1000, 0, 100, "900 - 1000"},
      {1, -40, 0, 100, "0 - 100"},
      {2, -40, 5, 100, "5 - 100"},
      {0, -40, 0, 100, "-40"},
      // Near the top the bounds saturate instead of overflowing.
      {1, INT64_MAX, 0, 100, "7205759403792793600 - 9223372036854775807"},
      {2, INT64_MAX, 0, 7, "9223372036854775800 - 9223372036854775807"},
      // A range without width is written plain.
      {1, 250, 0, 0, "250"},
      {2, 250, 0, -10, "250"},
      // Formats of other types give nothing.
      {3, 250, 0, 100, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.format} << " " << c.value << " " << c.high);
    Jy::EmbeddedString<256> out;
    cMetricEventListener::FormatIntParam(c.format, c.value, c.low, c.high, out);
    EXPECT_EQ(out.view(), Jy::PureString(c.text));
  }
}

// Stands in for the text lookup: one key maps to a short text, one to 300 characters, and any
// other key to empty.
Jy::String LookUp(const Jy::PureString& key) {
  if (key == "TABLE_MARS") return Jy::String("Mars Mission");
  if (key == "TOO_LONG") return Jy::String(std::string(300, 'y').c_str());
  return Jy::String("");
}

TEST(MetricSystemFormats, TextsAreCutOrLocalised) {
  const std::string long300(300, 'x');
  Jy::EmbeddedString<256> out;
  // Format 3 copies the text but keeps at most the 256 bytes the output holds.
  cMetricEventListener::FormatStringParam(3, long300.c_str(), out);
  EXPECT_EQ(out.length, 256);

  auto previous = cMetricEventListener::SetTextLookup(&LookUp);
  // Format 4 sends the looked-up text for the key. With no lookup installed it sends nothing, and
  // a result too long to fit is dropped whole.
  cMetricEventListener::FormatStringParam(4, "TABLE_MARS", out);
  EXPECT_EQ(out.view(), Jy::PureString("Mars Mission"));
  // A localised text that does not fit is dropped, not cut.
  cMetricEventListener::FormatStringParam(4, "TOO_LONG", out);
  EXPECT_EQ(out.length, 0);
  cMetricEventListener::SetTextLookup(nullptr);
  cMetricEventListener::FormatStringParam(4, "TABLE_MARS", out);
  EXPECT_EQ(out.length, 0);
  cMetricEventListener::SetTextLookup(previous);

  // Format 0 writes the float with six decimals; format 1 is not a float format and leaves the
  // output empty.
  cMetricEventListener::FormatFloatParam(0, 1.5f, out);
  EXPECT_EQ(out.view(), Jy::PureString("1.500000"));
  cMetricEventListener::FormatFloatParam(1, 1.5f, out);
  EXPECT_EQ(out.length, 0);
}

TEST(MetricSystemInit, ReadsTheConfigurationFromTheGamePackageAndRaisesTheSessionBegin) {
  AppTest::MemoryFileSystem files;
  // Keys join the package and the file name with "|", and that joined key is where Init looks for
  // its configuration.
  files.files["game_cfg.jyp|metric_events.cfg"] =
      "Session = { Class = \"cMetricEventListener\" Event = \"cSessionBeginEvent\" EventName = \"Session\" "
      "}\n";
  // The global file system is swapped in for Init and restored straight afterwards.
  Jy::FileSystem* previous = Jy::fileSystem;
  Jy::fileSystem = &files;
  MetricSystem system;
  AnalyticsRecorder recorder;
  EXPECT_TRUE(system.Init());
  // A second Init still succeeds and leaves one listener, not two.
  EXPECT_TRUE(system.Init());
  Jy::fileSystem = previous;
  EXPECT_EQ(system.GetListenerCount(), 1);
  // SessionStart raises the session-begin event, which the loaded listener then sends.
  system.SessionStart();
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].name, "Session");
}

TEST(MetricSystemInit, WithoutTheFileTheGameRunsWithoutListeners) {
  AppTest::MemoryFileSystem files;
  Jy::FileSystem* previous = Jy::fileSystem;
  Jy::fileSystem = &files;
  MetricSystem system;
  AnalyticsRecorder recorder;
  // A missing file makes Init return false but builds no listeners and leaves the sink unchanged.
  EXPECT_FALSE(system.Init());
  Jy::fileSystem = previous;
  EXPECT_EQ(system.GetListenerCount(), 0);
  // The installed sink stays.
  EXPECT_EQ(GetAnalyticsSink(), &recorder);
  // Ad-hoc metric events have no effect of their own.
  system.AddMetricEvent("Restart table");
  // The AddMetricEvent calls send nothing to the recorder; events reach the sink only through
  // loaded listeners.
  system.AddMetricEvent("Single Play", "Table", "Mars");
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
