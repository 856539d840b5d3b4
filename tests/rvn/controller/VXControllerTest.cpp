/*
 * Checks VXControllerAxis gesture peak tracking and the VXController adapter's vibration timers
 * and per-step input state. The axis tests feed Update timestamps and deflections directly. The
 * adapter tests build a bare engine and adapter, and each Step runs the adapter, then the game
 * clock, then the timer queue. The global input node is reset before and after each adapter test.
 */
#include "rvn/controller/VXController.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "table/Controller.h"
#include "vornix/VXEngine.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Timer.h"

namespace {

// The peak is reported once, on index 3: the first update after the deflection stops rising. Two
// resting updates (0.04 s) keep the gesture alive, and the third ends it. The next gesture peaks
// when 0.5 falls to 0.4, and peakMagnitude is 0.25, the square of 0.5.
TEST(VXControllerAxisTest, AHeldStickPeaksOnceAndTheNextGestureNeedsRestFirst) {
  VXControllerAxis axis;
  const float step = 0.02f;
  float t = 1.0f;
  std::vector<int> peaks;
  // Out to full deflection and held for a while.
  const float xs[] = {0.3f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 6; ++i) {
    axis.Update(t += step, xs[i], 0.0f);
    if (axis.fresh) peaks.push_back(i);
  }
  EXPECT_EQ(peaks, std::vector<int>{3});
  EXPECT_EQ(axis.peakX, 1.0f);
  EXPECT_EQ(axis.peakMagnitude, 1.0f);
  // At rest for 0.04 s: still the same gesture; a little longer ends it.
  axis.Update(t += step, 0.0f, 0.0f);
  axis.Update(t += step, 0.0f, 0.0f);
  EXPECT_TRUE(axis.peaked);
  axis.Update(t += step, 0.0f, 0.0f);
  EXPECT_FALSE(axis.peaked);
  axis.Update(t += step, 0.5f, 0.0f);
  EXPECT_FALSE(axis.fresh);
  axis.Update(t += step, 0.4f, 0.0f);
  EXPECT_TRUE(axis.fresh);
  EXPECT_FLOAT_EQ(axis.peakMagnitude, 0.25f);
}

// The peak takes its size from the largest deflection but its sign from the first side: -0.2, then
// 0.6, gives peakX -0.6. A gesture whose largest value is 0.03 never counts as a peak.
TEST(VXControllerAxisTest, ThePeakKeepsTheFirstDirectionAndTinyGesturesNeverPeak) {
  VXControllerAxis axis;
  float t = 1.0f;
  axis.Update(t += 0.02f, -0.2f, 0.0f);
  axis.Update(t += 0.02f, 0.6f, 0.1f);  // crossed to the other side
  axis.Update(t += 0.02f, 0.5f, 0.1f);
  ASSERT_TRUE(axis.fresh);
  EXPECT_FLOAT_EQ(axis.peakX, -0.6f);
  EXPECT_FLOAT_EQ(axis.peakY, 0.1f);

  VXControllerAxis tiny;
  t = 1.0f;
  for (const float x : {0.02f, 0.03f, 0.02f, 0.01f, 0.0f}) {
    tiny.Update(t += 0.02f, x, 0.0f);
    EXPECT_FALSE(tiny.peaked) << x;
  }
}

// An update 0.01 s after the last accepted one is dropped. The one at 1.02 is accepted and peaks.
// The one at 1.021 comes right after the peak and is accepted too. The one at 1.022 is dropped
// again.
TEST(VXControllerAxisTest, UpdatesCloserThanAFrameAreIgnoredExceptRightAfterAPeak) {
  VXControllerAxis axis;
  axis.Update(1.0f, 0.5f, 0.0f);
  axis.Update(1.01f, 0.9f, 0.0f);  // too soon
  EXPECT_EQ(axis.x, 0.5f);
  axis.Update(1.02f, 0.4f, 0.0f);
  ASSERT_TRUE(axis.fresh);
  axis.Update(1.021f, 0.3f, 0.0f);  // soon, but right after the peak
  EXPECT_EQ(axis.x, 0.3f);
  axis.Update(1.022f, 0.2f, 0.0f);
  EXPECT_EQ(axis.x, 0.3f);
}

class VXControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    engine_ = std::make_unique<VXEngine>(64, 10, 0);
    adapter_ = std::make_unique<VXController>(engine_.get());
    *controller.activeNode = Controller::Node();
  }
  void TearDown() override {
    adapter_.reset();
    *controller.activeNode = Controller::Node();
  }
  // One table step: the adapter, then the clock and the timers.
  void Step(float dt = 1.0f / 60) {
    adapter_->Process();
    engine_->AdvanceGameClock(dt);
    engine_->ProcessQueue(kProcessTimers, dt);
  }
  std::unique_ptr<VXEngine> engine_;
  std::unique_ptr<VXController> adapter_;
};

// Requests before Initialize leave the strength at 0. Initialize creates one timer per motor. Left
// is 0.1 s at strength 1, or 65535. Right has duration 0 and strength 0.05.
TEST_F(VXControllerTest, VibrationIsIgnoredUntilTheFirstResetAndEndsAfterItsDuration) {
  adapter_->SetLeftVibration(0.1f, 1.0f);
  EXPECT_EQ(adapter_->GetLeftStrength(), 0u);
  adapter_->Initialize();
  ASSERT_NE(engine_->FindObjectByID(VXStr::Ref("Controller.vibration_timer[0]")), nullptr);
  ASSERT_NE(engine_->FindObjectByID(VXStr::Ref("Controller.vibration_timer[1]")), nullptr);
  adapter_->SetLeftVibration(0.1f, 1.0f);
  adapter_->SetRightVibration(0.0f, 0.05f);
  EXPECT_EQ(adapter_->GetLeftStrength(), 65535u);
  EXPECT_EQ(adapter_->GetRightStrength(), 3277u);  // 0.05 × 65535 + 0.5
  int steps = 0;
  while (adapter_->GetLeftStrength() != 0 && steps < 100) {
    Step();
    ++steps;
  }
  // The alarm fires in the step past 0.1 s; the adapter sees it in the next.
  EXPECT_EQ(steps, 8);
  // Duration 0 arms nothing: the right motor holds.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_EQ(adapter_->GetRightStrength(), 3277u);
  adapter_->StopVibration();
  EXPECT_EQ(adapter_->GetRightStrength(), 0u);
}

// A 0.1 s request made two steps into a 0.05 s pulse takes the same 8 steps to end as a fresh
// pulse. The loop would stop at any step where strength reached zero, so the pulse never lapses in
// between.
TEST_F(VXControllerTest, ARequestDuringAPulseReArmsItWithoutAGap) {
  adapter_->Initialize();
  adapter_->SetLeftVibration(0.05f, 1.0f);
  for (int i = 0; i < 2; ++i) Step();
  adapter_->SetLeftVibration(0.1f, 0.5f);
  int steps = 0;
  while (adapter_->GetLeftStrength() != 0 && steps < 100) {
    Step();
    ++steps;
  }
  EXPECT_EQ(steps, 8);
}

// launchSource 1 sets digitalLaunch. launchJustPressed holds only for the first Process after the
// press, and launchJustReleased appears once strength returns to 0. Reset clears the tilt.
TEST_F(VXControllerTest, TheStepStateFollowsTheInputNode) {
  adapter_->Initialize();
  Controller::Node& node = *controller.activeNode;
  node.launchStrength = 1.0f;
  node.launchSource = 1;
  node.leftFlipperStrength = 0.25f;
  adapter_->SetTilted(true);
  adapter_->Process();
  EXPECT_TRUE(adapter_->GetState().launchJustPressed);
  EXPECT_TRUE(adapter_->GetState().digitalLaunch);
  EXPECT_TRUE(adapter_->GetState().tilted);
  EXPECT_EQ(adapter_->GetState().leftPressure, 0.25f);
  adapter_->Process();
  EXPECT_FALSE(adapter_->GetState().launchJustPressed);
  node.launchStrength = 0.0f;
  adapter_->Process();
  EXPECT_TRUE(adapter_->GetState().launchJustReleased);
  adapter_->Reset();
  EXPECT_FALSE(adapter_->IsTilted());
}

}  // namespace
