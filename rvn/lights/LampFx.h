#pragma once

// Lamp effects: how a set of lamps blinks (on and off times, the number of
// phase changes, the start state and each lamp's start). An effect holds no
// lamps: it writes its patterns into the native controller it is given, so
// any number of controllers may share one effect.

#include <cstdint>

#include "jy/core/Tuple.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class SimpleLightController;

// "LampFx": applies nothing.
class LampFx : public VXTargetClass<LampFx, VXTarget> {
 public:
  float onTime = 0.1f;
  float offTime = 0.1f;
  std::int64_t count = 1;
  bool isOnAtBegin = true;

  static void DescribeType(VXTypeBuilder<LampFx>& type);

  // keep: what each lamp's active flag becomes when its count runs out.
  virtual void Apply(SimpleLightController*, bool) {}
  // Whether the effect addresses every lamp of the controller.
  virtual bool IsMultiLamp() { return true; }
  virtual bool IsFinished(SimpleLightController*) { return true; }
  // The effect's lamps straight into their final held state.
  virtual void TurnOn(SimpleLightController*) {}
};

class VXObjectPVPLampFx : public VXObjectPVP<LampFx> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("LampFx"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(LampFx,True)"); }
};

// "Flash": one lamp of the controller, after a wait.
class Flash : public VXTargetClass<Flash, LampFx> {
 public:
  std::int64_t idx = 0;
  float wait = 0.0f;

  static void DescribeType(VXTypeBuilder<Flash>& type);
  void Apply(SimpleLightController* controller, bool keep) override;
  bool IsMultiLamp() override { return false; }
  bool IsFinished(SimpleLightController* controller) override;
  void TurnOn(SimpleLightController* controller) override;
};

class VXObjectPVPFlash : public VXObjectPVP<Flash> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Flash"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Flash,True)"); }
};

// The running lights answer for the whole controller.
template <class C>
class RunningLight : public VXTargetClass<C, LampFx> {
 public:
  bool IsFinished(SimpleLightController* controller) override;
  void TurnOn(SimpleLightController* controller) override;
};

// "RunningLight_idx": lamp i starts after i x delta.
class RunningLight_idx : public RunningLight<RunningLight_idx> {
 public:
  float delta = 0.0f;

  static void DescribeType(VXTypeBuilder<RunningLight_idx>& type);
  void Apply(SimpleLightController* controller, bool keep) override;
};

// "RunningLight_radial": lamps start by their distance from a node, taken
// once after initialisation; a negative speed runs inwards.
class RunningLight_radial : public RunningLight<RunningLight_radial> {
 public:
  VXStr center;
  float speed = 0.0f;
  Jy::Point3_float centrePoint{0.0f, 0.0f, 0.0f};

  static void DescribeType(VXTypeBuilder<RunningLight_radial>& type);
  void PostInitialize() override;
  void Apply(SimpleLightController* controller, bool keep) override;
};

// "RunningLight_linear": lamps start by their position along (X, Y, Z),
// taken once after initialisation.
class RunningLight_linear : public RunningLight<RunningLight_linear> {
 public:
  VXStr direction;
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
  float speed = 0.0f;
  Jy::Vector3_float sweep{0.0f, 0.0f, 0.0f};

  static void DescribeType(VXTypeBuilder<RunningLight_linear>& type);
  void PostInitialize() override;
  void Apply(SimpleLightController* controller, bool keep) override;
};
