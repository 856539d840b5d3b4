// The constant, linear, list, Bezier and flag-list channels: values at and
// between keys, the full and forward key searches and their cache, states,
// blending, copies, value edits and the flag list's cut.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/AnimationBlender.h"
#include "jy/scene/ScalarChannels.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/jy/scene/ChannelBytes.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jya/JyaWriter.h"

namespace {

using Jy::AnimationChannel_float;
using Jy::AnimationChannel_float_float;
using Jy::ConstPointer;
using Jy::Pointer;
using SceneTest::RecordingAnimatable;
using SceneTest::SetCall;

// The stored record form: the type id as four little-endian bytes, then the body as written.
std::vector<std::uint8_t> recordBytes(const JyaWriter::ChannelRecord& record) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(record.typeId >> (8 * i)));
  for (std::uint8_t b : record.body) bytes.push_back(b);
  return bytes;
}

// A channel read from its stored record, which must be read exactly.
template <class Kind>
std::unique_ptr<Kind> make(const JyaWriter::ChannelRecord& record) {
  const std::vector<std::uint8_t> bytes = recordBytes(record);
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  AnimationChannel_float* channel = nullptr;
  // ecreateStored reads the id and builds the matching channel; the position check then shows the
  // body was consumed to its last byte, no more and no less.
  EXPECT_TRUE(AnimationChannel_float::ecreateStored(stream, channel));
  EXPECT_EQ(stream.getPosition(), static_cast<std::int64_t>(bytes.size()));
  // A channel of another kind gives null here, which the check reports; otherwise the returned
  // pointer owns the channel.
  auto* kind = dynamic_cast<Kind*>(channel);
  EXPECT_NE(kind, nullptr);
  return std::unique_ptr<Kind>(kind);
}

float setToValue(const AnimationChannel_float_float& c, float t) {
  // The cache starts at a junk value, since a full search must not depend on it.
  std::int32_t cache = 12345;
  Pointer p(&cache);
  return c.setToAndValue(t, p);
}

struct TimeAndValue {
  float t;
  float value;
};

// Three paths must agree for each time: value, the full cached search, and apply, which makes
// exactly one scalar call on slot 6.
void expectValues(const AnimationChannel_float_float& c, const std::vector<TimeAndValue>& cases) {
  for (const TimeAndValue& tv : cases) {
    SCOPED_TRACE(tv.t);
    EXPECT_EQ(c.value(tv.t), tv.value);
    EXPECT_EQ(setToValue(c, tv.t), tv.value);
    RecordingAnimatable target;
    c.apply(tv.t, target, 6);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0], (SetCall{SetCall::scalar, 6, {tv.value}}));
  }
}

// ---------------------------------------------------------------- values

TEST(ScalarChannels, ConstantHasOneValueEverywhere) {
  auto c = make<Jy::AnimationChannel_float_Constant_float>(JyaWriter::constantFloat(-2.5f));
  expectValues(*c, {{-1e9f, -2.5f}, {0.0f, -2.5f}, {7.0f, -2.5f}});
}

TEST(ScalarChannels, LinearInterpolatesBetweenKeysAndHoldsTheEnds) {
  auto c = make<Jy::AnimationChannel_float_Linear_float>(
      JyaWriter::linearFloat({{0.0f, 0.0f}, {1.0f, 10.0f}, {3.0f, 30.0f}, {4.0f, -2.0f}}));
  // At 3.5 the mix is half of 30 and half of -2, so 14; times outside the keys hold the end
  // values.
  expectValues(*c, {{-1.0f, 0.0f},
                    {0.0f, 0.0f},
                    {0.5f, 5.0f},
                    {1.0f, 10.0f},
                    {2.0f, 20.0f},
                    {3.0f, 30.0f},
                    {3.5f, 14.0f},
                    {4.0f, -2.0f},
                    {100.0f, -2.0f}});
  // The mix is (1 - u) a + u b with u from the key times, to the bit.
  const float t = 0.3f;
  // u is (t - t0) / (t1 - t0); the channel's result must match this very formula bit for bit, not
  // only within rounding.
  const float u = (t - 0.0f) / (1.0f - 0.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c->value(t)),
            std::bit_cast<std::uint32_t>((1.0f - u) * 0.0f + u * 10.0f));
}

TEST(ScalarChannels, ListStepsToTheKeyInForce) {
  auto c = make<Jy::AnimationChannel_float_List_float>(
      JyaWriter::listFloat({{0.0f, 1.0f}, {1.0f, 2.0f}, {3.0f, 3.0f}}));
  // A list holds the last key whose time is at or before t, and the first key before the first
  // time.
  expectValues(
      *c,
      {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.99f, 1.0f}, {1.0f, 2.0f}, {2.99f, 2.0f}, {3.0f, 3.0f}, {9.0f, 3.0f}});
}

TEST(ScalarChannels, FlagListStepsAndReadsAnyNonzeroByteAsTrue) {
  // The third key is stored as byte 7 and reads as true.
  auto c = make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool({{1.0f, 1}, {2.0f, 0}, {4.0f, 7}}));
  struct Case {
    float t;
    bool value;
  };
  for (const Case& k : {Case{0.0f, true}, Case{1.0f, true}, Case{1.5f, true}, Case{2.0f, false},
                        Case{3.99f, false}, Case{4.0f, true}, Case{50.0f, true}}) {
    SCOPED_TRACE(k.t);
    EXPECT_EQ(c->value(k.t), k.value);
    RecordingAnimatable target;
    c->apply(k.t, target, 16);
    std::int32_t unusedCache = 0;
    Pointer cache(&unusedCache);
    c->setToAndApply(k.t, target, 16, cache);
    c->forwardToAndApply(k.t, target, 16, cache);
    // The flag list keeps no cache, so neither search moves the pointer.
    EXPECT_EQ(cache.p, reinterpret_cast<unsigned char*>(&unusedCache)) << "no cache bytes";
    ASSERT_EQ(target.calls.size(), 3u);
    for (const SetCall& call : target.calls)
      EXPECT_EQ(call, (SetCall{SetCall::flag, 16, {k.value ? 1.0f : 0.0f}}));
  }
}

// Each scalar kind has a 4-byte state; only the Bezier keeps a cache, its 4-byte segment position.
TEST(ScalarChannels, StateAndCacheSizes) {
  struct Case {
    std::unique_ptr<AnimationChannel_float> channel;
    int state;
    int cache;
  };
  Case cases[] = {
      {make<Jy::AnimationChannel_float_Constant_float>(JyaWriter::constantFloat(1)), 4, 0},
      {make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 1}})), 4, 0},
      {make<Jy::AnimationChannel_float_List_float>(JyaWriter::listFloat({{0, 1}})), 4, 0},
      {make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({{0, 1, 0, 0, 0, 1, 0, 0}})), 4,
       4},
      {make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool({{0, 1}})), 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel->typeInfo().name());
    EXPECT_EQ(c.channel->stateSize(), c.state);
    EXPECT_EQ(c.channel->cacheSize(), c.cache);
  }
}

// ---------------------------------------------------------------- Bezier

// The curve solve as written down for the stored data, kept apart from the
// engine's: 20 bisection steps, the value at the last s tried.
float referenceSolve(const JyaWriter::BezierSegment& g, float t) {
  // Bisection on time(s) - t over s in [0, 1], with time(s) = start + c1 s + c2 s^2 + c3 s^3. fLo
  // keeps the sign at lo; a midpoint of the same sign moves lo up, otherwise hi comes down.
  float lo = 0.0f;
  float hi = 1.0f;
  float fLo = g.start - t;
  float s = 0.0f;
  for (int i = 0; i < 20; ++i) {
    s = (lo + hi) * 0.5f;
    const float sq = s * s;
    // The grouping of terms matters: results are compared bit for bit, so float rounding must
    // follow the same order.
    const float f = (g.c3 * s + g.c2) * sq + (g.c1 * s + (g.start - t));
    // A midpoint where f is exactly 0 moves hi, so once the root is hit every later midpoint lies
    // below it.
    if (f * fLo > 0.0f) {
      lo = s;
      fLo = f;
    } else {
      hi = s;
    }
  }
  const float sq = s * s;
  // value(s) = d0 + d1 s + d2 s^2 + d3 s^3 at the last midpoint tried, not at the centre of the
  // final interval.
  return (g.d3 * s + g.d2) * sq + (g.d1 * s + g.d0);
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(BezierChannel, SolvesToTheLastBisectionStepNotTheIntervalMiddle) {
  // time(s) = 2 + 2s, value(s) = 1 + 4s. At t = 3 the root is s = 0.5
  // exactly; the first step lands on it, every later step approaches it from
  // below, and the value is taken at the last one: s = 0.5 - 2^-20.
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({{2, 2, 0, 0, 1, 4, 0, 0}}));
  // The last midpoint is 0.5 - 2^-20, so the value is 1 + 4 (0.5 - 2^-20) = 3 - 2^-18.
  EXPECT_EQ(bits(c->value(3.0f)), bits(3.0f - std::ldexp(1.0f, -18)));
}

TEST(BezierChannel, ValuesMatchTheStoredCurveToTheBit) {
  // Three segments whose control points join, starting at times 0, 1.2 and 3.
  const std::vector<JyaWriter::BezierSegment> segments = {
      JyaWriter::bezierFromControlPoints({0.0f, 0.0f}, {0.4f, 3.0f}, {0.8f, -1.0f}, {1.2f, 2.0f}),
      JyaWriter::bezierFromControlPoints({1.2f, 2.0f}, {1.5f, 5.0f}, {2.5f, 5.0f}, {3.0f, 0.25f}),
      JyaWriter::bezierFromControlPoints({3.0f, 0.25f}, {3.1f, 0.0f}, {3.3f, 9.0f}, {4.0f, 1.0f}),
  };
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat(segments));
  for (int i = 0; i <= 400; ++i) {
    const float t = static_cast<float>(i) * 0.01f;
    int segment = 0;
    while (segment + 1 < 3 && t >= segments[segment + 1].start) ++segment;
    // The curve ends at time(1) = start + c1 + c2 + c3 of the last segment; times from there on
    // are held rather than solved, so they are skipped.
    const float end = (segments[2].start + segments[2].c1) + (segments[2].c2 + segments[2].c3);
    if (t >= end) continue;
    SCOPED_TRACE(t);
    EXPECT_EQ(bits(c->value(t)), bits(referenceSolve(segments[segment], t)));
    EXPECT_EQ(bits(setToValue(*c, t)), bits(referenceSolve(segments[segment], t)));
  }
  // The control points are met at the ends of each segment, near enough.
  EXPECT_NEAR(c->value(1.2f), 2.0f, 1e-4f);
  EXPECT_NEAR(c->value(2.9999f), 0.25f, 1e-2f);
}

TEST(BezierChannel, BeforeTheCurveAndPastItsEnd) {
  const JyaWriter::BezierSegment first{1, 1, 0, 0, 5, 1, 0, 0};
  const JyaWriter::BezierSegment last{2, 1, 0.5f, 0.5f, 10, 1, 2, 4};  // ends at 4, end value 17
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({first, last}));
  // Before the first start the first segment's d0 holds; from the end time on the last end value
  // holds.
  EXPECT_EQ(c->value(0.5f), 5.0f);
  EXPECT_EQ(c->value(4.0f), 17.0f);
  EXPECT_EQ(c->value(1e6f), 17.0f);
  EXPECT_EQ(setToValue(*c, 4.0f), 17.0f);
  // Between the start and the end of the last segment it is solved inside it.
  EXPECT_EQ(bits(c->value(3.0f)), bits(referenceSolve(last, 3.0f)));
  EXPECT_EQ(bits(c->value(3.999f)), bits(referenceSolve(last, 3.999f)));

  // The blend paths use the same rules.
  Jy::Fp::AnimationBlender blender;
  RecordingAnimatable target;
  const int entry = c->regTo(blender, target, 2);
  std::int32_t cache = 0;
  Pointer p(&cache);
  c->setToAndBlend(4.0f, blender, entry, 0.5f, p);
  // The cache records 2, one past the last segment index, for a time at or past the end.
  EXPECT_EQ(cache, 2) << "past the end is position n";
  Pointer q(&cache);
  c->forwardToAndBlend(9.0f, blender, entry, 0.25f, q);
  // Both calls see the end value: 17 * 0.5 + 17 * 0.25 = 12.75, with weight 0.75.
  EXPECT_EQ(blender.floatEntries.items[entry].sum, 17.0f * 0.5f + 17.0f * 0.25f);
  EXPECT_EQ(blender.floatEntries.items[entry].weightSum, 0.75f);
}

TEST(BezierChannel, ForwardSearchKeepsTheExactEndInsideTheLastSegment) {
  // time(s) = 2s and value(s) = s.
  const JyaWriter::BezierSegment only{0, 2, 0, 0, 0, 1, 0, 0};  // ends at 2, end value 1
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({only}));
  std::int32_t cache = -1;
  Pointer p(&cache);
  // The forward search counts exactly 2.0 as inside segment 0 and solves it; bisection never
  // reaches s = 1, so the value falls just short of 1.
  const float atEnd = c->forwardToAndValue(2.0f, p);
  EXPECT_EQ(cache, 0);
  EXPECT_EQ(bits(atEnd), bits(referenceSolve(only, 2.0f)));
  EXPECT_NE(atEnd, 1.0f);
  Pointer q(&cache);
  // A time beyond the end moves the position to 1, one past the last segment, and holds the end
  // value.
  EXPECT_EQ(c->forwardToAndValue(2.5f, q), 1.0f);
  EXPECT_EQ(cache, 1);
  // The full search puts the exact end past the curve.
  EXPECT_EQ(setToValue(*c, 2.0f), 1.0f);
}

TEST(BezierChannel, CacheHoldsTheSegmentPositionAndTheForwardSearchFollowsTime) {
  std::vector<JyaWriter::BezierSegment> segments;
  for (int i = 0; i < 8; ++i) {
    const float s = static_cast<float>(i);
    // Segment i starts at time i, lasts 1 and runs i^2 + (2i + 1)s, meeting (i + 1)^2 at its end,
    // so the curve is continuous.
    segments.push_back({s, 1, 0, 0, s * s, 2 * s + 1, 0, 0});
  }
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat(segments));
  struct Case {
    float t;
    std::int32_t position;
  };
  // Positions: -1 before the first segment, the segment index inside, and 8, the segment count,
  // from the end time on.
  for (const Case& k : {Case{-0.5f, -1}, Case{0.0f, 0}, Case{3.0f, 3}, Case{3.5f, 3}, Case{7.2f, 7},
                        Case{8.0f, 8}, Case{20.0f, 8}}) {
    SCOPED_TRACE(k.t);
    std::int32_t cache = 99;
    Pointer p(&cache);
    c->setToAndValue(k.t, p);
    EXPECT_EQ(cache, k.position);
    // The full search consumes exactly the 4 cache bytes.
    EXPECT_EQ(p.p, reinterpret_cast<unsigned char*>(&cache) + 4);
  }
  // Stepping forward through every segment gives what a fresh search gives.
  std::int32_t cache = 0;
  {
    Pointer p(&cache);
    // The cache starts from a full search before the curve, then steps forward by 0.1.
    c->setToAndValue(-1.0f, p);
  }
  for (int i = 0; i <= 90; ++i) {
    const float t = -1.0f + static_cast<float>(i) * 0.1f;
    if (t == 8.0f) continue;  // the exact end differs by design
    SCOPED_TRACE(t);
    Pointer p(&cache);
    const float forward = c->forwardToAndValue(t, p);
    std::int32_t fresh = 0;
    Pointer f(&fresh);
    const float full = c->setToAndValue(t, f);
    // The forward position and value must match a fresh full search at every step.
    EXPECT_EQ(cache, fresh);
    EXPECT_EQ(bits(forward), bits(full));
  }
}

TEST(BezierChannel, AForwardStepAfterAFullSearchMatchesAFullSearchThere) {
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat(
      {{0, 1, 0, 0, 0, 1, 0, 0}, {1, 1, 0.5f, -0.5f, 1, 2, 0, 0}, {2, 2, 0, 0, 3, -1, 0, 0}}));
  // Each pair starts from a full search at from and moves forward to to; pairs where to is below
  // from are skipped, as the forward search only goes ahead.
  for (float from : {-1.0f, 0.2f, 1.0f, 2.5f}) {
    for (float to : {from, from + 0.3f, from + 1.7f, 3.99f, 4.0f, 5.0f}) {
      if (to < from) continue;
      std::int32_t cache = 0;
      Pointer p(&cache);
      c->setToAndValue(from, p);
      Pointer q(&cache);
      const float forward = c->forwardToAndValue(to, q);
      if (to == 4.0f) continue;  // the exact end differs by design
      EXPECT_EQ(bits(forward), bits(setToValue(*c, to))) << from << " -> " << to;
    }
  }
}

TEST(BezierChannel, ARecordedPositionOutsideTheSegmentsIsTakenAsTheNearest) {
  auto c = make<Jy::AnimationChannel_float_Bezier_float>(
      JyaWriter::bezierFloat({{0, 1, 0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 1, 0, 0}}));
  // Recorded positions below and beyond the two segments; the forward search must bring them back
  // to segment 1 or the past-the-end position 2, with a finite value.
  for (std::int32_t junk : {-1000, -2, 2, 3, 1 << 30}) {
    std::int32_t cache = junk;
    Pointer p(&cache);
    const float v = c->forwardToAndValue(1.5f, p);
    EXPECT_GE(cache, 1);
    EXPECT_LE(cache, 2);
    EXPECT_TRUE(std::isfinite(v));
  }
}

// ---------------------------------------------------------------- states

TEST(ScalarChannels, StatesHoldValuesAndMixLinearly) {
  // Key values 0 and 100 at times 0 and 10, so the state at 2 is 20 and at 6 is 60.
  auto linear = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 0}, {10, 100}}));
  std::uint8_t a[4];
  std::uint8_t b[4];
  std::uint8_t out[4];
  Pointer pa(a);
  Pointer pb(b);
  linear->getState(2.0f, pa);
  linear->getState(6.0f, pb);
  EXPECT_EQ(pa.p, a + 4);
  ConstPointer ra(a);
  ConstPointer rb(b);
  Pointer po(out);
  // A weight of 0.25 gives 0.75 * 20 + 0.25 * 60 = 30; each pointer moves past its 4-byte state.
  linear->interpolateState(po, 0.25f, ra, rb);
  EXPECT_EQ(ra.p, a + 4);
  EXPECT_EQ(rb.p, b + 4);
  EXPECT_EQ(po.p, out + 4);
  ConstPointer ro(out);
  EXPECT_EQ(linear->valueState(ro), 0.75f * 20.0f + 0.25f * 60.0f);
  RecordingAnimatable target;
  ConstPointer rs(out);
  linear->applyState(rs, target, 3);
  EXPECT_EQ(target.calls.at(0), (SetCall{SetCall::scalar, 3, {30.0f}}));
}

TEST(ScalarChannels, FlagStatesTakeTheSecondWhateverTheWeight) {
  auto flags = make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool({{0, 0}, {5, 1}}));
  // Flag states are 32-bit integers, 0 or 1, preset to -7 to show they are overwritten.
  std::int32_t a = -7;
  std::int32_t b = -7;
  Pointer pa(&a);
  Pointer pb(&b);
  flags->getState(1.0f, pa);
  flags->getState(6.0f, pb);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  for (float w : {0.0f, 0.3f, 1.0f}) {
    for (bool swap : {false, true}) {
      std::int32_t out = -7;
      Pointer po(&out);
      ConstPointer ra(swap ? &b : &a);
      ConstPointer rb(swap ? &a : &b);
      // Whatever the weight, even 0, the result is the second state; swapping the inputs swaps the
      // result.
      flags->interpolateState(po, w, ra, rb);
      EXPECT_EQ(out, swap ? 0 : 1) << w;
      EXPECT_EQ(ra.p, reinterpret_cast<const unsigned char*>(swap ? &b : &a) + 4);
    }
  }
  RecordingAnimatable target;
  ConstPointer rs(&b);
  flags->applyState(rs, target, 16);
  EXPECT_EQ(target.calls.at(0), (SetCall{SetCall::flag, 16, {1.0f}}));
}

TEST(ScalarChannels, ListStatesApplyButCannotBeReadAsAValue) {
  auto list = make<Jy::AnimationChannel_float_List_float>(JyaWriter::listFloat({{0, 4}}));
  float state = 0;
  Pointer p(&state);
  list->getState(0.0f, p);
  EXPECT_EQ(state, 4.0f);
  ConstPointer r(&state);
  // A list's state can be applied but valueState is fatal for it.
  EXPECT_FATAL(list->valueState(r));
}

// ---------------------------------------------------------------- blending

TEST(ScalarChannels, BlendingAddsWeightedValuesToOneFloatEntry) {
  auto constant = make<Jy::AnimationChannel_float_Constant_float>(JyaWriter::constantFloat(3.0f));
  auto linear = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 0}, {1, 10}}));
  auto flags = make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool({{0, 0}, {1, 1}}));
  Jy::Fp::AnimationBlender blender;
  RecordingAnimatable target;
  // Registration goes by animatable and slot: the constant and linear channels on slot 1 share one
  // float entry, the flags on slot 2 get another.
  const int e1 = constant->regTo(blender, target, 1);
  const int e2 = linear->regTo(blender, target, 1);
  const int e3 = flags->regTo(blender, target, 2);
  EXPECT_EQ(e1, e2) << "same animatable and slot";
  EXPECT_NE(e1, e3);
  EXPECT_EQ(blender.floatEntries.count, 2);
  std::int32_t cache = 0;
  Pointer p(&cache);
  // One pointer serves all four calls, since none of these kinds reads or writes cache bytes.
  constant->setToAndBlend(0.5f, blender, e1, 0.5f, p);
  linear->forwardToAndBlend(0.5f, blender, e2, 0.25f, p);
  flags->setToAndBlend(0.5f, blender, e3, 2.0f, p);
  flags->forwardToAndBlend(1.0f, blender, e3, 3.0f, p);
  EXPECT_EQ(p.p, reinterpret_cast<unsigned char*>(&cache)) << "none of these keeps a cache";
  // The constant gives 3 * 0.5 and the linear value 5 at time 0.5 gives 5 * 0.25, so 1.5 + 1.25
  // with weights 0.75.
  EXPECT_EQ(blender.floatEntries.items[e1].sum, 1.5f + 1.25f);
  EXPECT_EQ(blender.floatEntries.items[e1].weightSum, 0.75f);
  // The flags blend as 0 and 1: 0 * 2 + 1 * 3 = 3 with weight 5, and blending sets nothing on the
  // target.
  EXPECT_EQ(blender.floatEntries.items[e3].sum, 3.0f);
  EXPECT_EQ(blender.floatEntries.items[e3].weightSum, 5.0f);
  EXPECT_TRUE(target.calls.empty());
}

// ---------------------------------------------------------------- edits

TEST(ScalarChannels, ClonesAreDeepAndUncounted) {
  auto linear = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 1}, {1, 2}}));
  std::unique_ptr<AnimationChannel_float> copy(linear->clone());
  // Changing the original after cloning leaves the copy's keys as they were, so the key array is
  // not shared.
  linear->addToValues(10.0f);
  auto& c = dynamic_cast<Jy::AnimationChannel_float_float&>(*copy);
  EXPECT_EQ(c.value(0.0f), 1.0f);
  EXPECT_EQ(linear->value(0.0f), 11.0f);
  // A clone starts with no references and the same type info as its source.
  EXPECT_EQ(copy->referenceCount, 0);
  EXPECT_EQ(&copy->typeInfo(), &linear->typeInfo());

  auto bezier =
      make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({{0, 1, 0, 0, 1, 1, 0, 0}}));
  std::unique_ptr<AnimationChannel_float> bezierCopy(bezier->clone());
  bezier->multiplyValues(0.0f);
  // The copy still holds its end value 1 + 1 = 2 past the end, though the source was multiplied by
  // 0.
  EXPECT_EQ(dynamic_cast<Jy::AnimationChannel_float_float&>(*bezierCopy).value(5.0f), 2.0f);

  auto flags = make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool({{0, 1}}));
  // The flag list cannot be cloned.
  EXPECT_FATAL(flags->clone());
}

TEST(ScalarChannels, AddAndMultiplyChangeTheStoredValues) {
  auto constant = make<Jy::AnimationChannel_float_Constant_float>(JyaWriter::constantFloat(2.0f));
  auto list = make<Jy::AnimationChannel_float_List_float>(JyaWriter::listFloat({{0, 1}, {1, 3}}));
  auto bezier =
      make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({{0, 1, 0, 0, 1, 2, 3, 4}}));
  for (AnimationChannel_float_float* c :
       std::vector<AnimationChannel_float_float*>{constant.get(), list.get(), bezier.get()}) {
    // Add first, then multiply: the constant becomes (2 + 1) * 2 = 6, the list values 1 and 3
    // become 4 and 8.
    c->addToValues(1.0f);
    c->multiplyValues(2.0f);
  }
  EXPECT_EQ(constant->value(0), 6.0f);
  EXPECT_EQ(list->value(0), 4.0f);
  EXPECT_EQ(list->value(1), 8.0f);
  // Only d0 takes the addition; all four value coefficients the product.
  const Jy::BezierSegmentChannel_float& s = bezier->segments.keys[0];
  EXPECT_EQ(s.d0, 4.0f);
  EXPECT_EQ(s.d1, 4.0f);
  EXPECT_EQ(s.d2, 6.0f);
  EXPECT_EQ(s.d3, 8.0f);
  // Past the end the value is d0 + d1 + d2 + d3 = 4 + 4 + 6 + 8 = 22.
  EXPECT_EQ(bezier->value(1.0f), 22.0f);
}

// One cut: the stored keys, the interval from and to, and the keys expected after cutting.
struct CutCase {
  const char* name;
  std::vector<JyaWriter::TimeFlag> keys;
  float from;
  float to;
  std::vector<Jy::TimeFlagKey> expected;
};

TEST(FlagListChannel, CutKeepsTheIntervalAndTheFlagInForceAtItsStart) {
  const std::vector<CutCase> cases = {
      {"keys inside stay, the flag in force at from is added",
       {{0, 1}, {1, 0}, {2, 1}, {3, 0}},
       1.5f,
       2.5f,
       {{1.5f, false}, {2, true}}},
      {"a key exactly at from needs no added key",
       {{0, 1}, {1, 0}, {2, 1}},
       1.0f,
       2.0f,
       {{1, false}, {2, true}}},
      {"no added key when the flag does not change", {{0, 1}, {1, 1}, {2, 0}}, 0.5f, 1.5f, {{1, true}}},
      {"the upper end has a tolerance", {{0, 1}, {2.00005f, 0}}, 1.0f, 2.0f, {{1, true}, {2.00005f, false}}},
      {"within the tolerance after from no key is added",
       {{0, 1}, {1.00005f, 0}},
       1.0f,
       2.0f,
       {{1.00005f, false}}},
      {"all keys before: one key with the last flag", {{0, 0}, {1, 1}}, 5.0f, 6.0f, {{5, true}}},
      {"all keys after: one key with the first flag", {{7, 0}, {8, 1}}, 1.0f, 2.0f, {{1, false}}},
      {"the first key never gets an added key", {{2, 1}, {3, 0}}, 1.0f, 2.5f, {{2, true}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto flags = make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool(c.keys));
    // Keys inside the interval, or within a small tolerance past to, stay; a key at from carrying
    // the flag in force there is added only when an earlier key sets it, it differs from the next
    // kept flag and no kept key lies at or just after from; an interval with no keys left becomes
    // one key at from.
    flags->cut(c.from, c.to);
    ASSERT_EQ(flags->keys.count, static_cast<std::int32_t>(c.expected.size()));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(flags->keys.keys[i].time, c.expected[i].time) << i;
      EXPECT_EQ(flags->keys.keys[i].value, c.expected[i].value) << i;
    }
  }
  // Cut does nothing to the other kinds.
  auto linear = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 1}, {10, 2}}));
  // Only the flag list cuts; a linear channel keeps both keys.
  linear->cut(2, 3);
  EXPECT_EQ(linear->keys.count, 2);
}

// ---------------------------------------------------------------- loading

TEST(ScalarChannels, KeylessChannelsEvaluateToZero) {
  auto linear = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({}));
  // This raw list count is read as no keys at all.
  auto list = make<Jy::AnimationChannel_float_List_float>(JyaWriter::raw(0x3007, {0xFB, 0xFF, 0xFF, 0xFF}));
  auto bezier = make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({}));
  auto flags = make<Jy::AnimationChannel_float_List_bool>(JyaWriter::listBool({}));
  EXPECT_EQ(linear->value(1), 0.0f);
  EXPECT_EQ(list->keys.count, 0);
  EXPECT_EQ(list->value(1), 0.0f);
  EXPECT_EQ(bezier->value(1), 0.0f);
  std::int32_t cache = 5;
  Pointer p(&cache);
  // A keyless Bezier forward search records -1, the before-the-curve position.
  EXPECT_EQ(bezier->forwardToAndValue(1, p), 0.0f);
  EXPECT_EQ(cache, -1);
  EXPECT_FALSE(flags->value(1));
  flags->cut(1, 2);
  // Cutting an empty flag list still leaves one key.
  EXPECT_EQ(flags->keys.count, 1);
}

TEST(ScalarChannels, NaNTimesNeitherHangNorReadOutsideTheKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto one = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 4}}));
  // A single key answers its value even at a NaN time.
  EXPECT_EQ(one->value(nan), 4.0f);
  auto nanKey = make<Jy::AnimationChannel_float_List_float>(JyaWriter::listFloat({{nan, 4}}));
  EXPECT_EQ(nanKey->value(1.0f), 4.0f);
  auto bezier =
      make<Jy::AnimationChannel_float_Bezier_float>(JyaWriter::bezierFloat({{nan, 1, 0, 0, 1, 1, 0, 0}}));
  std::int32_t cache = 0;
  Pointer p(&cache);
  (void)bezier->setToAndValue(1.0f, p);
  // With a NaN start time the recorded position stays among -1, 0 and 1.
  EXPECT_GE(cache, -1);
  EXPECT_LE(cache, 1);
  auto many = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 1}, {1, 2}, {2, 3}}));
  // With several keys a NaN time gives a NaN value but still returns.
  EXPECT_TRUE(std::isnan(many->value(nan)));
}

std::vector<std::uint8_t> oneSegmentOneByteShort() {
  // A count of 1 followed by 31 bytes, one short of a segment's eight floats.
  std::vector<std::uint8_t> body(4 + 31, 0);
  body[0] = 1;
  return body;
}

TEST(ScalarChannels, KeyCountsBeyondTheDataAreRefused) {
  // Counts that promise more keys than the stream holds, down to one byte
  // short, fail before anything is allocated for them.
  struct Case {
    const char* name;
    JyaWriter::ChannelRecord record;
  };
  // Each count exceeds the bytes that follow, down to a single byte, so each record must be
  // refused.
  const std::vector<Case> cases = {
      {"huge linear count", JyaWriter::linearFloatWithCount(0x7FFFFFFF, {{0, 1}})},
      {"one key more than stored", JyaWriter::linearFloatWithCount(3, {{0, 1}, {1, 2}})},
      {"huge Bezier count", JyaWriter::raw(0x3004, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"Bezier one byte short", JyaWriter::raw(0x3004, oneSegmentOneByteShort())},
      {"flag list count over the data", JyaWriter::raw(0x3061, {0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = recordBytes(c.record);
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_TRUE(SceneTest::refused(stream));
  }
}

TEST(ScalarChannels, ReloadingReusesTheKeyArrayOfTheSameCount) {
  auto c = make<Jy::AnimationChannel_float_Linear_float>(JyaWriter::linearFloat({{0, 1}, {1, 2}}));
  // Loading a body with the same key count refills the existing key array in place; a different
  // count gives an array of the new size.
  const Jy::TimeValueKey_float* before = c->keys.keys;
  const std::vector<std::uint8_t> body = JyaWriter::linearFloat({{0, 5}, {1, 6}}).body;
  Jy::MemoryInputStream same(body.data(), static_cast<std::int32_t>(body.size()));
  c->load(same);
  EXPECT_EQ(c->keys.keys, before);
  EXPECT_EQ(c->value(1), 6.0f);
  const std::vector<std::uint8_t> longer = JyaWriter::linearFloat({{0, 5}, {1, 6}, {2, 7}}).body;
  Jy::MemoryInputStream other(longer.data(), static_cast<std::int32_t>(longer.size()));
  c->load(other);
  EXPECT_EQ(c->keys.count, 3);
  EXPECT_EQ(c->value(2), 7.0f);
}

}  // namespace
