#pragma once

#include "vornix/VXEngine.h"
#include "vornix/VXTarget.h"

// Whether an object with a "skipHotseat" switch saves the property: a saved
// property is left out (neither written nor loaded over) only while the
// engine stores a player's state in hot-seat mode and the object skips it.
inline bool SavedUnlessHotseatSkipped(const VXTarget& object, const VXPropertyDesc& property,
                                      bool skipHotseat) {
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  VXEngine* engine = object.GetEngine();
  if (engine != nullptr && engine->CheckUserFlag(VXStr::Ref("HotseatSaveMode"))) return !skipHotseat;
  return true;
}
