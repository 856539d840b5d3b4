#pragma once

#include <cstdint>

#include "jy/core/Matrix.h"
#include "rvn/cameras/Cameras.h"
#include "vornix/VXTargetClass.h"

// Binds one model node to a ball by position, by orientation or both, each
// with its own smoothing; the host moves the node every frame. The pairs
// (ball, mode) mirror what the host holds.
class BallTracking : public VXTargetClass<BallTracking, VXTarget>, protected CameraObject {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;
  // OrientationAttachMode values.
  static constexpr std::int64_t kLookAt = 1;
  static constexpr std::int64_t kHorizontalLookAt = 2;
  static constexpr std::int64_t kVelocity = 3;

  std::int64_t AttachedBallPosition = kUnset;
  std::int64_t PositionAttachMode = kUnset;
  std::int64_t AttachedBallOrientation = kUnset;
  std::int64_t OrientationAttachMode = kUnset;
  float original_smooth_orientation = 0.0f;
  float original_smooth_position = 0.0f;
  Jy::Matrix_float Matrix = Jy::Matrix_float::identity;
  VXStr dummy;
  float smooth_orientation = 0.0f;
  float smooth_position = 0.0f;
  bool avoid_reattach = true;

  static void DescribeType(VXTypeBuilder<BallTracking>& type);

  void Initialize() override;
  void Reset() override;
  void PreLoad() override;
  bool PostLoad() override;

  void OnsetSmoothPosition(const float& smoothing);
  void OnsetSmoothOrientation(const float& smoothing);
  void OnattachPositionToBall(const std::int64_t& ball);
  void OnattachOrientationToBall_velocity(const std::int64_t& ball) { AttachOrientation(ball, kVelocity); }
  void OnattachOrientationToBall_lookAt(const std::int64_t& ball) { AttachOrientation(ball, kLookAt); }
  void OnattachOrientationToBall_horizontalLookAt(const std::int64_t& ball) {
    AttachOrientation(ball, kHorizontalLookAt);
  }
  void Ondetach_position() { Detach(AttachedBallPosition, PositionAttachMode); }
  void Ondetach_orientation() { Detach(AttachedBallOrientation, OrientationAttachMode); }
  void Ondetach_all();

 private:
  void AttachOrientation(std::int64_t ball, std::int64_t kind);
  // Steps 1 to 3 of an attachment on one pair.
  void Attach(std::int64_t& pairBall, std::int64_t& pairMode, std::int64_t ball, std::int64_t modeValue,
              std::int32_t hostMode, float smoothing);
  void Detach(std::int64_t& pairBall, std::int64_t& pairMode);
};

// A table camera that selects itself when activated and tells the script
// whether it is meant for multiball play.
class BallTrackingCamera : public VXTargetClass<BallTrackingCamera, VXCamera> {
 public:
  static inline std::int32_t sMultiBallCamera = -1;
  static inline std::int32_t sSingleBallCamera = -1;

  static void DescribeType(VXTypeBuilder<BallTrackingCamera>& type);
  void Initialize() override {
    VXCamera::Initialize();
    mMultiballAsked = false;
  }
  void Onactivate() override;
  bool IsMultiBallAsked() override { return mMultiballAsked; }
  void OngetMultiballCamera();

 private:
  bool mMultiballAsked = false;
};
