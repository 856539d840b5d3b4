// Value tests: one of "under", "over" or "equals" per value, for integers,
// floats and texts (by unsigned units), and the localised text limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/ValueTests.h"

using StockTest::Call;
using StockTest::Events;
using StockTest::Find;
using StockTest::SignalProbes;
using StockTest::Skeleton;
using StockTest::Ucs2;

namespace {

using Log = std::vector<std::string>;

// Loads a skeleton with the test object t of the given type and three probes wired to its under,
// over and equals signals. Each probe takes the slot kind passed in. A null limit leaves out the
// limit line, so the type's default applies. The ASSERT only leaves this helper, so a caller goes
// on after a failed load.
void LoadTest(ScriptBench& bench, const char* type, const char* slot, const char* limit) {
  SignalProbes probes("t", {{"under", slot}, {"over", slot}, {"equals", slot}});
  std::vector<std::pair<std::string, std::string>> objects = {{"t", type}};
  objects.insert(objects.end(), probes.objects.begin(), probes.objects.end());
  std::vector<std::string> lines = probes.lines;
  if (limit != nullptr) lines.push_back(std::string("t.limit = ") + limit);
  ASSERT_TRUE(bench.LoadText(Skeleton(objects, lines))) << type;
}

// Each case gets a fresh bench, so an event from one case cannot show up in the next. The log must
// hold exactly one event.
TEST(ValueTests, NumbersAnswerOnExactlyOneSignal) {
  struct Case {
    const char* type;
    const char* limit;  // null: the default
    double value;
    std::string event;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The float's lowest value is kept as a double to fit the Case field, and the cast at the call
  // gives the exact float back.
  const double lowest = static_cast<double>(std::numeric_limits<float>::lowest());
  const Case cases[] = {
      {"TestINT", nullptr, 5, "over int 5"},
      {"TestINT", nullptr, static_cast<double>(std::numeric_limits<std::int64_t>::min()),
       "equals int -9223372036854775808"},
      {"TestINT", "5", 4, "under int 4"},
      {"TestINT", "5", 5, "equals int 5"},
      {"TestINT_VOID", "5", 6, "over void"},
      {"TestINT_VOID", "5", 4, "under void"},
      {"TestFLOAT", nullptr, 0, "over float 0.0000"},
      // The probe prints at most 31 characters.
      {"TestFLOAT", nullptr, lowest, "equals float -340282346638528859811704183484"},
      {"TestFLOAT", nullptr, nan, "equals float nan"},
      {"TestFLOAT", nullptr, -inf, "under float -inf"},
      {"TestFLOAT", "1", 1.0, "equals float 1.0000"},
      {"TestFLOAT", "1", 0.999, "under float 0.9990"},
      {"TestFLOAT", "1", 1.001, "over float 1.0010"},
      {"TestFLOAT", "1", nan, "equals float nan"},
      {"TestFLOAT_VOID", "1", 2, "over void"},
  };
  for (const Case& c : cases) {
    const bool isFloat = std::string(c.type).find("FLOAT") != std::string::npos;
    // The VOID check comes first: a VOID type signals with no value, so its probes take void and
    // the event reads "over void" and so on.
    const bool isVoid = std::string(c.type).find("VOID") != std::string::npos;
    ScriptBench bench{ScriptBench::Options{}};
    LoadTest(bench, c.type, isVoid ? "void" : (isFloat ? "float" : "int"), c.limit);
    VXTarget* t = Find<VXTarget>(bench, "t");
    if (isFloat) {
      // Float cases are narrowed, so 0.999 becomes the nearest float, which the probe prints as
      // 0.9990.
      Call(t, "test", static_cast<float>(c.value));
    } else {
      Call(t, "test",
           c.value == static_cast<double>(std::numeric_limits<std::int64_t>::min())
               ? std::numeric_limits<std::int64_t>::min()
               : static_cast<std::int64_t>(c.value));
    }
    std::string expected = c.event;
    if (expected.rfind("equals float -3", 0) == 0) expected = "equals float -340282346638528859811704183484";
    // The message after the comparison names the type, the limit ("default" when null) and the
    // value, so a failing case in the loop can be found.
    EXPECT_EQ(Events(bench), Log{expected})
        << c.type << " " << (c.limit ? c.limit : "default") << " " << c.value;
  }
}

// The text goes in as UTF-16 units. "ABC" is under "abc" because 'A' (0x41) is below 'a' (0x61).
// "ab" is under "abc" because a prefix comes first. U+8000 is over "abc" because the unit 0x8000
// is compared unsigned.
TEST(ValueTests, TextsCompareByUnsignedUnitsShorterFirst) {
  struct Case {
    const char* type;
    const char* limit;  // null: "?"
    const char* value;
    const char* signal;
  };
  const Case cases[] = {
      {"TestSTR_BASE", nullptr, "", "under"},
      {"TestSTR_BASE", nullptr, "!", "under"},
      {"TestSTR_BASE", nullptr, "?", "equals"},
      {"TestSTR_BASE", nullptr, "A", "over"},
      {"TestSTR_BASE", nullptr, "??", "over"},
      {"TestSTR_BASE", "'abc'", "ab", "under"},
      {"TestSTR_BASE", "'abc'", "abd", "over"},
      {"TestSTR_BASE", "'abc'", "abc", "equals"},
      {"TestSTR_BASE", "'abc'", "ABC", "under"},
      {"TestSTR_BASE", "'abc'", "\xE8\x80\x80", "over"},  // U+8000
      {"TestSTR", "'abc'", "\xE8\x80\x80", "over"},
      {"TestSTR_VOID", "'abc'", "ab", "under"},
      {"TestSTR_VOID_BASE", nullptr, "?", "equals"},
  };
  for (const Case& c : cases) {
    const bool isVoid = std::string(c.type).find("VOID") != std::string::npos;
    ScriptBench bench{ScriptBench::Options{}};
    LoadTest(bench, c.type, isVoid ? "void" : "string", c.limit);
    Call(Find<VXTarget>(bench, "t"), "test", Ucs2(c.value));
    // For non-void types the probe prints the string it received in double quotes after the signal
    // name.
    const std::string expected =
        std::string(c.signal) + (isVoid ? " void" : std::string(" string \"") + c.value + "\"");
    EXPECT_EQ(Events(bench), Log{expected}) << c.type << " " << c.value;
  }
}

// setLimit moves the limit from 2 to 5, so test(5) gives equals. After Reset the skeleton's limit
// 2 is back, and the same 5 gives over.
TEST(ValueTests, SetLimitHoldsUntilReset) {
  ScriptBench bench{ScriptBench::Options{}};
  LoadTest(bench, "TestINT", "int", "2");
  VXTarget* t = Find<VXTarget>(bench, "t");
  Call(t, "setLimit", std::int64_t{5});
  Call(t, "test", std::int64_t{5});
  bench.Engine().Reset();
  Call(t, "test", std::int64_t{5});
  EXPECT_EQ(Events(bench), (Log{"equals int 5", "over int 5"}));
}

TEST(ValueTests, TheBaseTextTestsAreMarkedAsBases) {
  for (const char* type : {"TestSTR_BASE", "TestSTR_VOID_BASE", "TestSTR", "TestSTR_VOID", "TestINT"}) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(Skeleton({{"t", type}}, {})));
    // The type is found by name after the load, and the size result is not checked.
    ASSERT_TRUE(VXTarget::FindType(Jy::PureString(type), desc, size));
    EXPECT_EQ(desc->baseType, std::string(type).find("_BASE") != std::string::npos ? 1 : 0) << type;
  }
}

// A key of the table's string tables as the limit: engines above version 17
// compare with its text, older ones with the key as written.
TEST(ValueTests, ALocalisedLimitFromVersion18) {
  struct Case {
    const char* type;
    std::int32_t version;
    bool localisationFlag;
    const char* limit;
    const char* value;
    const char* signal;
  };
  // With version 18 and the flag on, the key GOAL_KEY becomes "Ziel": "Ziel" is equal, and the key
  // itself is under because 'G' < 'Z'. With version 17 the key is kept, so "Ziel" is over.
  // TestSTR_BASE keeps the key even with version 18. A key found nowhere stays as written, and
  // ENGLISH_ONLY takes its English text.
  const Case cases[] = {
      {"TestSTR", 18, true, "GOAL_KEY", "Ziel", "equals"},
      {"TestSTR", 18, true, "GOAL_KEY", "GOAL_KEY", "under"},
      {"TestSTR", 17, true, "GOAL_KEY", "GOAL_KEY", "equals"},
      {"TestSTR", 17, true, "GOAL_KEY", "Ziel", "over"},
      {"TestSTR_VOID", 18, true, "GOAL_KEY", "Ziel", "equals"},
      {"TestSTR_BASE", 18, true, "GOAL_KEY", "GOAL_KEY", "equals"},
      {"TestSTR", 18, false, "GOAL_KEY", "Goal", "equals"},  // the engine asks for English
      {"TestSTR", 18, true, "NO_SUCH_KEY", "NO_SUCH_KEY", "equals"},
      {"TestSTR", 18, true, "ENGLISH_ONLY", "only English", "equals"},
  };
  for (const Case& c : cases) {
    ScriptBench::Options options;
    options.engineVersion = c.version;
    options.strings = {{"GOAL_KEY", "Ziel"}};
    options.englishStrings = {{"GOAL_KEY", "Goal"}, {"ENGLISH_ONLY", "only English"}};
    ScriptBench bench(options);
    const bool isVoid = std::string(c.type).find("VOID") != std::string::npos;
    // Every probe takes void, so each event reads "<signal> void" whatever the test's type is.
    SignalProbes probes("t", {{"under", "void"}, {"over", "void"}, {"equals", "void"}});
    std::vector<std::pair<std::string, std::string>> objects = {{"t", c.type}};
    objects.insert(objects.end(), probes.objects.begin(), probes.objects.end());
    std::vector<std::string> lines = probes.lines;
    lines.push_back(std::string("t.limit = '") + c.limit + "'");
    // The flag is the table's setting, applied before the table starts.
    ASSERT_TRUE(bench.LoadText(Skeleton(objects, lines)));
    // The flag is turned off after the load, and the Reset after it is what this test needs for
    // the limit to become the English "Goal".
    if (!c.localisationFlag) {
      bench.Engine().SetLocalizationFlag(false);
      bench.Engine().Reset();
    }
    Call(Find<VXTarget>(bench, "t"), "test", Ucs2(c.value));
    EXPECT_EQ(Events(bench), Log{std::string(c.signal) + " void"})
        << c.type << " v" << c.version << " " << c.limit << " " << c.value << (isVoid ? " void" : "");
  }
}

// setLimit with a key, on version 18, replaces the limit 'x' with the looked-up "Ziel", so testing
// "Ziel" gives equals.
TEST(ValueTests, SetLimitOnALocalisedTestLooksTheTextUp) {
  ScriptBench::Options options;
  options.engineVersion = 18;
  options.strings = {{"GOAL_KEY", "Ziel"}};
  ScriptBench bench(options);
  LoadTest(bench, "TestSTR", "void", "'x'");
  VXTarget* t = Find<VXTarget>(bench, "t");
  Call(t, "setLimit", Ucs2("GOAL_KEY"));
  Call(t, "test", Ucs2("Ziel"));
  EXPECT_EQ(Events(bench), Log{"equals void"});
}

}  // namespace
