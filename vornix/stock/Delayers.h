#pragma once

#include <cstdint>

#include "vornix/VXResource.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/Tasks.h"
#include "vornix/stock/Timer.h"

// Passes an input on to "output" after "timeout" seconds of engine clock,
// timed by a companion Timer ("<name>._Timer") made at initialisation. While
// an output is pending a further input is ignored, sends the pending one
// first, or replaces it and starts the delay again. Under a resource owner
// (a table mode) it takes input only while the owner runs, and follows the
// owner's pause, continue and release by its pause mode.
//
// The delayer enrols with its owner itself, as an entry without a resource,
// and its processing is not gated by the owner: its input rule already asks
// whether the owner runs.
class DelayerBase : public VXTargetClass<DelayerBase, StateHolder>,
                    public VXResourceInterfaceBase,
                    public VXResource,
                    public VXAlarmable {
 public:
  // From this engine version on, the owner's release drops a pending output.
  static constexpr std::int32_t kFirstDeallocatingVersion = 19;
  static inline std::int32_t sRemainingTime = -1;

  bool originalProcessEnabled = false;
  bool processEnabled = false;
  bool autoOn = false;  // read by the owner, by name
  bool autoOff = false;
  float timeout = 1.0f;
  bool sendOutIfNewInput = false;
  bool newInputIgnored = false;
  VXResourceOwnerBase* owner = nullptr;
  std::int32_t pauseMode = kPauseModeCancel;
  bool skipHotseat = false;
  float godModeScale = 1.0f;  // kept for the table data; nothing reads it
  Timer* timer = nullptr;
  float initialTimeout = 1.0f;

  static void DescribeType(VXTypeBuilder<DelayerBase>& type);

  void Initialize() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Reset() override;
  // 1 pending, 2 paused, 0 idle.
  std::int32_t GetState() override;
  float GetStateF() override { return static_cast<float>(GetState()); }

  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetVXTarget() override { return this; }
  VXTarget* GetProcessableTarget() override { return this; }
  bool IsExclusive() override { return false; }
  // Processing does nothing itself: it links the delayer to its timer.
  void EnableProcess() override;
  void DisableProcess() override;
  void Deallocate(VXResource*) override;
  void Pause(bool) override { Onpause(); }
  void Continue() override { Oncont(); }
  void Alarmed(Timer*) override { Send(); }

  // Takes over an input's value (null: none, stored as 0).
  virtual void SetVData(const void*) {}
  // Sends the pending output now; a bare base has no output and just drops.
  virtual void Send() { Drop(); }

  void HandleInput(const void* value);
  void OngetRemainingTime();
  void OnsetTimeout(const float& value) { timeout = value; }
  void Oncancel() { Drop(); }
  void Onforce();
  void OnultraForce();
  void Onpause();
  void Oncont();
  void OnmultiplyRemainingTime(const float& factor);

 protected:
  // Clears the value and stops the timer without an output.
  void Drop();

 private:
  bool Pending() const { return timer != nullptr && (timer->IsProcessing() || timer->alarmed); }
  bool Paused() const { return timer != nullptr && timer->pauseSave >= 0.0f; }
  void StartTimer();
  // Takes every occurrence of the delayer off its timer's callbacks.
  void Unlink();
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
};

// The typed delayers: the stored value goes out as it was when sent.
template <class C, class T>
class DelayerOf : public VXTargetClass<C, DelayerBase> {
 public:
  static inline std::int32_t sOutput = -1;
  T data{};

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Property<&C::data>("Data", VX_PROVIDER(typename C::Provider, T{}));
    type.template Slot<&C::Oninput>("input");
    sOutput = type.template Signal<T>("output");
  }
  void Oninput(const T& value) { this->HandleInput(&value); }
  void SetVData(const void* value) override { data = value != nullptr ? *static_cast<const T*>(value) : T{}; }
  void Send() override {
    const T sent = data;
    this->Drop();
    this->Raise(sOutput, sent);
  }
};

class DelayerVOID : public VXTargetClass<DelayerVOID, DelayerBase> {
 public:
  static inline std::int32_t sOutput = -1;

  static void DescribeType(VXTypeBuilder<DelayerVOID>& type) {
    type.Name("DelayerVOID");
    type.Slot<&DelayerVOID::SlotHandlerinput>("input");
    sOutput = type.Signal<VXVoid>("output");
  }
  void SlotHandlerinput() { HandleInput(nullptr); }
  void Send() override {
    Drop();
    Raise(sOutput);
  }
};
class DelayerINT : public DelayerOf<DelayerINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "DelayerINT";
  using Provider = VXInt64PVP;
};
class DelayerFLOAT : public DelayerOf<DelayerFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "DelayerFLOAT";
  using Provider = VXFloatPVP;
};
