#pragma once

// Controllers: the way a table mode moves an animated toy. Each mode moves
// the toy through a controller of its own, a resource interface whose
// resource is the toy; a higher mode with a controller on the same toy
// pauses the lower ones, which remember where the toy was heading and send
// it back there when they continue. A request made while the toy moves is
// queued (the last one wins); states can be pushed and popped; clips can be
// replayed with or without a cross-fade.

#include <cstdint>
#include <limits>

#include "jy/containers/DynamicArray.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/runtime/MechaList.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"

class ArrayBase;

// "MechanicsControllerBase": what controller references name; moves nothing.
class MechanicsControllerBase : public VXTargetClass<MechanicsControllerBase, VXResourceInterface>,
                                public AnimFinishedNotificationTarget {
 public:
  static void DescribeType(VXTypeBuilder<MechanicsControllerBase>& type) {
    type.Name("MechanicsControllerBase");
  }
  bool NeedAnimNotification() override { return false; }
  void AnimFinished(bool) override {}
};

class VXObjectPVPMechanicsControllerBase : public VXObjectPVP<MechanicsControllerBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("MechanicsControllerBase"); }
  VXStr GetDefinition(std::int32_t) override {
    return VXStr::Ref("ObjectSelector(MechanicsControllerBase,True)");
  }
};

// "MechanicsControllerX".
class MechanicsController : public VXTargetClass<MechanicsController, MechanicsControllerBase> {
 public:
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int32_t kStackDepth = 10;
  // Clip-end notification order: after the toy (10) and its buttons (20).
  static constexpr std::int32_t kNotificationOrder = 50;
  // Post-load order: after the toys (100).
  static constexpr std::uint8_t kPostLoadOrder = 110;
  static constexpr std::int32_t kMaxPorts = MechanicsBase::kMaxStates;

  Jy::DynamicArray<std::int32_t> Stack;
  std::int64_t Next = kNone;
  std::int64_t Paused_State = kNone;
  std::int64_t pausedState = kNone;
  float speed = 1.0f;
  bool pauseAutoCountinue = true;
  bool allocateTimeAnimDetection = true;
  MechanicsBaseBase* Resource = nullptr;
  ArrayBase* customBlend = nullptr;

  static inline std::int32_t sStateReached = -1;
  static inline std::int32_t sStateReady = -1;
  static inline std::int32_t sReportedState = -1;
  static inline std::int32_t sClipTime = -1;
  static inline std::int32_t sIsPlaying = -1;
  static inline std::int32_t sIsStopped = -1;
  static inline std::int32_t sStateReached0 = -1;

  static void DescribeType(VXTypeBuilder<MechanicsController>& type);

  // ---- requests (all dropped while the owner does not run)
  void OnenterState(const std::int64_t& s);
  void Onrewind(const std::int64_t& k) { Rewind(k, false); }
  void Onrewind_withBlend(const std::int64_t& k) { Rewind(k, true); }
  void OngotoState(const std::int64_t& s);
  void OnsetSpeed(const float& value);
  void OnpushState();
  void OnpopState();

  // ---- status answers, also given through a controller interface
  std::int64_t ToyState() const { return mToy != nullptr ? mToy->state : 0; }
  // Seconds into the player's current clip; 0 without a current clip.
  float ClipTime() const;
  // Moving, or about to move.
  bool IsPlaying() const;

  // ---- owner hooks
  void Allocate(VXResource*) override;
  void Pause(bool) override;
  void Continue() override;
  bool NeedAnimNotification() override { return IsActive(); }
  void AnimFinished(bool) override;

  // ---- life cycle
  // `Resource` must name a moving toy, else the table is refused.
  void PreInitialize() override;
  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;
  void PostPostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

  MechanicsBase* Toy() const { return mToy; }

 private:
  bool OwnerRuns();
  void Rewind(std::int64_t k, bool withBlend);
  void StateReached();
  void OnreportState() { Raise(sReportedState, ToyState()); }
  void OngetClipTime() { Raise(sClipTime, ClipTime()); }
  void OngetAnimationStatus() { IsPlaying() ? Raise(sIsPlaying) : Raise(sIsStopped); }
  void OnenterStateN(std::int32_t port, const VXVoid&) { OnenterState(port); }
  void OnrewindN(std::int32_t port, const VXVoid&) { Rewind(port, false); }

  MechanicsBase* mToy = nullptr;
  float mInitialSpeed = 1.0f;
};

// "MechanicsController": the eight-state controller.
class MechanicsController8 : public VXTargetClass<MechanicsController8, MechanicsController> {
 public:
  static void DescribeType(VXTypeBuilder<MechanicsController8>& type) {
    type.Name("MechanicsController").Sizes(8);
  }
};

// "MechanicsControllerInterface": a handle through which scripts reach a
// controller. Requests go to the controller; status answers come as the
// interface's own signals.
class MechanicsControllerInterface : public VXTargetClass<MechanicsControllerInterface, VXTarget> {
 public:
  MechanicsControllerBase* controller = nullptr;

  static inline std::int32_t sReportedState = -1;
  static inline std::int32_t sClipTime = -1;
  static inline std::int32_t sIsPlaying = -1;
  static inline std::int32_t sIsStopped = -1;

  static void DescribeType(VXTypeBuilder<MechanicsControllerInterface>& type);

 private:
  // The controller served, when it moves anything.
  MechanicsController* Served() const;
  void OnenterState(const std::int64_t& s);
  void Onrewind(const std::int64_t& k);
  void Onrewind_withBlend(const std::int64_t& k);
  void OngotoState(const std::int64_t& s);
  void OngetAnimationStatus();
  void OnreportState();
  void OngetClipTime();
};
