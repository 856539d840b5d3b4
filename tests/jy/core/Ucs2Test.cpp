/*
 * Checks the 16-bit unit string types from Jy/core/Ucs2.h. PureUcs2 is a non-owning view, tested
 * for equality, ordering and number parsing. PureStaticUcs2 upper-cases in place, Ucs2 owns text
 * built from UTF-8, EmbeddedUcs2 has a fixed capacity and StaticUcs2 views a caller's buffer.
 * fucs2 prints into recording streams. The helpers view and units convert between std::u16string
 * and a view, so expectations can be written as u"" literals. Outcomes that must stop the program
 * are checked with EXPECT_FATAL.
 */
#include "jy/core/Ucs2.h"

#include <string>
#include <vector>

#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::PureUcs2;

// Wraps the string's own storage without copying, so the view is valid only while s lives.
// char16_t and uint16_t units are reinterpreted as the same 16-bit values.
PureUcs2 view(const std::u16string& s) {
  return PureUcs2(reinterpret_cast<const std::uint16_t*>(s.data()), static_cast<std::int32_t>(s.size()));
}

// A null view maps to an empty string, so units cannot tell null from empty; tests that need the
// difference call isNull directly.
std::u16string units(const PureUcs2& v) {
  return v.isNull() ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(v.data), v.length);
}

// Equality treats a null view and an empty one as different, yet compare ranks them equal in both
// directions, so ordering alone cannot separate them.
TEST(PureUcs2, EqualityTellsNullFromEmptyButOrderDoesNot) {
  // Gives the empty view a real pointer; with length 0 its single unit is never read.
  const std::uint16_t storage[1] = {0};
  const PureUcs2 null;
  const PureUcs2 empty(storage, 0);
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null != empty);
  EXPECT_EQ(null.compare(empty), 0);
  EXPECT_EQ(empty.compare(null), 0);
  EXPECT_TRUE(null == PureUcs2());
}

TEST(PureUcs2, OrderIsUnsignedUnitsThenLength) {
  const std::vector<std::tuple<std::u16string, std::u16string, int>> cases = {
      {u"ab", u"abc", -1},       {u"abc", u"b", -1}, {u"\u00E9", u"z", 1},
      {u"\uFFFF", u"\u0100", 1}, {u"ab", u"ab", 0},
  };
  // Each case is also checked reversed and through <, > and ==, so compare and the operators must
  // agree in sign.
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(view(a).compare(view(b)), expected);
    EXPECT_EQ(view(b).compare(view(a)), -expected);
    EXPECT_EQ(view(a) < view(b), expected < 0);
    EXPECT_EQ(view(a) > view(b), expected > 0);
    EXPECT_EQ(view(a) == view(b), expected == 0);
  }
}

// Empty and null both give 0; a "0x" prefix selects hex and a leading '-' is accepted down to
// INT32_MIN.
TEST(PureUcs2, NumberConversions) {
  EXPECT_EQ(view(u"").asS32(), 0);
  EXPECT_EQ(PureUcs2().asS32(), 0);
  EXPECT_EQ(view(u"0x10").asS32(), 16);
  EXPECT_EQ(view(u"-12").asS32(), -12);
  EXPECT_EQ(view(u"-2147483648").asS32(), INT32_MIN);
  EXPECT_EQ(view(u"0x7FFFFFFF").asS32(), INT32_MAX);
  // Beyond 32 bits stops rather than wraps; a float too large stops, one too
  // small narrows to the nearest.
  EXPECT_FATAL(view(u"4294967297").asS32());
  // One past INT32_MAX must stop rather than come back as INT32_MIN.
  EXPECT_FATAL(view(u"2147483648").asS32());
  EXPECT_FATAL(view(u"99999999999999999999").asS32());
  EXPECT_FATAL(view(u"1e39").asFloat());
  EXPECT_FATAL(view(u"1e400").asFloat());
  // 1e-40 still yields a positive value and 1e-400 yields exactly zero; only overflow is fatal.
  EXPECT_GT(view(u"1e-40").asFloat(), 0.0f);
  EXPECT_EQ(view(u"1e-400").asFloat(), 0.0f);
  EXPECT_FLOAT_EQ(view(u"2.5").asFloat(), 2.5f);
  EXPECT_FLOAT_EQ(view(u"").asFloat(), 0.0f);
  // A trailing space, a non-ASCII unit or trailing letters make the whole conversion fatal; no
  // prefix is parsed.
  EXPECT_FATAL(view(u"12 ").asS32());
  EXPECT_FATAL(view(u"\u00E9").asS32());
  EXPECT_FATAL(view(u"1\u00E9").asFloat());
  EXPECT_FATAL(view(u"2.5x").asFloat());
  // 700 leading zeros and then 7 still give 7, so length alone does not make text unparseable.
  const std::u16string longText = std::u16string(700, u'0') + u"7";
  EXPECT_EQ(view(longText).asS32(), 7);
}

// Only 'a' to 'z' change; the accented unit and U+4E2D stay. The view writes through to text's own
// storage, which is why text itself is compared.
TEST(PureStaticUcs2, UpperCasesOnlyAsciiLetters) {
  std::u16string text = u"abc-\u00E9z\u4E2D";
  Jy::PureStaticUcs2 s(reinterpret_cast<std::uint16_t*>(text.data()), static_cast<std::int32_t>(text.size()));
  s.toUpperCase();
  EXPECT_EQ(text, u"ABC-\u00E9Z\u4E2D");
}

// ---------------------------------------------------------------- owned text

TEST(Ucs2, SetFromUtf8) {
  // Six bytes become five units: the expectation shows the two-byte sequence yielding the single
  // unit U+00E9.
  Jy::Ucs2 s;
  ASSERT_TRUE(s.set("h\xC3\xA9llo", 6));
  EXPECT_EQ(units(s), u"h\u00E9llo");
  EXPECT_EQ(s.length, 5);

  // A character above U+FFFF or a malformed sequence keeps the old text.
  EXPECT_FALSE(s.set("\xF0\x9F\x98\x80", 4));
  EXPECT_EQ(units(s), u"h\u00E9llo");
  // An overlong pair and a sequence cut short at the end also return false, and the earlier text
  // stays.
  EXPECT_FALSE(s.set("ok\xC0\x80", 4));
  EXPECT_FALSE(s.set("ok\xC3", 3));
  EXPECT_EQ(units(s), u"h\u00E9llo");

  // A null pointer makes the string null whatever length is given, and counts as success.
  EXPECT_TRUE(s.set(static_cast<const char*>(nullptr), 3));
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(s.length, 0);

  // Empty non-null input gives an empty string that is not null, unlike the case above.
  EXPECT_TRUE(s.set("", 0));
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.length, 0);

  EXPECT_TRUE(s.set("\xE2\x82\xAC\xED\xA0\x80", 6));  // surrogates pass as units
  EXPECT_EQ(units(s), std::u16string({u'\u20AC', static_cast<char16_t>(0xD800)}));
}

TEST(Ucs2, CopiesAndAllocation) {
  Jy::Ucs2 null;
  Jy::Ucs2 copyOfNull(null);
  EXPECT_TRUE(copyOfNull.isNull());
  const std::u16string text = u"abc";
  // Building from a view copies the units into storage of its own, so the data pointers differ.
  Jy::Ucs2 a(view(text));
  EXPECT_NE(a.data, view(text).data);
  Jy::Ucs2 b(a);
  EXPECT_EQ(b, a);
  // Setting from a pointer into b's own buffer must still give "bc", so the copy has to cope with
  // a source that overlaps its destination.
  b.set(b.data + 1, 2);  // from its own units
  EXPECT_EQ(units(b), u"bc");
  // allocate sets length to the requested count; a count of 0 still leaves the string non-null,
  // and a negative count is fatal.
  b.allocate(4);
  EXPECT_EQ(b.length, 4);
  EXPECT_FALSE(b.isNull());
  b.allocate(0);
  EXPECT_FALSE(b.isNull());
  EXPECT_FATAL(b.allocate(-1));
  // The moved-to object holds the units; the state left in a is not checked.
  Jy::Ucs2 moved(std::move(a));
  EXPECT_EQ(units(moved), u"abc");
}

// ---------------------------------------------------------------- fixed capacity

TEST(EmbeddedUcs2, SetAsUtf8CutsAtCapacity) {
  // With capacity 3, longer input is cut to the first three units instead of failing.
  Jy::EmbeddedUcs2<3> e;
  e.setAsUtf8("abcdef", 6);
  EXPECT_EQ(units(e.view()), u"abc");
  // Unlike Ucs2::set, a four-byte sequence is not rejected here; it is stored as one unit.
  e.setAsUtf8("\xF0\x9F\x98\x80", 4);
  EXPECT_EQ(units(e.view()), u"\uF600");  // low 16 bits of U+1F600
  // A zero length and a null pointer both give length 0.
  e.setAsUtf8("x", 0);
  EXPECT_EQ(e.length, 0);
  e.setAsUtf8(nullptr, 5);
  EXPECT_EQ(e.length, 0);
}

TEST(EmbeddedUcs2, SetAsUtf8NeverReadsPastItsBytes) {
  // Exactly the bytes, so ASan sees any read past the end.
  for (const std::string& bytes : {std::string("a\xE2\x82"), std::string("\xF0"), std::string("ab\xC3")}) {
    // Each input ends inside a multi-byte sequence. Decoding must stop at the vector's end and
    // leave 0xFFFD as the last unit.
    std::vector<char> exact(bytes.begin(), bytes.end());
    Jy::EmbeddedUcs2<8> e;
    e.setAsUtf8(exact.data(), static_cast<std::int32_t>(exact.size()));
    ASSERT_GE(e.length, 1);
    EXPECT_EQ(e.data[e.length - 1], 0xFFFD);
  }
}

TEST(EmbeddedUcs2, CopyAndSetStayWithinCapacity) {
  // With capacity 2, set from a longer view keeps the first two units, and the copy constructor
  // keeps the same two.
  Jy::EmbeddedUcs2<2> e;
  const std::u16string text = u"wxyz";
  e.set(view(text));
  EXPECT_EQ(units(e.view()), u"wx");
  Jy::EmbeddedUcs2<2> copy(e);
  EXPECT_TRUE(copy == view(u"wx"));
}

TEST(StaticUcs2, ViewsTheCallersBuffer) {
  std::uint16_t buffer[4];
  // The whole given count becomes the length, and view points at the buffer itself rather than a
  // copy.
  Jy::StaticUcs2 s(buffer, 4);
  EXPECT_EQ(s.length, 4);
  EXPECT_EQ(s.view().data, buffer);
}

// ---------------------------------------------------------------- printing

TEST(Fucs2, PrintsTo8BitOutput) {
  const std::u16string text = u"a\u00E9";
  JyTest::RecordingOutputStream plain;
  // With no width given, the unit 0xE9 comes out as '*'; the forms with width arguments write it
  // as the byte 0xE9.
  Jy::fucs2(view(text)).print(plain);
  EXPECT_EQ(plain.bytes, "a*");

  JyTest::RecordingOutputStream right;
  // Width 4 with 1 pads two spaces on the left. Width 3 with 0 pads on the right. A third argument
  // of 7 produces no output at all.
  Jy::fucs2(view(text), 4, 1).print(right);
  EXPECT_EQ(right.bytes, "  a\xE9");

  JyTest::RecordingOutputStream left;
  Jy::fucs2(view(text), 3, 0).print(left);
  EXPECT_EQ(left.bytes, "a\xE9 ");

  JyTest::RecordingOutputStream none;
  Jy::fucs2(view(text), 4, 7).print(none);
  EXPECT_EQ(none.bytes, "");

  // 300 units are written in pieces of at most 128: 128 + 128 + 44 = 300.
  const std::u16string longText(300, u'q');
  JyTest::RecordingOutputStream blocks;
  Jy::fucs2(view(longText)).print(blocks);
  EXPECT_EQ(blocks.writes, (std::vector<std::int32_t>{128, 128, 44}));
}

TEST(Fucs2, PrintsUtf16OutputUnpadded) {
  // printUcs2 writes the units themselves, unconverted, including U+4E2D.
  const std::u16string text = u"a\u00E9\u4E2D";
  JyTest::RecordingOutputStream out;
  Jy::fucs2(view(text)).printUcs2(out);
  EXPECT_EQ(out.units(), text);

  // A buffer of 4 is smaller than three two-byte units. After the used part left in the buffer is
  // written out by hand, the target must hold the whole text in order.
  JyTest::RecordingOutputStream target;
  Jy::BufferedOutputStream buffered;
  buffered.target = &target;
  buffered.allocateBuffer(4);
  Jy::fucs2(view(text)).printUcs2(buffered);
  target.writeSafe(buffered.buffer, buffered.used);
  EXPECT_EQ(target.units(), text);

  // Giving printUcs2 any width, even 0, stops the program.
  EXPECT_FATAL(Jy::fucs2(view(text), 0).printUcs2(out));
  EXPECT_FATAL(Jy::fucs2(view(text), 5).printUcs2(buffered));
}

}  // namespace
