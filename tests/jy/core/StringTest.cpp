/*
 * Tests the engine's text types: PureString, a view of bytes and a length that keeps null apart
 * from empty; ConstString, a view that parsing calls shorten in place; String, which owns a copy;
 * and fixed or inline-buffer forms. The number tests check that each integer kind accepts only
 * values within its own range, refuses trailing text, reads 0x as hex and a leading 0 as octal,
 * and stops with a fatal error, caught by EXPECT_FATAL, when asked to convert text it refuses.
 * Later tests cover path ordering, hashing, the growth of appended text, and padded printing
 * through a recording stream in 8-bit and UTF-16 form.
 */
#include "jy/core/String.h"

#include <cerrno>
#include <string>
#include <vector>

#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::ConstString;
using Jy::PureString;

// A view of a std::string's bytes (embedded NULs included).
PureString view(const std::string& s) { return PureString(s.data(), static_cast<std::int32_t>(s.size())); }

const char kEmptyStorage[1] = {0};
const PureString kNull;
// kEmpty points at real storage, so it is empty but not null, while kNull has no data at all.
const PureString kEmpty(kEmptyStorage, 0);

TEST(PureString, NullAndEmptyAreDifferent) {
  const char other[1] = {0};
  const PureString empty2(other, 0);
  EXPECT_TRUE(kNull == kNull);
  EXPECT_FALSE(kNull == kEmpty);
  EXPECT_FALSE(kEmpty == kNull);
  EXPECT_TRUE(kEmpty == empty2);
  // Null orders before empty, and two empty views at different addresses compare equal.
  EXPECT_EQ(kNull.compare(kEmpty), -1);
  EXPECT_EQ(kEmpty.compare(kNull), 1);
  EXPECT_EQ(kEmpty.compare(empty2), 0);
  EXPECT_TRUE(PureString(static_cast<const char*>(nullptr)).isNull());
  EXPECT_EQ(PureString(nullptr, 5).length, 0);  // a null text never has bytes
}

struct OrderCase {
  std::string a, b;
  int expected;
};

TEST(PureString, CompareOrdersSignedBytesThenLength) {
  // \xE9 orders before A because bytes compare as signed chars and it is negative; when one text
  // is a prefix of the other, the shorter comes first.
  const std::vector<OrderCase> cases = {
      {"ab", "abc", -1}, {"abc", "b", -1}, {"abc", "abc", 0},  {"b", "abc", 1},
      {"\xE9", "A", -1}, {"A", "\xE9", 1}, {"abc", "abd", -1}, {"", "a", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(view(c.a).compare(view(c.b)), c.expected);
    EXPECT_EQ(view(c.a) < view(c.b), c.expected < 0);
    EXPECT_EQ(view(c.a) == view(c.b), c.expected == 0);
    EXPECT_EQ(view(c.a) != view(c.b), c.expected != 0);
  }
}

TEST(PureString, CompareIgnoreCaseFoldsOnlyAsciiLetters) {
  // The results for [ and _ against a show that letters fold to uppercase, since A sorts below
  // both; \xE9 and \xC9 stay unfolded and compare as signed bytes, -23 against -55.
  const std::vector<OrderCase> cases = {
      {"Hello", "HELLO", 0}, {"hello", "HELLO", 0}, {"[", "a", 1},     {"_", "a", 1},
      {"\xE9", "A", -1},     {"abc", "ABCD", -1},   {"abd", "ABC", 1}, {"\xE9", "\xC9", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(view(c.a).compareIgnoreCase(c.b.c_str()), c.expected);
  }
  // A null view orders before an empty C string, and an empty view orders after a null pointer.
  EXPECT_EQ(kNull.compareIgnoreCase(""), -1);
  EXPECT_EQ(kEmpty.compareIgnoreCase(nullptr), 1);
}

TEST(PureString, EqualsCString) {
  const std::string abc = "abc";
  EXPECT_TRUE(view(abc) == "abc");
  EXPECT_TRUE(view(abc) != "ab");
  EXPECT_FALSE(view(abc) == "abcd");
  EXPECT_TRUE(kEmpty == "");
  // Null equals only a null pointer, not the empty C string.
  EXPECT_FALSE(kNull == "");
  EXPECT_TRUE(kNull == static_cast<const char*>(nullptr));
}

TEST(PureString, EndsWith) {
  // A null text ends with an empty or a null text, but with no actual character.
  EXPECT_TRUE(kNull.endsWith(kEmpty));
  EXPECT_TRUE(kNull.endsWith(kNull));
  EXPECT_FALSE(kNull.endsWith("a"));
  EXPECT_FALSE(PureString("abc").endsWith("abcd"));
  EXPECT_TRUE(PureString("abc").endsWith(kEmpty));
  EXPECT_TRUE(PureString("abc").endsWith("bc"));
  EXPECT_TRUE(PureString("abc").endsWith("abc"));
  EXPECT_FALSE(PureString("abc").endsWith("ab"));
}

TEST(PureString, FirstIndexOf) {
  EXPECT_EQ(PureString("abcabc").firstIndexOf("cab"), 2);
  EXPECT_EQ(PureString("abcabc").firstIndexOf("abc"), 0);
  EXPECT_EQ(PureString("abcabc").firstIndexOf("bcx"), -1);
  // An empty or null needle is found at 0 in real text, yet searching a null text returns -1 even
  // for an empty needle.
  EXPECT_EQ(PureString("abcabc").firstIndexOf(kEmpty), 0);
  EXPECT_EQ(PureString("abcabc").firstIndexOf(kNull), 0);
  EXPECT_EQ(PureString("ab").firstIndexOf("abc"), -1);
  EXPECT_EQ(kNull.firstIndexOf(kEmpty), -1);
  // After the failed match at 0 the search moves on and finds ab at 1.
  EXPECT_EQ(PureString("aab").firstIndexOf("ab"), 1);
}

// ---------------------------------------------------------------- numbers

struct S32Case {
  std::string text;
  bool is;
  std::int32_t value;
};

TEST(PureString, S32TestsAndConversions) {
  // Leading blanks and one sign are accepted; trailing text, empty text, an embedded NUL, a bare
  // 0x, a doubled sign and 09, which is not valid octal, are refused.
  const std::vector<S32Case> cases = {
      {"12", true, 12},
      {"0x1A", true, 26},
      {"0X1a", true, 26},
      {"010", true, 8},
      {" 7", true, 7},
      {"-5", true, -5},
      {"+5", true, 5},
      {"4294967297", false, 0},  // beyond 32 bits: refused, not wrapped
      {"-2147483648", true, INT32_MIN},
      {"0", true, 0},
      {"", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"0x", false, 0},
      {"abc", false, 0},
      {"09", false, 0},
      {std::string("1\0", 2), false, 0},
      {"--1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(view(c.text).isS32(), c.is);
    if (c.is) {
      EXPECT_EQ(view(c.text).asS32(), c.value);
    } else {
      // For refused text, asS32 fails fatally instead of returning a value.
      EXPECT_FATAL(view(c.text).asS32());
    }
  }
  EXPECT_FALSE(kNull.isS32());
  EXPECT_FATAL(kNull.asS32());
}

TEST(PureString, OtherIntegerKinds) {
  EXPECT_TRUE(PureString("4294967295").isU32());
  EXPECT_EQ(PureString("4294967295").asU32(), 4294967295u);
  EXPECT_EQ(PureString("0xFFFFFFFF").asU32(), 0xFFFFFFFFu);
  EXPECT_FALSE(PureString("-1").isU32());  // the C library would negate it
  EXPECT_FATAL(PureString("-1").asU32());
  EXPECT_EQ(PureString("-9223372036854775808").asS64(), INT64_MIN);
  EXPECT_EQ(PureString("0x7FFFFFFFFFFFFFFF").asS64(), INT64_MAX);
  EXPECT_EQ(PureString("18446744073709551615").asU64(), UINT64_MAX);
  // A leading zero reads the rest as octal: 0777 is 7 * 64 + 7 * 8 + 7 = 511.
  EXPECT_EQ(PureString("0777").asU64(), 511u);
  EXPECT_FALSE(PureString("1e3").isS64());
  EXPECT_FALSE(PureString("").isU64());
  EXPECT_FATAL(PureString("x").asU64());
  EXPECT_FATAL(PureString("12x").asS64());
  EXPECT_FATAL(PureString("").asU32());
}

// Each kind refuses what lies outside its range, whatever the C library
// would have made of it (wrapped low bits, a saturated value, a negation).
TEST(PureString, NumbersOutsideTheirKindsRangeAreRefused) {
  struct Case {
    const char* text;
    bool s32, u32, s64, u64;
  };
  // Unsigned kinds accept a minus sign only in front of zero, so -0 and -0x0 fit every kind.
  const Case cases[] = {
      {"2147483647", true, true, true, true},
      {"2147483648", false, true, true, true},
      {"-2147483648", true, false, true, false},
      {"-2147483649", false, false, true, false},
      {"4294967295", false, true, true, true},
      {"4294967296", false, false, true, true},
      {"4294967387", false, false, true, true},  // 2^32 + 91 would have been 91
      {"0x7FFFFFFF", true, true, true, true},
      {"0xFFFFFFFF", false, true, true, true},
      {"0x100000000", false, false, true, true},
      {"-1", true, false, true, false},
      {"-0", true, true, true, true},
      {" -0x0", true, true, true, true},
      {"\t-5", true, false, true, false},
      {"-18446744073709551615", false, false, false, false},  // strtoull would give 1
      {"9223372036854775807", false, false, true, true},
      {"9223372036854775808", false, false, false, true},
      {"-9223372036854775808", false, false, true, false},
      {"-9223372036854775809", false, false, false, false},
      {"18446744073709551615", false, false, false, true},
      {"18446744073709551616", false, false, false, false},
      {"99999999999999999999", false, false, false, false},
      {"99999999999999999999999", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PureString text(c.text);
    EXPECT_EQ(text.isS32(), c.s32);
    EXPECT_EQ(text.isU32(), c.u32);
    EXPECT_EQ(text.isS64(), c.s64);
    EXPECT_EQ(text.isU64(), c.u64);
    if (c.s32) {
      // Wherever a 32-bit form accepts, its value must agree with the 64-bit form.
      EXPECT_EQ(text.asS32(), text.asS64());
    } else {
      EXPECT_FATAL(text.asS32());
    }
    if (c.u32) {
      EXPECT_EQ(text.asU32(), text.asU64());
    } else {
      EXPECT_FATAL(text.asU32());
    }
    if (!c.s64) {
      EXPECT_FATAL(text.asS64());
    }
    if (!c.u64) {
      EXPECT_FATAL(text.asU64());
    }
  }
  EXPECT_EQ(PureString("-2147483648").asS32(), INT32_MIN);
  EXPECT_EQ(PureString("2147483647").asS32(), INT32_MAX);
  EXPECT_EQ(PureString("0xFFFFFFFF").asU32(), UINT32_MAX);
  EXPECT_EQ(PureString("-0").asU32(), 0u);
  EXPECT_EQ(PureString("-9223372036854775808").asS64(), INT64_MIN);
}

TEST(PureString, FloatsTooLargeAreRefusedTooSmallAreKept) {
  struct Case {
    const char* text;
    bool is;
  };
  // Finite values beyond float's range of about 3.4e38 are refused, as are 1e400 and 0x1p128;
  // values too small for a normal float are kept, and inf and -infinity are accepted.
  const Case cases[] = {
      {"3.4e38", true}, {"-3.4e38", true},   {"1e39", false},    {"-1e39", false},
      {"1e400", false}, {"1e-40", true},     {"-1e-45", true},   {"1e-50", true},
      {"inf", true},    {"-infinity", true}, {"0x1p128", false}, {"0x1p-149", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PureString(c.text).isFloat(), c.is);
    if (!c.is) {
      EXPECT_FATAL(PureString(c.text).asFloat());
    }
  }
  EXPECT_GT(PureString("1e-40").asFloat(), 0.0f);  // a denormal, not zero
  // 1e-50 lies below the smallest denormal, so it converts to zero yet still counts as a float.
  EXPECT_EQ(PureString("1e-50").asFloat(), 0.0f);
}

TEST(PureString, NumberTestsLeaveErrnoAlone) {
  // errno is set beforehand, so the check shows the tests neither clear nor overwrite it, even on
  // an overflowing input.
  errno = EDOM;
  EXPECT_FALSE(PureString("99999999999999999999").isS64());
  EXPECT_TRUE(PureString("12").isS32());
  EXPECT_EQ(errno, EDOM);
}

TEST(PureString, FloatTestsAndConversions) {
  EXPECT_TRUE(PureString("1e3").isFloat());
  EXPECT_FLOAT_EQ(PureString("1e3").asFloat(), 1000.0f);
  EXPECT_TRUE(PureString("-0.5").isFloat());
  EXPECT_FLOAT_EQ(PureString("-0.5").asFloat(), -0.5f);
  EXPECT_FALSE(PureString("1.5f").isFloat());
  EXPECT_FALSE(PureString("1,5").isFloat());  // the C locale's decimal point only
  EXPECT_FALSE(PureString("").isFloat());
  EXPECT_FATAL(PureString("").asFloat());
  EXPECT_FATAL(PureString("1.5f").asFloat());
}

TEST(PureString, LongNumberTextLeavesTheStackBuffer) {
  // At 602 bytes the text does not fit the stack buffer; it must still parse, and a trailing blank
  // must still be refused.
  std::string text(600, '0');
  text += "42";
  EXPECT_TRUE(view(text).isS32());
  EXPECT_EQ(view(text).asS32(), 042);  // leading zero: octal
  text += " ";
  EXPECT_FALSE(view(text).isS32());
}

TEST(PureString, ChopS32) {
  ConstString rest;
  // chopS32 skips leading blanks, reads the number, and sets rest to whatever follows it.
  EXPECT_EQ(PureString("  42,7").chopS32(rest), 42);
  EXPECT_EQ(rest, ",7");
  ConstString self("0x10 rest");
  // The output may be the very string being chopped.
  EXPECT_EQ(self.chopS32(self), 16);
  EXPECT_EQ(self, " rest");
  ConstString all("99");
  EXPECT_EQ(all.chopS32(rest), 99);
  // When the number takes up all the text, rest is empty but not null.
  EXPECT_EQ(rest.length, 0);
  EXPECT_FALSE(rest.isNull());
  // No digits, or empty text, fail fatally.
  EXPECT_FATAL(PureString(",7").chopS32(rest));
  EXPECT_FATAL(kEmpty.chopS32(rest));
  // As asS32: a number beyond 32 bits stops rather than wraps.
  EXPECT_EQ(PureString("-2147483648,").chopS32(rest), INT32_MIN);
  EXPECT_FATAL(PureString("4294967387,").chopS32(rest));
  EXPECT_FATAL(PureString("99999999999999999999").chopS32(rest));
}

TEST(PureString, EChopS32AnswersInsteadOfStopping) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
    const char* rest;
  };
  // On failure echopS32 returns false and leaves both outputs untouched, which the -7 and
  // untouched markers detect; 017 is octal, giving 15.
  const Case cases[] = {
      {"  42,7", true, 42, ",7"},
      {"-0x10 a", true, -16, " a"},
      {"017", true, 15, ""},
      {"2147483647", true, INT32_MAX, ""},
      {"-2147483648x", true, INT32_MIN, "x"},
      {"2147483648", false, 0, nullptr},
      {"-2147483649", false, 0, nullptr},
      {"99999999999999999999", false, 0, nullptr},
      {",7", false, 0, nullptr},
      {"\n", false, 0, nullptr},
      {"", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConstString rest("untouched");
    std::int32_t value = -7;
    EXPECT_EQ(PureString(c.text).echopS32(rest, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -7);
    EXPECT_EQ(rest, c.ok ? c.rest : "untouched");
  }
}

// ---------------------------------------------------------------- parsing and order

TEST(ConstString, RemoveLeadingWhiteSpaceNewlinesAndComments) {
  std::int32_t line = 0;
  ConstString text(" \t# comment\n\nkey");
  // Skips blanks, tabs, newlines and # comments up to the end of their line, adding one to line
  // for each newline passed: two here.
  text.removeLeading_wsnlhc(line);
  EXPECT_EQ(text, "key");
  EXPECT_EQ(line, 2);

  line = 0;
  ConstString onlyComment("# only a comment");
  onlyComment.removeLeading_wsnlhc(line);
  EXPECT_EQ(onlyComment.length, 0);
  // A comment with no newline is consumed to the end without counting a line.
  EXPECT_EQ(line, 0);

  line = 5;
  ConstString stops("\r\n\v x");
  stops.removeLeading_wsnlhc(line);
  EXPECT_EQ(stops, "\v x");  // vertical tab is not white space here
  // \r\n counts as a single line, so line goes from 5 to 6.
  EXPECT_EQ(line, 6);
}

struct PathCase {
  const char* a;
  const char* b;
  int expected;
};

TEST(PathOrder, DirectoryThenExtensionThenName) {
  const std::vector<PathCase> cases = {
      {"a/x.png", "b/a.png", -1},  // directory first
      {"d/z.dds", "d/a.png", -1},  // extension before name
      {"d/a.png", "d/b.png", -1},  // then name
      {"d/x.png", "d/x", -1},      // "/x" is the extension part of "d/x"
      {"d/a.png", "d/a.png", 0},   //
      {"/file", "file", -1},       // same empty directory; rest "/file" vs "file"
      {"x\\a.b", "x/a.b", 1},      // either separator; "\\" > "/"
      {"a.tar.gz", "b.zip", -1},   // last "." splits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Jy::directoryExtensionFilenameCompare(c.a, c.b), c.expected);
    // Swapping the arguments must negate the result.
    EXPECT_EQ(Jy::directoryExtensionFilenameCompare(c.b, c.a), -c.expected);
  }
}

TEST(PureString, HashcodeFast) {
  // A null view and an empty view hash alike, since neither has bytes.
  EXPECT_EQ(kEmpty.hashcode_fast(), 0xAF09D5DDu);
  EXPECT_EQ(kNull.hashcode_fast(), 0xAF09D5DDu);
  EXPECT_EQ(PureString("abc").hashcode_fast(), 0xA14DA293u);
  EXPECT_NE(PureString("abd").hashcode_fast(), PureString("abc").hashcode_fast());
}

// ---------------------------------------------------------------- owned text

TEST(String, KeepsNullEmptyAndText) {
  Jy::String null;
  EXPECT_TRUE(null.isNull());
  Jy::String empty(kEmpty);
  EXPECT_FALSE(empty.isNull());
  EXPECT_EQ(empty.length, 0);
  // Even an empty copy gets storage of its own, which keeps it non-null.
  EXPECT_NE(empty.data, kEmpty.data);  // a copy of its own
  Jy::String copyOfEmpty(empty);
  EXPECT_FALSE(copyOfEmpty.isNull());
  Jy::String copyOfNull(null);
  EXPECT_TRUE(copyOfNull.isNull());
  Jy::String fromNullCString(static_cast<const char*>(nullptr));
  EXPECT_TRUE(fromNullCString.isNull());

  Jy::String text("abc");
  text.set(nullptr, 7);  // a null text has no bytes, whatever count is passed
  EXPECT_TRUE(text.isNull());
  EXPECT_EQ(text.length, 0);
}

TEST(String, SetFromItsOwnText) {
  Jy::String s("hello world");
  // The source lies inside the string's own buffer, and the result must still be world.
  s.set(s.data + 6, 5);
  EXPECT_EQ(s, "world");
  s = PureString(s);
  EXPECT_EQ(s, "world");
  // Appending a string to itself doubles it.
  s += s;
  EXPECT_EQ(s, "worldworld");
}

TEST(String, Append) {
  Jy::String s;
  s += kEmpty;
  EXPECT_TRUE(s.isNull());  // appending nothing changes nothing
  s += "ab";
  s += 'c';
  EXPECT_EQ(s, "abc");
  // After the move, s can still be assigned a new value.
  Jy::String moved(std::move(s));
  EXPECT_EQ(moved, "abc");
  s = "x";
  EXPECT_EQ(s, "x");
}

TEST(String, RepeatedAppendsMoveTheTextOnlyAFewTimes) {
  // A text that keeps growing (a parser's message list) must not be copied on
  // every append: the buffer grows geometrically.
  Jy::String s("start");
  std::string expected = "start";
  const char* buffer = s.data;
  int moves = 0;
  for (int i = 0; i < 100000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    s += c;
    expected += c;
    if (s.data != buffer) {
      ++moves;
      buffer = s.data;
    }
  }
  // Doubling from 5 bytes would pass 100005 after 15 moves, whereas a copy on every append would
  // give about 100000.
  EXPECT_LE(moves, 20);
  EXPECT_EQ(std::string(s.data, static_cast<std::size_t>(s.length)), expected);
  // Appending a text to itself, in place and while growing.
  Jy::String twice("ab");
  twice += twice;
  twice += twice;
  EXPECT_EQ(twice, "abababab");
  // A copy is exact, and appending to it leaves the original alone.
  Jy::String copy = s;
  copy += "!";
  // The copy is exactly one byte longer, and the original keeps its text.
  EXPECT_EQ(copy.length, s.length + 1);
  EXPECT_EQ(std::string(s.data, static_cast<std::size_t>(s.length)), expected);
}

TEST(String, SetTerminatedKeepsANulPastTheLength) {
  Jy::String s;
  s.setTerminated("name");
  EXPECT_EQ(s.length, 4);
  // setTerminated stores a NUL after the length, so data can be passed on as a C string.
  EXPECT_EQ(s.data[4], '\0');
  EXPECT_STREQ(s.data, "name");
}

// ---------------------------------------------------------------- fixed capacity

TEST(EmbeddedString, CutsAtCapacity) {
  // Text longer than the capacity of 4 is cut to its first four bytes.
  Jy::EmbeddedString<4> s(PureString("abcdef"));
  EXPECT_EQ(s.length, 4);
  EXPECT_EQ(s, "abcd");
  Jy::EmbeddedString<4> copy(s);
  EXPECT_EQ(copy, "abcd");
  copy.set(PureString("xy"));
  EXPECT_EQ(copy, "xy");
  s = copy;
  EXPECT_EQ(s.view(), "xy");
}

TEST(StaticString, ViewsTheCallersBuffer) {
  char buffer[8];
  Jy::StaticString s(buffer, 8);
  EXPECT_EQ(s.data, buffer);
  EXPECT_EQ(s.length, 8);
  // A negative length is clamped to zero.
  Jy::StaticString negative(buffer, -1);
  EXPECT_EQ(negative.length, 0);
}

TEST(StringZeroTerminator, ReusesATerminatedViewOtherwiseCopies) {
  const char text[] = "abc";
  Jy::StringZeroTerminator<256> withNul(PureString(text, 4));
  // When the view's last byte is already a NUL, result points at the caller's text; otherwise the
  // text is copied and terminated.
  EXPECT_EQ(withNul.result, text);
  Jy::StringZeroTerminator<256> withoutNul(PureString(text, 3));
  EXPECT_NE(withoutNul.result, text);
  EXPECT_STREQ(withoutNul.result, "abc");
  Jy::StringZeroTerminator<256> null(kNull);
  // A null view gives an empty C string.
  EXPECT_STREQ(null.result, "");
  const std::string longText(300, 'q');
  Jy::StringZeroTerminator<256> onHeap(view(longText));
  EXPECT_FALSE(onHeap.storage.isInline());
  // 300 bytes plus the NUL exceed the 256 inline bytes, so storage moves to the heap with a
  // capacity of 301.
  EXPECT_EQ(onHeap.storage.capacity(), 301);
  EXPECT_EQ(std::string(onHeap.result), longText);
}

TEST(EmbeddedOrAllocatedBuffer, SwitchesBetweenInlineAndHeap) {
  Jy::EmbeddedOrAllocatedBuffer<char, 16> b;
  EXPECT_TRUE(b.isInline());
  // Up to 16 elements stay inline; 17 goes to the heap, and a later small request returns to the
  // inline buffer.
  b.allocate(16);
  EXPECT_TRUE(b.isInline());
  b.allocate(17);
  EXPECT_FALSE(b.isInline());
  EXPECT_EQ(b.capacity(), 17);
  b.buffer[16] = 'x';
  b.allocate(3);
  EXPECT_TRUE(b.isInline());
  // A negative size fails fatally.
  EXPECT_FATAL(b.allocate(-1));
}

// ---------------------------------------------------------------- printing

struct PrintCase {
  const char* name;
  std::int32_t width;
  std::int32_t alignment;
  std::string expected;
};

// Names each parameter in gtest output by its case name.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class FstringPrint : public ::testing::TestWithParam<PrintCase> {};

TEST_P(FstringPrint, PadsWithSpaces) {
  const PrintCase& c = GetParam();
  JyTest::RecordingOutputStream out;
  // print writes one byte per character, while printUcs2 writes a 16-bit unit per character, which
  // units() reads back.
  Jy::fstring("ab", c.width, c.alignment).print(out);
  EXPECT_EQ(out.bytes, c.expected);

  JyTest::RecordingOutputStream wide;
  Jy::fstring("ab", c.width, c.alignment).printUcs2(wide);
  EXPECT_EQ(wide.units(), std::u16string(c.expected.begin(), c.expected.end()));

  JyTest::RecordingOutputStream target;
  Jy::BufferedOutputStream buffered;
  buffered.target = &target;
  // With only 4 bytes of buffer the output cannot all stay in it; whatever is left in the buffer
  // at the end is written to target by hand, and target must then hold the whole text.
  buffered.allocateBuffer(4);
  Jy::fstring("ab", c.width, c.alignment).printUcs2(buffered);
  target.writeSafe(buffered.buffer, buffered.used);
  EXPECT_EQ(target.units(), std::u16string(c.expected.begin(), c.expected.end()));
}

// A negative width prints the text unpadded, a width under its length does not cut it, alignment 0
// pads on the right and 1 on the left, and alignment 2 prints nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FstringPrint,
                         ::testing::Values(PrintCase{"noWidth", -1, 1, "ab"},
                                           PrintCase{"left", 5, 0, "ab   "},
                                           PrintCase{"right", 5, 1, "   ab"}, PrintCase{"narrow", 1, 1, "ab"},
                                           PrintCase{"badAlignment", 5, 2, ""}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Fstring, FromEveryTextKind) {
  Jy::EmbeddedString<8> e(PureString("emb"));
  Jy::String s("own");
  JyTest::RecordingOutputStream out;
  Jy::fstring(e).print(out);
  Jy::fstring(s).print(out);
  Jy::fstring("c").print(out);
  // A null C string prints nothing.
  Jy::fstring(static_cast<const char*>(nullptr)).print(out);
  EXPECT_EQ(out.bytes, "embownc");
}

}  // namespace

#include "jy/containers/DynamicArray.h"

namespace {

TEST(StringInArrays, GrowthRelocatesTextWithoutCopying) {
  Jy::DynamicArray<Jy::String> names;
  names.add(Jy::String("alpha"));
  const char* first = names[0].data;
  for (int i = 0; i < 40; ++i) names.add(Jy::String("x"));
  // Growth moves each String without copying its text, so the first element's data pointer is
  // unchanged after 40 more adds.
  EXPECT_EQ(names[0].data, first);
  EXPECT_TRUE(names[0] == Jy::PureString("alpha", 5));
}

}  // namespace
