#pragma once

#include <pthread.h>
#include <cstdint>

namespace Jy {

// Auto-reset event: one wait consumes one signal; a signal given while nobody
// waits is kept for the next wait, and several count as one.
class SimpleSyncEvent {
 public:
  SimpleSyncEvent();
  ~SimpleSyncEvent();
  SimpleSyncEvent(const SimpleSyncEvent&) = delete;
  SimpleSyncEvent& operator=(const SimpleSyncEvent&) = delete;

  // Marks the event signaled and wakes one waiter.
  void signal();
  // Returns once the event is signaled, and resets it. A wake-up that finds the
  // event not signaled waits again.
  void wait();

  bool isSignaled();
  // How many times waiters went to sleep on the condition (diagnostics).
  std::int32_t sleepCount();

  pthread_mutex_t mutex;
  pthread_cond_t condition;
  bool signaled = false;

 private:
  std::int32_t sleeps_ = 0;
};

}  // namespace Jy
