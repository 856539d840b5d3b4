#pragma once

// Animated toys as state graphs: a mechanics object has numbered states and,
// for each, the clip of one table animation that brings the toy into it. A
// request plays the state's clip at once when the toy rests, or when the
// clip now running has ended: a running clip is never cut. Buttons and
// controllers drive the toy; the running table tells it when its player has
// stopped at a clip's end.

#include <cstdint>
#include <limits>

#include "jy/containers/DynamicArray.h"
#include "rvn/runtime/MechaList.h"
#include "vornix/VXEngine.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StateHolder.h"

class AnimationPlayer;
class VXTable;

// "MechanicsBaseBase": what buttons and controllers name; an inert holder
// whose state is 0. Only "MechanicsBaseX" and its subtypes move.
class MechanicsBaseBase : public VXTargetClass<MechanicsBaseBase, StateHolder> {
 public:
  static void DescribeType(VXTypeBuilder<MechanicsBaseBase>& type) { type.Name("MechanicsBaseBase"); }
};

class VXObjectPVPMechanicsBaseBase : public VXObjectPVP<MechanicsBaseBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("MechanicsBaseBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(MechanicsBaseBase,True)"); }
};

// "MechanicsBaseX". Its processable part only carries the busy flag
// (`processEnabled`) and the notification switch (the queue flag): the
// toys' queue is never run.
class MechanicsBase : public VXTargetClass<MechanicsBase, MechanicsBaseBase>,
                      public AnimFinishedNotificationTarget,
                      public VXProcessable<kProcessToys>,
                      public VXResource {
 public:
  static constexpr std::int32_t kMaxStates = 150;
  // Clip-end notification order among one player's targets.
  static constexpr std::int32_t kNotificationOrder = 10;
  static constexpr std::uint8_t kPostLoadOrder = 100;
  // The highest ball index a player can be bound to (ball masks are 32 bits).
  static constexpr std::int64_t kLastBall = 31;
  // Passed as a blend time: the object's own `blendTime`.
  static constexpr float kDefaultBlend = std::numeric_limits<float>::lowest();

  bool originalProcessEnabled = false;
  bool processEnabled = false;
  float OrigSpeed = 1.0f;
  // The lowest float until the defaults are applied, so that applying them
  // goes through the setter.
  float Speed = std::numeric_limits<float>::lowest();
  std::int64_t ball_idx = std::numeric_limits<std::int64_t>::min();
  VXStr Animation;
  VXStr Geometry;
  std::int64_t state = std::numeric_limits<std::int64_t>::min();
  float blendTime = 0.0f;
  bool totalManual = false;
  bool skipHotseat = false;
  bool hotseatRestoreWithAnim = false;
  bool hotseatRestoreWithBlend = false;
  VXStr clip[kMaxStates];

  static inline std::int32_t sEnteringState = -1;
  static inline std::int32_t sAnimFinished = -1;
  static inline std::int32_t sSpeedSetted = -1;
  static inline std::int32_t sDebugUnhandled = -1;

  static void DescribeType(VXTypeBuilder<MechanicsBase>& type);

  // ---- state holder
  std::int32_t GetState() override { return static_cast<std::int32_t>(state); }
  float GetStateF() override { return static_cast<float>(static_cast<std::int32_t>(state)); }
  std::int32_t GetStateNum();

  // ---- requests (see the type's comment)
  // Asks for a state; false when it is the current state or the one whose
  // clip the player has just finished.
  virtual bool EnterState(std::int32_t s);
  void EnableProcess() override;
  void DisableProcess() override { DisableProcessInternal(); }
  void Process(float) override {}
  bool NeedAnimNotification() override { return IsActive(); }
  void AnimFinished(bool signal) override;
  // Starts the state's clip at once; a negative blend below -0.0001 asks
  // for `blendTime`.
  void PlayClip(std::int32_t s, float blend);
  // Puts the toy at the end of the state's clip without playing.
  void GotoState(std::int32_t s);
  // Jumps to the start of a state's clip, resp. to a fraction of the
  // current state's clip; playing and processing stay as they are.
  void GotoBegin(std::int32_t s);
  void SeekPercent(float x);
  void SetSpeed(const float& speed);
  bool Changeing() const { return processEnabled; }
  std::int32_t GetInitialState() const { return mInitialState; }
  AnimationPlayer* GetPlayer() const { return mPlayer; }
  // The state's clip in the animation, -1 for none or a state out of range.
  std::int32_t ClipOf(std::int64_t s) const;
  // A state number taken into the toy's states.
  std::int32_t Clamp(std::int64_t s);
  // The running table exchanges hot-seat states now.
  bool HotseatSaveMode();
  // What names a toy (a controller, a resolver) refuses the table when the
  // toy is unset or does not move; answers the moving toy.
  static MechanicsBase* RequireMoving(VXTarget* user, MechanicsBaseBase* named, const char* property);

  // ---- life cycle
  void AddToLoadRepository() override;
  void Initialize() override;
  void PostInitialize() override { GotoState(mInitialState); }
  void Reset() override;
  void PreLoad() override;
  bool PostLoad() override;
  void PostPostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetProcessableTarget() override { return this; }
  VXTarget* GetVXTarget() override { return this; }

 private:
  VXTable* Table();
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }

  Jy::DynamicArray<std::int32_t> mClipToState;
  std::int32_t mStateToClip[kMaxStates] = {};
  AnimationPlayer* mPlayer = nullptr;
  std::int32_t mInitialState = 0;
  std::int32_t mStateBeforeLoad = 0;
};

// "MechanicsX", "MechanicsBase" (eight states) and "Mechanics" (eight
// states): the same toy under the names table scripts use.
class MechanicsX : public VXTargetClass<MechanicsX, MechanicsBase> {
 public:
  static void DescribeType(VXTypeBuilder<MechanicsX>& type);
};
class MechanicsBase8 : public VXTargetClass<MechanicsBase8, MechanicsBase> {
 public:
  static void DescribeType(VXTypeBuilder<MechanicsBase8>& type);
};
class Mechanics : public VXTargetClass<Mechanics, MechanicsBase> {
 public:
  static void DescribeType(VXTypeBuilder<Mechanics>& type);
};

// "Solution", "SpecialSolution", "Animation", "MechanicsBaseBase",
// "MechanicsBaseX", "MechanicsBase", "MechanicsX", "Mechanics",
// "SemiAbstractResolver_", "AbstractResolver_", "MechanicsControllerBase",
// "MechanicsControllerX", "MechanicsController",
// "MechanicsControllerInterface", "ManualAnimationController", in that order.
void RegisterMechanicsTypes();
