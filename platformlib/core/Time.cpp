#include "platformlib/core/Time.h"

namespace PlatformLib {

Jy::BigTime Time::GetStartTime() {
  // Made on the first call, once, whichever thread asks first.
  static const Jy::BigTime start = Jy::BigTime::uptime();
  return start;
}

double Time::SecondsAt(Jy::BigTime uptime) {
  const Jy::BigTime elapsed = uptime - GetStartTime();
  return static_cast<double>(elapsed.value / 16777) / 1000.0;
}

double Time::GetSeconds() {
  // The start time first: the very first reading is then 0, never negative.
  GetStartTime();
  return SecondsAt(Jy::BigTime::uptime());
}

}  // namespace PlatformLib
