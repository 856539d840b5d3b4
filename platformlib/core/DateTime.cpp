/*
 * Parses, formats and converts calendar date-times and time spans. DateTimeBase::Parse locates
 * each field with ParseNum at the place its token occupies in the pattern, checks the field
 * against its range and hands the values to the virtual Set. ToString and ToJyTime read back
 * through the virtual getters, and DateTime packs the fields into two 32-bit words.
 * DateTimeSpan::Parse splits text at blanks into tokens of digits and a unit word; ParseUnit turns
 * each word into microseconds, and the products are summed with overflow checks.
 */
#include "platformlib/core/DateTime.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace PlatformLib {

namespace {

// One second in the 24-bit fraction of the time word.
constexpr std::uint32_t kFractionOne = 1u << 24;
// Capacity of the unit-word buffer in DateTimeSpan::Parse; a longer word fails rather than writing
// past it.
constexpr std::int32_t kMaxUnitWord = 20;

// Milliseconds of a 24-bit fraction, to the nearest; a fraction within half a
// millisecond of the next second stays at 999 so it cannot carry.
std::uint16_t millisecondsOf(std::uint32_t fraction) {
  // Adding half a unit before the shift rounds to the nearest millisecond: 0x800000 (half a
  // second) gives 8396996608 >> 24 = 500.
  const std::uint64_t rounded = (std::uint64_t{fraction & 0xFFFFFF} * 1000 + kFractionOne / 2) >> 24;
  // 0xFFFFFF rounds to 1000, which would carry into the seconds, so it is clamped to 999.
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(rounded, 999));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // C++ division truncates toward zero. For a = -1 and b = 12, q is 0 with a nonzero remainder and
  // opposite signs, so the result is -1.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Writes value as exactly `digits` decimal digits (the value is below 10^digits).
void appendPadded(char*& out, unsigned value, int digits) {
  // Digits are written from the right, so 7 with 2 digits becomes "07"; a larger value keeps only
  // its low digits.
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out += digits;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Dates ----------------------------------------------------------------------

bool ParseNum(const Jy::PureString& text, const Jy::PureString& pattern, const Jy::PureString& token,
              std::uint32_t& value) {
  // Zeroed first, so a missing token or a short text leaves 0 while still succeeding.
  value = 0;
  const std::int32_t at = pattern.firstIndexOf(token);
  if (at < 0 || token.length <= 0) return true;
  // The field must fit inside the text: for text "2016" and pattern "YYYY.MM", MM sits at 5 and 4
  // - 2 < 5, so the month is 0.
  if (text.data == nullptr || text.length - token.length < at) return true;
  const char* digits = text.data + at;
  std::int32_t n = token.length;
  // Leading zeros are skipped but the last digit is kept, so "00" still reads one '0' and gives 0.
  while (n > 1 && *digits == '0') {
    ++digits;
    --n;
  }
  std::uint64_t number = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    if (!isDigit(digits[i])) return false;
    number = number * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    // Checked after every digit, so a 10-digit field fails before it can exceed 32 bits.
    if (number > std::numeric_limits<std::uint32_t>::max()) return false;
  }
  value = static_cast<std::uint32_t>(number);
  return true;
}

bool DateTimeBase::Parse(const Jy::PureString& text, const Jy::PureString& pattern) {
  if (text.data == nullptr || text.length <= 0) return false;
  std::uint32_t year = 0;
  if (!ParseNum(text, pattern, "YYYY", year)) return false;
  // "YY" is also found inside "YYYY", so text "0000" under "YYYY" rereads "00" and becomes 2000. A
  // pattern with no year token also ends at 2000.
  if (year == 0) {
    if (!ParseNum(text, pattern, "YY", year)) return false;
    // Two-digit years: 00-49 are this century, 50-99 the last.
    year += year > 49 ? 1900 : 2000;
  }
  struct Field {
    const char* token;
    std::uint32_t limit;
    std::uint32_t value;
  };
  // Only upper limits are checked, so month 0 and day 0 are accepted.
  Field fields[] = {{"MM", 12, 0}, {"DD", 31, 0}, {"hh", 23, 0},
                    {"mm", 59, 0}, {"ss", 59, 0}, {"SSS", 999, 0}};
  for (Field& field : fields) {
    if (!ParseNum(text, pattern, field.token, field.value)) return false;
    if (field.value > field.limit) return false;
  }
  // 4095 is the largest year that fits DateTime's 12-bit year field.
  if (year > 4095) return false;
  Set(static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(fields[0].value),
      static_cast<std::uint8_t>(fields[1].value), static_cast<std::uint8_t>(fields[2].value),
      static_cast<std::uint8_t>(fields[3].value), static_cast<std::uint8_t>(fields[4].value),
      static_cast<std::uint16_t>(fields[5].value));
  return true;
}

Jy::String DateTimeBase::ToString(std::uint32_t flags) const {
  // The longest output, "YYYY.MM.DD hh:mm:ss.SSS", is 23 characters.
  char buffer[40];
  char* out = buffer;
  if ((flags & kDateTimeDate) != 0) {
    appendPadded(out, std::min<unsigned>(GetYear(), 9999), 4);
    *out++ = '.';
    appendPadded(out, std::min<unsigned>(GetMonth(), 99), 2);
    *out++ = '.';
    appendPadded(out, std::min<unsigned>(GetDay(), 99), 2);
  }
  if ((flags & kDateTimeTime) != 0) {
    if (out != buffer) *out++ = ' ';
    appendPadded(out, std::min<unsigned>(GetHour(), 99), 2);
    *out++ = ':';
    appendPadded(out, std::min<unsigned>(GetMinute(), 99), 2);
    *out++ = ':';
    appendPadded(out, std::min<unsigned>(GetSecond(), 99), 2);
  }
  if ((flags & kDateTimeMilliseconds) != 0) {
    *out++ = '.';
    // Milliseconds are written even without the time part, so flags 32 alone gives ".250".
    appendPadded(out, std::min<unsigned>(GetMilisec(), 999), 3);
  }
  Jy::String result;
  result.set(buffer, static_cast<std::int32_t>(out - buffer));
  return result;
}

Jy::BigTime DateTimeBase::ToJyTime() const {
  // Months carry into years and day 0 is the day before the first.
  const std::int64_t monthIndex = std::int64_t{GetMonth()} - 1;
  // Month 0 gives monthIndex -1, which carries -1 year, so the date becomes month 12 of the
  // previous year.
  const std::int64_t yearsCarried = floorDiv(monthIndex, 12);
  const int year = static_cast<int>(GetYear() + yearsCarried);
  const int month = static_cast<int>(monthIndex - yearsCarried * 12) + 1;
  // Day 0 adds -1 day to the first of the month, landing on the previous month's last day.
  const std::int64_t days = std::int64_t{Jy::daysSinceEpoch(year, month, 1)} + GetDay() - 1;
  const std::int64_t seconds =
      days * 86400 + std::int64_t{GetHour()} * 3600 + std::int64_t{GetMinute()} * 60 + GetSecond();
  // ms * 2^21 / 125 equals ms * 2^24 / 1000 without overflow: 500 ms gives 8388608, half of 2^24.
  const std::int64_t fraction = std::int64_t{std::min<std::uint16_t>(GetMilisec(), 999)} * (1 << 21) / 125;
  return Jy::BigTime(seconds * Jy::BigTime::kUnitsPerSecond + fraction);
}

void DateTimeBase::FromJyTime(Jy::BigTime time) {
  Jy::DateTime packed;
  // The engine type splits the time into fields; its 24-bit fraction is then rounded to
  // milliseconds.
  packed.set(time);
  Set(static_cast<std::uint16_t>(packed.year()), static_cast<std::uint8_t>(packed.month()),
      static_cast<std::uint8_t>(packed.day()), static_cast<std::uint8_t>(packed.hour()),
      static_cast<std::uint8_t>(packed.minute()), static_cast<std::uint8_t>(packed.second()),
      millisecondsOf(packed.fraction()));
}

bool DateTimeBase::FromUnixTime(std::uint64_t seconds) {
  // Rejected before the cast, so a value beyond time_t is never narrowed into a wrong time.
  if (seconds > static_cast<std::uint64_t>(std::numeric_limits<time_t>::max())) return false;
  const time_t clock = static_cast<time_t>(seconds);
  tm parts{};
  // localtime_r fills the caller's tm rather than a shared static buffer.
  if (localtime_r(&clock, &parts) == nullptr) return false;
  const long long year = static_cast<long long>(parts.tm_year) + 1900;
  if (year < 0 || year > 4095) return false;
  Set(static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(parts.tm_mon + 1),
      static_cast<std::uint8_t>(parts.tm_mday), static_cast<std::uint8_t>(parts.tm_hour),
      static_cast<std::uint8_t>(parts.tm_min), static_cast<std::uint8_t>(std::min(parts.tm_sec, 59)), 0);
  return true;
}

// 16777 is about 2^24 / 1000, so the integer division yields thousandths of a second: one second
// is 16777216 / 16777 = 1000.
double DateTimeBase::ToDouble() const { return static_cast<double>(ToJyTime().value / 16777) / 1000.0; }

void DateTime::Set(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                   std::uint8_t minute, std::uint8_t second, std::uint16_t millisecond) {
  const std::uint32_t ms = std::min<std::uint32_t>(millisecond, 999);
  // 250 ms becomes 250 * 16777216 / 1000 = 4194304.
  const std::uint32_t fraction = static_cast<std::uint32_t>(std::uint64_t{ms} * kFractionOne / 1000);
  mTime = (std::uint32_t{second} << 24) | fraction;
  // Masking keeps fields apart but wraps out-of-range values: year 4096 is stored as 0 and month
  // 13 stays 13.
  mDate = (std::uint32_t{year & 0xFFFu} << 20) | (std::uint32_t{month & 15u} << 16) |
          (std::uint32_t{day & 31u} << 11) | (std::uint32_t{hour & 31u} << 6) | (minute & 63u);
}

std::uint16_t DateTime::GetMilisec() const { return millisecondsOf(mTime); }

// Spans ----------------------------------------------------------------------

bool ParseUnit(const Jy::PureString& word, std::int64_t& multiplier) {
  struct Unit {
    const char* word;
    std::int64_t microseconds;
  };
  static constexpr Unit kUnits[] = {
      {"s", 1000000},     {"sec", 1000000},     {"second", 1000000}, {"m", 60000000},
      {"min", 60000000},  {"minute", 60000000}, {"h", 3600000000},   {"hour", 3600000000},
      {"d", 86400000000}, {"day", 86400000000}, {"w", 604800000000}, {"week", 604800000000},
  };
  // An empty unit word means seconds, so "1h 30" parses as one hour and 30 seconds.
  if (word.data == nullptr || word.length <= 0) {
    multiplier = 1000000;
    return true;
  }
  for (const Unit& unit : kUnits) {
    // The first entry that matches wins, and letter case is ignored.
    if (word.compareIgnoreCase(unit.word) == 0) {
      multiplier = unit.microseconds;
      return true;
    }
  }
  return false;
}

bool DateTimeSpan::Parse(const Jy::PureString& text) {
  if (text.data == nullptr || text.length <= 0) {
    mMicroseconds = 0;
    return true;
  }
  std::int32_t i = 0;
  while (i < text.length && text.data[i] == ' ') ++i;
  bool negative = false;
  // Only one minus sign, and only before the first token; the sign applies to the whole sum.
  if (i < text.length && text.data[i] == '-') {
    negative = true;
    ++i;
  }

  std::int64_t total = 0;
  std::int64_t value = 0;
  std::int64_t multiplier = 0;
  bool haveMultiplier = false;
  char word[kMaxUnitWord];
  std::int32_t wordLength = 0;

  // Adds the token read so far; an unknown unit word keeps the unit of the
  // token before it.
  const auto endToken = [&]() {
    std::int64_t unit = 0;
    if (ParseUnit(Jy::PureString(word, wordLength), unit)) {
      multiplier = unit;
      haveMultiplier = true;
    } else if (!haveMultiplier) {
      return false;
    }
    std::int64_t product = 0;
    if (__builtin_mul_overflow(value, multiplier, &product)) return false;
    if (__builtin_add_overflow(total, product, &total)) return false;
    value = 0;
    wordLength = 0;
    return true;
  };

  for (; i < text.length; ++i) {
    const char c = text.data[i];
    if (isDigit(c)) {
      // Digits keep accumulating across letters, so in "1h30m" the value becomes 130 and the word
      // "hm", which then fails.
      if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value)) {
        return false;
      }
    } else if (c == ' ') {
      // Each blank ends a token, so a double blank ends an empty token, which adds 0 seconds and
      // sets the unit to seconds.
      if (!endToken()) return false;
    } else {
      // Checked before the write, so a 21st character fails instead of overflowing the buffer.
      if (wordLength >= kMaxUnitWord) return false;
      word[wordLength++] = c;
    }
  }
  if (!endToken()) return false;
  // Every token adds a non-negative product, so total is never negative and negating it cannot
  // overflow.
  mMicroseconds = negative ? -total : total;
  return true;
}

std::int64_t DateTimeSpan::_Round(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5 becomes
  // 2.
  const double rounded = std::nearbyint(value);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // 2^63 is exactly representable as a double, so anything from it upward saturates, while -2^63
  // itself still converts.
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

}  // namespace PlatformLib
