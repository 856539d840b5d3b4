// The running table's animation-finished list beside std::multimap: one
// frame's walks over the finished players' targets, with a table's worth of
// mechanics (key 10) and their controllers (key 50) on 64 players.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "rvn/runtime/MechaList.h"

namespace {

// Counts AnimFinished calls in notes and always asks for notification, so every target a walk
// reaches does a little real work.
class Target : public AnimFinishedNotificationTarget {
 public:
  std::int32_t notes = 0;
  bool NeedAnimNotification() override { return true; }
  void AnimFinished(bool) override { ++notes; }
};

constexpr std::int32_t kPlayers = 64;

// Produces fake pointer values that are never dereferenced: 0x10000 + 64·((37·i) mod 64). Because
// 37 is coprime to 64, i = 0..63 map to 64 distinct slots in scrambled order; i = 1 gives 0x10940.
AnimationPlayer* Player(std::int32_t i) {
  return reinterpret_cast<AnimationPlayer*>(
      static_cast<std::uintptr_t>(0x10000 + 64 * ((i * 37) % kPlayers)));
}

// Each player holds two entries, with keys 50 and 10, and each pass walks one player's entries;
// next cycles through all 64 so every player is visited equally.
void BM_MechaList_Walk(benchmark::State& state) {
  std::vector<Target> targets(static_cast<std::size_t>(2 * kPlayers));
  MechaList list;
  for (std::int32_t i = 0; i < kPlayers; ++i) {
    list.Add({Player(i), 50}, &targets[static_cast<std::size_t>(2 * i)]);
    list.Add({Player(i), 10}, &targets[static_cast<std::size_t>(2 * i + 1)]);
  }
  std::int32_t next = 0;
  for (auto _ : state) {
    MechaList::Walk walk = list.Find(Player(next));
    while (AnimFinishedNotificationTarget* target = walk.Next()) target->AnimFinished(true);
    next = (next + 1) % kPlayers;
  }
  benchmark::DoNotOptimize(targets.data());
}

void BM_StdMultimap_Walk(benchmark::State& state) {
  std::vector<Target> targets(static_cast<std::size_t>(2 * kPlayers));
  std::multimap<std::pair<AnimationPlayer*, std::int32_t>, AnimFinishedNotificationTarget*> list;
  for (std::int32_t i = 0; i < kPlayers; ++i) {
    list.emplace(std::make_pair(Player(i), 50), &targets[static_cast<std::size_t>(2 * i)]);
    list.emplace(std::make_pair(Player(i), 10), &targets[static_cast<std::size_t>(2 * i + 1)]);
  }
  std::int32_t next = 0;
  for (auto _ : state) {
    AnimationPlayer* player = Player(next);
    // The lower bound with key INT32_MIN lands on the player's first entry whatever its key. Pairs
    // order by pointer and then by key, so key 10 is reached before 50, and the loop stops at the
    // first entry for another player.
    for (auto it = list.lower_bound({player, INT32_MIN}); it != list.end() && it->first.first == player;
         ++it) {
      it->second->AnimFinished(true);
    }
    next = (next + 1) % kPlayers;
  }
  benchmark::DoNotOptimize(targets.data());
}

}  // namespace

BENCHMARK(BM_MechaList_Walk);
BENCHMARK(BM_StdMultimap_Walk);
