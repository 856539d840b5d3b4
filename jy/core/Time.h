#pragma once

// Engine time: a 64-bit fixed-point time with 24 fraction bits (BigTime), its
// 32-bit duration form (SmallTime), the packed calendar date (DateTime), the
// proleptic Gregorian day arithmetic behind it, the sleep and the clamped frame
// time. Every reading of "now" goes through the engine clock (EngineClock.h),
// so tests can drive it virtually.

#include <compare>
#include <cstdint>

namespace Jy {

// Signed count of 2^-24 second: the upper bits are whole seconds, the low 24
// bits the fraction. Used for the uptime, wall-clock times and durations.
class BigTime {
 public:
  static constexpr std::int64_t kUnitsPerSecond = std::int64_t{1} << 24;

  std::int64_t value = 0;

  constexpr BigTime() = default;
  constexpr explicit BigTime(std::int64_t units) : value(units) {}

  // Seconds to units, rounded to the nearest unit; NaN gives 0 and values
  // beyond the range saturate, so no input can overflow.
  static BigTime fromSeconds(double seconds);
  static constexpr BigTime fromMilliseconds(std::int64_t ms) { return fromParts(ms / 1000, ms % 1000, 1000); }
  static constexpr BigTime fromMicroseconds(std::int64_t us) {
    return fromParts(us / 1000000, us % 1000000, 1000000);
  }
  constexpr double toSeconds() const {
    return static_cast<double>(value) / static_cast<double>(kUnitsPerSecond);
  }
  constexpr std::int64_t wholeSeconds() const { return value >> 24; }
  constexpr std::uint32_t fraction() const { return static_cast<std::uint32_t>(value & 0xFFFFFF); }

  // Records the current clock reading as the uptime origin (engine start-up).
  static void initializeUptimeCounter();
  // Time elapsed since the uptime origin.
  BigTime& setToUptime();
  // Current local or UTC date and time, counted from day 0 (1 January of year 1).
  BigTime& setToLocalTime();
  BigTime& setToUtcTime();

  static BigTime uptime() { return BigTime().setToUptime(); }

  // Arithmetic wraps instead of overflowing: times may come from stored data.
  friend constexpr BigTime operator+(BigTime a, BigTime b) {
    return BigTime(
        static_cast<std::int64_t>(static_cast<std::uint64_t>(a.value) + static_cast<std::uint64_t>(b.value)));
  }
  friend constexpr BigTime operator-(BigTime a, BigTime b) {
    return BigTime(
        static_cast<std::int64_t>(static_cast<std::uint64_t>(a.value) - static_cast<std::uint64_t>(b.value)));
  }
  constexpr BigTime& operator+=(BigTime o) { return *this = *this + o; }
  constexpr BigTime& operator-=(BigTime o) { return *this = *this - o; }
  friend constexpr auto operator<=>(BigTime, BigTime) = default;

 private:
  // whole * 2^24 + part * 2^24 / perSecond, wrapping rather than overflowing.
  static constexpr BigTime fromParts(std::int64_t whole, std::int64_t part, std::int64_t perSecond) {
    return BigTime(
        static_cast<std::int64_t>((static_cast<std::uint64_t>(whole) << 24) +
                                  static_cast<std::uint64_t>((part * kUnitsPerSecond) / perSecond)));
  }
};

// Signed 32-bit duration in the unit of BigTime (0x1000000 is one second). A
// negative value means "no limit" wherever a budget is expected.
class SmallTime {
 public:
  std::int32_t value = 0;

  constexpr SmallTime() = default;
  constexpr explicit SmallTime(std::int32_t units) : value(units) {}

  constexpr bool isUnlimited() const { return value < 0; }
  constexpr BigTime toBigTime() const { return BigTime(value); }
  friend constexpr auto operator<=>(SmallTime, SmallTime) = default;
};

// Day number of a date: days since 1 January of the year 1 (day 0) in the
// proleptic Gregorian calendar; 1 January 1970 is day 719162. A month outside
// 1-12, or a result beyond the int range, is a fatal stop.
int daysSinceEpoch(int year, int month, int day);

// Inverse of daysSinceEpoch for every int day number.
void toDateFromDaysSinceEpoch(int dayNumber, int& year, int& month, int& day);

bool isLeapYear(int year);

// A calendar date and time packed into two words.
//   time: bits 0-23 fraction (2^-24 s), bits 24-31 second
//   date: bits 0-5 minute, 6-10 hour, 11-15 day, 16-19 month, 20-31 year
class DateTime {
 public:
  std::uint32_t time = 0;
  std::uint32_t date = 0;

  // Fills the fields from a time counted from day 0. Times before day 0 are
  // split with floor division so every field stays in its range; a year that
  // does not fit its 12 bits keeps only its low 12 bits.
  void set(BigTime t);
  // Packs the given fields, each cut to its bit width so none spills into
  // another.
  void set(int year, int month, int day, int hour, int minute, int second, std::uint32_t fraction = 0);

  // Whole seconds since day 0 (the fraction is dropped). A packed month
  // outside 1-12 is a fatal stop.
  std::int64_t secondsSinceEpoch() const;

  constexpr std::uint32_t fraction() const { return time & 0xFFFFFF; }
  constexpr int second() const { return static_cast<int>(time >> 24); }
  constexpr int minute() const { return static_cast<int>(date & 63); }
  constexpr int hour() const { return static_cast<int>((date >> 6) & 31); }
  constexpr int day() const { return static_cast<int>((date >> 11) & 31); }
  constexpr int month() const { return static_cast<int>((date >> 16) & 15); }
  constexpr int year() const { return static_cast<int>(date >> 20); }
};

// Blocks the calling thread for the duration (through the engine clock: a
// virtual clock advances instead). A duration of 0 or less returns at once.
void sleep(BigTime duration);

// Turns the uptime clock into a clamped frame duration.
class DeltaTimeCalculator {
 public:
  BigTime last;
  float min = 1.0f / 60.0f;
  float max = 0.05f;

  // Seconds since the previous call (the first call measures from uptime 0),
  // raised to at least min, then lowered to at most max: max wins when
  // min > max.
  float calculate();
};

}  // namespace Jy
