/*
 * Reads a location from a reply, keeping "-" for each code the message ends before.
 */
#include "online/GeoLocation.h"

namespace PlatformLib {

GeoLocation GeoLocation::Read(ReadBuffer& data) {
  GeoLocation location;
  if (data.GetRemaining() > 0) location.mFirst.set(data.ReadJyString1L());
  if (data.GetRemaining() > 0) location.mSecond.set(data.ReadJyString1L());
  return location;
}

}  // namespace PlatformLib
