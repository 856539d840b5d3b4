#pragma once

// "Spinner": a flap on an axle, made from a model node of the table. It
// does no per-frame work and fires nothing: listeners that hold it as their
// resource report its turns ("SpinnerInterface") or follow its motion and
// switch its springs, limits and lock ("SpinnerInterfaceNG").

#include <cstdint>
#include <limits>
#include <memory>

#include "rvn/dotmatrix/PropertySnapshot.h"
#include "table/physics/Spinner.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"

class VXSpinner : public VXTargetClass<VXSpinner, VXResourceTarget> {
 public:
  static constexpr std::int32_t kCount = 8;
  // The default of an angle, strength or rebound factor: not set.
  static constexpr float kUnset = std::numeric_limits<float>::lowest();
  // A value above this was set by the script.
  static constexpr float kSetAbove = kUnset / 2.0f;
  // The enable bits of the springs and limits (the lock and above excluded).
  static constexpr std::uint32_t kSwitchBits = 0xFFFFFFu;

  VXStr geometry;
  float mass = 10.0f;
  float friction0 = 1.5f;
  float friction1 = 0.0f;
  float friction2 = 0.015f;
  float MomentOfInertiaInverse = 20000.0f;
  float CenterOfMass = 0.005f;
  float SpringAngle[kCount] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
  float SpringStrength[kCount] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
  float LimitAngle[kCount] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
  float LimitBounce[kCount] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
  float contactRegistrationVelocity = 0.02f;

  static void DescribeType(VXTypeBuilder<VXSpinner>& type);
  VXSpinner();
  ~VXSpinner() override;

  // Makes the body on the node named by geometry (a missing node refuses
  // the table) and gives it the springs and limits whose values are all set.
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // At rest, springs and limits off; the lock and the angle stay.
  void Reset() override;

  // Null before InitializeGeometry and without a table host.
  Physics::Spinner* GetBody() const { return mBody.get(); }
  // The enable bits of the springs and limits the body was given: switching
  // another one on would act on values the script never set.
  std::uint32_t GetConfiguredBits() const { return mConfigured; }

  void OnsetFriction0(const float& value);
  void OnsetFriction1(const float& value);
  void OnsetFriction2(const float& value);

 private:
  std::unique_ptr<Physics::Spinner> mBody;
  std::uint32_t mConfigured = 0;
};

class VXObjectPVPVXSpinner : public VXObjectPVP<VXSpinner> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Spinner"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Spinner,True)"); }
};

// What both listeners share: the spinner, the processing state to return to
// when the owner continues, and the switch through "setOn", "setOff" and
// "set" (processing on or off while the owner runs, else only remembered).
class SpinnerListenerBase : public VXTargetClass<SpinnerListenerBase, VXResourceInterfaceRo> {
 public:
  bool LastProcessEnabled = false;
  VXSpinner* Resource = nullptr;

  static void DescribeType(VXTypeBuilder<SpinnerListenerBase>& type);
  // Refuses the table without a spinner or an owner.
  void PreInitialize() override;
  void Pause(bool) override;

  void Onset(const bool& on);
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }

 protected:
  bool OwnerRuns();
  Physics::Spinner* Body() const { return Resource != nullptr ? Resource->GetBody() : nullptr; }
  // Called by Onset after a switch on (whether the owner runs or not).
  virtual void SwitchedOn() {}
};

// "SpinnerInterface": reports the turns completed since its last report.
class SpinnerInterface : public VXTargetClass<SpinnerInterface, SpinnerListenerBase> {
 public:
  std::int64_t Last = 0;

  static inline std::int32_t sRotate = -1;
  static inline std::int32_t sRotationPosition = -1;

  static void DescribeType(VXTypeBuilder<SpinnerInterface>& type);
  void Initialize() override {}
  void Reset() override;
  void Continue() override;
  void Process(float) override;
  // Answers whether or not processing is on.
  void OngetRotation();

 private:
  std::int64_t Turns() const;
};

// "SpinnerInterfaceNG": follows the spinner's rotation pass by pass (start,
// direction, full turns, stop with its speed, angle, ball contacts) and
// switches the body's springs, limits and lock.
class SpinnerInterfaceNG : public VXTargetClass<SpinnerInterfaceNG, SpinnerListenerBase> {
 public:
  static constexpr std::int32_t kCount = VXSpinner::kCount;
  // Reset after the objects of the default order and the movers: after its
  // spinner, whose reset clears the switches this one writes again.
  static constexpr std::uint8_t kResetOrder = 160;

  float LastRot = 0.0f;
  float LastDelta = 0.0f;
  float MaxDelta = 0.0f;
  float SummaRotation = 0.0f;
  bool autoAngleReport = false;
  float deltaLimit = 0.01f;
  float stopDeltaLimit = 0.001f;
  bool SpringEnable[kCount] = {};
  bool LimitEnable0[kCount] = {};
  bool LimitEnable1[kCount] = {};

  static inline std::int32_t sAngle = -1;
  static inline std::int32_t sRotationStopped = -1;
  static inline std::int32_t sRotationStoppedWithSpeed = -1;
  static inline std::int32_t sRotationStartForward = -1;
  static inline std::int32_t sRotationStartBackward = -1;
  static inline std::int32_t sTurnAround = -1;
  static inline std::int32_t sContact = -1;
  static inline std::int32_t sLocked = -1;

  static void DescribeType(VXTypeBuilder<SpinnerInterfaceNG>& type);
  // Takes the script's values as the reset snapshot, resets, then orders
  // its resets after its spinner's.
  void Initialize() override;
  bool PostLoad() override { return true; }
  // Writes the loaded switches to the body again.
  void PostPostLoad() override;
  // Back to the script's values, processing off.
  void Reset() override;
  void Continue() override { Onset(LastProcessEnabled); }
  void Process(float dt) override;

  void OngetAngle() { Raise(sAngle, LastRot); }
  void OnenableSpring(const std::int64_t& i) {
    SetSwitch(SpringEnable, i, Physics::Spinner::springBit, true);
  }
  void OndisableSpring(const std::int64_t& i) {
    SetSwitch(SpringEnable, i, Physics::Spinner::springBit, false);
  }
  void OnenableLimit0(const std::int64_t& i) {
    SetSwitch(LimitEnable0, i, Physics::Spinner::limitFromAboveBit, true);
  }
  void OndisableLimit0(const std::int64_t& i) {
    SetSwitch(LimitEnable0, i, Physics::Spinner::limitFromAboveBit, false);
  }
  void OnenableLimit1(const std::int64_t& i) {
    SetSwitch(LimitEnable1, i, Physics::Spinner::limitFromBelowBit, true);
  }
  void OndisableLimit1(const std::int64_t& i) {
    SetSwitch(LimitEnable1, i, Physics::Spinner::limitFromBelowBit, false);
  }
  void Onlock() { SetLock(true); }
  void Onunlock() { SetLock(false); }
  void OnisLocked();

 protected:
  void SwitchedOn() override;

 private:
  using BitOf = std::uint32_t (*)(std::int32_t);
  // Index 0 to 7 only: a larger one would reach the lock bit.
  void SetSwitch(bool (&flags)[kCount], std::int64_t index, BitOf bit, bool on);
  // Sets or clears a switch bit of the body, if the spinner was given it.
  void WriteBit(std::uint32_t bit, bool on);
  void SetLock(bool on);
  float TimeScale();

  PropertySnapshot mSnapshot;
};

// "Spinner", "SpinnerInterface", "SpinnerInterfaceNG".
void RegisterSpinnerTypes();
