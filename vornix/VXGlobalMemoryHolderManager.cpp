#include "vornix/VXGlobalMemoryHolderManager.h"

#include "jy/base/Fatal.h"

VXGlobalMemoryHolderManager& VXGlobalMemoryHolderManager::Get() {
  // Never destroyed: holders may still be released late in the exit.
  static VXGlobalMemoryHolderManager* const manager = new VXGlobalMemoryHolderManager();
  return *manager;
}

bool VXGlobalMemoryHolderManager::Register(CleanupFunction cleanup) {
  if (cleanup == nullptr) return true;
  if (mCount >= kMaxCleanupFunctions) JY_FATAL("VXGlobalMemoryHolderManager: more than 64 cleanup functions");
  mCleanups[mCount++] = cleanup;
  return true;
}

void VXGlobalMemoryHolderManager::Shutdown() {
  // A cleanup function may register another; the count is read afresh.
  for (std::int32_t i = 0; i < mCount; ++i) mCleanups[i]();
}

bool VXGlobalMemoryHolderManager::Contains(CleanupFunction cleanup) const {
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (mCleanups[i] == cleanup) return true;
  }
  return false;
}
