/*
 * Tests Base64 encoding and decoding through two small wrappers. encode() maps the null String
 * returned for empty input to "<null>". decode() sizes its output with getBase64DecodedLength and
 * then decodes into it. The cases cover the RFC 4648 vectors, where CR LF line breaks fall, how
 * the decoder skips other bytes and stops at "=", and the reporting "e" variants. Where the plain
 * functions end in a fatal error, those variants return -1 instead.
 */
#include "jy/core/Base64.h"

#include <string>
#include <vector>

#include "tests/support/FatalCatcher.h"

namespace {

using Jy::PureString;

std::string encode(const std::string& bytes, std::int32_t lineLength = 76) {
  const Jy::String s =
      Jy::getBase64Encoded(bytes.data(), static_cast<std::int32_t>(bytes.size()), lineLength);
  return s.isNull() ? std::string("<null>") : std::string(s.data, static_cast<std::size_t>(s.length));
}

std::string decode(const std::string& text) {
  const PureString view(text.data(), static_cast<std::int32_t>(text.size()));
  std::string out(static_cast<std::size_t>(Jy::getBase64DecodedLength(view)), '\0');
  const std::int32_t n = Jy::getBase64Decoded(out.data(), view);
  // The length pass and the decode pass must agree on the byte count.
  EXPECT_EQ(n, static_cast<std::int32_t>(out.size()));
  return out;
}

TEST(Base64, EncodesRfc4648Vectors) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},          {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(encode(plain), coded);
    EXPECT_EQ(decode(coded), plain);
  }
  EXPECT_EQ(encode(""), "<null>");
}

TEST(Base64, BreaksLinesBeforeAGroupWhenTheLineIsFull) {
  const std::string bytes57(57, 'a');
  // 57 bytes make exactly 19 groups, or 76 characters, which fills the default line without a
  // break.
  const std::string text57 = encode(bytes57);
  EXPECT_EQ(text57.size(), 76u);
  EXPECT_EQ(text57.find('\r'), std::string::npos);

  // One more byte needs a 20th group, which starts a new line: 76 + 2 for CR LF + 4 = 82.
  const std::string text58 = encode(std::string(58, 'a'));
  ASSERT_EQ(text58.size(), 82u);
  EXPECT_EQ(text58.substr(0, 76), text57);
  EXPECT_EQ(text58.substr(76, 2), "\r\n");
  EXPECT_EQ(text58.substr(78), "YQ==");

  // Size is B + 2 * floor((B - 1) / lineLength) for every length.
  for (int n = 1; n <= 400; ++n) {
    // b is the length without breaks; for n = 58, b = 80 and (80 - 1) / 76 = 1, so there is one CR
    // LF and 82 characters.
    const std::int64_t b = 4 * ((n + 2) / 3);
    const std::string text = encode(std::string(static_cast<std::size_t>(n), 'z'));
    ASSERT_EQ(static_cast<std::int64_t>(text.size()), b + 2 * ((b - 1) / 76)) << n;
    ASSERT_EQ(decode(text), std::string(static_cast<std::size_t>(n), 'z')) << n;
  }
}

TEST(Base64, OddLineLengthsStayInsideTheirText) {
  // Not multiples of 4: lines are rounded up to whole groups; none means one line.
  EXPECT_EQ(encode("abcdefghi", 6), "YWJjZGVm\r\nZ2hp");
  EXPECT_EQ(encode("abcdef", 0), "YWJjZGVm");
  EXPECT_EQ(encode("abcdef", -4), "YWJjZGVm");
  EXPECT_EQ(encode("abcdef", 4), "YWJj\r\nZGVm");
}

TEST(Base64, DecodingSkipsOtherBytesAndStopsAtPadding) {
  EXPECT_EQ(decode("QQ=="), "A");
  EXPECT_EQ(decode("QUI="), "AB");
  EXPECT_EQ(decode("QUJD"), "ABC");
  EXPECT_EQ(decode(" Q U\r\nJ D\n"), "ABC");
  EXPECT_EQ(decode("QQ==QUJD"), "A");  // "=" ends the text
  EXPECT_EQ(decode("QUJD=junk"), "ABC");
  EXPECT_EQ(decode(""), "");
  EXPECT_EQ(Jy::getBase64DecodedLength(PureString()), 0);
}

// A lone final character carries only 6 bits, less than one byte; "Q===" shows that padding after
// it does not make it valid.
TEST(Base64, ASingleLastCharacterIsMalformed) {
  std::uint8_t out[8];
  const std::vector<std::string> malformed = {"Q", "QUJDQ", "QUJD Q==", "Q===", "QUJD\nQ"};
  for (const auto& text : malformed) {
    SCOPED_TRACE(text);
    const PureString view(text.data(), static_cast<std::int32_t>(text.size()));
    EXPECT_FATAL(Jy::getBase64DecodedLength(view));
    EXPECT_FATAL(Jy::getBase64Decoded(out, view));
    EXPECT_EQ(Jy::egetBase64DecodedLength(view), -1);
    EXPECT_EQ(Jy::egetBase64Decoded(out, sizeof out, view), -1);
  }
}

TEST(Base64, ReportingDecodeNeverWritesPastItsCapacity) {
  std::uint8_t out[4] = {0, 0, 0, 0xAA};
  // A capacity of 3 is exactly enough for "QUJD"; the 0xAA sentinel in out[3] shows nothing was
  // written past it.
  EXPECT_EQ(Jy::egetBase64Decoded(out, 3, "QUJD"), 3);
  EXPECT_EQ(out[3], 0xAA);
  // Four decoded bytes do not fit in three, so the result is -1 and the sentinel stays intact.
  EXPECT_EQ(Jy::egetBase64Decoded(out, 3, "QUJDRA=="), -1);
  EXPECT_EQ(out[3], 0xAA);
  // A negative capacity is refused outright.
  EXPECT_EQ(Jy::egetBase64Decoded(out, -1, "QUJD"), -1);
  EXPECT_EQ(Jy::egetBase64DecodedLength("QUJDRA=="), 4);
}

}  // namespace
