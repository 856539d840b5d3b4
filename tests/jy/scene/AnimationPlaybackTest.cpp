// Binding an animation to a model, playing it with an iterator (looping,
// forward steps and fresh searches), snapshot states and the blender.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "jy/scene/Animation.h"
#include "jy/scene/AnimationBlender.h"
#include "jy/scene/Model.h"
#include "jy/scene/ScalarChannels.h"
#include "jy/scene/Skeleton.h"
#include "jy/scene/Space.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jya/JyaWriter.h"

namespace {

using Jy::Fp::Animation;
using Jy::Fp::AnimationInstance;
using Jy::Fp::AnimationIterator;
using Jy::Fp::AnimationState;
using Jy::Fp::Transformable;
using JyaWriter::Node;
using SceneTest::RecordingAnimatable;
using SceneTest::SetCall;

// ---------------------------------------------------------------- binding

class BindingTest : public ::testing::Test {
 protected:
  // Builds root with three children: two transformables that share the name flap, and a joint
  // bound to index 2 of a three-joint skeleton. registerNodes then fills the model tables from
  // this hierarchy.
  void SetUp() override {
    root = new Transformable(Jy::PureString("root"));
    flapA = new Transformable(Jy::PureString("flap"));
    flapB = new Transformable(Jy::PureString("flap"));
    skeleton->setNJoints(3);
    bone = new Jy::Fp::Joint;
    bone->name.set("bone", 4);
    bone->attach(*skeleton, 2);
    model.addSpace(root);
    model.addSpace(flapA, root);
    model.addSpace(flapB, root);
    model.addSpace(bone, root);
    model.registerNodes();
    // Added after registerNodes, so the material lands after every node entry, at index 3.
    model.animatables.add(&glass);
  }

  Jy::Fp::Model model;
  Transformable* root = nullptr;
  Transformable* flapA = nullptr;
  Transformable* flapB = nullptr;
  Jy::Fp::Joint* bone = nullptr;
  Jy::SharedPointer<Jy::Fp::Skeleton> skeleton{new Jy::Fp::Skeleton};
  RecordingAnimatable glass{Jy::Animatable::categoryEffectMaterial, "glass"};
};

TEST_F(BindingTest, TheModelTablesFollowRegistration) {
  ASSERT_EQ(model.animatables.count, 4);  // three transform nodes, the joint registers none, the material
  EXPECT_EQ(model.animatables.items[0], root);
  EXPECT_EQ(model.animatables.items[2], flapB);
  EXPECT_EQ(model.animatables.items[3], &glass);
  EXPECT_EQ(model.transformables.count, 3);
  EXPECT_EQ(model.root, root);
  // With two spaces named flap, the lookup returns the first one added, flapA.
  EXPECT_EQ(&model.getSpaceByName("flap"), flapA);
  EXPECT_EQ(model.findSpaceByName("nothing"), nullptr);
  // findSpaceByName returns null for an unknown name, but getSpaceByName treats it as fatal.
  EXPECT_FATAL(model.getSpaceByName("nothing"));
}

TEST_F(BindingTest, NodesBindByIndexOrByCategoryAndName) {
  JyaWriter::Animation a;
  a.length = 10;
  a.rate = 2;
  a.loop = true;
  // Eight nodes give six bindings. The flap node binds twice, while the space-category glass, the
  // unknown nobody and the channel-less index 3 bind nothing.
  a.nodes = {
      Node::byIndex(0, 1, JyaWriter::constantFloat(1)),
      Node::byName(JyaWriter::categorySpace, "flap", 16, JyaWriter::constantFloat(2)),
      Node::byName(JyaWriter::categorySpace, "bone", 0, JyaWriter::constantFloat(3)),
      Node::byName(JyaWriter::categorySpace, "bone", 5, JyaWriter::constantFloat(4)),
      Node::byName(JyaWriter::categoryEffectMaterial, "glass", 2, JyaWriter::constantFloat(5)),
      Node::byName(JyaWriter::categorySpace, "glass", 2, JyaWriter::constantFloat(6)),
      Node::byName(JyaWriter::categorySpace, "nobody", 0, JyaWriter::constantFloat(7)),
      Node::byIndex(3, 0, JyaWriter::noChannel()),
  };
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  AnimationInstance instance;
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  EXPECT_EQ(instance.length, 10.0f);
  EXPECT_EQ(instance.rate, 2.0f);
  // The loop flag true is stored as 1.
  EXPECT_EQ(instance.loop, 1);

  struct Expected {
    Jy::Animatable* animatable;
    int slot;
    int node;
  };
  const Expected expected[] = {
      {root, 1, 0},            // by index
      {flapA, 16, 1},          // every node of that name
      {flapB, 16, 1},          //
      {skeleton.get(), 8, 2},  // a joint forwards slot 0 to its skeleton as 4 x its index
      {bone, 5, 3},            // other slots stay on the joint
      {&glass, 2, 4},          // categories other than nodes
  };
  ASSERT_EQ(instance.nodes.count, static_cast<std::int32_t>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(instance.nodes.items[i].animatable, expected[i].animatable);
    EXPECT_EQ(instance.nodes.items[i].slot, expected[i].slot);
    EXPECT_EQ(instance.nodes.items[i].channel.get(), animation.nodes.items[expected[i].node].channel.get());
  }
  // Three references to the flap channel: the animation's own, plus one for each of the two flap
  // bindings.
  EXPECT_EQ(animation.nodes.items[1].channel->referenceCount, 3);

  // Binding again releases the previous bindings first.
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  EXPECT_EQ(instance.nodes.count, static_cast<std::int32_t>(std::size(expected)));
  // The count is still 3, so the earlier two flap bindings were released before the new two were
  // made.
  EXPECT_EQ(animation.nodes.items[1].channel->referenceCount, 3);
  // Adding binds on top.
  EXPECT_TRUE(model.addToAnimationInstance(animation, instance));
  EXPECT_EQ(instance.nodes.count, 2 * static_cast<std::int32_t>(std::size(expected)));
  // Five: the two new flap bindings add to the three kept.
  EXPECT_EQ(animation.nodes.items[1].channel->referenceCount, 5);
}

TEST_F(BindingTest, AnIndexOutsideTheModelBindsNothing) {
  // 4 is one past the last of the model's four animatables; the larger values probe indices far
  // outside the table, including one with the top bit set.
  for (std::uint32_t index : {4u, 0xFFFFFu, 0xFFFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(index);
    JyaWriter::Animation a;
    a.nodes = {Node::byIndex(index, 0, JyaWriter::constantFloat(1))};
    Animation animation;
    SceneTest::loadAnimation(animation, a);
    AnimationInstance instance;
    EXPECT_FALSE(model.createAnimationInstance(animation, instance));
    EXPECT_EQ(instance.nodes.count, 0);
    // Nor does it add to bindings made before.
    JyaWriter::Animation good;
    good.nodes = {Node::byIndex(0, 0, JyaWriter::constantFloat(1))};
    Animation first;
    SceneTest::loadAnimation(first, good);
    ASSERT_TRUE(model.createAnimationInstance(first, instance));
    ASSERT_EQ(instance.nodes.count, 1);
    // A failed add clears the instance instead of keeping the earlier binding, so the count drops
    // from 1 to 0.
    EXPECT_FALSE(model.addToAnimationInstance(animation, instance));
    EXPECT_EQ(instance.nodes.count, 0);
  }
}

// The root's slot 0 channel runs from 0 at t 0 to 8 at t 4, so the root is at x 2 at t 1 and at x
// 6 at t 3, and the children inherit this through their world matrices. The boolean on flap slot
// 16 is 1 until t 2 and 0 afterwards, so both flaps are hidden at t 3.
TEST_F(BindingTest, APlayedAnimationMovesTheModel) {
  JyaWriter::Animation a;
  a.length = 4;
  a.rate = 1;
  a.nodes = {
      Node::byName(JyaWriter::categorySpace, "root", 0, JyaWriter::linearFloat({{0, 0}, {4, 8}})),
      Node::byName(JyaWriter::categorySpace, "flap", 16, JyaWriter::listBool({{0, 1}, {2, 0}})),
  };
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  AnimationInstance instance;
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  AnimationIterator iterator;
  iterator.initialize(instance);
  // A local offset on flapA before playback shows that animating the root leaves the child's own y
  // alone: its world y stays 1.
  flapA->localMatrix.m[13] = 1.0f;
  iterator.forwardToAndApply(1.0f);
  EXPECT_EQ(flapA->worldMatrix().m[12], 2.0f);
  EXPECT_EQ(flapA->worldMatrix().m[13], 1.0f);
  EXPECT_TRUE(flapB->isVisible());
  iterator.forwardToAndApply(3.0f);
  EXPECT_EQ(flapB->worldMatrix().m[12], 6.0f);
  EXPECT_FALSE(flapA->isVisible());
  EXPECT_FALSE(flapB->isVisible());
}

// ---------------------------------------------------------------- iterator

// Records which search a step used and what its cache part held.
struct ProbeCall {
  char search;  // 's' fresh, 'f' forward
  int channel;
  float t;
  // What the probe's cache part held when the step began, logged before the probe overwrites it.
  std::int32_t cacheSeen;
};

// A channel whose value is its input time, and whose 4-byte cache part stamps the search that last
// ran: id x 100 after a fresh search, id x 100 + 1 after a forward one. The log lets tests see
// which search each step used and whether each probe got its own cache part.
class ProbeChannel : public Jy::TypeInfoableDerived<0, Jy::AnimationChannel_float_float, ProbeChannel> {
 public:
  static constexpr const char* typeInfoName = "Test::ProbeChannel";

  ProbeChannel(std::vector<ProbeCall>* log_, int id_) : log(log_), id(id_) {}

  int cacheSize() const override { return 4; }
  float value(float t) const override { return t; }
  float setToAndValue(float t, Jy::Pointer& cache) const override {
    log->push_back({'s', id, t, cache.peek<std::int32_t>()});
    cache.writeS32(id * 100);
    return t;
  }
  float forwardToAndValue(float t, Jy::Pointer& cache) const override {
    log->push_back({'f', id, t, cache.peek<std::int32_t>()});
    cache.writeS32(id * 100 + 1);
    return t;
  }
  void addToValues(float) override {}
  void multiplyValues(float) override {}

  std::vector<ProbeCall>* log;
  int id;
};

// One target carries three bindings: probe 1 on slot 0, a constant 5 on slot 1 and probe 2 on slot
// 2. Only the two probes take cache space. initialize comes after the adds so the iterator is
// sized for all three bindings.
struct IteratorRig {
  explicit IteratorRig(float length, float rate, bool loop) {
    instance.length = length;
    instance.rate = rate;
    instance.loop = loop ? 1 : 0;
    // A cacheless channel between the probes shifts nothing.
    instance.add(&target, 0, new ProbeChannel(&log, 1));
    instance.add(&target, 1, new Jy::AnimationChannel_float_Constant_float(5));
    instance.add(&target, 2, new ProbeChannel(&log, 2));
    iterator.initialize(instance);
  }
  // The search of each probe at the last step, and the time it saw.
  std::vector<ProbeCall> lastStep() const { return {log.end() - 2, log.end()}; }

  std::vector<ProbeCall> log;
  RecordingAnimatable target;
  AnimationInstance instance;
  AnimationIterator iterator;
};

// With looping on, time wraps by length / rate, as fmod does, keeping its sign. Length 10 and rate
// 2 give a period of 5, so 12.5 becomes 2.5 and the channels see 2 x 2.5 = 5, while -6 becomes -1.
// Zero length or a negative rate give local time 0; rate 0, or looping off, leave the time
// unwrapped.
TEST(AnimationIterator, LocalTimeLoopsWithTheSignOfTheTime) {
  struct Case {
    float length, rate;
    bool loop;
    float t;
    float local;
  };
  const Case cases[] = {
      {10, 1, false, 25, 25}, {10, 1, true, 25, 5},   {10, 2, true, 12.5f, 2.5f}, {10, 2, true, -1, -1},
      {10, 2, true, -6, -1},  {0, 1, true, 3, 0},     {10, -1, true, 3, 0},       {10, 2, true, 5, 0},
      {10, 0, true, 3, 3},    {10, 1, false, -3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.rate << " " << c.loop << " " << c.t);
    IteratorRig rig(c.length, c.rate, c.loop);
    rig.iterator.setToAndApply(c.t);
    // time() reports the time as given, before any wrapping.
    EXPECT_EQ(rig.iterator.time(), c.t);
    EXPECT_EQ(rig.iterator.localTime(), c.local);
    // Channels see rate x local time.
    EXPECT_EQ(rig.lastStep()[0].t, c.rate * c.local);
  }
}

TEST(AnimationIterator, ForwardStepsOnlyWhenLocalTimeAdvances) {
  IteratorRig rig(10, 1, true);
  struct Step {
    bool forwardCall;  // forwardToAndApply, else setToAndApply
    float t;
    char search;
  };
  const Step steps[] = {
      {true, 1.0f, 's'},    // the first step after initialize searches afresh
      {true, 2.0f, 'f'},    // forward
      {true, 2.0f, 's'},    // the same time again: afresh
      {true, 1.5f, 's'},    // back: afresh
      {true, 9.0f, 'f'},    //
      {true, 11.0f, 's'},   // wrapped to 1: afresh
      {true, 13.0f, 'f'},   //
      {false, 14.0f, 's'},  // a jump
      {true, 14.5f, 'f'},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.t);
    if (step.forwardCall) {
      rig.iterator.forwardToAndApply(step.t);
    } else {
      rig.iterator.setToAndApply(step.t);
    }
    const std::vector<ProbeCall> calls = rig.lastStep();
    EXPECT_EQ(calls[0].search, step.search);
    EXPECT_EQ(calls[1].search, step.search);
    // With rate 1 and length 10, each probe sees the wrapped time, such as 1 for 11.
    EXPECT_EQ(calls[0].t, std::fmod(step.t, 10.0f));
  }
  // Each probe met only its own cache part, as it left it.
  for (std::size_t i = 2; i < rig.log.size(); ++i) {
    const ProbeCall& call = rig.log[i];
    const ProbeCall& previous = rig.log[i - 2];
    ASSERT_EQ(previous.channel, call.channel);
    // For example, after a forward step probe 2 must next see 201, which also shows that the
    // constant between the probes took no cache space.
    EXPECT_EQ(call.cacheSeen, previous.channel * 100 + (previous.search == 'f' ? 1 : 0));
  }
  // The constant's values reached its slot on every step.
  int constantCalls = 0;
  // The constant writes nothing to the log, so its work is counted from the target's set calls on
  // slot 1 carrying 5.
  for (const SetCall& c : rig.target.calls) constantCalls += c.slot == 1 && c.values[0] == 5.0f;
  EXPECT_EQ(constantCalls, static_cast<int>(std::size(steps)));
}

TEST(AnimationIterator, ReinitialisingStartsFresh) {
  IteratorRig rig(10, 1, false);
  rig.iterator.forwardToAndApply(1.0f);
  rig.iterator.forwardToAndApply(2.0f);
  EXPECT_EQ(rig.lastStep()[0].search, 'f');
  // Calling initialize again drops the forward state, so the next step searches afresh even though
  // 3 lies ahead of 2.
  rig.iterator.initialize(rig.instance);
  rig.iterator.forwardToAndApply(3.0f);
  EXPECT_EQ(rig.lastStep()[0].search, 's');
}

TEST(AnimationIterator, ChangedBindingsNeedANewInitialize) {
  IteratorRig rig(10, 1, false);
  // A binding added after initialize leaves the iterator sized for the old bindings, and stepping
  // then is fatal. An iterator that was never initialised is fatal too.
  rig.instance.add(&rig.target, 3, new ProbeChannel(&rig.log, 3));
  EXPECT_FATAL(rig.iterator.forwardToAndApply(1.0f));
  AnimationIterator fresh;
  EXPECT_FATAL(fresh.setToAndApply(1.0f));
  rig.iterator.initialize(rig.instance);
  // 12 bytes: three probes at 4 each.
  EXPECT_EQ(rig.iterator.cacheSize(), 12);
  rig.iterator.forwardToAndApply(1.0f);
}

// 600 frames at 1/60 s cover 10 s and cross the 3 s loop three times. ASSERT_EQ demands
// bit-identical values from the forward path and from value() at the wrapped time.
TEST(AnimationIterator, LoopingBezierPlaybackMatchesFreshEvaluation) {
  // Forward stepping through several loops gives what evaluating the curve
  // afresh at each local time gives.
  JyaWriter::Animation a;
  a.length = 3;
  a.rate = 1;
  a.loop = true;
  a.nodes = {Node::byIndex(
      0, 0,
      JyaWriter::bezierFloat({JyaWriter::bezierFromControlPoints({0, 0}, {0.5f, 2}, {1, 2}, {1.5f, 0}),
                              JyaWriter::bezierFromControlPoints({1.5f, 0}, {2, -1}, {2.5f, 3}, {3, 1})}))};
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  Jy::Fp::Model model;
  RecordingAnimatable target;
  model.animatables.add(&target);
  AnimationInstance instance;
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  AnimationIterator iterator;
  iterator.initialize(instance);
  // The channel is read through its float-to-float interface so it can be evaluated from the time
  // alone, with no cache.
  const auto& curve = static_cast<const Jy::AnimationChannel_float_float&>(*animation.nodes.items[0].channel);
  for (int frame = 0; frame < 600; ++frame) {
    const float t = static_cast<float>(frame) / 60.0f;
    iterator.forwardToAndApply(t);
    ASSERT_EQ(target.calls.back().values[0], curve.value(std::fmod(t, 3.0f))) << t;
  }
}

// ---------------------------------------------------------------- states

TEST(AnimationState, SnapshotsMixAndApply) {
  // The instance does not loop, so channel time is rate x time: a at 1 gives 2, and b at 4 gives
  // 8. The linear channel then gives 20 and 80, and the mix at 0.25 gives 0.75 x 20 + 0.25 x 80 =
  // 35. The flag is false at 2 and true at 8, and the mix applies true.
  RecordingAnimatable target;
  AnimationInstance instance;
  instance.rate = 2;
  instance.add(&target, 0, new Jy::AnimationChannel_float_Constant_float(4));
  auto* linear = new Jy::AnimationChannel_float_Linear_float;
  linear->keys.resizeTo(2);
  linear->keys.keys[0] = {0, 0};
  linear->keys.keys[1] = {10, 100};
  instance.add(&target, 1, linear);
  auto* flags = new Jy::AnimationChannel_float_List_bool;
  flags->keys.resizeTo(2);
  flags->keys.keys[0] = {0, false};
  flags->keys.keys[1] = {5, true};
  instance.add(&target, 2, flags);

  AnimationState a;
  AnimationState b;
  AnimationState mix;
  a.initialize(instance);
  b.initialize(instance);
  mix.initialize(instance);
  // 12 bytes for three bindings; the fourth binding below raises this to 16.
  EXPECT_EQ(a.bufferSize(), 12);
  a.set(1.0f);  // channel time 2, no looping
  b.set(4.0f);  // channel time 8
  mix.setInterpolated(0.25f, a, b);
  mix.apply();
  // apply makes one set call per binding, in binding order.
  ASSERT_EQ(target.calls.size(), 3u);
  EXPECT_EQ(target.calls[0], (SetCall{SetCall::scalar, 0, {4.0f}}));
  EXPECT_EQ(target.calls[1], (SetCall{SetCall::scalar, 1, {0.75f * 20.0f + 0.25f * 80.0f}}));
  EXPECT_EQ(target.calls[2], (SetCall{SetCall::flag, 2, {1.0f}}));

  // The buffer is kept while the size stays, renewed when it changes.
  const std::uint8_t* before = a.buffer();
  a.initialize(instance);
  // Same bindings and the same size, so the buffer pointer is unchanged.
  EXPECT_EQ(a.buffer(), before);
  instance.add(&target, 3, new Jy::AnimationChannel_float_Constant_float(1));
  EXPECT_FATAL(a.set(0.0f));
  a.initialize(instance);
  EXPECT_EQ(a.bufferSize(), 16);
  // mix was not reinitialised after the fourth binding, so apply is fatal.
  EXPECT_FATAL(mix.apply());
  mix.initialize(instance);
  EXPECT_FATAL(mix.setInterpolated(0.5f, a, b));  // b still sized for the old bindings

  AnimationInstance other;
  other.add(&target, 0, new Jy::AnimationChannel_float_Constant_float(1));
  AnimationState foreign;
  foreign.initialize(other);
  b.initialize(instance);
  // Mixing with a state of another instance is fatal, even though a and mix are current.
  EXPECT_FATAL(mix.setInterpolated(0.5f, a, foreign));
}

// ---------------------------------------------------------------- blender

TEST(AnimationBlender, EntriesAreKeyedByAnimatableAndSlot) {
  // Each add_ call returns an index into the table of its own kind. Asking again for the same
  // animatable and slot returns the existing index, and the float, float3 and tqs tables each
  // number their entries from 0. New entries start with zero sums.
  Jy::Fp::AnimationBlender blender;
  RecordingAnimatable x;
  RecordingAnimatable y;
  EXPECT_EQ(blender.add_float(&x, 0), 0);
  EXPECT_EQ(blender.add_float(&x, 1), 1);
  EXPECT_EQ(blender.add_float(&y, 0), 2);
  EXPECT_EQ(blender.add_float(&x, 1), 1);
  EXPECT_EQ(blender.add_float3(&x, 1), 0);
  EXPECT_EQ(blender.add_tqs(&x, 1), 0);
  EXPECT_EQ(blender.add_tqs(&y, 1), 1);
  EXPECT_EQ(blender.floatEntries.items[2].sum, 0.0f);
  EXPECT_EQ(blender.tqsEntries.items[1].rotationWeightSum, 0.0f);
  // Each blend adds weight x value, and adds the weight to the weight sum: 0.5 x (2, 4, 6) + 0.25
  // x (4, 4, 4) = (2, 3, 4), with a weight sum of 0.75.
  blender.blend_float3(0, 0.5f, 2, 4, 6);
  blender.blend_float3(0, 0.25f, 4, 4, 4);
  EXPECT_EQ(blender.float3Entries.items[0].x, 2.0f);
  EXPECT_EQ(blender.float3Entries.items[0].y, 3.0f);
  EXPECT_EQ(blender.float3Entries.items[0].z, 4.0f);
  EXPECT_EQ(blender.float3Entries.items[0].weightSum, 0.75f);
}

TEST(AnimationBlender, QuaternionsAreKeptInOneHemisphere) {
  Jy::Fp::AnimationBlender blender;
  RecordingAnimatable x;
  const int e = blender.add_tqs(&x, 0);
  const Jy::Quaternion_float q(0.5f, -0.5f, 0.5f, 0.5f);
  const Jy::Quaternion_float minusQ(-0.5f, 0.5f, -0.5f, -0.5f);
  blender.blend_q(e, 0.5f, q);
  blender.blend_q(e, 0.5f, minusQ);  // the same rotation, flipped in
  const Jy::Quaternion_float& sum = blender.tqsEntries.items[e].rotation;
  // minusQ is flipped to q's side before it is added, so the sum is 0.5 q + 0.5 q = q with weight
  // 1.
  EXPECT_EQ(sum.x, 0.5f);
  EXPECT_EQ(sum.y, -0.5f);
  EXPECT_EQ(sum.z, 0.5f);
  EXPECT_EQ(sum.w, 0.5f);
  EXPECT_EQ(blender.tqsEntries.items[e].rotationWeightSum, 1.0f);
  // blend_q touches only the rotation, so the translation weight stays 0.
  EXPECT_EQ(blender.tqsEntries.items[e].translationWeightSum, 0.0f);

  // The first contribution is taken as it is, even when negative.
  const int f = blender.add_tqs(&x, 1);
  blender.blend_tq(f, 2.0f, Jy::Tuple3_float(1, 2, 3), minusQ);
  blender.blend_tqs(f, 1.0f, Jy::Tuple3_float(1, 1, 1), q, Jy::Tuple3_float(2, 2, 2));
  const Jy::Fp::AnimationBlender::TqsEntry& t = blender.tqsEntries.items[f];
  // The sum starts as 2 x minusQ, giving w = -1. q then lies in the other hemisphere, so it is
  // flipped and w becomes -1.5. The translations sum to 2 x (1, 2, 3) + (1, 1, 1) = (3, 5, 7) with
  // weight 3. Only blend_tqs adds scale, giving 2 with weight 1.
  EXPECT_EQ(t.rotation.w, -1.5f);
  EXPECT_EQ(t.rotationWeightSum, 3.0f);
  EXPECT_EQ(t.translation[0], 3.0f);
  EXPECT_EQ(t.translation[2], 7.0f);
  EXPECT_EQ(t.translationWeightSum, 3.0f);
  EXPECT_EQ(t.scale[1], 2.0f);
  EXPECT_EQ(t.scaleWeightSum, 1.0f);
  blender.removeAll();
  EXPECT_EQ(blender.tqsEntries.count, 0);
}

}  // namespace
