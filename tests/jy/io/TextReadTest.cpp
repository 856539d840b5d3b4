/*
 * Tests the text readers of Jy input streams. read_utf8 gives one code point per call and marks
 * invalid sequences. readLine fills a fixed StaticString or an owned String, dropping CR and
 * honouring a maximum length. readLine_utf8 produces UCS-2 units. Most cases use a ScriptedSource
 * with a tiny window so that multi-byte sequences and line ends straddle refills.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/jy/io/ScriptedSource.h"

namespace {

using JyTest::ScriptedSource;

TEST(ReadUtf8, DecodesAndRejects) {
  struct Case {
    std::string bytes;
    std::vector<int> codePoints;  // one per call until the data ends
  } cases[] = {
      {"A", {0x41}},
      {"\xC3\xA9", {0xE9}},
      {"\xC0\x80", {-1}},               // over-long
      {"\xE0\x80\x80", {-1}},           // over-long three-byte form
      {"\xE2\x82\xAC", {0x20AC}},       // euro sign
      {"\xF0\x9F\x98\x80", {0x1F600}},  // emoji
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\xF4\x90\x80\x80", {-1}},  // above U+10FFFF
      {"\xED\xA0\x80", {0xD800}},  // surrogates pass
      {"\x80"
       "A",
       {-1, 0x41}},                // a lone continuation byte is consumed alone
      {"\xF8\x88", {-1, -1}},      // five-byte lead
      {"\xF0\x9F\x98\x41", {-1}},  // fourth byte is not a continuation: consumed with the rest
      {"\xC3\x41", {-1}},
  };
  // Each case uses a window of 2, so three- and four-byte sequences cross a refill. A -1 in the
  // table means the call returned true with cp set to -1.
  for (const Case& c : cases) {
    ScriptedSource s(c.bytes, 1);
    s.allocateBuffer_(2);
    std::vector<int> got;
    std::int32_t cp;
    while (s.read_utf8(cp)) got.push_back(cp);
    EXPECT_EQ(got, c.codePoints) << c.bytes;
  }
  // A sequence cut off by the end of the data: false.
  Jy::MemoryInputStream cut("\xE2\x82", 2);
  // A sequence cut off by the end of the data returns false, unlike an invalid sequence, which
  // returns true with -1.
  std::int32_t cp = 0;
  EXPECT_FALSE(cut.read_utf8(cp));
}

struct LineCase {
  std::string bytes;
  int maximum;
  std::vector<std::string> lines;  // what each true call gives; then false
};

// From these cases, CR is dropped wherever it appears. A maximum cuts the line and the rest up to
// the newline is discarded: "abcd\nx" with 2 gives "ab", then "x". Empty input fails at once, and
// a maximum of 0 still yields one empty line.
const LineCase lineCases[] = {
    {"ab\r\ncd", 100, {"ab", "cd"}},
    {"\n", 100, {""}},
    {"", 100, {}},
    {"abcd\nx", 2, {"ab", "x"}},
    {"abcd", 2, {"ab"}},
    {"a\rb\r\r\nc\r", 100, {"ab", "c"}},
    {"one\n\ntwo\n", 100, {"one", "", "two"}},
    {"\r", 100, {}},
    {"xyz\n", 0, {""}},
};

TEST(ReadLine, StaticAndOwnedFormsAgree) {
  for (const LineCase& c : lineCases) {
    // Form 0 reads into a StaticString over the 128-byte stack buffer, form 1 into an owned
    // String.
    for (int form = 0; form < 2; ++form) {
      ScriptedSource s(c.bytes, 1);
      s.allocateBuffer_(3);
      std::vector<std::string> got;
      char buffer[128];
      for (;;) {
        std::string line;
        bool ok;
        if (form == 0) {
          Jy::StaticString t(buffer, 128);
          ok = s.readLine(t, c.maximum);
          line.assign(t.data, static_cast<size_t>(t.length));
        } else {
          Jy::String t;
          ok = s.readLine(t, c.maximum);
          // An owned String can have null data, so an empty string stands in for it.
          line.assign(t.data != nullptr ? t.data : "", static_cast<size_t>(t.length));
        }
        if (!ok) break;
        got.push_back(line);
        // This bound ends the loop if readLine never returns false.
        ASSERT_LT(got.size(), 10u);
      }
      EXPECT_EQ(got, c.lines) << "form " << form << ": " << c.bytes;
    }
  }
}

TEST(ReadLine, LongLinesBeyondTheStackBuffer) {
  std::string longLine(5000, 'q');
  const std::string data = longLine + "\nend";
  Jy::MemoryInputStream s(data.data(), static_cast<std::int32_t>(data.size()));
  Jy::String line;
  ASSERT_TRUE(s.readLine(line, 1 << 30));  // a huge maximum costs only what arrives
  EXPECT_EQ(std::string(line.data, static_cast<size_t>(line.length)), longLine);
  ASSERT_TRUE(s.readLine(line, 3000));
  EXPECT_EQ(line, "end");
  // After seeking back, the 3000 limit cuts the 5000-byte line and skips the rest of it, so the
  // next call gives "end".
  s.seekSet(0);
  ASSERT_TRUE(s.readLine(line, 3000));
  EXPECT_EQ(line.length, 3000);
  ASSERT_TRUE(s.readLine(line, 3000));
  EXPECT_EQ(line, "end");
}

TEST(ReadLineUtf8, UnitsAndReplacements) {
  const std::string data =
      "h\xC3\xA9llo\r\n"
      "\xF0\x9F\x98\x80|\x80|\xE2\x82\xAC\n"
      "\xE4\xB8\xAD\xE6\x96\x87";
  ScriptedSource s(data, 2);
  s.allocateBuffer_(4);
  Jy::Ucs2 line;
  ASSERT_TRUE(s.readLine_utf8(line, 100));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line.data), static_cast<size_t>(line.length)),
            u"h\u00E9llo");
  ASSERT_TRUE(s.readLine_utf8(line, 100));
  // The four-byte emoji has no single UCS-2 unit and becomes U+FFFD, as does the lone 0x80.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line.data), static_cast<size_t>(line.length)),
            u"\uFFFD|\uFFFD|\u20AC");
  // The maximum counts UTF-16 units, so only U+4E2D of the two characters is kept.
  ASSERT_TRUE(s.readLine_utf8(line, 1));  // the last line, cut to one unit
  EXPECT_EQ(line.length, 1);
  EXPECT_EQ(line.data[0], 0x4E2D);
  EXPECT_FALSE(s.readLine_utf8(line, 100));

  Jy::MemoryInputStream empty("", 0);
  EXPECT_FALSE(empty.readLine_utf8(line, 10));
  // A lone newline gives true with length 0, while empty data gives false.
  Jy::MemoryInputStream blank("\n", 1);
  ASSERT_TRUE(blank.readLine_utf8(line, 10));
  EXPECT_EQ(line.length, 0);
}

}  // namespace
