// Casts and converters: the value conversions, the display formats and the
// texts shown through the host's string tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockHost.h"
#include "StockTestSupport.h"
#include "vornix/stock/Casts.h"

using StockTest::Skeleton;
using StockTest::Units;

namespace {

// One cast run: a poke sends value on pokeSignal into the cast's slot. Each entry of outputs is
// wired to the probe slot at the same index in probeSlots, so the two vectors must be the same
// length. log holds the probe lines expected in order, without the time and probe prefix.
struct CastCase {
  const char* type;
  const char* slot;        // the cast's slot
  const char* pokeSignal;  // the poke's signal (and the value type it sends)
  const char* value;
  std::vector<const char*> outputs;  // the cast's signals, each to the probe slot of the same index
  std::vector<const char*> probeSlots;
  std::vector<std::string> log;
  std::vector<std::string> extra = {};
  // Cases that leave this at 100 run above the versions 6, 7 and 8 that some cases pick to reach
  // older behaviour.
  std::int32_t engineVersion = 100;
};

void RunCast(const CastCase& c) {
  std::vector<std::string> lines = {std::string("p.connect(\"") + c.pokeSignal + "\", k, \"" + c.slot +
                                    "\")"};
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    lines.push_back(std::string("k.connect(\"") + c.outputs[i] + "\", pr, \"" + c.probeSlots[i] + "\")");
  }
  // The extra lines go after the connections, so property settings such as "k.data = 5" are part
  // of the same skeleton the cast is built from.
  lines.insert(lines.end(), c.extra.begin(), c.extra.end());
  ScriptBench::Options options;
  options.engineVersion = c.engineVersion;
  ScriptBench bench(options);
  // An ASSERT in this void helper only returns from RunCast, so the test's loop still goes on to
  // the next case.
  ASSERT_TRUE(bench.LoadText(Skeleton({{"p", "Poke"}, {"k", c.type}, {"pr", "Probe"}}, lines))) << c.type;
  ASSERT_TRUE(bench.Poke("p", c.pokeSignal, c.value));
  std::vector<std::string> expected;
  for (const std::string& line : c.log) expected.push_back("0.0000 Table.pr " + line);
  EXPECT_EQ(bench.Log(), expected) << c.type << " " << c.value << " version " << c.engineVersion;
}

TEST(Casts, ValuesConvertToTheSignalsType) {
  // FLOAT2INT "trunc" cuts toward zero, and "round" equals trunc(x + 0.5): -3.7 gives trunc(-3.2)
  // = -3, -1.2 gives 0, -2.5 gives -2 and 2.5 gives 3. Both clamp to the 32-bit range.
  // Cast_FLOAT_INT rounds halves away from zero (-3.5 gives -4) and clamps to the 64-bit maximum.
  // 16777217 comes back as 16777216 because a float keeps only 24 significant bits. The void casts
  // send their "data" property.
  const CastCase cases[] = {
      {"VOID2BOOL", "true", "void", "", {"out"}, {"bool"}, {"bool true"}},
      {"VOID2BOOL", "false", "void", "", {"out"}, {"bool"}, {"bool false"}},
      {"BOOL2VOID", "boolean", "bool", "0", {"true", "false"}, {"int", "void"}, {"void"}},
      {"BOOL2VOID", "boolean", "bool", "1", {"true", "false"}, {"int", "void"}, {"int 0"}},
      {"FLOAT2INT", "input", "float", "3.7", {"trunc", "round"}, {"int", "int"}, {"int 3", "int 4"}},
      {"FLOAT2INT", "input", "float", "-3.7", {"trunc", "round"}, {"int", "int"}, {"int -3", "int -3"}},
      {"FLOAT2INT",
       "input",
       "float",
       "5e9",
       {"trunc", "round"},
       {"int", "int"},
       {"int 2147483647", "int 2147483647"}},
      {"FLOAT2INT",
       "input",
       "float",
       "-5e9",
       {"trunc", "round"},
       {"int", "int"},
       {"int -2147483648", "int -2147483648"}},
      {"FLOAT2INT", "input", "float", "2.5", {"trunc", "round"}, {"int", "int"}, {"int 2", "int 3"}},
      {"FLOAT2INT", "input", "float", "-2.5", {"trunc", "round"}, {"int", "int"}, {"int -2", "int -2"}},
      {"FLOAT2INT", "input", "float", "-1.2", {"trunc", "round"}, {"int", "int"}, {"int -1", "int 0"}},
      {"Cast_FLOAT_INT", "cast", "float", "3.5", {"signal"}, {"int"}, {"int 4"}},
      {"Cast_FLOAT_INT", "cast", "float", "-3.5", {"signal"}, {"int"}, {"int -4"}},
      {"Cast_FLOAT_INT", "cast", "float", "-1.2", {"signal"}, {"int"}, {"int -1"}},
      {"Cast_FLOAT_INT", "cast", "float", "1e30", {"signal"}, {"int"}, {"int 9223372036854775807"}},
      {"Cast_INT_FLOAT", "cast", "int", "16777217", {"signal"}, {"float"}, {"float 16777216.0000"}},
      {"Cast_BOOL_VOID", "cast", "bool", "0", {"signal"}, {"void"}, {"void"}},
      {"Cast_BOOL_VOID", "cast", "bool", "1", {"signal"}, {"void"}, {"void"}},
      {"Cast_INT_VOID", "cast", "int", "5", {"signal"}, {"void"}, {"void"}},
      {"Cast_FLOAT_VOID", "cast", "float", "5", {"signal"}, {"void"}, {"void"}},
      {"Cast_STRING_VOID", "cast", "string", "x", {"signal"}, {"void"}, {"void"}},
      {"Cast_VOID_BOOL", "cast", "void", "", {"signal"}, {"bool"}, {"bool true"}, {"k.data = True"}},
      {"Cast_VOID_INT", "cast", "void", "", {"signal"}, {"int"}, {"int -12"}, {"k.data = -12"}},
      {"Cast_VOID_FLOAT", "cast", "void", "", {"signal"}, {"float"}, {"float 0.2500"}, {"k.data = 0.25"}},
      {"Cast_VOID_STRING", "cast", "void", "", {"signal"}, {"string"}, {"string \"x\""}, {"k.data = 'x'"}},
      // An unset "data" of an old table casts 0; newer tables cast the marker.
      {"Cast_VOID_INT", "cast", "void", "", {"signal"}, {"int"}, {"int 0"}, {}, 6},
      {"Cast_VOID_INT", "cast", "void", "", {"signal"}, {"int"}, {"int -9223372036854775808"}, {}, 7},
      {"Cast_VOID_INT", "cast", "void", "", {"signal"}, {"int"}, {"int 5"}, {"k.data = 5"}, 6},
      {"Cast_VOID_FLOAT", "cast", "void", "", {"signal"}, {"float"}, {"float 0.0000"}, {}, 6},
      {"Cast_VOID_FLOAT",
       "cast",
       "void",
       "",
       {"signal"},
       {"float"},
       {"float -340282346638528859811704183484"},
       {},
       8},
  };
  // RunCast gives each case its own bench, so no case sees another's log or objects.
  for (const CastCase& c : cases) RunCast(c);
}

// Expected output of one format at the two engine behaviours, with the value 42 or 3.14159 filled
// in.
struct FormatCase {
  const char* format;
  const char* at8;  // engine version 8 and later
  const char* at7;  // engine version 7 and earlier
};

// Widens each byte to one UTF-16 unit without decoding. ASCII keeps its characters, but a
// multibyte UTF-8 character becomes several units.
std::u16string Wide(const char* text) {
  std::u16string wide;
  for (const char* p = text; *p != 0; ++p)
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return wide;
}
// Reinterprets char16_t as uint16_t, which has the same size, and passes the unit count as int32.
// The view points into text, so text must outlive it.
Jy::PureUcs2 View(const std::u16string& text) {
  return Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(text.data()),
                      static_cast<std::int32_t>(text.size()));
}

// Version 7 fills only the first directive and leaves later ones as text ("Ball 42 of %d");
// version 8 fills each one. After the flags and width, exactly one character is taken as the
// conversion, whatever it is, and the value always prints in decimal. So "%3x" gives " 42", while
// "%+d" takes '+' as the conversion and keeps 'd', giving "42d". "%%" prints one '%', and a lone
// '%' before text or at the end stays.
TEST(CastFormats, IntegerDirectivesOfBothEngineVersions) {
  const FormatCase cases[] = {
      {"%3d", " 42", " 42"},
      {"%d", "42", "42"},
      {"%05d", "00042", "00042"},
      {"[%-5d]", "[42   ]", "[42   ]"},
      {"Ball %d of %d", "Ball 42 of 42", "Ball 42 of %d"},
      {"100%%", "100%", "100%"},
      {"%%%d", "%42", "%42"},
      {"50%", "50%", "50%"},
      {"%3x", " 42", " 42"},
      {"%+d", "42d", "42d"},
      {"%ld", "42d", "42d"},
      {"%1", "42", "42"},  // the width reaches the end: nothing more is consumed
      {"", "", ""},
      {"no directive", "no directive", "no directive"},
  };
  for (const FormatCase& c : cases) {
    const std::u16string format = Wide(c.format);
    EXPECT_EQ(Units(FormatCastInteger(View(format), 42, 8)), Wide(c.at8)) << c.format;
    EXPECT_EQ(Units(FormatCastInteger(View(format), 42, 7)), Wide(c.at7)) << c.format;
  }
  // A negative value keeps its sign. A width shorter than the number pads nothing and cuts
  // nothing: 12345 under "%3d" stays whole.
  EXPECT_EQ(Units(FormatCastInteger(View(u"%d"), -5, 8)), u"-5");
  EXPECT_EQ(Units(FormatCastInteger(View(u"%3d"), 7, 8)), u"  7");
  EXPECT_EQ(Units(FormatCastInteger(View(u"%3d"), 12345, 8)), u"12345");
}

// A directive that does not end in a float conversion, one that is too long, or "%n" makes the
// whole output the default six-decimal form of the value and drops the other text. "%0.3e" shows
// that the exponent form is accepted.
TEST(CastFormats, FloatDirectivesOfBothEngineVersions) {
  const FormatCase cases[] = {
      {"%0.2f", "3.14", "3.14"},
      {"%0.1f", "3.1", "3.1"},
      {"%0.0f", "3", "3"},
      {"%0.1f s", "3.1 s", "3.1 s"},
      {"%+6.1f", "  +3.1", "  +3.1"},
      {"%0.2f and %0.0f", "3.14 and 3", "3.14 and %0.0f"},
      {"%0.3e", "3.142e+00", "3.142e+00"},
      // No float conversion, or one too long: the default conversion.
      {"%0.2", "3.141590", "3.141590"},
      {"%012345678.2f", "3.141590", "3.141590"},
      {"%n", "3.141590", "3.141590"},
  };
  for (const FormatCase& c : cases) {
    const std::u16string format = Wide(c.format);
    EXPECT_EQ(Units(FormatCastFloat(View(format), 3.14159f, 8)), Wide(c.at8)) << c.format;
    EXPECT_EQ(Units(FormatCastFloat(View(format), 3.14159f, 7)), Wide(c.at7)) << c.format;
  }
  // At "%0.0f" the tie 2.5 prints as "2". At version 7 the second directive stays unfilled.
  EXPECT_EQ(Units(FormatCastFloat(View(u"%0.2f, %0.0f"), 2.5f, 8)), u"2.50, 2");
  EXPECT_EQ(Units(FormatCastFloat(View(u"%0.2f, %0.0f"), 2.5f, 7)), u"2.50, %0.0f");
}

// Output is cut at kMaxCastText units. With 2000 'a's first, the "%d" past the cut never shows.
TEST(CastFormats, LongOutputIsCutAndHugeWidthsAreCapped) {
  std::u16string longText(2000, u'a');
  longText += u"%d";
  EXPECT_EQ(Units(FormatCastInteger(View(longText), 1, 8)), std::u16string(kMaxCastText, u'a'));
  // A width of forty nines is capped, so the zero padding plus the digit fill exactly kMaxCastText
  // units.
  const std::u16string wide = u"%0" + std::u16string(40, u'9') + u"d";
  const std::u16string out = Units(FormatCastInteger(View(wide), 7, 8));
  EXPECT_EQ(out, std::u16string(kMaxCastText - 1, u'0') + u"7");
  std::u16string floats;
  // Three hundred "%0.2f" directives give 4 units each ("1.00"), 1200 in all, yet the result is
  // exactly kMaxCastText long.
  for (int i = 0; i < 300; ++i) floats += u"%0.2f";
  EXPECT_EQ(Units(FormatCastFloat(View(floats), 1.0f, 8)).size(), static_cast<std::size_t>(kMaxCastText));
}

// The current-language table and the English table share their keys. The tests tell them apart by
// the value each key gives.
const StockTest::HostTables::Entries kCurrent = {{"BALL_FMT", "Kugel %d"},
                                                 {"SECONDS", "%0.1f Sek"},
                                                 {"GREETING", "Hallo"},
                                                 {"Million", "Million"},
                                                 {"Million_s", "Millionen"}};
const StockTest::HostTables::Entries kEnglish = {{"BALL_FMT", "Ball %d"},
                                                 {"SECONDS", "%0.1f s"},
                                                 {"GREETING", "Hello"},
                                                 {"Million", "Million"},
                                                 {"Million_s", "Millions"}};

// Each case pokes twice: first with the host's localization as set, then after
// SetLocalizationFlag(false). The second line shows the English text, so the key is looked up on
// every cast, not once at load. A "formating" or "data" that is no key ("Ball %d of 5",
// "NO_SUCH_KEY") is used as it stands. 2.25 under "%0.1f" prints as "2.2".
TEST(Casts, ShownTextsAreStringTableKeysLookedUpOnEveryCast) {
  StockTest::HostTables host(kCurrent, kEnglish);
  struct Case {
    const char* type;
    const char* pokeSignal;
    const char* value;
    const char* property;
    const char* local;
    const char* english;
  };
  const Case cases[] = {
      {"Cast_INT_STRING", "int", "3", "k.formating = 'BALL_FMT'", "Kugel 3", "Ball 3"},
      {"Cast_INT_STRING", "int", "3", "k.formating = 'Ball %d of 5'", "Ball 3 of 5", "Ball 3 of 5"},
      {"Cast_FLOAT_STRING", "float", "2.25", "k.formating = \"%0.1f\"", "2.2", "2.2"},
      {"Cast_VOID_STRING", "void", "", "k.data = 'GREETING'", "Hallo", "Hello"},
      {"Cast_VOID_STRING", "void", "", "k.data = 'NO_SUCH_KEY'", "NO_SUCH_KEY", "NO_SUCH_KEY"},
  };
  for (const Case& c : cases) {
    ScriptBench bench{host.Options()};
    ASSERT_TRUE(bench.LoadText(Skeleton({{"p", "Poke"}, {"k", c.type}, {"pr", "Probe"}},
                                        {std::string("p.connect(\"") + c.pokeSignal + "\", k, \"cast\")",
                                         "k.connect(\"signal\", pr, \"string\")", c.property})));
    ASSERT_TRUE(bench.Poke("p", c.pokeSignal, c.value));
    bench.Engine().SetLocalizationFlag(false);
    ASSERT_TRUE(bench.Poke("p", c.pokeSignal, c.value));
    EXPECT_EQ(bench.Log(),
              (std::vector<std::string>{std::string("0.0000 Table.pr string \"") + c.local + "\"",
                                        std::string("0.0000 Table.pr string \"") + c.english + "\""}))
        << c.property;
  }
}

// "%0.3f" is not in the float format list, so loading reports one skeleton issue and k's format is
// left empty; casting 1.5 then sends "". d has no setting and keeps the default "%0.2f". The
// provider parses a listed format to that entry, prints an entry quoted, and prints an empty value
// as None.
TEST(Casts, FloatFormatsComeFromTheirListOnly) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Skeleton(
      {{"p", "Poke"}, {"q", "Poke"}, {"k", "Cast_FLOAT_STRING"}, {"d", "Cast_FLOAT_STRING"}, {"pr", "Probe"}},
      {"p.connect(\"float\", k, \"cast\")", "k.connect(\"signal\", pr, \"string\")",
       "q.connect(\"float\", d, \"cast\")", "d.connect(\"signal\", pr, \"string\")",
       "k.formating = \"%0.3f\""})));
  EXPECT_EQ(bench.Engine().GetSkeletonIssueCount(), 1);
  ASSERT_TRUE(bench.Poke("p", "float", "1.5"));
  ASSERT_TRUE(bench.Poke("q", "float", "0"));  // the default "%0.2f"
  EXPECT_EQ(bench.Log(),
            (std::vector<std::string>{"0.0000 Table.pr string \"\"", "0.0000 Table.pr string \"0.00\""}));
  VXFloatFormatPVP provider;
  EXPECT_EQ(Units(provider.ParseValue(&bench.Engine(), Jy::PureString("%0.0f"))), u"%0.0f");
  EXPECT_EQ(StockTest::Text(provider.ToStringValue(&bench.Engine(), FloatFormatList::GetValue(1))),
            "\"%0.1f\"");
  EXPECT_EQ(StockTest::Text(provider.ToStringValue(&bench.Engine(), VXUcs2())), "None");
}

// Point2Str groups thousands with commas. An exact multiple of a million becomes "<n> " plus the
// table text for "Million", or for "Million_s" when n is above 1. convertMillion False turns this
// off. upperCase only changes the million word, so 3000001 prints as digits. -1 prints as 2^64 -
// 1, so the value is read as unsigned 64-bit.
TEST(Casts, ScoreTexts) {
  StockTest::HostTables host(kCurrent, kEnglish);
  struct Case {
    const char* value;
    std::vector<std::string> extra;
    const char* text;
  };
  const Case cases[] = {
      {"0", {}, "0"},
      {"1234567", {}, "1,234,567"},
      {"1000000", {}, "1 Million"},
      {"3000000", {}, "3 Millionen"},
      {"3000000", {"k.convertMillion = False"}, "3,000,000"},
      {"3000000", {"k.upperCase = True"}, "3 MILLIONEN"},
      {"3000001", {"k.upperCase = True"}, "3,000,001"},
      {"-1", {}, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"p.connect(\"int\", k, \"point\")",
                                      "k.connect(\"str\", pr, \"string\")"};
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    ScriptBench bench{host.Options()};
    ASSERT_TRUE(bench.LoadText(Skeleton({{"p", "Poke"}, {"k", "Point2Str"}, {"pr", "Probe"}}, lines)));
    ASSERT_TRUE(bench.Poke("p", "int", c.value));
    EXPECT_EQ(bench.Log(), std::vector<std::string>{std::string("0.0000 Table.pr string \"") + c.text + "\""})
        << c.value;
  }
}

// The int cast gets a free format through Set, and the float cast gets list entry 2. A fresh bench
// loads the same script and restores the saved bytes. The pokes then show both formats came back:
// 9 becomes "<9>", and 2.75 under entry 2 becomes "3".
TEST(Casts, FormatsComeBackFromASavedState) {
  const std::string script =
      Skeleton({{"p", "Poke"}, {"i", "Cast_INT_STRING"}, {"f", "Cast_FLOAT_STRING"}, {"pr", "Probe"}},
               {"p.connect(\"int\", i, \"cast\")", "p.connect(\"float\", f, \"cast\")",
                "i.connect(\"signal\", pr, \"string\")", "f.connect(\"signal\", pr, \"string\")"});
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(script));
  auto* ints = StockTest::Find<Cast_INT_STRING>(saved, "i");
  ints->formating.Set("<%d>");
  StockTest::Find<Cast_FLOAT_STRING>(saved, "f")->formating = FloatFormatList::GetValue(2);
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(script));
  ASSERT_TRUE(fresh.Restore(state));
  ASSERT_TRUE(fresh.Poke("p", "int", "9"));
  ASSERT_TRUE(fresh.Poke("p", "float", "2.75"));
  EXPECT_EQ(fresh.Log(),
            (std::vector<std::string>{"0.0000 Table.pr string \"<9>\"", "0.0000 Table.pr string \"3\""}));
}

}  // namespace
