// A ball striking the demo table hard buzzes the pad's right motor for the
// frame, as far as the running table's threshold and the player's vibration
// setting let it.

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DemoGameTable.h"
#include "content/UserProfile.h"
#include "jy/input/Gamepad.h"
#include "rvn/controller/VXController.h"
#include "table/Controller.h"

namespace {

using BallsTest::DemoGame;

constexpr float kRadius = 0.0135f;
// 0.05 of the motor's range, rounded.
constexpr std::uint32_t kBuzz = 3277;

class RecordingFeed : public Jy::GamepadFeed {
 public:
  void setVibration(std::uint16_t left, std::uint16_t right) override { calls.push_back({left, right}); }
  std::vector<std::pair<std::uint16_t, std::uint16_t>> calls;
};

class ImpactVibrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vibration_ = userProfile.useVibration();
    Jy::gamepadFeed = &feed_;
  }
  void TearDown() override {
    Jy::gamepadFeed = nullptr;
    userProfile.setUseVibration(vibration_);
  }

  // The ball just above the playfield, moving into it at `speed`; answers
  // the right motor's strength after the frame.
  static std::uint32_t Strike(DemoGame& g, float speed) {
    g.Place(0, Jy::Point3_float(0.2f, kRadius + 0.0005f, 0.5f));
    g.Ball(0).velocity = Jy::Vector3_float(0.0f, -speed, 0.0f);
    g.table->GetController()->StopVibration();
    g.Frame();
    return g.table->GetController()->GetRightStrength();
  }

  RecordingFeed feed_;
  bool vibration_ = true;
};

TEST_F(ImpactVibrationTest, AHardImpactAboveTheThresholdBuzzesTheRightMotor) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  userProfile.setUseVibration(true);
  for (int i = 0; i < 30; ++i) g.Frame();  // the game under way, its launches done
  struct Case {
    const char* what;
    float limit;
    float speed;
    std::uint32_t strength;
  };
  const Case cases[] = {
      {"a hard drop", 1.5f, 3.0f, kBuzz},
      {"a soft landing", 1.5f, 0.5f, 0},
      {"a hard drop past a raised threshold", 100.0f, 3.0f, 0},
      {"a soft landing under a lowered threshold", 0.1f, 0.5f, kBuzz},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.table->SetBallCollisionNudgeLimit(c.limit);
    EXPECT_EQ(Strike(g, c.speed), c.strength);
    const float impact = g.Ball(0).maxContactSpeed;
    EXPECT_EQ(impact > c.limit, c.strength != 0) << impact;
  }
  // The buzz lasts the frame: its timer ends it in a later step.
  g.table->SetBallCollisionNudgeLimit(1.5f);
  ASSERT_EQ(Strike(g, 3.0f), kBuzz);
  for (int i = 0; i < 5; ++i) g.Frame();
  EXPECT_EQ(g.table->GetController()->GetRightStrength(), 0u);
}

TEST_F(ImpactVibrationTest, ThePadFeelsTheImpactOnlyWhenThePlayerWantsVibration) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  for (int i = 0; i < 30; ++i) g.Frame();
  g.table->SetBallCollisionNudgeLimit(1.5f);
  for (const bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    userProfile.setUseVibration(wanted);
    feed_.calls.clear();
    ASSERT_EQ(Strike(g, 3.0f), kBuzz);
    bool buzzed = false;
    for (const auto& [left, right] : feed_.calls) buzzed = buzzed || right == kBuzz;
    EXPECT_EQ(buzzed, wanted);
  }
}

}  // namespace
