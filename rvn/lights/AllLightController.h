#pragma once

// The running table's lamp stack: the table-wide "All" controller that holds
// every lamp dark at priority 1 (10000 while tilted), the lamps and flashers
// for the operator menu's tests, the owner of every native controller, the
// last script controller to activate each, and the reset of every lamp
// handler and light controller. One per running table, found from any of its
// objects through the engine.

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXMap.h"

class LampHost;
class SimpleLightController;
class VXEngine;
class VXLight;
class VXLightControllerBase;

class AllLightController {
 public:
  static constexpr std::int32_t kAllPriority = 1;
  static constexpr std::int32_t kTiltPriority = 10000;

  // host may be null: lamps then stay unbound (logged).
  AllLightController(VXEngine& engine, LampHost* host);
  ~AllLightController();
  AllLightController(const AllLightController&) = delete;
  AllLightController& operator=(const AllLightController&) = delete;

  // The controller of the engine's table, or null.
  static AllLightController* Of(VXEngine* engine);

  void Check();
  void RegisterLamp(VXLight* lamp);
  void InitAllCtrl1();
  void InitAllCtrl2();
  void ResetAll();
  // Tilt: the All controller over (or back under) every effect.
  void SetTilted(bool tilted);

  // Takes ownership; the host's per-frame list steps it.
  void AdoptController(SimpleLightController* controller);
  void SetActivator(SimpleLightController* controller, VXLightControllerBase* activator);
  VXLightControllerBase* GetActivator(SimpleLightController* controller);

  LampHost* GetHost() const { return mHost; }
  // Before the geometry pass, where the lamps bind.
  void SetHost(LampHost* host) { mHost = host; }
  VXEngine& GetEngine() const { return mEngine; }
  SimpleLightController* GetAll() const { return mAll.get(); }
  const Jy::DynamicArray<VXLight*>& GetLamps() const { return mLamps; }
  const Jy::DynamicArray<std::int32_t>& GetLampIndices() const { return mLampIndices; }
  const Jy::DynamicArray<std::int32_t>& GetFlasherIndices() const { return mFlasherIndices; }

 private:
  VXEngine& mEngine;
  LampHost* mHost;
  std::unique_ptr<SimpleLightController> mAll;
  Jy::DynamicArray<std::int32_t> mLampIndices;
  Jy::DynamicArray<std::int32_t> mFlasherIndices;
  Jy::DynamicArray<VXLight*> mLamps;
  Jy::DynamicArray<SimpleLightController*> mControllers;
  VXMap<SimpleLightController*, VXLightControllerBase*> mActivators;
};
