/*
 * Tests how game-server parameters turn configuration text into typed values, including the
 * $RandomRange, $RandomList and $WeightedRandomList forms. They also check when a configuration is
 * taken or skipped by version and text, how changes reach listeners and telemetry records, and the
 * byte forms written for saving, restoring and events. The fixture installs TestSeed as the base
 * class's seed source, so each test steers its random picks through gSeed and gets the earlier
 * source back afterwards. Listener records a parameter's change events, and Saved serialises a
 * parameter and checks the size it predicts.
 */
#include "telemetry/GameServerParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "telemetry/GameServerTelemetry.h"
#include "tests/support/ParameterConfiguration.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using PlatformLib::GameServerBoolParameter;
using PlatformLib::GameServerFloatParameter;
using PlatformLib::GameServerIntParameter;
using PlatformLib::GameServerParameterBase;
using PlatformLib::GameServerStrParameter;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;

// Passed wherever a parameter has no dimension; EventBodyWithAndWithoutDimension contrasts it with
// a dimension of 3.
constexpr std::int32_t kNoIndex = GameServerParameterBase::kNoIndex;

// The seed every draw sees while the fixture is active; tests set it before building parameters,
// and TearDown resets it to 0 so no test inherits another's seed.
std::uint32_t gSeed = 0;
// Read anew each time a seed is asked for, so changing gSeed between constructions changes the
// picks, as the seed loops below rely on.
std::uint32_t TestSeed() { return gSeed; }

// Every test draws with a seed it sets itself.
class GameServerParameterTest : public testing::Test {
 protected:
  // SetSeedSource hands back the source it replaces, which TearDown reinstalls.
  void SetUp() override { previous_ = GameServerParameterBase::SetSeedSource(&TestSeed); }
  void TearDown() override {
    GameServerParameterBase::SetSeedSource(previous_);
    gSeed = 0;
  }

 private:
  // Stays null until SetUp stores the replaced source.
  GameServerParameterBase::SeedSource previous_ = nullptr;
};

// Builds from data and length together, so the copy holds exactly length characters.
std::string Str(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Copies only what was written, from the start of the data up to the write position.
std::vector<std::uint8_t> Bytes(const WriteBuffer& buffer) {
  return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetWritePosition());
}

// Writes the parameter into a fresh buffer and checks that GetDataSize predicts exactly the number
// of bytes written, then returns those bytes for whole-vector comparison.
template <class P>
std::vector<std::uint8_t> Saved(const P& parameter) {
  WriteBuffer buffer(0);
  parameter.Write(buffer);
  EXPECT_EQ(buffer.GetWritePosition(), parameter.GetDataSize());
  return Bytes(buffer);
}

// Listens to one parameter's (previous, current) event while it lives.
template <class T>
struct Listener {
  // Each handler call's (previous, current) pair, in arrival order.
  std::vector<std::pair<T, T>> heard;
  // Set by Attach; the destructor unregisters only when this is non-null, so a Listener that was
  // never attached touches nothing.
  PlatformLib::GameServerParameter<T>* parameter = nullptr;
  Listener() = default;
  // Not copyable, because both the delegate and the unregistering are keyed on this object's
  // address.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  // Removes every handler registered for this object before it goes away, so the parameter keeps
  // no delegate into a destroyed Listener.
  ~Listener() {
    if (parameter != nullptr) parameter->UnregisterAndDeleteEventHandlerByObject(this);
  }
  void On(const T& previous, const T& current) { heard.emplace_back(previous, current); }
  // Binds On to this object as a delegate. The tests show that attaching before any change reports
  // nothing, while attaching after a change reports the last (previous, current) pair at once.
  void Attach(PlatformLib::GameServerParameter<T>& target) {
    parameter = &target;
    target.RegisterEventHandler(
        PlatformLib::GameServerParameter<T>::ChangeEvent::DelegateType::template create<Listener,
                                                                                        &Listener::On>(
            *this));
  }
};

// Every case builds a fresh parameter with default 42. Malformed random forms, meaning too few
// pieces or an unclosed call, keep 42. Plain text that is not a whole int64 gives 0, including
// trailing letters, overflow or a lowercase prefix. With equal bounds, $RandomRange(9,9,3) can
// only give 9, whatever the seed.
TEST_F(GameServerParameterTest, IntegerTextForms) {
  struct Case {
    const char* text;
    std::int64_t expected;
  } cases[] = {
      {"$RandomRange(", 42},      // no pieces: kept
      {"$RandomRange(1,2)", 42},  // two pieces: kept
      {"$RandomList()", 42},      // no pieces: kept
      {"$WeightedRandomList(5:1,7:0)", 5},
      {"$WeightedRandomList(5:0,7:1)", 7},
      {"$RandomRange(9,9,3)", 9},
      {"123", 123},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"12x", 0},
      {"99999999999999999999", 0},
      {"$randomrange(1,2,3)", 0},  // prefixes are case-sensitive: a plain value
  };
  std::int32_t version = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameServerIntParameter parameter("TestIntForms", 9100, kNoIndex, 42);
    parameter.InitializeCache(c.text, ++version);
    EXPECT_EQ(parameter.Get(), c.expected);
  }
}

// Here $RandomRange splits on commas outside double quotes but ignores apostrophes, so 'x,y'
// breaks into two pieces, the form is rejected and "def" stays. In the weighted list the
// apostrophe stays in the item, and the item ends at the first colon, giving "'a".
TEST_F(GameServerParameterTest, TextAndBoolForms) {
  struct Case {
    const char* text;
    const char* expected;
  } texts[] = {
      {"$RandomRange(a,b,1)", "a"},
      {"$RandomRange('x,y',z,1)", "def"},  // apostrophes do not protect
                                           // here: four pieces
      {"$RandomRange(\"x,y\",z,1)", "x,y"},
      {"$WeightedRandomList('a:b':1)", "'a"},
      {"plain", "plain"},
  };
  std::int32_t version = 0;
  for (const Case& c : texts) {
    SCOPED_TRACE(c.text);
    GameServerStrParameter parameter("TestTextForms", 9101, kNoIndex, Jy::String("def"));
    parameter.InitializeCache(c.text, ++version);
    EXPECT_EQ(Str(parameter.Get()), c.expected);
  }
  // Words are read case-insensitively and numbers count as true when non-zero. An unrecognised
  // word such as "maybe" leaves the value the parameter had, as shown from both starting values.
  struct BoolCase {
    const char* text;
    bool before;
    bool expected;
  } bools[] = {
      {"yes", false, true}, {"TRUE", false, true}, {"No", true, false},   {"false", true, false},
      {"2", false, true},   {"0", true, false},    {"maybe", true, true}, {"maybe", false, false},
  };
  for (const BoolCase& c : bools) {
    SCOPED_TRACE(c.text);
    GameServerBoolParameter parameter("TestBoolForms", 9102, kNoIndex, c.before);
    parameter.InitializeCache(c.text, ++version);
    EXPECT_EQ(parameter.Get(), c.expected);
  }
}

// Two separately built parameters with the same name, text and seed must draw the same value, so a
// pick does not vary between objects. Over 64 seeds the range picks must reach at least 8 distinct
// values in 10..20.
TEST_F(GameServerParameterTest, RandomPicksAreStablePerSeedAndSpreadOverSeeds) {
  std::set<std::int64_t> ranged;
  std::set<std::string> listed;
  std::int32_t version = 0;
  for (gSeed = 0; gSeed < 64; ++gSeed) {
    GameServerIntParameter first("TestRange", 9103, kNoIndex, 0);
    first.InitializeCache("$RandomRange(10,20,1)", ++version);
    GameServerIntParameter again("TestRange", 9103, kNoIndex, 0);
    again.InitializeCache("$RandomRange(10,20,1)", ++version);
    EXPECT_EQ(first.Get(), again.Get()) << "seed " << gSeed;
    EXPECT_GE(first.Get(), 10);
    EXPECT_LE(first.Get(), 20);
    ranged.insert(first.Get());

    GameServerStrParameter text("TestList", 9104, kNoIndex, Jy::String());
    // Unlike $RandomRange in TextAndBoolForms, this list keeps the apostrophe-quoted 'x,y' as one
    // item and yields it without the apostrophes; the seeds must reach both items.
    text.InitializeCache("$RandomList('x,y',z)", ++version);
    listed.insert(Str(text.Get()));

    GameServerIntParameter weighted("TestWeighted", 9109, kNoIndex, 0);
    weighted.InitializeCache("$WeightedRandomList(5:1,7:0)", ++version);
    EXPECT_EQ(weighted.Get(), 5) << "a weight of 0 is never chosen; seed " << gSeed;
  }
  EXPECT_GE(ranged.size(), 8u) << "seeds spread the picks over the range";
  EXPECT_EQ(listed, (std::set<std::string>{"x,y", "z"}));

  // Another name with the same seed draws differently somewhere.
  bool differs = false;
  // Stops at the first seed where the two names draw differently; one such seed among 16 is
  // enough.
  for (gSeed = 0; gSeed < 16 && !differs; ++gSeed)
    differs = GameServerParameterBase::GetPseudoRandomI("TestRange", 0, 1000, 1) !=
              GameServerParameterBase::GetPseudoRandomI("TestRangeB", 0, 1000, 1);
  EXPECT_TRUE(differs);
}

// The last $RandomRange piece is the draw count. Under the same seed 7, a negative or non-numeric
// count must pick like a count of 1, and a huge count like 1000. Each pick builds a fresh
// parameter of the same name, so only the text differs between them.
TEST_F(GameServerParameterTest, TheServersDrawCountIsHeldWithinLimits) {
  gSeed = 7;
  const auto pick = [](const char* text) {
    GameServerIntParameter parameter("TestCount", 9105, kNoIndex, 0);
    parameter.InitializeCache(text, 1);
    return parameter.Get();
  };
  EXPECT_EQ(pick("$RandomRange(0,1000000,-5)"), pick("$RandomRange(0,1000000,1)"));
  EXPECT_EQ(pick("$RandomRange(0,1000000,x)"), pick("$RandomRange(0,1000000,1)"));
  EXPECT_EQ(pick("$RandomRange(0,1000000,2147483647)"), pick("$RandomRange(0,1000000,1000)"));
  // Extreme bounds stay within them.
  GameServerIntParameter wide("TestWide", 9106, kNoIndex, 0);
  // With seed 7 the result must differ from the default 0, showing that the full int64 span is
  // accepted as a range rather than rejected as malformed.
  wide.InitializeCache("$RandomRange(-9223372036854775808,9223372036854775807,3)", 1);
  EXPECT_NE(wide.Get(), 0);
  GameServerIntParameter reversed("TestReversed", 9107, kNoIndex, 0);
  // Reversed bounds must give the smaller bound, 10, under seed 7.
  reversed.InitializeCache("$RandomRange(20,10,1)", 1);
  EXPECT_EQ(reversed.Get(), 10);
}

// The early listener attaches before any change, Announce collects names from the telemetry-wide
// parameter-changed event, and records() keeps only the "ParamChanged" events that SentEvents
// captured.
TEST_F(GameServerParameterTest, ConfigurationsApplyOnceAndChangesReachListeners) {
  GameServerFloatParameter parameter("TestCache", 9108, kNoIndex, 1.0f);
  Listener<float> early;
  early.Attach(parameter);
  std::vector<std::string> announced;
  struct Announce {
    std::vector<std::string>* names;
    void On(const Jy::PureString& name, GameServerParameterBase*) { names->push_back(Str(name)); }
  } announce{&announced};
  // The handler object is registered with the event for its lifetime, which ends with this test.
  PlatformLib::EventHandler<void(const Jy::PureString&, GameServerParameterBase*)> announceHandler(
      PlatformLib::GameServerTelemetry::GetParameterChangedEvent(),
      PlatformLib::EventDelegate<void(const Jy::PureString&,
                                      GameServerParameterBase*)>::create<Announce, &Announce::On>(announce));
  TelemetryTest::SentEvents sent;
  const auto records = [&sent] { return sent.Named("ParamChanged"); };

  parameter.UpdateCache("1.0", 1);  // equal floats: nothing
  EXPECT_FALSE(parameter.IsChanged());
  EXPECT_TRUE(early.heard.empty());
  EXPECT_TRUE(records().empty());
  Listener<float> unchanged;
  unchanged.Attach(parameter);
  EXPECT_TRUE(unchanged.heard.empty()) << "no change yet: nothing to hear";

  parameter.UpdateCache("2.5", 1);  // the version already applied
  parameter.UpdateCache("1.0", 2);  // the text already applied
  parameter.UpdateCache("", 3);     // no text
  // None of the three updates was taken, so the value is still 1.0. Version 1 counts as applied
  // because of the first update, even though that update changed nothing.
  EXPECT_EQ(parameter.Get(), 1.0f);
  EXPECT_TRUE(early.heard.empty());

  // A new version with new text is taken. It sets the changed flag and fires the listener, the
  // announce event and one telemetry record together.
  parameter.UpdateCache("2.5", 4);
  EXPECT_EQ(parameter.Get(), 2.5f);
  EXPECT_TRUE(parameter.IsChanged());
  ASSERT_EQ(early.heard.size(), 1u);
  EXPECT_EQ(early.heard[0], std::make_pair(1.0f, 2.5f));
  EXPECT_EQ(announced, (std::vector<std::string>{"TestCache"}));
  // The parameter-changed event (type 2): id, previous, current.
  ASSERT_EQ(records().size(), 1u);
  const TelemetryTest::Sent record = records()[0];
  EXPECT_EQ(record.id, 2);
  ASSERT_TRUE(record.decoded);
  EXPECT_EQ(static_cast<std::int32_t>(record.bytes.size()), 15 + parameter.GetEventDataSize());
  ASSERT_EQ(record.Count(), 3u);
  EXPECT_EQ(record.Int(0), 9108);
  EXPECT_EQ(record.Float(1), 1.0f);
  EXPECT_EQ(record.Float(2), 2.5f);

  // Attached after the change, this listener gets the last pair at once, whereas `unchanged`
  // attached before any change and heard nothing.
  Listener<float> late;
  late.Attach(parameter);
  ASSERT_EQ(late.heard.size(), 1u);
  EXPECT_EQ(late.heard[0], std::make_pair(1.0f, 2.5f));

  // A start configuration fires (current, current) and no record.
  parameter.InitializeCache("3.0", 5);
  // The start configuration also reaches existing listeners, with the new value as both previous
  // and current, and adds no telemetry record.
  EXPECT_EQ(early.heard.back(), std::make_pair(3.0f, 3.0f));
  EXPECT_EQ(records().size(), 1u);
}

// Each expected byte vector is a fixed literal, and Saved also checks it against GetDataSize.
TEST_F(GameServerParameterTest, SavedFormsByteForByte) {
  GameServerIntParameter integer("TestSaveInt", 9110, kNoIndex, -2);
  integer.InitializeCache("-2x", 1);  // text kept, value 0
  // The text that failed to parse is saved alongside the value of 0, so a restore can bring back
  // both.
  EXPECT_EQ(Saved(integer), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, '-', '2', 'x'}));

  GameServerFloatParameter number("TestSaveFloat", 9111, kNoIndex, std::numeric_limits<float>::quiet_NaN());
  // The NaN default and 1.5f after Set save to different bytes, so Write uses the current value
  // rather than the default.
  EXPECT_EQ(Saved(number), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0}));
  number.Set(1.5f);
  EXPECT_EQ(Saved(number), (std::vector<std::uint8_t>{1, 0x3F, 0xC0, 0, 0, 0, 0}));

  GameServerStrParameter text("TestSaveText", 9112, kNoIndex, Jy::String("ab"));
  EXPECT_EQ(text.GetType(), GameServerParameterBase::kTypeText);
  EXPECT_EQ(Saved(text), (std::vector<std::uint8_t>{4, 0, 2, 'a', 'b', 0, 0}));

  GameServerBoolParameter flag("TestSaveBool", 9113, kNoIndex, true);
  EXPECT_EQ(Saved(flag), (std::vector<std::uint8_t>{3, 1, 0, 0}));
}

// Each save version has its own layout. Version 9 carries no text, and the restored text must then
// read "7", the value. Any buffer that runs out makes Read fail, leaving the default 1, an empty
// text and no listener call. A successful read notifies once yet leaves IsChanged false.
TEST_F(GameServerParameterTest, RestoresEachSavedVersion) {
  struct Case {
    std::int32_t version;
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::int64_t value;
    const char* text;
  } cases[] = {
      {9, {0, 0, 0, 0, 0, 0, 0, 0, 7}, true, 7, "7"},
      {10, {0, 0, 0, 0, 0, 0, 0, 0, 7, 2, 'o', 'k'}, true, 7, "ok"},
      {11, {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 2, 'o', 'k'}, true, 7, "ok"},
      {11, {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 9, 'o', 'k'}, false, 1, ""},  // text runs out
      {11, {0, 0, 0, 7}, false, 1, ""},                                 // value runs out
      {11, {}, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GameServerIntParameter parameter("TestRestore", 9114, kNoIndex, 1);
    Listener<std::int64_t> listener;
    listener.Attach(parameter);
    // A mutable copy of the case's bytes that the ReadBuffer points into; it lives until the end
    // of the iteration.
    std::vector<std::uint8_t> bytes = c.bytes;
    ReadBuffer buffer = ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(parameter.Read(buffer, c.version), c.ok);
    EXPECT_EQ(parameter.Get(), c.value);
    EXPECT_EQ(Str(parameter.GetConfigText()), c.text);
    EXPECT_FALSE(parameter.IsChanged());
    EXPECT_EQ(listener.heard.size(), c.ok ? 1u : 0u);
  }
  // After a version 9 restore the same server text counts as unchanged.
  GameServerIntParameter parameter("TestRestore", 9114, kNoIndex, 1);
  std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 7};
  ReadBuffer buffer = ReadBuffer::Attach(bytes.data(), 9);
  ASSERT_TRUE(parameter.Read(buffer, 9));
  Listener<std::int64_t> listener;
  listener.Attach(parameter);
  // The restored text already equals "7", so this update is not taken. The configuration version
  // stays -1, which is also what a version 9 restore leaves.
  parameter.UpdateCache("7", 1);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(parameter.GetConfigVersion(), -1);
}

// A plain bool writes a 13-byte event body, and a string with dimension 3 writes 26 bytes.
// ToString adds Dim only when a dimension is set, and it prints the bool as True.
TEST_F(GameServerParameterTest, EventBodyWithAndWithoutDimension) {
  GameServerBoolParameter plain("TestEvent", 0x0102, kNoIndex, false);
  plain.Set(true);
  WriteBuffer a(0);
  plain.EventWrite(a);
  EXPECT_EQ(Bytes(a), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 3, 1}));
  EXPECT_EQ(plain.GetEventDataSize(), 13);

  GameServerStrParameter dimensioned("TestEventDim", 5, 3, Jy::String("a"));
  // The test expects that a parameter built with a dimension is not entered in the by-name
  // registry.
  EXPECT_EQ(PlatformLib::GameServerTelemetry::GetParameter("TestEventDim"), nullptr) << "not registered";
  WriteBuffer b(0);
  dimensioned.EventWrite(b);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 5,   0, 0, 0, 0,
                                                 0, 0, 0, 0, 3, 4, 0, 1, 'a', 4, 0, 1, 'a'}));
  EXPECT_EQ(dimensioned.GetEventDataSize(), 26);
  EXPECT_EQ(Str(dimensioned.ToString()), "Parameter[Name='TestEventDim', Dim=3, Value=a]");
  EXPECT_EQ(Str(plain.ToString()), "Parameter[Name='TestEvent', Value=True]");
}

// ApplyConfiguration gives each registered parameter the text its name maps to. The second
// argument chooses between a start configuration (false) and a server one (true).
TEST_F(GameServerParameterTest, AConfigurationReachesEveryRegisteredParameterByName) {
  GameServerIntParameter level("TestLevel", 9120, kNoIndex, 1);
  GameServerStrParameter motto("TestMotto", 9121, kNoIndex, Jy::String("old"));
  Listener<std::int64_t> heard;
  heard.Attach(level);
  const std::int32_t before = PlatformLib::GameServerTelemetry::GetConfigurationVersion();

  ParameterConfiguration start{{{"TestLevel", "5"}, {"TestMotto", "hello"}}};
  // A start configuration sets the values without marking them changed and raises the global
  // configuration version by one. The parameter records the version from before the increment, and
  // its listener hears (5, 5).
  PlatformLib::GameServerTelemetry::ApplyConfiguration(start.Lookup(), false);
  EXPECT_EQ(level.Get(), 5);
  EXPECT_EQ(Str(motto.Get()), "hello");
  EXPECT_FALSE(level.IsChanged()) << "a start configuration is no change";
  EXPECT_EQ(PlatformLib::GameServerTelemetry::GetConfigurationVersion(), before + 1);
  EXPECT_EQ(level.GetConfigVersion(), before);

  ParameterConfiguration server{{{"TestLevel", "6"}}};  // no text for the motto: it keeps its value
  // A server configuration marks the level changed and reports (5, 6). The motto has no entry, so
  // it keeps "hello".
  PlatformLib::GameServerTelemetry::ApplyConfiguration(server.Lookup(), true);
  EXPECT_EQ(level.Get(), 6);
  EXPECT_TRUE(level.IsChanged());
  EXPECT_EQ(Str(motto.Get()), "hello");
  EXPECT_EQ(heard.heard, (std::vector<std::pair<std::int64_t, std::int64_t>>{{5, 5}, {5, 6}}));
  // Applying the same text again is skipped, even though it arrives as a new configuration.
  PlatformLib::GameServerTelemetry::ApplyConfiguration(server.Lookup(), true);
  EXPECT_EQ(heard.heard.size(), 2u) << "the same text again changes nothing";
}

// UpdateConfigCache takes a text only when both its count and its text are new. For example, (y,
// 4) is refused because count 4 was already taken, and (y, 6) is refused because "y" is the last
// text taken. A null text is never taken, so "y" and version 5 from the last accepted step remain.
TEST_F(GameServerParameterTest, AConfigurationIsTakenOncePerCountAndText) {
  GameServerIntParameter parameter("TestConfigCache", 9130, kNoIndex, 0);
  struct Step {
    const char* text;
    std::int32_t count;
    bool taken;
  };
  const Step steps[] = {{"x", 4, true}, {"x", 4, false}, {"y", 4, false}, {"y", 5, true}, {"y", 6, false}};
  for (const Step& step : steps)
    EXPECT_EQ(parameter.UpdateConfigCache(step.text, step.count), step.taken) << step.text << step.count;
  EXPECT_FALSE(parameter.UpdateConfigCache(Jy::PureString(), 7)) << "a null text";
  EXPECT_EQ(Str(parameter.GetConfigText()), "y");
  EXPECT_EQ(parameter.GetConfigVersion(), 5);
}

TEST_F(GameServerParameterTest, BooleanWordsAndNumbers) {
  struct Case {
    const char* text;
    bool before;
    bool after;
  };
  // "-3" counts as true because it is non-zero. The value 2147483648 is beyond the int32 range and
  // leaves the starting true unchanged.
  const Case cases[] = {{"yes", false, true},      {"YES", false, true},   {"True", false, true},
                        {"no", true, false},       {"false", true, false}, {"0", true, false},
                        {"-3", false, true},       {"maybe", true, true},  {"maybe", false, false},
                        {"2147483648", true, true}};
  for (const Case& c : cases) {
    bool value = c.before;
    GameServerBoolParameter::Parse(c.text, value);
    EXPECT_EQ(value, c.after) << c.text << " from " << c.before;
  }
  bool value = true;
  // A null text forces false, while an empty text below leaves the value as it was.
  GameServerBoolParameter::Parse(Jy::PureString(), value);
  EXPECT_FALSE(value) << "a null text";
  // An empty text has data, none of it a word or a number.
  for (const bool before : {true, false}) {
    value = before;
    GameServerBoolParameter::Parse(Jy::PureString(""), value);
    EXPECT_EQ(value, before) << "an empty text";
  }
}

// The typed look-ups give a parameter's value only when it holds that type;
// a missing name or another type gives the caller's default.
TEST_F(GameServerParameterTest, TypedLookUpsByName) {
  using PlatformLib::GameServerTelemetry;
  GameServerIntParameter level("TestLookLevel", 9130, kNoIndex, 7);
  GameServerFloatParameter speed("TestLookSpeed", 9131, kNoIndex, 2.5f);
  GameServerStrParameter motto("TestLookMotto", 9132, kNoIndex, Jy::String("hi"));
  GameServerBoolParameter open("TestLookOpen", 9133, kNoIndex, true);

  EXPECT_EQ(GameServerTelemetry::GetIntParameterValue("TestLookLevel", -1), 7);
  EXPECT_EQ(GameServerTelemetry::GetFloatParameterValue("TestLookSpeed", -1.0f), 2.5f);
  EXPECT_EQ(Str(GameServerTelemetry::GetStrParameterValue("TestLookMotto", "none")), "hi");
  EXPECT_TRUE(GameServerTelemetry::GetBoolParameterValue("TestLookOpen", false));
  // GetFloatParameter returns the registered object itself, not a copy of its value.
  EXPECT_EQ(GameServerTelemetry::GetFloatParameter("TestLookSpeed"), &speed);

  // Every name other than the matching one gives the caller's default, including a name that no
  // parameter has.
  for (const char* text : {"TestLookLevel", "TestLookSpeed", "TestLookMotto", "TestLookOpen", "TestLookNothing"}) {
    const std::string name = text;
    if (name != "TestLookLevel") {
      EXPECT_EQ(GameServerTelemetry::GetIntParameterValue(text, -1), -1) << name;
    }
    if (name != "TestLookSpeed") {
      EXPECT_EQ(GameServerTelemetry::GetFloatParameterValue(text, -1.0f), -1.0f) << name;
      EXPECT_EQ(GameServerTelemetry::GetFloatParameter(text), nullptr) << name;
    }
    if (name != "TestLookMotto") {
      EXPECT_EQ(Str(GameServerTelemetry::GetStrParameterValue(text, "none")), "none") << name;
    }
    if (name != "TestLookOpen") {
      EXPECT_FALSE(GameServerTelemetry::GetBoolParameterValue(text, false)) << name;
    }
  }

  // The value read is the current one, after a configuration changed it.
  ParameterConfiguration server{{{"TestLookLevel", "11"}, {"TestLookOpen", "no"}}};
  // The by-name look-ups read the values this server configuration applied.
  GameServerTelemetry::ApplyConfiguration(server.Lookup(), true);
  EXPECT_EQ(GameServerTelemetry::GetIntParameterValue("TestLookLevel", -1), 11);
  EXPECT_FALSE(GameServerTelemetry::GetBoolParameterValue("TestLookOpen", true));
}

// GetPseudoRandomI must stay within the inclusive bounds 1..10, repeat for the same seed and name,
// and reach at least 8 of the 10 values over 64 seeds.
TEST_F(GameServerParameterTest, PseudoRandomWholeNumbersAreStablePerSeedAndSpread) {
  std::set<std::int64_t> seen;
  for (gSeed = 0; gSeed < 64; ++gSeed) {
    const std::int64_t value = GameServerParameterBase::GetPseudoRandomI("TestDraw", 1, 10, 1);
    EXPECT_GE(value, 1);
    EXPECT_LE(value, 10);
    EXPECT_EQ(GameServerParameterBase::GetPseudoRandomI("TestDraw", 1, 10, 1), value) << gSeed;
    seen.insert(value);
  }
  EXPECT_GE(seen.size(), 8u);
  // The largest bound: max + 1 is no overflow, and the draw stays below it.
  const std::int64_t top = std::numeric_limits<std::int64_t>::max();
  for (gSeed = 0; gSeed < 8; ++gSeed) {
    // A range ending at the int64 maximum must work without overflow, here with two draws.
    const std::int64_t value = GameServerParameterBase::GetPseudoRandomI("TestTop", top - 10, top, 2);
    EXPECT_GE(value, top - 10);
    EXPECT_LE(value, top);
  }
  // The mean of more draws gathers around the middle.
  double spread1 = 0.0;
  double spread50 = 0.0;
  for (gSeed = 0; gSeed < 64; ++gSeed) {
    spread1 += std::fabs(GameServerParameterBase::GetPseudoRandomF("TestMean", 0.0, 1.0, 1) - 0.5);
    spread50 += std::fabs(GameServerParameterBase::GetPseudoRandomF("TestMean", 0.0, 1.0, 50) - 0.5);
  }
  // The fourth argument averages draws, so with 50 draws the total distance from 0.5 must be under
  // half of the single-draw total.
  EXPECT_LT(spread50, spread1 / 2);
}

}  // namespace
