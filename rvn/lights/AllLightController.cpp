/*
 * Keeps one lamp stack per engine in a process-wide map, which the constructor fills and the
 * destructor clears. The table-wide All controller is created lazily by Check, which each method
 * using it calls first. Lamps register into it, and the native controllers it adopts are owned
 * here and deleted with it.
 */
#include "rvn/lights/AllLightController.h"

#include "jy/core/String.h"
#include "light/Light1.h"
#include "light/LightController.h"
#include "rvn/lights/LampHost.h"
#include "rvn/lights/Lamps.h"
#include "rvn/lights/LightControllers.h"
#include "vornix/VXEngine.h"

namespace {

VXMap<VXEngine*, AllLightController*>& Tables() {
  static VXMap<VXEngine*, AllLightController*> tables;
  return tables;
}

// Reset of every object of the type and of the types derived from it.
void ResetEvery(VXEngine& engine, const char* type) {
  VXTypeManager::VXMultiMapIterator objects = engine.GetTypeManager().GetIterator(VXStr::Ref(type));
  VXTarget* object = nullptr;
  while (objects.GetNext(object)) object->Reset();
}

}  // namespace

AllLightController::AllLightController(VXEngine& engine, LampHost* host) : mEngine(engine), mHost(host) {
  // Replace lets a newer controller for the same engine take over the entry.
  Tables().Replace(&engine, this);
}

AllLightController::~AllLightController() {
  const std::int32_t index = Tables().Find(&mEngine);
  // The entry is removed only if it still points here, so a controller that replaced this one
  // stays registered.
  if (index >= 0 && Tables().At(index).value == this) Tables().RemoveAt(index);
  // Adopted controllers are deleted by hand; mAll goes with its unique_ptr.
  for (SimpleLightController* controller : mControllers) delete controller;
}

AllLightController* AllLightController::Of(VXEngine* engine) {
  const std::int32_t index = Tables().Find(engine);
  return index >= 0 ? Tables().At(index).value : nullptr;
}

void AllLightController::Check() {
  if (mAll != nullptr) return;
  mAll.reset(CreateLightController(Jy::PureString("All")));
  if (mHost != nullptr) mHost->AddProcessable(*mAll);
  // The priority is set only when the controller is first made, since later calls return early.
  mAll->setPriority(kAllPriority);
}

void AllLightController::RegisterLamp(VXLight* lamp) {
  Check();
  mAll->addLight(lamp->GetLamp());
  (lamp->isFlasher ? mFlasherIndices : mLampIndices).add(mLamps.count);
  mLamps.add(lamp);
}

void AllLightController::InitAllCtrl1() {
  Check();
  mAll->initialize();
  mAll->setEnabled(false);
}

void AllLightController::InitAllCtrl2() {
  Check();
  mAll->setEnabled(false);
  mAll->setPriority(kAllPriority);
  mAll->setRunningLight_idx(0.0f, 0.0f, 0, false, 0.0f, true);
  mAll->setEnabled(true);
}

void AllLightController::ResetAll() {
  // Lamp handlers reset before light controllers. InitAllCtrl2 then puts the All controller back
  // at priority 1, which clears any tilt priority.
  ResetEvery(mEngine, "LampHandler");
  ResetEvery(mEngine, "LightController");
  InitAllCtrl2();
}

void AllLightController::SetTilted(bool tilted) {
  Check();
  mAll->setPriority(tilted ? kTiltPriority : kAllPriority);
}

void AllLightController::AdoptController(SimpleLightController* controller) {
  mControllers.add(controller);
  if (mHost != nullptr) mHost->AddProcessable(*controller);
}

void AllLightController::SetActivator(SimpleLightController* controller, VXLightControllerBase* activator) {
  mActivators.Replace(controller, activator);
}

VXLightControllerBase* AllLightController::GetActivator(SimpleLightController* controller) {
  const std::int32_t index = mActivators.Find(controller);
  return index >= 0 ? mActivators.At(index).value : nullptr;
}
