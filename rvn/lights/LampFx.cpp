/*
 * Registers the script properties of the lamp effects and passes each effect's Apply, IsFinished
 * and TurnOn on to the matching call of the native controller it is given. Flash addresses a
 * single lamp by idx, while the three running lights share the RunningLight template and address
 * the whole controller. The radial and linear effects work out their geometry once in
 * PostInitialize and Apply only reads that cached value. Every property is registered with
 * kNotSaved.
 */
#include "rvn/lights/LampFx.h"

#include "jy/core/Log.h"
#include "jy/scene/Space.h"
#include "light/LightController.h"
#include "rvn/lights/AllLightController.h"
#include "rvn/lights/LampHost.h"
#include "rvn/lights/LampProviders.h"

extern Jy::Log vornixLog;

namespace {

// Effects are not saved with the table state.
constexpr std::int32_t kNotSaved = 0;

}  // namespace

void LampFx::DescribeType(VXTypeBuilder<LampFx>& type) {
  type.Name("LampFx");
  // The provider defaults are the same values as the field initialisers in LampFx.h.
  type.Property<&LampFx::onTime>("onTime", VX_PROVIDER(VXFloatPVP, 0.1f), kNotSaved);
  type.Property<&LampFx::offTime>("offTime", VX_PROVIDER(VXFloatPVP, 0.1f), kNotSaved);
  type.Property<&LampFx::count>("count", VX_PROVIDER(VXInt64PVP, 1), kNotSaved);
  type.Property<&LampFx::isOnAtBegin>("isOnAtBegin", VX_PROVIDER(VXBoolPVP, true), kNotSaved);
}

void Flash::DescribeType(VXTypeBuilder<Flash>& type) {
  type.Name("Flash");
  type.Property<&Flash::idx>("idx", VX_PROVIDER(VXInt64PVP, 0), kNotSaved);
  type.Property<&Flash::wait>("wait", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
}

// idx and count are 64-bit script properties, narrowed to 32 bits for the native call.
void Flash::Apply(SimpleLightController* controller, bool keep) {
  // The controller ignores (and logs) an index past its lamps.
  controller->setFlashing(static_cast<std::int32_t>(idx), onTime, offTime, static_cast<std::int32_t>(count),
                          isOnAtBegin, wait, keep);
}

// Only lamp idx is asked, so a Flash can report finished while other lamps of the same controller
// still run.
bool Flash::IsFinished(SimpleLightController* controller) {
  return controller->isFinished(static_cast<std::int32_t>(idx));
}

// Only lamp idx is set active; the controller's other lamps are left as they are.
void Flash::TurnOn(SimpleLightController* controller) {
  controller->setActive(static_cast<std::int32_t>(idx));
}

// The index-less overloads answer for every lamp of the controller at once.
template <class C>
bool RunningLight<C>::IsFinished(SimpleLightController* controller) {
  return controller->isFinished();
}

template <class C>
void RunningLight<C>::TurnOn(SimpleLightController* controller) {
  controller->setActive();
}

// The template's members are defined in this file, so each running light must be instantiated
// here; a further RunningLight subclass needs its own line, or its IsFinished and TurnOn will not
// link.
template class RunningLight<RunningLight_idx>;
template class RunningLight<RunningLight_radial>;
template class RunningLight<RunningLight_linear>;

void RunningLight_idx::DescribeType(VXTypeBuilder<RunningLight_idx>& type) {
  type.Name("RunningLight_idx");
  type.Property<&RunningLight_idx::delta>("delta", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
}

void RunningLight_idx::Apply(SimpleLightController* controller, bool keep) {
  controller->setRunningLight_idx(onTime, offTime, static_cast<std::int32_t>(count), isOnAtBegin, delta,
                                  keep);
}

void RunningLight_radial::DescribeType(VXTypeBuilder<RunningLight_radial>& type) {
  type.Name("RunningLight_radial");
  type.Property<&RunningLight_radial::center>("center", VX_PROVIDER(VXGeometryPVPTable, ""), kNotSaved);
  type.Property<&RunningLight_radial::speed>("speed", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
}

// The node is looked up through AllLightController and its host; if any link of that chain is
// missing, the error is logged and centrePoint keeps its value, which is the origin unless an
// earlier call set it.
void RunningLight_radial::PostInitialize() {
  AllLightController* all = AllLightController::Of(GetEngine());
  LampHost* host = all != nullptr ? all->GetHost() : nullptr;
  Jy::Fp::Transformable* node =
      host != nullptr ? host->FindNode(Jy::PureString(center.data, center.length)) : nullptr;
  if (node == nullptr) {
    JY_LOG(vornixLog, Jy::logError, "%n: no centre node \"%n\"; the wave runs from the origin", GetName(),
           center);
    return;
  }
  // Only the position at this moment is kept: moving the node later does not move the wave until
  // PostInitialize runs again.
  centrePoint = node->worldMatrix().translation();
}

// Uses the cached centrePoint, not the center name.
void RunningLight_radial::Apply(SimpleLightController* controller, bool keep) {
  controller->setRunningLight_radial(onTime, offTime, static_cast<std::int32_t>(count), isOnAtBegin,
                                     centrePoint, speed, keep);
}

void RunningLight_linear::DescribeType(VXTypeBuilder<RunningLight_linear>& type) {
  type.Name("RunningLight_linear");
  type.Property<&RunningLight_linear::direction>("direction", VX_PROVIDER(VXGeometryPVPTable, ""), kNotSaved);
  type.Property<&RunningLight_linear::X>("X", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
  type.Property<&RunningLight_linear::Y>("Y", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
  type.Property<&RunningLight_linear::Z>("Z", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
  type.Property<&RunningLight_linear::speed>("speed", VX_PROVIDER(VXFloatPVP, 0.0f), kNotSaved);
}

// The sweep vector is copied from X, Y and Z here, so later changes to those properties reach
// Apply only after another PostInitialize.
void RunningLight_linear::PostInitialize() { sweep = Jy::Vector3_float(X, Y, Z); }

void RunningLight_linear::Apply(SimpleLightController* controller, bool keep) {
  controller->setRunningLight_linear(onTime, offTime, static_cast<std::int32_t>(count), isOnAtBegin, sweep,
                                     speed, keep);
}
