// The quantised rotation, translation-rotation and TQS channels: the key
// stream decoder on hand-made streams (tick steps, grid codes, rebuilt
// quaternion components, 16-bit wrapping) and evaluation after
// dequantisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "jy/scene/AnimationBlender.h"
#include "jy/scene/QuantisedChannels.h"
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

using RotationA = AnimationChannel_float_Lerp_Quaternion_float_A;
using TranslationRotationA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A;
using TqsA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

// Dequantisation scale for quaternion components: a stored 32767 becomes 1.0, so 32767 * k in the
// expectations is a unit component.
constexpr float k = 1.0f / 32767.0f;

// quantisedCalcOther gives the component that makes the four squares sum to 32767^2 = 1073676289,
// rounded to the nearest integer, and 0 when the three given squares already reach or pass that.
// For 16384 three times the rest is 1073676289 - 805306368 = 268369921, whose root rounds to
// 16382.
TEST(QuantisedCalcOther, RebuildsTheLeftOutComponent) {
  struct Case {
    std::int32_t a, b, c, expected;
  };
  const Case cases[] = {
      {0, 0, 0, 32767},    {16384, 16384, 16384, 16382},  // sqrt(268369921) = 16381.99...
      {32767, 0, 0, 0},    {30000, 20000, 0, 0},          // squares above 32767^2
      {-3, 4, 0, 32767},                                  // 1073676264: root 32766.99... rounds up
      {-5, 7, 300, 32766},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(quantisedCalcOther(c.a, c.b, c.c), c.expected);
    // Each expected value must lie within half a unit of the true root, so the table itself is
    // checked to hold nearest-integer rounding rather than truncation.
    const double exact =
        std::sqrt(std::max(0.0, 1073676289.0 - double(c.a) * c.a - double(c.b) * c.b - double(c.c) * c.c));
    EXPECT_LE(std::fabs(c.expected - exact), 0.5);
  }
}

// A four-key rotation stream: rate 1.0, count 4, then the two u16 standard steps less one (e0 = 9,
// e1 = 19). The ticks trace to 0, 0 + 19 + 1 = 20, 20 + 5 = 25 and 25 + 1000 = 1025.
Bytes rotationStream() {
  Bytes b;
  b.f32(1.0f).s32(4).u16(9).u16(19);
  // Key 1: standard step e0 + 1 (tick 0), w rebuilt from three s16.
  b.u8(0x03).s16(0).s16(0).s16(0);
  // Key 2: step e1 + 1, x and y as s8 steps, z as s16, w rebuilt negative.
  b.u8(0x9F).s8(-5).s8(7).s16(300);
  // Key 3: an u8 step; z rebuilt from w, x, y.
  b.u8(0x42).u8(5).s16(1000).s16(2000).s16(3000);
  // Key 4: an u16 step; y rebuilt from z, w and x (x as an s8 step).
  b.u8(0xE1).u16(1000).s16(-100).s16(-200).s8(-128);
  return b;
}

// Decoded keys keep their quantised integers and ticks, so the expected array compares raw s16
// components in x, y, z, w order; evaluation dequantises later.
TEST(QuantisedRotationChannel, DecodesAHandMadeKeyStream) {
  auto c = readChannel<RotationA>(record(0x3083, rotationStream()));
  const QuantisedTrack& t = c->track;
  ASSERT_EQ(t.keys.count, 4);
  struct Expected {
    std::uint16_t tick;
    std::int16_t q[4];
  };
  // Step-coded components add to the previous key's value: key 2's x and y are 0 - 5 and 0 + 7,
  // and key 4's x is 2000 - 128 = 1872. The rebuilt component takes the sign the key comments
  // give, negative in key 2 and positive in keys 3 and 4.
  const Expected expected[] = {
      {0, {0, 0, 0, 32767}},
      {20, {-5, 7, 300, static_cast<std::int16_t>(-quantisedCalcOther(-5, 7, 300))}},
      {25, {2000, 3000, static_cast<std::int16_t>(quantisedCalcOther(1000, 2000, 3000)), 1000}},
      {1025, {1872, static_cast<std::int16_t>(quantisedCalcOther(-100, -200, 1872)), -100, -200}},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.keys.keys[i].tick, expected[i].tick);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t.keys.keys[i].q[j], expected[i].q[j]);
  }

  RecordingAnimatable target;
  // A time before the first key holds key 1, handed to the quaternion setter already dequantised.
  c->apply(-1.0f, target, 0);
  EXPECT_EQ(target.calls.back(), (SetCall{SetCall::quaternion, 0, {0, 0, 0, 32767 * k}}));
  // Half way between keys 1 and 2: the raw mix, normalised.
  c->apply(10.0f, target, 0);
  // The integer components are mixed without any hemisphere flip, so w is the plain mean of 32767
  // and the negative rebuilt w2; normalising then cancels the 1/32767 scale.
  const float w2 = static_cast<float>(expected[1].q[3]);
  const float q[4] = {-2.5f, 3.5f, 150.0f, (32767.0f + w2) / 2};
  const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const std::vector<float>& v = target.calls.back().values;
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(v[j], q[j] / len, 1e-6f);
  // Blending mixes the same way but only scales by the step.
  Fp::AnimationBlender blender;
  // The rotation channel registers a TQS entry; the cache receives the index of the key at or
  // before the time, 0 here because tick 10 lies between keys 0 and 1.
  const int entry = c->regTo(blender, target, 0);
  std::int32_t cache = 0;
  Pointer p(&cache);
  c->setToAndBlend(10.0f, blender, entry, 1.0f, p);
  EXPECT_EQ(cache, 0);
  // The blended rotation is the same unnormalised mix times k, so z is 300 / 2 * k, and a
  // rotation-only channel adds no translation weight.
  EXPECT_NEAR(blender.tqsEntries.items[entry].rotation.z, 150.0f * k, 1e-7f);
  EXPECT_EQ(blender.tqsEntries.items[entry].translationWeightSum, 0.0f);
  // The forward search walks on to the last key.
  Pointer f(&cache);
  // Time 5000 lies past tick 1025, so the search stops at index 3 and holds the last key.
  c->forwardToAndApply(5000.0f, target, 0, f);
  EXPECT_EQ(cache, 3);
  EXPECT_EQ(target.calls.back().values[0], 1872 * k);
}

// With e0 = 9 each standard step advances 10 ticks, and the first key sits at tick 0 rather than
// one step in.
TEST(QuantisedRotationChannel, StandardStepsCountFromZero) {
  Bytes b;
  b.f32(1.0f).s32(3).u16(9).u16(0);
  for (int i = 0; i < 3; ++i) b.u8(0x03).s16(0).s16(0).s16(0);
  auto c = readChannel<RotationA>(record(0x3083, b));
  ASSERT_EQ(c->track.keys.count, 3);
  EXPECT_EQ(c->track.keys.keys[0].tick, 0);
  EXPECT_EQ(c->track.keys.keys[1].tick, 10);
  EXPECT_EQ(c->track.keys.keys[2].tick, 20);
}

// A count with its top bit set announces a u32 flags word after it; flag 1 adds a constant
// translation and flag 2 a constant scale, three floats each. Any nonzero flags move all four
// setting paths, apply, the full and forward searches and applyState, to the matrix setter.
TEST(QuantisedRotationChannel, FlagsChooseTheQuaternionOrTheMatrixSetterEverywhere) {
  for (std::uint32_t flags : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(flags);
    Bytes b;
    b.f32(1.0f).s32(flags == 0 ? 1 : static_cast<std::int32_t>(0x80000001u));
    if (flags != 0) b.u32(flags);
    if (flags & 1) b.f32s({1, 2, 3});
    if (flags & 2) b.f32s({2, 2, 2});
    b.u16(0).u16(0).u8(0x03).s16(0).s16(0).s16(0);
    auto c = readChannel<RotationA>(record(0x3083, b));
    RecordingAnimatable target;
    std::int32_t cache = 0;
    Pointer p(&cache);
    c->apply(0.0f, target, 0);
    c->setToAndApply(0.0f, target, 0, p);
    Pointer q(&cache);
    c->forwardToAndApply(1.0f, target, 0, q);
    // The state is four floats, one quaternion.
    float state[4] = {};
    Pointer s(state);
    c->getState(0.0f, s);
    ConstPointer rs(state);
    c->applyState(rs, target, 0);
    // Each of the four paths makes exactly one call on the target.
    ASSERT_EQ(target.calls.size(), 4u);
    for (const SetCall& call : target.calls)
      EXPECT_EQ(call.kind, flags == 0 ? SetCall::quaternion : SetCall::matrix);
    if (flags == 3) {
      // With flags 3 the identity rotation is scaled by 2 on the diagonal and the translation (1,
      // 2, 3) sits in elements 12 to 14.
      const std::vector<float>& m = target.calls.back().values;
      EXPECT_NEAR(m[0], 2.0f, 1e-5f);
      EXPECT_EQ(m[12], 1.0f);
      EXPECT_EQ(m[14], 3.0f);
    }
  }
}

// Rate 2, then a translation offset (1, 2, 3) and a grid step of 0.5, so a translation is its
// 16-bit code times 0.5 plus the offset. The flags word 1 adds a constant scale (3, 3, 3).
Bytes translationRotationStream(bool constantScale) {
  Bytes b;
  b.f32(2.0f).f32s({1, 2, 3}).f32s({0.5f, 0.5f, 0.5f});
  b.s32(static_cast<std::int32_t>(0x80000002u)).u32(constantScale ? 1 : 0);
  if (constantScale) b.f32s({3, 3, 3});
  b.u16(0).u16(0);
  // Key 1: tx as u16, ty as an s8 step, tz kept; quaternion byte follows.
  b.u8(0x05).u16(65535).s8(3).u8(0x03).s16(0).s16(0).s16(0);
  // Key 2: tx steps past 65535 and wraps to 0, tz as u16; quaternion kept.
  b.u8(0x33).s8(1).u16(10);
  return b;
}

// Key 2 steps tx by +1 from 65535 and wraps to 0; ty keeps 3 from key 1, and the quaternion is
// carried over from key 1.
TEST(QuantisedTranslationRotationChannel, GridCodesWrapAndTheConstantScaleIsOptional) {
  auto c = readChannel<TranslationRotationA>(record(0x3225, translationRotationStream(false)));
  const QuantisedKey& k1 = c->track.keys.keys[0];
  const QuantisedKey& k2 = c->track.keys.keys[1];
  EXPECT_EQ(k1.tick, 0);
  EXPECT_EQ(k2.tick, 1);
  EXPECT_EQ(k1.t[0], 65535);
  EXPECT_EQ(k1.t[1], 3);
  EXPECT_EQ(k2.t[0], 0);
  EXPECT_EQ(k2.t[1], 3);
  EXPECT_EQ(k2.t[2], 10);
  EXPECT_EQ(k2.q[3], 32767);

  RecordingAnimatable target;
  c->apply(0.0f, target, 0);
  std::vector<float> m = target.calls.back().values;
  EXPECT_EQ(target.calls.back().kind, SetCall::matrix);
  // tx = 65535 * 0.5 + 1 and ty = 3 * 0.5 + 2 = 3.5.
  EXPECT_FLOAT_EQ(m[12], 65535 * 0.5f + 1);
  EXPECT_FLOAT_EQ(m[13], 3.5f);
  // Rate 2: tick 1 is at t = 0.5; half way the 16-bit values are mixed.
  c->apply(0.25f, target, 0);
  m = target.calls.back().values;
  // The codes are mixed as plain numbers, not along the wrap: (65535 + 0) / 2 = 32767.5, and tz
  // gives (0 + 10) / 2 = 5 before step and offset.
  EXPECT_FLOAT_EQ(m[12], 32767.5f * 0.5f + 1);
  EXPECT_FLOAT_EQ(m[14], 5.0f * 0.5f + 3);

  Fp::AnimationBlender blender;
  int entry = c->regTo(blender, target, 0);
  Pointer cache;
  std::int32_t position = 0;
  cache = Pointer(&position);
  // Time 1 is tick 2, past the last key, so key 2 is blended: z = 10 * 0.5 + 3 = 8.
  c->setToAndBlend(1.0f, blender, entry, 1.0f, cache);
  EXPECT_EQ(blender.tqsEntries.items[entry].scaleWeightSum, 0.0f);  // blend_tq
  EXPECT_FLOAT_EQ(blender.tqsEntries.items[entry].translation[2], 8.0f);

  // With the constant scale the matrix diagonal carries 3 and the blend adds scale with weight 1.
  auto scaled = readChannel<TranslationRotationA>(record(0x3225, translationRotationStream(true)));
  scaled->apply(0.0f, target, 0);
  EXPECT_FLOAT_EQ(target.calls.back().values[0], 3.0f);
  Fp::AnimationBlender blender2;
  entry = scaled->regTo(blender2, target, 0);
  position = 0;
  cache = Pointer(&position);
  scaled->setToAndBlend(1.0f, blender2, entry, 1.0f, cache);
  EXPECT_EQ(blender2.tqsEntries.items[entry].scaleWeightSum, 1.0f);  // blend_tqs
  EXPECT_EQ(blender2.tqsEntries.items[entry].scale[0], 3.0f);
}

// Translation offset 0 and step 1, scale offset 1 and step 0.02, one key at tick 0. The state is
// three translation, four rotation and three scale floats, 40 bytes, and the cache one 4-byte key
// index.
TEST(QuantisedTqsChannel, TheStateAfterTheLastKeyHoldsThatKeyDequantised) {
  Bytes b;
  b.f32(1.0f).f32s({0, 0, 0}).f32s({1, 1, 1}).f32s({1, 1, 1}).f32s({0.02f, 0.02f, 0.02f});
  b.s32(1).u16(0).u16(0);
  b.u8(0x02).u16(7).u8(0x03).s16(0).s16(0).s16(0).u8(0x09).s8(50);
  auto c = readChannel<TqsA>(record(0x3226, b));
  EXPECT_EQ(c->stateSize(), 40);
  EXPECT_EQ(c->cacheSize(), 4);
  float state[10] = {};
  Pointer s(state);
  // Time 5 is past the only key, so the state holds it dequantised: tx 7, w 32767 * k and scale z
  // 1 + 50 * 0.02 = 2.
  c->getState(5.0f, s);
  const float expected[10] = {7, 0, 0, 0, 0, 0, 32767 * k, 1, 1, 1 + 50 * 0.02f};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(state[i], expected[i]) << i;
  RecordingAnimatable target;
  ConstPointer rs(state);
  c->applyState(rs, target, 0);
  EXPECT_EQ(target.calls.back().kind, SetCall::matrix);
  // With w = 32767 * k, which is 1, the expression comes to 2, the z scale on an identity
  // rotation.
  EXPECT_FLOAT_EQ(target.calls.back().values[10], 2.0f * 32767 * k * 32767 * k - 1.0f + 1.0f);
}

// A count near 2^31 with only a few bytes behind it must be refused by the size check rather than
// by trying to allocate the keys.
TEST(QuantisedChannels, CountsTheDataCannotHoldAreRefusedBeforeAllocating) {
  Bytes b;
  b.f32(1.0f).s32(0x7FFFFFF0).u16(0).u16(0).u8(0x03);
  const Bytes bytes = record(0x3083, b);
  Jy::MemoryInputStream stream(bytes.data.data(), static_cast<std::int32_t>(bytes.data.size()));
  EXPECT_TRUE(SceneTest::refused(stream));
  // A stream that ends inside a key stops as a short read.
  Bytes cut = rotationStream();
  // Dropping the last byte leaves key 4's final s8 unread.
  cut.data.pop_back();
  const Bytes cutRecord = record(0x3083, cut);
  Jy::MemoryInputStream s2(cutRecord.data.data(), static_cast<std::int32_t>(cutRecord.data.size()));
  EXPECT_TRUE(SceneTest::refused(s2));
}

}  // namespace
