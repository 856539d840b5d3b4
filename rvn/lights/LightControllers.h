#pragma once

// Script light controllers: a lamp effect on a set of lamps at a priority.
// Activating one starts the effect on its native controller; switching it
// off hands the lamps back to whatever else drives them. Controllers of one
// priority on one lamp-list object share a native controller.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StateHolder.h"

class LampFx;
class LampListBase;
class Light;
class SimpleLightController;
class VXLight;

// "LightControllerBase": no lamps; the derived types bring them.
class VXLightControllerBase : public VXTargetClass<VXLightControllerBase, StateHolder>, public VXResource {
 public:
  // Default priority of script controllers and lamp handlers.
  static constexpr std::int64_t kDefaultPriority = 7;
  // From this priority on, autoOff releases each lamp when its pattern ends.
  static constexpr std::int32_t kReleasingPriority = 9;

  std::int64_t ControllerState = 0;
  LampFx* prg = nullptr;
  bool autoOff = true;
  std::int64_t priority = kDefaultPriority;

  static void DescribeType(VXTypeBuilder<VXLightControllerBase>& type);

  void Initialize() override { mController = nullptr; }
  void PreSave() override;
  bool PostLoad() override;
  void Reset() override { Onoff(); }
  std::int32_t GetState() override;
  float GetStateF() override { return static_cast<float>(GetState()); }
  virtual void Onactivate();
  virtual void Onoff();
  VXTarget* GetVXTarget() override { return this; }

  SimpleLightController* GetController() const { return mController; }
  // What a lamp's active flag becomes when an effect of this priority ends.
  static bool KeepFor(bool autoOff, std::int64_t priority) {
    return !autoOff || static_cast<std::int32_t>(priority) < kReleasingPriority;
  }

  // A native controller that drives one lamp at the priority: shared by
  // the lamp's controllers of that priority when name is empty, otherwise
  // a new private one. Switched off.
  static SimpleLightController* GetController(VXTarget* owner, VXLight* lamp, std::int32_t priority,
                                              const VXStr& name);

 protected:
  // A new native controller over the lights at the priority, switched off,
  // entered in the list's controllers, the host's list and the table's.
  static SimpleLightController* MakeController(VXTarget* owner, LampListBase& list,
                                               const Jy::DynamicArray<Light*>& lights, std::int32_t priority);
  SimpleLightController* mController = nullptr;
};

class VXObjectPVPLightControllerBase : public VXObjectPVP<VXLightControllerBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("LightControllerBase"); }
  VXStr GetDefinition(std::int32_t) override {
    return VXStr::Ref("ObjectSelector(LightControllerBase,True)");
  }
};

// "LightController": on a lamp list.
class VXLightController : public VXTargetClass<VXLightController, VXLightControllerBase> {
 public:
  LampListBase* lamplist = nullptr;
  Jy::DynamicArray<Light*> lights;

  static void DescribeType(VXTypeBuilder<VXLightController>& type);
  void Initialize() override;
};

// "SingleLightController": on one lamp.
class SingleLightController : public VXTargetClass<SingleLightController, VXLightControllerBase> {
 public:
  VXLight* lamp = nullptr;

  static void DescribeType(VXTypeBuilder<SingleLightController>& type);
  void Initialize() override;
};

// "ProcessableLightControllerForBetterFXs": switches itself off and fires
// fxFinished once its effect has released every lamp.
class ProcessableLightControllerForBetterFXs
    : public VXTargetClass<ProcessableLightControllerForBetterFXs, VXLightController>,
      public VXProcessable<kProcessLightEffects> {
 public:
  bool originalProcessEnabled = false;
  bool processEnabled = false;
  static inline std::int32_t sFxFinished = -1;

  static void DescribeType(VXTypeBuilder<ProcessableLightControllerForBetterFXs>& type);
  void Initialize() override;
  void Onactivate() override;
  void Onoff() override;
  void Process(float dt) override;
  void Reset() override { Onoff(); }

  VXEngine* GetProcessEngine() override { return GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetProcessableTarget() override { return this; }
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
};
