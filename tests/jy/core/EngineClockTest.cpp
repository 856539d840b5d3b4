/*
 * Tests the process-wide clock hook. EngineClock holds the installed ClockSource that
 * BigTime::uptime and Jy::sleep go through, and the real clock is installed by default.
 * ScopedVirtualClock installs a manually driven virtual clock for its lifetime and puts back the
 * previous source when it ends, so scopes nest. install swaps a source by hand and returns the old
 * one for restoring. The tests advance virtual time explicitly and check uptime, wall-clock
 * output, the uptime origin, another thread's view and counted sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "jy/core/EngineClock.h"
#include "jy/core/Time.h"

namespace {

using Jy::BigTime;

TEST(EngineClock, RealClockIsInstalledByDefault) {
  EXPECT_EQ(&Jy::EngineClock::source(), &Jy::EngineClock::realClock());
  const BigTime a = BigTime::uptime();
  const BigTime b = BigTime::uptime();
  EXPECT_GE(a.value, 0);
  // Two real readings in a row must not go backwards.
  EXPECT_GE(b.value, a.value);
}

TEST(EngineClock, ScopesNestAndRestore) {
  {
    Jy::ScopedVirtualClock outer(BigTime(100));
    EXPECT_EQ(BigTime::uptime().value, 100);
    {
      Jy::ScopedVirtualClock inner(BigTime(7));
      EXPECT_EQ(&Jy::EngineClock::source(), &inner);
      EXPECT_EQ(BigTime::uptime().value, 7);
    }
    EXPECT_EQ(&Jy::EngineClock::source(), &outer);
    EXPECT_EQ(BigTime::uptime().value, 100);
  }
  EXPECT_EQ(&Jy::EngineClock::source(), &Jy::EngineClock::realClock());

  Jy::VirtualClock plain(BigTime(3));
  // install returns the source it replaced. Without a scope, putting it back is the caller's job.
  Jy::ClockSource* previous = Jy::EngineClock::install(&plain);
  EXPECT_EQ(BigTime::uptime().value, 3);
  Jy::EngineClock::install(previous);
  EXPECT_EQ(&Jy::EngineClock::source(), &Jy::EngineClock::realClock());
}

TEST(EngineClock, UptimeOriginRestartsOnTheInstalledSource) {
  Jy::ScopedVirtualClock clock;
  clock.advanceSeconds(5.0);
  EXPECT_EQ(BigTime::uptime().value, 5 * BigTime::kUnitsPerSecond);
  // Resetting the origin makes the current virtual time read as zero. Later advances count from
  // there, so 250 ms reads as a quarter of kUnitsPerSecond.
  BigTime::initializeUptimeCounter();
  EXPECT_EQ(BigTime::uptime().value, 0);
  clock.advanceMilliseconds(250);
  EXPECT_EQ(BigTime::uptime().value, BigTime::kUnitsPerSecond / 4);
  clock.setUptime(BigTime(42));
  EXPECT_EQ(BigTime::uptime().value, 42);
}

TEST(EngineClock, WallClockMovesWithTheVirtualTime) {
  // The second argument is the starting wall-clock second. Advancing 1.5 s moves it to 1001 s and
  // 500000 µs, with a tolerance of one microsecond for rounding.
  Jy::VirtualClock clock(BigTime(), 1000);
  std::int64_t seconds = 0;
  std::int32_t microseconds = 0;
  clock.wallClock(seconds, microseconds);
  EXPECT_EQ(seconds, 1000);
  EXPECT_EQ(microseconds, 0);
  clock.advanceMicroseconds(1500000);
  clock.wallClock(seconds, microseconds);
  EXPECT_EQ(seconds, 1001);
  EXPECT_NEAR(microseconds, 500000, 1);
  clock.setWallClock(50, 250000);
  clock.wallClock(seconds, microseconds);
  EXPECT_EQ(seconds, 50);
  EXPECT_NEAR(microseconds, 250000, 1);
}

TEST(EngineClock, AnotherThreadSeesTimeThatATestAdvances) {
  Jy::ScopedVirtualClock clock;
  std::atomic<bool> sawDeadline{false};
  const BigTime deadline = BigTime::fromSeconds(30.0);
  // A poller that would wait 30 s of real time ends as soon as the virtual
  // clock passes its deadline.
  std::thread poller([&] {
    while (BigTime::uptime() < deadline) std::this_thread::yield();
    sawDeadline = true;
  });
  // Time advanced from the test thread must be visible to the poller, whose loop then ends past
  // the 30 s deadline without any real wait.
  clock.advanceSeconds(31.0);
  poller.join();
  EXPECT_TRUE(sawDeadline);
}

TEST(EngineClock, SleepUnderTheVirtualClockIsCounted) {
  Jy::ScopedVirtualClock clock;
  for (int i = 0; i < 3; ++i) Jy::sleep(BigTime::fromMilliseconds(10));
  EXPECT_EQ(clock.sleepCount(), 3);
  EXPECT_EQ(clock.totalSlept().value, 3 * BigTime::fromMilliseconds(10).value);
  // Each virtual sleep advances uptime by its length instead of waiting. Three sleeps of 10 ms
  // leave uptime equal to the total slept.
  EXPECT_EQ(BigTime::uptime().value, clock.totalSlept().value);
}

}  // namespace
