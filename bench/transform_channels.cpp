// One frame of transform playback: 200 TQS channels of 64 keys evaluated
// and applied per iteration with the forward search, the full-precision kind
// beside the quantised kind (which dequantises as it goes). The standard
// counterpart evaluates the same full-precision keys with std::upper_bound,
// lerps and a normalised quaternion mix, as code without our channels would.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/QuantisedChannels.h"
#include "jy/scene/RotationChannels.h"

namespace {

constexpr int kChannels = 200;
constexpr int kKeys = 64;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLength = 10.0f;

class Sink final : public Jy::Animatable {
 public:
  // Adding the first element and translation x of each matrix keeps every evaluation's result
  // live.
  void animatableSet(int, const Jy::Matrix_float& m) override { sum += m.m[0] + m.m[12]; }
  using Jy::Animatable::animatableSet;
  float sum = 0.0f;
};

using Tqs = Jy::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float;
using TqsA = Jy::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

// For each of 200 channels, a full-precision track and a quantised one, drawn from one fixed-seed
// generator and sharing key times and rotations.
struct Channels {
  std::vector<std::unique_ptr<Tqs>> full;
  std::vector<std::unique_ptr<TqsA>> quantised;

  Channels() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    for (int c = 0; c < kChannels; ++c) {
      auto f = std::make_unique<Tqs>();
      auto q = std::make_unique<TqsA>();
      f->keys.resizeTo(kKeys);
      q->track.keys.resizeTo(kKeys);
      q->track.rate = 60.0f;
      q->track.inverseRate = 1.0f / 60.0f;
      q->track.translationStep = {0.001f, 0.001f, 0.001f};
      q->track.scaleStep = {0.001f, 0.001f, 0.001f};
      for (int k = 0; k < kKeys; ++k) {
        // Key times run from 0 to 9.84375 in steps of 0.15625 (10 / 64), so the last key sits
        // before kLength.
        const float t = kLength * static_cast<float>(k) / kKeys;
        Jy::Quaternion_float r{v(rng), v(rng), v(rng), v(rng)};
        const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        r = {r.x / len, r.y / len, r.z / len, r.w / len};
        f->keys.keys[k] = {t, {v(rng), v(rng), v(rng)}, r, {1.0f, 1.0f, 1.0f}};
        Jy::QuantisedKey& key = q->track.keys.keys[k];
        // Ticks count 60 per second, truncated: k = 1 gives t = 0.15625 and tick 9.
        key.tick = static_cast<std::uint16_t>(t * 60.0f);
        for (auto& x : key.t) x = static_cast<std::uint16_t>(rng() & 0xFFFF);
        // Each unit component in [-1, 1] maps to a signed 16-bit value scaled by 32767.
        key.q[0] = static_cast<std::int16_t>(r.x * 32767);
        key.q[1] = static_cast<std::int16_t>(r.y * 32767);
        key.q[2] = static_cast<std::int16_t>(r.z * 32767);
        key.q[3] = static_cast<std::int16_t>(r.w * 32767);
        for (auto& x : key.s) x = 1000;
      }
      full.push_back(std::move(f));
      quantised.push_back(std::move(q));
    }
  }
};

const Channels& channels() {
  // A function-local static, so all three benchmarks share one set of keys, built on first use.
  static const Channels instance;
  return instance;
}

template <class List>
void playForward(benchmark::State& state, const List& list) {
  Jy::TypeInfo::update();
  Sink sink;
  // One search cache slot per channel, starting at -1.
  std::vector<std::int32_t> cache(kChannels, -1);
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    // At 60 frames a second the clip wraps after about 600 iterations; the caches go back to -1,
    // their state before the first frame, since time jumped back to 0.
    if (t >= kLength) {
      t = 0.0f;
      std::fill(cache.begin(), cache.end(), -1);
    }
    for (int c = 0; c < kChannels; ++c) {
      Jy::Pointer p(&cache[static_cast<std::size_t>(c)]);
      list[static_cast<std::size_t>(c)]->forwardToAndApply(t, sink, 0, p);
    }
  }
  benchmark::DoNotOptimize(sink.sum);
  state.SetItemsProcessed(state.iterations() * kChannels);
}

void BM_Tqs_Full_Forward(benchmark::State& state) { playForward(state, channels().full); }
void BM_Tqs_Quantised_Forward(benchmark::State& state) { playForward(state, channels().quantised); }

// The counterpart: binary search by std::upper_bound every frame, then the
// same mixing and matrix building written plainly.
void BM_Tqs_StdUpperBound(benchmark::State& state) {
  const Channels& all = channels();
  Sink sink;
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    if (t >= kLength) t = 0.0f;
    for (const auto& channel : all.full) {
      const Jy::TimeTqsKey_float* begin = channel->keys.keys;
      const Jy::TimeTqsKey_float* end = begin + channel->keys.count;
      // upper_bound finds the first key later than t; at t = 0.2 that is key 2 (0.3125), so a is
      // key 1 (0.15625) and u = 0.28.
      const Jy::TimeTqsKey_float* next =
          std::upper_bound(begin, end, t, [](float x, const Jy::TimeTqsKey_float& k) { return x < k.time; });
      // Before the first key a and b both become the first key; past the last key both become the
      // last, and u is then 0 so that key is held.
      const Jy::TimeTqsKey_float* a = next == begin ? begin : next - 1;
      const Jy::TimeTqsKey_float* b = next == end ? end - 1 : next;
      const float u = a == b ? 0.0f : (t - a->time) / (b->time - a->time);
      const float w = 1.0f - u;
      Jy::Quaternion_float q{w * a->q.x + u * b->q.x, w * a->q.y + u * b->q.y, w * a->q.z + u * b->q.z,
                             w * a->q.w + u * b->q.w};
      // A linear mix of unit quaternions is shorter than unit, so it is rescaled before building
      // the rotation.
      const float inv = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
      Jy::Matrix_float m = Jy::Matrix_float::identity;
      q.setRotationTo(m);
      // Scales elements 0-2 by the mixed x scale, 4-6 by y and 8-10 by z; translation goes to
      // 12-14.
      for (int c = 0; c < 3; ++c) {
        m.m[c] *= w * a->s.x + u * b->s.x;
        m.m[4 + c] *= w * a->s.y + u * b->s.y;
        m.m[8 + c] *= w * a->s.z + u * b->s.z;
      }
      m.m[12] = w * a->t.x + u * b->t.x;
      m.m[13] = w * a->t.y + u * b->t.y;
      m.m[14] = w * a->t.z + u * b->t.z;
      sink.animatableSet(0, m);
    }
  }
  benchmark::DoNotOptimize(sink.sum);
  state.SetItemsProcessed(state.iterations() * kChannels);
}

BENCHMARK(BM_Tqs_Full_Forward);
BENCHMARK(BM_Tqs_Quantised_Forward);
BENCHMARK(BM_Tqs_StdUpperBound);

}  // namespace

// Supplies main, which runs every benchmark registered in the program.
BENCHMARK_MAIN();
