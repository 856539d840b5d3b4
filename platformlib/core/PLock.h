#pragma once

#include "jy/core/Mutex.h"
#include "jy/core/SimpleSyncEvent.h"

// The library's locks: a recursive mutex, the scoped lock every container and
// service takes, the do-nothing policy of single-thread containers, and the
// auto-reset event that wakes a sleeping worker.

namespace PlatformLib {

class PLock {
 public:
  PLock() = default;
  PLock(const PLock&) = delete;
  PLock& operator=(const PLock&) = delete;

  // Waiting: blocks until held and answers true. Not waiting: one try, false
  // when another thread holds it. The holder may lock again and unlocks as
  // often.
  bool Lock(bool wait = true) {
    if (wait) {
      mMutex.lock();
      return true;
    }
    return mMutex.tryLock();
  }
  void Unlock() { mMutex.unlock(); }

  // As a container's lock policy: the lock its ScopeLock holds.
  PLock* GetLock() { return this; }

 private:
  Jy::Mutex mMutex;
};

// The policy of containers used from one thread: its scope guard holds null.
struct NoLock {
  PLock* GetLock() { return nullptr; }
};

// Holds a lock for one scope; built on null it locks nothing.
class ScopeLock {
 public:
  explicit ScopeLock(PLock* lock) : mLock(lock) {
    if (mLock != nullptr) mLock->Lock(true);
  }
  explicit ScopeLock(PLock& lock) : ScopeLock(&lock) {}
  ~ScopeLock() {
    if (mLock != nullptr) mLock->Unlock();
  }
  ScopeLock(const ScopeLock&) = delete;
  ScopeLock& operator=(const ScopeLock&) = delete;

 private:
  PLock* mLock;
};

// Auto-reset event for one waiting thread: a signal given while nobody waits
// stays set until the next Wait, and several signals before one Wait are
// consumed by it.
class ThreadEvent {
 public:
  ThreadEvent() = default;
  ThreadEvent(const ThreadEvent&) = delete;
  ThreadEvent& operator=(const ThreadEvent&) = delete;

  void Signal() { mEvent.signal(); }
  // Returns once signalled and clears the signal.
  void Wait() { mEvent.wait(); }
  bool IsSignaled() { return mEvent.isSignaled(); }

 private:
  Jy::SimpleSyncEvent mEvent;
};

}  // namespace PlatformLib
