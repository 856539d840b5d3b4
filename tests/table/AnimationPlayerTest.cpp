// The model repositories hand out the master and then copies; the animation
// player plays, blends, jumps and seeks clips on the host's clock and keeps
// its 33-byte record.

#include "table/AnimationPlayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "table/ModelRepository.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jym/JymWriter.h"

namespace {

// Remembers the last float it was set to.
class Probe : public Jy::Animatable {
 public:
  // Counts every set as well as keeping the value, so a removed node can be shown to get no sets
  // at all; the using declaration keeps the base class's other animatableSet overloads visible
  // beside this override.
  void animatableSet(int, float value) override {
    last = value;
    ++sets;
  }
  using Jy::Animatable::animatableSet;
  float last = -1.0f;
  int sets = 0;
};

// Clips at 30 frames per second: 0 "rest" 0-15, 1 "open" 15-30, 2 "swing"
// 30-60; the probe's channel rises linearly from 0 at 0 s to 3 at 3 s, so
// its value is the time.
JyaWriter::Animation toy() {
  // Frames over the rate give seconds: "rest" runs 0–0.5 s, "open" 0.5–1 s and "swing" 1–2 s, in
  // an animation of 3 s.
  JyaWriter::Animation a;
  a.length = 90;
  a.rate = 30;
  a.clips = {{"rest", 0, 15}, {"open", 15, 30}, {"swing", 30, 60}};
  // By index 0 the track goes to the first animatable, which the fixture makes the probe.
  a.nodes.push_back(JyaWriter::Node::byIndex(0, 0, JyaWriter::linearFloat({{0, 0}, {90, 3}})));
  return a;
}

class AnimationPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.addSpace(new Jy::Fp::Transformable(Jy::PureString("root")));
    // The model's animatables are cleared so the probe is the only one, at index 0.
    model.animatables.removeAll();
    model.animatables.add(&probe);
    const std::vector<std::uint8_t> bytes = JyaWriter::write(toy());
    Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ASSERT_TRUE(file.loadableLoad(Jy::PureString("toy.jya"), in, nullptr));
    player.animation = &file.animation;
    player.timeStamps = &stamps;
    EXPECT_TRUE(player.initialize(model));
  }

  Probe probe;
  Jy::Fp::Model model;
  Jy::Fp::LoadableAnimation file;
  std::int32_t stamps = 0;
  AnimationPlayer player;
};

TEST_F(AnimationPlayerTest, AClipPlaysFromItsStartAndEndsExactlyAtItsEnd) {
  // Swing starts at frame 30, which is 1.0 s, and the probe is set at once.
  ASSERT_TRUE(player.playClip(2));
  EXPECT_FLOAT_EQ(player.time(), 1.0f);
  EXPECT_FLOAT_EQ(probe.last, 1.0f);
  EXPECT_TRUE(player.playing);
  EXPECT_EQ(player.currentClip, 2);
  EXPECT_EQ(player.finishedClip, -1);
  player.process(0.5f);
  EXPECT_FLOAT_EQ(player.time(), 1.5f);
  EXPECT_TRUE(player.playing);
  // 1.5 + 0.6 would pass the clip's 2.0 s end, so the time stops at 2.0, playing ends, the clip is
  // recorded as finished and clipEnd goes back to −1.
  player.process(0.6f);
  EXPECT_FLOAT_EQ(player.time(), 2.0f);
  EXPECT_FLOAT_EQ(probe.last, 2.0f);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(player.finishedClip, 2);
  EXPECT_EQ(player.clipEnd, -1.0f);
  // A stopped player stays where it ended.
  player.process(1.0f);
  EXPECT_FLOAT_EQ(player.time(), 2.0f);
}

TEST_F(AnimationPlayerTest, ABlendMovesFromThePresentPoseToTheNewClipOverItsTime) {
  ASSERT_TRUE(player.playClip(0));
  player.process(0.25f);  // 0.25 s into "rest": the probe shows 0.25
  ASSERT_FLOAT_EQ(probe.last, 0.25f);
  // A blend time of 0.5 s gives a progress rate of 2 per second.
  ASSERT_TRUE(player.playClip(2, 0.5f));
  // Nothing jumps in the frame the blend starts.
  EXPECT_FLOAT_EQ(probe.last, 0.25f);
  // Each step shows start + progress × (target − start), the target being
  // the new clip's pose at the step's time and the progress what the
  // earlier steps made of the 0.5 s (rate 2 per second).
  struct Step {
    float dt;
    float time;
    float progress;
  };
  // Progress counts the time before each step: 0, then 0.1 × 2 = 0.2, then 0.3 × 2 = 0.6. Each
  // time is swing's 1.0 s start plus the time played.
  const Step steps[] = {{0.1f, 1.1f, 0.0f}, {0.2f, 1.3f, 0.2f}, {0.15f, 1.45f, 0.6f}};
  for (const Step& step : steps) {
    player.process(step.dt);
    EXPECT_NEAR(probe.last, 0.25f + step.progress * (step.time - 0.25f), 1e-5f) << step.time;
    // While the blend runs, the iterator's pose is not used as it stands.
    EXPECT_FALSE(player.iteratorPoseValid);
  }
  // The step that completes 0.5 s still shows the progress made before it;
  // from then on the clip shows its own pose.
  player.process(0.05f);
  // At time 1.5 the progress is 0.45 × 2 = 0.9, giving 0.25 + 0.9 × 1.25 = 1.375.
  EXPECT_NEAR(probe.last, 0.25f + 0.9f * (1.5f - 0.25f), 1e-5f);
  player.process(0.2f);
  EXPECT_NEAR(probe.last, 1.7f, 1e-5f);
  // Once the blend is over, the clip's own pose is valid again.
  EXPECT_TRUE(player.iteratorPoseValid);
}

TEST_F(AnimationPlayerTest, SeekAndClipPlayedJumpWithoutPlaying) {
  // "open" begins at frame 15, which is 0.5 s; seeking sets the time and the pose but starts no
  // clip.
  ASSERT_TRUE(player.seek(Jy::PureString("open")));
  EXPECT_FLOAT_EQ(player.time(), 0.5f);
  EXPECT_FLOAT_EQ(probe.last, 0.5f);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(player.currentClip, -1);
  EXPECT_EQ(player.finishedClip, -1);
  // clipPlayed jumps to the clip's end, frame 30 = 1.0 s, and marks the clip both current and
  // finished.
  ASSERT_TRUE(player.clipPlayed(1));
  EXPECT_FLOAT_EQ(player.time(), 1.0f);
  EXPECT_EQ(player.currentClip, 1);
  EXPECT_EQ(player.finishedClip, 1);
}

TEST_F(AnimationPlayerTest, ClipsTheAnimationLacksAreRefusedWithNothingChanged) {
  ASSERT_TRUE(player.playClip(1));
  const float time = player.time();
  const std::int32_t stamp = player.timeStamp;
  // Index 3 is one past the three clips and −1 is below them; each is refused whether or not a
  // blend is asked for.
  EXPECT_FALSE(player.playClip(3));
  EXPECT_FALSE(player.playClip(-1, 0.5f));
  EXPECT_FALSE(player.clipPlayed(7));
  EXPECT_FALSE(player.seek(Jy::PureString("close")));
  EXPECT_EQ(player.currentClip, 1);
  EXPECT_EQ(player.time(), time);
  EXPECT_EQ(player.timeStamp, stamp);
}

TEST_F(AnimationPlayerTest, EveryChangeTakesTheNextStampOfTheHost) {
  // A second player on the same counter shows that the stamps are shared.
  AnimationPlayer other;
  other.animation = &file.animation;
  other.timeStamps = &stamps;
  EXPECT_TRUE(other.initialize(model));
  player.playClip(0);
  other.seek(Jy::PureString("swing"));
  player.process(0.1f);
  // The counter hands out 0, 1 and 2 to the three changes in order and then stands at 3, so
  // neither initialize drew a stamp.
  EXPECT_EQ(player.timeStamp, 2);
  EXPECT_EQ(other.timeStamp, 1);
  EXPECT_EQ(stamps, 3);
  // After reset the player holds stamp −1.
  player.reset();
  EXPECT_EQ(player.timeStamp, -1);
}

TEST_F(AnimationPlayerTest, SavedRecordRestoresPlayingClipAndTimeButNoBlend) {
  ASSERT_TRUE(player.playClip(1));
  player.process(0.2f);
  // The record is taken 0.1 s into a blend from "open" to "swing".
  ASSERT_TRUE(player.playClip(2, 0.5f));
  player.process(0.1f);
  JyTest::RecordingOutputStream sink;
  player.saveState(sink);
  ASSERT_EQ(sink.bytes.size(), 33u);
  // Big-endian: clip end 2.0 s is 0x40000000, the current clip 2.
  EXPECT_EQ(sink.bytes[0], 1);
  EXPECT_EQ(sink.bytes[9], 0x40);
  EXPECT_EQ(sink.bytes[24], 2);

  AnimationPlayer restored;
  restored.animation = &file.animation;
  restored.timeStamps = &stamps;
  EXPECT_TRUE(restored.initialize(model));
  Jy::MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(sink.bytes.data()), 33);
  // Loading restores the clip, the time and the end but not the blend; a process of 1 s then runs
  // past the 2.0 s end and finishes clip 2.
  ASSERT_TRUE(restored.loadState(in));
  EXPECT_TRUE(restored.playing);
  EXPECT_EQ(restored.currentClip, 2);
  EXPECT_FLOAT_EQ(restored.time(), player.time());
  EXPECT_FLOAT_EQ(restored.clipEnd, 2.0f);
  EXPECT_EQ(restored.blendProgress, AnimationPlayer::noBlend);
  restored.process(1.0f);
  EXPECT_FALSE(restored.playing);
  EXPECT_EQ(restored.finishedClip, 2);
}

TEST_F(AnimationPlayerTest, DamagedRecordsAreRefused) {
  JyTest::RecordingOutputStream sink;
  player.saveState(sink);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    std::size_t length;
  };
  const Case cases[] = {
      {"short", 0, 1, 32},
      {"clip outside the animation", 24, 9, 33},
      {"time not finite", 29, 0x7F, 33},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy of the record of a player that was never played.
    std::vector<std::uint8_t> bytes(sink.bytes.begin(), sink.bytes.end());
    bytes[c.at] = c.value;
    // The time is not finite only when bytes 29 and 30 are both set, so the second byte is written
    // here.
    if (c.what == std::string("time not finite")) bytes[30] = 0xC0;
    // The short case reads only 32 of the 33 bytes.
    Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(c.length));
    EXPECT_FALSE(player.loadState(in)) << c.what;
    // A refused record must not leave the player playing.
    EXPECT_FALSE(player.playing) << c.what;
  }
}

TEST_F(AnimationPlayerTest, ARemovedNodeIsNoLongerAnimated) {
  // Once removed, the probe gets no further sets even while a clip plays.
  player.removeAnimatableIfPossible(probe);
  const int before = probe.sets;
  ASSERT_TRUE(player.playClip(2));
  player.process(0.1f);
  EXPECT_EQ(probe.sets, before);
}

// ---------------------------------------------------------------- repositories

TEST(ModelRepository, HandsOutTheMasterThenCopiesAndTakesBackReleasedOnes) {
  // A model file with root "ball_root" and one child "ball" is put on the fake file system.
  JyTool::ModelFile file;
  file.root.name = "ball_root";
  file.root.children.push_back(JyTool::Node{});
  file.root.children.back().name = "ball";
  JyTest::FakeFileSystem files;
  files.put("gfx/ball.jym", JyTool::writeModel(file));
  Jy::LoadRepository loads;
  DataRepository data;
  ModelRepository* repository = data.addModelRepository(loads, Jy::PureString("gfx/ball.jym"));
  // Asking twice for the same path returns the same repository and queues its load once.
  EXPECT_EQ(data.addModelRepository(loads, Jy::PureString("gfx/ball.jym")), repository);
  EXPECT_EQ(loads.count(), 1);  // queued once
  ASSERT_TRUE(loads.load_(nullptr, true));
  EXPECT_EQ(data.findModelRepository(Jy::PureString("gfx/none.jym")), nullptr);

  // The first call hands out the master, models[0], and the second a copy with its own nodes, so
  // the two "ball" nodes differ.
  RModel* first = repository->getAnUnused();
  RModel* second = repository->getAnUnused();
  EXPECT_EQ(first, repository->models[0]);
  ASSERT_NE(second, first);
  EXPECT_TRUE(first->inUse);
  EXPECT_TRUE(second->inUse);
  ASSERT_NE(second->findSpaceByName(Jy::PureString("ball")), nullptr);
  EXPECT_NE(second->findSpaceByName(Jy::PureString("ball")), first->findSpaceByName(Jy::PureString("ball")));
  // Clearing inUse lets the same model be handed out again, and the count stays at 2.
  first->inUse = false;
  EXPECT_EQ(repository->getAnUnused(), first);
  EXPECT_EQ(repository->models.count, 2);
}

TEST(ModelRepository, AnimationsAreQueuedOnceByNameAndAForeignFileFailsItsLoad) {
  JyTest::FakeFileSystem files;
  files.put("gfx/toy.jya", JyaWriter::write(toy()));
  // A copy of the toy with kind 32 is written as a file the animation load refuses.
  JyaWriter::Animation model = toy();
  model.kind = 32;
  files.put("gfx/fake.jya", JyaWriter::write(model));
  Jy::LoadRepository loads;
  DataRepository data;
  Jy::Fp::Animation* animation = data.addAnimation(loads, Jy::PureString("gfx/toy.jya"));
  // The same name returns the same animation.
  EXPECT_EQ(data.addAnimation(loads, Jy::PureString("gfx/toy.jya")), animation);
  ASSERT_TRUE(loads.load_(nullptr, true));
  EXPECT_EQ(animation->clips.count, 3);
  EXPECT_EQ(animation->loadableName, Jy::IString("gfx/toy.jya"));

  data.addAnimation(loads, Jy::PureString("gfx/fake.jya"));
  // Running the queue fails once the foreign file is in it.
  EXPECT_FALSE(loads.load_(nullptr, true));
}

}  // namespace
