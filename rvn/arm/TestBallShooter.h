#pragma once

#include <cstdint>

#include "rvn/arm/VXArm.h"
#include "rvn/dotmatrix/VXFont.h"
#include "vornix/VXEngine.h"

// A testing aid's vocabulary: tables that declare a ball shooter load,
// connect and save it like any other object, and it does nothing. Its
// processing never switches on, its slots act on nothing and its signals are
// never raised.
class TestBallShooter : public VXTargetClass<TestBallShooter, VXProcessableTarget<kProcessMechanisms>> {
 public:
  bool ENABLED = false;
  float Pos_X = 0.0f;
  float Pos_Y = 0.0f;
  float Pos_Z = 0.0f;
  float Pos_X_RND = 0.0f;
  float Pos_Y_RND = 0.0f;
  float Pos_Z_RND = 0.0f;
  VXArm* arm = nullptr;
  std::int64_t ball_idx = 0;
  std::int64_t mindelay = 30;
  std::int64_t min_frame = 9;
  std::int64_t max_frame = 41;
  VXStr dec_xbox36_key_sequence_ABXYUDLR;
  VXStr inc_xbox36_key_sequence_ABXYUDLR;
  VXStr test_xbox36_key_sequence_ABXYUDLR;
  VXStr fullTest_xbox36_key_sequence_ABXYUDLR;
  bool overideOtherDebugKeys = false;
  bool disableRND = false;
  float speedLimit = 0.5f;
  std::int64_t testRepeat = 3;
  VXFont* font = nullptr;
  bool disablePhysics = true;

  static inline std::int32_t sTestComplette = -1;
  static inline std::int32_t sLaunch = -1;

  static void DescribeType(VXTypeBuilder<TestBallShooter>& type);

  void EnableProcess() override {}
  void Process(float) override {}
  // Nothing to restore: processing is never on.
  void Reset() override {}

 private:
  void OnNothing() {}
};

// "Arm", then "TestBallShooter".
void RegisterArmTypes();
