/*
 * Tests the time code of the engine. Day numbers count from 1 January of year 1 as day 0, using
 * the Gregorian leap rule for every year. DateTime packs a date into two 32-bit words. BigTime is
 * a 64-bit count in units of 1/2^24 second. The file also covers frame-delta clamping, sleeping
 * and wall-clock time. Most tests install a ScopedVirtualClock, so uptime, sleeps and wall time
 * follow the test's own settings rather than the real clock.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <thread>

#include "jy/core/EngineClock.h"
#include "jy/core/Time.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::BigTime;

// Reference day numbers from an independent calendar implementation.
struct DayCase {
  // One calendar date together with its expected day number.
  int year, month, day, dayNumber;
};

// These dates surround leap-rule edges. 1900 is not a leap year, so 28 February and 1 March are
// consecutive. 2000 is a leap year, so 29 February exists. 4095 is the last year the packed date
// can hold.
constexpr DayCase kDayCases[] = {
    {1, 1, 1, 0},          {1, 12, 31, 364},      {400, 12, 31, 146096},  {401, 1, 1, 146097},
    {1600, 3, 1, 584082},  {1900, 2, 28, 693653}, {1900, 3, 1, 693654},   {1970, 1, 1, 719162},
    {2000, 2, 29, 730178}, {2000, 3, 1, 730179},  {2024, 12, 31, 739250}, {4095, 12, 31, 1495667},
};

// Each date is checked in both directions: date to day number, then day number back to date.
TEST(DayNumbers, KnownDates) {
  for (const DayCase& c : kDayCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(Jy::daysSinceEpoch(c.year, c.month, c.day), c.dayNumber);
    int y = 0, m = 0, d = 0;
    Jy::toDateFromDaysSinceEpoch(c.dayNumber, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

// About 1.5 million dates are walked here. ASSERT stops the test at the first mismatch instead of
// reporting every later date as well.
TEST(DayNumbers, InverseOverEveryDateOfTheRange) {
  // Walk every date from 1 January 1 to 31 December 4095 with a calendar of
  // our own and require consecutive day numbers both ways.
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int expected = 0;
  for (int year = 1; year <= 4095; ++year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    ASSERT_EQ(Jy::isLeapYear(year), leap) << year;
    for (int month = 1; month <= 12; ++month) {
      const int days = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
      for (int day = 1; day <= days; ++day, ++expected) {
        ASSERT_EQ(Jy::daysSinceEpoch(year, month, day), expected) << year << "-" << month << "-" << day;
        int y = 0, m = 0, d = 0;
        Jy::toDateFromDaysSinceEpoch(expected, y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << expected << " gave " << y << "-" << m << "-" << d;
      }
    }
  }
}

// Year 0 counts as a leap year, so 1 January of year 0 is day -366. Very negative numbers and the
// int maximum must convert to a date and back without overflow.
TEST(DayNumbers, BeforeDayZeroStaysConsistent) {
  EXPECT_EQ(Jy::daysSinceEpoch(0, 1, 1), -366);
  EXPECT_EQ(Jy::daysSinceEpoch(0, 12, 31), -1);
  for (int n : {-1, -366, -367, -146097, -1000000, std::numeric_limits<int>::min() + 400}) {
    int y = 0, m = 0, d = 0;
    Jy::toDateFromDaysSinceEpoch(n, y, m, d);
    EXPECT_EQ(Jy::daysSinceEpoch(y, m, d), n) << n;
  }
  int y = 0, m = 0, d = 0;
  Jy::toDateFromDaysSinceEpoch(std::numeric_limits<int>::max(), y, m, d);
  EXPECT_EQ(Jy::daysSinceEpoch(y, m, d), std::numeric_limits<int>::max());
}

// Months outside 1 to 12 are fatal. So is year INT_MAX, whose day number cannot fit in an int.
TEST(DayNumbers, MonthOutOfRangeIsFatal) {
  EXPECT_FATAL(Jy::daysSinceEpoch(2000, 0, 1));
  EXPECT_FATAL(Jy::daysSinceEpoch(2000, 13, 1));
  EXPECT_FATAL(Jy::daysSinceEpoch(std::numeric_limits<int>::max(), 12, 31));
}

// Date and time fields, plus the 24-bit fraction of a second.
struct PackCase {
  int year, month, day, hour, minute, second;
  std::uint32_t fraction;
};

// 0x800000 is half of 2^24, so that row sits exactly at 00:00:00.5. 0xFFFFFF is the largest
// fraction.
constexpr PackCase kPackCases[] = {
    {1, 1, 1, 0, 0, 0, 0},
    {1970, 1, 1, 0, 0, 0, 0x800000},
    {2000, 2, 29, 23, 59, 59, 0xFFFFFF},
    {2020, 9, 13, 12, 26, 40, 0x123456},
    {4095, 12, 31, 23, 59, 59, 1},
};

// The BigTime value is the whole seconds shifted left by 24, with the fraction in the low bits. In
// the date word the year uses 12 bits from bit 20, the month 4 from bit 16, the day 5 from bit 11,
// the hour 5 from bit 6 and the minute the low 6 bits. The time word holds the second above the
// fraction.
TEST(DateTime, PacksFieldsAndRoundTrips) {
  for (const PackCase& c : kPackCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // The day number is widened first: 1495667 days times 86400 does not fit in 32 bits.
    const std::int64_t seconds =
        static_cast<std::int64_t>(Jy::daysSinceEpoch(c.year, c.month, c.day)) * 86400 + c.hour * 3600 +
        c.minute * 60 + c.second;
    Jy::DateTime packed;
    packed.set(BigTime((seconds << 24) | c.fraction));
    EXPECT_EQ(packed.year(), c.year);
    EXPECT_EQ(packed.month(), c.month);
    EXPECT_EQ(packed.day(), c.day);
    EXPECT_EQ(packed.hour(), c.hour);
    EXPECT_EQ(packed.minute(), c.minute);
    EXPECT_EQ(packed.second(), c.second);
    EXPECT_EQ(packed.fraction(), c.fraction);
    // The exact bit layout of both words.
    EXPECT_EQ(packed.time, (static_cast<std::uint32_t>(c.second) << 24) | c.fraction);
    EXPECT_EQ(packed.date,
              (static_cast<std::uint32_t>(c.year) << 20) | (static_cast<std::uint32_t>(c.month) << 16) |
                  (static_cast<std::uint32_t>(c.day) << 11) | (static_cast<std::uint32_t>(c.hour) << 6) |
                  static_cast<std::uint32_t>(c.minute));
    // The fraction is dropped on the way back.
    EXPECT_EQ(packed.secondsSinceEpoch(), seconds);
  }
}

// A value of -1 is one unit before day 0. Flooring rather than truncating carries the time back
// into the previous day, so every field stays positive. The two 64-bit extremes must also give
// fields within their normal ranges.
TEST(DateTime, NegativeAndHugeTimesKeepFieldsInRange) {
  Jy::DateTime packed;
  packed.set(BigTime(-1));  // one unit before day 0: 31 December of year 0, 23:59:59
  EXPECT_EQ(packed.year(), 0);
  EXPECT_EQ(packed.month(), 12);
  EXPECT_EQ(packed.day(), 31);
  EXPECT_EQ(packed.hour(), 23);
  EXPECT_EQ(packed.minute(), 59);
  EXPECT_EQ(packed.second(), 59);
  EXPECT_EQ(packed.fraction(), 0xFFFFFFu);

  for (std::int64_t v :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    packed.set(BigTime(v));
    EXPECT_GE(packed.month(), 1);
    EXPECT_LE(packed.month(), 12);
    EXPECT_GE(packed.day(), 1);
    EXPECT_LE(packed.day(), 31);
    EXPECT_LE(packed.hour(), 23);
    EXPECT_LE(packed.minute(), 59);
    EXPECT_LE(packed.second(), 59);
  }
}

// A default DateTime is all zero, so its month is 0. Month 15 fits the 4-bit field but is still
// outside 1 to 12.
TEST(DateTime, PackedMonthOutOfRangeIsFatal) {
  Jy::DateTime packed;  // all zero: month 0
  EXPECT_FATAL(packed.secondsSinceEpoch());
  packed.set(2000, 15, 1, 0, 0, 0);
  EXPECT_FATAL(packed.secondsSinceEpoch());
}

// Each field is masked to its own width. Year 4103 & 4095 gives 7, day 33 & 31 gives 1, minute 65
// & 63 gives 1, second 265 & 255 gives 9 and the fraction loses its bit 24. Hour 25 fits in 5 bits
// and is kept as it is.
TEST(DateTime, SetFromFieldsCutsEachFieldToItsWidth) {
  Jy::DateTime packed;
  packed.set(4096 + 7, 3, 33, 25, 65, 256 + 9, 0x1ABCDEF);
  EXPECT_EQ(packed.year(), 7);
  EXPECT_EQ(packed.month(), 3);
  EXPECT_EQ(packed.day(), 1);
  EXPECT_EQ(packed.hour(), 25 & 31);
  EXPECT_EQ(packed.minute(), 1);
  EXPECT_EQ(packed.second(), 9);
  EXPECT_EQ(packed.fraction(), 0xABCDEFu);
}

// Conversions scale by 2^24. NaN gives 0, and values beyond the range saturate at the int64
// limits. SmallTime uses the same unit, since 0x20000 / 2^24 equals 1/128. -1 marks a budget as
// unlimited.
TEST(BigTimeUnits, ConversionsAndBudgets) {
  EXPECT_EQ(BigTime::fromSeconds(1.0).value, 0x1000000);
  EXPECT_EQ(BigTime::fromSeconds(-0.5).value, -0x800000);
  EXPECT_EQ(BigTime::fromMilliseconds(2000).value, 0x2000000);
  EXPECT_EQ(BigTime::fromMicroseconds(-1000000).value, -0x1000000);
  EXPECT_EQ(BigTime::fromSeconds(std::numeric_limits<double>::quiet_NaN()).value, 0);
  EXPECT_EQ(BigTime::fromSeconds(1e300).value, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(BigTime::fromSeconds(-1e300).value, std::numeric_limits<std::int64_t>::min());
  EXPECT_DOUBLE_EQ(BigTime(0x6000).toSeconds(), 24576.0 / 16777216.0);

  const Jy::SmallTime budget(0x20000);
  EXPECT_DOUBLE_EQ(budget.toBigTime().toSeconds(), 1.0 / 128.0);
  EXPECT_FALSE(budget.isUnlimited());
  EXPECT_TRUE(Jy::SmallTime(-1).isUnlimited());
}

// Addition and subtraction wrap around at the int64 limits.
TEST(BigTimeUnits, ArithmeticWrapsInsteadOfOverflowing) {
  const BigTime top(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ((top + BigTime(1)).value, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ((BigTime(std::numeric_limits<std::int64_t>::min()) - BigTime(1)).value, top.value);
}

// The frame tick sets min 0.01 and max 0.05; frames are advanced on a virtual
// clock.
struct FrameCase {
  // The elapsed frame time that the virtual clock is advanced by.
  std::int64_t frameMicroseconds;
  float expected;
};

// The clock starts at 100 s, so the first delta measured from 0 is 100 s, capped to 0.05. After
// that each call measures from the previous one: 3000 µs is raised to 0.01, 16667 µs passes
// through and 200000 µs is capped. The 2e-6 tolerance absorbs float rounding of 16667 µs.
TEST(DeltaTimeCalculator, ClampsFrameTimes) {
  const FrameCase cases[] = {
      {3000, 0.01f},  {10000, 0.01f},  {16667, 0.016667f}, {30000, 0.03f},
      {50000, 0.05f}, {200000, 0.05f}, {0, 0.01f},
  };
  Jy::ScopedVirtualClock clock(BigTime::fromSeconds(100.0));
  Jy::DeltaTimeCalculator calculator;
  calculator.min = 0.01f;
  calculator.max = 0.05f;
  // The first call measures from uptime 0: the engine has run far longer than max.
  EXPECT_FLOAT_EQ(calculator.calculate(), 0.05f);
  for (const FrameCase& c : cases) {
    clock.advanceMicroseconds(c.frameMicroseconds);
    EXPECT_NEAR(calculator.calculate(), c.expected, 2e-6f) << c.frameMicroseconds << " us";
  }
}

// When min is above max, the result is max. Here 1 ms is raised to 0.1 and then capped to 0.05, so
// the cap is applied last.
TEST(DeltaTimeCalculator, DefaultsAndMaxWinsOverMin) {
  Jy::ScopedVirtualClock clock;
  Jy::DeltaTimeCalculator calculator;
  EXPECT_FLOAT_EQ(calculator.min, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(calculator.max, 0.05f);
  EXPECT_EQ(calculator.last.value, 0);
  EXPECT_FLOAT_EQ(calculator.calculate(), 1.0f / 60.0f);  // uptime 0: nothing elapsed

  calculator.min = 0.1f;
  calculator.max = 0.05f;
  clock.advanceMilliseconds(1);
  EXPECT_FLOAT_EQ(calculator.calculate(), 0.05f);

  // A clock that went back gives a negative frame, raised to min.
  calculator.min = 0.01f;
  // Moving uptime back to 0 makes the elapsed time negative.
  clock.setUptime(BigTime());
  EXPECT_FLOAT_EQ(calculator.calculate(), 0.01f);
}

// Under the virtual clock a sleep advances uptime by the requested amount without blocking. Zero
// and negative durations count as no sleep, so two of the four calls are recorded.
TEST(Sleep, VirtualClockAdvancesInsteadOfBlocking) {
  Jy::ScopedVirtualClock clock;
  const BigTime before = BigTime::uptime();
  Jy::sleep(BigTime(0x6000));
  EXPECT_EQ((BigTime::uptime() - before).value, 0x6000);
  Jy::sleep(BigTime(0x2000000));  // two seconds, at once
  EXPECT_EQ((BigTime::uptime() - before).value, 0x6000 + 0x2000000);
  Jy::sleep(BigTime(0));
  Jy::sleep(BigTime(-5));
  EXPECT_EQ(clock.sleepCount(), 2);
  EXPECT_EQ(clock.totalSlept().value, 0x6000 + 0x2000000);
}

// An empty handler lets SIGUSR1 interrupt the sleep without ending the process.
void ignoreSignal(int) {}

// The signal arrives after about 2 ms of a 20 ms sleep. The sleep has to resume and use up the
// remaining time, and the previous handler is restored afterwards.
TEST(Sleep, RealSleepContinuesAfterAnInterruption) {
  struct sigaction action {};
  action.sa_handler = &ignoreSignal;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  const pthread_t sleeper = pthread_self();
  Jy::RealClock& real = Jy::EngineClock::realClock();
  const BigTime start = real.uptime();
  std::thread interrupter([sleeper] {
    // Interrupt while the main thread is still sleeping.
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
    pthread_kill(sleeper, SIGUSR1);
  });
  real.sleep(BigTime::fromMilliseconds(20));
  const BigTime slept = real.uptime() - start;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(slept.value, BigTime::fromMilliseconds(20).value - 20);  // the uptime rounds to whole units
}

// Wall time is given as 1600000000 seconds plus 500000 µs from 1970. The expected value counts
// seconds from day 0, so setToUtcTime moves the epoch. The half second becomes a fraction of about
// 0x800000.
TEST(WallClock, UtcAndLocalTimeFromTheVirtualClock) {
  // 2020-09-13 12:26:40.5 UTC.
  Jy::ScopedVirtualClock clock(BigTime(), 1600000000);
  clock.setWallClock(1600000000, 500000);
  BigTime utc;
  utc.setToUtcTime();
  const std::int64_t expectedSeconds =
      static_cast<std::int64_t>(Jy::daysSinceEpoch(2020, 9, 13)) * 86400 + 12 * 3600 + 26 * 60 + 40;
  EXPECT_EQ(utc.wholeSeconds(), expectedSeconds);
  EXPECT_NEAR(static_cast<double>(utc.fraction()), 0x800000, 1.0);

  Jy::DateTime packed;
  packed.set(utc);
  EXPECT_EQ(packed.year(), 2020);
  EXPECT_EQ(packed.month(), 9);
  EXPECT_EQ(packed.day(), 13);
  EXPECT_EQ(packed.hour(), 12);

  // Local time differs from UTC by the zone offset only: whole minutes, under a day.
  BigTime local;
  local.setToLocalTime();
  const std::int64_t offset = local.wholeSeconds() - utc.wholeSeconds();
  EXPECT_LT(offset < 0 ? -offset : offset, 86400);
  EXPECT_EQ(offset % 60, 0);

  // Advancing the virtual clock moves its wall time as well, by exactly 3600 s.
  clock.advanceSeconds(3600.0);
  BigTime later;
  later.setToUtcTime();
  EXPECT_EQ(later.wholeSeconds() - utc.wholeSeconds(), 3600);
}

// Uses the real clock, so only a lower bound on the year can be checked.
TEST(WallClock, RealUtcTimeIsAfter2020) {
  BigTime utc;
  utc.setToUtcTime();
  Jy::DateTime packed;
  packed.set(utc);
  EXPECT_GE(packed.year(), 2020);
}

}  // namespace
