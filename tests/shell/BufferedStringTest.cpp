/*
 * Tests BufferedString and BufferedUcs2, whose characters live in pooled, share-counted
 * cStringBuffer objects from gStringBufferHolder. Copies point at the same buffer and raise
 * mShareCount. A write to a shared buffer first moves the writer to a buffer of its own, while a
 * buffer held alone is reused, or grown in place when it has room. Buffers come in size classes,
 * and dropped ones return to the holder's free count for their class. BufferedUcs2 adds UTF-8
 * decoding, and both format through the engine formatter.
 */
#include "shell/BufferedString.h"

#include <string>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Maps a null text to "<null>" so null and empty stay distinct in the expectations.
std::string text(const Jy::PureString& s) { return s.data ? std::string(s.data, s.length) : "<null>"; }
std::u16string units(const Jy::PureUcs2& s) {
  return s.data ? std::u16string(reinterpret_cast<const char16_t*>(s.data), s.length) : u"<null>";
}

class BufferedStringTest : public ::testing::Test {
 protected:
  // Runs before each test; the pool test still drains whatever free buffers earlier tests left.
  void SetUp() override { gStringBufferHolder.Init(); }
};

TEST_F(BufferedStringTest, CopiesShareTheBufferUntilOneWrites) {
  BufferedString first(Jy::PureString("score"));
  BufferedString copy(first);
  EXPECT_EQ(copy.data, first.data);
  // Both strings hold the one buffer, so it is counted twice.
  EXPECT_EQ(first.buffer()->mShareCount, 2);

  // Appending to a shared buffer copies it first, so first keeps its text and its buffer drops
  // back to one holder.
  copy += Jy::PureString(": 100");
  EXPECT_EQ(text(first), "score");
  EXPECT_EQ(text(copy), "score: 100");
  EXPECT_NE(copy.buffer(), first.buffer());
  EXPECT_EQ(first.buffer()->mShareCount, 1);

  BufferedString assigned;
  // Assignment shares as well, and the write through assigned again leaves first alone.
  assigned = first;
  assigned += '!';
  EXPECT_EQ(text(first), "score");
  EXPECT_EQ(text(assigned), "score!");
}

TEST_F(BufferedStringTest, AnUnsharedBufferWithRoomGrowsInPlace) {
  BufferedString s(Jy::PureString("ab"));
  const char* before = s.data;
  s += Jy::PureString("cd");
  s += 'e';
  EXPECT_EQ(s.data, before);
  EXPECT_EQ(text(s), "abcde");
  // Past the 64-byte class it moves to a larger buffer, keeping the text.
  const std::string longer(70, 'x');
  s += Jy::PureString(longer.c_str());
  EXPECT_EQ(text(s), "abcde" + longer);
  // 5 + 70 = 75 characters exceed the 64-byte class, so the next class, 128, is taken.
  EXPECT_EQ(s.buffer()->mCapacity, 128);
}

TEST_F(BufferedStringTest, AppendingItselfDoublesTheText) {
  BufferedString s(Jy::PureString("ab"));
  s += s;
  EXPECT_EQ(text(s), "abab");
  std::string big(40, 'q');
  BufferedString t(Jy::PureString(big.c_str()));
  t += t;  // needs a larger buffer: the old characters are copied first
  EXPECT_EQ(text(t), big + big);
}

TEST_F(BufferedStringTest, NullEmptyAndAppendingNothing) {
  BufferedString s;
  EXPECT_TRUE(s.isNull());
  // Appending empty or null text to a null string leaves it null, whereas set with a non-null
  // pointer and length 0 gives an empty, non-null text.
  s += Jy::PureString("");
  s += Jy::PureString();
  EXPECT_TRUE(s.isNull());
  s.set("", 0);
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.length, 0);
  s += Jy::PureString("x");
  EXPECT_EQ(text(s), "x");
  // A null pointer makes the string null again and drops its buffer, whatever the length.
  s.set(nullptr, 5);
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(s.buffer(), nullptr);
}

TEST_F(BufferedStringTest, ASetFromItsOwnCharactersKeepsThem) {
  BufferedString s(Jy::PureString("hello world"));
  // The source lies inside the string's own buffer, yet the characters survive: "hello world"
  // becomes "world".
  s.set(s.data + 6, 5);
  EXPECT_EQ(text(s), "world");
}

TEST_F(BufferedStringTest, DroppedBuffersReturnToThePool) {
  // Start from an empty smallest class, whatever earlier tests left there.
  std::vector<cStringBuffer*> held;
  while (gStringBufferHolder.FreeCount(0) > 0) held.push_back(gStringBufferHolder.Allocate(1));
  const std::int32_t before = gStringBufferHolder.FreeCount(0);
  {
    BufferedString a(Jy::PureString("a"));
    BufferedString b(a);
    BufferedUcs2 c;
    c.set("xyz", 3);
  }
  // a and b share one buffer and c has another, so two buffers return to class 0 when the scope
  // closes.
  EXPECT_EQ(gStringBufferHolder.FreeCount(0), before + 2);
  // The next text of that class takes one of them.
  BufferedString again(Jy::PureString("again"));
  EXPECT_EQ(gStringBufferHolder.FreeCount(0), before + 1);
  for (cStringBuffer* buffer : held) gStringBufferHolder.Free(buffer);
}

TEST_F(BufferedStringTest, Utf8DecodesOneUnitPerCharacter) {
  BufferedUcs2 s;
  s.set("\xE2\x82\xAC\xC3\xA9\xC3\xBC", 7);  // euro sign, e acute, u umlaut
  EXPECT_EQ(s.length, 3);
  EXPECT_EQ(units(s), u"\u20AC\u00E9\u00FC");

  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  // An embedded zero byte decodes like any other character, since lengths come from the size and
  // not from a terminator.
  const Case cases[] = {
      {"abc", u"abc"},
      {"a\xE2\x82", u"a\uFFFD"},          // cut off by the end
      {"\xF0\x9F\x98\x80!", u"\uF600!"},  // beyond 16 bits: the low 16 bits
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    s.set(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    EXPECT_EQ(units(s), c.expected) << c.bytes;
    // countUtf8Characters must agree with the decoded length in every case; the cut-off sequence
    // counts as one character.
    EXPECT_EQ(BufferedUcs2::countUtf8Characters(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size())),
              static_cast<std::int32_t>(c.expected.size()));
  }
  s.set(static_cast<const char*>(nullptr), 4);
  EXPECT_TRUE(s.isNull());
  // A zero length also gives null here, unlike BufferedString's set("", 0), which gives empty.
  s.set("abc", 0);
  EXPECT_TRUE(s.isNull());
}

TEST_F(BufferedStringTest, Utf8ReusesABufferItHoldsAlone) {
  BufferedUcs2 s;
  s.set("hello", 5);
  cStringBuffer* held = s.buffer();
  s.set("bye", 3);
  // Held alone, the same buffer is decoded into again.
  EXPECT_EQ(s.buffer(), held);
  EXPECT_EQ(units(s), u"bye");

  BufferedUcs2 copy(s);
  // Shared with copy, so set takes a new buffer and copy keeps "bye".
  s.set("new", 3);
  EXPECT_NE(s.buffer(), held);
  EXPECT_EQ(units(copy), u"bye");
  EXPECT_EQ(units(s), u"new");
}

TEST_F(BufferedStringTest, Utf8FromItsOwnBufferIsDecodedIntoAFreshOne) {
  BufferedUcs2 s;
  s.set("abcdef", 6);
  // Someone views the buffer's bytes as 8-bit text: "a\0b\0c\0".
  const char* bytes = reinterpret_cast<const char*>(s.data);
  // The bytes point into s's own buffer, so six bytes decode into a new buffer as six units.
  s.set(bytes, 6);
  EXPECT_EQ(units(s), std::u16string(u"a\0b\0c\0", 6));
}

TEST_F(BufferedStringTest, Ucs2CopiesShareAndSetLeavesTheOthers) {
  const std::uint16_t hello[] = {'h', 'i'};
  BufferedUcs2 a;
  a.set(hello, 2);
  BufferedUcs2 b = a;
  EXPECT_EQ(b.data, a.data);
  const std::uint16_t other[] = {'y', 'o', '!'};
  b.set(other, 3);
  EXPECT_EQ(units(a), u"hi");
  EXPECT_EQ(units(b), u"yo!");
}

TEST_F(BufferedStringTest, FormatsWithTheEngineFormatter) {
  BufferedString s;
  const int points = 1500;
  const Jy::PureString name("Ann");
  // Each %n takes the next parameter in order.
  s.format("%n scored %n", name, points);
  EXPECT_EQ(text(s), "Ann scored 1500");
  // Its own text as a parameter: formatted before the buffer is touched.
  s.format("[%n]", s);
  EXPECT_EQ(text(s), "[Ann scored 1500]");
  const std::int64_t big = 5000000000;
  // %2 and %1 pick parameters by number, so the 64-bit value comes first.
  s.format("%2%%1", name, big);  // "%2%" is closed, then "%1"
  EXPECT_EQ(text(s), "5000000000Ann");
}

TEST_F(BufferedStringTest, FormattingReusesABufferItHoldsAlone) {
  BufferedString s;
  const int n = 7;
  s.format("value %n", n);
  cStringBuffer* held = s.buffer();
  s.format("v%n", n);
  // Held alone, the same buffer is formatted into; once copied, format takes a new buffer and the
  // copy keeps "v7".
  EXPECT_EQ(s.buffer(), held);
  BufferedString copy(s);
  s.format("w%n", n);
  EXPECT_NE(s.buffer(), held);
  EXPECT_EQ(text(copy), "v7");
  EXPECT_EQ(text(s), "w7");
}

TEST_F(BufferedStringTest, LongFormattedTextsLeaveTheInlinePart) {
  const std::string big(3000, 'z');
  const Jy::PureString bigText(big.c_str());
  BufferedString s;
  s.format("<%n>", bigText);
  EXPECT_EQ(text(s), "<" + big + ">");
  BufferedUcs2 u;
  u.format("<%n>", bigText);
  // 3000 z characters plus the two angle brackets.
  EXPECT_EQ(u.length, 3002);
  EXPECT_EQ(u.data[0], u'<');
  EXPECT_EQ(u.data[3001], u'>');
}

TEST_F(BufferedStringTest, Ucs2FormatsFromUtf8AndUtf16Patterns) {
  BufferedUcs2 s;
  const Jy::fs64 score(1234567);
  // The UTF-8 prefix decodes to a single unit ahead of the number.
  s.format("\xE2\x82\xAC%n", score);
  EXPECT_EQ(units(s), u"\u20AC1234567");

  const std::uint16_t pattern[] = {'%', 'n', ' ', 0x00E9};
  const BufferedUcs2 name(Jy::PureUcs2(pattern, 2));  // not a name, just a UTF-16 text: "%n"
  // The parameter's own "%n" is inserted literally, not formatted again.
  s.format(Jy::PureUcs2(pattern, 4), name);
  EXPECT_EQ(units(s), u"%n \u00E9");

  // A pattern that is not UTF-8 gives the empty text.
  s.format("\xC3(%n", score);
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.length, 0);
}

}  // namespace
