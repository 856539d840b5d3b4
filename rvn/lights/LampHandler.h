#pragma once

// Lamp handlers: one small state machine per lamp of a list (released, off,
// on, blinking), each state shown by running its effect on a private native
// controller of the lamp at the handler's priority. A change can play an
// effect over the whole list; states can be pushed and popped; a handler
// can belong to a table mode that pauses, continues and releases it.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

class LampFx;
class LampListBase;
class SimpleLightController;
class VXLightController;

class LampHandler : public VXTargetClass<LampHandler, VXTarget>,
                    public VXResourceInterfaceBase,
                    public VXResource {
 public:
  // Lamp states.
  static constexpr std::int32_t kReleased = -1;
  static constexpr std::int32_t kOff = 0;
  static constexpr std::int32_t kOn = 1;
  static constexpr std::int32_t kBlink = 2;
  // Re-applies its states after the objects of lower post-load rank.
  static constexpr std::uint8_t kPostLoadRank = 42;
  static constexpr std::int32_t kChangePriority = 13;

  bool originalProcessEnabled = false;
  bool processEnabled = false;
  Jy::DynamicArray<std::int32_t> StoredStates;
  Jy::DynamicArray<std::int32_t> Stack;
  VXResourceOwnerBase* PauserOwner = nullptr;
  LampListBase* lamps = nullptr;
  LampFx* OnFx = nullptr;
  LampFx* OffFx = nullptr;
  LampFx* BlinkFx = nullptr;
  LampFx* ChangeFx = nullptr;
  bool autoOff = true;
  std::int64_t priority = 7;
  bool ignoreWhenOwnerPaused = false;

  static void DescribeType(VXTypeBuilder<LampHandler>& type);
  ~LampHandler() override;

  void PreInitialize() override;
  void Initialize() override;
  void PreSave() override;
  bool PostLoad() override;
  void PostPostLoad() override;
  void Reset() override;

  VXEngine* GetProcessEngine() override { return GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetVXTarget() override { return this; }
  VXTarget* GetProcessableTarget() override { return this; }
  bool IsExclusive() override { return false; }
  void Pause(bool) override;
  void Continue() override;
  void Deallocate(VXResource* resource) override;

  // Applies state s to lamp i; true when a state (not a release) was set.
  bool SetState(std::int32_t i, std::int32_t s, bool force);
  void ReleaseAllController();
  std::int32_t GetLampCount() const { return states.count; }
  std::int32_t GetLampState(std::int32_t i) const { return states[i]; }
  SimpleLightController* GetLampController(std::int32_t i) const { return controllers[i]; }
  VXLightController* GetChangeController() const { return mChange; }

  // Slots.
  void Onpop1();
  void Onpush1();
  void OnsetLevel(const std::int64_t& level);
  void Onon(const std::int64_t& i) { Change(i, kOn); }
  void OnonlyOn(const std::int64_t& i);
  void Onoff(const std::int64_t& i) { Change(i, kOff); }
  void Onblink(const std::int64_t& i) { Change(i, kBlink); }
  void Onrelease(const std::int64_t& i) { Change(i, kReleased); }
  void OnallOff();
  void OnallOn();
  void OnallBlink();
  void OnchangeFx();
  void OnreleaseAllController();
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }

 private:
  bool OwnerAllows();
  void Change(std::int64_t i, std::int32_t s);
  void PlayChange();
  void ApplyStored();

  VXLightController* mChange = nullptr;
  LampFx* mEffects[3] = {};
  Jy::DynamicArray<SimpleLightController*> controllers;
  Jy::DynamicArray<std::int32_t> states;
};

// The same handler under the names of its size variants.
class LampHandlerX1 : public VXTargetClass<LampHandlerX1, LampHandler> {
 public:
  static void DescribeType(VXTypeBuilder<LampHandlerX1>& type) { type.Name("LampHandlerX1"); }
};
class LampHandlerX2 : public VXTargetClass<LampHandlerX2, LampHandler> {
 public:
  static void DescribeType(VXTypeBuilder<LampHandlerX2>& type) { type.Name("LampHandlerX2"); }
};
class LampHandlerX4 : public VXTargetClass<LampHandlerX4, LampHandler> {
 public:
  static void DescribeType(VXTypeBuilder<LampHandlerX4>& type) { type.Name("LampHandlerX4"); }
};
class LampHandlerX8 : public VXTargetClass<LampHandlerX8, LampHandler> {
 public:
  static void DescribeType(VXTypeBuilder<LampHandlerX8>& type) { type.Name("LampHandlerX8"); }
};
