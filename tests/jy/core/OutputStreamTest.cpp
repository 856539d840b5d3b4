/*
 * Exercises the output streams against RecordingOutputStream, which records each write's size, the
 * bytes received and the number of fill calls. The base fill splits into writes of at most 1024
 * bytes. BufferedOutputStream keeps short writes in its buffer, sends long ones straight on and
 * can flush at line breaks. The UCS-2 adapters widen each char to two bytes, either into a plain
 * target in 512-byte writes or into a BufferedOutputStream's buffer.
 */
#include "jy/core/OutputStream.h"

#include <string>
#include <vector>

#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::RecordingOutputStream;

TEST(OutputStream, FillWritesBlocksOfAtMost1024) {
  RecordingOutputStream out;
  // The qualified call reaches the base fill rather than any fill RecordingOutputStream declares;
  // 2500 bytes arrive as 1024 + 1024 + 452.
  out.Jy::OutputStream::fill('x', 2500);
  EXPECT_EQ(out.writes, (std::vector<std::int32_t>{1024, 1024, 452}));
  EXPECT_EQ(out.bytes, std::string(2500, 'x'));
  out.writes.clear();
  out.Jy::OutputStream::fill('y', 0);
  // Zero and negative counts write nothing.
  out.Jy::OutputStream::fill('y', -3);
  EXPECT_TRUE(out.writes.empty());
}

TEST(OutputStream, BaseSeeksAreFatal) {
  RecordingOutputStream out;
  EXPECT_FATAL(out.seekSet(0));
  EXPECT_FATAL(out.seekCurrent(1));
}

// before is written first and must stay entirely in the buffer; writes lists the sizes that then
// reach the target, and usedAfter is what stays buffered.
struct BufferedCase {
  const char* name;
  std::int32_t capacity;
  std::string before;  // buffered first
  std::string data;
  std::vector<std::int32_t> writes;  // what reaches the target
  std::int32_t usedAfter;
};

// Lets gtest print a case by its name.
void PrintTo(const BufferedCase& c, std::ostream* os) { *os << c.name; }

class BufferedWrite : public ::testing::TestWithParam<BufferedCase> {};

TEST_P(BufferedWrite, FollowsTheSlowPathRules) {
  const BufferedCase& c = GetParam();
  RecordingOutputStream target;
  Jy::BufferedOutputStream out;
  out.target = &target;
  out.allocateBuffer(c.capacity);
  out.write(c.before.data(), static_cast<std::int32_t>(c.before.size()));
  ASSERT_TRUE(target.writes.empty());
  out.write(c.data.data(), static_cast<std::int32_t>(c.data.size()));
  EXPECT_EQ(target.writes, c.writes);
  EXPECT_EQ(out.used, c.usedAfter);
  // Everything written so far is the target's bytes followed by the buffer.
  const std::string all = target.bytes + std::string(reinterpret_cast<char*>(out.buffer), out.used);
  EXPECT_EQ(all, c.before + c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedWrite,
    ::testing::Values(BufferedCase{"fits", 8, "abc", "defgh", {}, 8},
                      BufferedCase{"restShorterThanCapacityIsBuffered", 8, "abc", "0123456789", {8}, 5},
                      BufferedCase{"restAsLongAsCapacityGoesDirect", 8, "abc", "0123456789abc", {8, 8}, 0},
                      BufferedCase{"longRestGoesDirect", 8, "abc", std::string(20, 'z'), {8, 15}, 0},
                      BufferedCase{"emptyBufferLongData", 4, "", "0123456789", {4, 6}, 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(BufferedOutputStream, FlushAtEndlineSendsLinesAtOnce) {
  RecordingOutputStream target;
  Jy::BufferedOutputStream out;
  out.target = &target;
  out.allocateBuffer(64);
  out.flushAtEndline = true;
  out.write("abc", 3);
  EXPECT_TRUE(target.writes.empty());
  // The line break sends the buffered "abc" first and then this whole write, "f" included, in one
  // write, leaving nothing buffered.
  out.write("de\nf", 4);
  EXPECT_EQ(target.writes, (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(target.bytes, "abcde\nf");
  EXPECT_EQ(out.used, 0);
  out.write("x\r", 2);
  // A carriage return also sends the line.
  EXPECT_EQ(target.bytes, "abcde\nfx\r");
  // Nothing buffered: only the line itself goes out.
  EXPECT_EQ(target.writes.back(), 2);
}

TEST(BufferedOutputStream, FillSlowPath) {
  RecordingOutputStream target;
  Jy::BufferedOutputStream out;
  out.target = &target;
  out.allocateBuffer(8);
  out.write("abcdef", 6);
  out.fill('-', 5);  // 2 fit, buffer flushed, 3 wait
  EXPECT_EQ(target.bytes, "abcdef--");
  EXPECT_EQ(out.used, 3);
  out.fill('+', 30);  // 5 fill the buffer, 25 go to the target's fill
  EXPECT_EQ(target.bytes, "abcdef-----+++++" + std::string(25, '+'));
  EXPECT_EQ(target.fills, 1);
  EXPECT_EQ(out.used, 0);
}

TEST(BufferedOutputStream, WithoutTargetIsFatalAndSeekForwards) {
  Jy::BufferedOutputStream unbound;
  // Without a target, write and fill are fatal even for a single byte.
  EXPECT_FATAL(unbound.write("a", 1));
  EXPECT_FATAL(unbound.fill('a', 1));
  RecordingOutputStream target;
  Jy::BufferedOutputStream out;
  out.target = &target;
  EXPECT_FATAL(out.seekSet(3));  // forwarded to the target, which cannot seek
}

TEST(BufferedOutputStream, DestructionDoesNotFlush) {
  RecordingOutputStream target;
  {
    Jy::BufferedOutputStream out;
    out.target = &target;
    out.allocateBuffer(16);
    out.write("pending", 7);
  }
  // Bytes still buffered at destruction never reach the target.
  EXPECT_TRUE(target.bytes.empty());
}

TEST(CharToUcs2Adapter, WidensInBlocksOf256Units) {
  RecordingOutputStream target;
  Jy::CharToUcs2_OutputStream_OutputStreamWrapper wide(&target);
  std::string text(600, 'a');
  // 0xE9 may be a negative char, but it must widen to U+00E9, not sign-extend.
  text[599] = static_cast<char>(0xE9);
  wide.writeSafe(text.data(), static_cast<std::int32_t>(text.size()));
  // 600 units are 1200 bytes, sent as two writes of 256 units (512 bytes) and one of 88 units (176
  // bytes).
  EXPECT_EQ(target.writes, (std::vector<std::int32_t>{512, 512, 176}));
  const std::u16string units = target.units();
  ASSERT_EQ(units.size(), 600u);
  EXPECT_EQ(units[0], u'a');
  EXPECT_EQ(units[599], 0x00E9);  // taken as Latin-1
  // position counts bytes, two per char.
  EXPECT_EQ(wide.position(), 1200);
  EXPECT_FATAL(wide.close());
  EXPECT_FATAL(wide.writeRaw("a", 1));
}

TEST(CharToUcs2Adapter, BufferedTargetTakesUnitsIntoItsBuffer) {
  RecordingOutputStream target;
  target.bytes = "xx";  // the target's position starts at 2
  Jy::BufferedOutputStream buffered;
  buffered.target = &target;
  // Six bytes hold three UCS-2 units.
  buffered.allocateBuffer(6);
  Jy::CharToUcs2_BufferedOutputStream_OutputStreamWrapper wide(&buffered);
  wide.writeSafe("ab", 2);
  EXPECT_EQ(buffered.used, 4);
  EXPECT_EQ(wide.position(), 2 + 4);
  wide.writeSafe("cd", 2);  // "c" fits, "d" goes through the slow path
  // Units go out low byte first, so "a" becomes a followed by a zero byte.
  EXPECT_EQ(target.bytes.substr(2), std::string("a\0b\0c\0", 6));
  EXPECT_EQ(buffered.used, 2);
  // Two spaces add four bytes and fill the buffer without flushing it.
  wide.fill(' ', 2);
  EXPECT_EQ(buffered.used, 6);
}

TEST(CharToUcs2Adapter, BufferedTargetFlushesAtLineBreak) {
  RecordingOutputStream target;
  Jy::BufferedOutputStream buffered;
  buffered.target = &target;
  buffered.allocateBuffer(64);
  buffered.flushAtEndline = true;
  Jy::CharToUcs2_BufferedOutputStream_OutputStreamWrapper wide(&buffered);
  wide.writeSafe("ok", 2);
  EXPECT_TRUE(target.bytes.empty());
  // A widened line break still triggers the buffered stream's flush, which sends all three units.
  wide.writeSafe("\n", 1);
  EXPECT_EQ(target.units(), u"ok\n");
  EXPECT_EQ(buffered.used, 0);
}

}  // namespace
