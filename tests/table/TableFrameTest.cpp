// The host's frame on the demo table: a ball's run from the plunger lane to
// the flippers, the substeps, the playfield shake, the trophy freeze, the
// score ageing, and nodes attached to balls.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jy/scene/Space.h"
#include "shell/GameFlow.h"
#include "tests/support/FatalCatcher.h"
#include "tests/table/DemoTableRig.h"

namespace {

using TableTest::DemoTableRig;

// One sixtieth of a second, the frame length used wherever a test passes no dt of its own.
constexpr float frame = 1.0f / 60.0f;

// One frame of play; whether the physics ran.
bool step(Table& table, float dt = frame, bool hold = false) {
  bool stepped = false;
  bool frozen = false;
  // process reports through its out-parameters whether the physics ran and whether the frame was
  // frozen.
  table.process(dt, hold, stepped, frozen);
  // Every frame is exactly one of stepped or frozen, and this holds for held and zero-length
  // frames too.
  EXPECT_EQ(frozen, !stepped);
  return stepped;
}

Jy::Point3_float worldPosition(const Jy::Fp::Space& node) { return node.worldMatrix().translation(); }

class TableFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.load(3));
    ASSERT_TRUE(rig.initialize());
    for (int i = 0; i < 3; ++i) {
      // Balls sit at x = 0.1, 0.2 and 0.3. Only ball 0 is simulated, so the others never move.
      ball(i).position = Jy::Point3_float(0.1f + 0.1f * static_cast<float>(i), 0.0135f, 0.5f);
      ball(i).physicsOn = i == 0;
    }
  }
  Ball& ball(int i) { return *rig.balls[i]; }
  Table& table() { return *rig.table; }

  DemoTableRig rig;
};

TEST_F(TableFrameTest, ABallRunsUpTheLaneAlongTheGuideAndDownToTheFlippers) {
  Ball& b = ball(0);
  // Starts near the far end of the plunger lane, moving toward smaller z at 2.5 a second.
  b.position = Jy::Point3_float(0.5025f, 0.0135f, 0.92f);
  b.velocity = Jy::Vector3_float(0.0f, 0.0f, -2.5f);
  int frames = 0;
  // At most 120 frames (two seconds) to bring the ball below z = 0.2, and every one of those
  // frames must step.
  for (; frames < 120 && b.position.z > 0.2f; ++frames) {
    ASSERT_TRUE(step(table()));
    ASSERT_GT(b.position.x, 0.485f) << frames;  // it stays in the lane
  }
  ASSERT_LE(b.position.z, 0.2f) << "the ball never left the lane";

  // While the ball follows the spline, the step results are not checked.
  ASSERT_TRUE(table().attachBallToSpline(0, Jy::PureString("guide")));
  // Along the guide until it points down the playfield.
  for (frames = 0; frames < 240 && !(b.position.z > 0.15f && b.position.x < 0.2f); ++frames) step(table());
  ASSERT_LT(b.position.x, 0.2f) << "the guide never brought the ball across";
  table().detachBallFromSpline(0);
  EXPECT_EQ(b.spline, nullptr);

  // Tracks the largest z reached within ten seconds and the x at that moment, stopping once z
  // reaches 0.85.
  float deepest = 0.0f;
  float xThere = 0.0f;
  for (frames = 0; frames < 600 && deepest < 0.85f; ++frames) {
    step(table());
    if (b.position.z > deepest) {
      deepest = b.position.z;
      xThere = b.position.x;
    }
  }
  EXPECT_GE(deepest, 0.85f);
  // Over the left flipper, which runs from x = 0.17 to 0.24.
  EXPECT_GT(xThere, 0.16f);
  EXPECT_LT(xThere, 0.25f);
  // The model shows the ball where the physics has it.
  const Jy::Point3_float shown = worldPosition(*b.ballNode);
  EXPECT_NEAR(shown.z, b.position.z, 1e-5f);
}

TEST_F(TableFrameTest, SubstepsFollowTheFrameTimeWithinASaneStep) {
  struct Case {
    float maximumStep;
    float dt;
    std::int32_t substeps;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // At 0.0012, a 1/60 s frame gives 14 substeps (0.016667 / 0.0012 ≈ 13.9, rounded up). A frame
  // exactly one step long gives 1, and a hair longer gives 2. Zero, NaN and negative limits give
  // the same 14, 1e-9 is raised to Table::minimumStep, and long frames stop at Table::maxSubsteps.
  const Case cases[] = {
      {0.0012f, frame, 14},
      {0.0012f, 0.0012f, 1},
      {0.0012f, 0.0012001f, 2},
      {0.0f, frame, 14},
      {nan, frame, 14},
      {-1.0f, frame, 14},
      {1e-9f, frame, 167},
      {1.0f, frame, 1},
      {0.0012f, 10.0f, Table::maxSubsteps},
      {1e-4f, 1.0f, Table::maxSubsteps},
  };
  for (const Case& c : cases) {
    table().maximumStep = c.maximumStep;
    float longest = 0.0f;
    // substeps returns the count and writes the length of the longest substep into its
    // out-parameter.
    EXPECT_EQ(table().substeps(c.dt, longest), c.substeps) << c.maximumStep << " " << c.dt;
    // The even split must fit within the reported longest substep, with a 1e-5 relative margin for
    // float rounding.
    EXPECT_LE(c.dt / static_cast<float>(c.substeps), longest * 1.00001f) << c.maximumStep << " " << c.dt;
  }
  // The frame uses it.
  table().maximumStep = 1e-9f;
  ASSERT_TRUE(step(table()));
  // The raised limit must reach the physics scene when a frame runs, not just the substep count.
  EXPECT_FLOAT_EQ(table().physicsScene.maximumStep, Table::minimumStep);
}

TEST_F(TableFrameTest, NothingStepsWhileHeldOrWithoutTime) {
  const Jy::Point3_float start = ball(0).position;
  // The hold argument, a zero frame time and the physicsHold flag each stop the physics on their
  // own.
  EXPECT_FALSE(step(table(), frame, true));
  EXPECT_FALSE(step(table(), 0.0f));
  table().physicsHold = true;
  EXPECT_FALSE(step(table()));
  EXPECT_EQ(ball(0).position, start);
  table().physicsHold = false;
  EXPECT_TRUE(step(table()));
  EXPECT_NE(ball(0).position, start);
}

TEST_F(TableFrameTest, ANudgeShakesTheTableOnceAndCannotBeChangedWhileItRuns) {
  const auto offsetX = [&] { return table().physicsScene.additionalPosition.x; };
  table().nudge(0.01f, 0.02f);
  const float dt = 0.01f;
  step(table(), dt);
  // Half a radian into the swing.
  const float expected = (1.0f - std::cos(0.5f)) * 0.5f * 0.01f;
  EXPECT_NEAR(offsetX(), expected, 1e-7f);
  EXPECT_NEAR(table().physicsScene.additionalPosition.z, 2.0f * expected, 1e-7f);
  // The velocity is the derivative of the offset: d/dt of a(1 − cos 50t)/2 is 25·a·sin 50t.
  EXPECT_NEAR(table().physicsScene.additionalVelocity.x, std::sin(0.5f) * 25.0f * 0.01f, 1e-6f);
  // The drawn table moves with it.
  EXPECT_NEAR(static_cast<Jy::Fp::Transformable*>(table().tableModel.root)->localMatrix.m[12], expected,
              1e-7f);

  // This nudge is ignored during the shake: after another 10 ms the offset still follows amplitude
  // 0.01, now at one radian.
  table().nudge(1.0f, 1.0f);
  step(table(), dt);
  EXPECT_NEAR(offsetX(), (1.0f - std::cos(1.0f)) * 0.5f * 0.01f, 1e-7f);

  // 2π / 50 s in all: the twelfth 10 ms step passes 6 radians, the
  // thirteenth ends the shake.
  for (int i = 2; i < 12; ++i) step(table(), dt);
  // After twelve steps the phase is 6.0, still below 2π ≈ 6.283.
  EXPECT_GT(table().nudgeShakePhase, 0.0f);
  step(table(), dt);
  // The thirteenth step passes 2π, so the phase becomes −1 and both offset and velocity are
  // exactly zero.
  EXPECT_EQ(table().nudgeShakePhase, -1.0f);
  EXPECT_EQ(offsetX(), 0.0f);
  EXPECT_EQ(table().physicsScene.additionalVelocity.x, 0.0f);

  // Once the shake is over, a new nudge is taken and starts again from phase zero.
  table().nudge(0.03f, 0.0f);
  step(table(), dt);
  EXPECT_NEAR(offsetX(), (1.0f - std::cos(0.5f)) * 0.5f * 0.03f, 1e-7f);
}

TEST_F(TableFrameTest, AShownTrophyFreezesTheTableUntilItsAnimationEnds) {
  const Jy::Point3_float start = ball(0).position;
  table().playAchievementAnimation(1);
  ASSERT_EQ(table().activeTrophy, 1);
  EXPECT_TRUE(table().trophyNodes[1]->visible);
  // A second request while it shows is ignored.
  table().playAchievementAnimation(2);
  EXPECT_EQ(table().activeTrophy, 1);
  // The animation is one second long (30 frames at 30 per second).
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(step(table(), 0.1f));
  EXPECT_EQ(table().activeTrophy, 1);
  // Held, the trophy waits too.
  EXPECT_FALSE(step(table(), 0.5f, true));
  EXPECT_EQ(table().activeTrophy, 1);
  // The tenth unheld 0.1 s frame reaches 1.0 s: the trophy ends and hides, yet this frame is still
  // frozen.
  EXPECT_FALSE(step(table(), 0.1f));
  EXPECT_EQ(table().activeTrophy, -1);
  EXPECT_FALSE(table().trophyNodes[1]->visible);
  EXPECT_EQ(ball(0).position, start);
  EXPECT_TRUE(step(table()));
  // Out of range: nothing.
  table().playAchievementAnimation(3);
  table().playAchievementAnimation(-1);
  EXPECT_EQ(table().activeTrophy, -1);
}

TEST_F(TableFrameTest, ScoresLiveOneAndAQuarterOrTwoSeconds) {
  table().addScore3d(Jy::PureString("100"), false, Jy::Matrix_float::identity);
  table().addScore3d(Jy::PureString("5,000"), true, Jy::Matrix_float::identity);
  for (int i = 0; i < 12; ++i) step(table(), 0.1f);
  ASSERT_EQ(table().scores.count, 2);
  // age is the elapsed time over the lifetime: 1.2 s of the small score's 1.25 s gives 0.96.
  EXPECT_NEAR(table().scores[0].age, 0.96f, 1e-5f);
  step(table(), 0.1f);
  // At 1.3 s the small score is gone, which leaves the big one at index 0.
  ASSERT_EQ(table().scores.count, 1);
  EXPECT_TRUE(table().scores[0].big);
  for (int i = 0; i < 6; ++i) step(table(), 0.1f);
  EXPECT_EQ(table().scores.count, 1);
  // 0.11 s more brings the big score to 2.01 s, just past its two seconds.
  step(table(), 0.11f);
  EXPECT_EQ(table().scores.count, 0);
}

TEST_F(TableFrameTest, ALongScoreTextIsCutToItsNode) {
  table().addScore3d(Jy::PureString("1,234,567,890,123,456,789,012"), false, Jy::Matrix_float::identity);
  ASSERT_EQ(table().scores.count, 1);
  EXPECT_EQ(table().scores[0].length, Table::maxScoreLength);
  // Index 23 of the input is '8', so the cut keeps the leading characters.
  EXPECT_EQ(table().scores[0].text[23], '8');
}

TEST_F(TableFrameTest, AttachedNodesFollowTheirBallWithTheirSmoothing) {
  Jy::Fp::Space& tilt = rig.node("tilt");
  ball(0).position = Jy::Point3_float(0.3f, 0.1f, 0.6f);
  ASSERT_TRUE(table().attachToBall(0, Jy::PureString("tilt"), Table::attachPosition, 0.0f));
  EXPECT_EQ(worldPosition(tilt), ball(0).position);

  ASSERT_TRUE(table().detachFromAllBall(Jy::PureString("tilt")));
  Jy::Fp::Space& hide = rig.node("toHide");
  // Smoothing 0.5 toward the ball at (0.3, 0.1, 0.6), starting from the origin.
  ASSERT_TRUE(table().attachToBall(0, Jy::PureString("toHide"), Table::attachPosition, 0.5f));
  // Attaching with smoothing keeps the node where it was.
  EXPECT_EQ(worldPosition(hide), Jy::Point3_float(0.0f, 0.0f, 0.0f));
  // Half the way per 1/20 s.
  table().handleBallAttach(0, 0.05f);
  // Half the gap per 0.05 s: x goes from 0 to 0.15 and z from 0 to 0.3.
  EXPECT_NEAR(worldPosition(hide).x, 0.15f, 1e-6f);
  EXPECT_NEAR(worldPosition(hide).z, 0.3f, 1e-6f);
  table().handleBallAttach(0, 0.05f);
  // Half of what is left: 0.15 + 0.075 = 0.225.
  EXPECT_NEAR(worldPosition(hide).x, 0.225f, 1e-6f);
}

TEST_F(TableFrameTest, AFacingNodeAtTheBallCentreKeepsItsTurnAndOtherwiseFacesIt) {
  auto& node = static_cast<Jy::Fp::Transformable&>(rig.node("tilt"));
  node.localMatrix.rotateY_float(0.3f);
  node.localMatrix.m[12] = 0.2f;
  node.localMatrix.m[14] = 0.5f;
  // Marking the transform dirty lets the world matrix pick up the edit made by hand.
  node.setDirty(Jy::Fp::Space::dirtyTransform);
  const Jy::Matrix_float before = node.localMatrix;
  // The ball sits on the node's centre, where there is no direction to face.
  ball(0).position = worldPosition(node);
  ASSERT_TRUE(table().attachToBall(0, Jy::PureString("tilt"), Table::attachFaceBall, 0.0f));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(node.localMatrix.m[i], before.m[i]) << i;

  // The ball is now straight ahead along +z: same x, and z 0.9 against the node's 0.5.
  ball(0).position = Jy::Point3_float(0.2f, 0.0f, 0.9f);
  table().handleBallAttach(0, frame);
  const Jy::Vector3_float z = node.worldMatrix().axisZ();
  EXPECT_NEAR(z.x, 0.0f, 1e-5f);
  EXPECT_NEAR(z.z, 1.0f, 1e-5f);
  // Facing turns the node without moving it.
  EXPECT_NEAR(node.localMatrix.m[12], 0.2f, 1e-6f);
}

TEST_F(TableFrameTest, DetachingKeepsTheOtherBallsAttachmentAndTheSeventeenthIsIgnored) {
  ASSERT_TRUE(table().attachToBall(0, Jy::PureString("tilt"), Table::attachPosition, 0.9f));
  ASSERT_TRUE(table().attachToBall(2, Jy::PureString("tilt"), Table::attachPosition, 0.9f));
  ASSERT_TRUE(table().attachToBall(0, Jy::PureString("toHide"), Table::attachPosition, 0.9f));
  // Only ball 0's tilt goes. The rest close up in order, with ball 2's tilt first and toHide
  // second.
  ASSERT_TRUE(table().detachFromBall(0, Jy::PureString("tilt")));
  ASSERT_EQ(table().attachmentCount, 2);
  EXPECT_EQ(table().attachments[0].ball, 2);
  EXPECT_EQ(table().attachments[1].node, &rig.node("toHide"));

  for (int i = 2; i < Table::maxAttachments; ++i)
    ASSERT_TRUE(table().attachToBall(1, Jy::PureString("tilt"), Table::attachVelocity, 0.0f));
  ASSERT_EQ(table().attachmentCount, Table::maxAttachments);
  // An attachment past Table::maxAttachments reports success but is dropped: the count holds and
  // the last entry is still tilt.
  EXPECT_TRUE(table().attachToBall(1, Jy::PureString("toHide"), Table::attachVelocity, 0.0f));
  EXPECT_EQ(table().attachmentCount, Table::maxAttachments);
  EXPECT_EQ(table().attachments[Table::maxAttachments - 1].node, &rig.node("tilt"));
}

TEST_F(TableFrameTest, BallIndexesTheScriptGetsWrongAreIgnored) {
  // Each index lies outside 0 to 2. Every call reports success and changes nothing.
  for (const int index : {-1, 3, 32}) {
    EXPECT_TRUE(table().attachToBall(index, Jy::PureString("tilt"), Table::attachPosition, 0.0f)) << index;
    EXPECT_TRUE(table().attachBallToSpline(index, Jy::PureString("guide"))) << index;
    table().detachBallFromSpline(index);
  }
  EXPECT_EQ(table().attachmentCount, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ball(i).spline, nullptr);
  // Names the table lacks are the table's fault.
  EXPECT_FATAL(table().attachBallToSpline(0, Jy::PureString("nowhere")));
  EXPECT_FATAL(table().attachToBall(0, Jy::PureString("nowhere"), Table::attachPosition, 0.0f));
}

TEST_F(TableFrameTest, MusicRequestsKeepTheFrame) {
  frameCounter = 77;
  table().changeMusic(12);
  // Resetting the global right after the call shows that the request kept the value it had at that
  // moment.
  frameCounter = 0;
  EXPECT_EQ(table().musicRequest, 12);
  EXPECT_EQ(table().musicRequestFrame, 77);
}

}  // namespace
