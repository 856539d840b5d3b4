// Point and vector channels: linear and Bezier points, the three-channel
// kind with absent parts, and Euler angles in their orders and apply forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "jy/core/Matrix.h"
#include "jy/scene/AnimationBlender.h"
#include "jy/scene/PointChannels.h"
#include "jy/scene/SubChannel.h"
#include "tests/jy/scene/ChannelBytes.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::AnimationChannel_float_Bezier_Point3_float;
using Jy::AnimationChannel_float_Channel3;
using Jy::AnimationChannel_float_IndependentEulerAngles3_float;
using Jy::AnimationChannel_float_Linear_Point3_float;
using SceneTest::Bytes;
using SceneTest::readChannel;
using SceneTest::record;
using SceneTest::RecordingAnimatable;
using SceneTest::SetCall;

// Compares each component against an absolute tolerance of 1e-5, so small rounding in the
// channel's arithmetic still passes.
void expectPoint(const Jy::Point3_float& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// The channel clamps before the first key and after the last one, and interpolates each axis
// linearly between neighbouring keys.
TEST(LinearPointChannel, ValuesAtAndBetweenKeys) {
  Bytes body;
  // The body is the key count 3, then four floats per key: the time followed by x, y and z. That
  // gives keys (0,0,0) at t=0, (2,4,-2) at t=1 and (2,0,0) at t=3.
  body.s32(3).f32s({0, 0, 0, 0}).f32s({1, 2, 4, -2}).f32s({3, 2, 0, 0});
  auto c = readChannel<AnimationChannel_float_Linear_Point3_float>(record(0x3041, body));
  expectPoint(c->value(-1.0f), 0, 0, 0);
  // Halfway through the first segment: x is (0+2)/2=1, y is (0+4)/2=2 and z is (0-2)/2=-1.
  expectPoint(c->value(0.5f), 1, 2, -1);
  expectPoint(c->value(1.0f), 2, 4, -2);  // a key time selects its own segment
  // Halfway from t=1 to t=3: x stays 2, y is (4+0)/2=2 and z is (-2+0)/2=-1.
  expectPoint(c->value(2.0f), 2, 2, -1);
  expectPoint(c->value(3.0f), 2, 0, 0);
  expectPoint(c->value(30.0f), 2, 0, 0);
  RecordingAnimatable target;
  std::int32_t cache = 7;
  Jy::Pointer p(&cache);
  // A cache pointer is passed, but the check below finds its value still 7. Together with
  // stateSize 0, this shows the channel neither reads nor writes the cache.
  c->setToAndApply(0.5f, target, 4, p);
  EXPECT_EQ(target.calls.back(), (SetCall{SetCall::point, 4, {1, 2, -1}}));
  EXPECT_EQ(cache, 7);
  EXPECT_EQ(c->stateSize(), 0);
  Jy::Fp::AnimationBlender blender;
  // EXPECT_FATAL expects these calls to raise a fatal error, so this channel supports neither
  // blending registration nor cloning.
  EXPECT_FATAL(c->regTo(blender, target, 0));
  EXPECT_FATAL(c->clone());
}

// A straight segment in time and value: time = start + length s, value =
// from + rise s.
Bytes segment(float start, float length, float from, float rise) {
  Bytes b;
  b.f32s({start, length, 0, 0, from, rise, 0, 0});
  return b;
}

// Each key holds three segments, one for each of x, y and z. Key 0 starts at t=0 and key 1 at t=1.
TEST(BezierPointChannel, TheXSegmentsChooseTheKeyAndEachAxisSolvesItsOwnTime) {
  Bytes body;
  body.s32(2);
  body.append(segment(0, 1, 0, 1)).append(segment(0, 2, 10, 2)).append(segment(0, 1, 20, -1));
  // The y segment of the last key ends later than its x segment.
  body.append(segment(1, 1, 1, 1)).append(segment(1, 4, 5, 4)).append(segment(1, 1, 7, 1));
  auto c = readChannel<AnimationChannel_float_Bezier_Point3_float>(record(0x3042, body));
  expectPoint(c->value(-0.5f), 0, 10, 20);
  // Inside key 0: y runs at half speed over its own two time units.
  expectPoint(c->value(0.5f), 0.5f, 10.5f, 19.5f);
  // Key 1 is chosen by its x segment, which starts at 1. x: 1+0.5=1.5. y runs over 4 time units,
  // so s=0.125 and y=5+4*0.125=5.5. z: 7+0.5=7.5.
  expectPoint(c->value(1.5f), 1.5f, 5.5f, 7.5f);
  // Past the end of the last x segment every axis takes its end value, even
  // y, whose own segment would still run.
  expectPoint(c->value(2.0f), 2, 9, 8);
  expectPoint(c->value(4.0f), 2, 9, 8);

  // States: 12 bytes, mixed per component; blending adds a three-float entry.
  EXPECT_EQ(c->stateSize(), 12);
  float states[9] = {};
  Jy::Pointer a(&states[0]);
  c->getState(0.5f, a);
  Jy::Pointer b(&states[3]);
  c->getState(2.0f, b);
  // getState writes three floats and moves the pointer 12 bytes on, so consecutive calls pack
  // their states back to back.
  EXPECT_EQ(a.p, reinterpret_cast<unsigned char*>(&states[3]));
  Jy::Pointer out(&states[6]);
  Jy::ConstPointer ra(&states[0]);
  Jy::ConstPointer rb(&states[3]);
  c->interpolateState(out, 0.5f, ra, rb);
  // Halfway between the states (0.5, 10.5, 19.5) at t=0.5 and (2, 9, 8) at t=2: x is 1.25 and y is
  // 9.75.
  EXPECT_NEAR(states[6], 1.25f, 1e-5f);
  EXPECT_NEAR(states[7], 9.75f, 1e-5f);
  RecordingAnimatable target;
  Jy::ConstPointer rs(&states[6]);
  c->applyState(rs, target, 1);
  EXPECT_EQ(target.calls.back().kind, SetCall::point);

  Jy::Fp::AnimationBlender blender;
  const int entry = c->regTo(blender, target, 1);
  Jy::Pointer cache;
  c->setToAndBlend(0.5f, blender, entry, 2.0f, cache);
  c->forwardToAndBlend(4.0f, blender, entry, 1.0f, cache);
  ASSERT_EQ(blender.float3Entries.count, 1);
  // The entry holds an unnormalised weighted sum: weight 2 times x=0.5 at t=0.5, plus weight 1
  // times the clamped x=2 at t=4. weightSum is 2+1.
  EXPECT_NEAR(blender.float3Entries.items[0].x, 2.0f * 0.5f + 2.0f, 1e-5f);
  EXPECT_NEAR(blender.float3Entries.items[0].weightSum, 3.0f, 1e-6f);
}

// Builds a standalone float record: the tag, the key count, then one time and value pair per key.
Bytes linearFloat(std::initializer_list<std::pair<float, float>> keys) {
  Bytes b;
  b.u32(0x3003).s32(static_cast<std::int32_t>(keys.size()));
  for (auto [t, v] : keys) b.f32(t).f32(v);
  return b;
}

Bytes bezierFloat(float start, float length, float from, float rise) {
  Bytes b;
  b.u32(0x3004).s32(1);
  return b.append(segment(start, length, from, rise));
}

// The size checks are ASSERTs, so a count mismatch stops the helper before it indexes past the
// shorter vector.
void expectCalls(const std::vector<SetCall>& actual, const std::vector<SetCall>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
    EXPECT_EQ(actual[i].slot, expected[i].slot) << i;
    ASSERT_EQ(actual[i].values.size(), expected[i].values.size()) << i;
    for (std::size_t k = 0; k < actual[i].values.size(); ++k)
      EXPECT_NEAR(actual[i].values[k], expected[i].values[k], 1e-5f) << i;
  }
}

TEST(ThreeChannels, AnAbsentPartTakesNoSpaceAndLeavesItsSlot) {
  Bytes body;
  // The zero word stands where the second part's record would be and marks that part absent.
  body.append(bezierFloat(0, 1, 0, 1)).u32(0).append(linearFloat({{0, 5}, {1, 7}}));
  auto c = readChannel<AnimationChannel_float_Channel3>(record(0x3200, body));
  ASSERT_TRUE(c->parts[0]);
  EXPECT_FALSE(c->parts[1]);
  // The parent holds the only reference to the part it read.
  EXPECT_EQ(c->parts[0]->referenceCount, 1);
  EXPECT_EQ(c->stateSize(), 8);
  EXPECT_EQ(c->cacheSize(), 4);  // the Bezier part's position only

  RecordingAnimatable target;
  c->apply(0.5f, target, 10);
  // Each part writes to the base slot plus its part index, so the calls go to 10 and 12 and slot
  // 11 is left alone. The linear part at 0.5 gives (5+7)/2=6.
  expectCalls(target.calls, {{SetCall::scalar, 10, {0.5f}}, {SetCall::scalar, 12, {6.0f}}});

  std::int32_t cache[2] = {99, 99};
  Jy::Pointer p(cache);
  // Only the Bezier part uses the cache. It writes 0 into its single four-byte word and moves the
  // pointer on by one word.
  c->setToAndApply(0.25f, target, 0, p);
  EXPECT_EQ(p.p, reinterpret_cast<unsigned char*>(&cache[1]));
  EXPECT_EQ(cache[0], 0);

  float states[4] = {};
  Jy::Pointer s(states);
  // States are packed with no gap for the absent part: the Bezier value comes first, then the
  // linear value.
  c->getState(0.5f, s);
  EXPECT_NEAR(states[0], 0.5f, 1e-5f);
  EXPECT_EQ(states[1], 6.0f);
  target.calls.clear();
  Jy::ConstPointer rs(states);
  c->applyState(rs, target, 3);
  expectCalls(target.calls, {{SetCall::scalar, 3, {0.5f}}, {SetCall::scalar, 5, {6.0f}}});
}

TEST(ThreeChannels, PartsNestedTooDeeplyAreRefused) {
  // Each three-channel record opens with another one.
  Bytes nested;
  // Each tag opens another three-channel record, nesting two levels past kMaxSubChannelDepth, and
  // the reader is expected to refuse the stream.
  for (int i = 0; i < Jy::kMaxSubChannelDepth + 2; ++i) nested.u32(0x3200);
  Jy::MemoryInputStream stream(nested.data.data(), static_cast<std::int32_t>(nested.data.size()));
  EXPECT_TRUE(SceneTest::refused(stream));
  // An unknown part kind stops too.
  Bytes unknown;
  unknown.u32(0x3200).u32(0x3222);
  Jy::MemoryInputStream s2(unknown.data.data(), static_cast<std::int32_t>(unknown.data.size()));
  EXPECT_TRUE(SceneTest::refused(s2));
}

Bytes constant(float v) {
  Bytes b;
  b.u32(0x3006).f32(v);
  return b;
}

// The record is three part records followed by the order word, which selects one of the twelve
// rotation loaders.
std::unique_ptr<AnimationChannel_float_IndependentEulerAngles3_float> euler(const Bytes& a, const Bytes& b,
                                                                            const Bytes& c,
                                                                            std::uint32_t order) {
  Bytes body;
  body.append(a).append(b).append(c).u32(order);
  return readChannel<AnimationChannel_float_IndependentEulerAngles3_float>(record(0x3201, body));
}

// The nine values are listed in the same order the channel hands to the target.
std::vector<float> rotationAboutX(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {1, 0, 0, 0, c, s, 0, -s, c};
}

void expectValues(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

TEST(EulerChannel, OrdersNameTheAxesInTurn) {
  const float angle = 0.7f;
  RecordingAnimatable target;
  // Xyz with (a, 0, 0) and Zyx with (0, 0, c) both turn about X alone.
  euler(constant(angle), constant(0), constant(0), 1)->apply(0.0f, target, 2);
  euler(constant(0), constant(0), constant(angle), 10)->apply(0.0f, target, 2);
  ASSERT_EQ(target.calls.size(), 2u);
  for (const SetCall& call : target.calls) {
    EXPECT_EQ(call.kind, SetCall::matrix3x3);
    EXPECT_EQ(call.slot, 2);
    expectValues(call.values, rotationAboutX(angle));
  }
  // Every order builds the matrix of its own loader.
  for (std::uint32_t order = 0; order < 12; ++order) {
    SCOPED_TRACE(order);
    target.calls.clear();
    euler(constant(0.3f), constant(-0.5f), constant(1.1f), order)->apply(0.0f, target, 0);
    Jy::Matrix_float m;
    Jy::loadRotate_Matrix_float[order](m, 0.3f, -0.5f, 1.1f);
    // The call carries the upper-left 3x3 block of the 4x4 result: the first three floats of each
    // of the first three groups of four.
    expectValues(target.calls.back().values,
                 {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]});
  }
}

TEST(EulerChannel, ForwardApplyHandsAQuaternionAndTheOthersTheBlock) {
  // Only the Bezier part uses a cache word (4 bytes). The state is three float angles (12 bytes).
  auto c = euler(bezierFloat(0, 1, 0, 1), constant(0), linearFloat({{0, 0}, {1, 0}}), 1);
  EXPECT_EQ(c->cacheSize(), 4);
  EXPECT_EQ(c->stateSize(), 12);
  RecordingAnimatable target;
  std::int32_t cache = 0;
  Jy::Pointer p(&cache);
  c->setToAndApply(0.5f, target, 0, p);
  EXPECT_EQ(target.calls.back().kind, SetCall::matrix3x3);
  expectValues(target.calls.back().values, rotationAboutX(0.5f));
  Jy::Pointer q(&cache);
  c->forwardToAndApply(0.8f, target, 0, q);
  const SetCall& quaternion = target.calls.back();
  EXPECT_EQ(quaternion.kind, SetCall::quaternion);
  // The forward path gives the half-angle quaternion for the 0.8 turn about X: sin(0.4) on x and
  // cos(0.4) last.
  expectValues(quaternion.values, {std::sin(0.4f), 0, 0, std::cos(0.4f)});

  float states[3] = {};
  Jy::Pointer s(states);
  // The three angles at t=0.25 are stored, then rebuilt into the same 3x3 rotation form as a
  // direct apply.
  c->getState(0.25f, s);
  Jy::ConstPointer rs(states);
  c->applyState(rs, target, 0);
  EXPECT_EQ(target.calls.back().kind, SetCall::matrix3x3);
  expectValues(target.calls.back().values, rotationAboutX(0.25f));
}

TEST(EulerChannel, RecordsThatCannotBeEvaluatedAreRejected) {
  // A missing angle, an order outside 0 to 11, and a part that is not a
  // float kind.
  Bytes missing;
  // The zero tag that marks an absent part in the three-channel kind is not accepted here.
  missing.append(constant(0)).u32(0).append(constant(0)).u32(1);
  Bytes badOrder;
  badOrder.append(constant(0)).append(constant(0)).append(constant(0)).u32(12);
  Bytes point;
  // The middle part carries a point-channel tag with zero keys instead of a float record.
  point.append(constant(0)).u32(0x3041).s32(0).append(constant(0)).u32(1);
  for (const Bytes* body : {&missing, &badOrder, &point}) {
    const Bytes bytes = record(0x3201, *body);
    Jy::MemoryInputStream stream(bytes.data.data(), static_cast<std::int32_t>(bytes.data.size()));
    EXPECT_TRUE(SceneTest::refused(stream));
  }
}

}  // namespace
