// One frame of animation playback: 500 channels of one kind evaluated and
// applied per iteration, stepping forward from the cached key positions
// (forwardToAndApply) against searching afresh each frame (setToAndApply).
// The standard counterpart evaluates the same linear keys with
// std::upper_bound and a lerp, as code without our key search would.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Animation.h"
#include "jy/scene/ScalarChannels.h"

namespace {

// At 1/60 s per frame, one 10 s loop spans 600 frames. Each channel has 64 keys, 0.15625 s apart
// before jitter.
constexpr int kChannels = 500;
constexpr int kKeys = 64;
constexpr float kLength = 10.0f;
constexpr float kFrame = 1.0f / 60.0f;

// Keeps what it is given, one value per slot.
class Sink final : public Jy::Animatable {
 public:
  // Bools are stored as 1 or 0, so flag channels land in the same float array as the others.
  void animatableSet(int slot, bool value) override { values[slot] = value ? 1.0f : 0.0f; }
  void animatableSet(int slot, float value) override { values[slot] = value; }
  using Jy::Animatable::animatableSet;
  // Indexed by the channel number 0..499 that Rig passes as the slot to instance.add.
  float values[kChannels] = {};
};

enum class Kind { constant, linear, list, bezier, flags };

// Key times of one channel: kKeys steps over the length, jittered per channel.
std::vector<float> keyTimes(std::mt19937& rng) {
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  std::vector<float> times(kKeys);
  const float step = kLength / kKeys;
  // Key 0 stays at exactly 0. The others move by at most 0.3 of a step, so key k is at most k +
  // 0.3 steps and key k + 1 at least k + 0.7 steps, and times stay strictly increasing.
  for (int k = 0; k < kKeys; ++k) times[k] = step * (static_cast<float>(k) + (k == 0 ? 0.0f : jitter(rng)));
  return times;
}

Jy::AnimationChannel_float* makeChannel(Kind kind, std::mt19937& rng) {
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  const std::vector<float> times = keyTimes(rng);
  switch (kind) {
    case Kind::constant:
      // Constant channels ignore the key times, although keyTimes has already advanced the
      // generator.
      return new Jy::AnimationChannel_float_Constant_float(value(rng));
    case Kind::linear:
    // Linear and list channels share the same key layout and filling code. Only the channel class
    // differs.
    case Kind::list: {
      Jy::KeyArray<Jy::TimeValueKey_float>* keys;
      Jy::AnimationChannel_float* channel;
      if (kind == Kind::linear) {
        auto* c = new Jy::AnimationChannel_float_Linear_float;
        keys = &c->keys;
        channel = c;
      } else {
        auto* c = new Jy::AnimationChannel_float_List_float;
        keys = &c->keys;
        channel = c;
      }
      keys->resizeTo(kKeys);
      for (int k = 0; k < kKeys; ++k) keys->keys[k] = {times[k], value(rng)};
      return channel;
    }
    case Kind::bezier: {
      auto* c = new Jy::AnimationChannel_float_Bezier_float;
      c->segments.resizeTo(kKeys);
      for (int k = 0; k < kKeys; ++k) {
        // The last segment ends at kLength. For example, a last key at about 9.84 gives a span of
        // about 0.16.
        const float end = k + 1 < kKeys ? times[k + 1] : kLength;
        const float span = end - times[k];
        c->segments.keys[k] = {times[k], span, 0.0f, 0.0f, value(rng), value(rng), value(rng), value(rng)};
      }
      return c;
    }
    case Kind::flags: {
      auto* c = new Jy::AnimationChannel_float_List_bool;
      c->keys.resizeTo(kKeys);
      // Flag keys alternate false, true, false and so on.
      for (int k = 0; k < kKeys; ++k) c->keys.keys[k] = {times[k], (k & 1) != 0};
      return c;
    }
  }
  // Reached only for a value outside the enum.
  return nullptr;
}

struct Rig {
  explicit Rig(Kind kind) {
    // The function-local static makes TypeInfo::update run once per process, in the first Rig
    // built, however many benchmarks follow.
    static const bool linked = (Jy::TypeInfo::update(), true);
    (void)linked;
    // Same seed and the same draw order as BM_StdUpperBoundLinear (63 jitter draws, then 64 values
    // per channel), so the linear channels get the same keys as the std copy.
    std::mt19937 rng(7);
    instance.length = kLength;
    instance.rate = 1.0f;
    instance.loop = 1;
    for (int i = 0; i < kChannels; ++i) instance.add(&sink, i, makeChannel(kind, rng));
    // Runs only once the instance holds all 500 channels.
    iterator.initialize(instance);
  }
  Sink sink;
  Jy::Fp::AnimationInstance instance;
  Jy::Fp::AnimationIterator iterator;
};

template <Kind K>
void BM_Forward(benchmark::State& state) {
  Rig rig(K);
  float t = 0.0f;
  for (auto _ : state) {
    // t grows without wrapping here, while the std version wraps it itself with fmod.
    t += kFrame;
    rig.iterator.forwardToAndApply(t);
    benchmark::DoNotOptimize(rig.sink.values);
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}

template <Kind K>
void BM_SetTo(benchmark::State& state) {
  Rig rig(K);
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    rig.iterator.setToAndApply(t);
    benchmark::DoNotOptimize(rig.sink.values);
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}

// The same linear keys in std::vectors, found with std::upper_bound.
void BM_StdUpperBoundLinear(benchmark::State& state) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<std::vector<float>> times(kChannels);
  std::vector<std::vector<float>> values(kChannels);
  for (int i = 0; i < kChannels; ++i) {
    times[i] = keyTimes(rng);
    values[i].resize(kKeys);
    for (float& v : values[i]) v = value(rng);
  }
  Sink sink;
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    // Wraps into 0..10. For example, t = 10.01 gives local = 0.01.
    const float local = std::fmod(t, kLength);
    for (int i = 0; i < kChannels; ++i) {
      const std::vector<float>& ts = times[i];
      const std::vector<float>& vs = values[i];
      // Points at the first key later than local, so keys k - 1 and k bracket it.
      const auto it = std::upper_bound(ts.begin(), ts.end(), local);
      float v;
      // Clamps before the first key. Key 0 is at 0 and local is never negative, so upper_bound
      // does not return begin here.
      if (it == ts.begin()) {
        v = vs.front();
      } else if (it == ts.end()) {
        // Between the last key (about 9.84 to 10) and the loop end, the last value holds.
        v = vs.back();
      } else {
        const auto k = static_cast<std::size_t>(it - ts.begin());
        // u is the fraction of the way between the two keys. With keys at 1.0 and 1.2 and local =
        // 1.05, u = 0.25.
        const float u = (local - ts[k - 1]) / (ts[k] - ts[k - 1]);
        v = (1.0f - u) * vs[k - 1] + u * vs[k];
      }
      sink.animatableSet(i, v);
    }
    benchmark::DoNotOptimize(sink.values);
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}

BENCHMARK_TEMPLATE(BM_Forward, Kind::constant);
BENCHMARK_TEMPLATE(BM_SetTo, Kind::constant);
BENCHMARK_TEMPLATE(BM_Forward, Kind::linear);
BENCHMARK_TEMPLATE(BM_SetTo, Kind::linear);
BENCHMARK(BM_StdUpperBoundLinear);
BENCHMARK_TEMPLATE(BM_Forward, Kind::list);
BENCHMARK_TEMPLATE(BM_SetTo, Kind::list);
BENCHMARK_TEMPLATE(BM_Forward, Kind::bezier);
BENCHMARK_TEMPLATE(BM_SetTo, Kind::bezier);
BENCHMARK_TEMPLATE(BM_Forward, Kind::flags);
BENCHMARK_TEMPLATE(BM_SetTo, Kind::flags);

}  // namespace
