// The TCB float and point channels (ease, tangents at inner and end keys)
// and the noise channel (lattice tables, negative times, octaves, edits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "jy/scene/TcbNoiseChannels.h"
#include "tests/jy/scene/ChannelBytes.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::AnimationChannel_float_MaxNoise_float;
using Jy::AnimationChannel_float_MaxTcb_float;
using Jy::AnimationChannel_float_MaxTcb_Point3_float;
using SceneTest::Bytes;
using SceneTest::readChannel;
using SceneTest::record;

struct TcbKey {
  float time, value, tension, continuity, bias, easeIn, easeOut;
};

std::unique_ptr<AnimationChannel_float_MaxTcb_float> tcbFloat(std::initializer_list<TcbKey> keys) {
  Bytes body;
  body.s32(static_cast<std::int32_t>(keys.size()));
  for (const TcbKey& k : keys)
    body.f32s({k.time, k.value, k.tension, k.continuity, k.bias, k.easeIn, k.easeOut});
  return readChannel<AnimationChannel_float_MaxTcb_float>(record(0x3005, body));
}

TEST(TcbEase, SlowsTheSegmentEnds) {
  struct Case {
    float u, easeOut, easeIn, expected;
  };
  const Case cases[] = {
      {0.25f, 0.0f, 0.0f, 0.25f},          // no ease: unchanged
      {0.7f, 0.0f, 0.0f, 0.7f},            //
      {0.25f, 0.5f, 0.0f, 1.0f / 12.0f},   // k = 2/3, inside the ease-out part
      {0.5f, 0.5f, 0.0f, 1.0f / 3.0f},     // k = 2/3, the linear middle
      {0.75f, 0.0f, 0.5f, 11.0f / 12.0f},  // mirrored: ease in at the end
      {0.25f, 1.0f, 1.0f, 0.125f},         // sum 2 scaled to 0.5 + 0.5, k = 1
      {0.75f, 1.0f, 1.0f, 0.875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    EXPECT_NEAR(Jy::tcbEase(c.u, c.easeOut, c.easeIn), c.expected, 1e-6f);
  }
}

TEST(TcbFloatChannel, OneKeyIsConstantAndNoKeysGiveZero) {
  auto one = tcbFloat({{2.0f, 5.0f, 0.3f, 0.1f, 0.2f, 0.0f, 0.0f}});
  for (float t : {-10.0f, 2.0f, 7.0f}) EXPECT_EQ(one->value(t), 5.0f);
  auto none = tcbFloat({});
  EXPECT_EQ(none->value(1.0f), 0.0f);
}

TEST(TcbFloatChannel, TwoKeysUseTheChordAsTangentAtBothEnds) {
  // Tension 0: tangents p1 - p0 make the Hermite curve the straight line.
  auto loose = tcbFloat({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}});
  for (float u : {0.0f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(loose->value(u), u, 1e-6f);
  // Tension 0.5 halves both tangents: -u^3 + 1.5 u^2 + 0.5 u.
  auto tense = tcbFloat({{0, 0, 0.5f, 0, 0, 0, 0}, {1, 1, 0.5f, 0, 0, 0, 0}});
  EXPECT_NEAR(tense->value(0.25f), 0.203125f, 1e-6f);
  EXPECT_NEAR(tense->value(0.5f), 0.5f, 1e-6f);
  // Outside the keys the end values hold.
  EXPECT_EQ(tense->value(-1.0f), 0.0f);
  EXPECT_EQ(tense->value(1.0f), 1.0f);
  EXPECT_EQ(tense->value(5.0f), 1.0f);
}

TEST(TcbFloatChannel, EaseAppliesToTheSegmentParameter) {
  // Ease out 0.5 on the first key: u = 0.5 becomes 1/3 on the straight line.
  auto eased = tcbFloat({{0, 0, 0, 0, 0, 0, 0.5f}, {1, 1, 0, 0, 0, 0, 0}});
  EXPECT_NEAR(eased->value(0.5f), 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(eased->value(0.25f), 1.0f / 12.0f, 1e-6f);
}

TEST(TcbFloatChannel, ContinuityOneMakesTheSpacingFactorAHalf) {
  // Keys 0, 1, 0 with continuity 1: the inner key's outgoing tangent is 1 and
  // the last key's incoming one 1.5 (0 - 1) - 0.5 = -2 however the keys are
  // spaced, so the middle of the second segment is 0.5 + 0.125 + 0.25.
  for (float middle : {1.0f, 2.0f}) {
    SCOPED_TRACE(middle);
    auto c = tcbFloat({{0, 0, 0, 1, 0, 0, 0}, {middle, 1, 0, 1, 0, 0, 0}, {3, 0, 0, 1, 0, 0, 0}});
    EXPECT_NEAR(c->value((middle + 3.0f) / 2.0f), 0.875f, 1e-5f);
  }
  // Continuity 0 weighs the spacing: the two layouts differ.
  auto even = tcbFloat({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0}});
  auto uneven = tcbFloat({{0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0}});
  EXPECT_GT(std::fabs(even->value(2.0f) - uneven->value(2.5f)), 1e-3f);
}

TEST(TcbFloatChannel, InnerAndEndTangentsOfFourKeys) {
  // Uniform keys 0, 1, 3, 6 at times 0..3, no TCB: inner tangents are the
  // central differences (1.5 and 2.5), the end ones 1.5 d - 0.5 T.
  auto c =
      tcbFloat({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0}, {3, 6, 0, 0, 0, 0, 0}});
  auto hermite = [](float p0, float p1, float t0, float t1, float u) {
    return p0 * (2 * u * u * u - 3 * u * u + 1) + p1 * u * u * (3 - 2 * u) +
           t0 * (u * u * u - 2 * u * u + u) + t1 * (u * u * u - u * u);
  };
  EXPECT_NEAR(c->value(0.5f), hermite(0, 1, 1.5f * 1 - 0.5f * 1.5f, 1.5f, 0.5f), 1e-5f);
  EXPECT_NEAR(c->value(1.5f), hermite(1, 3, 1.5f, 2.5f, 0.5f), 1e-5f);
  EXPECT_NEAR(c->value(2.25f), hermite(3, 6, 2.5f, 1.5f * 3 - 0.5f * 2.5f, 0.25f), 1e-5f);
}

TEST(TcbFloatChannel, EditsCopiesAndWhatItDoesNotProvide) {
  auto c = tcbFloat({{0, 1, 0, 0, 0, 0, 0}, {1, 3, 0, 0, 0, 0, 0}});
  c->addToValues(1.0f);
  c->multiplyValues(2.0f);
  EXPECT_NEAR(c->value(0.0f), 4.0f, 1e-6f);
  EXPECT_NEAR(c->value(1.0f), 8.0f, 1e-6f);
  std::unique_ptr<Jy::AnimationChannel_float> copy(c->clone());
  c->addToValues(100.0f);
  EXPECT_NEAR(static_cast<AnimationChannel_float_MaxTcb_float&>(*copy).value(0.5f), 6.0f, 1e-5f);
  EXPECT_EQ(copy->referenceCount, 0);
  EXPECT_EQ(c->stateSize(), 0);
  EXPECT_EQ(c->cacheSize(), 0);

  SceneTest::RecordingAnimatable target;
  std::int32_t cache = 0;
  Jy::Pointer p(&cache);
  c->forwardToAndApply(0.0f, target, 3, p);
  EXPECT_EQ(target.calls.back().kind, SceneTest::SetCall::scalar);
  EXPECT_EQ(p.p, reinterpret_cast<unsigned char*>(&cache));
  float state[4] = {};
  Jy::Pointer s(state);
  EXPECT_FATAL(c->getState(0.0f, s));
  Jy::Fp::AnimationBlender blender;
  EXPECT_FATAL(c->regTo(blender, target, 0));
}

TEST(TcbPointChannel, EachAxisFollowsTheFloatCurveWithOneEasedParameter) {
  const float times[] = {0, 1, 3, 4};
  const float xs[] = {0, 2, -1, 5};
  const float ys[] = {1, 1, 4, 0};
  const float zs[] = {-3, 0, 0, 2};
  Bytes point;
  point.s32(4);
  for (int i = 0; i < 4; ++i) point.f32s({times[i], xs[i], ys[i], zs[i], 0.2f, 0.3f, -0.1f, 0.25f, 0.4f});
  auto c = readChannel<AnimationChannel_float_MaxTcb_Point3_float>(record(0x3043, point));
  const float* axes[] = {xs, ys, zs};
  std::unique_ptr<AnimationChannel_float_MaxTcb_float> axis[3];
  for (int a = 0; a < 3; ++a) {
    Bytes body;
    body.s32(4);
    for (int i = 0; i < 4; ++i) body.f32s({times[i], axes[a][i], 0.2f, 0.3f, -0.1f, 0.25f, 0.4f});
    axis[a] = readChannel<AnimationChannel_float_MaxTcb_float>(record(0x3005, body));
  }
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.2f, 3.7f, 4.0f, 9.0f}) {
    SCOPED_TRACE(t);
    const Jy::Point3_float v = c->value(t);
    EXPECT_FLOAT_EQ(v.x, axis[0]->value(t));
    EXPECT_FLOAT_EQ(v.y, axis[1]->value(t));
    EXPECT_FLOAT_EQ(v.z, axis[2]->value(t));
  }
  SceneTest::RecordingAnimatable target;
  c->apply(0.0f, target, 2);
  EXPECT_EQ(target.calls.back(), (SceneTest::SetCall{SceneTest::SetCall::point, 2, {0, 1, -3}}));
}

// ---------------------------------------------------------------- noise

Bytes noiseBody(std::uint32_t seed, float frequency, float strength, float offset, float roughness,
                bool fractal) {
  Bytes b;
  b.u32(seed).f32s({frequency, strength, offset, roughness}).u32(1).u32(2).u32(3).u32(4).u8(fractal ? 1 : 0);
  return b;
}

std::unique_ptr<AnimationChannel_float_MaxNoise_float> noise(std::uint32_t seed, float frequency,
                                                             float strength, float offset, float roughness,
                                                             bool fractal) {
  return readChannel<AnimationChannel_float_MaxNoise_float>(
      record(0x3008, noiseBody(seed, frequency, strength, offset, roughness, fractal)));
}

TEST(NoiseChannel, TablesAreThePublishedOnes) {
  EXPECT_EQ(Jy::maxNoisePermutation[0], 0);
  EXPECT_EQ(Jy::maxNoisePermutation[1], 158);
  EXPECT_EQ(Jy::maxNoisePermutation[255], 254);
  bool seen[256] = {};
  for (std::uint8_t v : Jy::maxNoisePermutation) seen[v] = true;
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(Jy::maxNoise1d[0], -0.851563f);
  EXPECT_EQ(Jy::maxNoise1d[158], -0.972656f);
  EXPECT_EQ(Jy::maxNoise1d[253], 0.570313f);  // 146 / 256 = 0.5703125, half away from zero
  EXPECT_EQ(Jy::maxNoise1d[255], -0.988281f);
}

TEST(NoiseChannel, LatticeNoiseAtKnownPoints) {
  struct Case {
    float y, expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f},         // lattice points give 0
      {7.0f, 0.0f},         //
      {1.5f, -0.0839842f},  // 0.25 (G[P[1]] - G[P[2]])
      {0.75f, 0.1053771f},  //
      {-1.5f, 1.2773445f},  // index -1 wraps to 255; -1.5 G[P[0]]
      {100.25f, 0.0133668f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_NEAR(AnimationChannel_float_MaxNoise_float::noise(c.y), c.expected, 1e-6f);
  }
}

TEST(NoiseChannel, ValueScalesShiftsAndSeedsTheNoise) {
  // t = 1/16: x = 1.5 with frequency 1; seed 0 adds P[0] = 0.
  auto c = noise(0, 1.0f, 2.0f, 10.0f, 1.0f, false);
  EXPECT_NEAR(c->value(0.0625f), 10.0f + 2.0f * -0.0839842f, 1e-5f);
  // Negative times truncate toward zero: x = -1.5.
  EXPECT_NEAR(c->value(-0.0625f), 10.0f + 2.0f * 1.2773445f, 1e-5f);
  // Only the seed's low 8 bits count; seed 1 shifts x by P[1] = 158.
  auto wide = noise(0x100, 1.0f, 2.0f, 10.0f, 1.0f, false);
  EXPECT_EQ(wide->value(0.0625f), c->value(0.0625f));
  auto seeded = noise(1, 1.0f, 1.0f, 0.0f, 1.0f, false);
  EXPECT_NEAR(seeded->value(0.0625f), AnimationChannel_float_MaxNoise_float::noise(159.5f), 1e-6f);
  // At x an exact integer only the offset is left.
  EXPECT_EQ(c->value(0.0f), 10.0f);
}

TEST(NoiseChannel, FractalSumsSixOctavesWithRoughnessWeights) {
  auto rough0 = noise(0, 1.0f, 1.0f, 0.0f, 0.0f, true);
  const float expectedWeights[] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(rough0->weights[k], expectedWeights[k], 1e-7f);
  auto rough2 = noise(0, 1.0f, 1.0f, 0.0f, 2.0f, true);
  EXPECT_NEAR(rough2->weights[5], 32.0f, 1e-4f);
  // t = 1/32: x = 0.75; the octaves at 3x and beyond are lattice points.
  const float n1 = AnimationChannel_float_MaxNoise_float::noise(0.75f);
  const float n2 = AnimationChannel_float_MaxNoise_float::noise(1.5f);
  EXPECT_NEAR(rough0->value(0.03125f), n1 + 0.5f * n2, 1e-6f);
  EXPECT_NEAR(rough2->value(0.03125f), n1 + 2.0f * n2, 1e-6f);
  // Without the flag the weights are ignored.
  auto plain = noise(0, 1.0f, 1.0f, 0.0f, 2.0f, false);
  EXPECT_NEAR(plain->value(0.03125f), n1, 1e-6f);
}

TEST(NoiseChannel, EditsStatesCopiesAndWhatItDoesNotProvide) {
  auto c = noise(3, 0.5f, 2.0f, 1.0f, 0.5f, true);
  const float before = c->value(0.3f);
  c->addToValues(4.0f);
  EXPECT_NEAR(c->value(0.3f), before + 4.0f, 1e-5f);
  EXPECT_EQ(c->strength, 2.0f);
  c->multiplyValues(3.0f);
  EXPECT_EQ(c->strength, 6.0f);
  EXPECT_EQ(c->offset, 15.0f);
  std::unique_ptr<Jy::AnimationChannel_float> copy(c->clone());
  auto& n = static_cast<AnimationChannel_float_MaxNoise_float&>(*copy);
  EXPECT_EQ(n.unused[3], 4u);
  EXPECT_EQ(n.value(0.3f), c->value(0.3f));

  float states[3] = {};
  Jy::Pointer a(&states[0]);
  c->getState(0.3f, a);
  Jy::Pointer b(&states[1]);
  c->getState(0.7f, b);
  Jy::Pointer out(&states[2]);
  Jy::ConstPointer ra(&states[0]);
  Jy::ConstPointer rb(&states[1]);
  c->interpolateState(out, 0.25f, ra, rb);
  EXPECT_NEAR(states[2], 0.75f * c->value(0.3f) + 0.25f * c->value(0.7f), 1e-5f);

  SceneTest::RecordingAnimatable target;
  Jy::Fp::AnimationBlender blender;
  EXPECT_FATAL(c->regTo(blender, target, 0));
  Jy::ConstPointer r(&states[0]);
  EXPECT_FATAL(c->valueState(r));
}

TEST(NoiseChannel, AShortParameterBlockReadsZerosButTheFlagMustBeThere) {
  // The nine words end early: the fractal byte is then missing too.
  Bytes shortBody;
  shortBody.u32(0).f32(1.0f);
  Bytes bytes = record(0x3008, shortBody);
  Jy::MemoryInputStream stream(bytes.data.data(), static_cast<std::int32_t>(bytes.data.size()));
  EXPECT_TRUE(SceneTest::refused(stream));
}

}  // namespace
