/*
 * Tests Jy's placeholder formatter and the output streams it writes into. In patterns, %n prints
 * the parameter after the last one printed, %digits prints a numbered parameter counting from 1
 * (optionally closed by %), and %% prints a percent sign. print walks the pattern and writes each
 * literal run and each parameter with one write into a RecordingOutputStream, which keeps the
 * bytes and the size of each write. Wrappers such as fs32, fu64, ffloat, fstring and fucs2 carry
 * width, alignment, base or a float conversion. Later groups cover UTF-16 patterns, formatting
 * into owned, fixed-capacity and embedded strings, and array-backed streams with their capacity
 * limits.
 */
#include "jy/core/Format.h"

#include <locale.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::FormatParameter;
using Jy::FormatParameter_Ucs2;
using Jy::PureString;
using Jy::PureUcs2;
using JyTest::RecordingOutputStream;

PureString view(const std::string& s) { return PureString(s.data(), static_cast<std::int32_t>(s.size())); }
PureUcs2 view(const std::u16string& s) {
  return PureUcs2(reinterpret_cast<const std::uint16_t*>(s.data()), static_cast<std::int32_t>(s.size()));
}
// Copies length UTF-16 units from the view into a u16string for comparison.
std::u16string units(const PureUcs2& v) {
  return std::u16string(reinterpret_cast<const char16_t*>(v.data), static_cast<std::size_t>(v.length));
}

// Prints one parameter into 8-bit output.
template <class T>
std::string text(const T& value) {
  RecordingOutputStream out;
  // Formats the single value through a %n pattern and returns the bytes written.
  Jy::printValues(out, "%n", value);
  return out.bytes;
}

// Twelve parameters "A" to "L".
struct Letters {
  const char* names[12] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
  std::vector<FormatParameter> parameters;
  Letters() {
    // Each parameter is built from one of the name strings, so parameter k prints the k-th letter.
    for (const char* const& n : names) parameters.emplace_back(n);
  }
  std::string format(const std::string& pattern) const {
    RecordingOutputStream out;
    Jy::print(out, view(pattern), static_cast<std::int32_t>(parameters.size()), parameters.data());
    return out.bytes;
  }
};

struct PatternCase {
  std::string pattern;
  std::string expected;
};

TEST(Format, PlaceholdersOfThePattern) {
  const Letters letters;
  // In "%n%1%%n", %n gives A, %1% gives A again, and the last %n continues after 1 to give B.
  // Digits end at the first non-digit, so in "%2%n" and "%2t%4.jyt" the n, t and .jyt are literal.
  // In "%10%%11%%n", the %n after 11 prints L.
  const std::vector<PatternCase> cases = {
      {"", ""},
      {"plain text", "plain text"},
      {"%n%n", "AB"},
      // A "%" after the digits closes the placeholder before "%%" is looked for.
      {"%2%%n", "BC"},
      {"%2%n", "Bn"},
      {"%n%1%%n", "AAB"},
      {"%3%%1%%2", "CAB"},
      {"%3%1%2", "C1B"},
      {"%2t%4.jyt", "BtD.jyt"},
      {"trophy_icon%1", "trophy_iconA"},
      {"%10%%11%%n", "JKL"},
      {"%1a", "Aa"},
      {"%3%%%", "C%"},
      {"%n%%", "A%"},
      {"%%", "%"},
      {"x%%", "x%"},
      {"%%%%", "%%"},
      {"100%n%% done", "100A% done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(letters.format(c.pattern), c.expected);
  }
}

// Patterns from string tables are outside data: a placeholder that names no
// parameter prints nothing and nothing is read beyond the parameters.
TEST(Format, PlaceholdersThatNameNoParameterPrintNothing) {
  const Letters letters;
  // "%2147483647%%n" names a parameter far past the twelve, and the %n after it, which would take
  // the next one, also prints nothing. "%12%%n" likewise asks for a 13th. A trailing %, or a %
  // before anything other than digits, n or %, is dropped and the character kept, as "%q" and
  // "%-1" show.
  const std::vector<PatternCase> cases = {
      {"%0", ""},
      {"a%13b", "ab"},
      {"%12", "L"},
      {"%99999999999999999999999x", "x"},
      {"%2147483647%%n", ""},
      {"%n%n%n%n%n%n%n%n%n%n%n%n%n%n", "ABCDEFGHIJKL"},
      {"%12%%n", "L"},
      {"end%", "end"},
      {"%", ""},
      {"%3%%", "C"},
      {"%q", "q"},
      {"%-1", "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(letters.format(c.pattern), c.expected);
  }
  // Without parameters every placeholder is empty.
  RecordingOutputStream out;
  // A count of 3 with a null array still prints no parameter.
  Jy::print(out, PureString("a%nb%1c"), 3, nullptr);
  EXPECT_EQ(out.bytes, "abc");
}

TEST(Format, WritesLiteralRunsAndParametersWithOneWriteEach) {
  RecordingOutputStream plain;
  const int one = 1;
  const FormatParameter none[] = {FormatParameter(one)};
  Jy::print(plain, PureString("no placeholders"), 1, none);
  // With no placeholder, all 15 bytes go out in one write.
  EXPECT_EQ(plain.writes, std::vector<std::int32_t>({15}));

  RecordingOutputStream mixed;
  const int n = -42;
  const FormatParameter p[] = {FormatParameter(n)};
  Jy::print(mixed, PureString("ab%ncd"), 1, p);
  EXPECT_EQ(mixed.bytes, "ab-42cd");
  // The writes are 2 bytes for ab, 3 for -42 and 2 for cd.
  EXPECT_EQ(mixed.writes, std::vector<std::int32_t>({2, 3, 2}));

  RecordingOutputStream text;
  // With no parameter list at all, the pattern is written as it is, placeholders included.
  Jy::print(text, PureString("%n stays"));
  EXPECT_EQ(text.bytes, "%n stays");
}

struct NumberCase {
  std::string got;
  std::string expected;
};

TEST(Format, Integers) {
  using Jy::alignLeft;
  using Jy::alignRight;
  using Jy::alignZero;
  // The arguments after the value are width, alignment and base. Width -1 gives no padding, and a
  // width at or below the digit count changes nothing. Negative numbers in another base print a
  // minus and the magnitude, so INT32_MIN in base 16 is -80000000. An alignment value of 9 pads on
  // the right like alignLeft.
  const std::vector<NumberCase> cases = {
      {text(0), "0"},
      {text(-2147483647 - 1), "-2147483648"},
      {text(Jy::fs32(INT32_MIN, -1, alignRight, 16)), "-80000000"},
      {text(Jy::fs32(-1, -1, alignRight, 16)), "-1"},
      {text(Jy::fs32(-255, -1, alignRight, 16)), "-ff"},
      {text(Jy::fs32(255, -1, alignRight, 7)), "ff"},
      {text(Jy::fu32(0xFFFFFFFFu, -1, alignRight, 16)), "ffffffff"},
      {text(Jy::fu32(0xDEADBEEFu, 8, alignZero, 16)), "deadbeef"},
      {text(Jy::fu32(0x1Fu, 8, alignZero, 16)), "0000001f"},
      {text(Jy::fu32(5, -1, alignRight, 2)), "101"},
      {text(Jy::fu32(8, -1, alignRight, 8)), "1000"},
      {text(Jy::fu32(0, -1, alignRight, 2)), "0"},
      {text(4294967295u), "4294967295"},
      {text(Jy::fs64(INT64_MIN)), "-9223372036854775808"},
      {text(Jy::fs64(INT64_MIN, -1, alignRight, 16)), "-8000000000000000"},
      {text(Jy::fs64(0x123456789ALL, -1, alignRight, 2)), "123456789a"},
      {text(Jy::fu64(UINT64_MAX)), "18446744073709551615"},
      {text(Jy::fu64(UINT64_MAX, -1, alignRight, 16)), "ffffffffffffffff"},
      {text(static_cast<long long>(-7)), "-7"},
      {text(static_cast<unsigned long long>(7)), "7"},
      {text(static_cast<unsigned char>(200)), "200"},
      {text(static_cast<signed char>(-100)), "-100"},
      {text(static_cast<unsigned short>(65535)), "65535"},
      {text(static_cast<short>(-32768)), "-32768"},
      {text(std::int64_t{-5000000000}), "-5000000000"},
      {text(std::size_t{5000000000u}), "5000000000"},
      // widths and alignment
      {text(Jy::fs32(7, 2, alignZero)), "07"},
      {text(Jy::fs32(123, 2, alignZero)), "123"},
      {text(Jy::fs32(42, 5, alignRight)), "   42"},
      {text(Jy::fs32(42, 5, alignLeft)), "42   "},
      {text(Jy::fs32(42, 5, 9)), "42   "},
      {text(Jy::fs32(42, 0, alignZero)), "42"},
      {text(Jy::fs32(5, 3, alignRight)), "  5"},
      // Zero fill goes after the sign, so the text still reads as the number.
      {text(Jy::fs32(-5, 4, alignZero)), "-005"},
      {text(Jy::fs32(-5, 4, alignRight)), "  -5"},
      {text(Jy::fs32(-5, 4, alignLeft)), "-5  "},
      {text(Jy::fs64(-5, 4, alignZero)), "-005"},
      {text(Jy::fs32(-255, 6, alignZero, 16)), "-000ff"},
      {text(Jy::fs32(-12345, 3, alignZero)), "-12345"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got, cases[i].expected);
  }
}

TEST(Format, WideNumbersUseOneWriteAndTheHeapBeyond1024) {
  RecordingOutputStream out;
  Jy::printValues(out, "%n", Jy::fs32(-1, 1500, Jy::alignZero));
  ASSERT_EQ(out.writes, std::vector<std::int32_t>({1500}));
  // Even a width of 1500 is one write. The minus takes one of the 1500 places, leaving 1498 zeros
  // before the 1.
  EXPECT_EQ(out.bytes, "-" + std::string(1498, '0') + "1");
  RecordingOutputStream right;
  Jy::printValues(right, "%n", Jy::fu64(9, 1024, Jy::alignRight));
  // Width 1024, right-aligned, puts 1023 spaces before the single digit.
  EXPECT_EQ(right.bytes, std::string(1023, ' ') + "9");
}

TEST(Format, PointersTruthValuesAndCharacters) {
  // Pointers print as 0x followed by 16 zero-padded lowercase hex digits, whatever their value.
  EXPECT_EQ(text(Jy::fpointer(nullptr)), "0x0000000000000000");
  const void* p = reinterpret_cast<const void*>(std::uintptr_t{0xDEADBEEF});
  EXPECT_EQ(text(p), "0x00000000deadbeef");
  const int* ip = reinterpret_cast<const int*>(std::uintptr_t{0x1234});
  EXPECT_EQ(text(ip), "0x0000000000001234");
  EXPECT_EQ(text(true), "true");
  EXPECT_EQ(text(false), "false");
  EXPECT_EQ(text('x'), "x");
  // fchar writes the byte unchanged, even one above 0x7F.
  EXPECT_EQ(text(Jy::fchar('\xE9')), "\xE9");
}

float floatOfBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(Format, Floats) {
  // ffloat takes a printf-style conversion without the leading %. ".f" has precision 0, so 1.5
  // prints as 2. A view of length 3 over ".3fXX" uses only ".3f". The NaN built from raw bits
  // prints specNaN, while nanf prints nan.
  const std::vector<NumberCase> cases = {
      {text(1.5f), "1.500000"},
      {text(Jy::ffloat(1.5f)), "1.500000"},
      {text(Jy::ffloat(1.5f, ".3f")), "1.500"},
      {text(Jy::ffloat(3.14159f, "05.2f")), "03.14"},
      {text(Jy::ffloat(-2.5f, "+.1e")), "-2.5e+00"},
      {text(Jy::ffloat(0.25f, "g")), "0.25"},
      {text(Jy::ffloat(1.5f, ".f")), "2"},
      {text(Jy::ffloat(1.5f, PureString(".3fXX", 3))), "1.500"},
      {text(Jy::ffloat(floatOfBits(0x7F800001u), ".3f")), "specNaN"},
      {text(floatOfBits(0x7F800001u)), "specNaN"},
      {text(std::nanf("")), "nan"},
      {text(-INFINITY), "-inf"},
      {text(Jy::ffloat(INFINITY, "E")), "INF"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got, cases[i].expected);
  }
}

// Conversions taken from localised texts reach snprintf only when they are a
// single well-formed float conversion.
TEST(Format, MalformedFloatConversionsFallBackToTheDefault) {
  // The rejected forms include a leading %, non-float types, a * width, three-digit width or
  // precision, length modifiers, a missing type, trailing text and more than one conversion.
  const std::vector<std::string> rejected = {
      "",      "s",     "%f",   ".3d",   "n",           "*.3f", "123f",   ".123f",
      "lf",    ".3f%n", ".3fx", "f%s%s", "0000000000f", "5.2",  "1.555f", "99999999999999f",
      ".3F\n", "hhn",
  };
  for (const auto& spec : rejected) {
    SCOPED_TRACE(spec);
    EXPECT_FALSE(Jy::ffloat::isValidConversion(spec.data(), static_cast<std::int32_t>(spec.size())));
    // Each rejected conversion falls back to the default, giving 2.000000 for 2.0f, whether it
    // comes as a C string or as a view.
    EXPECT_EQ(text(Jy::ffloat(2.0f, spec.c_str())), "2.000000");
    EXPECT_EQ(text(Jy::ffloat(2.0f, view(spec))), "2.000000");
  }
  EXPECT_EQ(text(Jy::ffloat(2.0f, static_cast<const char*>(nullptr))), "2.000000");
  EXPECT_EQ(text(Jy::ffloat(2.0f, PureString())), "2.000000");
  for (const char* accepted : {".3f", "05.2f", "-+ #0.12G", "a", "99.99e"}) {
    EXPECT_TRUE(Jy::ffloat::isValidConversion(accepted, static_cast<std::int32_t>(std::strlen(accepted))))
        << accepted;
  }
  // The widest conversion still stays within the 128-byte text.
  const std::string wide = text(Jy::ffloat(3.0e38f, "99.99f"));
  EXPECT_EQ(wide.size(), 127u);
  // A conversion edited after construction is checked again before use.
  Jy::ffloat edited(2.0f, ".1f");
  std::memcpy(edited.conversion, "%s%s%s", 7);
  EXPECT_EQ(text(edited), "2.000000");
}

TEST(Format, FloatsIgnoreTheProcessLocale) {
  // Only this thread's numeric locale is switched, through uselocale, and it is restored and freed
  // before the check. A skip happens before anything changes.
  locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  const locale_t previous = uselocale(comma);
  const std::string got = text(1.5f);
  uselocale(previous);
  freelocale(comma);
  EXPECT_EQ(got, "1.500000");
}

TEST(Format, Texts) {
  const char shorter[6] = {'a', 'b', 0, 'c', 'd', 0};
  const char unterminated[3] = {'x', 'y', 'z'};
  const char* cstring = "cstr";
  const char* nullCString = nullptr;
  const Jy::String owned("owned");
  const Jy::EmbeddedString<8> embedded(PureString("emb"));
  const Jy::IString interned(PureString("interned"));
  const Jy::IString nullHandle;
  const std::u16string wide = u"a\u00e9b";
  const Jy::Ucs2 ownedUnits(view(wide));
  Jy::EmbeddedUcs2<4> embeddedUnits;
  embeddedUnits.set(view(std::u16string(u"\u20acx")));
  // Plain UTF-16 values print every unit above 0x7F as *, as é and € show, while fucs2 writes é as
  // the single byte 0xE9. For fstring and fucs2, a third argument of 1 aligns right and 0 aligns
  // left. A char array stops at its first zero, and one without a zero prints all its bytes. Null
  // C strings and null handles print nothing.
  const std::vector<NumberCase> cases = {
      {text("literal"), "literal"},
      {text(shorter), "ab"},
      {text(unterminated), "xyz"},
      {text(cstring), "cstr"},
      {text(nullCString), ""},
      {text(PureString("view")), "view"},
      {text(Jy::ConstString(PureString("const"))), "const"},
      {text(owned), "owned"},
      {text(embedded), "emb"},
      {text(interned), "interned"},
      {text(nullHandle), ""},
      {text(view(wide)), "a*b"},
      {text(ownedUnits), "a*b"},
      {text(embeddedUnits), "*x"},
      {text(Jy::fstring(PureString("ab"), 4, 1)), "  ab"},
      {text(Jy::fstring(PureString("ab"), 4, 0)), "ab  "},
      {text(Jy::fucs2(view(wide), 4, 1)),
       " a\xE9"
       "b"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got, cases[i].expected);
  }
}

// ---------------------------------------------------------------- UTF-16

std::u16string formatUcs2(const std::u16string& pattern, std::vector<FormatParameter_Ucs2> parameters) {
  // The same pattern rules run over UTF-16 units, and units() reads the recorded bytes back as
  // UTF-16.
  RecordingOutputStream out;
  Jy::print(out, view(pattern), static_cast<std::int32_t>(parameters.size()), parameters.data());
  return out.units();
}

TEST(FormatUcs2, PlaceholdersAndParameters) {
  const int n = -12;
  const float f = 0.5f;
  const std::u16string name = u"T\u00fcr";
  const PureUcs2 nameView = view(name);
  const char* ascii = "txt";
  const Jy::fs32 padded(7, 3, Jy::alignZero);
  const std::vector<FormatParameter_Ucs2> p = {FormatParameter_Ucs2(n), FormatParameter_Ucs2(f),
                                               FormatParameter_Ucs2(nameView), FormatParameter_Ucs2(ascii),
                                               FormatParameter_Ucs2(padded)};
  // Floats keep their six default decimals, 8-bit texts are widened, and fs32 keeps its zero
  // padding in UTF-16.
  EXPECT_EQ(formatUcs2(u"%n|%n|%n|%n|%n", p), u"-12|0.500000|T\u00fcr|txt|007");
  EXPECT_EQ(formatUcs2(u"\u00e9%3%%%%n", p), u"\u00e9T\u00fcr%txt");
  // %9% names none of the five parameters, the 0 after it is literal, and the trailing % is
  // dropped.
  EXPECT_EQ(formatUcs2(u"%9%0%", p), u"0");
  EXPECT_EQ(formatUcs2(u"100%%", p), u"100%");
}

TEST(FormatUcs2, LiteralUnitsAreWrittenOneByOne) {
  RecordingOutputStream out;
  const std::u16string pattern = u"ab%%c";
  Jy::print(out, view(pattern), 0, nullptr);
  EXPECT_EQ(out.units(), u"ab%c");
  // Each literal unit, including the % that %% gives, is a separate 2-byte write.
  EXPECT_EQ(out.writes, std::vector<std::int32_t>({2, 2, 2, 2}));
}

TEST(FormatUcs2, NumbersWidenThroughBufferedStreams) {
  RecordingOutputStream sink;
  Jy::BufferedOutputStream buffered;
  buffered.target = &sink;
  buffered.allocateBuffer(64);
  const Jy::fu32 hex(0xAB, 4, Jy::alignZero, 16);
  const FormatParameter_Ucs2 p(hex);
  // printBuffered puts the zero-padded hex into the buffered stream as UTF-16. The test then
  // copies the used bytes to the sink by hand.
  p.printBuffered(buffered, p.object);
  sink.writeSafe(buffered.buffer, buffered.used);
  EXPECT_EQ(sink.units(), u"00ab");
}

// ---------------------------------------------------------------- strings

TEST(FormatString, OwnedTextIsReplacedAndNeverNull) {
  Jy::String s("old");
  // format replaces the old contents rather than appending.
  s.format("%n-%n", 1, PureString("two"));
  EXPECT_EQ(s, "1-two");
  // A result with nothing printed is empty but still not null.
  s.format("%0", 1);
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.length, 0);
  // The parameters may show the string being formatted.
  s = "ab";
  // s is both the target and both parameters, and the result holds two copies of its old text.
  s.format("%n%n", s, s);
  EXPECT_EQ(s, "abab");
  // Texts beyond the 1024 inline bytes come back whole.
  const std::string big(3000, 'q');
  s.format("<%n>", view(big));
  EXPECT_EQ(std::string(s.data, static_cast<std::size_t>(s.length)), "<" + big + ">");
}

TEST(FormatString, FixedCapacityTextsStopAtTheirCapacity) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  Jy::StaticString s(buffer, 6);
  // The capacity of 6 cuts "abcd12345" to "abcd12", and the byte just past the capacity is left as
  // it was.
  s.format("%n%n", PureString("abcd"), 12345);
  EXPECT_EQ(s.view(), "abcd12");
  EXPECT_EQ(buffer[6], '#');
  // The capacity survives a short result.
  s.format("%n", 7);
  EXPECT_EQ(s.view(), "7");
  s.format("%n", PureString("0123456789"));
  EXPECT_EQ(s.view(), "012345");

  Jy::EmbeddedString<4> e;
  // "node" fills all 4 places, so the 03 is cut. With only "n" in front, "n03" fits.
  e.format("node%n", Jy::fs32(3, 2, Jy::alignZero));
  EXPECT_EQ(e.view(), "node");
  e.format("n%n", Jy::fs32(3, 2, Jy::alignZero));
  EXPECT_EQ(e.view(), "n03");
  // Formatting an embedded string from itself keeps the bytes it copies.
  e.format("%nx", e);
  EXPECT_EQ(e.view(), "n03x");
}

TEST(FormatString, Ucs2FromUtf16AndUtf8Patterns) {
  Jy::Ucs2 u;
  // A UTF-16 pattern takes 8-bit parameters, which are widened.
  u.format(view(std::u16string(u"%n\u00e9%n")), 5, "z");
  EXPECT_EQ(units(u), u"5\u00e9z");
  // An 8-bit pattern is decoded as UTF-8 here, so the two bytes become é.
  u.format("\xC3\xA9%n", 9);
  EXPECT_EQ(units(u), u"\u00e99");
  // Not UTF-8: the result is empty, not null.
  u.format("\xC3%n", 9);
  EXPECT_FALSE(u.isNull());
  EXPECT_EQ(u.length, 0);
}

TEST(FormatString, FixedUcs2WidensBytesAndStopsAtCapacity) {
  std::uint16_t buffer[6] = {};
  Jy::StaticUcs2 s(buffer, 5);
  // A fixed UTF-16 string widens each pattern byte on its own rather than decoding UTF-8, so the
  // lone 0xC3 lands as the unit 0xFFC3.
  s.format("\xC3%n", 7);
  ASSERT_EQ(s.length, 2);
  EXPECT_EQ(buffer[0], 0xFFC3);
  EXPECT_EQ(buffer[1], u'7');
  // "abc1234" is cut at the 5-unit capacity, and buffer[5] stays 0.
  s.format(view(std::u16string(u"%n%n")), "abc", 1234);
  EXPECT_EQ(units(s.view()), u"abc12");
  EXPECT_EQ(buffer[5], 0);

  Jy::EmbeddedUcs2<3> e;
  // "12345!" is cut to the three units the embedded string holds.
  e.format("%n!", 12345);
  EXPECT_EQ(units(e.view()), u"123");
  // An 8-bit pattern longer than any temporary is widened whole.
  Jy::EmbeddedUcs2<256> big;
  const std::string longPattern = std::string(200, 'a') + "%n";
  // 200 a's plus the digit give 201 units.
  big.format(view(longPattern), 1);
  EXPECT_EQ(big.length, 201);
  EXPECT_EQ(big.data[200], u'1');
}

// ---------------------------------------------------------------- array streams

TEST(ArrayOutputStream, KindsAndTheirCapacities) {
  // A capacity of 4 keeps the first 4 bytes, and later writes are dropped without error.
  Jy::FixedArrayOutputStream<Jy::FenceArray<char>, char> fixed(4);
  fixed.writeSafe("abcdef", 6);
  EXPECT_EQ(fixed.position(), 4);
  fixed.writeSafe("g", 1);
  EXPECT_EQ(fixed.position(), 4);
  EXPECT_EQ(std::string(fixed.array.items, 4), "abcd");

  std::uint16_t unitsBuffer[4] = {};
  Jy::ArrayOutputStream<Jy::StaticArray<unsigned short>, unsigned short> wide(unitsBuffer, 4);
  const std::uint16_t input[3] = {1, 2, 3};
  // The count is in bytes: 5 bytes give two whole units. The next 6 bytes, three units, are cut at
  // the 4-unit capacity.
  wide.writeSafe(input, 5);
  EXPECT_EQ(wide.position(), 2);
  EXPECT_EQ(unitsBuffer[1], 2);
  wide.writeSafe(input, 6);
  EXPECT_EQ(wide.position(), 4);

  char bytes[3];
  Jy::ArrayOutputStream<Jy::StaticArrayBase<char>, char> view(bytes, 3);
  // 12345 written through a 3-byte view keeps only 123.
  Jy::printValues(view, "%n", 12345);
  EXPECT_EQ(view.position(), 3);
  EXPECT_EQ(std::string(bytes, 3), "123");

  // The 12 in-place bytes cap the 16 written.
  Jy::ArrayOutputStream<Jy::EmbeddedFenceArray<unsigned char, 12>, unsigned char> header;
  header.writeSafe("0123456789", 10);
  header.writeSafe("abcdef", 6);
  EXPECT_EQ(header.position(), 12);

  Jy::TextOutputStream text;
  const std::string big(1500, 'x');
  text.writeSafe(big.data(), 1000);
  text.writeSafe(big.data(), 500);
  EXPECT_EQ(text.position(), 1500);
  // 1500 bytes leave 476 in heapPart, so the first 1024 stay inline.
  EXPECT_EQ(text.array.heapPart.count, 476);
  text.fill('-', 3);
  EXPECT_EQ(text.position(), 1503);

  // writeRaw on a TextOutputStream, and seeking on these array streams, take the fatal path.
  EXPECT_FATAL(text.writeRaw("a", 1));
  EXPECT_FATAL(text.seekSet(0));
  EXPECT_FATAL(fixed.seekCurrent(1));
}

}  // namespace
