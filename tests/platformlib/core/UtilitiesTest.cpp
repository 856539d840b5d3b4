/*
 * Tests string and number helpers: tokenizing with a quote character, character replacement, hex
 * parsing, rounding to int64, left substrings, byte-order conversion and a sleep routed through
 * the engine clock. The tokens helper converts Tokenize's view output to std::string so that cases
 * compare as plain vectors.
 */
#include "platformlib/core/Utilities.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"

namespace {

std::vector<std::string> tokens(const char* text, const char* separators, char quote) {
  Jy::DynamicArray<Jy::PureString> out;
  // A stale entry goes in first and no expected list contains it, so Tokenize must clear its
  // output before filling it.
  out.add(Jy::PureString("stale"));
  PlatformLib::Tokenize(Jy::PureString(text), Jy::PureString(separators), quote, out);
  std::vector<std::string> result;
  for (const Jy::PureString& t : out) result.emplace_back(t.data, static_cast<size_t>(t.length));
  return result;
}

TEST(Tokenize, Cases) {
  struct Case {
    const char* text;
    const char* separators;
    char quote;
    std::vector<std::string> expected;
  };
  // Runs of separators and leading or trailing separators yield no empty tokens, and an opening
  // quote protects separators until the matching quote.
  const Case cases[] = {
      {"a,,b", ",", '"', {"a", "b"}},
      {"\"x,y\",z", ",", '"', {"x,y", "z"}},
      {",a b;c,", ", ;", '"', {"a", "b", "c"}},
      {"", ",", '"', {}},
      {",,,", ",", '"', {}},
      {"\"", ",", '"', {"\""}},                       // one character: quotes kept
      {"\"\"", ",", '"', {""}},                       // two quotes lose both
      {"a\"b,c\"d,e", ",", '"', {"a\"b,c\"d", "e"}},  // quotes inside a token do not end it
      {"'p q' r", " ", '\'', {"p q", "r"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text, c.separators, c.quote), c.expected) << c.text;
}

TEST(Replace, CountsAndRewritesInPlace) {
  Jy::String text("a/b/c");
  // Two slashes are replaced, so the count is 2.
  EXPECT_EQ(PlatformLib::Replace(text, '/', '\\'), 2);
  EXPECT_EQ(text, Jy::PureString("a\\b\\c"));
  EXPECT_EQ(PlatformLib::Replace(text, 'z', 'y'), 0);
  Jy::String null;
  // A null String has no characters to change, so the count is 0.
  EXPECT_EQ(PlatformLib::Replace(null, 'a', 'b'), 0);
}

TEST(ParseHex, Cases) {
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  // A lowercase 0x prefix is skipped, and each other character adds its digit to the running value
  // times 16, wrapping modulo 2^64. The 17-digit 10000000000000001 therefore loses its leading 1
  // to 16^16 = 2^64 and leaves 1.
  const Case cases[] = {
      {"0x1F", 31},
      {"1F", 31},
      {"1f", 31},
      // Capital X is a digit like any other: (('X' - 48) mod 256) = 40.
      {"0X1F", ((0ull * 16 + 40) * 16 + 1) * 16 + 15},
      {"0x", 0},
      {"", 0},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
      {"10000000000000001", 1},  // modulo 2^64
      {"ba5e", 0xBA5E},
  };
  for (const Case& c : cases) EXPECT_EQ(PlatformLib::ParseHex(Jy::PureString(c.text)), c.value) << c.text;
  // 'g' is 103, and 103 − 48 = 55.
  EXPECT_EQ(PlatformLib::ParseHexChr('g'), 55);  // outside a-f: no letter rule
  EXPECT_EQ(PlatformLib::ParseHexChr(' '), static_cast<std::uint8_t>(' ' - 48));
}

TEST(Round, HalvesAwayFromZeroAndSaturates) {
  struct Case {
    double in;
    std::int64_t out;
  };
  // Halves round away from zero and -0.4 gives 0. 1e15 + 0.5 is exact in a double, so it rounds up
  // to 1000000000000001. Values beyond the int64 range clamp to its ends.
  const Case cases[] = {{2.5, 3},
                        {-2.5, -3},
                        {0.0, 0},
                        {2.4, 2},
                        {-2.4, -2},
                        {1e300, INT64_MAX},
                        {-1e300, INT64_MIN},
                        {-0.4, 0},
                        {1e15 + 0.5, 1000000000000001}};
  for (const Case& c : cases) EXPECT_EQ(PlatformLib::Round(c.in), c.out) << c.in;
  // NaN gives 0, and infinity saturates like 1e300.
  EXPECT_EQ(PlatformLib::Round(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(PlatformLib::Round(std::numeric_limits<double>::infinity()), INT64_MAX);
}

TEST(StrLeft, Cases) {
  const Jy::PureString text("abcdef");
  // The count is clamped to the string: a count above the length gives all of it, and zero or a
  // negative count gives an empty view.
  EXPECT_EQ(PlatformLib::StrLeft(text, 3), Jy::PureString("abc"));
  EXPECT_EQ(PlatformLib::StrLeft(text, 60), text);
  EXPECT_EQ(PlatformLib::StrLeft(text, 0).length, 0);
  EXPECT_EQ(PlatformLib::StrLeft(text, -5).length, 0);
}

TEST(ByteOrder, NetworkOrderIsBigEndianAndFloatsPassThrough) {
  // These values hold on a little-endian host, where network order swaps the bytes, so 0x0180
  // becomes 0x8001.
  EXPECT_EQ(PlatformLib::ToNBOUI16(0x1234), 0x3412);
  EXPECT_EQ(PlatformLib::ToNBOI16(static_cast<std::int16_t>(0x0180)), static_cast<std::int16_t>(0x8001));
  EXPECT_EQ(PlatformLib::ToNBOUI32(0x12345678u), 0x78563412u);
  EXPECT_EQ(PlatformLib::FromNBOI32(PlatformLib::ToNBOI32(-2)), -2);
  EXPECT_EQ(PlatformLib::ToNBOUI64(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(PlatformLib::FromNBOI64(PlatformLib::ToNBOI64(INT64_MIN + 5)), INT64_MIN + 5);
  // Floats come back unchanged, and the little-endian conversion is the identity.
  EXPECT_EQ(PlatformLib::ToNBOF32(1.5f), 1.5f);
  EXPECT_EQ(PlatformLib::FromNBOF64(-0.25), -0.25);
  EXPECT_EQ(PlatformLib::ToLEUI32(0x12345678u), 0x12345678u);
}

TEST(PSleep, SleepsThroughTheEngineClock) {
  Jy::ScopedVirtualClock clock;
  PlatformLib::PSleep(250);
  EXPECT_EQ(clock.sleepCount(), 1);
  // One call is recorded, and 250 ms becomes 250 × 16777216 / 1000 = 4194304 in the clock's value.
  EXPECT_EQ(clock.totalSlept().value, 250 * 16777216ll / 1000);
}

}  // namespace
