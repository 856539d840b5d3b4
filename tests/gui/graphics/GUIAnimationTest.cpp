// The GUI clip player over a probe whose value is the animation time, and
// the model animation between two transforms.
#include "gui/graphics/GameGUIJYAnim.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/graphics/GUIModelAnimation.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/LoadableAnimation.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tools/jya/JyaWriter.h"

namespace {

// Records only the latest value an animation applies and ignores the channel index; the
// using-declaration keeps the base class's other animatableSet overloads visible, since declaring
// one override would otherwise hide them.
class Probe : public Jy::Animatable {
 public:
  void animatableSet(int, float value) override { last = value; }
  using Jy::Animatable::animatableSet;
  // -1 means nothing was applied yet, so the first test can tell that Init really applied time 0.
  float last = -1.0f;
};

// At 30 frames a second: 0 "in" 0-1 s, 1 "out" 1-3 s, 2 "idle" 3-3.0003 s
// (too short to mirror); the probe's value is the time; the file loops.
JyaWriter::Animation clips() {
  JyaWriter::Animation a;
  // 120 frames at 30 frames a second is 4 s of file; clip bounds below are in frames, so "idle"
  // from 90 to 90.009 lasts 0.0003 s.
  a.length = 120;
  a.rate = 30;
  a.loop = true;
  a.clips = {{"in", 0, 30}, {"out", 30, 90}, {"idle", 90, 90.009f}};
  // One linear float track from value 0 at frame 0 to 4 at frame 120, so frame f gives f / 30: the
  // probe's value equals the time in seconds, e.g. frame 45 gives 1.5.
  a.nodes.push_back(JyaWriter::Node::byIndex(0, 0, JyaWriter::linearFloat({{0, 0}, {120, 4}})));
  return a;
}

class GameGUIJYAnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Jy::TypeInfo::update();
    model.addSpace(new Jy::Fp::Transformable(Jy::PureString("root")));
    // With the probe as the model's only animatable, every value the clip player applies lands in
    // probe.last.
    model.animatables.removeAll();
    model.animatables.add(&probe);
    const std::vector<std::uint8_t> bytes = JyaWriter::write(clips());
    // The stream takes a 32-bit length, hence the narrowing cast of the vector's size.
    Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ASSERT_TRUE(file.loadableLoad(Jy::PureString("clips.jya"), in, nullptr));
    // The player keeps a pointer to the loaded animation, so file must outlive anim; members are
    // destroyed in reverse order, anim first.
    anim.Init(model, &file.animation);
  }

  Probe probe;
  Jy::Fp::Model model;
  Jy::Fp::LoadableAnimation file;
  cGameGUIJYAnim anim;
};

TEST_F(GameGUIJYAnimTest, AClipPlayedForwardEndsExactlyAtItsEndFinished) {
  EXPECT_FLOAT_EQ(probe.last, 0.0f) << "Init applies time 0";
  // Activating clip 1 jumps to its start, 30 / 30 = 1 s, and applies it without starting playback.
  anim.ActivateClip(1);
  EXPECT_FALSE(anim.IsPlaying()) << "the caller starts it";
  EXPECT_FLOAT_EQ(probe.last, 1.0f);
  anim.SetPlaying(true);
  anim.Update(1.5f);
  EXPECT_FLOAT_EQ(probe.last, 2.5f);
  EXPECT_EQ(anim.GetCurrentClip(), 1);
  // 2.5 + 0.7 would be 3.2, past the clip's 3 s end: the time clamps to 3, playback stops, and the
  // current clip becomes -1.
  anim.Update(0.7f);
  EXPECT_FLOAT_EQ(anim.GetTime(), 3.0f);
  EXPECT_FLOAT_EQ(probe.last, 3.0f) << "the clip's end, not the looping file's start";
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_TRUE(anim.IsFinished());
  EXPECT_EQ(anim.GetCurrentClip(), -1);
  // A finished player ignores further updates.
  anim.Update(1.0f);
  EXPECT_FLOAT_EQ(anim.GetTime(), 3.0f);
}

TEST_F(GameGUIJYAnimTest, ALoopWrapsByTheOvershootBothWays) {
  anim.SetLoop(true);
  anim.ActivateClip(0);
  anim.SetPlaying(true);
  // 0.75 then 0.5 gives 1.25, which overshoots the 1 s end of "in" by 0.25 and wraps to 0 + 0.25.
  anim.Update(0.75f);
  anim.Update(0.5f);
  EXPECT_NEAR(anim.GetTime(), 0.25f, 1e-5f);
  EXPECT_TRUE(anim.IsPlaying());
  // Reversed, "out" starts at its end, 3 s.
  anim.ActivateClipReverted(1);
  anim.Update(2.5f);  // from 3 back past 1 by 0.5: wraps to 2.5
  EXPECT_NEAR(anim.GetTime(), 2.5f, 1e-5f);
  EXPECT_TRUE(anim.IsReverse());
}

// Reversed from 3 s: after 1.5 s the time is 1.5; the next 1.0 would reach 0.5, so it clamps at
// the clip's start and stops.
TEST_F(GameGUIJYAnimTest, AReversePlayStopsAtTheStartAndClearsReverse) {
  anim.ActivateClipReverted(1);
  EXPECT_FLOAT_EQ(probe.last, 3.0f);
  EXPECT_TRUE(anim.IsReverse());
  anim.SetPlaying(true);
  anim.Update(1.5f);
  EXPECT_FLOAT_EQ(probe.last, 1.5f);
  anim.Update(1.0f);
  EXPECT_FLOAT_EQ(probe.last, 1.0f);
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_FALSE(anim.IsReverse());
  EXPECT_TRUE(anim.IsFinished());
  EXPECT_EQ(anim.GetCurrentClip(), -1);
}

TEST_F(GameGUIJYAnimTest, InvertingInAtThirtyPercentStartsOutAtSeventy) {
  anim.ActivateClip(0);
  anim.SetPlaying(true);
  anim.Update(0.3f);
  // After 0.3 s of the 1 s "in", 30 % is done; the hand-over starts "out" at the remaining share,
  // 70 %, and keeps it playing forward.
  anim.InvertClip(0, 1);
  EXPECT_EQ(anim.GetCurrentClip(), 1);
  EXPECT_TRUE(anim.IsPlaying());
  EXPECT_FALSE(anim.IsReverse());
  // "out" runs 1 to 3 s: 70 % of it is 1.4 s in.
  EXPECT_NEAR(anim.GetTime(), 2.4f, 1e-5f);
  EXPECT_NEAR(probe.last, 2.4f, 1e-5f);
  // Not playing "in": "out" from its start.
  anim.SetPlaying(false);
  // With playback stopped there is no progress to carry over.
  anim.InvertClip(0, 1);
  EXPECT_NEAR(anim.GetTime(), 1.0f, 1e-6f);
  // A clip too short to measure hands over the other's whole length.
  anim.ActivateClip(2);
  anim.SetPlaying(true);
  // "idle" lasts 0.0003 s, so no share can be taken from it; the time 1.0 is the end of "in".
  anim.InvertClip(2, 0);
  EXPECT_NEAR(anim.GetTime(), 1.0f, 1e-5f);
}

TEST_F(GameGUIJYAnimTest, InvertingAPlayingClipTurnsItBackWhereItIs) {
  anim.ActivateClip(1);
  anim.SetPlaying(true);
  anim.Update(0.5f);
  // Inverting the clip that is playing keeps the time, 1 + 0.5 = 1.5, and flips direction, so the
  // next 0.25 s goes to 1.25.
  anim.InvertClip(1);
  EXPECT_TRUE(anim.IsReverse());
  EXPECT_FLOAT_EQ(anim.GetTime(), 1.5f);
  anim.Update(0.25f);
  EXPECT_FLOAT_EQ(anim.GetTime(), 1.25f);
  // Not playing: from the clip's end.
  anim.SetPlaying(false);
  // Inverting a clip that is not playing starts it reversed from its end, 1 s for "in", and also
  // starts playback.
  anim.InvertClip(0);
  EXPECT_FLOAT_EQ(anim.GetTime(), 1.0f);
  EXPECT_TRUE(anim.IsPlaying());
  EXPECT_EQ(anim.GetCurrentClip(), 0);
}

TEST_F(GameGUIJYAnimTest, ClipsTheAnimationLacksChangeNothing) {
  anim.ActivateClip(1);
  // -1 is below the table and 3 and 200 are past its three clips, so all four calls are ignored:
  // clip 1 stays at 1 s.
  for (std::int32_t clip : {-1, 3, 200}) {
    anim.ActivateClip(clip);
    anim.ActivateClipReverted(clip);
    anim.InvertClip(clip);
    anim.InvertClip(0, clip);
  }
  EXPECT_EQ(anim.GetCurrentClip(), 1);
  EXPECT_FLOAT_EQ(anim.GetTime(), 1.0f);
  cGameGUIJYAnim none;
  // With no animation at all, activating, playing and updating select no clip.
  none.Init(model, nullptr);
  none.ActivateClip(0);
  none.SetPlaying(true);
  none.Update(1.0f);
  EXPECT_EQ(none.GetCurrentClip(), -1);
}

// ---------------------------------------------------------------- model animation

class Target final : public cGUIModelAnimationTarget {
 public:
  void SetOffsetMatrix(const Jy::Matrix_float& offset) override {
    last = offset;
    ++sets;
  }
  void ValidateWorldMatrix() override { ++validations; }
  Jy::Matrix_float last = Jy::Matrix_float::identity;
  int sets = 0;
  int validations = 0;
};

Jy::Matrix_float translation(float x, float y) {
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  // Elements 12 and 13 hold x and y here; the tests read the interpolated offset back from the
  // same elements.
  m.m[12] = x;
  m.m[13] = y;
  return m;
}

TEST(GUIModelAnimationTest, PlayToALowerTargetRunsBackwardsAndStopsThere) {
  cGUIBasicModelAnimation slide;
  Target target;
  slide.SetTarget(&target);
  slide.Init(translation(0, 0), translation(1, 0));
  // Seeking to 0.75 between x 0 and x 1 sets an offset of x 0.75 at once.
  slide.Seek(0.75f);
  EXPECT_FLOAT_EQ(target.last.m[12], 0.75f);
  // The target 0.25 lies below the position, so the speed is negated to -2 and the play range runs
  // from the target up to 1.
  slide.PlayTo(0.25f, 2.0f);
  EXPECT_FLOAT_EQ(slide.GetSpeed(), -2.0f);
  EXPECT_FLOAT_EQ(slide.GetLowerBound(), 0.25f);
  EXPECT_FLOAT_EQ(slide.GetUpperBound(), 1.0f);
  // 0.75 - 2 × 0.125 = 0.5, still inside the range.
  slide.Update(0.125f);
  EXPECT_FLOAT_EQ(slide.GetPosition(), 0.5f);
  EXPECT_TRUE(slide.IsPlaying());
  // 0.5 - 2 × 0.5 would be -0.5; the position clamps at the lower bound 0.25 and playback stops.
  slide.Update(0.5f);
  EXPECT_FLOAT_EQ(slide.GetPosition(), 0.25f);
  EXPECT_FALSE(slide.IsPlaying());
  EXPECT_FLOAT_EQ(target.last.m[12], 0.25f);
  EXPECT_EQ(target.validations, 2);
  // Up to a higher target from below.
  slide.PlayTo(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(slide.GetLowerBound(), 0.0f);
  EXPECT_FLOAT_EQ(slide.GetUpperBound(), 0.5f);
  EXPECT_FLOAT_EQ(slide.GetSpeed(), 1.0f);
}

TEST(GUIModelAnimationTest, PlayBetweenTwoPointsBoundsByDirectionAndCutsToHundredths) {
  cGUIBasicModelAnimation slide;
  Target target;
  slide.SetTarget(&target);
  slide.Init(translation(0, 0), translation(1.0f, -1.0f));
  // Speed -1 from 0.8 to 0.2: the bounds are ordered whatever the direction, and playback starts
  // at the first point.
  slide.Play(-1.0f, 0.8f, 0.2f, true);
  EXPECT_FLOAT_EQ(slide.GetLowerBound(), 0.2f);
  EXPECT_FLOAT_EQ(slide.GetUpperBound(), 0.8f);
  EXPECT_FLOAT_EQ(slide.GetPosition(), 0.8f);
  slide.Update(0.3333f);
  // 0.4667 of the way: x 0.4667 and y -0.4667 cut toward zero.
  EXPECT_FLOAT_EQ(target.last.m[12], 0.46f);
  EXPECT_FLOAT_EQ(target.last.m[13], -0.46f);
  const int sets = target.sets;
  slide.Update(0.0000001f);  // too small a step does nothing
  EXPECT_EQ(target.sets, sets);
  // Once stopped, updates no longer set the offset.
  slide.Stop();
  slide.Update(0.1f);
  EXPECT_EQ(target.sets, sets);
  // Reset also lets go of the target, besides zeroing position and speed.
  slide.Reset();
  EXPECT_EQ(slide.GetTarget(), nullptr);
  EXPECT_FLOAT_EQ(slide.GetPosition(), 0.0f);
  EXPECT_FLOAT_EQ(slide.GetSpeed(), 0.0f);
}

}  // namespace
