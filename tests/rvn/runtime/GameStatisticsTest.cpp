/*
 * Checks GameStatistics, which keeps a running score total and an array of buckets, each holding
 * the total reached by its time. When more buckets are needed than fit, neighbouring buckets merge
 * and the bucket width grows. Any time, however odd, lands inside the array. Serialize packs the
 * state into a byte record with a checksum.
 */
#include "rvn/runtime/GameStatistics.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

TEST(GameStatisticsTest, TwoHundredFiftySecondsOfScoresMergeOnce) {
  GameStatistics statistics;
  // Scores at whole seconds 1 to 250 pass the bucket limit once, so the width goes from one second
  // to two: 250 / 2 = 125 is the last index, giving 126 buckets.
  for (int t = 1; t <= 250; ++t) statistics.AddScore(t, 10);
  EXPECT_EQ(statistics.bucketWidth, 2);
  EXPECT_EQ(statistics.count, 126);
  EXPECT_EQ(statistics.total, 2500u);
  EXPECT_EQ(statistics.buckets[0], 10u);  // old bucket 1
  // Each merged bucket keeps the later of its pair, so bucket 124 holds the total at second 249:
  // 249 scores of 10 make 2490.
  EXPECT_EQ(statistics.buckets[124], 2490u);
  EXPECT_EQ(statistics.buckets[125], 2500u);
  EXPECT_EQ(statistics.lastTime, 250.0);
}

TEST(GameStatisticsTest, AGapFillsTheBucketsBetweenWithTheTotal) {
  GameStatistics statistics;
  statistics.AddScore(0.5, 5);
  // 0.5 lands in bucket 0 and 4.2 in bucket 4; buckets 1 to 3, skipped by the jump, take the new
  // total 5 + 7 = 12 rather than the old 5.
  statistics.AddScore(4.2, 7);
  ASSERT_EQ(statistics.count, 5);
  const std::uint64_t expected[] = {5, 12, 12, 12, 12};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(statistics.buckets[i], expected[i]) << i;
}

TEST(GameStatisticsTest, OutlandishTimesStayInsideTheBuckets) {
  struct Case {
    double time;
    std::int32_t count;
  };
  const Case cases[] = {{-5.0, 1},
                        {std::numeric_limits<double>::quiet_NaN(), 1},
                        {std::numeric_limits<double>::infinity(), 1},
                        {1e300, 200}};
  for (const Case& c : cases) {
    GameStatistics statistics;
    statistics.AddScore(c.time, 3);
    EXPECT_LE(statistics.count, GameStatistics::kMaxBuckets) << c.time;
    EXPECT_GE(statistics.count, 1) << c.time;
    EXPECT_LE(statistics.bucketWidth, GameStatistics::kMaxBucketWidth) << c.time;
    EXPECT_EQ(statistics.total, 3u);
  }
}

TEST(GameStatisticsTest, TheRecordIsWhatIsWrittenWithItsCrcFromOffsetFive) {
  GameStatistics statistics;
  statistics.AddScore(0.0, 100);
  statistics.AddScore(1.5, 410);
  statistics.lastTime = 2.0;
  const PlatformLib::PPtr<PlatformLib::DataBuffer> record = statistics.Serialize();
  ASSERT_EQ(record->GetLength(), 19 + 2);
  const std::uint8_t* b = record->GetData();
  // scale (510 + 254) / 255 = 2: 100 -> 50, 510 -> 255.
  // The float goes as the platform library's buffers write it.
  std::uint8_t two[4];
  const float lastTime = 2.0f;
  std::memcpy(two, &lastTime, 4);
  // After the five header bytes come the total 510 as eight big-endian bytes (0x01FE), the last
  // time as a native-order float, two single bytes, then each bucket divided by the scale.
  const std::vector<std::uint8_t> tail = {0,      0,      0,      0,      0, 0, 0x01, 0xFE,
                                          two[0], two[1], two[2], two[3], 1, 2, 50,   255};
  ASSERT_EQ(std::vector<std::uint8_t>(b + 5, b + 21), tail);
  EXPECT_EQ(b[0], 1);
  // Bytes 1 to 4 are the CRC-32 of the 16 bytes after them, high byte first.
  const std::uint32_t crc = (std::uint32_t{b[1]} << 24) | (std::uint32_t{b[2]} << 16) |
                            (std::uint32_t{b[3]} << 8) | std::uint32_t{b[4]};
  EXPECT_EQ(crc, static_cast<std::uint32_t>(::crc32(0L, b + 5, 16)));

  GameStatistics empty;
  const PlatformLib::PPtr<PlatformLib::DataBuffer> none = empty.Serialize();
  EXPECT_EQ(none->GetLength(), 19);
}

}  // namespace
