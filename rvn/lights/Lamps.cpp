/*
 * Implements lamp lists and single lamps. LampListBase keeps its controllers sorted by priority,
 * inserting and finding them by bisection. VXLight creates its native Light1 once in
 * InitializeGeometry, binds it through the table host and registers with AllLightController; every
 * intensity change resets appliedLevel so that the new value gets written. LampList flattens its
 * slots, which may themselves be lists, into one lamp array on first use through CheckInitialized,
 * and stops fatally on a list that contains itself.
 */
#include "rvn/lights/Lamps.h"

#include <algorithm>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "light/Light1.h"
#include "light/LightController.h"
#include "rvn/lights/AllLightController.h"
#include "rvn/lights/LampHost.h"
#include "rvn/lights/LampProviders.h"
#include "vornix/VXInterface.h"

extern Jy::Log vornixLog;

// With priorities [3,7,7,9], adding 7 meets the 7 at index 1 and inserts there, ahead of both.
// Adding 8 narrows low to 3 and inserts before the 9. Equal priorities are kept, not replaced.
void LampListBase::AddController(std::int32_t priority, SimpleLightController* controller) {
  // Where a bisection first meets an equal priority, else in order.
  std::int32_t low = 0;
  std::int32_t high = controllers.count - 1;
  while (low <= high) {
    const std::int32_t middle = (low + high) / 2;
    const std::int32_t p = controllers[middle].priority;
    if (p == priority) {
      low = middle;
      break;
    }
    if (p < priority) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  controllers.addAt(low, VXLightControllerEntry{priority, controller});
}

// With duplicate priorities, this returns whichever equal entry the bisection meets first; it
// returns null when none matches.
SimpleLightController* LampListBase::GetController(std::int32_t priority) const {
  std::int32_t low = 0;
  std::int32_t high = controllers.count - 1;
  while (low <= high) {
    const std::int32_t middle = (low + high) / 2;
    const std::int32_t p = controllers[middle].priority;
    if (p == priority) return controllers[middle].controller;
    if (p < priority) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return nullptr;
}

void VXLight::DescribeType(VXTypeBuilder<VXLight>& type) {
  type.Name("Light");
  type.Property<&VXLight::geometry>("geometry", VX_PROVIDER(VXGeometryPVPPlayfield, ""), 0);
  type.Property<&VXLight::Altgeometry>("Altgeometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&VXLight::intensity>("intensity", VX_PROVIDER(VXFloatPVP, 1.4f));
  type.Property<&VXLight::onTime>("onTime", VX_PROVIDER(VXFloatPVP, 0.05f), 0);
  type.Property<&VXLight::offTime>("offTime", VX_PROVIDER(VXFloatPVP, 0.1f), 0);
  type.Property<&VXLight::skipTest>("skipTest", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&VXLight::nameForTheOpMenu>("nameForTheOpMenu", VX_PROVIDER(VXUcs2PVP, ""), 0);
  type.Property<&VXLight::isFlasher>("isFlasher", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&VXLight::autoHide>("autoHide", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Slot<&VXLight::OnsetIntensity>("setIntensity");
}

// DestroyGeometry nulls mLight after deleting it, so this delete does not free it twice.
VXLight::~VXLight() { delete mLight; }

namespace {

// Level units per second for a fade time; a time of 0 or less is instant.
float SpeedFor(float seconds) { return 1.0f / std::max(seconds, 0.0f); }

}  // namespace

// The native light is created only when none exists, so only a call after DestroyGeometry builds a
// new one.
void VXLight::InitializeGeometry() {
  AllLightController* all = AllLightController::Of(GetEngine());
  if (mLight == nullptr) {
    // An empty geometry is overwritten with Altgeometry, which changes the property itself.
    if (geometry.length == 0 && Altgeometry.length != 0) geometry = Altgeometry;
    mLight = CreateLight(Jy::PureString(geometry.data, geometry.length));
    LampHost* host = all != nullptr ? all->GetHost() : nullptr;
    if (host == nullptr) {
      JY_LOG(vornixLog, Jy::logError, "%n: no table host to bind the lamp to", GetName());
    } else {
      host->BindLight(Jy::PureString(geometry.data, geometry.length), *mLight);
    }
    // The lamp starts dark, and notApplied makes the next update write its level.
    mLight->level = 0.0f;
    mLight->appliedLevel = Light1::notApplied;
    // An onTime of 0.05 s gives 20 level units per second; 0 or less gives 1/0, which is infinity
    // under IEEE floats.
    mLight->riseSpeed = SpeedFor(onTime);
    mLight->fallSpeed = SpeedFor(offTime);
    // This can only switch autoHide on; a false property leaves the light's own setting.
    if (autoHide) mLight->autoHide = true;
  }
  // Registration runs on every call, including those that found the light already built.
  if (all != nullptr) all->RegisterLamp(this);
  ApplyIntensity();
}

void VXLight::DestroyGeometry() {
  delete mLight;
  mLight = nullptr;
}

// Gives the operator menu this lamp's display name whenever the interface instance exists.
void VXLight::Initialize() {
  if (VXInterface::m_Instance != nullptr) {
    VXInterface::m_Instance->RegisterStringU16(Jy::PureString(GetName().data, GetName().length),
                                               Jy::PureUcs2(nameForTheOpMenu.data, nameForTheOpMenu.length));
  }
  ApplyIntensity();
}

bool VXLight::PostLoad() {
  ApplyIntensity();
  return false;
}

// Drops the lamp back to dark and makes the next update write it again.
void VXLight::Reset() {
  if (mLight == nullptr) return;
  mLight->level = 0.0f;
  mLight->appliedLevel = Light1::notApplied;
}

void VXLight::OnsetIntensity(const float& value) {
  intensity = value;
  ApplyIntensity();
}

// Does nothing before InitializeGeometry has built the light; later calls update onValue and force
// it to be re-applied.
void VXLight::ApplyIntensity() {
  if (mLight == nullptr) return;
  mLight->onValue = intensity;
  mLight->appliedLevel = Light1::notApplied;
}

void LampList::DescribeType(VXTypeBuilder<LampList>& type) {
  type.Name("LampList").Sizes(2, 4, 8, 16, 32, 64, 128, 160, 256);
  type.PropertyFamily<&LampList::slots>("Lamp_", 0, VX_PROVIDER(VXObjectPVPLampListBase, nullptr), 0);
}

// Flattening recurses through each slot's GetLampNum and CheckInitialized; a list reached again
// while its own flag is set contains itself and stops the program. The first pass counts the lamps
// so that the array is reserved only once, and size is capped at kSlots.
void LampList::Initialize() {
  if (mFlattening) {
    JY_LOG(vornixLog, Jy::logError, "the lamp list %n contains itself", GetName());
    JY_FATAL("a lamp list contains itself");
  }
  mFlattening = true;
  const std::int32_t size = std::min<std::int32_t>(GetSize(), kSlots);
  std::int32_t total = 0;
  for (std::int32_t s = 0; s < size; ++s) {
    if (slots[s] != nullptr) total += slots[s]->GetLampNum();
  }
  lamps.removeAll();
  lamps.reserve(total);
  for (std::int32_t s = 0; s < size; ++s) {
    if (slots[s] == nullptr) continue;
    const std::int32_t n = slots[s]->GetLampNum();
    for (std::int32_t i = 0; i < n; ++i) lamps.add(slots[s]->GetLamp(static_cast<std::uint32_t>(i)));
  }
  mFlattening = false;
}

// The lamp array is built on first use, so a list can be read before its own Initialize has run.
std::int32_t LampList::GetLampNum() {
  CheckInitialized();
  return lamps.count;
}

// Any index at or past the lamp count gives null.
VXLight* LampList::GetLamp(std::uint32_t i) {
  CheckInitialized();
  return i < static_cast<std::uint32_t>(lamps.count) ? lamps[static_cast<std::int32_t>(i)] : nullptr;
}
