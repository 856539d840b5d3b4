/*
 * Picks and caches which controller registration drives a light's power.
 */
#include "light/Light.h"

#include <limits>

#include "light/LightController.h"

void Light::addController(LightController* controller, std::int32_t index) {
  for (const Data& d : controllers) {
    if (d.controller == controller && d.index == index) return;
  }
  controllers.add(Data{controller, index});
}

void Light::updateCurrentController() {
  // Index 0 clears the dirty mark even when no controller qualifies, so the search is not rerun
  // until markDirty.
  current = Data{nullptr, 0};
  std::int32_t best = std::numeric_limits<std::int32_t>::min();
  for (const Data& d : controllers) {
    LightController& c = *d.controller;
    // Strict > keeps the first registration among equal priorities.
    if (c.priority > best && c.enabled && c.isActive(d.index)) {
      current = d;
      best = c.priority;
    }
  }
}

float Light::powerFromController() {
  if (isDirty()) updateCurrentController();
  if (current.controller != nullptr) power = current.controller->power(current.index);
  return power;
}
