#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXTargetClass.h"

// Postpones a signal to the end of the frame: "call" queues the object and
// the table's end-of-frame step (ProcessDelayedCalls) emits "delayedCall".
// "maxOncePerFrame" drops every call after the first until that step;
// "maxOncePerTime" keeps one pending emission per object, later calls only
// updating the value it carries.
//
// The queue is one process-wide list shared by every engine; all script calls
// run on the main thread, so it needs no lock, and each engine's step emits
// only its own entries.
class DelayedCallBase : public VXTargetClass<DelayedCallBase, VXTarget> {
 public:
  // A call that leads back to itself without "maxOncePerFrame" would keep
  // one walk going for ever; past this many emissions the rest waits for the
  // next frame.
  static constexpr std::int32_t kMaxEmissionsPerWalk = 10000;

  bool maxOncePerFrame = false;
  bool maxOncePerTime = true;
  // Run-time flags, never saved.
  bool calledThisFrame = false;
  bool queued = false;
  bool resetPending = false;

  ~DelayedCallBase() override { UnregisterDelayedCall(this); }

  static void DescribeType(VXTypeBuilder<DelayedCallBase>& type);

  // Takes over the value of a call (null: none, which the typed classes
  // store as 0).
  virtual void SetVData(const void*) {}
  // Emits "delayedCall"; every class that can be queued has its own.
  virtual void Emit();

  void HandleCall(const void* value);
  void Initialize() override;
  void Reset() override;

  // The end-of-frame step for one engine: emits its queued calls in the
  // order they were made, calls made meanwhile included.
  static void ProcessDelayedCalls(VXEngine* engine);
  // Forgets what is pending for one engine, emitting nothing (table reset,
  // state load, shutdown).
  static void ResetDelayedCalls(VXEngine* engine);
  static void UnregisterDelayedCall(DelayedCallBase* leaving);
  static void CleanupGlobalMemory();
  // Empties the queue and enrols its clean-up with the global memory holders
  // (once per process; the stock registration calls it).
  static void SetUpQueue();
  static std::int32_t QueuedCount() { return m_DelayedCalls.count; }

 private:
  static inline Jy::DynamicArray<DelayedCallBase*> m_DelayedCalls;
};

template <class C, class T>
class DelayedCallOf : public VXTargetClass<C, DelayedCallBase> {
 public:
  static inline std::int32_t sDelayedCall = -1;
  T data{};

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Property<&C::data>("Data", VX_PROVIDER(typename C::Provider, T{}));
    type.template Slot<&C::Oncall>("call");
    sDelayedCall = type.template Signal<T>("delayedCall");
  }
  void Oncall(const T& value) { this->HandleCall(&value); }
  void SetVData(const void* value) override { data = value != nullptr ? *static_cast<const T*>(value) : T{}; }
  // The data as it stands at the emission.
  void Emit() override { this->Raise(sDelayedCall, data); }
};

class DelayedCallVOID : public VXTargetClass<DelayedCallVOID, DelayedCallBase> {
 public:
  static inline std::int32_t sDelayedCall = -1;

  static void DescribeType(VXTypeBuilder<DelayedCallVOID>& type) {
    type.Name("DelayedCallVOID");
    type.Slot<&DelayedCallVOID::SlotHandlercall>("call");
    sDelayedCall = type.Signal<VXVoid>("delayedCall");
  }
  void SlotHandlercall() { HandleCall(nullptr); }
  void Emit() override { Raise(sDelayedCall); }
};

class DelayedCallINT : public DelayedCallOf<DelayedCallINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "DelayedCallINT";
  using Provider = VXInt64PVP;
};
class DelayedCallFLOAT : public DelayedCallOf<DelayedCallFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "DelayedCallFLOAT";
  using Provider = VXFloatPVP;
};
