// The animated spring jumps up, falls under its acceleration with a growing
// reported speed, stops on its target, moves its node through the player's
// channel and keeps its six big-endian numbers.

#include "table/AnimatedSpring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "table/AnimationPlayer.h"
#include "table/ModelRepository.h"
#include "table/physics/Scene.h"
#include "table/physics/StateStream.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tools/jya/JyaWriter.h"

namespace {

class AnimatedSpringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plunger and axis both hang under root; only the plunger gets a track, which the third test
    // relies on.
    root = new Jy::Fp::Transformable(Jy::PureString("root"));
    plunger = new Jy::Fp::Transformable(Jy::PureString("plunger"));
    axis = new Jy::Fp::Transformable(Jy::PureString("axis"));
    model.addSpace(root);
    model.addSpace(plunger, root);
    model.addSpace(axis, root);
    model.registerNodes();
    // The plunger's x runs from 0 to 1 over the 90 frames: it shows the
    // spring's position.
    JyaWriter::Animation a;
    // 90 frames at 30 per second is 3 s, so time t shows x = t / 3 and a position p is reached at
    // time 3p, as the loaded state checks.
    a.length = 90;
    a.rate = 30;
    a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "plunger", 0,
                                              JyaWriter::linearFloat({{0, 0}, {90, 1}})));
    const std::vector<std::uint8_t> bytes = JyaWriter::write(a);
    Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ASSERT_TRUE(file.loadableLoad(Jy::PureString("plunger.jya"), in, nullptr));
    player.animation = &file.animation;
    // The stamp counter belongs to the host; every player pointing at it draws its stamps from it.
    player.timeStamps = &stamps;
    EXPECT_TRUE(player.initialize(model));

    // The spring drives the plunger's body and is given the axis as its spring node; strength 2
    // and acceleration 8 feed the speeds checked below.
    spring.setTransformable(*plunger);
    spring.springNode = axis;
    spring.setAnimationPlayer(player);
    spring.strength = 2.0f;
    spring.acceleration = 8.0f;
    // After initialize and postInitialize the spring holds a channel for the plunger, which is
    // non-null here because the animation moves it.
    spring.initialize();
    spring.postInitialize();
  }

  Jy::Fp::Model model;
  Jy::Fp::Transformable* root = nullptr;
  Jy::Fp::Transformable* plunger = nullptr;
  Jy::Fp::Transformable* axis = nullptr;
  Jy::Fp::LoadableAnimation file;
  std::int32_t stamps = 0;
  AnimationPlayer player;
  AnimatedSpring spring;
};

TEST_F(AnimatedSpringTest, RaisingJumpsAndFallingSpeedsUpUntilTheTarget) {
  ASSERT_NE(spring.channel, nullptr);
  // Raising is immediate: the position jumps to the target and there is no velocity.
  spring.setTargetPosition(1.0f);
  EXPECT_EQ(spring.position, 1.0f);
  EXPECT_EQ(spring.velocity, Jy::Vector3_float(0.0f, 0.0f, 0.0f));
  spring.setTargetPosition(0.0f);
  // The fall follows d = a t² / 2: 8 × 0.1² / 2 = 0.04, so 1 − 0.04 = 0.96, and the fall speed is
  // a t = 8 × 0.1 = 0.8.
  spring.process(0.1f);
  EXPECT_FLOAT_EQ(spring.position, 0.96f);
  EXPECT_FLOAT_EQ(spring.fallSpeed, 0.8f);
  // sqrt(8) × 2 × 0.1 ≈ 0.566; the reported speed is carried into the velocity along x only.
  const float firstSpeed = std::sqrt(8.0f) * 2.0f * 0.1f;
  EXPECT_FLOAT_EQ(spring.springSpeed, firstSpeed);
  EXPECT_FLOAT_EQ(spring.velocity.x, firstSpeed);
  EXPECT_EQ(spring.velocity.y, 0.0f);
  // The node shows the position, and the body follows its node.
  EXPECT_NEAR(plunger->localMatrix.m[12], 0.96f, 1e-5f);
  EXPECT_NEAR(spring.translation().x, 0.96f, 1e-5f);

  // The fall takes 0.5 s in all (1 = 8 t² / 2); the step that reaches the
  // target adds speed only for the time it needed.
  for (int i = 0; i < 3; ++i) spring.process(0.1f);
  EXPECT_GT(spring.position, 0.0f);
  // 0.4 + 0.15 = 0.55 s passes the 0.5 s fall, so only 0.1 s of this step counts, for sqrt(8) × 2
  // × 0.5 ≈ 2.83 in all.
  spring.process(0.15f);
  EXPECT_EQ(spring.position, 0.0f);
  EXPECT_NEAR(spring.springSpeed, std::sqrt(8.0f) * 2.0f * 0.5f, 1e-4f);
  EXPECT_GT(spring.velocity.x, 0.0f);
  // A step taken at rest on the target clears both the reported speed and the velocity.
  spring.process(0.1f);
  EXPECT_EQ(spring.springSpeed, 0.0f);
  EXPECT_EQ(spring.velocity.x, 0.0f);
}

TEST_F(AnimatedSpringTest, WithoutAccelerationTheTargetIsReachedAtOnceWithoutSpeed) {
  // Zero and negative accelerations both end the fall in one step, and a negative one must not
  // leave NaN in the velocity.
  for (const float acceleration : {0.0f, -3.0f}) {
    spring.acceleration = acceleration;
    spring.setTargetPosition(0.5f);
    spring.setTargetPosition(0.0f);
    spring.process(0.01f);
    EXPECT_EQ(spring.position, 0.0f) << acceleration;
    EXPECT_EQ(spring.springSpeed, 0.0f) << acceleration;
    EXPECT_FALSE(std::isnan(spring.velocity.x)) << acceleration;
  }
}

TEST_F(AnimatedSpringTest, ASpringWhoseNodeTheAnimationDoesNotMoveStillFalls) {
  // The axis has no track in the animation, so no channel is found; strength is left at its
  // default.
  AnimatedSpring other;
  other.setTransformable(*axis);
  other.setAnimationPlayer(player);
  other.acceleration = 8.0f;
  other.initialize();
  other.postInitialize();
  EXPECT_EQ(other.channel, nullptr);
  other.setTargetPosition(1.0f);
  other.setTargetPosition(0.0f);
  other.process(0.1f);
  // It falls the same 0.96 after 0.1 s as the plunger, with nothing to move.
  EXPECT_FLOAT_EQ(other.position, 0.96f);
}

TEST_F(AnimatedSpringTest, TheStateIsSixBigEndianNumbersAndShowsTheLoadedPosition) {
  // Up to 1, then down toward 0.25; after 0.1 s the position is 0.96, well above the target.
  spring.setTargetPosition(1.0f);
  spring.setTargetPosition(0.25f);
  spring.process(0.1f);
  JyTest::RecordingOutputStream out;
  Physics::Scene world;
  Physics::StateWriter writer(out);
  spring.saveState(world, writer);
  // Six 4-byte numbers make 24 bytes.
  ASSERT_EQ(out.bytes.size(), 24u);
  EXPECT_EQ(out.bytes.substr(0, 4), std::string("\x40\x00\x00\x00", 4));  // strength 2.0

  // The restored spring is bound to the same plunger and player but sets no strength, so loading
  // must bring everything it checks.
  AnimatedSpring restored;
  restored.setTransformable(*plunger);
  restored.setAnimationPlayer(player);
  Jy::MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(out.bytes.data()), 24);
  Physics::StateReader reader(in);
  ASSERT_TRUE(restored.loadState(world, reader));
  EXPECT_EQ(restored.position, spring.position);
  EXPECT_EQ(restored.fallSpeed, spring.fallSpeed);
  EXPECT_EQ(restored.targetPosition, 0.25f);
  EXPECT_NEAR(plunger->localMatrix.m[12], spring.position, 1e-5f);
  // The body's own pose too: the world writes it back onto the node.
  EXPECT_NEAR(restored.translation().x, spring.position, 1e-5f);
  // The player is sought to 3 × position, the time at which the plunger's track shows that
  // position; seeking leaves no clip current.
  EXPECT_FLOAT_EQ(player.time(), spring.position * 3.0f);
  EXPECT_EQ(player.currentClip, -1);

  // Bytes 12 and 13 open the fourth number; 0x7F then 0xC0 make it a NaN, which the load refuses.
  std::string damaged = out.bytes;
  damaged[12] = '\x7F';
  damaged[13] = '\xC0';
  Jy::MemoryInputStream bad(reinterpret_cast<const std::uint8_t*>(damaged.data()), 24);
  Physics::StateReader badReader(bad);
  EXPECT_FALSE(restored.loadState(world, badReader));
  // Only 20 of the 24 bytes are given, so the sixth number cannot be read.
  Jy::MemoryInputStream cut(reinterpret_cast<const std::uint8_t*>(out.bytes.data()), 20);
  Physics::StateReader cutReader(cut);
  EXPECT_FALSE(restored.loadState(world, cutReader));
}

}  // namespace
