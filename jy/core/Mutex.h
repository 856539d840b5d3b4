#pragma once

#include <pthread.h>

namespace Jy {

// A recursive mutex: the owning thread may lock it again and must unlock it as
// often. Callers may use `mutex` with the POSIX calls directly. Usable from
// static initialisers: it needs no dynamic initialisation.
class Mutex {
 public:
#ifdef PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP
  constexpr Mutex() : mutex(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP) {}
#else
  Mutex();
#endif
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();
  bool tryLock();

  pthread_mutex_t mutex;
};

// Holds a mutex for one scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& m) : mutex_(m) { mutex_.lock(); }
  ~MutexLock() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace Jy
