#pragma once

#include <cstdint>

#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// The base of every value source: its state read on demand, as a whole
// number or as a float. Readers hold a "StateHolder" reference, which takes
// any type derived from it.
class StateHolder : public VXTargetClass<StateHolder, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<StateHolder>& type) { type.Name("StateHolder"); }
  virtual std::int32_t GetState() { return 0; }
  virtual float GetStateF() { return 0.0f; }
};

class VXObjectPVPStateHolder : public VXObjectPVP<StateHolder> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("StateHolder"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(StateHolder,True)"); }
};

// Emits its holder's state on request ("getState" -> "state").
class StateGetter : public VXTargetClass<StateGetter, VXTarget> {
 public:
  StateHolder* stateHolder = nullptr;
  static inline std::int32_t sState = -1;

  static void DescribeType(VXTypeBuilder<StateGetter>& type);
  void OngetState();
};

// The common type chain of the integer and float numbers: type tests by name
// accept any number for "NumberBase" and either kind for its own base.
class NumberBase : public VXTargetClass<NumberBase, StateHolder> {
 public:
  static void DescribeType(VXTypeBuilder<NumberBase>& type) { type.Name("NumberBase"); }
};
class NumberBaseINT : public VXTargetClass<NumberBaseINT, NumberBase> {
 public:
  static void DescribeType(VXTypeBuilder<NumberBaseINT>& type) { type.Name("NumberBaseINT"); }
};
class NumberBaseFLOAT : public VXTargetClass<NumberBaseFLOAT, NumberBase> {
 public:
  static void DescribeType(VXTypeBuilder<NumberBaseFLOAT>& type) { type.Name("NumberBaseFLOAT"); }
};
