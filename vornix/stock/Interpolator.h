#pragma once

#include <cstdint>

#include "vornix/VXEngine.h"
#include "vornix/VXTargetClass.h"

// What both interpolators share: a float position moved towards a goal by at
// most Delta per 1/60 s in the mechanisms queue, arrival, the per-frame
// tolerance and the hot-seat saving rule. C registers the ports in its own
// order.
template <class C>
class VXInterpolatorMotion : public VXProcessableTarget<kProcessMechanisms> {
 public:
  static constexpr float kFramesPerSecond = 60.0f;

  float position = 0.0f;
  float goal = 0.0f;
  float lastDelta = 0.0f;
  float delta = 0.0f;
  bool skipHotSeat = false;
  bool positionVsHotseatSmartWorkaround = true;
  float startingPosition = 0.0f;
  float epsilon = 0.001f;
  float startingDeltaPerFrame = 0.0f;
  bool smoothStop = false;

  static inline std::int32_t sPosition = -1;
  static inline std::int32_t sGoalReached = -1;

  bool IsProcessing() const { return IsActive(); }

  // The position snaps to the goal, the motion stops, "goalReached".
  void GoalReached() {
    if (goal != position) {
      position = goal;
      this->Raise(sPosition, position);
    }
    lastDelta = 0.0f;
    DisableProcess();
    this->Raise(sGoalReached);
  }

 protected:
  // The arrival tolerance of a check outside a frame, for the host's frame
  // rate.
  float CheckTolerance() const;
  void ResetMotion() {
    position = goal = startingPosition;
    lastDelta = 0.0f;
    delta = startingDeltaPerFrame;
  }
  // Saved properties; in hot-seat save mode none when skipped, else only the
  // named ones (with the workaround on) or all.
  bool SavesProperty(const VXPropertyDesc& property, const char* const* hotseatNames) {
    if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
    if (!this->GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode"))) return true;
    if (skipHotSeat) return false;
    if (!positionVsHotseatSmartWorkaround) return true;
    for (; *hotseatNames != nullptr; ++hotseatNames) {
      if (VXCompareStr(property.name, VXStr::Ref(*hotseatNames)) == 0) return true;
    }
    return false;
  }
  // The shared ports up to "Delta", then after it.
  static void DescribeMotionHead(VXTypeBuilder<C>& type);
  static void DescribeMotionTail(VXTypeBuilder<C>& type);
};

float VXNominalFrameRate();

template <class C>
float VXInterpolatorMotion<C>::CheckTolerance() const {
  return epsilon * kFramesPerSecond / VXNominalFrameRate();
}

template <class C>
void VXInterpolatorMotion<C>::DescribeMotionHead(VXTypeBuilder<C>& type) {
  type.template Property<&C::position>("Position", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.template Property<&C::goal>("Goal", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.template Property<&C::lastDelta>("LastDelta", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.template Property<&C::delta>("Delta", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
}

template <class C>
void VXInterpolatorMotion<C>::DescribeMotionTail(VXTypeBuilder<C>& type) {
  type.template Property<&C::skipHotSeat>("skipHotSeat", VX_PROVIDER(VXBoolPVP, false));
  type.template Property<&C::positionVsHotseatSmartWorkaround>("PositionVsHotseat_SmartWorkaround",
                                                               VX_PROVIDER(VXBoolPVP, true));
  type.template Property<&C::startingPosition>("startingPosition", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.template Property<&C::epsilon>("epsilon", VX_PROVIDER(VXFloatPVP, 0.001f));
  type.template Property<&C::startingDeltaPerFrame>("startingDeltaPerFrame", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.template Property<&C::smoothStop>("smoothStop", VX_PROVIDER(VXBoolPVP, false));
}

// Moves Position towards Goal, optionally easing in and out, reporting each
// change on "position" and arrival on "goalReached". It switches its own
// processing on when it has somewhere to go; a reset leaves processing as
// it is.
class Interpolator : public VXTargetClass<Interpolator, VXInterpolatorMotion<Interpolator>> {
 public:
  static void DescribeType(VXTypeBuilder<Interpolator>& type);

  void OnsetPosition(const float& value);
  void OnsetGoal(const float& value);
  void OnsetMaxDeltaPerFrame(const float& value);
  // Starts, stops or completes the motion after a change from outside.
  void Check();

  void Initialize() override;
  void Reset() override { ResetMotion(); }
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Process(float dt) override;
};
