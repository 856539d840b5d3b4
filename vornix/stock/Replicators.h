#pragma once

#include <cstdint>
#include <type_traits>

#include "vornix/VXTargetClass.h"

// Copies its input to Signal1 ... SignalN (32 unless a type says) in that order, so that one event
// reaches several receivers in an order the script chooses. Every output
// carries one copy of the input taken on arrival, whatever a receiver does
// to the object the value came from; a receiver that feeds the replicator
// again runs a whole nested pass first.
template <class C, class T, std::int32_t N = 32>
class VXReplicator : public VXTargetClass<C, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = N;
  static inline std::int32_t sFirstOutput = -1;

  void Oninput(const T& value) {
    const T copy = value;
    for (std::int32_t i = 0; i < kOutputs; ++i) {
      if constexpr (std::is_same_v<T, VXVoid>) {
        this->Raise(sFirstOutput + i);
      } else {
        this->Raise(sFirstOutput + i, copy);
      }
    }
  }

 protected:
  static void Describe(VXTypeBuilder<C>& type, const char* typeName) {
    type.Name(typeName);
    type.template Slot<&C::Oninput>("input");
    sFirstOutput = type.template SignalFamily<T>("Signal", kOutputs, 1);
  }
};

class ReplicatorVOID : public VXReplicator<ReplicatorVOID, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorVOID>& type) { Describe(type, "ReplicatorVOID"); }
};
class ReplicatorBOOL : public VXReplicator<ReplicatorBOOL, bool> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorBOOL>& type) { Describe(type, "ReplicatorBOOL"); }
};
class ReplicatorINT : public VXReplicator<ReplicatorINT, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorINT>& type) { Describe(type, "ReplicatorINT"); }
};
class ReplicatorFLOAT : public VXReplicator<ReplicatorFLOAT, float> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorFLOAT>& type) { Describe(type, "ReplicatorFLOAT"); }
};
class ReplicatorSTRING : public VXReplicator<ReplicatorSTRING, VXUcs2> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorSTRING>& type) { Describe(type, "ReplicatorSTRING"); }
};

// Fires "Start" at every game start: the ball manager's game start calls
// Start on each StartSignal of the engine in creation order (StartAll).
class StartSignal : public VXTargetClass<StartSignal, VXTarget> {
 public:
  static inline std::int32_t sStart = -1;
  static void DescribeType(VXTypeBuilder<StartSignal>& type) {
    type.Name("StartSignal");
    sStart = type.Signal<VXVoid>("Start");
  }
  void Start() { Raise(sStart); }
  // Every StartSignal of the engine, in the order the objects were added.
  static void StartAll(VXEngine& engine);
};
