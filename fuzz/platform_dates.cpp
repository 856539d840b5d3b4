// Date, span and hexadecimal texts from hostile bytes. The first byte picks a
// pattern; the rest is the text. Every parse must either fail cleanly (value
// unchanged) or give fields in range that print and convert back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "platformlib/core/DateTime.h"
#include "platformlib/core/Utilities.h"

namespace {

// The first input byte modulo the entry count (seven) picks one of these patterns; for example,
// byte 9 gives 9 % 7 = 2, the third entry, "YY.MM.DD".
const char* const kPatterns[] = {
    "YYYY.MM.DD hh:mm:ss",
    "YYYY.MM.DD hh:mm:ss.SSS",
    "YY.MM.DD",
    "DD/MM/YYYY",
    "hh:mm",
    "YYYYMMDDhhmmssSSS",
    "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte, and the upper bound keeps each run short.
  if (size == 0 || size > 4096) return 0;
  JyFuzz::guard([&] {
    const char* pattern = kPatterns[data[0] % (sizeof(kPatterns) / sizeof(kPatterns[0]))];
    // The text is every byte after the selector, so a one-byte input gives an empty text.
    const Jy::PureString text(reinterpret_cast<const char*>(data + 1), static_cast<std::int32_t>(size - 1));

    // The fields are set to distinct values and their packed words are saved, so a failed parse
    // that writes any field is caught below.
    PlatformLib::DateTime date(1999, 4, 5, 6, 7, 8, 9);
    const std::uint32_t timeBefore = date.GetTimeWord();
    const std::uint32_t dateBefore = date.GetDateWord();
    if (date.Parse(text, Jy::PureString(pattern))) {
      // Only upper bounds are checked, so a successful parse may leave month, day or any other
      // field at zero.
      if (date.GetMonth() > 12 || date.GetDay() > 31 || date.GetHour() > 23 || date.GetMinute() > 59 ||
          date.GetSecond() > 59 || date.GetMilisec() > 999) {
        __builtin_trap();
      }
      const Jy::String printed = date.ToString(PlatformLib::kDateTimeFull);
      // The full format must print exactly 23 characters, whatever the field values.
      if (printed.length != 23) __builtin_trap();
      PlatformLib::DateTime back;
      back.FromJyTime(date.ToJyTime());
      // The round trip through engine time is compared only for month and day at least 1 and day
      // at most 28, a day that every month has.
      if (date.GetMonth() >= 1 && date.GetDay() >= 1 && date.GetDay() <= 28 && !(back == date))
        __builtin_trap();
      (void)date.ToDouble();
    } else if (date.GetTimeWord() != timeBefore || date.GetDateWord() != dateBefore) {
      __builtin_trap();
    }

    PlatformLib::DateTimeSpan span(-77);
    // A failed span parse must keep the -77 microseconds; a successful one is not checked.
    if (!span.Parse(text) && span.GetMicroseconds() != -77) __builtin_trap();

    // Packed words straight from the bytes convert without stopping.
    if (size >= 9) {
      std::uint32_t words[2];
      // Input bytes 1 to 8 become two raw 32-bit words in host byte order, which needs a size of
      // at least 9.
      std::memcpy(words, data + 1, 8);
      PlatformLib::DateTime stored;
      stored.SetWords(words[0], words[1]);
      (void)stored.ToJyTime();
      (void)stored.ToString(63);
      std::int64_t engineTime = 0;
      std::memcpy(&engineTime, data + 1, 8);
      // The same eight bytes are read again as a 64-bit engine time, and the result must keep
      // seconds and milliseconds in range.
      stored.FromJyTime(Jy::BigTime(engineTime));
      if (stored.GetMilisec() > 999 || stored.GetSecond() > 59) __builtin_trap();
    }

    (void)PlatformLib::ParseHex(text);
    Jy::DynamicArray<Jy::PureString> tokens;
    PlatformLib::Tokenize(text, Jy::PureString(", "), '"', tokens);
    for (const Jy::PureString& token : tokens) {
      // Each token must be a view into the text's own bytes.
      if (token.data < text.data || token.data + token.length > text.data + text.length) __builtin_trap();
    }
  });
  return 0;
}
