/*
 * Tests the registry of cleanup callbacks: callbacks run in registration order, a null callback is
 * skipped, shutdown can be repeated, the table is capped at 64 entries, and the string pool
 * registers its cleanup at startup.
 */
#include "vornix/VXGlobalMemoryHolderManager.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"
#include "vornix/VXStringPool.h"

namespace {

// Each cleanup appends its own marker, so the vector records which callbacks ran and in what
// order.
std::vector<int> gCalls;
void cleanupA() { gCalls.push_back(1); }
void cleanupB() { gCalls.push_back(2); }

TEST(VXGlobalMemoryHolderManager, RunsEveryCleanupInRegistrationOrderAndKeepsThem) {
  VXGlobalMemoryHolderManager manager;
  EXPECT_TRUE(manager.Register(&cleanupA));
  EXPECT_TRUE(manager.Register(&cleanupB));
  // A null callback is accepted but not stored, which is why the count stays at 2.
  EXPECT_TRUE(manager.Register(nullptr));
  EXPECT_EQ(manager.GetCount(), 2);
  gCalls.clear();
  manager.Shutdown();
  // Both callbacks run again on the second shutdown, giving 1,2,1,2, so the table is kept after a
  // shutdown.
  manager.Shutdown();
  EXPECT_EQ(gCalls, (std::vector<int>{1, 2, 1, 2}));
}

TEST(VXGlobalMemoryHolderManager, A65thCleanupIsTheFatalStopAndTheTableStaysWhole) {
  VXGlobalMemoryHolderManager manager;
  for (int i = 0; i < VXGlobalMemoryHolderManager::kMaxCleanupFunctions; ++i) manager.Register(&cleanupA);
  EXPECT_FATAL(manager.Register(&cleanupB));
  // The refused 65th entry leaves all 64 earlier entries in place.
  EXPECT_EQ(manager.GetCount(), 64);
  EXPECT_FALSE(manager.Contains(&cleanupB));
}

TEST(VXGlobalMemoryHolderManager, TheStringPoolRegistersItsCleanupAtStartUp) {
  EXPECT_TRUE(VXGlobalMemoryHolderManager::Get().Contains(&VXStringPool::CleanupGlobalMemory));
}

}  // namespace
