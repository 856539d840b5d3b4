#include "platformlib/core/ShutdownRegistry.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/core/MemoryShutdown.h"

namespace {

struct Holder : Shutdownable {
  explicit Holder(std::vector<int>* log = nullptr, int number = 0) : calls(log), id(number) {}
  void Shutdown() override {
    if (calls != nullptr) calls->push_back(id);
    if (alsoRemove != nullptr) ShutdownHandler::UnRegister(alsoRemove);
  }
  std::vector<int>* calls;
  int id;
  const Holder* alsoRemove = nullptr;
};

TEST(MemoryShutdown, HoldersEnterInOrderAndLeaveKeepingTheOrderOfTheRest) {
  ShutdownHandler* registry = ShutdownHandler::Get();
  ASSERT_NE(registry, nullptr);
  const std::int32_t base = registry->GetCount();
  Holder a;
  auto* b = new Holder;
  Holder c;
  Holder copy(c);  // a copy is another holder
  ASSERT_EQ(registry->GetCount(), base + 4);
  delete b;
  ASSERT_EQ(registry->GetCount(), base + 3);
  EXPECT_EQ(registry->GetObject(base), &a);
  EXPECT_EQ(registry->GetObject(base + 1), &c);
  EXPECT_EQ(registry->GetObject(base + 2), &copy);
  EXPECT_EQ(registry->GetObject(base + 3), nullptr);
  EXPECT_EQ(registry->GetObject(-1), nullptr);
}

TEST(MemoryShutdown, ShutdownAllCallsNewestFirstAndSurvivesHoldersLeavingDuringTheWalk) {
  std::vector<int> calls;
  Holder first(&calls, 1);
  Holder second(&calls, 2);
  Holder third(&calls, 3);
  third.alsoRemove = &second;  // the walk must not call a holder that left
  ShutdownHandler* registry = ShutdownHandler::Get();
  ASSERT_NE(registry, nullptr);
  registry->ShutdownAll();
  // Each once, newest first; holders of the rest of the program are older.
  EXPECT_EQ(calls, (std::vector<int>{3, 1}));
}

// A table's engine is built on the loader thread while the main thread makes
// pools: both register at once, and the list must keep every entry.
TEST(MemoryShutdown, HoldersMadeOnTwoThreadsAtOnceAreAllListed) {
  ShutdownHandler* registry = ShutdownHandler::Get();
  ASSERT_NE(registry, nullptr);
  const std::int32_t base = registry->GetCount();
  constexpr int kPerThread = 2000;
  std::atomic<bool> go{false};
  std::vector<std::vector<Holder*>> made(2);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) {
      }
      for (int i = 0; i < kPerThread; ++i) {
        made[t].push_back(new Holder);
        if (i % 3 == 0) {
          delete made[t].back();
          made[t].pop_back();
        }
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  std::int32_t kept = 0;
  for (const auto& list : made) {
    for (Holder* holder : list) {
      EXPECT_TRUE(registry->Contains(holder));
      ++kept;
    }
  }
  EXPECT_EQ(registry->GetCount(), base + kept);
  for (const auto& list : made) {
    for (Holder* holder : list) delete holder;
  }
  EXPECT_EQ(registry->GetCount(), base);
}

}  // namespace
