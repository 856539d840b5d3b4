#pragma once

#include <cstdint>

#include "jy/core/Time.h"

// The platform library's own clock: seconds since the library first asked for
// the time, read through the engine clock (so tests drive it virtually).

namespace PlatformLib {

class Time {
 public:
  // The engine uptime at the first call of any of these functions.
  static Jy::BigTime GetStartTime();
  // Whole milliseconds since the start time, as seconds. The difference of
  // the two engine times is divided by 16777 (units per millisecond, cut to
  // an integer) before the division by 1000, so readings step in 1/1000 s.
  static double GetSeconds();
  // The same reading for a given engine uptime.
  static double SecondsAt(Jy::BigTime uptime);
};

}  // namespace PlatformLib
