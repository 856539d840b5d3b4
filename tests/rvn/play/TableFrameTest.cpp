// The running table's frame on the demo game: every step named in order for
// its first frame, a playing frame, and the frames the pause menu and the
// resume countdown hold; and what the held frames keep from the player's
// controls: the view button, nudges and the pad's motors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/cameras/CameraManager.h"
#include "rvn/runtime/VXTable.h"
#include "table/Controller.h"
#include "table/physics/Ball.h"
#include "tests/rvn/play/DemoPlay.h"

namespace {

using PlayTest::DemoPlay;
using PlayTest::PauseScreen;
using Steps = std::vector<std::string>;

struct StepLog final : TableFrameObserver {
  Steps steps;
  void OnFrameStep(const char* step) override { steps.emplace_back(step); }
  Steps Take() { return std::exchange(steps, {}); }
};

// A playing frame of the demo game, its core in the table's fixed order.
Steps PlayingFrame() {
  return {"engine pre-process",
          "controller",
          "camera manager",
          "debug keys",
          "vacuums",
          "game clock",
          "arcade effects",
          "camera ball moving",
          "queue 5",
          "queue 7",
          "queue 6",
          "nudge manager",
          "stick barrier",
          "impact vibration",
          "animation notifications",
          "queue 4",
          "queue 0",
          "queue 2",
          "queue 3",
          "display",
          "delayed calls",
          "sound groups",
          "positioned sounds",
          "ball manager",
          "score popups",
          "slow motion",
          "rule tweaks",
          "ball tracker"};
}

// The ball rolling up the middle of the playfield.
void Roll(BallsTest::DemoGame& g) {
  g.Place(0, Jy::Point3_float(0.26f, 0.0135f, 0.7f));
  g.Ball(0).velocity = Jy::Vector3_float(0.0f, 0.0f, -0.5f);
}

TEST(TableFrame, FirstPlayingPausedAndCountdownFramesRunTheirStepsInOrder) {
  PauseScreen screen;
  auto g = DemoPlay::Make();
  ASSERT_TRUE(g->Ok()) << g->error;
  g->table->GetHost()->screen = &screen;
  StepLog log;
  g->table->SetFrameObserver(&log);

  // The first frame starts the game, the lamps' controllers and the
  // operator settings' check before the player's controls are read.
  Steps first = PlayingFrame();
  first.insert(first.begin() + 1,
               {"first: ball manager start", "first: light controllers", "first: factory-settings warning"});
  g->Frame();
  EXPECT_EQ(log.Take(), first);
  g->Frame();
  EXPECT_EQ(log.Take(), PlayingFrame());

  // The pause menu holds the table: no controls, no core; the first held
  // frame writes permanent storage once, every frame tells the rule tweaks.
  Roll(*g);
  screen.paused = true;
  g->Frame();
  EXPECT_EQ(log.Take(), (Steps{"engine pre-process", "controls held", "debug keys", "commit", "rule tweaks",
                               "ball tracker"}));
  g->Frame();
  EXPECT_EQ(log.Take(),
            (Steps{"engine pre-process", "controls held", "debug keys", "rule tweaks", "ball tracker"}));
  // The menu closed, the resume countdown holds it the same way.
  screen.paused = false;
  ASSERT_GE(g->table->GetHost()->resumeCountdown, 0);
  g->Frame();
  EXPECT_EQ(log.Take(),
            (Steps{"engine pre-process", "controls held", "debug keys", "rule tweaks", "ball tracker"}));
  g->table->SetFrameObserver(nullptr);
  g->table->GetHost()->screen = nullptr;
}

// What the held frames do to the player's controls, for the pause menu and
// for the countdown after it.
class HeldControls : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    g = DemoPlay::Make();
    ASSERT_TRUE(g->Ok()) << g->error;
    g->table->GetHost()->screen = &screen;
    for (int i = 0; i < 10; ++i) g->Frame();
    Roll(*g);
    g->Frame();
  }
  void TearDown() override {
    controller.activeNode->viewHeld = 0;
    controller.activeNode->nudge[0] = controller.activeNode->nudge[1] = 0.0f;
    if (g != nullptr) g->table->GetHost()->screen = nullptr;
  }
  // From the next frame on the pause menu holds the table, or the resume
  // countdown runs.
  void Hold() {
    if (GetParam()) {
      screen.paused = true;
    } else {
      g->table->GetHost()->resumeCountdown = PlayTable::kResumeCountdown;
    }
  }
  bool Held() const { return GetParam() ? screen.paused : g->table->GetHost()->resumeCountdown >= 0; }
  // Plays on once the hold is over.
  void Release() {
    screen.paused = false;
    g->table->GetHost()->resumeCountdown = PlayTable::kCountdownIdle;
    Roll(*g);
  }

  PauseScreen screen;
  std::unique_ptr<BallsTest::DemoGame> g;
};

TEST_P(HeldControls, TheViewButtonChangesNoCamera) {
  auto* cameras = g->Get<CameraManager>("cm");
  ASSERT_NE(cameras, nullptr);
  const std::int64_t shown = cameras->Actual;
  Hold();
  controller.activeNode->viewHeld = 1;
  g->Frame();
  controller.activeNode->viewHeld = 0;
  g->Frame();
  ASSERT_TRUE(Held());
  EXPECT_EQ(cameras->Actual, shown);
  // Played, the same press steps to the next camera.
  Release();
  g->Frame();
  controller.activeNode->viewHeld = 1;
  g->Frame();
  controller.activeNode->viewHeld = 0;
  g->Frame();
  EXPECT_NE(cameras->Actual, shown);
}

TEST_P(HeldControls, APushIsNotReadAsANudgeThenOrAfter) {
  const std::int32_t nudges = g->table->GetNudgeCount();
  // The adapter's nudge reading would take the push at once (it reads at
  // most one push a sixtieth of a second of game time).
  g->table->GetController()->Reset();
  Hold();
  controller.activeNode->nudge[0] = 0.8f;
  for (int i = 0; i < 3; ++i) {
    g->Frame();
    EXPECT_FALSE(g->table->IsNudgeRequested());
  }
  controller.activeNode->nudge[0] = 0.0f;
  g->Frame();
  ASSERT_TRUE(Held());
  Release();
  for (int i = 0; i < 5; ++i) g->Frame();
  EXPECT_EQ(g->table->GetNudgeCount(), nudges);
}

TEST_P(HeldControls, ThePadsMotorsStop) {
  VXController& pad = *g->table->GetController();
  pad.SetLeftVibration(5.0f, 1.0f);
  pad.SetRightVibration(5.0f, 1.0f);
  ASSERT_GT(pad.GetLeftStrength(), 0u);
  Hold();
  g->Frame();
  ASSERT_TRUE(Held());
  EXPECT_EQ(pad.GetLeftStrength(), 0u);
  EXPECT_EQ(pad.GetRightStrength(), 0u);
}

INSTANTIATE_TEST_SUITE_P(PauseMenuAndCountdown, HeldControls, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("PauseMenu") : std::string("Countdown");
                         });

}  // namespace
