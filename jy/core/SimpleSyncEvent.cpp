/*
 * An auto-reset event built on a pthread mutex and condition variable guarding the flag signaled.
 * signal sets the flag and wakes one waiter, wait sleeps until the flag is set and then clears it,
 * and the two readers take the same lock.
 */
#include "jy/core/SimpleSyncEvent.h"

#include "jy/base/Fatal.h"

namespace Jy {

SimpleSyncEvent::SimpleSyncEvent() {
  // Failing to create either primitive stops the program.
  if (pthread_mutex_init(&mutex, nullptr) != 0) JY_FATAL("cannot create event mutex");
  if (pthread_cond_init(&condition, nullptr) != 0) JY_FATAL("cannot create event condition");
}

SimpleSyncEvent::~SimpleSyncEvent() {
  pthread_cond_destroy(&condition);
  pthread_mutex_destroy(&mutex);
}

void SimpleSyncEvent::signal() {
  pthread_mutex_lock(&mutex);
  signaled = true;
  pthread_cond_signal(&condition);
  pthread_mutex_unlock(&mutex);
}

void SimpleSyncEvent::wait() {
  pthread_mutex_lock(&mutex);
  // The loop covers wake-ups that find no signal and a signal given before the wait began.
  while (!signaled) {
    // Each sleep counts, including a repeated one after a wake-up that found no signal.
    ++sleeps_;
    pthread_cond_wait(&condition, &mutex);
  }
  signaled = false;
  pthread_mutex_unlock(&mutex);
}

bool SimpleSyncEvent::isSignaled() {
  pthread_mutex_lock(&mutex);
  const bool result = signaled;
  pthread_mutex_unlock(&mutex);
  return result;
}

std::int32_t SimpleSyncEvent::sleepCount() {
  pthread_mutex_lock(&mutex);
  const std::int32_t result = sleeps_;
  pthread_mutex_unlock(&mutex);
  return result;
}

}  // namespace Jy
