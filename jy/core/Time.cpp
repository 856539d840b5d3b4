/*
 * Converts between the engine's fixed-point times (2^-24 second units) and proleptic Gregorian
 * dates, with day 0 as 1 January of year 1. daysBeforeYear and floorDiv carry the year arithmetic
 * shared by daysSinceEpoch and its inverse, and floor division keeps negative years and days
 * correct. wallToCalendar turns the engine clock's wall reading into broken-down time, then into a
 * day number plus seconds shifted into units. DateTime::set(BigTime) runs the other way: it
 * floor-splits the seconds into a day and a time of day, inverts the day number and packs the
 * fields.
 */
#include "jy/core/Time.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/core/EngineClock.h"

namespace Jy {

namespace {

// Days before each month in a common year; daysSinceEpoch adds the leap day itself for months
// after February.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// March to December; the walk reads at most the first nine entries, and December takes whatever
// remains.
constexpr int kMarchToDecemberLengths[10] = {31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // C++ division truncates toward zero, so one is taken off when there is a remainder and the
  // signs differ: floorDiv(-1, 4) gives q 0, remainder -1, result -1.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr bool leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days from 1 January of year 0 to 1 January of the given year (negative
// before year 0): 365 a year plus one for every leap year in between.
constexpr std::int64_t daysBeforeYear(std::int64_t year) {
  // Year 0 counts as leap: daysBeforeYear(1) = 365 + 1 - 1 + 1 = 366, and daysBeforeYear(5) = 1825
  // + 2 - 1 + 1 = 1827, counting leap years 0 and 4.
  return 365 * year + floorDiv(year + 3, 4) - floorDiv(year + 99, 100) + floorDiv(year + 399, 400);
}

// Day 0 is 1 January of year 1; 1 January of year 0 is day -366.
constexpr std::int64_t kYearZeroDay = -366;

BigTime wallToCalendar(bool local) {
  std::int64_t seconds = 0;
  std::int32_t microseconds = 0;
  EngineClock::source().wallClock(seconds, microseconds);
  const time_t clock = static_cast<time_t>(seconds);
  tm parts{};
  // If the conversion fails, the result is time 0.
  if ((local ? localtime_r(&clock, &parts) : gmtime_r(&clock, &parts)) == nullptr) return BigTime();
  // tm_year counts from 1900 and tm_mon from 0.
  const std::int64_t day = daysSinceEpoch(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  const std::int64_t daySeconds = day * 86400 + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
  // 1125899907 / 2^26 turns microseconds into 2^-24 second.
  return BigTime((daySeconds << 24) + ((static_cast<std::int64_t>(microseconds) * 1125899907) >> 26));
}

}  // namespace

BigTime BigTime::fromSeconds(double seconds) {
  if (std::isnan(seconds)) return BigTime();
  // Scaling by 2^24 is exact in a double, so the only rounding is nearbyint's, under the current
  // rounding mode.
  const double units = std::nearbyint(seconds * static_cast<double>(kUnitsPerSecond));
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  // Infinities also land on these two saturating branches.
  if (units >= kLimit) return BigTime(std::numeric_limits<std::int64_t>::max());
  if (units < -kLimit) return BigTime(std::numeric_limits<std::int64_t>::min());
  return BigTime(static_cast<std::int64_t>(units));
}

void BigTime::initializeUptimeCounter() { EngineClock::source().restartUptime(); }

BigTime& BigTime::setToUptime() {
  value = EngineClock::source().uptime().value;
  return *this;
}

BigTime& BigTime::setToLocalTime() {
  value = wallToCalendar(true).value;
  return *this;
}

BigTime& BigTime::setToUtcTime() {
  value = wallToCalendar(false).value;
  return *this;
}

bool isLeapYear(int year) { return leap(year); }

int daysSinceEpoch(int year, int month, int day) {
  if (month < 1 || month > 12) JY_FATAL("month out of range");
  // Example: 1 March of a leap year is 59 days after its January 1 from the table, plus 1 from the
  // leap test below, so it is day 60 of the year.
  std::int64_t days = kYearZeroDay + daysBeforeYear(year) + kDaysBeforeMonth[month - 1] + day - 1;
  if (leap(year) && month > 2) ++days;
  if (days < std::numeric_limits<int>::min() || days > std::numeric_limits<int>::max()) {
    JY_FATAL("date out of range");
  }
  return static_cast<int>(days);
}

void toDateFromDaysSinceEpoch(int dayNumber, int& year, int& month, int& day) {
  // Counts from 1 January of year 0, so that daysBeforeYear can be compared with it directly.
  const std::int64_t fromYearZero = static_cast<std::int64_t>(dayNumber) - kYearZeroDay;
  // Whole 400-year cycles of 146097 days first, then the year within the
  // cycle, estimated and corrected against the exact count.
  const std::int64_t cycles = floorDiv(fromYearZero, 146097);
  const std::int64_t inCycle = fromYearZero - cycles * 146097;
  // Example: dayNumber 0 gives 366 days from year 0, so y = 146400 / 146097 = 1; neither loop
  // moves it, and rest 0 gives 1 January of year 1.
  std::int64_t y = cycles * 400 + inCycle * 400 / 146097;
  while (daysBeforeYear(y + 1) <= fromYearZero) ++y;
  while (daysBeforeYear(y) > fromYearZero) --y;
  std::int64_t rest = fromYearZero - daysBeforeYear(y);

  year = static_cast<int>(y);
  if (rest < 31) {
    month = 1;
    day = static_cast<int>(rest) + 1;
    return;
  }
  rest -= 31;
  const int february = leap(y) ? 29 : 28;
  if (rest < february) {
    month = 2;
    day = static_cast<int>(rest) + 1;
    return;
  }
  rest -= february;
  int m = 0;
  while (m < 9 && rest >= kMarchToDecemberLengths[m]) rest -= kMarchToDecemberLengths[m++];
  month = m + 3;
  day = static_cast<int>(rest) + 1;
}

void DateTime::set(BigTime t) {
  // The right shift of a negative value is arithmetic, so this floors: -1 unit gives -1 second.
  const std::int64_t seconds = t.value >> 24;
  // Floor division keeps inDay within 0 to 86399: -1 second gives day -1 at 23:59:59, which is 31
  // December of year 0.
  const std::int64_t dayNumber = floorDiv(seconds, 86400);
  const std::int64_t inDay = seconds - dayNumber * 86400;
  int y = 0;
  int m = 0;
  int d = 0;
  // |seconds| < 2^39, so the day number fits an int.
  toDateFromDaysSinceEpoch(static_cast<int>(dayNumber), y, m, d);
  set(y, m, d, static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
      static_cast<int>(inDay % 60), t.fraction());
}

void DateTime::set(int year, int month, int day, int hour, int minute, int second, std::uint32_t fraction) {
  // Masks each value to its width, so 4096 as a year packs as 0 and a negative value keeps its low
  // bits.
  const auto field = [](int v, unsigned bits) { return static_cast<std::uint32_t>(v) & ((1u << bits) - 1); };
  time = (field(second, 8) << 24) | (fraction & 0xFFFFFF);
  date = (field(year, 12) << 20) | (field(month, 4) << 16) | (field(day, 5) << 11) | (field(hour, 5) << 6) |
         field(minute, 6);
}

std::int64_t DateTime::secondsSinceEpoch() const {
  // Widened before multiplying so that days times 86400 cannot overflow int.
  return static_cast<std::int64_t>(daysSinceEpoch(year(), month(), day())) * 86400 + hour() * 3600 +
         minute() * 60 + second();
}

void sleep(BigTime duration) {
  // Zero and negative durations never reach the clock.
  if (duration.value <= 0) return;
  EngineClock::source().sleep(duration);
}

float DeltaTimeCalculator::calculate() {
  const BigTime now = BigTime::uptime();
  // The wrapping difference is scaled by 2^-24 into seconds; on the first call last is 0, so the
  // result is the full uptime.
  const float seconds = static_cast<float>((now - last).value) * (1.0f / 16777216.0f);
  last = now;
  // The max bound is applied last, so it wins when the bounds cross.
  return std::min(std::max(seconds, min), max);
}

}  // namespace Jy
