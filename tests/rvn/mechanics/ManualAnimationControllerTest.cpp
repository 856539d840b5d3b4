/*
 * Tests ManualAnimationController driving a three-clip toy mechanism through the Manual fixture.
 * Two ResourceOwner modes claim the toy: "man" in mode (priority 1) and "ctl" in mode2 (priority
 * 2). Activating mode2 pauses man. Deactivating mode2 hands the toy back, and man restores either
 * its seek position or the state it recorded at the pause. The cases cover seek clamping, free
 * play, speed held during a pause, rewind, reset, and the errors raised at table setup.
 */
#include "rvn/mechanics/ManualAnimationController.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "rvn/mechanics/MechanicsController.h"
#include "table/AnimationPlayer.h"
#include "tests/rvn/mechanics/ToyRec.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

// Clips of toy_positions.jya.
constexpr std::int32_t kPos1 = 1;
// kPos1 and kPos2 are clip indices, used to read clip start and end times from the player.
constexpr std::int32_t kPos2 = 2;

// The three-position toy handled by "man" of table mode "mode"
// (priority 1); "ctl" of "mode2" (priority 2) pauses it.
struct Manual {
  std::unique_ptr<Table> t;
  MechanicsBase* toy = nullptr;
  ManualAnimationController* man = nullptr;

  explicit Manual(const std::vector<std::string>& more = {},
                  const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"toy", "Mechanics"},
                                                                {"mode", "ResourceOwner"},
                                                                {"man", "ManualAnimationController"},
                                                                {"mode2", "ResourceOwner"},
                                                                {"ctl", "MechanicsController"}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    std::vector<std::string> lines = {"toy.Animation = \"toy_positions\"",
                                      "toy.clip0 = \"pos0\"",
                                      "toy.clip1 = \"pos1\"",
                                      "toy.clip2 = \"pos2\"",
                                      "mode.priority = 1",
                                      "man.Owner = mode",
                                      "man.Resource = toy",
                                      "mode2.priority = 2",
                                      "ctl.Owner = mode2",
                                      "ctl.Resource = toy"};
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    // If setup fails, toy and man stay null; each test checks Ok before using them.
    if (!t->Ok()) return;
    toy = t->Get<MechanicsBase>("toy");
    man = t->Get<ManualAnimationController>("man");
    t->StartGame();
    // mode is activated here so that man holds the toy from the start of every test.
    t->Call("mode", "activate");
  }
  AnimationPlayer& Player() { return *toy->GetPlayer(); }
  // The player's time as a fraction of the clip.
  float Fraction(std::int32_t clip) {
    const float start = Player().clipStartTime(clip);
    // The result is 0 at the clip start and 1 at its end; for example, halfway through a clip
    // gives 0.5.
    return (Player().time() - start) / (Player().clipEndTime(clip) - start);
  }
};

TEST(ManualAnimationControllerTest, SeekClampsIntoTheCurrentStatesClip) {
  struct Case {
    float x;
    float pos;
  };
  // Values out of range clamp to 0 or 1, 0.25 passes through unchanged, and NaN is expected to
  // land on 1.
  for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{NAN, 1.0f}}) {
    Manual g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<std::int64_t>("man", "gotoState", 1);
    g.t->Call<float>("man", "seek", c.x);
    EXPECT_EQ(g.man->Pos, c.pos) << c.x;
    EXPECT_NEAR(g.Fraction(kPos1), c.pos, 1e-4f) << c.x;
    EXPECT_FALSE(g.Player().playing);
  }
}

TEST(ManualAnimationControllerTest, ContinueReturnsToTheSeekOrToTheStateRecordedAtThePause) {
  {
    Manual g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<std::int64_t>("man", "gotoState", 1);
    g.t->Call<float>("man", "seek", 0.5f);
    g.t->Call("mode2", "activate");
    // The higher mode moves the player to the end of the same state's clip.
    g.t->Call<std::int64_t>("ctl", "gotoState", 1);
    EXPECT_NEAR(g.Fraction(kPos1), 1.0f, 1e-4f);
    g.t->Call("mode2", "deactivate");
    // When mode2 is released, the player goes back to the 0.5 seek that man made before the pause.
    EXPECT_NEAR(g.Fraction(kPos1), 0.5f, 1e-4f);
  }
  {
    Manual g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<std::int64_t>("man", "gotoState", 2);
    g.t->Call("mode2", "activate");
    // With no seek made, the pause records the current state instead.
    EXPECT_EQ(g.man->SavedState, 2);
    g.t->Call<std::int64_t>("ctl", "gotoState", 1);
    g.t->Call("mode2", "deactivate");
    // Returning to the recorded state leaves the player at the end of that state's clip.
    EXPECT_EQ(g.toy->state, 2);
    EXPECT_EQ(g.Player().finishedClip, kPos2);
    EXPECT_FLOAT_EQ(g.Player().time(), g.Player().clipEndTime(kPos2));
  }
}

TEST(ManualAnimationControllerTest, PlayRunsFreeOfClipsAndStopLeavesTheState) {
  Manual g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<std::int64_t>("man", "gotoBegin", 1);
  const float start = g.Player().time();
  g.t->Call("man", "play");
  // Play sets no current clip (−1), so the player does not stop at a clip boundary.
  EXPECT_EQ(g.Player().currentClip, -1);
  // Past the end of pos1 (20 frames) without stopping there.
  g.t->Frames(25);
  EXPECT_TRUE(g.Player().playing);
  EXPECT_GT(g.Player().time(), g.Player().clipEndTime(kPos1));
  g.t->Call("man", "stop");
  const float stopped = g.Player().time();
  g.t->Frames(5);
  EXPECT_FALSE(g.Player().playing);
  EXPECT_EQ(g.Player().time(), stopped);
  // Stop freezes the time but does not change the toy's state.
  EXPECT_GT(stopped, start);
  EXPECT_EQ(g.toy->state, 1);
}

TEST(ManualAnimationControllerTest, SetSpeedWhilePausedOnlyStoresItUntilContinue) {
  Manual g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call("mode2", "activate");
  g.t->Call<float>("man", "setSpeed", 2.0f);
  g.t->Call<std::int64_t>("man", "playClip", 2);
  EXPECT_EQ(g.man->speed, 2.0f);
  // While paused, the speed is only stored on man; the player's speed stays 1 until mode2 is
  // released.
  EXPECT_EQ(g.Player().speed, 1.0f);
  EXPECT_FALSE(g.Player().playing);
  g.t->Call("mode2", "deactivate");
  EXPECT_EQ(g.Player().speed, 2.0f);
}

TEST(ManualAnimationControllerTest, RewindPlaysAClampedStatesClipFromItsStart) {
  // A blend time is set so that the rewind with blend below shows an active blend.
  Manual g({"toy.blendTime = 0.25"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<float>("man", "seek", 0.5f);
  // A state of 200 is expected to clamp to 7, and rewind clears the seek position.
  g.t->Call<std::int64_t>("man", "rewind", 200);
  EXPECT_EQ(g.toy->state, 7);
  EXPECT_EQ(g.man->Pos, ManualAnimationController::kNoPos);
  g.t->Call<std::int64_t>("man", "rewind_withBlend", 1);
  EXPECT_EQ(g.toy->state, 1);
  EXPECT_TRUE(g.Player().playing);
  // A blend progress below noBlend means a blend is in progress.
  EXPECT_LT(g.Player().blendProgress, AnimationPlayer::noBlend);
  // A table reset clears both the seek position and the saved state.
  g.t->table->Reset();
  EXPECT_EQ(g.man->Pos, ManualAnimationController::kNoPos);
  EXPECT_EQ(g.man->SavedState, 0);
}

TEST(ManualAnimationControllerTest, TheAnimationObjectOwnsAPlayerAndRefusesABallPastTheLast) {
  {
    // The Animation object builds its own player, separate from the toy's.
    Manual g({"anim.Animation = \"toy_positions\""}, {{"anim", "Animation"}});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    const AnimationPlayer* player = g.t->Get<VXAnimation>("anim")->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player, g.toy->GetPlayer());
    EXPECT_FALSE(player->playing);
  }
  struct Case {
    std::vector<std::string> lines;
    std::string error;
  };
  // Errors expected: a ball index of 32, no animation name, and a controller with no Resource.
  const Case cases[] = {
      {{"anim.Animation = \"toy_positions\"", "anim.ball_idx = 32"}, "past the last ball"},
      {{}, "names no animation"},
      {{"anim.Animation = \"toy_positions\"", "man.Resource = None"}, "has no Resource"},
  };
  for (const Case& c : cases) {
    Manual g(c.lines, {{"anim", "Animation"}});
    EXPECT_NE(g.t->error.find(c.error), std::string::npos) << c.error << ": " << g.t->error;
  }
}

}  // namespace
