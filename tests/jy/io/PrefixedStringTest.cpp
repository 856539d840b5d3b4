#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::CountingErrorHandler;
using JyTest::ScriptedSource;

std::string u32le(std::uint32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

std::string text(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST(PrefixedStrings, ReadOneByteLengthIntoTheCallersBuffer) {
  const std::string data = std::string(1, '\x03') + "abc" + std::string(1, '\x05') + "xy";
  Jy::MemoryInputStream s(data.data(), static_cast<std::int32_t>(data.size()));
  char buffer[255];
  Jy::StaticString t(buffer, 255);
  ASSERT_TRUE(s.read_1l(t));
  EXPECT_EQ(t, "abc");
  // Five announced, two there: only the two count as text.
  EXPECT_FALSE(s.read_1l(t));
  EXPECT_EQ(t, "xy");
  EXPECT_FALSE(s.read_1l(t));
  EXPECT_EQ(t.length, 0);
}

TEST(PrefixedStrings, OneByteLengthsIntoInternedStrings) {
  const std::string long255 = text(255);
  const std::string data = std::string(1, '\xFF') + long255 + std::string(1, '\0') + std::string(1, '\xFF') +
                           std::string(1, '\xFE') + text(254) + std::string(1, '\x02') + "hi";
  // Through a trickling source the texts straddle the window.
  ScriptedSource s(data, 5);
  s.allocateBuffer_(100);
  Jy::IString a;
  s.fread_1l(a);  // 255 is a length here
  EXPECT_EQ(a, Jy::PureString(long255.data(), 255));
  s.fread_1l(a);
  EXPECT_FALSE(a.isNull());
  EXPECT_EQ(a.length(), 0);
  Jy::IString b("before");
  s.fread_1ln(b);  // and the null marker here
  EXPECT_TRUE(b.isNull());
  s.fread_1ln(b);
  EXPECT_EQ(b.length(), 254);
  s.fread_1ln(b);
  EXPECT_EQ(b, "hi");

  const std::string shortText = std::string(1, '\x04') + "ab";
  for (int form = 0; form < 2; ++form) {
    Jy::MemoryInputStream m(shortText.data(), 3);
    CountingErrorHandler handler;
    m.errorHandler = &handler;
    Jy::IString c;
    if (form == 0) {
      EXPECT_FATAL(m.fread_1l(c));
    } else {
      EXPECT_FATAL(m.fread_1ln(c));
    }
    EXPECT_EQ(handler.calls, 1);
  }
}

TEST(PrefixedStrings, FourByteLengths) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{1024}, size_t{1025}, size_t{70000}}) {
    const std::string data = u32le(static_cast<std::uint32_t>(n)) + text(n) + u32le(0xFFFFFFFFu) +
                             u32le(static_cast<std::uint32_t>(n)) + text(n) + u32le(0xFFFFFFFFu);
    ScriptedSource s(data, 3000);
    s.allocateBuffer_(16384);
    Jy::String str("old");
    s.fread_4ln(str);
    ASSERT_FALSE(str.isNull()) << n;  // an empty text is not the null text
    EXPECT_EQ(std::string(str.data, static_cast<size_t>(str.length)), text(n));
    s.fread_4ln(str);
    EXPECT_TRUE(str.isNull());
    EXPECT_EQ(str.length, 0);
    Jy::IString i("old");
    s.fread_4ln(i);
    ASSERT_FALSE(i.isNull());
    EXPECT_EQ(i, Jy::PureString(text(n).data(), static_cast<std::int32_t>(n)));
    s.fread_4ln(i);
    EXPECT_TRUE(i.isNull());
  }
}

TEST(PrefixedStrings, LengthsTheDataCannotHoldAreRefusedBeforeAnyAllocation) {
  struct Case {
    std::uint32_t prefix;
    size_t present;
  } cases[] = {
      {0x7FFFFFFFu, 10},  // huge
      {0x80000000u, 10},  // not a text length at all
      {0xFFFFFFFEu, 10},
      {5000, 4999},  // one byte short, past the stack size
  };
  for (const Case& c : cases) {
    const std::string data = u32le(c.prefix) + text(c.present);
    for (int form = 0; form < 2; ++form) {
      ScriptedSource s(data);
      s.allocateBuffer_(64);
      CountingErrorHandler handler;
      s.errorHandler = &handler;
      if (form == 0) {
        Jy::String str("kept");
        EXPECT_FATAL(s.fread_4ln(str)) << c.prefix;
        EXPECT_EQ(str, "kept");  // untouched: nothing read or allocated
      } else {
        Jy::IString i("kept");
        EXPECT_FATAL(s.fread_4ln(i)) << c.prefix;
        EXPECT_EQ(i, "kept");
      }
      EXPECT_EQ(handler.calls, 1);
      // The refusal came from the size: the text itself was never read.
      EXPECT_EQ(s.getPosition(), 4) << c.prefix;
      for (int ask : s.asks) EXPECT_LE(ask, 64);
    }
  }
}

TEST(PrefixedStrings, AShortTextKeepsOnlyTheBytesThatArrived) {
  // When the source cannot tell its size, the read itself comes up short.
  for (size_t n : {size_t{100}, size_t{3000}}) {
    const std::string data = u32le(static_cast<std::uint32_t>(n)) + text(n - 7);
    ScriptedSource s(data, 50);
    s.hideSize(true);
    s.allocateBuffer_(256);
    Jy::String str;
    EXPECT_FATAL(s.fread_4ln(str)) << n;
    EXPECT_EQ(std::string(str.data, static_cast<size_t>(str.length)), text(n - 7));
  }
}

TEST(PrefixedStrings, AreaEndBoundsTheLengthCheck) {
  // 2000 bytes in the source, but only 1500 in the readable area.
  const std::string data = u32le(2000) + text(2000);
  ScriptedSource s(data);
  s.allocateBuffer_(128);
  s.areaEnd = 1504;
  Jy::String str;
  EXPECT_FATAL(s.fread_4ln(str));
  EXPECT_TRUE(str.isNull());
}

}  // namespace
