/*
 * Saves and loads a volume sensor's record: its shape's state when it has a shape, then the two
 * ball masks, all read before either mask is set.
 */
#include "table/physics/Sensor.h"

#include "table/physics/Collidable.h"
#include "table/physics/StateStream.h"

namespace Physics {

void Sensor::saveState(StateWriter& out) const {
  if (shape != nullptr) shape->saveState(out);
  out.u32(previousMask);
  out.u32(currentMask);
}

bool Sensor::loadState(StateReader& in) {
  if (shape != nullptr && !shape->loadState(in)) return false;
  const std::uint32_t previous = in.u32();
  const std::uint32_t current = in.u32();
  if (!in.ok()) return false;
  previousMask = previous;
  currentMask = current;
  return true;
}

}  // namespace Physics
