// Transform channels read from an animation file and played on a model:
// the iterator's cache and the snapshot states carry the new kinds' parts.
#include <gtest/gtest.h>

#include <cmath>

#include "jy/scene/Animation.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tests/jy/scene/ChannelBytes.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tools/jya/JyaWriter.h"

namespace {

using SceneTest::Bytes;

// The arm gets a translation-rotation channel with two keys and the hand a single quantised TQS
// key; both are driven once by the iterator and once by a snapshot state.
TEST(TransformPlayback, TranslationRotationAndQuantisedTqsDriveTheirNodes) {
  Jy::Fp::Model model;
  auto* root = new Jy::Fp::Transformable(Jy::PureString("root"));
  auto* arm = new Jy::Fp::Transformable(Jy::PureString("arm"));
  auto* hand = new Jy::Fp::Transformable(Jy::PureString("hand"));
  model.addSpace(root);
  // Arm and hand are both children of root, which has no channel, so their world matrices carry
  // only their own animated parts.
  model.addSpace(arm, root);
  model.addSpace(hand, root);
  model.registerNodes();

  const float h = std::sqrt(0.5f);
  Bytes tr;
  // Key 0 at time 0 has zero translation and the identity quaternion; key 1 at time 2 has
  // translation (4, 2, 0) and (0, 0, h, h), a 90 degree turn about z with w last.
  tr.s32(2).f32s({0, 0, 0, 0, 0, 0, 0, 1}).f32s({2, 4, 2, 0, 0, 0, h, h});
  // One quantised TQS key at tick 0: translation (7, 0, 0), identity, scale 2.
  Bytes tqs;
  tqs.f32(1.0f).f32s({0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0}).s32(1).u16(0).u16(0);
  tqs.u8(0x02).u16(7).u8(0x03).s16(0).s16(0).s16(0).u8(0x00);
  JyaWriter::Animation a;
  a.length = 2;
  a.rate = 1;
  a.nodes = {
      JyaWriter::Node::byName(JyaWriter::categorySpace, "arm", 0, JyaWriter::raw(0x3223, tr.data)),
      JyaWriter::Node::byName(JyaWriter::categorySpace, "hand", 0, JyaWriter::raw(0x3226, tqs.data)),
  };
  Jy::Fp::Animation animation;
  SceneTest::loadAnimation(animation, a);
  Jy::Fp::AnimationInstance instance;
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  // Two nodes have channels, so the instance binds two entries.
  ASSERT_EQ(instance.nodes.count, 2);

  Jy::Fp::AnimationIterator iterator;
  iterator.initialize(instance);
  // The iterator is stepped forward in increasing time; the 1.0 step lands halfway between the
  // keys.
  iterator.forwardToAndApply(0.5f);
  iterator.forwardToAndApply(1.0f);
  // Halfway the translation is 2 and the rotation 45 degrees (0.7853982 rad), so m[1] is sin of
  // that angle; m[12] is the x translation.
  EXPECT_NEAR(arm->worldMatrix().m[12], 2.0f, 1e-5f);
  EXPECT_NEAR(arm->worldMatrix().m[1], std::sin(0.7853982f), 1e-5f);
  EXPECT_NEAR(hand->worldMatrix().m[12], 7.0f, 1e-5f);
  EXPECT_NEAR(hand->worldMatrix().m[0], 2.0f, 1e-5f);

  Jy::Fp::AnimationState state;
  state.initialize(instance);
  // Time 2 is the last key: translation 4 and a 90 degree turn, so m[1] becomes 1.
  state.set(2.0f);
  state.apply();
  EXPECT_NEAR(arm->worldMatrix().m[12], 4.0f, 1e-5f);
  EXPECT_NEAR(arm->worldMatrix().m[1], 1.0f, 1e-5f);
  EXPECT_NEAR(hand->worldMatrix().m[10], 2.0f, 1e-5f);
}

}  // namespace
