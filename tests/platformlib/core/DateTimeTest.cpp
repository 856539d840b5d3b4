/*
 * Tests the packed date-time value and the text duration parser. DateTime keeps its fields in two
 * words: a date word, and a time word whose low 24 bits are a fraction of a second. The tests read
 * those fields back through getters, through text with Parse and ToString, through the engine time
 * and through Unix time. The engine time is the count of seconds since the first day of year 1,
 * shifted left 24 bits. DateTimeSpan holds a signed count of microseconds; its tests cover
 * blank-separated unit tokens, refusal on overflow and rounding, and check that every failed parse
 * leaves the earlier value untouched.
 */
#include "platformlib/core/DateTime.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "jy/core/Time.h"

namespace {

using PlatformLib::DateTime;
using PlatformLib::DateTimeSpan;

struct Fields {
  int year, month, day, hour, minute, second, millisecond;
  bool operator==(const Fields&) const = default;
};

// Collects all seven fields so that one EXPECT_EQ compares a whole value, and a failure prints it
// readably through PrintTo.
Fields fieldsOf(const DateTime& d) {
  return {d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond(), d.GetMilisec()};
}

// Copies exactly length bytes, so the text needs no terminator.
std::string str(const Jy::PureString& s) { return std::string(s.data, static_cast<size_t>(s.length)); }

// gtest finds this overload by argument-dependent lookup in the same namespace and uses it to
// print Fields in failure messages instead of raw bytes.
void PrintTo(const Fields& f, std::ostream* os) {
  *os << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second
      << "." << f.millisecond;
}

// The pattern for record texts. It has no millisecond token, so milliseconds are read as 0 with
// it.
constexpr const char* kRecordPattern = "YYYY.MM.DD hh:mm:ss";

TEST(DateTimeParse, AcceptedTexts) {
  struct Case {
    const char* text;
    const char* pattern;
    Fields expected;
  };
  // With no year token the year still comes out as 2000, as the "07:05" case shows. A text longer
  // than its pattern is accepted, and the tail is ignored.
  const Case cases[] = {
      {"2016.03.09 07:05:00", kRecordPattern, {2016, 3, 9, 7, 5, 0, 0}},
      {"2016.03.09 07:05:00.250", "YYYY.MM.DD hh:mm:ss.SSS", {2016, 3, 9, 7, 5, 0, 250}},
      {"4095.12.31 23:59:59.999", "YYYY.MM.DD hh:mm:ss.SSS", {4095, 12, 31, 23, 59, 59, 999}},
      {"20160309", "YYYYMMDD", {2016, 3, 9, 0, 0, 0, 0}},
      {"09/03/2016", "DD/MM/YYYY", {2016, 3, 9, 0, 0, 0, 0}},
      // Two-digit years: 00-49 this century, 50-99 the last.
      {"05.03.09", "YY.MM.DD", {2005, 3, 9, 0, 0, 0, 0}},
      {"51.03.09", "YY.MM.DD", {1951, 3, 9, 0, 0, 0, 0}},
      {"49.01.01", "YY.MM.DD", {2049, 1, 1, 0, 0, 0, 0}},
      {"50.01.01", "YY.MM.DD", {1950, 1, 1, 0, 0, 0, 0}},
      {"00.01.01", "YY.MM.DD", {2000, 1, 1, 0, 0, 0, 0}},
      {"99.12.31", "YY.MM.DD", {1999, 12, 31, 0, 0, 0, 0}},
      // Fields missing from the pattern, or past the end of the text, are 0.
      {"07:05", "hh:mm", {2000, 0, 0, 7, 5, 0, 0}},
      {"2016.03.09", kRecordPattern, {2016, 3, 9, 0, 0, 0, 0}},
      {"2016.03.09 07:05:00 and more", kRecordPattern, {2016, 3, 9, 7, 5, 0, 0}},
      // The separators are not checked, only the digits at the marked places.
      {"2016-03-09T07-05-00", kRecordPattern, {2016, 3, 9, 7, 5, 0, 0}},
  };
  // Each text must parse, and then all seven fields must match; ASSERT stops at the first text
  // that fails to parse.
  for (const Case& c : cases) {
    DateTime d;
    ASSERT_TRUE(d.Parse(Jy::PureString(c.text), Jy::PureString(c.pattern))) << c.text;
    EXPECT_EQ(fieldsOf(d), c.expected) << c.text;
  }
}

TEST(DateTimeParse, RejectedTextsLeaveTheValueUnchanged) {
  struct Case {
    const char* text;
    const char* pattern;
  };
  // The failures cover a letter, a sign or a blank in a digit place, and fields out of range:
  // month 13, day 32, hour 24, minute or second 60, and years that need more than the 12 bits the
  // date word holds.
  const Case cases[] = {
      {"", kRecordPattern},
      {"2016.0a.09 07:05:00", kRecordPattern},
      {"2016.03.09 07:05:0x", kRecordPattern},
      {"2016.-3.09 07:05:00", kRecordPattern},
      {"2016.+3.09 07:05:00", kRecordPattern},
      {"2016. 3.09 07:05:00", kRecordPattern},
      {"abcd.03.09 07:05:00", kRecordPattern},
      {"2016.13.09 07:05:00", kRecordPattern},
      {"2016.03.32 07:05:00", kRecordPattern},
      {"2016.03.09 24:05:00", kRecordPattern},
      {"2016.03.09 07:60:00", kRecordPattern},
      {"2016.03.09 07:05:60", kRecordPattern},
      {"9999.03.09 07:05:00", kRecordPattern},  // beyond the 12-bit year
      {"4096.01.01 00:00:00", kRecordPattern},
  };
  for (const Case& c : cases) {
    // Starts from a fully set value, so any partial write by a failed parse would show in the
    // comparison.
    DateTime d(1999, 4, 5, 6, 7, 8, 9);
    EXPECT_FALSE(d.Parse(Jy::PureString(c.text), Jy::PureString(c.pattern))) << c.text;
    EXPECT_EQ(fieldsOf(d), (Fields{1999, 4, 5, 6, 7, 8, 9})) << c.text;
  }
  DateTime d;
  // A default PureString, which has no data, is refused rather than read.
  EXPECT_FALSE(d.Parse(Jy::PureString(), Jy::PureString(kRecordPattern)));
}

TEST(DateTimeParse, ParseNumReadsTheTokensPlace) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* token;
    bool ok;
    std::uint32_t value;
  };
  // ParseNum finds the token in the pattern and reads the digits at the same offset in the text.
  // If the pattern lacks the token, or the text is too short to reach it, the call returns true
  // with value 0, overwriting the preset 123.
  const Case cases[] = {
      {"2016", "YYYY", "YYYY", true, 2016},
      {"0007", "YYYY", "YYYY", true, 7},
      {"0000", "YYYY", "YYYY", true, 0},
      {"12", "YYYY", "YYYY", true, 0},  // too short
      {"12", "hh", "mm", true, 0},      // token absent
      {"1a", "hh", "hh", false, 0},
      // A long token of digits beyond 32 bits is refused, not wrapped.
      {"99999999999", "XXXXXXXXXXX", "XXXXXXXXXXX", false, 0},
      {"04294967295", "XXXXXXXXXXX", "XXXXXXXXXXX", true, 4294967295u},
  };
  for (const Case& c : cases) {
    // Preset so that a written 0 is distinguishable from no write; on false the value is not
    // checked.
    std::uint32_t value = 123;
    EXPECT_EQ(PlatformLib::ParseNum(Jy::PureString(c.text), Jy::PureString(c.pattern),
                                    Jy::PureString(c.token), value),
              c.ok)
        << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(DateTimeToString, Flags) {
  const DateTime d(2016, 3, 9, 7, 5, 0, 250);
  struct Case {
    std::uint32_t flags;
    const char* expected;
  };
  // Each case pairs a flag set with the exact text it must produce. Flags 0 give an empty string,
  // and several different flag sets yield the same text.
  const Case cases[] = {
      {49, "2016.03.09 07:05:00.250"},
      {3, "2016.03.09"},
      {1, "2016.03.09"},
      {28, "07:05:00"},
      {4, "07:05:00"},
      {32, ".250"},
      {31, "2016.03.09 07:05:00"},
      {60, "07:05:00.250"},
      {63, "2016.03.09 07:05:00.250"},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(str(d.ToString(c.flags)), c.expected) << c.flags;
  // Year 5 is zero-padded to four digits and 6 ms to three.
  EXPECT_EQ(str(DateTime(5, 1, 2, 3, 4, 5, 6).ToString(49)), "0005.01.02 03:04:05.006");
}

TEST(DateTimeToString, ParsesBackWithTheRecordPattern) {
  const DateTime d(2024, 2, 29, 23, 59, 58, 999);
  DateTime back;
  // ToString(49) gives "2024.02.29 23:59:58.999". The record pattern stops at seconds, so the
  // parsed value has millisecond 0, while the leap day 29 February survives.
  ASSERT_TRUE(back.Parse(d.ToString(49), Jy::PureString(kRecordPattern)));
  EXPECT_EQ(fieldsOf(back), (Fields{2024, 2, 29, 23, 59, 58, 0}));
}

TEST(DateTimeFields, MillisecondsReadBackExactly) {
  // Each millisecond is stored as ms * 2^24 / 1000, truncated; for ms = 1 that is 16777 out of
  // 16777216. GetMilisec must still give every one of the 1000 values back exactly.
  for (int ms = 0; ms < 1000; ++ms) {
    DateTime d(2016, 3, 9, 7, 5, 0, static_cast<std::uint16_t>(ms));
    ASSERT_EQ(d.GetMilisec(), ms);
    // The stored fraction is the truncated 24-bit fraction.
    ASSERT_EQ(d.GetTimeWord() & 0xFFFFFF, static_cast<std::uint32_t>(std::uint64_t(ms) * 16777216 / 1000));
  }
}

TEST(DateTimeFields, PackedLayoutAndNoSpillBetweenFields) {
  const DateTime d(2016, 3, 9, 7, 5, 30, 0);
  // Year sits at bit 20 (12 bits), month at 16 (4 bits), day at 11 (5 bits), hour at 6 (5 bits)
  // and minute in the low 6 bits; for example 2016 << 20 = 2113929216.
  EXPECT_EQ(d.GetDateWord(), (2016u << 20) | (3u << 16) | (9u << 11) | (7u << 6) | 5u);
  // The second sits above the 24-bit fraction, and 0 ms leaves the fraction at 0.
  EXPECT_EQ(d.GetTimeWord(), 30u << 24);
  // Out-of-range fields are cut to their bits; milliseconds stay below a second.
  const DateTime wide(0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 59, 5000);
  // 0xFFFF keeps its low 12 bits, giving 4095. Each 0xFF becomes 15, 31, 31 and 63 for month, day,
  // hour and minute, and 5000 ms reads back as 999.
  EXPECT_EQ(fieldsOf(wide), (Fields{4095, 15, 31, 31, 63, 59, 999}));
}

TEST(DateTimeEngineTime, RoundTripKeepsEveryField) {
  // Steps of 7 ms, from 0 to 994, check that truncating to the 24-bit fraction and converting back
  // lands on the same millisecond.
  for (int ms = 0; ms < 1000; ms += 7) {
    const DateTime d(2016, 3, 9, 7, 5, 59, static_cast<std::uint16_t>(ms));
    DateTime back;
    back.FromJyTime(d.ToJyTime());
    ASSERT_EQ(fieldsOf(back), fieldsOf(d));
  }
  // The corners: the first day of year 1, one millisecond past 1970, a leap day, and the largest
  // storable instant.
  for (const Fields& f : {Fields{1, 1, 1, 0, 0, 0, 0}, Fields{1970, 1, 1, 0, 0, 0, 1},
                          Fields{2000, 2, 29, 12, 0, 0, 500}, Fields{4095, 12, 31, 23, 59, 59, 999}}) {
    const DateTime d(static_cast<std::uint16_t>(f.year), static_cast<std::uint8_t>(f.month),
                     static_cast<std::uint8_t>(f.day), static_cast<std::uint8_t>(f.hour),
                     static_cast<std::uint8_t>(f.minute), static_cast<std::uint8_t>(f.second),
                     static_cast<std::uint16_t>(f.millisecond));
    DateTime back;
    back.FromJyTime(d.ToJyTime());
    EXPECT_EQ(fieldsOf(back), f);
  }
}

TEST(DateTimeEngineTime, KnownValues) {
  // The engine time for 1 January 1970 must be exactly this count of seconds shifted left by 24
  // bits.
  const std::int64_t unixEpochSeconds = 719162LL * 86400;
  EXPECT_EQ(DateTime(1970, 1, 1).ToJyTime().value, unixEpochSeconds << 24);
  // Half a second is 1 << 23, half of the 2^24 fraction.
  EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 1, 500).ToJyTime().value, ((unixEpochSeconds + 1) << 24) + (1 << 23));
  // The engine time's whole part divided by 16777, then by 1000.
  EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1, 0, 0, 0, 500).ToDouble(), 62136396781.957);
  // A fraction within half a millisecond of the next second stays in its second.
  DateTime late;
  // 0xFFFFFF is 16777215/16777216 of a second, about 999.99994 ms, which rounding would carry to
  // 1000.
  late.FromJyTime(Jy::BigTime((unixEpochSeconds << 24) | 0xFFFFFF));
  EXPECT_EQ(fieldsOf(late), (Fields{1970, 1, 1, 0, 0, 0, 999}));
}

TEST(DateTimeEngineTime, UnsetOrCarriedMonthsDoNotStop) {
  // Month 0 is December of the year before and day 0 the day before the 1st.
  const std::int64_t expected = std::int64_t{Jy::daysSinceEpoch(-1, 11, 30)} * 86400;
  EXPECT_EQ(DateTime().ToJyTime().value, expected << 24);
  // Conversion carries fields that are out of range instead of refusing them: month 13 of 2016
  // lands on January 2017, and day 0 of March lands on 29 February of leap year 2016.
  EXPECT_EQ(DateTime(2016, 13, 1).ToJyTime(), DateTime(2017, 1, 1).ToJyTime());
  EXPECT_EQ(DateTime(2016, 3, 0).ToJyTime(), DateTime(2016, 2, 29).ToJyTime());
}

TEST(DateTimeUnix, LocalTimeOfUnixSeconds) {
  // TZ is forced to UTC so that the local-time conversion yields UTC fields. The earlier setting
  // is restored afterwards, or removed if there was none, so later tests see the same zone.
  const char* previous = std::getenv("TZ");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("TZ", "UTC", 1);
  tzset();
  DateTime d(1999, 1, 1, 1, 1, 1, 1);
  // 1457507100 seconds is 2016-03-09 07:05:00 UTC, and the millisecond is set to 0, replacing the
  // 1.
  EXPECT_TRUE(d.FromUnixTime(1457507100));
  EXPECT_EQ(fieldsOf(d), (Fields{2016, 3, 9, 7, 5, 0, 0}));
  EXPECT_TRUE(d.FromUnixTime(0));
  EXPECT_EQ(fieldsOf(d), (Fields{1970, 1, 1, 0, 0, 0, 0}));
  // A refused time returns false, and the 1970 value stays in place, as the check after the second
  // refusal shows.
  EXPECT_FALSE(d.FromUnixTime(0xFFFFFFFFFFFFFFFFull));
  EXPECT_FALSE(d.FromUnixTime(200000000000ull));  // year beyond 4095
  EXPECT_EQ(fieldsOf(d), (Fields{1970, 1, 1, 0, 0, 0, 0}));
  if (previous != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// Spans ------------------------------------------------------------------------

TEST(DateTimeSpanParse, AcceptedTexts) {
  struct Case {
    const char* text;
    std::int64_t microseconds;
  };
  // A bare number counts seconds. A unit word may be in any case and may come before or after the
  // digits, and an unknown word reuses the unit of the token before it. For "1h 2x" that gives 1 h
  // + 2 h = 10800000000 µs. 15250284 weeks at 604800000000 µs each stays just under INT64_MAX.
  const Case cases[] = {
      {"90", 90000000},
      {"1h 30m", 5400000000},
      {"-2d", -172800000000},
      {"5 min", 5000000},      // "min" is a token of value 0
      {"1h 2x", 10800000000},  // x keeps the hour of the token before
      {"", 0},
      {"   ", 0},
      {"  -3s", -3000000},
      {"1H 1Min 1SEC", 3661000000},
      {"2w", 1209600000000},
      {"1week 1day 1hour 1minute 1second", 694861000000},
      {"10sec", 10000000},
      {"1h  30m", 5400000000},  // the empty token between two blanks adds 0
      {"7 ", 7000000},
      {"-", 0},
      {"h1", 3600000000},  // digits and unit word may come in any order within a token
      {"15250284w", 9223371763200000000},
      {"9223372036854", 9223372036854000000},
      {"0000000000000000000000000000001s", 1000000},  // leading zeros do not overflow
  };
  for (const Case& c : cases) {
    // Starts from -77, so the parse is seen to replace the earlier value rather than add to it.
    DateTimeSpan span(-77);
    EXPECT_TRUE(span.Parse(Jy::PureString(c.text))) << c.text;
    EXPECT_EQ(span.GetMicroseconds(), c.microseconds) << c.text;
  }
}

TEST(DateTimeSpanParse, RejectedTextsLeaveTheSpanUnchanged) {
  // A tab is not a token separator, so "-\t5" is refused. 15250285 weeks and 9223372036855 seconds
  // both pass INT64_MAX once converted to microseconds.
  const char* const cases[] = {
      "1h30m",                 // unit word "hm"
      "abc",                   // junk
      "x5",                    // unknown first unit
      "12$%",                  //
      "15250285w",             // beyond 64 bits
      "9223372036855",         // seconds beyond 64 bits
      "99999999999999999999",  // the digits alone overflow
      "1h 9223372036854775807m",
      "1 abcdefghijklmnopqrstu",  // unit word of 21 characters
      "-\t5",
  };
  for (const char* text : cases) {
    DateTimeSpan span(-77);
    EXPECT_FALSE(span.Parse(Jy::PureString(text))) << text;
    // Every refusal keeps the preset -77.
    EXPECT_EQ(span.GetMicroseconds(), -77) << text;
  }
  // A 20-character unknown word after a known unit is still only an unknown word.
  DateTimeSpan span;
  // The 20-letter word is unknown, so its 2 takes the minute unit of "1m": 3 minutes, or 180000000
  // µs. A 21-letter word is refused instead.
  EXPECT_TRUE(span.Parse(Jy::PureString("1m 2abcdefghijklmnopqrst")));
  EXPECT_EQ(span.GetMicroseconds(), 180000000);
}

TEST(DateTimeSpanParse, ParseUnitWords) {
  std::int64_t multiplier = 5;
  // "hours" is not a unit word, and on false the multiplier stays 5.
  EXPECT_FALSE(PlatformLib::ParseUnit(Jy::PureString("hours"), multiplier));
  EXPECT_EQ(multiplier, 5);
  // An empty word means seconds, 1000000 µs.
  EXPECT_TRUE(PlatformLib::ParseUnit(Jy::PureString(""), multiplier));
  EXPECT_EQ(multiplier, 1000000);
  // Matching of unit words ignores case.
  EXPECT_TRUE(PlatformLib::ParseUnit(Jy::PureString("wEeK"), multiplier));
  EXPECT_EQ(multiplier, 604800000000);
}

TEST(DateTimeSpan, RoundTiesToEven) {
  struct Case {
    double in;
    std::int64_t out;
  };
  // Halves go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), and values outside the int64
  // range saturate at its bounds.
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{2.6, 3}, Case{-0.4, 0},
                        Case{1e300, INT64_MAX}, Case{-1e300, INT64_MIN}}) {
    EXPECT_EQ(DateTimeSpan::_Round(c.in), c.out) << c.in;
  }
  // NaN gives 0.
  EXPECT_EQ(DateTimeSpan::_Round(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
