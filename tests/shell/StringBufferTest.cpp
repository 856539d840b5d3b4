#include "shell/StringBuffer.h"

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

namespace {

TEST(StringBufferHolder, RequestsRoundUpToTheirPowerOfTwoClass) {
  constexpr std::int64_t kMiB = 1 << 20;
  const std::pair<std::int64_t, std::int32_t> cases[] = {
      {0, 64},
      {1, 64},
      {64, 64},
      {65, 128},
      {128, 128},
      {129, 256},
      {4 * kMiB - 1, 4 * kMiB},
      {4 * kMiB, 4 * kMiB},
      {4 * kMiB + 1, 4 * kMiB + 1},  // beyond the largest class: exactly what was asked
  };
  cStringBufferHolder holder;
  for (const auto& [request, capacity] : cases) {
    cStringBuffer* buffer = holder.Allocate(request);
    EXPECT_EQ(buffer->mCapacity, capacity) << request;
    EXPECT_EQ(buffer->mShareCount, 0);
    holder.Free(buffer);
  }
  EXPECT_EQ(cStringBufferHolder::SizeClass(4 * kMiB), 16);
  EXPECT_EQ(cStringBufferHolder::SizeClass(4 * kMiB + 1), 17);
}

TEST(StringBufferHolder, NothingIsPooledBeforeInit) {
  cStringBufferHolder holder;
  holder.Free(holder.Allocate(10));
  holder.Free(holder.Allocate(1000));
  for (int i = 0; i < cStringBufferHolder::kClassCount; ++i) EXPECT_EQ(holder.FreeCount(i), 0);
}

TEST(StringBufferHolder, PooledBuffersAreHandedOutAgainLastInFirstOut) {
  cStringBufferHolder holder;
  holder.Init();
  cStringBuffer* a = holder.Allocate(100);
  cStringBuffer* b = holder.Allocate(120);
  holder.Free(a);
  holder.Free(b);
  EXPECT_EQ(holder.FreeCount(1), 2);
  EXPECT_EQ(holder.Allocate(70), b);
  EXPECT_EQ(holder.Allocate(128), a);
  EXPECT_EQ(holder.FreeCount(1), 0);
  // A request of another class never takes them.
  holder.Free(a);
  cStringBuffer* c = holder.Allocate(200);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->mCapacity, 256);
  holder.Free(b);
  holder.Free(c);
  // Buffers above the largest class are never kept.
  holder.Free(holder.Allocate(cStringBufferHolder::kLargestPooledCapacity + 1));
  EXPECT_EQ(holder.FreeCount(1), 2);
  EXPECT_EQ(holder.FreeCount(2), 1);
}

TEST(StringBufferHolder, RequestsBeyondTwoGibibytesStop) {
  cStringBufferHolder holder;
  EXPECT_FATAL(holder.Allocate(std::int64_t{1} << 31));
}

TEST(StringBufferHolder, TheLastDropGivesTheBufferBack) {
  gStringBufferHolder.Init();
  cStringBuffer* buffer = gStringBufferHolder.Allocate(10);
  const std::int32_t before = gStringBufferHolder.FreeCount(0);
  buffer->Grip();
  buffer->Grip();
  buffer->Drop();
  EXPECT_EQ(gStringBufferHolder.FreeCount(0), before);
  buffer->Drop();
  EXPECT_EQ(gStringBufferHolder.FreeCount(0), before + 1);
}

}  // namespace
