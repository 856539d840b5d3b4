/*
 * Builds and drives the native light controllers behind script light controllers. The derived
 * Initialize methods collect the native lights of their lamps. They then either reuse the
 * controller that the lamp-list object already holds at the same priority, or create one through
 * MakeController, which enters it in that list and hands it to the table's All controller.
 * Onactivate and Onoff switch that shared native controller on and off and start the LampFx effect
 * on it. PreSave condenses the outcome into ControllerState so that PostLoad can replay one of
 * those calls after a load.
 */
#include "rvn/lights/LightControllers.h"

#include "jy/core/Log.h"
#include "light/Light1.h"
#include "light/LightController.h"
#include "rvn/lights/AllLightController.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/Lamps.h"

extern Jy::Log vornixLog;

// Exposes the properties and the activate and off slots to scripts; priority starts at
// kDefaultPriority, 7.
void VXLightControllerBase::DescribeType(VXTypeBuilder<VXLightControllerBase>& type) {
  type.Name("LightControllerBase");
  type.Property<&VXLightControllerBase::ControllerState>("ControllerState", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&VXLightControllerBase::prg>("prg", VX_PROVIDER(VXObjectPVPLampFx, nullptr), 0);
  type.Property<&VXLightControllerBase::autoOff>("autoOff", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&VXLightControllerBase::priority>("priority", VX_PROVIDER(VXInt64PVP, kDefaultPriority), 0);
  type.Slot<&VXLightControllerBase::Onactivate>("activate");
  type.Slot<&VXLightControllerBase::Onoff>("off");
}

// The native controller takes its name from the owner and is entered in the list's controllers
// before any light is added, so a later lookup on the same list and priority finds it. It is left
// disabled, so creating it changes no lamp until an Onactivate. With no AllLightController the
// error is logged, and the controller is still built and returned but not adopted.
SimpleLightController* VXLightControllerBase::MakeController(VXTarget* owner, LampListBase& list,
                                                             const Jy::DynamicArray<Light*>& lights,
                                                             std::int32_t priority) {
  SimpleLightController* controller =
      CreateLightController(Jy::PureString(owner->GetName().data, owner->GetName().length));
  list.AddController(priority, controller);
  AllLightController* all = AllLightController::Of(owner->GetEngine());
  // The table owns it (and the host steps it); without one it cannot live.
  if (all == nullptr) {
    JY_LOG(vornixLog, Jy::logError, "%n: no running table for its light controller", owner->GetName());
  }
  for (Light* light : lights) controller->addLight(light);
  controller->setPriority(priority);
  controller->initialize();
  controller->setEnabled(false);
  if (all != nullptr) all->AdoptController(controller);
  return controller;
}

// Only an empty name allows sharing; with a name, a new controller is created even when the lamp
// already holds one at that priority. That new one still goes into the lamp's list, so a later
// unnamed call at that priority may be given it. A lamp without a native light yields null and
// creates nothing.
SimpleLightController* VXLightControllerBase::GetController(VXTarget* owner, VXLight* lamp,
                                                            std::int32_t priority, const VXStr& name) {
  if (lamp == nullptr || lamp->GetLamp() == nullptr) return nullptr;
  if (name.length == 0) {
    if (SimpleLightController* shared = lamp->LampListBase::GetController(priority)) return shared;
  }
  Jy::DynamicArray<Light*> lights;
  lights.add(lamp->GetLamp());
  SimpleLightController* controller = MakeController(owner, *lamp, lights, priority);
  // The All controller learns the new registrations first (its records
  // are zeroed, every lamp dark once InitAllCtrl2 runs again).
  if (AllLightController* all = AllLightController::Of(owner->GetEngine())) {
    all->Check();
    all->GetAll()->initialize();
    all->GetAll()->setEnabled(false);
  }
  return controller;
}

// Needs both a native controller and an effect, otherwise it only logs a warning. KeepFor decides
// whether the lamps stay active after the effect ends: with autoOff they are released from
// priority 9 up, so autoOff with priority 7 keeps them. Recording this object as activator is what
// lets PreSave and PostLoad tell whether it last started the shared controller.
void VXLightControllerBase::Onactivate() {
  if (mController == nullptr || prg == nullptr) {
    JY_LOG(vornixLog, Jy::logWarning, "%n: activate without %n; ignored", GetName(),
           mController == nullptr ? "lamps" : "an effect");
    return;
  }
  mController->setEnabled(true);
  prg->Apply(mController, KeepFor(autoOff, priority));
  if (AllLightController* all = AllLightController::Of(GetEngine())) all->SetActivator(mController, this);
}

// Only disables the native controller, which switches it off for every script controller sharing
// it.
void VXLightControllerBase::Onoff() {
  if (mController != nullptr) mController->setEnabled(false);
}

// 1 while the native controller is enabled, else 0, also when there is none.
std::int32_t VXLightControllerBase::GetState() {
  return mController != nullptr && mController->enabled ? 1 : 0;
}

// Codes stored: 3 when this object is not the recorded activator or there is no controller. 0 when
// the controller is off or drives no light. 2 to run the effect again. 1 when the effect has
// finished and only its final state needs restoring. With autoOff and priority above 8, code 2 is
// chosen without asking whether the effect finished.
void VXLightControllerBase::PreSave() {
  AllLightController* all = AllLightController::Of(GetEngine());
  if (mController == nullptr || all == nullptr || all->GetActivator(mController) != this) {
    ControllerState = 3;
  } else if (!mController->enabled || !mController->hasControlledLights()) {
    ControllerState = 0;
  } else if (autoOff && priority > 8) {
    ControllerState = 2;
  } else {
    ControllerState = prg != nullptr && prg->IsFinished(mController) ? 1 : 2;
  }
}

// Replays what PreSave stored. 0 switches off, 1 enables the controller and calls the effect's
// TurnOn, and 2 runs Onactivate again. 3 switches off only if this object is still the recorded
// activator after the load.
bool VXLightControllerBase::PostLoad() {
  switch (ControllerState) {
    case 0:
      Onoff();
      break;
    case 1:
      if (mController != nullptr && prg != nullptr) {
        mController->setEnabled(true);
        prg->TurnOn(mController);
      }
      break;
    case 2:
      Onactivate();
      break;
    case 3: {
      AllLightController* all = AllLightController::Of(GetEngine());
      if (mController != nullptr && all != nullptr && all->GetActivator(mController) == this) Onoff();
      break;
    }
    default:
      break;
  }
  return false;
}

void VXLightController::DescribeType(VXTypeBuilder<VXLightController>& type) {
  type.Name("LightController");
  type.Property<&VXLightController::lamplist>("lamplist", VX_PROVIDER(VXObjectPVPLampListBase, nullptr), 0);
}

// Rebuilds lights on every initialisation, skipping lamps without a native light. A controller
// already on that list object at this priority is reused and gets none of these lights added; only
// a newly made one receives them.
void VXLightController::Initialize() {
  mController = nullptr;
  lights.removeAll();
  if (lamplist == nullptr) {
    JY_LOG(vornixLog, Jy::logError, "%n: a light controller without lamps", GetName());
    return;
  }
  const std::int32_t n = lamplist->GetLampNum();
  for (std::int32_t i = 0; i < n; ++i) {
    VXLight* lamp = lamplist->GetLamp(static_cast<std::uint32_t>(i));
    if (lamp != nullptr && lamp->GetLamp() != nullptr) lights.add(lamp->GetLamp());
  }
  const std::int32_t p = static_cast<std::int32_t>(priority);
  mController = lamplist->LampListBase::GetController(p);
  if (mController == nullptr) mController = MakeController(this, *lamplist, lights, p);
}

void SingleLightController::DescribeType(VXTypeBuilder<SingleLightController>& type) {
  type.Name("SingleLightController");
  type.Property<&SingleLightController::lamp>("lamp", VX_PROVIDER(VXObjectPVPVXLight, nullptr), 0);
}

// An empty name makes it share the lamp's controller at its priority; a missing lamp leaves
// mController null, which Onactivate later refuses.
void SingleLightController::Initialize() {
  mController = GetController(this, lamp, static_cast<std::int32_t>(priority), VXStr());
  if (mController == nullptr)
    JY_LOG(vornixLog, Jy::logError, "%n: a light controller without its lamp", GetName());
}

// Stores the id of the fxFinished signal in sFxFinished for Process to raise.
void ProcessableLightControllerForBetterFXs::DescribeType(
    VXTypeBuilder<ProcessableLightControllerForBetterFXs>& type) {
  type.Name("ProcessableLightControllerForBetterFXs");
  type.Property<&ProcessableLightControllerForBetterFXs::originalProcessEnabled>(
      "originalProcessEnabled", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&ProcessableLightControllerForBetterFXs::processEnabled>("processEnabled",
                                                                         VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&ProcessableLightControllerForBetterFXs::OnEnableProcess>("enableProcess");
  type.Slot<&ProcessableLightControllerForBetterFXs::OnDisableProcess>("disableProcess");
  sFxFinished = type.Signal<VXVoid>("fxFinished");
}

// Registers for processing after the base has chosen the native controller.
void ProcessableLightControllerForBetterFXs::Initialize() {
  VXLightController::Initialize();
  RegisterProcessable();
}

// Processing starts together with the effect, so Process can watch for its end.
void ProcessableLightControllerForBetterFXs::Onactivate() {
  VXLightController::Onactivate();
  EnableProcess();
}

// Also stops processing; Reset comes through here as well.
void ProcessableLightControllerForBetterFXs::Onoff() {
  VXLightController::Onoff();
  DisableProcess();
}

// Once the native controller controls no light any more, the effect has released every lamp: it
// switches off, which also disables processing, and raises fxFinished. With no controller it does
// nothing.
void ProcessableLightControllerForBetterFXs::Process(float) {
  if (mController == nullptr || mController->hasControlledLights()) return;
  Onoff();
  Raise(sFxFinished, VXVoid{});
}
