// Rotation and transform channels: slerp and lerp quaternions (long path
// between keys, short arc between states), translation-rotation blending,
// TQS, the constant TQS by flags, the transform pair and stepped matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "jy/scene/AnimationBlender.h"
#include "jy/scene/RotationChannels.h"
#include "tests/jy/scene/ChannelBytes.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using namespace Jy;
using SceneTest::Bytes;
using SceneTest::readChannel;
using SceneTest::record;
using SceneTest::RecordingAnimatable;
using SceneTest::SetCall;

// sin and cos of 45 degrees, so (0, 0, h, h) is a 90 degree turn about Z.
const float h = std::sqrt(0.5f);

void expectValues(const std::vector<float>& actual, const std::vector<float>& expected,
                  float tolerance = 1e-5f) {
  // A size mismatch stops the test before the element loop.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

// Checks the kind of the last call and returns its values, or an empty vector when nothing was set
// so the caller's size check fails instead of reading past the end.
std::vector<float> lastValues(const RecordingAnimatable& target, SetCall::Kind kind) {
  EXPECT_FALSE(target.calls.empty());
  if (target.calls.empty()) return {};
  EXPECT_EQ(target.calls.back().kind, kind);
  return target.calls.back().values;
}

// A keyed quaternion body: an s32 count, then per key its time followed by x, y, z, w.
Bytes quaternionKeys(std::initializer_list<std::vector<float>> keys) {
  Bytes b;
  b.s32(static_cast<std::int32_t>(keys.size()));
  for (const auto& k : keys)
    for (float v : k) b.f32(v);
  return b;
}

TEST(LerpQuaternionChannel, KeysOnOppositeHemispheresTakeTheLongWayButStatesTheShortArc) {
  // Identity, and 90 degrees about Z stored with the opposite sign.
  auto c = readChannel<AnimationChannel_float_Lerp_Quaternion_float>(
      record(0x3082, quaternionKeys({{0, 0, 0, 0, 1}, {1, 0, 0, -h, -h}})));
  RecordingAnimatable target;
  c->apply(0.5f, target, 0);
  // The plain half mix is (0, 0, -h/2, (1 - h)/2) and len its length; normalising it keeps the
  // stored signs, the long way round.
  const float len = std::sqrt(0.5f * h * 0.5f * h + (0.5f - 0.5f * h) * (0.5f - 0.5f * h));
  expectValues(lastValues(target, SetCall::quaternion), {0, 0, -0.5f * h / len, (0.5f - 0.5f * h) / len});

  float states[12] = {};
  Pointer a(&states[0]);
  c->getState(0.0f, a);
  Pointer b(&states[4]);
  c->getState(1.0f, b);
  Pointer out(&states[8]);
  ConstPointer ra(&states[0]);
  ConstPointer rb(&states[4]);
  // Interpolating states brings the second into the first's hemisphere, so half way is 45 degrees,
  // pi/8 in the half-angle sine and cosine.
  c->interpolateState(out, 0.5f, ra, rb);
  // 45 degrees about Z.
  expectValues({states[8], states[9], states[10], states[11]},
               {0, 0, std::sin(0.3926991f), std::cos(0.3926991f)});

  // The cached forms record the key position.
  std::int32_t cache = -5;
  Pointer p(&cache);
  // The full search writes the index of the key at or before 0.25; the forward search past the
  // last time writes 1 and holds that key as stored.
  c->setToAndApply(0.25f, target, 0, p);
  EXPECT_EQ(cache, 0);
  Pointer q(&cache);
  c->forwardToAndApply(3.0f, target, 0, q);
  EXPECT_EQ(cache, 1);
  expectValues(lastValues(target, SetCall::quaternion), {0, 0, -h, -h});
  Fp::AnimationBlender blender;
  // The lerp quaternion channel has no blender registration, so regTo is fatal.
  EXPECT_FATAL(c->regTo(blender, target, 0));
}

TEST(SlerpQuaternionChannel, SphericalBetweenKeysAndPlainSumWhenNearlyEqual) {
  // Keys at times 0, 2 and 3; the last two differ by 0.0001 in z.
  auto c = readChannel<AnimationChannel_float_Slerp_Quaternion_float>(
      record(0x3081, quaternionKeys({{0, 0, 0, 0, 1}, {2, 0, 0, h, h}, {3, 0, 0, h + 0.0001f, h}})));
  RecordingAnimatable target;
  // Half way in time between the identity and 90 degrees, slerp gives exactly 45 degrees.
  c->apply(1.0f, target, 1);
  expectValues(lastValues(target, SetCall::quaternion), {0, 0, std::sin(0.3926991f), std::cos(0.3926991f)});
  // Before the first key the first key is held.
  c->apply(-1.0f, target, 1);
  expectValues(lastValues(target, SetCall::quaternion), {0, 0, 0, 1});
  // |dot| >= 0.99999: the weighted sum, not normalised.
  c->apply(2.5f, target, 1);
  const std::vector<float> sum = lastValues(target, SetCall::quaternion);
  EXPECT_FLOAT_EQ(sum[2], 0.5f * h + 0.5f * (h + 0.0001f));
  EXPECT_FLOAT_EQ(sum[3], h);
  // A 16-byte state of four floats and no cache bytes.
  EXPECT_EQ(c->stateSize(), 16);
  EXPECT_EQ(c->cacheSize(), 0);
}

TEST(TranslationRotationChannel, MatrixFromTheKeysAndBlendingWithoutNormalising) {
  Bytes body;
  // Each key is a time, a translation and a quaternion: time 0 at the origin with the identity,
  // time 2 at (4, 2, 0) turned 90 degrees about Z.
  body.s32(2).f32s({0, 0, 0, 0, 0, 0, 0, 1}).f32s({2, 4, 2, 0, 0, 0, h, h});
  auto c =
      readChannel<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float>(record(0x3223, body));
  RecordingAnimatable target;
  c->apply(5.0f, target, 0);
  // 90 degrees about Z: X goes to Y, Y to -X; translation in row 3.
  expectValues(lastValues(target, SetCall::matrix), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 2, 0, 1});
  // At time 1 the translation x is half of 4, and the normalised rotation is 45 degrees, so
  // element 1 is sin(pi/4).
  c->apply(1.0f, target, 0);
  const std::vector<float> half = lastValues(target, SetCall::matrix);
  EXPECT_NEAR(half[12], 2.0f, 1e-6f);
  EXPECT_NEAR(half[1], std::sin(0.7853982f), 1e-5f);

  Fp::AnimationBlender blender;
  const int entry = c->regTo(blender, target, 0);
  std::int32_t cache = 0;
  Pointer p(&cache);
  // The blend takes the mixed translation and the raw quaternion mix, and a channel without scale
  // adds no scale weight.
  c->setToAndBlend(1.0f, blender, entry, 1.0f, p);
  const Fp::AnimationBlender::TqsEntry& e = blender.tqsEntries.items[entry];
  EXPECT_NEAR(e.translation[0], 2.0f, 1e-6f);
  // The plain mix: (0, 0, h/2, (1 + h)/2), length below 1.
  EXPECT_NEAR(e.rotation.z, 0.5f * h, 1e-6f);
  EXPECT_NEAR(e.rotation.w, 0.5f + 0.5f * h, 1e-6f);
  EXPECT_EQ(e.scaleWeightSum, 0.0f);
  EXPECT_EQ(cache, 0);
}

// A TQS key: time, translation, quaternion x, y, z, w, then scale, eleven floats.
Bytes tqsKey(float t, Tuple3_float tr, std::vector<float> q, Tuple3_float s) {
  Bytes b;
  b.f32(t).f32s({tr.x, tr.y, tr.z, q[0], q[1], q[2], q[3], s.x, s.y, s.z});
  return b;
}

TEST(TqsChannel, EndsHoldTheirKeysAndStatesCarryAllThreeParts) {
  Bytes body;
  body.s32(2);
  body.append(tqsKey(1, {1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2}));
  body.append(tqsKey(3, {5, 6, 7}, {0, 0, h, h}, {1, 3, 1}));
  auto c = readChannel<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float>(
      record(0x3224, body));
  RecordingAnimatable target;
  c->apply(0.0f, target, 0);
  // Time 0 is before the first key at time 1, so that key holds: scale 2 on the diagonal and
  // translation (1, 2, 3).
  expectValues(lastValues(target, SetCall::matrix), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
  c->apply(9.0f, target, 0);
  // Past the last key each rotated row is scaled by its axis: the X row (0, 1, 0) by 1 and the Y
  // row (-1, 0, 0) by 3.
  expectValues(lastValues(target, SetCall::matrix), {0, 1, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});

  float state[10] = {};
  Pointer s(state);
  c->getState(9.0f, s);
  // The state holds translation, quaternion and scale in that order.
  expectValues(std::vector<float>(state, state + 10), {5, 6, 7, 0, 0, h, h, 1, 3, 1});
  Fp::AnimationBlender blender;
  EXPECT_FATAL(c->regTo(blender, target, 0));
}

// Flag 1 adds a translation, 2 a rotation and 4 a scale, read in that order. Rotation with
// translation reaches the matrix setter, rotation without it the quaternion setter, and a constant
// without rotation sets nothing.
TEST(ConstantTqsChannel, FlagsChooseWhatIsHandedAndBlended) {
  struct Case {
    std::uint32_t flags;
    SetCall::Kind kind;  // flag: nothing is set
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {1, SetCall::flag, {}},
      {4, SetCall::flag, {}},
      {2, SetCall::quaternion, {0, 0, h, h}},
      {6, SetCall::quaternion, {0, 0, h, h}},
      {3, SetCall::matrix, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
      {7, SetCall::matrix, {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Bytes body;
    body.u32(c.flags);
    if (c.flags & 1) body.f32s({1, 2, 3});
    if (c.flags & 2) body.f32s({0, 0, h, h});
    if (c.flags & 4) body.f32s({2, 3, 4});
    auto channel = readChannel<AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float>(
        record(0x3227, body));
    RecordingAnimatable target;
    channel->apply(0.0f, target, 5);
    if (c.kind == SetCall::flag) {
      EXPECT_TRUE(target.calls.empty());
    } else {
      expectValues(lastValues(target, c.kind), c.values);
    }
    Fp::AnimationBlender blender;
    const int entry = channel->regTo(blender, target, 5);
    // A default Pointer: the constant channel reads no cache.
    Pointer cache;
    channel->setToAndBlend(0.0f, blender, entry, 1.0f, cache);
    channel->forwardToAndBlend(0.0f, blender, entry, 1.0f, cache);
    const Fp::AnimationBlender::TqsEntry& e = blender.tqsEntries.items[entry];
    // setToAndBlend and forwardToAndBlend each add weight 1, so a part that blends sums to 2.
    // Rotation blends whenever flag 2 is set, translation only together with rotation, and scale
    // only when all three parts are present.
    EXPECT_EQ(e.rotationWeightSum, (c.flags & 2) ? 2.0f : 0.0f);
    EXPECT_EQ(e.translationWeightSum, (c.flags & 3) == 3 ? 2.0f : 0.0f);
    EXPECT_EQ(e.scaleWeightSum, c.flags == 7 ? 2.0f : 0.0f);
  }
}

TEST(TransformChannel, ApplyEndsWithTheUnitScaleButTheCachedFormsDoNot) {
  Bytes body;
  // The transform body names a rotation record by its type id, then that record's keys, then a u32
  // 0.
  body.u32(0x3082).append(quaternionKeys({{0, 0, 0, 0, 1}, {1, 0, 0, h, h}}));
  body.u32(0);
  auto c = readChannel<AnimationChannel_float_Transform>(record(0x3220, body));
  EXPECT_EQ(c->stateSize(), 16);
  EXPECT_EQ(c->cacheSize(), 4);
  RecordingAnimatable target;
  // apply sets the rotation and then a unit scale on the same slot, two calls.
  c->apply(1.0f, target, 3);
  ASSERT_EQ(target.calls.size(), 2u);
  EXPECT_EQ(target.calls[0].kind, SetCall::quaternion);
  EXPECT_EQ(target.calls[1], (SetCall{SetCall::scale, 3, {1, 1, 1}}));
  target.calls.clear();
  std::int32_t cache = 0;
  Pointer p(&cache);
  c->setToAndApply(1.0f, target, 3, p);
  Pointer q(&cache);
  c->forwardToAndApply(2.0f, target, 3, q);
  // The cached forms set only the rotation, one call each.
  ASSERT_EQ(target.calls.size(), 2u);
  EXPECT_EQ(target.calls[0].kind, SetCall::quaternion);
  EXPECT_EQ(target.calls[1].kind, SetCall::quaternion);
}

TEST(Matrix3x4Channel, KeysAreSteppedAndStatesInterpolateRigidly) {
  Bytes body;
  body.s32(2);
  // Twelve floats per key after its time: three rotation rows, then the translation.
  body.f32(0).f32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  body.f32(2).f32s({0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 0, 2});
  auto c = readChannel<AnimationChannel_float_Matrix3x4>(record(0x3221, body));
  RecordingAnimatable target;
  // Stepped keys: up to just before time 2 the first matrix holds, and before time 0 as well.
  c->apply(1.99f, target, 0);
  expectValues(lastValues(target, SetCall::matrix3x4), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  c->apply(-1.0f, target, 0);
  expectValues(lastValues(target, SetCall::matrix3x4), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  std::int32_t cache = 0;
  Pointer p(&cache);
  // A full search at exactly the second key's time lands on index 1 and hands that matrix.
  c->setToAndApply(2.0f, target, 0, p);
  EXPECT_EQ(cache, 1);
  expectValues(lastValues(target, SetCall::matrix3x4), {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 0, 2});

  float states[36] = {};
  Pointer a(&states[0]);
  c->getState(0.0f, a);
  Pointer b(&states[12]);
  c->getState(2.0f, b);
  Pointer out(&states[24]);
  ConstPointer ra(&states[0]);
  ConstPointer rb(&states[12]);
  // State interpolation keeps the matrix a rotation: half way from the identity to 90 degrees
  // about Z is 45 degrees rather than the element mix (0.5, 0.5, ...), and the translation mixes
  // to (2, 0, 1).
  c->interpolateState(out, 0.5f, ra, rb);
  const float s = std::sin(0.7853982f);
  expectValues(std::vector<float>(states + 24, states + 36), {s, s, 0, -s, s, 0, 0, 0, 1, 2, 0, 1});
}

TEST(RotationChannels, NoKeysGiveTheIdentity) {
  RecordingAnimatable target;
  Bytes none;
  none.s32(0);
  // A keyless channel hands the identity quaternion, and a keyless matrix channel the identity 3x4
  // matrix.
  readChannel<AnimationChannel_float_Lerp_Quaternion_float>(record(0x3082, none))->apply(1.0f, target, 0);
  expectValues(lastValues(target, SetCall::quaternion), {0, 0, 0, 1});
  readChannel<AnimationChannel_float_Matrix3x4>(record(0x3221, none))->apply(1.0f, target, 0);
  expectValues(lastValues(target, SetCall::matrix3x4), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  // Opposite keys mixed half way have no direction: the identity, not NaN.
  auto opposite = readChannel<AnimationChannel_float_Lerp_Quaternion_float>(
      record(0x3082, quaternionKeys({{0, 0, 0, 0, 1}, {1, 0, 0, 0, -1}})));
  opposite->apply(0.5f, target, 0);
  expectValues(lastValues(target, SetCall::quaternion), {0, 0, 0, 1});
}

}  // namespace
