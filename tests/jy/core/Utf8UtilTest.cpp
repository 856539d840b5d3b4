/*
 * Tests Jy::Utf8Util's UTF-8 helpers. These are a bounded decoder that validates and reports how
 * far it moved, advance and sequenceLength that judge only the lead byte, an unbounded decoder
 * that checks nothing, and encode and encodedSize for 16-bit units. The bounded decoder runs as a
 * parameterized suite over DecodeCase records, each named for what it exercises. A final loop
 * encodes each of the 65536 units and expects the bounded decoder to return it.
 */
#include "jy/core/Utf8Util.h"

#include <string>
#include <vector>

#include "tests/support/FatalCatcher.h"

namespace {

using Jy::Utf8Util;

// One decoder input: the bytes, the expected value (kBad when invalid) and how far the pointer
// must move.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::uint32_t value;
  std::ptrdiff_t advance;
};

// Lets GoogleTest name a failing case by its name instead of dumping the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint32_t kBad = Utf8Util::kInvalid;

class ValidatingDecoder : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ValidatingDecoder, ValueAndResumePoint) {
  const DecodeCase& c = GetParam();
  // A copy of exactly the bytes, so a read past the end is seen by ASan.
  std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
  // The end pointer is the vector's end, so no case can be decoded beyond its own bytes.
  const char* begin = bytes.data();
  const char* p = begin;
  EXPECT_EQ(Utf8Util::getAndAdvance(p, begin + bytes.size()), c.value);
  EXPECT_EQ(p - begin, c.advance);
}

// A bad continuation byte is consumed along with what came before it: twoBadContinuation moves 2
// and threeBadFirstContinuation moves 2. Text cut short moves to its end. A lone continuation
// byte, a lead with no room and leads F8 or FF move 1. Overlong forms and values above 0x10FFFF
// are rejected. An encoded surrogate returns its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatingDecoder,
    ::testing::Values(
        DecodeCase{"ascii", "A", 0x41, 1}, DecodeCase{"twoBytes", "\xC3\xA9", 0xE9, 2},
        DecodeCase{"overlongTwo", std::string("\xC0\x80"), kBad, 2},
        DecodeCase{"overlongTwoC1", "\xC1\xBF", kBad, 2}, DecodeCase{"smallestTwo", "\xC2\x80", 0x80, 2},
        DecodeCase{"twoBadContinuation", "\xC3\x41", kBad, 2},
        DecodeCase{"overlongThree", "\xE0\x80\x80", kBad, 3},
        DecodeCase{"overlongThreeHigh", "\xE0\x9F\xBF", kBad, 3},
        DecodeCase{"smallestThree", "\xE0\xA0\x80", 0x800, 3}, DecodeCase{"euro", "\xE2\x82\xAC", 0x20AC, 3},
        DecodeCase{"surrogateKept", "\xED\xA0\x80", 0xD800, 3},
        DecodeCase{"threeBadFirstContinuation", "\xE2\x41\xAC", kBad, 2},
        DecodeCase{"threeBadSecondContinuation", "\xE2\x82\x41", kBad, 3},
        DecodeCase{"threeCutAfterTwo", "\xE2\x82", kBad, 2},
        DecodeCase{"fourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        DecodeCase{"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        DecodeCase{"aboveLargest", "\xF4\x90\x80\x80", kBad, 4},
        DecodeCase{"overlongFour", "\xF0\x8F\xBF\xBF", kBad, 4},
        DecodeCase{"f7", "\xF7\xBF\xBF\xBF", kBad, 4}, DecodeCase{"fourCutAfterTwo", "\xF0\x9F", kBad, 2},
        DecodeCase{"fourCutAfterThree", "\xF0\x9F\x98", kBad, 3},
        DecodeCase{"fourBadLast", "\xF0\x9F\x98\x41", kBad, 4},
        DecodeCase{"loneContinuation", "\x80", kBad, 1}, DecodeCase{"continuationBF", "\xBF\x80", kBad, 1},
        DecodeCase{"leadAtEnd", "\xC3", kBad, 1}, DecodeCase{"fourLeadAtEnd", "\xF0", kBad, 1},
        DecodeCase{"f8", "\xF8\x88\x80\x80\x80", kBad, 1}, DecodeCase{"ff", "\xFF", kBad, 1}),
    [](const auto& c) { return std::string(c.param.name); });

// At the end the decoder returns kBad and leaves p where it was, so a decoding loop stops instead
// of running on.
TEST(Utf8Util, ValidatingDecoderAtEndLeavesThePointer) {
  const char text[] = "a";
  const char* p = text + 1;
  EXPECT_EQ(Utf8Util::getAndAdvance(p, text + 1), kBad);
  EXPECT_EQ(p, text + 1);
}

// The unchecked helpers read only the lead byte. Below 0x80 gives 1, 0x80 to 0xDF gives 2
// (continuation bytes included), 0xE0 to 0xEF gives 3, and 0xF0 upward gives 4, even F8 and FF,
// which the bounded decoder moves only 1.
TEST(Utf8Util, AdvanceJudgesByTheFirstByte) {
  const std::vector<std::pair<unsigned char, std::int32_t>> cases = {
      {0x41, 1}, {0x7F, 1}, {0x80, 2}, {0xA0, 2}, {0xBF, 2}, {0xC3, 2}, {0xDF, 2},
      {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 4}, {0xFF, 4},
  };
  for (const auto& [byte, length] : cases) {
    const char c[4] = {static_cast<char>(byte), 0, 0, 0};
    EXPECT_EQ(Utf8Util::advance(c) - c, length) << int(byte);
    EXPECT_EQ(Utf8Util::sequenceLength(byte), length);
  }
  const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  // The text holds sequences of 1, 2, 3 and 4 bytes, so four steps move 1+2+3+4 = 10; a count of 0
  // leaves the pointer alone.
  EXPECT_EQ(Utf8Util::advance(text, 4) - text, 10);
  EXPECT_EQ(Utf8Util::advance(text, 0), text);
}

// This decoder takes as many bytes as the lead announces and combines them unchecked, so the
// overlong pair below yields 0 rather than kBad.
TEST(Utf8Util, LenientDecoderTakesTheAnnouncedBytes) {
  const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const char* p = text;
  EXPECT_EQ(Utf8Util::getAndAdvance(p), 0x61u);
  EXPECT_EQ(Utf8Util::getAndAdvance(p), 0xE9u);
  EXPECT_EQ(Utf8Util::getAndAdvance(p), 0x20ACu);
  EXPECT_EQ(Utf8Util::getAndAdvance(p), 0x1F600u);
  EXPECT_EQ(p, text + 10);
  const char overlong[] = "\xC0\x80";
  p = overlong;
  EXPECT_EQ(Utf8Util::getAndAdvance(p), 0u);  // nothing is validated
}

TEST(Utf8Util, EncodeAndSize) {
  const std::uint16_t units[] = {0x41, 0xE9, 0x20AC};
  std::uint8_t out[8] = {};
  // 0x41, 0xE9 and 0x20AC need 1, 2 and 3 bytes, 6 in all.
  EXPECT_EQ(Utf8Util::encodedSize(units, 3), 6);
  EXPECT_EQ(Utf8Util::encode(units, 3, out, 6), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "A\xC3\xA9\xE2\x82\xAC");
  // Room for 5 of the 6 bytes; the last byte holds 0x55 as a marker, so any write into it would
  // show.
  std::uint8_t small[5] = {0, 0, 0, 0, 0x55};
  EXPECT_EQ(Utf8Util::encode(units, 3, small, 5), -1);
  EXPECT_EQ(small[0], 'A');   // earlier units stay written
  EXPECT_EQ(small[4], 0x55);  // the unit that did not fit wrote nothing
  // A zero or negative unit count returns 0.
  EXPECT_EQ(Utf8Util::encode(units, 0, out, 0), 0);
  EXPECT_EQ(Utf8Util::encode(units, -2, out, 8), 0);

  // A surrogate pair is encoded unit by unit at three bytes each, not joined into one four-byte
  // sequence.
  const std::uint16_t pair[] = {0xD83D, 0xDE00};
  EXPECT_EQ(Utf8Util::encodedSize(pair, 2), 6);
  EXPECT_EQ(Utf8Util::encode(pair, 2, out, 8), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "\xED\xA0\xBD\xED\xB8\x80");
  // Size boundaries: 0x7F is the last one-byte unit, 0x80 and 0x7FF take two bytes, and 0x800 and
  // 0xFFFF take three.
  const std::uint16_t edges[] = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF};
  EXPECT_EQ(Utf8Util::encodedSize(edges, 5), 1 + 2 + 2 + 3 + 3);
}

// Covers lone surrogates too; the decoder is bounded by n, the byte count encode returned.
TEST(Utf8Util, EveryUnitRoundTripsThroughTheValidatingDecoder) {
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
    const auto unit = static_cast<std::uint16_t>(u);
    std::uint8_t out[3];
    const std::int32_t n = Utf8Util::encode(&unit, 1, out, 3);
    const char* p = reinterpret_cast<const char*>(out);
    ASSERT_EQ(Utf8Util::getAndAdvance(p, p + n), u);
  }
}

}  // namespace
