/*
 * Checks that Jy::crc32 over a stream gives the standard check value 0xCBF43926 for the nine
 * digits, and matches the in-memory form, whether the bytes sit in the stream's window, come
 * partly from its source or arrive unbuffered. It also checks the results for short streams and
 * for zero or negative counts.
 */
#include "jy/io/StreamCrc32.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/jy/io/ScriptedSource.h"

namespace {

using JyTest::ScriptedSource;

TEST(StreamCrc32, CheckValueWhateverTheWindow) {
  const std::string digits = "x123456789";
  // Memory stream (all in the window), unaligned start.
  Jy::MemoryInputStream m(digits.data(), 10);
  // Skipping the 'x' makes the summed run start one byte into the buffer.
  m.fread_u8();
  unsigned int crc = 0;
  ASSERT_TRUE(Jy::crc32(m, 9, crc));
  EXPECT_EQ(crc, 0xCBF43926u);
  // Part in the window, part from the source.
  ScriptedSource s(digits, 3);
  // With a window of 4 and one byte already taken, only three digits are buffered and the rest
  // must come from the source.
  s.allocateBuffer_(4);
  s.fread_u8();
  crc = 0;
  ASSERT_TRUE(Jy::crc32(s, 9, crc));
  EXPECT_EQ(crc, 0xCBF43926u);
  // Unbuffered.
  ScriptedSource u(digits.substr(1), 2);
  ASSERT_TRUE(Jy::crc32(u, 9, crc));
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(StreamCrc32, LongRunsMatchTheMemoryForm) {
  std::mt19937 rng(5);
  std::string data(50000, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  ScriptedSource s(data, 3000);
  s.allocateBuffer_(16384);
  s.fread_u8();
  unsigned int crc = 0;
  ASSERT_TRUE(Jy::crc32(s, 45000, crc));
  EXPECT_EQ(crc, Jy::crc32(data.data() + 1, 45000));
  // Stream position is the skipped byte plus the 45000 summed.
  EXPECT_EQ(s.getPosition(), 45001);
}

TEST(StreamCrc32, ShortStreamsAndEmptyCounts) {
  const std::string digits = "123456789";
  Jy::MemoryInputStream m(digits.data(), 9);
  unsigned int crc = 77;
  EXPECT_FALSE(Jy::crc32(m, 10, crc));
  // A stream too short for the count returns false and leaves crc untouched.
  EXPECT_EQ(crc, 77u);
  ScriptedSource s(std::string(9000, 'a'));
  s.allocateBuffer_(100);
  EXPECT_FALSE(Jy::crc32(s, 9001, crc));
  EXPECT_EQ(crc, 77u);
  EXPECT_TRUE(Jy::crc32(m, 0, crc));
  EXPECT_EQ(crc, 0u);
  crc = 5;
  // A zero or negative count succeeds and sets crc to 0, whatever it held.
  EXPECT_TRUE(Jy::crc32(m, -3, crc));
  EXPECT_EQ(crc, 0u);
}

}  // namespace
