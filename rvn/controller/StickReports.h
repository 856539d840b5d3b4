#pragma once

#include "vornix/VXEngine.h"
#include "vornix/VXTargetClass.h"

// Tells the table script how the player moves the free camera view: one of
// its three signals per "getFreeViewControlMethod".
class ControlMethod : public VXTargetClass<ControlMethod, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<ControlMethod>& type);
  // The host's method: 0 thumbstick, 1 gyro, 2 another; any other answer is
  // a fault of the program.
  void OngetFreeViewControlMethod();

 private:
  static inline std::int32_t sThumbstick = -1;
};

// A debugging aid: reports the active player's raw thumbsticks whenever an
// axis changes, right stick before left, x before y (mechanisms queue).
class DEBUG_Stick_Interface
    : public VXTargetClass<DEBUG_Stick_Interface, VXProcessableTarget<kProcessMechanisms>> {
 public:
  static void DescribeType(VXTypeBuilder<DEBUG_Stick_Interface>& type);

  void Initialize() override { RegisterProcessable(); }
  void Reset() override;
  void Process(float dt) override;

 private:
  static inline std::int32_t sLeftY = -1;
  static inline std::int32_t sLeftX = -1;
  static inline std::int32_t sRightY = -1;
  static inline std::int32_t sRightX = -1;

  // The last reported values, not saved.
  float mRightX = 0.0f;
  float mRightY = 0.0f;
  float mLeftX = 0.0f;
  float mLeftY = 0.0f;
};
