// Stored times and packed dates from hostile bytes: engine times of any value
// pack into in-range fields, packed words convert back (a month outside 1-12
// is the designed fatal stop), and day numbers invert exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t pos = 0; pos + 16 <= size; pos += 16) {
    std::int64_t value = 0;
    std::uint32_t words[2] = {0, 0};
    std::memcpy(&value, data + pos, 8);
    std::memcpy(words, data + pos + 8, 8);

    Jy::DateTime packed;
    packed.set(Jy::BigTime(value));
    if (packed.month() < 1 || packed.month() > 12 || packed.day() < 1 || packed.day() > 31 ||
        packed.hour() > 23 || packed.minute() > 59 || packed.second() > 59) {
      __builtin_trap();
    }
    JyFuzz::guard([&] { (void)packed.secondsSinceEpoch(); });

    Jy::DateTime stored;
    stored.time = words[0];
    stored.date = words[1];
    JyFuzz::guard([&] { (void)stored.secondsSinceEpoch(); });

    int dayNumber = 0;
    std::memcpy(&dayNumber, data + pos, 4);
    int year = 0, month = 0, day = 0;
    Jy::toDateFromDaysSinceEpoch(dayNumber, year, month, day);
    if (month < 1 || month > 12 || day < 1 || day > 31) __builtin_trap();
    if (Jy::daysSinceEpoch(year, month, day) != dayNumber) __builtin_trap();

    int fields[3];
    std::memcpy(fields, data + pos + 4, 12);
    JyFuzz::guard([&] { (void)Jy::daysSinceEpoch(fields[0], fields[1], fields[2]); });
  }
  return 0;
}
