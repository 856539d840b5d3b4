#pragma once

#include <cstdint>

#include "platformlib/core/MemoryShutdown.h"

// The process-wide holders of table-scripting memory (the string pool, pooled
// script objects, the resource owners' and the sound groups' stores) register
// a cleanup function from their static initialisers at start-up; Shutdown
// runs them all, releasing what every holder keeps. It runs at the end of
// play, when no script string or pooled object is in use any more.
//
//     const bool registered = VXGlobalMemoryHolderManager::Get().Register(&MyPool::CleanupGlobalMemory);
class VXGlobalMemoryHolderManager : public Shutdownable {
 public:
  using CleanupFunction = void (*)();
  static constexpr std::int32_t kMaxCleanupFunctions = 64;

  // The single manager, made on first use (usable from static initialisers).
  static VXGlobalMemoryHolderManager& Get();

  // Appends a cleanup function and answers true (for a static initialiser to
  // keep). A null function is ignored; one past the table's 64 entries is
  // the fatal stop.
  bool Register(CleanupFunction cleanup);
  // Runs every cleanup function in registration order. The registrations
  // stay, so a later Shutdown releases again what has been taken since.
  void Shutdown() override;

  std::int32_t GetCount() const { return mCount; }
  bool Contains(CleanupFunction cleanup) const;

  // Public so that tests can make their own; the program uses Get.
  VXGlobalMemoryHolderManager() = default;

 private:
  CleanupFunction mCleanups[kMaxCleanupFunctions] = {};
  std::int32_t mCount = 0;
};
