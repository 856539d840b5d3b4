#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Time.h"

// Calendar dates and times, and signed time spans.
//
// Text forms: Parse reads the fields at the places a pattern marks ("YYYY",
// "YY", "MM", "DD", "hh", "mm", "ss", "SSS"), as in "YYYY.MM.DD hh:mm:ss";
// ToString writes "2016.03.09 07:05:00.250" (flags pick the parts). A span
// text is blank-separated tokens of digits and a unit word: "1h 30m", "-2d",
// "90" (seconds).

namespace PlatformLib {

// ToString parts.
enum : std::uint32_t {
  kDateTimeDate = 3,           // year.month.day
  kDateTimeTime = 28,          // hour:minute:second
  kDateTimeMilliseconds = 32,  // .milliseconds
  kDateTimeFull = 49,          // what the records write
};

// An abstract calendar date-time: every operation here works through the
// virtual field accessors.
class DateTimeBase {
 public:
  DateTimeBase() = default;
  DateTimeBase(const DateTimeBase&) = default;
  DateTimeBase& operator=(const DateTimeBase&) = default;
  virtual ~DateTimeBase() = default;

  virtual void Set(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                   std::uint8_t minute, std::uint8_t second, std::uint16_t millisecond) = 0;
  virtual std::uint16_t GetYear() const = 0;
  virtual std::uint8_t GetMonth() const = 0;
  virtual std::uint8_t GetDay() const = 0;
  virtual std::uint8_t GetHour() const = 0;
  virtual std::uint8_t GetMinute() const = 0;
  virtual std::uint8_t GetSecond() const = 0;
  virtual std::uint16_t GetMilisec() const = 0;
  virtual std::uint8_t GetDayOfWeek() const { return 0; }

  // Reads the fields from text at the places pattern marks. Fields whose mark
  // is missing from the pattern, or lie past the end of the text, are 0; a
  // two-digit year 00-49 is 2000-2049 and 50-99 is 1950-1999. False (and the
  // value unchanged) for an empty text, a field that is not all digits, or a
  // field beyond its range (year 4095, month 12, day 31, hour 23, minute and
  // second 59).
  bool Parse(const Jy::PureString& text, const Jy::PureString& pattern);

  // The fixed output form: "YYYY.MM.DD" (flags & 3), "hh:mm:ss" (flags & 28,
  // after a blank when a date was written) and ".SSS" (flags & 32).
  Jy::String ToString(std::uint32_t flags) const;

  // Seconds since the engine's epoch (1 January of year 1) << 24 plus the
  // fraction. A month outside 1-12 or day 0 (a date that was never set)
  // carries over into the neighbouring months and years, as the C library's
  // mktime does, instead of stopping.
  Jy::BigTime ToJyTime() const;
  void FromJyTime(Jy::BigTime time);
  // Unix seconds as local time (milliseconds 0). False, value unchanged, when
  // the C library cannot convert them or the year does not fit.
  bool FromUnixTime(std::uint64_t seconds);
  // Seconds since the engine's epoch, in steps of 1/1000 s.
  double ToDouble() const;
};

// The date and time packed into two words, as the engine's Jy::DateTime:
//   time: second in bits 31-24, fraction of a second (2^-24 s) in 23-0
//   date: year in bits 31-20, month 19-16, day 15-11, hour 10-6, minute 5-0
class DateTime : public DateTimeBase {
 public:
  DateTime() = default;
  DateTime(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour = 0,
           std::uint8_t minute = 0, std::uint8_t second = 0, std::uint16_t millisecond = 0) {
    Set(year, month, day, hour, minute, second, millisecond);
  }

  // Each field is cut to its bits so none spills into another; milliseconds
  // above 999 count as 999.
  void Set(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
           std::uint8_t second, std::uint16_t millisecond) override;
  std::uint16_t GetYear() const override { return static_cast<std::uint16_t>(mDate >> 20); }
  std::uint8_t GetMonth() const override { return static_cast<std::uint8_t>((mDate >> 16) & 15); }
  std::uint8_t GetDay() const override { return static_cast<std::uint8_t>((mDate >> 11) & 31); }
  std::uint8_t GetHour() const override { return static_cast<std::uint8_t>((mDate >> 6) & 31); }
  std::uint8_t GetMinute() const override { return static_cast<std::uint8_t>(mDate & 63); }
  std::uint8_t GetSecond() const override { return static_cast<std::uint8_t>(mTime >> 24); }
  // The fraction to the nearest millisecond.
  std::uint16_t GetMilisec() const override;

  std::uint32_t GetTimeWord() const { return mTime; }
  std::uint32_t GetDateWord() const { return mDate; }
  void SetWords(std::uint32_t time, std::uint32_t date) {
    mTime = time;
    mDate = date;
  }

  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.mTime == b.mTime && a.mDate == b.mDate;
  }

 private:
  std::uint32_t mTime = 0;
  std::uint32_t mDate = 0;
};

// A signed span of microseconds.
class DateTimeSpan {
 public:
  static constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

  constexpr DateTimeSpan() = default;
  constexpr explicit DateTimeSpan(std::int64_t microseconds) : mMicroseconds(microseconds) {}

  // Reads blank-separated tokens of digits and a unit word (s, sec, second;
  // m, min, minute; h, hour; d, day; w, week; any letter case; none means
  // seconds) and sums them; a leading "-" negates the sum. A token with an
  // unknown unit word keeps the unit of the token before it. The empty text
  // is 0. False, and the span unchanged, when the first unit word is unknown
  // (as in "1h30m", whose unit word is "hm"), a unit word is longer than 20
  // characters, or the sum does not fit 64 bits.
  bool Parse(const Jy::PureString& text);

  // Nearest integer, ties to even; NaN gives 0 and values beyond the range
  // saturate.
  static std::int64_t _Round(double value);

  constexpr std::int64_t GetMicroseconds() const { return mMicroseconds; }
  constexpr void SetMicroseconds(std::int64_t microseconds) { mMicroseconds = microseconds; }
  constexpr double GetSeconds() const {
    return static_cast<double>(mMicroseconds) / static_cast<double>(kMicrosecondsPerSecond);
  }

  friend constexpr bool operator==(DateTimeSpan a, DateTimeSpan b) {
    return a.mMicroseconds == b.mMicroseconds;
  }

 private:
  std::int64_t mMicroseconds = 0;
};

// The microseconds of a unit word, compared ignoring ASCII case; the empty
// word is seconds. False, multiplier untouched, for an unknown word.
bool ParseUnit(const Jy::PureString& word, std::int64_t& multiplier);

// The number at the place of token's first occurrence in pattern, token-long.
// value is 0 when the token is missing or the text too short; false when the
// characters there are not all decimal digits.
bool ParseNum(const Jy::PureString& text, const Jy::PureString& pattern, const Jy::PureString& token,
              std::uint32_t& value);

}  // namespace PlatformLib
